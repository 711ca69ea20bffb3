// host_junction_drawings: the junctions of drawings, for the console's check
// of the example roundabout drawing.
//
//   host_junction_drawings same-junction ROOT A B   exit 0 when both drawings
//                                                    hold one junction each
//                                                    with the same record
//                                                    (every value the junction
//                                                    files); prints one line on
//                                                    the junction of A
//
//   host_junction_drawings island-check ROOT A     exit 0 when every arm of
//                                                    A's junction with a
//                                                    splitter island has its
//                                                    outline closed, each
//                                                    side's PointA lies on the
//                                                    outside circle (1 mm), and
//                                                    a recalculation in memory
//                                                    gives the same outlines
//                                                    and points
//
//   host_junction_drawings fastest-paths ROOT A    prints, one a line, each
//                                                    fastest path A's
//                                                    junction holds: its arms,
//                                                    reported radius and
//                                                    tightest radius over any
//                                                    2 m (metres); exit 0 when
//                                                    there is a path and none
//                                                    bends tighter over 2 m
//                                                    than 0.9 of its radius,
//                                                    runs more than 5 cm
//                                                    inside the island's kerb
//                                                    plus the island offset
//                                                    or 10 cm beyond its
//                                                    entry boundary line
//
//   host_junction_drawings moved-junction ROOT A B DX DY DEG
//                                                    exit 0 when B's junction
//                                                    is A's turned by DEG
//                                                    degrees about the origin,
//                                                    then moved by (DX, DY):
//                                                    its centre, every arm's
//                                                    lines and calculated
//                                                    points, and the arm
//                                                    angles turned by DEG (the
//                                                    yield-line angles kept)
//
//   host_junction_drawings element-paint ROOT A ID  prints "element ID paints
//                                                    RRGGBB": the colour the
//                                                    plot paints element ID of
//                                                    A's junction style in
//
//   host_junction_drawings arm-lines ROOT A        prints the centre of A's
//                                                    junction and each arm's
//                                                    name, blend point and
//                                                    alignment (metres)
//
//   host_junction_drawings island ROOT A           prints the island radius,
//                                                    the centre (metres) and
//                                                    the name of A's
//                                                    roundabout
//
//   host_junction_drawings kerb-grip ROOT A        prints, one a line, the
//                                                    outer kerb offset grip of
//                                                    the east arm's entry in
//                                                    A's junction and the
//                                                    point 2 m further out
//
//   host_junction_drawings kerb-offset ROOT A B D  exit 0 when the east arm's
//                                                    entry kerb offset in B is
//                                                    A's plus D metres and its
//                                                    outer kerb was rebuilt
//                                                    (D 0: the same kerb)
//
//   host_junction_drawings sign-locations ROOT A     exit 0 when A's junction
//                                                    has sign locations whose
//                                                    identifiers (and those of
//                                                    their signs) are unique
//                                                    and whose posts stand
//                                                    where the engine places
//                                                    them from the junction's
//                                                    lines; prints their count
//
//   host_junction_drawings surface-lines ROOT A     exit 0 when every arm of
//                                                    A's junction that starts
//                                                    an arm pair carries its
//                                                    construction alignment
//                                                    and its levelled copy,
//                                                    which starts at the
//                                                    arm's start level;
//                                                    prints the pairs and the
//                                                    area inside the arms'
//                                                    outer kerbs joined pair
//                                                    by pair, in square metres
//
//   host_junction_drawings crown-setup ROOT A B      saves A with its
//                                                    junction's crown lines
//                                                    on (primary 0.5,
//                                                    secondary 0.25) and
//                                                    surface levels on
//
//   host_junction_drawings crown-levels ROOT A       exit 0 when every arm
//                                                    pair's elevated outer
//                                                    edge and kerb (and a slip
//                                                    lane's lines) hold the
//                                                    levels a recalculation in
//                                                    memory gives; prints the
//                                                    counts
//
//   host_junction_drawings crown-grip ROOT A         prints, one a line, the
//                                                    primary crown grip and
//                                                    the point 60 % of the way
//                                                    from the apron edge to
//                                                    the outside edge
//
//   host_junction_drawings crown-fraction ROOT A F   exit 0 when the primary
//                                                    crown fraction is F
//                                                    (within 1e-9)
//
//   host_junction_drawings sign-drawing ROOT A      exit 0 when drawing A's
//                                                    junction draws one circle
//                                                    per post and one line per
//                                                    plate of its shown sign
//                                                    locations; prints the
//                                                    counts, then the middle
//                                                    of each plate, one a line
//
//   host_junction_drawings sign-grip ROOT A          prints, one a line, the
//                                                    post of A's first radial
//                                                    sign location and the
//                                                    point 2 m further from
//                                                    the centre
//
//   host_junction_drawings sign-moved ROOT A B D     exit 0 when B's radial
//                                                    location (A's first) has
//                                                    D metres more lateral
//                                                    offset than A's and its
//                                                    post stands D metres
//                                                    further out
//
//   host_junction_drawings hud-tables ROOT A         builds and draws each
//                                                    arm table of A's
//                                                    junction and prints its
//                                                    turn, zoom, line height
//                                                    and texts, then the
//                                                    centre of its outline
//                                                    (metres); exit 0 when
//                                                    every table's lines are
//                                                    1.5 m x zoom / 100
//                                                    apart and its texts
//                                                    0.65 of that high,
//                                                    along the table's turn
//                                                    or half round from it,
//                                                    never beyond 90 degrees
//
//   host_junction_drawings sign-blocks ROOT A        exit 0 when every shown
//                                                    sign location of A's
//                                                    junction has its sign
//                                                    container in model
//                                                    space: an anonymous
//                                                    block inserted at the
//                                                    post (1 mm) turned to
//                                                    the location's frame
//                                                    (0.1 degree), holding
//                                                    a 3D solid for each
//                                                    post and an inserted
//                                                    face for each shown
//                                                    sign; prints one line
//                                                    a location
//
//   host_junction_drawings vehicle-points ROOT A    prints, one a line as
//                                                    x,y, the lane-0 points of
//                                                    A's junction 20 m and 15 m
//                                                    before the east entry's
//                                                    give-way line and 20 m
//                                                    after the west exit's
//
//   host_junction_drawings junction-path ROOT A     exit 0 when A holds one
//                                                    path, linked to A's
//                                                    junction, whose every step
//                                                    lies in the corridor the
//                                                    junction gives from the
//                                                    east entry's lane 0 to the
//                                                    west exit's (0.5 m); prints
//                                                    its step nearest north of
//                                                    the centre as "north x,y"
//
//   host_junction_drawings main-road ROOT A         exit 0 when A holds one
//                                                    roundabout centred at
//                                                    (0,-4) with arms "Arm 1"
//                                                    to "Arm 3" blended at
//                                                    (120,0), (0,120) and
//                                                    (-120,0), the east arm
//                                                    with its entry crossing
//                                                    (type 1, arm flag 0x8),
//                                                    and road markings; prints
//                                                    what it found
//
//   host_junction_drawings write-pool ROOT A        writes A, a drawing whose
//                                                    junction standard pool
//                                                    holds two roundabout
//                                                    standards
//
//   host_junction_drawings refreshed-arms ROOT A    exit 0 when every arm of
//                                                    A's refreshed junction
//                                                    has its adjusted
//                                                    alignment end at its
//                                                    intersect point on the
//                                                    outside circle (1 mm),
//                                                    the blend point a
//                                                    recalculation in memory
//                                                    gives, and active entry,
//                                                    circulating and exit
//                                                    fastest-path arcs with
//                                                    radii and speeds
//
//   host_junction_drawings changed-arm-index ROOT A B X
//                                                    writes B, the DXF
//                                                    drawing A with its
//                                                    junction's first arm
//                                                    filed with ArmIndex X
//                                                    and everything else as
//                                                    A's junction files it
//                                                    (its arm table too)
//
//   host_junction_drawings changed-trailer ROOT A B writes B, the junction
//                                                    standard library A with
//                                                    one byte of its body's
//                                                    trailer value changed and
//                                                    the file's checks made
//                                                    anew over that body, so
//                                                    only the trailer tells
//
//   host_junction_drawings same-pool ROOT A B       exit 0 when A's and B's
//                                                    pools hold two standards
//                                                    and file the same, field
//                                                    by field
//
//   host_junction_drawings sight-lines ROOT A       exit 0 when A's junction
//                                                    holds one sight line per
//                                                    arm, named after its arm
//                                                    and "SSD 50", exactly one
//                                                    of them current and
//                                                    calculated, with its
//                                                    subject and object 63.426
//                                                    m apart (1 mm), one sight
//                                                    line and one closed area
//
//   host_junction_drawings island-minimum ROOT A B M
//                                                    saves A with its
//                                                    junction's standard
//                                                    asking for an island of
//                                                    at least M metres across
//                                                    as B
//
//   host_junction_drawings warning-texts ROOT A  runs the design check of
//                                                    A's junction, describes
//                                                    its warnings and prints
//                                                    each title and
//                                                    description; exit 0 when
//                                                    every one reads as words
//
//   host_junction_drawings design-warning ROOT A TYPE TEST ACTUAL STANDARD
//                                                    prints the warnings A's
//                                                    junction files, then
//                                                    those its design check
//                                                    gives (run on A as read);
//                                                    exit 0 when one of the
//                                                    latter has the type and
//                                                    test with the values in
//                                                    the reporting unit
//
//   host_junction_drawings sight-line-middle ROOT A prints "x,y", the middle
//                                                    of the current sight
//                                                    line of A's junction in
//                                                    metres; exit 1 without
//                                                    one
//
//   host_junction_drawings markings-recalculated ROOT A
//                                                    exit 0 when A's junction
//                                                    carries road markings
//                                                    and a recalculation in
//                                                    memory gives the same
//                                                    marking lines, piece for
//                                                    piece and vertex for
//                                                    vertex (1 micrometre);
//                                                    prints the count and
//                                                    each line that differs
//
//   host_junction_drawings slip-lane ROOT A B     saves A with a slip lane
//                                                    on the east arm (one 4 m
//                                                    lane, a 1 m island,
//                                                    D = 3 m, taper ratio 10)
//                                                    as B; prints, one a
//                                                    line, the entry taper
//                                                    grip of a recalculation
//                                                    and the point of the
//                                                    outer definition line
//                                                    12 m past Merge towards
//                                                    the taper
//
//   host_junction_drawings slip-lane-taper ROOT A R exit 0 when the east
//                                                    arm's entry taper ratio
//                                                    in A is R
//
// ROOT is the folder the engine's known folders lie under. A and B are DXF
// or KVXD files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "Junctions.h"
#include "Slots.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFiles.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_Stream.h"
#include "dwg/DWG_BulgeArcs.h"
#include "db/DB_JunctionStandards.h"
#include "host/common/HOST_SettingsObject.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "DoFuncData.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_Hud.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Standards.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"
#include "jtn/JTN_OuterKerb.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "Paths.h"
#include "Styles.h"
#include "viz/VIZ_Draw.h"
#include "drv/DRV_TransitionCurve.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_VehiclePath.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_FastestPaths.h"
#include "../../jtn/PathCurveMeasure.h"
#include "lib_geom.h"
#include "tests/db/StreamTestSupport.h"
#include "Visibility.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_Validate.h"
#include "jtn/JTN_Standards.h"
#include "DrawingSettings.h"
#include "host/common/HOST_SettingsObject.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_junction_drawings: %s\n", why.c_str());
  return 1;
}

