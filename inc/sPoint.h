#pragma once
// A point of the plane geometry (x, y and a level z), kept apart from the
// polyline header so that plain records can embed points without the rest.

struct sPoint {
  double x;
  double y;
  double z;
};
