// The user coordinate system and the entity systems of normals, angles as
// the user types them, the last point, the view (the working drawing's
// active viewport) and temporary vectors.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor.h"
#include "internal.h"
#include "kovex/display.h"

namespace kovex {

namespace {

// One state for the program, not one per drawing. The temporary vectors are kept in world
// coordinates. The ucs must have unit, perpendicular axes, which kvedSetCurrentUCS checks, because
// WorldToUcs inverts it by projection alone.
struct ViewState {
  KvGeMatrix3d ucs;  // UCS to world
  KvGePoint3d lastPoint;
  std::vector<TemporaryVector> vectors;
  int64_t fullRedraws = 0;
};

ViewState& View() {
  static ViewState state;
  return state;
}

// Columns 0 to 2 hold the system's axes in world coordinates; column 3 holds its origin.
KvGeVector3d Column(const KvGeMatrix3d& m, int32_t c) { return {m.entry[0][c], m.entry[1][c], m.entry[2][c]}; }

// The x and y axes of the entity system of a normal (the arbitrary-axis
// rule); false for a zero normal.
bool EntityAxes(const KvGeVector3d& normal, KvGeVector3d* x, KvGeVector3d* y, KvGeVector3d* z) {
  const double length = normal.length();
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(length > 0) || !std::isfinite(length)) return false;
  *z = normal * (1 / length);
  constexpr double kNearPole = 1.0 / 64;
  // Crossing world z with a normal almost parallel to it would give a vector near zero, so close
  // to the poles world y is used instead. The normal (0,0,-1) gives x = (-1,0,0) and y = (0,1,0);
  // the normal (1,0,0) gives x = (0,1,0) and y = (0,0,1).
  const KvGeVector3d reference = std::abs(z->x) < kNearPole && std::abs(z->y) < kNearPole
                                     ? KvGeVector3d{0, 1, 0}
                                     : KvGeVector3d{0, 0, 1};
  *x = reference.cross(*z);
  *x = *x * (1 / x->length());
  *y = z->cross(*x);
  return true;
}

// The active viewport of a drawing, opened for write (null when it has none).
KvDbViewportTableRecord* ActiveViewport(KvDbDatabase* database) {
  KvDbViewportTable* table = nullptr;
  if (!database || database->getViewportTable(table, Kv::kForRead) != Kv::eOk) return nullptr;
  KvDbSymbolTableRecord* record = nullptr;
  const Kv::ErrorStatus status = table->getAt(u"*Active", record, Kv::kForWrite);
  // Closed before the status is looked at, so that no path leaves the table open. A viewport that
  // is returned stays open, and the caller must close it.
  table->close();
  if (status != Kv::eOk) return nullptr;
  if (auto* viewport = KvDbViewportTableRecord::cast(record)) return viewport;
  // A record of another type is not handed out, so it has to be closed here.
  record->close();
  return nullptr;
}

// `keepAspect`: the view keeps the shape its drawing file gave it (a drawing
// just opened is shown whole without changing what it stores of its view's
// shape).
void SetViewOf(KvDbDatabase* database, const KvGePoint2d& centre, double height, bool keepAspect = false) {
  KvDbViewportTableRecord* viewport = ActiveViewport(database);
  if (!viewport) return;
  const ScreenSize screen = Screen();
  viewport->setCenterPoint(centre);
  viewport->setHeight(height);
  // The width follows the screen's shape: height 100 on a screen of 1600 by 800 gives width 200.
  if (!keepAspect) viewport->setWidth(height * screen.width / screen.height);
  viewport->close();
}

}  // namespace

// An entity's own system: a normal along +z (or one that makes no system)
// leaves coordinates exactly as they are, so that the drawings of the plan
// see no rounding.
bool IsPlanNormal(const KvGeVector3d& normal) { return normal.x == 0 && normal.y == 0 && normal.z > 0; }

// Adds up the entity axes, each scaled by its component. A normal without a system returns the
// input unchanged, where kvdbEcs2Wcs reports failure instead.
KvGeVector3d OcsToWorld(const KvGeVector3d& normal, const KvGeVector3d& vector) {
  KvGeVector3d x, y, z;
  if (IsPlanNormal(normal) || !EntityAxes(normal, &x, &y, &z)) return vector;
  return x * vector.x + y * vector.y + z * vector.z;
}