int32_t Count(const LinkedList& list) {
  int32_t count = 0;
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

// The junctions of a drawing's model space: a line on each, and its stream
// as the junction files it.
struct JunctionRecord {
  std::string Summary;
  std::vector<uint8_t> Bytes;
};

std::vector<JunctionRecord> Junctions(const std::u16string& file) {
  std::vector<JunctionRecord> junctions;
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return junctions;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return junctions;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaJunction* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (Junction* junction = AsJunction(entity->CoreRecord)) {
      JunctionRecord record;
      int32_t table = 0;
      for (int32_t i = 0; i < kJunctionMaxArms; ++i)
        if (junction->ArmTable[i].Arm) ++table;
      record.Summary = Utf16ToUtf8(sCharString(junction->HostData.Title)) + "|type " + std::to_string(junction->Type) +
                       "|" + std::to_string(Count(junction->Arms)) + " arms|" + std::to_string(table) +
                       " in the table";
      char centre[80];
      std::snprintf(centre, sizeof centre, "|centre %.3f,%.3f", junction->Location.x, junction->Location.y);
      record.Summary += centre;
      stream_test::BufferWriter out(30720, 0);
      if (WriteJunctionDetailsToStream(&out.writer, u"Junction", junction) == 1) record.Bytes = out.Finish();
      junctions.push_back(std::move(record));
    }
    entity->close();
  }
  model->close();
  return junctions;
}

// The first junction of a drawing's model space, kept open for reading
// while the database lives.
struct OpenJunction {
  KvDbDatabase database{false};
  swpaJunction* entity = nullptr;
  Junction* junction = nullptr;
  explicit OpenJunction(const std::u16string& file) {
    if (database.readDwgFile(file) != Kv::eOk) return;
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return;
    for (const KvDbObjectId& id : model->entityIds()) {
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      junction = AsJunction(entity->CoreRecord);
      if (junction) break;
      entity->close();
      entity = nullptr;
    }
    model->close();
  }
  ~OpenJunction() {
    if (entity) entity->close();
  }
};

int Moved(const std::u16string& fileA, const std::u16string& fileB, double dx, double dy, double degrees) {
  OpenJunction a(fileA), b(fileB);
  if (!a.junction || !b.junction) return Fail("a drawing holds no junction");
  const double turn = degrees * 3.14159265358979323846 / 180;
  const double c = std::cos(turn), s = std::sin(turn);
  const double tolerance = 1e-6 * CorvaldCadEntity::_1m(a.junction);
  int failures = 0;
  auto point = [&](const char* what, const sPoint& from, const sPoint& to) {
    const double x = from.x * c - from.y * s + dx, y = from.x * s + from.y * c + dy;
    if (std::fabs(x - to.x) > tolerance || std::fabs(y - to.y) > tolerance) {
      std::fprintf(stderr, "%s: (%g, %g) became (%g, %g), not (%g, %g)\n", what, from.x, from.y, to.x, to.y, x, y);
      ++failures;
    }
  };
  auto angle = [&](const char* what, double from, double to, double by) {
    double d = std::remainder(to - from - by, 2 * 3.14159265358979323846);
    if (std::fabs(d) > 1e-9) {
      std::fprintf(stderr, "%s: %g became %g\n", what, from, to);
      ++failures;
    }
  };
  point("centre", a.junction->Location, b.junction->Location);
  int32_t arms = 0;
  const void* itemB = b.junction->Arms.Head;
  for (const void* itemA = a.junction->Arms.Head; itemA && itemB;
       itemA = HeaderOf(itemA)->Next, itemB = HeaderOf(itemB)->Next, ++arms) {
    const auto* armA = static_cast<const JunctionArm*>(itemA);
    const auto* armB = static_cast<const JunctionArm*>(itemB);
    const std::pair<const sPLine*, const sPLine*> lines[] = {
        {&armA->Alignment, &armB->Alignment},
        {&armA->AdjustedAlignment, &armB->AdjustedAlignment},
        {&armA->Entry.CalculatedLines.YieldLine, &armB->Entry.CalculatedLines.YieldLine},
        {&armA->Entry.CalculatedLines.OuterCurbLine, &armB->Entry.CalculatedLines.OuterCurbLine},
        {&armA->FastestLines[0].Path, &armB->FastestLines[0].Path},
    };
    for (const auto& [from, to] : lines)
      if (from->FirstVertex && to->FirstVertex) point("arm line", from->FirstVertex->Point, to->FirstVertex->Point);
    point("blend point", armA->BlendPoint, armB->BlendPoint);
    point("entry point F1", armA->Entry.IntersectPoints.PointF1, armB->Entry.IntersectPoints.PointF1);
    angle("blend point angle", armA->BlendPointAngle, armB->BlendPointAngle, turn);
    angle("entry angle", armA->Entry.IntersectPoints.EntryAngle, armB->Entry.IntersectPoints.EntryAngle, turn);
    angle("yield line angle", armA->Entry.CalculatedLines.YieldLineAngle, armB->Entry.CalculatedLines.YieldLineAngle,
          0);
  }
  std::printf("%d arms checked, %d differences\n", arms, failures);
  return failures == 0 && arms > 0 ? 0 : 1;
}

// The fastest paths of the drawing's roundabout, measured on their drawn
// polylines: no short stretch tighter than the reported radius allows, the
// island kept clear and the boundary lines kept.
int FastestPaths(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  Junction* junction = a.junction;
  // The boundary lines are built only for a junction with a standard; a
  // drawing read here has none attached, and a blank one serves.
  JunctionStandard* blank = nullptr;
  if (!junction->Standard) {
    blank = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "JunctionDrawings", __LINE__);
    junction->Standard = blank;
  }
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return Fail("the junction is no roundabout");
  const double m = CorvaldCadEntity::_1m(junction);
  int failures = 0, paths = 0;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    JunctionArm* entry = junction->ArmTable[i].Arm;
    if (!entry) continue;
    for (const JunctionArmFastestLineMinRadius& record : entry->FastestLines) {
      if (!sPLine::IsALine(&record.Path)) continue;
      ++paths;
      JunctionArm* exit = junction->ArmTable[record.ExitArm].Arm;
      JunctionFastestLineSettings o{};
      ClampFastestLineOffsets(junction, entry, exit, &o);
      double clear = r->CentreIslandDiameter / 2 + o.IslandOffset;
      if (o.CalculationType & 0x2) clear += r->ApronWidth;
      const double inside = path_measure::DeepestInside(record.Path, junction->Location, clear);
      const double L = GetArmScaledLength(junction, entry);
      double beyond = 0;
      if (DwgEntityPLine* line = BuildFastestPathInnerBoundary(junction, entry, exit, 5 * L, nullptr)) {
        beyond = path_measure::DeepestBeyond(record.Path, line->PLine, 10 * m);
        sPLine::Drop(&line->PLine);
        ReleaseMemory(line, "JunctionDrawings", __LINE__);
      } else {
        std::fprintf(stderr, "arm %d to %d: the entry boundary line cannot be built\n", i, record.ExitArm);
        ++failures;
      }
      const double tightest = path_measure::TightestRadius(record.Path, 2 * m, 0.1 * m);
      std::printf(
          "arm %d to %d: radius %.2f m, tightest over 2 m %.2f m, %.3f m inside the island clearance, "
          "%.3f m beyond the entry boundary line\n",
          i, record.ExitArm, record.MinRadius / m, tightest / m, std::max(inside, 0.0) / m, beyond / m);
      if (inside > 0.05 * m || beyond > 0.1 * m || tightest < 0.9 * record.MinRadius) ++failures;
    }
  }
  if (blank) {
    junction->Standard = nullptr;
    ReleaseMemory(blank, "JunctionDrawings", __LINE__);
  }
  std::printf("%d paths, %d failing\n", paths, failures);
  return paths > 0 && failures == 0 ? 0 : 1;
}

// The arm whose blend point lies farthest east of the centre.
JunctionArm* EastArm(Junction* junction) {
  JunctionArm* east = nullptr;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    if (!east || arm->BlendPoint.x > east->BlendPoint.x) east = arm;
  }
  return east;
}

int KerbGrip(const std::u16string& file) {
  OpenJunction a(file);
  JunctionArm* east = a.junction ? EastArm(a.junction) : nullptr;
  if (!east) return Fail("the drawing holds no junction arm");
  sPoint grip{}, out{};
  const double offset = east->Entry.CurbOffset;
  const bool found = GetOuterKerbOffsetGripPoint(a.junction, east, kSlipLaneEntrySide, &grip);
  east->Entry.CurbOffset = offset + 2 * CorvaldCadEntity::_1m(a.junction);
  const bool further = GetOuterKerbOffsetGripPoint(a.junction, east, kSlipLaneEntrySide, &out);
  east->Entry.CurbOffset = offset;
  if (!found || !further) return Fail("the east entry has no kerb offset grip");
  std::printf("%.6f,%.6f\n%.6f,%.6f\n", grip.x, grip.y, out.x, out.y);
  return 0;
}

