#pragma once
// The vehicle a new path is made with: the vehicle choice that the
// user-interface module's vehicle selection fills, or one that another caller
// (a line drive, the driving script) hands on to the host's creation of a
// path in the drawing (CreatePathInDrawing).
#include <cstdint>

struct LibraryFileDetails;

struct VehicleSelection {
  LibraryFileDetails* Library;  // the vehicle library to take the vehicle from
  int32_t VehicleID;            // the vehicle's object-map id in it
  // Given to the vehicle selection: non-zero when the user declined the
  // default vehicle, which is then not offered (0: offer it).
  int32_t LeaveOutDefault = 0;
};
