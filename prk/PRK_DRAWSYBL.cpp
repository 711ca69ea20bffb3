// The built-in bay symbols and their drawing. Each symbol is a small picture
// in its own coordinates; the drawing scales it by its extents, so the units
// of the table do not matter.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lib_geom.h"
#include "prk/PRK_DRAW.h"

namespace {
// Turns a static table of integer drawing rows into lines, arcs, circles and polylines placed on a
// parking bay. A draw request first gathers the symbol's rows, then measures their bounding box,
// and from that box takes one uniform scale and the centre that lands on the requested position.
// Only then are the rows walked a second time, in table order, and each point is scaled, turned
// and moved before it goes to the shared emitters. Nothing is kept between calls; the caller's
// context carries the attributes and the abort flag.
constexpr int32_t C = kParkingSymbolCircle;
constexpr int32_t A = kParkingSymbolArc;
constexpr int32_t L = kParkingSymbolLine;
constexpr int32_t P = kParkingSymbolPolyline;
constexpr int32_t E = kParkingSymbolPolylineEnd;
}  // namespace

// A new symbol's rows go before the end row, and kParkingSymbolRowCount must grow with them.
// Frames close by repeating their first point, since the polylines are emitted as open. A
// polyline's rows must stay in order and finish with an E row, because only that row emits the
// collected points.
const ParkingSymbolRow kParkingSymbolRows[kParkingSymbolRowCount] = {
    // -1: accessible bay (a wheelchair user), in a frame.
    {-1, C, {160, 480, 40, 0, 0, 0}},
    {-1, L, {320, 180, 360, 200, 0, 0}},
    {-1, L, {320, 180, 270, 310, 0, 0}},
    {-1, L, {270, 310, 150, 300, 0, 0}},
    {-1, L, {150, 300, 130, 454, 0, 0}},
    {-1, L, {142, 360, 240, 360, 0, 0}},
    {-1, A, {120, 360, 70, 200, 280, 200}},
    {-1, P, {20, 20, 420, 20, 420, 560}},
    {-1, E, {20, 560, 20, 20, 20, 20}},
    // -2: a parking "P" in a frame.
    {-2, P, {0, 0, 400, 0, 400, 400}},
    {-2, E, {0, 400, 0, 0, 0, 0}},
    {-2, L, {130, 60, 130, 340, 0, 0}},
    {-2, L, {130, 340, 230, 340, 0, 0}},
    {-2, A, {230, 340, 300, 250, 230, 160}},
    {-2, L, {230, 160, 130, 160, 0, 0}},
    // -4: an electric vehicle charging point: a bolt in a ring, with a plug.
    {-4, C, {200, 220, 180, 0, 0, 0}},
    {-4, P, {230, 380, 130, 210, 210, 210}},
    {-4, P, {170, 60, 270, 240, 190, 240}},
    {-4, E, {230, 380, 230, 380, 230, 380}},
    {-4, L, {200, 40, 200, 0, 0, 0}},
    {-4, L, {200, 0, 380, 0, 0, 0}},
    {-4, P, {380, 0, 380, -40, 420, -40}},
    {-4, E, {420, 40, 380, 40, 380, 0}},
    {-4, L, {420, -20, 450, -20, 0, 0}},
    {-4, L, {420, 20, 450, 20, 0, 0}},
    // -6: a motorcycle bay.
    {-6, C, {80, 100, 70, 0, 0, 0}},
    {-6, C, {380, 100, 70, 0, 0, 0}},
    {-6, L, {80, 100, 200, 200, 0, 0}},
    {-6, L, {200, 200, 380, 100, 0, 0}},
    {-6, L, {200, 200, 300, 220, 0, 0}},
    {-6, L, {300, 220, 380, 100, 0, 0}},
    {-6, L, {180, 230, 290, 230, 0, 0}},
    {-6, L, {300, 220, 330, 300, 0, 0}},
    {-6, L, {310, 300, 360, 300, 0, 0}},
    {-6, C, {250, 380, 35, 0, 0, 0}},
    {-6, L, {250, 345, 230, 240, 0, 0}},
    {-6, L, {245, 320, 320, 300, 0, 0}},
    {-6, L, {230, 240, 260, 150, 0, 0}},
    {-6, L, {260, 150, 300, 130, 0, 0}},
    // -7: a parent-and-child bay: an adult holding a child's hand.
    {-7, C, {120, 520, 45, 0, 0, 0}},
    {-7, L, {120, 475, 120, 260, 0, 0}},
    {-7, L, {120, 260, 70, 20, 0, 0}},
    {-7, L, {120, 260, 170, 20, 0, 0}},
    {-7, L, {120, 420, 50, 300, 0, 0}},
    {-7, L, {120, 420, 230, 320, 0, 0}},
    {-7, C, {300, 360, 35, 0, 0, 0}},
    {-7, L, {300, 325, 300, 170, 0, 0}},
    {-7, L, {300, 170, 260, 20, 0, 0}},
    {-7, L, {300, 170, 340, 20, 0, 0}},
    {-7, L, {300, 290, 230, 320, 0, 0}},
    {-7, L, {300, 290, 360, 220, 0, 0}},
    {-7, P, {0, 0, 420, 0, 420, 600}},
    {-7, E, {0, 600, 0, 0, 0, 0}},
    {-7, L, {0, 40, 420, 40, 0, 0}},
    {-7, C, {230, 320, 12, 0, 0, 0}},
    {-7, L, {50, 300, 40, 240, 0, 0}},
    {-7, L, {360, 220, 370, 180, 0, 0}},
    {0, kParkingSymbolEnd, {0, 0, 0, 0, 0, 0}},
};