int KerbOffset(const std::u16string& fileA, const std::u16string& fileB, double metres) {
  OpenJunction a(fileA), b(fileB);
  JunctionArm* eastA = a.junction ? EastArm(a.junction) : nullptr;
  JunctionArm* eastB = b.junction ? EastArm(b.junction) : nullptr;
  if (!eastA || !eastB) return Fail("a drawing holds no junction arm");
  const double m = CorvaldCadEntity::_1m(a.junction);
  const double want = eastA->Entry.CurbOffset + metres * m;
  const double got = eastB->Entry.CurbOffset;
  const sPLine* kerbA = &eastA->Entry.CalculatedLines.OuterCurbLine;
  const sPLine* kerbB = &eastB->Entry.CalculatedLines.OuterCurbLine;
  bool same = sPLine::Vertexes(kerbA) == sPLine::Vertexes(kerbB);
  for (const sPLineVertex *u = kerbA->FirstVertex, *v = kerbB->FirstVertex; same && u && v; u = u->Next, v = v->Next)
    same = std::fabs(u->x - v->x) <= 1e-6 * m && std::fabs(u->y - v->y) <= 1e-6 * m;
  std::printf("east entry kerb offset %g, expected %g; kerb %s\n", got / m, want / m, same ? "unchanged" : "rebuilt");
  if (std::fabs(got - want) > 1e-6 * m) return Fail("the kerb offset is not the expected one");
  if (!sPLine::IsALine(kerbB)) return Fail("the kerb is missing");
  if ((metres == 0) != same) return Fail(metres == 0 ? "the kerb changed" : "the kerb was not rebuilt");
  return 0;
}

int SignLocations(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  const double tolerance = 1e-6 * CorvaldCadEntity::_1m(a.junction);
  std::set<int32_t> ids;
  int32_t locations = 0, signs = 0, failures = 0;
  for (const void* item = a.junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* location = static_cast<const JunctionSignageLocation*>(item);
    ++locations;
    if (!ids.insert(location->UniqueID).second) ++failures;
    for (const void* sign = location->Signs.Head; sign; sign = HeaderOf(sign)->Next, ++signs)
      if (!ids.insert(static_cast<const Signage*>(sign)->UniqueID).second) ++failures;
    // Placed again on a copy, from the lines the junction filed.
    JunctionSignageLocation* copy = nullptr;
    if (NewSignageLocation(&copy, kStructIdJunctionSignageLocation, location, nullptr, 0) != 1) return Fail("memory");
    copy->Junction = a.junction;
    copy->Arm = FindArmById(a.junction, copy->SubEntityID);
    if (CalculateSignLocationPosition(copy) != 1 || std::fabs(copy->Location.x - location->Location.x) > tolerance ||
        std::fabs(copy->Location.y - location->Location.y) > tolerance) {
      std::fprintf(stderr, "sign location %d at (%g, %g) is placed at (%g, %g)\n", location->UniqueID,
                   location->Location.x, location->Location.y, copy->Location.x, copy->Location.y);
      ++failures;
    }
    DropSignageLocation(copy);
  }
  std::printf("%d sign locations with %d signs, %s\n", locations, signs,
              failures ? "some misplaced or sharing an identifier" : "identifiers unique, placed as computed");
  return failures == 0 ? 0 : 1;
}

// The drawn primitives of the signage element.
struct SignSymbols {
  int32_t circles = 0;
  std::vector<sPoint> plates;  // the middle of each line
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<SignSymbols*>(context->SinkData);
    const int32_t element = context->CurrentAttributes ? context->CurrentAttributes->AttribType : 0;
    if (element != 20034) return 1;
    if (context->PrimitiveKind == kPrimitiveCircle) ++self->circles;
    const sPLineVertex* first = sPLine::GetFirstVertex(context->PolyLine);
    if (context->PrimitiveKind == kPrimitivePolyline && first && first->Next)
      self->plates.push_back(sPoint{(first->x + first->Next->x) / 2, (first->y + first->Next->y) / 2, 0});
    return 1;
  }
};

int SignDrawing(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  SignSymbols drawn;
  DoFuncData context;
  context.Settings = a.junction->HostData.DrawingSettings;
  context.EmitPrimitive = &SignSymbols::Emit;
  context.SinkData = &drawn;
  if (DrawSignage(a.junction, &context) != 1) return Fail("the signage was not drawn");
  // What the shown locations hold.
  int32_t posts = 0, plates = 0;
  for (const void* item = a.junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* l = static_cast<const JunctionSignageLocation*>(item);
    if (!(l->Flags & 0x1) || (l->Flags & 0x10)) continue;
    const SignageConfig& c = l->SignageConfig;
    posts += c.NumberOfPosts > 1 && c.PostSeparation > 0 && c.PostRadius > 0 ? c.NumberOfPosts
                                                                             : (c.NumberOfPosts > 0 ? 1 : 0);
    for (const void* sign = l->Signs.Head; sign; sign = HeaderOf(sign)->Next)
      if (static_cast<const Signage*>(sign)->Flags & 0x1) ++plates;
  }
  std::printf("%d posts and %d plates drawn of %d and %d\n", drawn.circles, static_cast<int32_t>(drawn.plates.size()),
              posts, plates);
  for (const sPoint& p : drawn.plates) std::printf("%.6f,%.6f\n", p.x, p.y);
  return drawn.circles == posts && static_cast<int32_t>(drawn.plates.size()) == plates && plates > 0 ? 0 : 1;
}

const JunctionSignageLocation* RadialLocation(const Junction* junction) {
  for (const void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* l = static_cast<const JunctionSignageLocation*>(item);
    const int32_t m = l->SignageConfig.PositionMethod;
    if (m >= 2 && m <= 4 && (l->Flags & 0x1) && !(l->Flags & 0x10)) return l;
  }
  return nullptr;
}

int SignGrip(const std::u16string& file) {
  OpenJunction a(file);
  const JunctionSignageLocation* l = a.junction ? RadialLocation(a.junction) : nullptr;
  if (!l) return Fail("the drawing holds no placed radial sign location");
  const sPoint& c = a.junction->Location;
  const double r = std::hypot(l->Location.x - c.x, l->Location.y - c.y);
  const double out = r + 2 * CorvaldCadEntity::_1m(a.junction);
  std::printf("%.6f,%.6f\n%.6f,%.6f\n", l->Location.x, l->Location.y, c.x + (l->Location.x - c.x) * out / r,
              c.y + (l->Location.y - c.y) * out / r);
  return 0;
}

int SignMoved(const std::u16string& fileA, const std::u16string& fileB, double metres) {
  OpenJunction a(fileA), b(fileB);
  const JunctionSignageLocation* la = a.junction ? RadialLocation(a.junction) : nullptr;
  if (!la || !b.junction) return Fail("a drawing holds no placed radial sign location");
  const JunctionSignageLocation* lb = nullptr;
  for (const void* item = b.junction->Signage.Locations.Head; item && !lb; item = HeaderOf(item)->Next)
    if (static_cast<const JunctionSignageLocation*>(item)->UniqueID == la->UniqueID)
      lb = static_cast<const JunctionSignageLocation*>(item);
  if (!lb) return Fail("the moved drawing lacks the location");
  const double m = CorvaldCadEntity::_1m(a.junction);
  const sPoint& ca = a.junction->Location;
  const sPoint& cb = b.junction->Location;
  const double ra = std::hypot(la->Location.x - ca.x, la->Location.y - ca.y);
  const double rb = std::hypot(lb->Location.x - cb.x, lb->Location.y - cb.y);
  const double offset = (lb->SignageConfig.LateralOffset - la->SignageConfig.LateralOffset) / m;
  std::printf("lateral offset %g m more, post %g m further out\n", offset, (rb - ra) / m);
  if (std::fabs(offset - metres) > 1e-3 || std::fabs((rb - ra) / m - metres) > 1e-3)
    return Fail("the sign location did not move as dragged");
  return 0;
}

// The sign containers the host holds for the junction's shown locations.
int SignBlocks(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  struct Container {
    KvGePoint3d at;
    double rotation;
    int32_t solids = 0, faces = 0;
  };
  std::vector<Container> containers;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, a.database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return Fail("no model space");
  for (const KvDbObjectId& id : model->entityIds()) {
    KvDbBlockReference* reference = nullptr;
    if (kvdbOpenObject(reference, id, Kv::kForRead) != Kv::eOk) continue;
    KvDbBlockTableRecord* block = nullptr;
    if (kvdbOpenObject(block, reference->blockTableRecord(), Kv::kForRead) == Kv::eOk) {
      if (block->isAnonymous()) {
        Container c{reference->position(), reference->rotation()};
        for (const KvDbObjectId& inside : block->entityIds()) {
          KvDbEntity* entity = nullptr;
          if (kvdbOpenObject(entity, inside, Kv::kForRead) != Kv::eOk) continue;
          if (KvDb3dSolid::cast(entity)) ++c.solids;
          if (KvDbBlockReference::cast(entity)) ++c.faces;
          entity->close();
        }
        containers.push_back(c);
      }
      block->close();
    }
    reference->close();
  }
  model->close();
  const double mm = CorvaldCadEntity::_1mm(a.junction);
  const double tenthDegree = 0.1 * 3.14159265358979323846 / 180;
  int failures = 0, located = 0;
  for (const void* item = a.junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* l = static_cast<const JunctionSignageLocation*>(item);
    if (!(l->Flags & 0x1) || (l->Flags & 0x10)) continue;
    ++located;
    int32_t posts = l->SignageConfig.PostRadius > 0 ? std::max(0, l->SignageConfig.NumberOfPosts) : 0;
    if (posts > 1 && !(l->SignageConfig.PostSeparation > 0)) posts = 1;
    int32_t signs = 0;
    for (const void* sign = l->Signs.Head; sign; sign = HeaderOf(sign)->Next)
      if (static_cast<const Signage*>(sign)->Flags & 0x1) ++signs;
    const double turn = l->Alignment + l->Rotation - 3.14159265358979323846 / 2;
    const Container* found = nullptr;
    for (const Container& c : containers)
      if (std::hypot(c.at.x - l->Location.x, c.at.y - l->Location.y) <= mm &&
          std::fabs(std::remainder(c.rotation - turn, 2 * 3.14159265358979323846)) <= tenthDegree)
        found = &c;
    std::printf("location %d at (%.3f, %.3f): ", l->UniqueID, l->Location.x, l->Location.y);
    if (!found) {
      std::printf("no container there\n");
      ++failures;
      continue;
    }
    std::printf("%d posts and %d faces of %d and %d\n", found->solids, found->faces, posts, signs);
    if (found->solids != posts || found->faces != signs) ++failures;
  }
  if (located == 0) return Fail("the junction shows no sign location");
  return failures == 0 ? 0 : 1;
}

// The texts a head-up table draws.
struct HudTexts {
  struct Text {
    std::u16string text;
    double angle, height;
    sPoint corner;
  };
  std::vector<Text> texts;
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<HudTexts*>(context->SinkData);
    if (context->PrimitiveKind == kPrimitiveText && context->TextString)
      self->texts.push_back({context->TextString, context->TextAngle, context->TextHeight, context->TextPosition});
    return 1;
  }
};