KvGePoint3d OcsToWorld(const KvGeVector3d& normal, const KvGePoint3d& point) {
  const KvGeVector3d v = OcsToWorld(normal, KvGeVector3d{point.x, point.y, point.z});
  return {v.x, v.y, v.z};
}

// Projecting on the axes undoes OcsToWorld because they are unit and perpendicular. With normal
// (0,0,-1), world (2,3,4) becomes (-2,3,-4), and OcsToWorld turns that back into (2,3,4).
KvGeVector3d WorldToOcs(const KvGeVector3d& normal, const KvGeVector3d& vector) {
  KvGeVector3d x, y, z;
  if (IsPlanNormal(normal) || !EntityAxes(normal, &x, &y, &z)) return vector;
  return {vector.dot(x), vector.dot(y), vector.dot(z)};
}

KvGePoint3d WorldToOcs(const KvGeVector3d& normal, const KvGePoint3d& point) {
  const KvGeVector3d v = WorldToOcs(normal, KvGeVector3d{point.x, point.y, point.z});
  return {v.x, v.y, v.z};
}

KvGePoint3d UcsToWorld(const KvGePoint3d& point) { return View().ucs.apply(point); }
KvGeVector3d UcsToWorld(const KvGeVector3d& vector) { return View().ucs.apply(vector); }

// Takes off the origin, then projects on the axes. With origin (10,0,0), x axis (0,1,0) and y axis
// (-1,0,0), world (10,5,0) becomes (5,0,0).
KvGePoint3d WorldToUcs(const KvGePoint3d& point) {
  const KvGeMatrix3d& m = View().ucs;
  const KvGeVector3d d = point - KvGePoint3d{m.entry[0][3], m.entry[1][3], m.entry[2][3]};
  return {d.dot(Column(m, 0)), d.dot(Column(m, 1)), d.dot(Column(m, 2))};
}

// Brings an angle into the range from 0 up to, but not including, a full turn: -pi/2 becomes
// 3pi/2.
double NormalAngle(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  double reduced = std::fmod(angle, kTurn);
  if (reduced < 0) reduced += kTurn;
  // A tiny negative remainder plus a full turn can round to exactly a full turn, which has to
  // count as 0.
  return reduced >= kTurn ? 0 : reduced;
}

double AngleBase() {
  const KvDbDatabase* database = kvdbWorkingDatabase();
  return database ? database->angbase() : 0;
}

bool AngleClockwise() {
  const KvDbDatabase* database = kvdbWorkingDatabase();
  return database && database->angdir();
}

// Where the drawing measures clockwise the sign is turned: 90 degrees becomes 3pi/2. The base
// angle is not added here; AngleBase gives it separately.
double TypedAngle(double degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  return NormalAngle(AngleClockwise() ? -radians : radians);
}

// Measured in the xy plane of the UCS, ignoring any difference in z. Two equal points give 0.
double UcsDirection(const KvGePoint3d& fromWorld, const KvGePoint3d& toWorld) {
  const KvGePoint3d from = WorldToUcs(fromWorld), to = WorldToUcs(toWorld);
  return NormalAngle(std::atan2(to.y - from.y, to.x - from.x));
}

KvGePoint3d LastPoint() { return View().lastPoint; }
void SetLastPoint(const KvGePoint3d& world) { View().lastPoint = world; }

// A zero, negative, NaN or infinite height leaves the view as it is, without any report.
void SetView(const KvGePoint2d& centre, double height) {
  if (height > 0 && std::isfinite(height)) SetViewOf(kvdbWorkingDatabase(), centre, height);
}