namespace {

// The rows of one symbol; empty for an unknown id. The table's end row (and
// its size) bound the walk.
std::vector<const ParkingSymbolRow*> RowsOf(int32_t symbolId) {
  std::vector<const ParkingSymbolRow*> rows;
  for (const ParkingSymbolRow& row : kParkingSymbolRows) {
    // The test is on the primitive, not the symbol id: -1 is also the id of the accessible bay
    // symbol.
    if (row.Primitive == kParkingSymbolEnd) break;
    if (row.SymbolID == symbolId) rows.push_back(&row);
  }
  return rows;
}

// Starts inverted, with minimum above maximum, so the first Add sets all four sides. The spans
// mean something only after at least one Add.
struct Extents {
  double MinX = std::numeric_limits<double>::max();
  double MinY = std::numeric_limits<double>::max();
  double MaxX = std::numeric_limits<double>::lowest();
  double MaxY = std::numeric_limits<double>::lowest();
  void Add(double x, double y, double r = 0) {
    MinX = std::min(MinX, x - r);
    MinY = std::min(MinY, y - r);
    MaxX = std::max(MaxX, x + r);
    MaxY = std::max(MaxY, y + r);
  }
};

// An arc counts by its three points alone, not by any bulge beyond them; in the symbols that have
// arcs, the frame encloses the curve.
Extents ExtentsOf(const std::vector<const ParkingSymbolRow*>& rows) {
  Extents e;
  for (const ParkingSymbolRow* row : rows) {
    const int32_t* v = row->Values;
    switch (row->Primitive) {
      case kParkingSymbolCircle: e.Add(v[0], v[1], v[2]); break;
      // Only two points are read, because the unused zeros would pull the origin into the box.
      // Symbol -6 has its box starting at (10, 30), and the padding would stretch it to (0, 0).
      case kParkingSymbolLine:
        e.Add(v[0], v[1]);
        e.Add(v[2], v[3]);
        break;
      default:
        for (int i = 0; i < 3; ++i) e.Add(v[2 * i], v[2 * i + 1]);
        break;
    }
  }
  return e;
}

}  // namespace

bool DrawParkingSymbol(DoFuncData* context, int32_t symbolId, const sPoint& position, double angle, double height,
                       double width) {
  if (!context) return false;
  const std::vector<const ParkingSymbolRow*> rows = RowsOf(symbolId);
  if (rows.empty()) return false;
  const Extents e = ExtentsOf(rows);
  const double spanX = e.MaxX - e.MinX;
  const double spanY = e.MaxY - e.MinY;
  double scale = 0;
  // Height wins over width whenever it is not 0, even if negative; width serves when the height is
  // 0 or the symbol is flat.
  if (height != 0 && spanY > 0)
    scale = height / spanY;
  else if (width != 0 && spanX > 0)
    scale = width / spanX;
  // A zero, negative, NaN or infinite scale draws nothing but still returns true, as false is kept
  // for a null context or an unknown symbol.
  if (!(scale > 0) || !std::isfinite(scale)) return true;
  const double cx = (e.MinX + e.MaxX) / 2;
  const double cy = (e.MinY + e.MaxY) / 2;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Centres the box on the origin, scales, rotates, then shifts; z is passed through unscaled. For
  // symbol -2 at height 2, the scale is 2 / 400 = 0.005 and the centre (200, 200), so (130, 60)
  // becomes the offset (-0.35, -0.7) at angle 0, and (0.7, -0.35) after a quarter turn.
  auto place = [&](double x, double y) {
    const double u = (x - cx) * scale;
    const double v = (y - cy) * scale;
    return sPoint{position.x + u * c - v * s, position.y + u * s + v * c, position.z};
  };
  // Lives outside the loop because a polyline can span several rows; the end row clears it for the
  // next one.
  std::vector<sPoint> polyline;
  for (const ParkingSymbolRow* row : rows) {
    // An abort between rows leaves the symbol partly drawn, drops any half-collected polyline, and
    // the result is still true.
    if (context->Abort) break;
    const int32_t* v = row->Values;
    switch (row->Primitive) {
      case kParkingSymbolCircle: EmitParkingCircle(context, place(v[0], v[1]), v[2] * scale); break;
      case kParkingSymbolLine: {
        const sPoint points[2] = {place(v[0], v[1]), place(v[2], v[3])};
        EmitParkingPolyline(context, points, 2, 0);
        break;
      }
      case kParkingSymbolArc:
        EmitParkingArcThrough(context, place(v[0], v[1]), place(v[2], v[3]), place(v[4], v[5]));
        break;
      case kParkingSymbolPolyline:
      case kParkingSymbolPolylineEnd:
        for (int i = 0; i < 3; ++i) {
          const sPoint p = place(v[2 * i], v[2 * i + 1]);
          // Repeated table points go through the same arithmetic and come out identical, so
          // comparing with 0 needs no tolerance. The bolt of symbol -4 lists nine points, the last
          // three equal, and is emitted with seven.
          if (polyline.empty() || Distance2DSQRD(&polyline.back(), &p) > 0) polyline.push_back(p);
        }
        if (row->Primitive == kParkingSymbolPolylineEnd) {
          EmitParkingPolyline(context, polyline.data(), polyline.size(), 0);
          polyline.clear();
        }
        break;
      default: break;
    }
  }
  return true;
}