// Each arm table of the junction as drawn: its turn, zoom and line height,
// and the angle, height and order of its texts.
int HudTables(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  const double m = CorvaldCadEntity::_1m(a.junction);
  const double degree = 3.14159265358979323846 / 180;
  int32_t tables = 0, failures = 0;
  for (int32_t n = 0; n < 16 && a.junction->ArmTable[n].Arm; ++n) {
    JunctionArm* arm = a.junction->ArmTable[n].Arm;
    cHeadUpDisplay* table = &arm->HeadUpDisplay;
    // The cells are not filed: the table is built again, as the
    // calculation builds it.
    UpdateJunctionHud(a.junction, arm);
    if (!(table->HudFlags & 0x1)) continue;
    ++tables;
    HudTexts drawn;
    DoFuncData context;
    context.Settings = a.junction->HostData.DrawingSettings;
    context.EmitPrimitive = &HudTexts::Emit;
    context.SinkData = &drawn;
    DrawJunctionHud(&context, nullptr, a.junction, arm);
    char16_t name[256] = {};
    GetJunctionArmName(arm, name, 256);
    const cHeadUpDisplayCell& first = table->Cells[0];
    std::printf("%s: turned %.2f deg, zoom %.0f, line %.3f m, %d texts", platform::Utf16ToUtf8(name).c_str(),
                (table->ExtraAngle + ((table->DisplayOptions & 0x2) ? 0 : table->Rotation)) / degree,
                table->ZoomLevel, first.Height / m, static_cast<int32_t>(drawn.texts.size()));
    for (const HudTexts::Text& t : drawn.texts)
      std::printf("; %.2f deg %.3f m \"%s\"", t.angle / degree, t.height / m, platform::Utf16ToUtf8(t.text).c_str());
    std::printf("\ncentre %.3f,%.3f\n", table->Outline[0].x / m, table->Outline[0].y / m);
    // Lines 1.5 m apart at zoom 100, texts 0.65 of a line high, each read
    // upright: along the table's turn, or turned half round when that would
    // read upside down.
    const double turn = table->ExtraAngle + ((table->DisplayOptions & 0x2) ? 0 : table->Rotation);
    if (std::fabs(first.Height - 1.5 * m * table->ZoomLevel / 100) > 1e-9 * m) ++failures;
    for (const HudTexts::Text& t : drawn.texts) {
      const double off = std::remainder(t.angle - turn, 3.14159265358979323846);
      if (std::fabs(t.angle) > 90 * degree + 1e-9 || std::fabs(off) > 1e-9 ||
          std::fabs(t.height - 0.65 * first.Height) > 1e-9 * m) {
        std::fprintf(stderr, "\"%s\" drawn at %.2f deg, %.3f m high\n", platform::Utf16ToUtf8(t.text).c_str(),
                     t.angle / degree, t.height / m);
        ++failures;
      }
    }
    if (drawn.texts.empty()) ++failures;
  }
  if (tables == 0) return Fail("no arm table is shown");
  return failures == 0 ? 0 : 1;
}

int Islands(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  Junction* junction = a.junction;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double mm = CorvaldCadEntity::_1mm(junction);
  struct Kept {
    std::vector<sPoint> outline;
    sPoint entryA, exitA;
  };
  std::vector<Kept> kept;
  int failures = 0;
  int32_t islands = 0;
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    Kept k{};
    for (const sPLineVertex* v = arm->SplitterIsland.KerbLine0.FirstVertex; v; v = v->Next) k.outline.push_back(v->Point);
    k.entryA = arm->Entry.IntersectPoints.PointA;
    k.exitA = arm->Exit.IntersectPoints.PointA;
    kept.push_back(k);
    if (!(arm->Flags & 0x4) || (arm->Flags & (kArmNoEntry | kArmNoExit))) continue;
    ++islands;
    if (!arm->SplitterIsland.KerbLine0.Closed || k.outline.size() < 3) {
      std::fprintf(stderr, "arm %d: the island outline is not closed\n", arm->ArmIndex);
      ++failures;
    }
    for (const sPoint& p : {k.entryA, k.exitA}) {
      if (std::fabs(std::hypot(p.x - junction->Location.x, p.y - junction->Location.y) - R) > mm) {
        std::fprintf(stderr, "arm %d: PointA (%g, %g) is not on the outside circle\n", arm->ArmIndex, p.x, p.y);
        ++failures;
      }
    }
  }
  if (RecalculateJunction(junction, 0) != 1) return Fail("the junction does not recalculate");
  size_t i = 0;
  const double tolerance = mm / 1000;
  auto same = [&](const sPoint& p, const sPoint& q) {
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
  };
  for (const void* item = junction->Arms.Head; item && i < kept.size(); item = HeaderOf(item)->Next, ++i) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    std::vector<sPoint> outline;
    for (const sPLineVertex* v = arm->SplitterIsland.KerbLine0.FirstVertex; v; v = v->Next) outline.push_back(v->Point);
    bool equal = outline.size() == kept[i].outline.size();
    for (size_t j = 0; equal && j < outline.size(); ++j) equal = same(outline[j], kept[i].outline[j]);
    equal = equal && same(arm->Entry.IntersectPoints.PointA, kept[i].entryA) &&
            same(arm->Exit.IntersectPoints.PointA, kept[i].exitA);
    if (!equal) {
      std::fprintf(stderr, "arm %d: the recalculation gives another island or PointA\n", arm->ArmIndex);
      ++failures;
    }
  }
  std::printf("%d islands checked, %d differences\n", islands, failures);
  return failures == 0 && islands > 0 ? 0 : 1;
}

// The area of the outline made of every arm's entry outer kerb without its
// last vertex followed by the next exit arm's exit outer kerb backwards, in
// table order; the surface lines check reads the saved pairs with it.
int SurfaceLines(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  const Junction* junction = a.junction;
  const int32_t n = GetArmCount(junction);
  const double m = CorvaldCadEntity::_1m(junction);
  int32_t pairs = 0, failures = 0;
  std::vector<sPoint> outline;
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    const JunctionArm* next = junction->ArmTable[(i + 1) % n].Arm;
    if (!arm || !next || (arm->Flags & (kArmBeingFreed | 0x2 | kArmNoEntry)) ||
        (next->Flags & (kArmBeingFreed | 0x2 | kArmNoExit)))
      continue;
    ++pairs;
    const JunctionArmSurfaceConstruction& s = arm->SurfaceConstruction;
    const sPLineVertex* first = s.ConstructionElevatedAlignment.FirstVertex;
    if (!s.ConstructionAlignment.FirstVertex || !first) {
      std::fprintf(stderr, "arm %d: no construction alignment\n", arm->ArmIndex);
      ++failures;
    } else if (std::fabs(first->z - arm->ElevationAtStart) > 1e-6 * std::max(m, std::fabs(arm->ElevationAtStart))) {
      std::fprintf(stderr, "arm %d: the levelled alignment starts at %g, not %g\n", arm->ArmIndex, first->z,
                   arm->ElevationAtStart);
      ++failures;
    }
    const sPLine& entry = arm->Entry.CalculatedLines.OuterCurbLine;
    const sPLine& exit = next->Exit.CalculatedLines.OuterCurbLine;
    for (const sPLineVertex* v = entry.FirstVertex; v && v != entry.LastVertex; v = v->Next) outline.push_back(v->Point);
    for (const sPLineVertex* v = exit.LastVertex; v; v = v->Previous) outline.push_back(v->Point);
  }
  double twice = 0;
  for (size_t i = 0; i < outline.size(); ++i) {
    const sPoint& p = outline[i];
    const sPoint& q = outline[(i + 1) % outline.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  std::printf("%d pairs levelled, %d failures; kerb area %.3f m2\n", pairs, failures, std::fabs(twice) / 2 / (m * m));
  return failures == 0 && pairs > 0 ? 0 : 1;
}

// The arm of the junction whose intersect point lies nearest the bearing
// (degrees) seen from the centre.
const JunctionArm* ArmTowards(const Junction* junction, double degrees) {
  const JunctionArm* best = nullptr;
  double bestTurn = 0;
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    const double bearing = std::atan2(arm->IntersectPoint.y - junction->Location.y,
                                      arm->IntersectPoint.x - junction->Location.x);
    const double turn = std::fabs(modAngle(bearing - degrees * kPi / 180));
    if (!best || turn < bestTurn) {
      best = arm;
      bestTurn = turn;
    }
  }
  return best;
}

int VehiclePoints(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  const JunctionArm* east = ArmTowards(a.junction, 0);
  const JunctionArm* west = ArmTowards(a.junction, 180);
  if (!east || !west || east == west) return Fail("the junction has no east and west arms");
  const double m = CorvaldCadEntity::_1m(a.junction);
  struct Ask {
    const JunctionArm* Arm;
    int32_t Side;
    double Metres;
  };
  for (const Ask& ask : {Ask{east, 0, 20}, Ask{east, 0, 15}, Ask{west, 1, 20}}) {
    sPoint p{};
    if (FindVehiclePointInJunction(a.junction, ask.Arm->ArmIndex, 0, ask.Side, ask.Metres * m, 0, &p, nullptr) != 1)
      return Fail("no lane point");
    std::printf("%.6f,%.6f\n", p.x, p.y);
  }
  return 0;
}

// A polyline's points with every arc segment followed in steps of at most
// 5 degrees: an edge that runs round the roundabout may hold arcs.
std::vector<sPoint> FollowedPoints(const sPLine& line) {
  std::vector<sPoint> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
    points.push_back(v->Point);
    sPoint centre{};
    if (!v->Next || BulgeIsStraight(v->Bulge) || !BulgeArcCentre(&v->Point, &v->Next->Point, v->Bulge, &centre))
      continue;
    const double sweep = ArcAngleFromBulge(v->Bulge);
    const double radius = Distance2D(&v->Point, &centre);
    const double start = std::atan2(v->Point.y - centre.y, v->Point.x - centre.x);
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(std::fabs(sweep) / (kPi / 36))));
    for (int32_t k = 1; k < steps; ++k) {
      const double angle = start + sweep * k / steps;
      points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0});
    }
  }
  return points;
}

bool InRing(const std::vector<sPoint>& ring, const sPoint& p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      inside = !inside;
  return inside;
}