void FitView(KvDbDatabase* database) {
  if (!database) return;
  const KvGePoint3d low = database->extmin(), high = database->extmax();
  KvGePoint2d centre{0, 0};
  double height = 100;
  // Extents whose low corner lies beyond the high one, or that are not finite, keep the default
  // view: centre (0,0) and height 100.
  if (low.x <= high.x && low.y <= high.y && std::isfinite(high.x - low.x) && std::isfinite(high.y - low.y)) {
    const ScreenSize screen = Screen();
    const double aspect = static_cast<double>(screen.width) / screen.height;
    centre = {(low.x + high.x) / 2, (low.y + high.y) / 2};
    // The larger of the height and the height that the width needs, plus a tenth as margin.
    // Extents of 200 by 50 at aspect 2 need max(50, 100) * 1.1 = 110.
    const double fitted = std::max(high.y - low.y, (high.x - low.x) / aspect) * 1.1;
    // Extents of a single point give 0; the view is then centred on the point with height 100.
    if (fitted > 0) height = fitted;
  }
  SetViewOf(database, centre, height, true);
}

// The y axis only has to show the side on which y lies; it is rebuilt square to x. For x (2,0,0)
// and y (1,1,0) the axes become (1,0,0), (0,1,0) and (0,0,1).
void SetUcs(const KvGePoint3d& origin, const KvGeVector3d& xAxis, const KvGeVector3d& yAxis) {
  const KvGeVector3d x = xAxis.normal();
  const KvGeVector3d z = x.cross(yAxis).normal();
  const KvGeVector3d y = z.cross(x);
  KvGeMatrix3d m;
  const KvGeVector3d axes[3] = {x, y, z};
  for (int32_t c = 0; c < 3; ++c) {
    m.entry[0][c] = axes[c].x;
    m.entry[1][c] = axes[c].y;
    m.entry[2][c] = axes[c].z;
  }
  m.entry[0][3] = origin.x;
  m.entry[1][3] = origin.y;
  m.entry[2][3] = origin.z;
  // Goes through the checked setter, so a matrix that it refuses leaves the current UCS in force.
  // The status is not passed on.
  kvedSetCurrentUCS(m);
}

const std::vector<TemporaryVector>& TemporaryVectors() { return View().vectors; }
int64_t FullRedrawCount() { return View().fullRedraws; }

// Drops the UCS, last point, temporary vectors and redraw count together.
void ResetView() { View() = ViewState{}; }

}  // namespace kovex

// ---------------------------------------------------------------------------
// The SDK's coordinate calls

void kvedGetCurrentUCS(KvGeMatrix3d& ucsToWorld) { ucsToWorld = kovex::View().ucs; }

// Stores the matrix only when it is a pure rotation with an origin; otherwise the old UCS stays.
Kv::ErrorStatus kvedSetCurrentUCS(const KvGeMatrix3d& ucsToWorld) {
  constexpr double kTolerance = 1e-9;
  const KvGeVector3d x = kovex::Column(ucsToWorld, 0), y = kovex::Column(ucsToWorld, 1),
                     z = kovex::Column(ucsToWorld, 2);
  const bool unit = std::abs(x.length() - 1) < kTolerance && std::abs(y.length() - 1) < kTolerance &&
                    std::abs(z.length() - 1) < kTolerance;
  // Comparing z with x cross y also refuses mirrored systems, whose z points the other way.
  const bool square = std::abs(x.dot(y)) < kTolerance && (x.cross(y) - z).length() < kTolerance;
  const bool affine = ucsToWorld.entry[3][0] == 0 && ucsToWorld.entry[3][1] == 0 && ucsToWorld.entry[3][2] == 0 &&
                      ucsToWorld.entry[3][3] == 1;
  // The axis checks already fail on NaN, but they do not look at the origin column, so each entry
  // is tested here.
  bool finite = true;
  for (const auto& row : ucsToWorld.entry)
    for (double value : row) finite = finite && std::isfinite(value);
  if (!unit || !square || !affine || !finite) return Kv::eInvalidInput;
  kovex::View().ucs = ucsToWorld;
  return Kv::eOk;
}

bool kvdbUcs2Wcs(const KvGePoint3d& from, KvGePoint3d& to, bool vector) {
  if (vector) {
    const KvGeVector3d v = kovex::UcsToWorld(KvGeVector3d{from.x, from.y, from.z});
    to = {v.x, v.y, v.z};
  } else {
    to = kovex::UcsToWorld(from);
  }
  return true;
}