int JunctionPath(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  Junction* junction = a.junction;
  const JunctionArm* east = ArmTowards(junction, 0);
  const JunctionArm* west = ArmTowards(junction, 180);
  // The corridor of the drive, with its edges shown in the diagnostic lines.
  junction->DiagnosticSwitches |= kDiagnosticKeepLines;
  JunctionPathData request;
  sPLine centre;
  request.Roundabout = AsRoundabout(junction);
  request.Corridor.CentreLine = &centre;
  request.Corridor.ShowConstruction = 1;
  request.EntryArm = east->ArmIndex;
  request.ExitArm = west->ArmIndex;
  const bool made = BuildJunctionVehiclePath(&request);
  sPLine::Drop(&centre);
  if (!made) return Fail("the junction gives no corridor");
  std::vector<sPoint> ring = FollowedPoints(junction->DiagnosticLines[0]);
  const std::vector<sPoint> second = FollowedPoints(junction->DiagnosticLines[1]);
  ring.insert(ring.end(), second.rbegin(), second.rend());
  const double slack = 0.5 * CorvaldCadEntity::_1m(junction);

  int32_t paths = 0, linked = 0, outside = 0, steps = 0;
  sPoint north{};
  double northTurn = 99;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, a.database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return Fail("no model space");
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaPathData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (const PathHeader* path = entity->Path()) {
      ++paths;
      for (const void* c = path->HostData.ControlEntities.Head; c; c = HeaderOf(c)->Next)
        if (static_cast<const ControlEntity*>(c)->ObjectType == kStructIdJunctionRoundabout) ++linked;
      for (const PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) {
        const sPoint& p = UnitLocationsOf(point)[0].Point;
        ++steps;
        double nearest = 1e300;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
          nearest = std::min(nearest, DistanceToLine2D(&p, &ring[j], &ring[i]));
        if (!InRing(ring, p) && nearest > slack) {
          if (outside++ < 5) std::fprintf(stderr, "step at %g,%g lies %g outside the corridor\n", p.x, p.y, nearest);
        }
        const double turn = std::fabs(modAngle(std::atan2(p.y - junction->Location.y, p.x - junction->Location.x) -
                                                kPi / 2));
        if (turn < northTurn) {
          northTurn = turn;
          north = p;
        }
      }
    }
    entity->close();
  }
  model->close();
  std::printf("paths %d\nlinked %d\nsteps %d\noutside %d\nnorth %.6f,%.6f\n", paths, linked, steps, outside, north.x,
              north.y);
  return paths == 1 && linked >= 1 && steps > 0 && outside == 0 ? 0 : 1;
}

// The roundabout designed by the example's roundabout script.
// The island a roundabout's record holds, in drawing metres, for a reader
// of the drawing's proxy graphics: "island R at X,Y named NAME".
int IslandOfRecord(const std::u16string& file) {
  OpenJunction a(file);
  const JunctionRoundabout* roundabout = AsRoundabout(a.junction);
  if (!roundabout) return Fail("the drawing holds no roundabout");
  const double m = CorvaldCadEntity::_1m(a.junction);
  std::printf("island %.6f at %.6f,%.6f named %s\n", roundabout->CentreIslandDiameter / 2 / m,
              roundabout->Location.x / m, roundabout->Location.y / m,
              Utf16ToUtf8(sCharString(roundabout->HostData.Title)).c_str());
  return 0;
}

// The colour the plot paints an element of the junction's style in, as
// RRGGBB for host_swept_path_picture's probes: the element's own colour, but
// 7 is black on the white page. An element that takes its colour from its layer or block has none.
int ElementPaint(const std::u16string& file, int32_t element) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  EntityAttribDetails attributes{};
  if (!SetElementAttributes(&attributes, a.junction, element)) return Fail("the junction's style has no such element");
  if (attributes.AttribFlags & 0x03) return Fail("the element takes its colour from its layer or block");
  // Packed red lowest; the plot paints colour number 7 black.
  const int32_t rgb = attributes.RGB;
  const int32_t pen = GetKovexPenFromRGB(rgb);
  const bool black = pen == 7 && GetRGBFromKovexPen(pen) == rgb;
  const uint32_t paint =
      black ? 0u : (uint32_t(rgb & 0xFF) << 16) | (uint32_t((rgb >> 8) & 0xFF) << 8) | uint32_t((rgb >> 16) & 0xFF);
  std::printf("element %d paints %06X\n", element, paint);
  return 0;
}

int MainRoad(const std::u16string& file) {
  const std::vector<JunctionRecord> all = Junctions(file);
  if (all.size() != 1) return Fail("the drawing holds " + std::to_string(all.size()) + " junctions, not one");
  OpenJunction a(file);
  Junction* junction = a.junction;
  if (!junction || !AsRoundabout(junction)) return Fail("the junction is not a roundabout");
  const double mm = 0.001 * CorvaldCadEntity::_1m(junction);
  bool ok = std::fabs(junction->Location.x) <= mm && std::fabs(junction->Location.y + 4 * 1000 * mm) <= mm;
  std::printf("centre %.4f,%.4f\n", junction->Location.x / (1000 * mm), junction->Location.y / (1000 * mm));
  const struct {
    const char16_t* name;
    double x, y;
  } expected[] = {{u"Arm 1", 120, 0}, {u"Arm 2", 0, 120}, {u"Arm 3", -120, 0}};
  int32_t arms = 0;
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next, ++arms) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    const std::u16string name = sCharString(arm->Name);
    std::printf("arm %s blend %.4f,%.4f flags 0x%x crossing %d\n", Utf16ToUtf8(name).c_str(),
                arm->BlendPoint.x / (1000 * mm), arm->BlendPoint.y / (1000 * mm), static_cast<unsigned>(arm->Flags),
                arm->Entry.Crossing.Type);
    bool known = false;
    for (const auto& e : expected) {
      if (name != e.name) continue;
      known = std::fabs(arm->BlendPoint.x - e.x * 1000 * mm) <= mm && std::fabs(arm->BlendPoint.y - e.y * 1000 * mm) <= mm;
      if (e.x > 0) known = known && (arm->Flags & 0x8) && arm->Entry.Crossing.Type == 1;
    }
    ok = ok && known;
  }
  const int32_t markings = Count(junction->Linage.Lines);
  std::printf("arms %d\nmarkings %d\n", arms, markings);
  ok = ok && arms == 3 && markings > 0;
  return ok ? 0 : Fail("the roundabout is not the one the script designs");
}

// The junction's centre and, arm by arm, its name, blend point and
// alignment, in metres: "centre x,y" and "arm <name> blend x,y line x,y
// x,y ...", for a console check to compare with the lines it drew.
int ArmLines(const std::u16string& file) {
  OpenJunction a(file);
  Junction* junction = a.junction;
  if (!junction) return Fail("the drawing holds no junction");
  const double m = CorvaldCadEntity::_1m(junction);
  std::printf("centre %.3f,%.3f\n", junction->Location.x / m, junction->Location.y / m);
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    std::printf("arm %s blend %.3f,%.3f line", Utf16ToUtf8(sCharString(arm->Name)).c_str(), arm->BlendPoint.x / m,
                arm->BlendPoint.y / m);
    for (const sPLineVertex* v = arm->Alignment.FirstVertex; v; v = v->Next)
      std::printf(" %.3f,%.3f", v->Point.x / m, v->Point.y / m);
    std::printf("\n");
  }
  return 0;
}

void AttachPoolStandard(OpenJunction& a);

int RefreshedArms(const std::u16string& file) {
  OpenJunction a(file);
  // The standard is bound from the drawing's pool as the drawing opens.
  if (a.junction) AttachPoolStandard(a);
  Junction* junction = a.junction;
  if (!junction || !AsRoundabout(junction)) return Fail("the drawing holds no roundabout");
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double m = 1000 * mm;
  int failures = 0;
  std::vector<sPoint> blends;
  int32_t arms = 0;
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next, ++arms) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    blends.push_back(arm->BlendPoint);
    const sPLineVertex* end = arm->AdjustedAlignment.LastVertex;
    const sPoint& at = arm->IntersectPoint;
    const double onCircle = std::hypot(at.x - junction->Location.x, at.y - junction->Location.y) - R;
    if (!end || std::hypot(end->Point.x - at.x, end->Point.y - at.y) > mm || std::fabs(onCircle) > mm) {
      std::fprintf(stderr, "arm %d: the adjusted alignment does not end at the intersect point on the circle (%g m off)\n",
                   arm->ArmIndex, onCircle / m);
      ++failures;
    }
    // Records 1 to 3: the entry, circulating and exit arcs of the fastest path.
    for (int32_t k = 1; k <= 3; ++k) {
      const JunctionArmPathRadius& path = arm->HUDValues.Paths[k];
      std::printf("arm %d path %d active %d radius %.3f m speed %.3f\n", arm->ArmIndex, k, path.Active,
                  path.Radius / m, path.Speed);
      if (!path.Active || !(path.Radius > 0) || !(path.Speed > 0)) {
        std::fprintf(stderr, "arm %d: fastest-path record %d is not an active arc with a radius and a speed\n",
                     arm->ArmIndex, k);
        ++failures;
      }
    }
  }
  if (arms == 0) return Fail("the roundabout has no arms");
  if (RecalculateJunction(junction, 0) != 1) return Fail("the junction does not recalculate");
  size_t i = 0;
  for (const void* item = junction->Arms.Head; item && i < blends.size(); item = HeaderOf(item)->Next, ++i) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    if (std::hypot(arm->BlendPoint.x - blends[i].x, arm->BlendPoint.y - blends[i].y) > mm) {
      std::fprintf(stderr, "arm %d: a recalculation moves the blend point\n", arm->ArmIndex);
      ++failures;
    }
  }
  std::printf("arms %d\n", arms);
  return failures ? Fail("the refreshed arms are not as a recalculation leaves them") : 0;
}