bool kvdbWcs2Ucs(const KvGePoint3d& from, KvGePoint3d& to, bool vector) {
  if (vector) {
    // A vector is projected without taking off the origin. With the origin at (10,0,0) and world
    // axes, (12,0,0) stays (12,0,0) as a vector but becomes (2,0,0) as a point.
    const KvGeMatrix3d& m = kovex::View().ucs;
    const KvGeVector3d v{from.x, from.y, from.z};
    to = {v.dot(kovex::Column(m, 0)), v.dot(kovex::Column(m, 1)), v.dot(kovex::Column(m, 2))};
  } else {
    to = kovex::WorldToUcs(from);
  }
  return true;
}

// Entity systems have no origin of their own: points and vectors convert
// alike.
bool kvdbWcs2Ecs(const KvGePoint3d& from, KvGePoint3d& to, const KvGeVector3d& normal, bool) {
  KvGeVector3d x, y, z;
  // A normal that makes no system fails and leaves `to` untouched, unlike WorldToOcs, which hands
  // the input back.
  if (!kovex::EntityAxes(normal, &x, &y, &z)) return false;
  const KvGeVector3d v{from.x, from.y, from.z};
  to = {v.dot(x), v.dot(y), v.dot(z)};
  return true;
}

bool kvdbEcs2Wcs(const KvGePoint3d& from, KvGePoint3d& to, const KvGeVector3d& normal, bool) {
  KvGeVector3d x, y, z;
  if (!kovex::EntityAxes(normal, &x, &y, &z)) return false;
  const KvGeVector3d v = x * from.x + y * from.y + z * from.z;
  to = {v.x, v.y, v.z};
  return true;
}

// ---------------------------------------------------------------------------
// Temporary vectors and redraws

int32_t kvedGrDraw(const KvGePoint3d& from, const KvGePoint3d& to, int32_t color, int32_t highlight) {
  if (color < -1 || color > 255) return kKvError;
  // Converted to world coordinates at once, so a later change of UCS does not move vectors already
  // drawn.
  kovex::TemporaryVector vector{kovex::UcsToWorld(from), kovex::UcsToWorld(to), color, highlight != 0};
  auto& vectors = kovex::View().vectors;
  // Colour -1 complements: a second vector with the same ends, in either direction, removes the
  // first instead of being added, and a third adds it again. The ends must match exactly and the
  // highlight is not compared. Vectors of other colours simply pile up.
  if (color == -1) {
    // Complementing twice puts back what was there.
    const auto same = std::find_if(vectors.begin(), vectors.end(), [&](const kovex::TemporaryVector& v) {
      return v.color == -1 && ((v.from == vector.from && v.to == vector.to) || (v.from == vector.to && v.to == vector.from));
    });
    if (same != vectors.end()) {
      vectors.erase(same);
      return kKvNormal;
    }
  }
  vectors.push_back(vector);
  return kKvNormal;
}

int32_t kvedRedraw(const kv_name entity, int32_t mode) {
  // With no entity the mode is ignored: all temporary vectors go and a full redraw is counted.
  if (!entity) {
    kovex::View().vectors.clear();
    ++kovex::View().fullRedraws;
    return kKvNormal;
  }
  KvDbObjectId id;
  KvDbEntity* opened = nullptr;
  if (kvdbGetObjectId(id, entity) != Kv::eOk || kvdbOpenObject(opened, id, Kv::kForRead) != Kv::eOk) return kKvError;
  // Modes other than 1, 3 and 4 do nothing to the entity but still return success.
  switch (mode) {
    case 1: kovex::DrawEntityNow(*opened); break;
    case 3: opened->highlight(); break;
    case 4: opened->unhighlight(); break;
    default: break;
  }
  opened->close();
  return kKvNormal;
}

// ---------------------------------------------------------------------------
// Display coordinates and named views

namespace kovex {

// Gives the axes of the active viewport, opened only for read. On failure `axes` is left as it
// was, and the table and any record opened are closed on each path.
bool DisplaySystem(DisplayAxes* axes) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  KvDbViewportTable* table = nullptr;
  if (!database || database->getViewportTable(table, Kv::kForRead) != Kv::eOk) return false;
  KvDbSymbolTableRecord* record = nullptr;
  const Kv::ErrorStatus status = table->getAt(u"*Active", record, Kv::kForRead);
  table->close();
  if (status != Kv::eOk) return false;
  const auto* viewport = KvDbViewportTableRecord::cast(record);
  KvGeVector3d x, y, z;
  const bool made = viewport && EntityAxes(viewport->viewDirection(), &x, &y, &z);
  if (made) {
    // The twist turns the view: the display's axes turn against it.
    const double c = std::cos(viewport->viewTwist()), s = std::sin(viewport->viewTwist());
    // For a plan view with a quarter-turn twist, cos is 0 and sin is 1, so display x is (0,-1,0)
    // and display y is (1,0,0). World (1,0,0) then shows as (0,1,0), turned counterclockwise.
    axes->x = x * c - y * s;
    axes->y = x * s + y * c;
    axes->z = z;
    // Display coordinates start at the view's target; its centre point plays no part.
    axes->origin = viewport->target();
  }
  record->close();
  return made;
}

}  // namespace kovex

// Each conversion goes through world coordinates, so three systems need only a step in and a step
// out. An error return leaves `result` unwritten.
int32_t kvedTrans(const KvGePoint3d& point, int32_t from, int32_t to, bool displacement, KvGePoint3d& result) {
  const auto known = [](int32_t system) { return system == kKvWorld || system == kKvUser || system == kKvDisplay; };
  if (!known(from) || !known(to)) return kKvError;
  kovex::DisplayAxes display;
  // The viewport is looked up only when the display system takes part, so conversions between
  // world and user coordinates work without a drawing.
  if ((from == kKvDisplay || to == kKvDisplay) && !kovex::DisplaySystem(&display)) return kKvError;
  // To world coordinates first.
  KvGePoint3d world = point;
  if (from == kKvUser) {
    kvdbUcs2Wcs(point, world, displacement);
  } else if (from == kKvDisplay) {
    const KvGeVector3d v = display.x * point.x + display.y * point.y + display.z * point.z;
    world = displacement ? KvGePoint3d{v.x, v.y, v.z} : display.origin + v;
  }
  result = world;
  if (to == kKvUser) {
    kvdbWcs2Ucs(world, result, displacement);
  } else if (to == kKvDisplay) {
    // A displacement ignores the origin. In a plan view without twist and with target (5,0,0),
    // world (7,1,0) becomes (2,1,0) as a point but stays (7,1,0) as a displacement.
    const KvGeVector3d v = displacement ? KvGeVector3d{world.x, world.y, world.z} : world - display.origin;
    result = {v.dot(display.x), v.dot(display.y), v.dot(display.z)};
  }
  return kKvNormal;
}

// Copies the view's settings into the active viewport record of the working drawing. The width is
// taken as stored, not fitted to the screen as SetView does.
Kv::ErrorStatus kvedSetCurrentView(const KvDbViewTableRecord* view) {
  if (!view) return Kv::eInvalidInput;
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return Kv::eNotInDatabase;
  KvDbViewportTableRecord* viewport = kovex::ActiveViewport(database);
  if (!viewport) return Kv::eNotInDatabase;
  viewport->setCenterPoint(view->centerPoint());
  viewport->setHeight(view->height());
  viewport->setWidth(view->width());
  viewport->setTarget(view->target());
  viewport->setViewDirection(view->viewDirection());
  viewport->setViewTwist(view->viewTwist());
  viewport->setLensLength(view->lensLength());
  viewport->setFrontClipDistance(view->frontClipDistance());
  viewport->setBackClipDistance(view->backClipDistance());
  viewport->setPerspectiveEnabled(view->perspectiveEnabled());
  viewport->setFrontClipEnabled(view->frontClipEnabled());
  viewport->setBackClipEnabled(view->backClipEnabled());
  viewport->setFrontClipAtEye(view->frontClipAtEye());
  Kv::ErrorStatus status = Kv::eOk;
  // A view without a visual style leaves the viewport's own in place. If setting the style fails,
  // its status is returned, but the settings copied above remain.
  if (!view->visualStyle().isNull()) status = viewport->setVisualStyle(view->visualStyle());
  viewport->close();
  return status;
}

// Copies nothing and only tells whether there is a working drawing; SetView and kvedSetCurrentView
// already write to the viewport record itself.
Kv::ErrorStatus kvedVports2VportTableRecords() { return kvdbWorkingDatabase() ? Kv::eOk : Kv::eNotInDatabase; }