// A drawing pool of two roundabout standards with values of their own.
int WritePool(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
  bool ok = settings != nullptr;
  if (ok && !settings->JunctionStandardPool) settings->JunctionStandardPool = NewJunctionStandardFile(settings, u"");
  LibraryStandardFile* pool = ok ? settings->JunctionStandardPool : nullptr;
  ok = pool != nullptr;
  const struct {
    const char16_t* name;
    int32_t island, lanes;
  } standards[] = {{u"Compact", 20000000, 1}, {u"Normal", 34000000, 2}};
  for (const auto& e : standards) {
    JunctionStandard* standard =
        ok ? NewJunctionStandard(pool, kStructIdJunctionStandardRoundabout, pool, settings, nullptr) : nullptr;
    ok = standard != nullptr;
    if (!ok) break;
    CopyTosChar(__FILE__, __LINE__, &standard->Name, e.name);
    standard->Island.CentreIslandDiameter.ValueBits |= kValueDefaultSet;
    standard->Island.CentreIslandDiameter.DefaultValue = e.island;
    standard->Island.CirculatoryLanes.ValueBits |= kValueDefaultSet;
    standard->Island.CirculatoryLanes.DefaultValue = e.lanes;
  }
  ok = ok && database.saveAs(file, KvDbSaveFormat::kDxf) == Kv::eOk;
  kovex::SetWorkingDatabase(nullptr);
  return ok ? 0 : Fail("the pool drawing was not written");
}

// The library's body as it files, with the first byte of its trailer value
// (the last eight bytes the body writes) changed before the file's checks are
// made over it.
int32_t WriteBodyWithChangedTrailer(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile* file) {
  const int32_t status = WriteJunctionStandardDetailsToStream(writer, key, file);
  if (status != 1 || !writer->Cursor || writer->Cursor - writer->BufferStart < 8) return -1;
  writer->Cursor[-8] ^= 0x01;
  return status;
}

int ChangedTrailer(const std::u16string& from, const std::u16string& to) {
  LibraryStandardFile* library = nullptr;
  if (ReadInJunctionStandard(from.c_str(), 1, &library) != 1 || !library) {
    if (library) DropJunctionStandardFile(&library);
    return Fail("the library does not read");
  }
  JunctionStandardFileFunctions functions = OwnerJunctionStandardFileFunctions();
  functions.Write = WriteBodyWithChangedTrailer;
  const int32_t status = WriteOutJunctionStandardWith(functions, library, to.c_str(), 0);
  DropJunctionStandardFile(&library);
  return status == 1 ? 0 : Fail("the changed library was not written");
}

// The lines of a text file, without their line ends.
std::vector<std::string> TextLines(const std::u16string& file) {
  std::ifstream in(Utf16ToUtf8(file), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The junction is saved twice, as it is and with its first arm's ArmIndex
// changed in memory; the first value after the junction's subclass marker
// that differs is that arm's own ArmIndex (the arm records come before the
// table, whose entries the writer takes from the arms). Only that value is
// put into the drawing as A's junction saves it, so the table still names
// the index the arm had.
int ChangedArmIndex(const std::u16string& from, const std::u16string& to, int32_t index) {
  const std::u16string plain = to + u".plain.dxf", changed = to + u".changed.dxf";
  {
    OpenJunction a(from);
    auto* first = a.junction ? static_cast<JunctionArm*>(a.junction->Arms.Head) : nullptr;
    if (!first) return Fail("the drawing holds no junction arm");
    const int32_t filed = first->ArmIndex;
    if (filed == index) return Fail("the arm already carries that index");
    a.entity->close();
    a.entity = nullptr;
    kovex::SetWorkingDatabase(&a.database);
    Kv::ErrorStatus saved = a.database.saveAs(plain, KvDbSaveFormat::kDxf);
    first->ArmIndex = index;
    if (saved == Kv::eOk) saved = a.database.saveAs(changed, KvDbSaveFormat::kDxf);
    first->ArmIndex = filed;
    kovex::SetWorkingDatabase(nullptr);
    if (saved != Kv::eOk) return Fail("the drawing was not saved");
  }
  std::vector<std::string> lines = TextLines(plain);
  const std::vector<std::string> other = TextLines(changed);
  const auto marker = std::find(lines.begin(), lines.end(), "swpaSweptonJunction");
  const auto otherMarker = std::find(other.begin(), other.end(), "swpaSweptonJunction");
  if (marker == lines.end() || otherMarker == other.end()) return Fail("no junction subclass in the saved drawing");
  size_t at = static_cast<size_t>(marker - lines.begin());
  size_t otherAt = static_cast<size_t>(otherMarker - other.begin());
  while (at < lines.size() && otherAt < other.size() && lines[at] == other[otherAt]) ++at, ++otherAt;
  if (at >= lines.size() || otherAt >= other.size() || other[otherAt].find(std::to_string(index)) == std::string::npos)
    return Fail("the arm's index was not found in the saved drawing");
  lines[at] = other[otherAt];
  std::ofstream out(Utf16ToUtf8(to), std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  std::remove(Utf16ToUtf8(plain).c_str());
  std::remove(Utf16ToUtf8(changed).c_str());
  std::printf("first arm filed with ArmIndex %d at line %zu\n", index, at + 1);
  return out ? 0 : Fail("the changed drawing was not written");
}

// A drawing's pool as it files, and its standards counted.
std::vector<uint8_t> PoolBytes(const std::u16string& file, int32_t* standards) {
  *standards = 0;
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return {};
  kovex::SetWorkingDatabase(&database);
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
  std::vector<uint8_t> bytes;
  if (settings && settings->JunctionStandardPool) {
    for (const void* item = settings->JunctionStandardPool->Items.Head; item; item = HeaderOf(item)->Next)
      *standards += HeaderOf(item)->StructID == kStructIdJunctionStandardRoundabout ? 1 : 0;
    stream_test::BufferWriter out(30720, 0);
    // The pool as a drawing files it: without the users a library keeps,
    // which a pool makes afresh whenever it is read.
    if (WriteJunctionStandardFileToStream(&out.writer, u"JunctionStandardPool", settings->JunctionStandardPool) == 1)
      bytes = out.Finish();
  }
  kovex::SetWorkingDatabase(nullptr);
  return bytes;
}

int SamePool(const std::u16string& fileA, const std::u16string& fileB) {
  int32_t a = 0, b = 0;
  const std::vector<uint8_t> bytesA = PoolBytes(fileA, &a);
  const std::vector<uint8_t> bytesB = PoolBytes(fileB, &b);
  std::printf("pools of %d and %d standards, %zu and %zu bytes\n", a, b, bytesA.size(), bytesB.size());
  if (a != 2 || b != 2) return Fail("a pool does not hold its two standards");
  if (!bytesA.empty() && bytesA == bytesB) return 0;
  size_t at = 0;
  while (at < bytesA.size() && at < bytesB.size() && bytesA[at] == bytesB[at]) ++at;
  std::fprintf(stderr, "first difference at byte %zu\n", at);
  return Fail("the pools differ");
}

int SightLines(const std::u16string& file) {
  OpenJunction open(file);
  const Junction* junction = open.junction;
  if (!junction) return Fail("no junction");
  int32_t records = 0, named = 0, shown = 0;
  const double mm = CorvaldCadEntity::_1mm(junction);
  bool measured = false;
  for (const void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    const auto* record = static_cast<const CorvaldVisibility*>(item);
    ++records;
    const std::u16string name = sCharString(record->Name);
    const JunctionArm* arm = FindArmById(junction, record->ArmIndex);
    if (arm && name.ends_with(u" - SSD 50") && name.find(sCharString(arm->Name)) != std::u16string::npos) ++named;
    if ((record->Flags & 0x3) != 0x3) continue;
    ++shown;
    const double apart = std::hypot(record->Subject.Point.x - record->Object.Point.x,
                                    record->Subject.Point.y - record->Object.Point.y);
    const auto* area = static_cast<const DwgEntityPLine*>(record->VisibilityAreaList.Head);
    measured = std::fabs(apart - 63426.471 * mm) <= mm && Count(record->SplayLineList) == 1 &&
               Count(record->VisibilityAreaList) == 1 && area && sPLine::IsClosed(&area->PLine);
    std::printf("current: %s, %.3f m apart\n", Utf16ToUtf8(name).c_str(), apart / (1000 * mm));
  }
  std::printf("%d sight lines, %d named after their arms, %d current\n", records, named, shown);
  const int32_t arms = Count(junction->Arms);
  if (records != arms || named != arms) return Fail("not one sight line per arm named after it");
  if (shown != 1 || !measured) return Fail("not exactly one current sight line of the stopping distance");
  return 0;
}

int SightLineMiddle(const std::u16string& file) {
  OpenJunction open(file);
  const Junction* junction = open.junction;
  if (!junction) return Fail("no junction");
  const double m = CorvaldCadEntity::_1m(junction);
  for (const void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    const auto* record = static_cast<const CorvaldVisibility*>(item);
    if ((record->Flags & 0x3) != 0x3) continue;
    const auto* splay = static_cast<const DwgEntityPLine*>(record->SplayLineList.Head);
    if (!splay || !sPLine::IsALine(&splay->PLine)) continue;
    const sPoint& a = splay->PLine.FirstVertex->Point;
    const sPoint& b = splay->PLine.LastVertex->Point;
    std::printf("%.3f,%.3f\n", (a.x + b.x) / 2 / m, (a.y + b.y) / 2 / m);
    return 0;
  }
  return Fail("no current sight line");
}

// The junction's standard from the pool of its drawing's settings, as the
// drawing's opening binds it.
void AttachPoolStandard(OpenJunction& a) {
  Junction* junction = a.junction;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(&a.database, nullptr);
  if (!settings) settings = junction->HostData.DrawingSettings;
  if (junction->Standard || !settings || !settings->JunctionStandardPool) return;
  void* item = FindLibraryStandardItemByID(junction->StandardID, settings->JunctionStandardPool);
  if (item && IsJunctionStandardKind(HeaderOf(item)->StructID))
    SetJunctionStandard(junction, static_cast<JunctionStandard*>(item));
}

// A junction's marking lines as plain values, in list order: kind, arm and
// flags of each line and the points of each of its pieces.
struct MarkingPiece {
  int32_t Flags = 0;
  std::vector<sPoint> Points;
};
struct MarkingLine {
  int32_t Type = 0, SubType = 0, Arm = 0, Flags = 0;
  std::vector<MarkingPiece> Pieces;
};

std::vector<MarkingLine> MarkingLines(const Junction* junction) {
  std::vector<MarkingLine> lines;
  for (const void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    const auto* line = static_cast<const Linage*>(item);
    MarkingLine m{line->Type, line->SubType, line->Arm ? line->Arm->ArmIndex : line->SubEntityID, line->Flags, {}};
    for (const void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next) {
      const auto* piece = static_cast<const LinagePolyline*>(p);
      MarkingPiece k{piece->Flags, {}};
      for (const sPLineVertex* v = piece->PLine.FirstVertex; v; v = v->Next) k.Points.push_back(v->Point);
      m.Pieces.push_back(std::move(k));
    }
    lines.push_back(std::move(m));
  }
  return lines;
}

int MarkingsRecalculated(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  // The standard is bound from the drawing's pool as the drawing opens:
  // without it the recalculation would leave the markings as read.
  AttachPoolStandard(a);
  Junction* junction = a.junction;
  if (!junction->Standard) return Fail("the junction's standard is not in the drawing's pool");
  const std::vector<MarkingLine> saved = MarkingLines(junction);
  if (RecalculateJunction(junction, 0) != 1) return Fail("the junction does not recalculate");
  const std::vector<MarkingLine> again = MarkingLines(junction);
  const double tolerance = CorvaldCadEntity::_1mm(junction) / 1000;
  auto samePoints = [&](const std::vector<sPoint>& p, const std::vector<sPoint>& q) {
    if (p.size() != q.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::fabs(p[i].x - q[i].x) > tolerance || std::fabs(p[i].y - q[i].y) > tolerance) return false;
    return true;
  };
  int failures = 0;
  if (saved.size() != again.size()) {
    std::fprintf(stderr, "the drawing holds %zu marking lines, the recalculation gives %zu\n", saved.size(),
                 again.size());
    ++failures;
  }
  for (size_t i = 0; i < std::min(saved.size(), again.size()); ++i) {
    const MarkingLine& s = saved[i];
    const MarkingLine& r = again[i];
    bool same = s.Type == r.Type && s.SubType == r.SubType && s.Arm == r.Arm && s.Flags == r.Flags &&
                s.Pieces.size() == r.Pieces.size();
    for (size_t k = 0; same && k < s.Pieces.size(); ++k)
      same = s.Pieces[k].Flags == r.Pieces[k].Flags && samePoints(s.Pieces[k].Points, r.Pieces[k].Points);
    if (!same) {
      std::fprintf(stderr, "marking %d/%d of arm %d differs from its recalculation\n", s.Type, s.SubType, s.Arm);
      ++failures;
    }
  }
  std::printf("%zu marking lines, %d differences\n", saved.size(), failures);
  return failures == 0 && !saved.empty() ? 0 : 1;
}

int IslandMinimum(const std::u16string& from, const std::u16string& to, double metres) {
  OpenJunction a(from);
  // The standard is bound from the drawing's pool as the drawing opens.
  if (a.junction) AttachPoolStandard(a);
  if (!a.junction || !a.junction->Standard) return Fail("the drawing holds no junction with a standard");
  DesignStandardsValue& island = a.junction->Standard->Island.CentreIslandDiameter;
  island.ValueBits |= kValueMinimumSet;
  island.MinValue = static_cast<int32_t>(std::lround(metres * 1000000));
  a.entity->close();
  a.entity = nullptr;
  kovex::SetWorkingDatabase(&a.database);
  const Kv::ErrorStatus saved = a.database.saveAs(to, KvDbSaveFormat::kDxf);
  kovex::SetWorkingDatabase(nullptr);
  return saved == Kv::eOk ? 0 : Fail("the drawing was not saved");
}

int CrownSetup(const std::u16string& from, const std::u16string& to) {
  OpenJunction a(from);
  JunctionArm* east = a.junction ? EastArm(a.junction) : nullptr;
  if (!east) return Fail("the drawing holds no junction arm");
  Junction* junction = a.junction;
  junction->Surface.Flags = kSurfaceCrownOn | kSurfaceCrownSecondary;
  junction->Surface.Fraction[0] = 0.5;
  junction->Surface.Fraction[1] = 0.25;
  junction->Surface.LevelFlags |= kSurfaceLevelsOn;
  junction->RecalculationState = 0;
  a.entity->close();
  a.entity = nullptr;
  kovex::SetWorkingDatabase(&a.database);
  const Kv::ErrorStatus saved = a.database.saveAs(to, KvDbSaveFormat::kDxf);
  kovex::SetWorkingDatabase(nullptr);
  return saved == Kv::eOk ? 0 : Fail("the drawing was not saved");
}

int CrownLevels(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  Junction* junction = a.junction;
  AttachPoolStandard(a);
  const double mm = CorvaldCadEntity::_1mm(junction);
  using Levels = std::vector<sPoint>;
  auto read = [](const sPLine& line) {
    Levels out;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back(v->Point);
    return out;
  };
  auto lines = [](JunctionArm* arm) {
    JunctionArmSurfaceConstruction& s = arm->SurfaceConstruction;
    return std::vector<const sPLine*>{&s.ConstructionElevatedOuterETW, &s.ConstructionElevatedOuterKerb,
                                      &s.ConstructionElevatedSlipLaneInnerLine,
                                      &s.ConstructionElevatedSlipLaneOuterLine};
  };
  std::vector<Levels> filed;
  int32_t slip = 0, levelled = 0;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    for (const sPLine* line : lines(arm)) {
      filed.push_back(read(*line));
      bool any = false;
      for (const sPoint& p : filed.back()) any = any || p.z != 0;
      levelled += any ? 1 : 0;
    }
    if (JunctionArm::HasSlipLanes(arm))
      for (const sPLine* line : {&arm->SurfaceConstruction.ConstructionElevatedOuterKerb,
                                 &arm->SurfaceConstruction.ConstructionElevatedSlipLaneInnerLine,
                                 &arm->SurfaceConstruction.ConstructionElevatedSlipLaneOuterLine})
        slip += sPLine::IsALine(line) ? 1 : 0;
  }
  junction->RecalculationState = 0;
  if (RecalculateJunction(junction, 0) != 1) return Fail("the junction does not recalculate");
  size_t k = 0;
  int32_t differences = 0, checked = 0;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    for (const sPLine* line : lines(arm)) {
      const Levels now = read(*line);
      const Levels& was = filed[k++];
      bool same = now.size() == was.size();
      for (size_t i = 0; same && i < now.size(); ++i)
        same = std::fabs(now[i].x - was[i].x) <= mm / 1000 && std::fabs(now[i].y - was[i].y) <= mm / 1000 &&
               std::fabs(now[i].z - was[i].z) <= mm / 1000;
      if (!same) {
        std::fprintf(stderr, "arm %d: a levelled edge differs from the recalculation's (%zu, %zu vertices)\n",
                     arm->ArmIndex, was.size(), now.size());
        ++differences;
      }
      checked += was.empty() ? 0 : 1;
    }
  }
  std::printf("%d lines checked, %d levelled, %d differences, %d slip-lane lines\n", checked, levelled, differences,
              slip);
  if (differences != 0) return Fail("the filed levels are not the engine's");
  return levelled > 0 ? 0 : Fail("no line is levelled");
}

int CrownGrip(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  sPoint grip{};
  double bearing = 0;
  if (!GetRoundelPrimaryCrownGripPoint(a.junction, &grip, &bearing)) return Fail("no primary crown grip");
  const double apron = RoundaboutApronRadius(a.junction);
  const double r = apron + 0.6 * (JunctionRoundabout::OutsideETWRadius(a.junction) - apron);
  const sPoint& c = a.junction->Location;
  std::printf("%.9f,%.9f\n%.9f,%.9f\n", grip.x, grip.y, c.x + r * std::cos(bearing), c.y + r * std::sin(bearing));
  return 0;
}

int CrownFraction(const std::u16string& file, double fraction) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  std::printf("primary crown fraction %.12f\n", a.junction->Surface.Fraction[0]);
  return std::fabs(a.junction->Surface.Fraction[0] - fraction) <= 1e-9 ? 0 : Fail("not the fraction dragged to");
}

void PrintWarnings(const char* what, const LinkedList& list) {
  std::printf("%s %d\n", what, Count(list));
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    std::printf("type %d test %d values %g %g\n", w->Type, w->TestID, w->ActualValue, w->TestValue);
  }
}

int DesignWarning(const std::u16string& file, int type, int test, double actual, double standard) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  PrintWarnings("filed", a.junction->Warnings);
  AttachPoolStandard(a);
  CreateJunctionExceptionList(a.junction);
  PrintWarnings("checked", a.junction->Warnings);
  for (const void* item = a.junction->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    if (w->Type == type && w->TestID == test && std::fabs(w->ActualValue - actual) < 1e-6 &&
        std::fabs(w->TestValue - standard) < 1e-6)
      return 0;
  }
  return Fail("no such warning");
}

// Runs the design check of the drawing's junction, gives its warnings their
// titles and descriptions as the drawing does, and prints them. Fails when a
// warning has no words or shows a "[message <id>]" stand-in.
int WarningTexts(const std::u16string& file) {
  OpenJunction a(file);
  if (!a.junction) return Fail("the drawing holds no junction");
  AttachPoolStandard(a);
  CreateJunctionExceptionList(a.junction);
  if (UpdateWarningSymbolsDescriptions(a.junction, &a.junction->Warnings, GetJunctionWarningSymbolTypeMap(nullptr),
                                       GetJunctionWarningSymbolTestIDMap(nullptr)) != 1)
    return Fail("the warnings were not described");
  int count = 0, bad = 0;
  for (const void* item = a.junction->Warnings.Head; item; item = HeaderOf(item)->Next, ++count) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    const std::string title = Utf16ToUtf8(sCharString(w->ShortText));
    const std::string detail = Utf16ToUtf8(sCharString(w->DetailText));
    std::printf("type %d test %d: %s | %s\n", w->Type, w->TestID, title.c_str(), detail.c_str());
    const bool blank = title.find_first_not_of(" \r\n") == std::string::npos ||
                       detail.find_first_not_of(" \r\n") == std::string::npos;
    if (blank || title.find("[message") != std::string::npos || detail.find("[message") != std::string::npos) ++bad;
  }
  std::printf("%d warnings, %d without words\n", count, bad);
  return bad == 0 ? 0 : Fail("a warning does not read as words");
}

// The chainage of a point's nearest foot on a straight-sided line; -1 for
// an empty line.
double StationOnLine(const sPLine& line, const sPoint& p) {
  double best = -1, nearest = 0, walked = 0;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y, length = std::hypot(dx, dy);
    if (length <= 0) continue;
    const double t = std::clamp(((p.x - v->x) * dx + (p.y - v->y) * dy) / length, 0.0, length);
    const double off = std::hypot(v->x + dx * t / length - p.x, v->y + dy * t / length - p.y);
    if (best < 0 || off < nearest) {
      best = walked + t;
      nearest = off;
    }
    walked += length;
  }
  return best;
}

// The point of a straight-sided line `distance` past the foot of `from`,
// walking towards the foot of `towards`.
bool PastAlongLine(const sPLine& line, const sPoint& from, const sPoint& towards, double distance, sPoint* out) {
  const double start = StationOnLine(line, from), aim = StationOnLine(line, towards);
  if (start < 0) return false;
  const double target = start + (aim >= start ? distance : -distance);
  double walked = 0;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y, length = std::hypot(dx, dy);
    if (length > 0 && target >= walked && target <= walked + length) {
      const double t = (target - walked) / length;
      *out = sPoint{v->x + dx * t, v->y + dy * t, 0};
      return true;
    }
    walked += length;
  }
  return false;
}

int SlipLaneDrawing(const std::u16string& from, const std::u16string& to) {
  OpenJunction a(from);
  if (a.junction) AttachPoolStandard(a);
  JunctionArm* east = a.junction ? EastArm(a.junction) : nullptr;
  if (!east) return Fail("the drawing holds no junction arm");
  Junction* j = a.junction;
  const double m = CorvaldCadEntity::_1m(j);
  east->Flags |= kArmHasSlipLanes;
  JunctionArmSlipLane& s = east->SlipLane;
  s.General.SlipLaneType = 0;
  testing_support::SetSampleSlipLane(s, m);
  // An island keeps the slip lane's own values when the drawing opens
  // (a slip lane without one takes its standard's).
  s.Curve.hasSlipLaneIsland = 1;
  s.Curve.EntryIslandWidth = s.Curve.ExitIslandWidth = 1 * m;
  s.Curve.InnerCurbOffset = 2 * m - j->CurbOffset;  // D = 3 m
  s.Curve.MaxIslandWidth = 3 * m;
  // With D = 3 m the taper is 30 m long: the slip lane leaves 80 m out so
  // that its curve still turns onto the middle arc before the corner of
  // the example's square arms.
  s.Entry.EntryDistanceFromRoundel = s.Exit.ExitDistanceFromRoundel = 80 * m;
  if (RecalculateJunction(j, 0) != 1) return Fail("the junction does not recalculate with the slip lane");
  // The slip lane's geometry is sound: none of its warnings.
  for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const int16_t test = static_cast<const WarningSymbol*>(item)->TestID;
    if (test >= kTestSlipLaneInnerCurveEntry && test <= kTestSlipLaneOuterJoinExit)
      return Fail("the slip lane's geometry is warned about");
  }
  sPoint grip{}, dragged{};
  if (!IsSlipLaneGripShown(j, east, kSlipLaneEntrySide, kGripSlipLaneTaperLength) ||
      !GetSlipLaneGripPoint(j, east, kSlipLaneEntrySide, kGripSlipLaneTaperLength, &grip))
    return Fail("the slip lane has no taper grip");
  const JunctionArmCalculatedLines& lines = east->Entry.CalculatedLines;
  if (!PastAlongLine(lines.OuterDefinitionLine, lines.SLPointMerge, lines.SLPointTS, 12 * m, &dragged))
    return Fail("Merge does not lie on the outer definition line");
  a.entity->close();
  a.entity = nullptr;
  kovex::SetWorkingDatabase(&a.database);
  const Kv::ErrorStatus saved = a.database.saveAs(to, KvDbSaveFormat::kDxf);
  kovex::SetWorkingDatabase(nullptr);
  if (saved != Kv::eOk) return Fail("the drawing was not saved");
  std::printf("%.6f,%.6f\n%.6f,%.6f\n", grip.x, grip.y, dragged.x, dragged.y);
  return 0;
}

int SlipLaneTaper(const std::u16string& file, double ratio) {
  OpenJunction a(file);
  JunctionArm* east = a.junction ? EastArm(a.junction) : nullptr;
  if (!east || !(east->Flags & kArmHasSlipLanes)) return Fail("the east arm has no slip lane");
  const double got = east->SlipLane.Entry.EntryInnerTaperLengthRatio;
  std::printf("east entry taper ratio %.6f\n", got);
  return std::fabs(got - ratio) < 1e-6 ? 0 : Fail("the taper ratio is not the expected one");
}

// Runs one command over an engine started on ROOT, with the host's object
// classes registered, and shuts both down after it.
template <typename Run>
int WithEngine(const char* root, Run run) {
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(root) != 1) return Fail("no engine");
  RegisterDbxClasses();
  const int result = run();
  UnregisterDbxClasses();
  ShutDown();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if ((command == "write-pool" && argc >= 4) || (command == "same-pool" && argc >= 5) ||
      (command == "changed-trailer" && argc >= 5))
    return WithEngine(argv[2], [&] {
      return command == "write-pool"  ? WritePool(Utf8ToUtf16(argv[3]))
             : command == "same-pool" ? SamePool(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]))
                                      : ChangedTrailer(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]));
    });
  if (command == "changed-arm-index" && argc >= 6)
    return WithEngine(argv[2], [&] {
      return ChangedArmIndex(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]), std::atoi(argv[5]));
    });
  if (command == "sign-locations" && argc >= 4)
    return WithEngine(argv[2], [&] { return SignLocations(Utf8ToUtf16(argv[3])); });
  if ((command == "sign-drawing" || command == "sign-grip") && argc >= 4)
    return WithEngine(argv[2], [&] {
      return command == "sign-drawing" ? SignDrawing(Utf8ToUtf16(argv[3])) : SignGrip(Utf8ToUtf16(argv[3]));
    });
  if (command == "hud-tables" && argc >= 4)
    return WithEngine(argv[2], [&] { return HudTables(Utf8ToUtf16(argv[3])); });
  if (command == "sign-blocks" && argc >= 4)
    return WithEngine(argv[2], [&] { return SignBlocks(Utf8ToUtf16(argv[3])); });
  if (command == "sign-moved" && argc >= 6)
    return WithEngine(argv[2],
                      [&] { return SignMoved(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]), std::atof(argv[5])); });
  if ((command == "crown-setup" && argc >= 5) || (command == "crown-levels" && argc >= 4) ||
      (command == "crown-grip" && argc >= 4) || (command == "crown-fraction" && argc >= 5))
    return WithEngine(argv[2], [&] {
      const std::u16string file = Utf8ToUtf16(argv[3]);
      int result = 1;
      if (command == "crown-setup") result = CrownSetup(file, Utf8ToUtf16(argv[4]));
      if (command == "crown-levels") result = CrownLevels(file);
      if (command == "crown-grip") result = CrownGrip(file);
      if (command == "crown-fraction") result = CrownFraction(file, std::atof(argv[4]));
      return result;
    });
  if (command == "island-check" && argc >= 4) return WithEngine(argv[2], [&] { return Islands(Utf8ToUtf16(argv[3])); });
  if (command == "fastest-paths" && argc >= 4)
    return WithEngine(argv[2], [&] { return FastestPaths(Utf8ToUtf16(argv[3])); });
  if (command == "moved-junction" && argc >= 8)
    return WithEngine(argv[2], [&] {
      return Moved(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                   std::atof(argv[7]));
    });
  if ((command == "kerb-grip" && argc >= 4) || (command == "kerb-offset" && argc >= 6))
    return WithEngine(argv[2], [&] {
      return command == "kerb-grip" ? KerbGrip(Utf8ToUtf16(argv[3]))
                                    : KerbOffset(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]), std::atof(argv[5]));
    });
  if ((command == "slip-lane" && argc >= 5) || (command == "slip-lane-taper" && argc >= 5))
    return WithEngine(argv[2], [&] {
      return command == "slip-lane" ? SlipLaneDrawing(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]))
                                    : SlipLaneTaper(Utf8ToUtf16(argv[3]), std::atof(argv[4]));
    });
  if (command == "surface-lines" && argc >= 4)
    return WithEngine(argv[2], [&] { return SurfaceLines(Utf8ToUtf16(argv[3])); });
  if ((command == "vehicle-points" || command == "junction-path") && argc >= 4)
    return WithEngine(argv[2], [&] {
      return command == "vehicle-points" ? VehiclePoints(Utf8ToUtf16(argv[3])) : JunctionPath(Utf8ToUtf16(argv[3]));
    });
  if (command == "refreshed-arms" && argc >= 4)
    return WithEngine(argv[2], [&] { return RefreshedArms(Utf8ToUtf16(argv[3])); });
  if (command == "markings-recalculated" && argc >= 4)
    return WithEngine(argv[2], [&] { return MarkingsRecalculated(Utf8ToUtf16(argv[3])); });
  if (command == "island" && argc >= 4)
    return WithEngine(argv[2], [&] { return IslandOfRecord(Utf8ToUtf16(argv[3])); });
  if (command == "element-paint" && argc >= 5)
    return WithEngine(argv[2], [&] { return ElementPaint(Utf8ToUtf16(argv[3]), std::atoi(argv[4])); });
  if (command == "main-road" && argc >= 4) return WithEngine(argv[2], [&] { return MainRoad(Utf8ToUtf16(argv[3])); });
  if (command == "arm-lines" && argc >= 4) return WithEngine(argv[2], [&] { return ArmLines(Utf8ToUtf16(argv[3])); });
  if (command == "sight-lines" && argc >= 4)
    return WithEngine(argv[2], [&] { return SightLines(Utf8ToUtf16(argv[3])); });
  if (command == "sight-line-middle" && argc >= 4)
    return WithEngine(argv[2], [&] { return SightLineMiddle(Utf8ToUtf16(argv[3])); });
  if (command == "warning-texts" && argc >= 4)
    return WithEngine(argv[2], [&] { return WarningTexts(Utf8ToUtf16(argv[3])); });
  if ((command == "island-minimum" && argc >= 6) || (command == "design-warning" && argc >= 8))
    return WithEngine(argv[2], [&] {
      int result = 1;
      if (command == "island-minimum")
        result = IslandMinimum(Utf8ToUtf16(argv[3]), Utf8ToUtf16(argv[4]), std::atof(argv[5]));
      else
        result = DesignWarning(Utf8ToUtf16(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atof(argv[6]),
                               std::atof(argv[7]));
      return result;
    });
  if (command != "same-junction" || argc < 5) return Fail("usage: same-junction ROOT A B");
  return WithEngine(argv[2], [&] {
    const std::vector<JunctionRecord> a = Junctions(Utf8ToUtf16(argv[3]));
    const std::vector<JunctionRecord> b = Junctions(Utf8ToUtf16(argv[4]));
    for (const JunctionRecord& junction : a) std::printf("%s\n", junction.Summary.c_str());
    const bool same = a.size() == 1 && b.size() == 1 && !a[0].Bytes.empty() && a[0].Bytes == b[0].Bytes;
    return same ? 0 : Fail("the junctions differ or are missing");
  });
}
