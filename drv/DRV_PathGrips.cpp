// Path grips: which grips a driven path shows, and what moving one does.
//
// The grips stand on the path's points as the vehicle spine placed them:
// location i of a point is its unit location i, and its angle runs from
// that location to the one behind it. Lengths are drawing units, angles
// radians. A grip's Number says which unit, section, overturn or report it
// belongs to, counted as DefinePathGrips counts them; a move that finds
// nothing for its Number does nothing.
#include "drv/DRV_PathGrips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "SpineVehicle.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_PathTransform.h"
#include "lib_geom.h"
#include "platform/services.h"

namespace {


// Tips.
constexpr int32_t kTipMovePath = 10012;
constexpr int32_t kTipAdjustTarget = 10013;
constexpr int32_t kTipInsertTarget = 10014;
constexpr int32_t kTipAdjustStart = 10696;
constexpr int32_t kTipTrimStart = 10694;
constexpr int32_t kTipTrimEnd = 10695;
constexpr int32_t kTipSpineAngle = 10351;
constexpr int32_t kTipSideOverturn = 10352;
constexpr int32_t kTipExitOverturn = 10353;
constexpr int32_t kTipMoveProfile = 10354;
constexpr int32_t kTipGraphWidth = 10355;
constexpr int32_t kTipGraphHeight = 10356;
constexpr int32_t kTipGraphResize = 10357;
constexpr int32_t kTipGraphRotate = 10358;
constexpr int32_t kTipGraphMove = 10359;
constexpr int32_t kTipAdjustSecondary = 10697;
constexpr int32_t kTipSetSecondary = 10698;
constexpr int32_t kTipCancelSecondary = 10699;

// Requested drive flags of the overturn targets.
constexpr int32_t kDriveExitOverturn = 0x4;
constexpr int32_t kDriveSideOverturn = 0x8;
constexpr int32_t kDriveOverturnSide = 0x20;

// The angle dimension a grip carries, and its scale.
constexpr int32_t kAngleDimension = 7;

// Trim grips stand this many step lengths from the path's ends.
constexpr double kTrimGripSteps = 8;
// Halvings of the secondary steering search.
constexpr int32_t kSecondarySteeringTrials = 32;

// PathGripKindName uses the grip type directly as the index, so an entry's place here has to equal
// its type's number. An entry inserted in the middle would shift the names of all later kinds in
// the posted events.
constexpr std::array<const char16_t*, 20> kGripNames = {
    u"MovePointGrip",        u"BodyAngleGrip",          u"NosePointGrip",         u"DragLineArcGrip",
    u"DragLineBearingGrip",  u"OverTurnGrip",           u"TargetPointGrip",       u"FakeTargetPointGrip",
    u"MoveProfileGrip",      u"AdjustGraphGrip",        u"RotateGraphGrip",       u"SnapRotateGraphGrip",
    u"RestrictGraphGrip",    u"TrimPathStartGrip",      u"TrimPathEndGrip",       u"DeleteTargetGrip",
    u"MoveInitialLocationGrip", u"NewInitialLocationGrip", u"RearSteeringPointGrip", u"RearSteeringRemoveGrip"};

// The first model's storage interval stands for the whole path. Without a model the length is 0:
// the trim grips then stand on the path's ends, and a drop counts as near a target only when it
// hits it exactly.
double StepLength(const PathHeader* path) {
  const PathModel* model = FirstModel(path);
  return model ? model->StorageIntervalInDU : 0;
}

// A unit's own Angle points to the location behind it, so passing that angle moves towards the
// unit's rear. Adding kPi to it moves towards the front.
sPoint Ahead(const sPoint& from, double length, double angle) {
  sPoint to;
  VectorEnd(&from, length, angle, &to);
  return to;
}

// Counting stops at two, because the caller only asks whether the path has at least two points. A
// path of 500 points gives 2 without a walk through the list.
int32_t PointCount(const PathHeader* path) {
  int32_t count = 0;
  for (const PathPoint* p = FirstPoint(path); p && count < 2; p = NextPoint(p)) ++count;
  return count;
}

bool Steerable(const PathHeader* path) {
  return path->SpineVehicle && (path->SpineVehicle->SpineVehicleCapability & 0x1);
}

// One of the bits 0x4 and 0x8 with bit 0x1 clear, so a path is never both Guided and Steerable. A
// capability of 0x5 is steerable, 0x4 is guided and 0x2 is neither.
bool Guided(const PathHeader* path) {
  const int32_t capability = path->SpineVehicle ? path->SpineVehicle->SpineVehicleCapability : 0;
  return (capability & 0xC) && !(capability & 0x1);
}

bool NoUserInterface() { return Settings && Settings->ConsoleHost; }

// The sections that carry target, overturn and secondary-steering grips:
// every section up to the first fresh one or one without a command.
std::vector<PathSection*> GripSections(const PathHeader* path) {
  // A section's place in this vector gives the Number of its grips. The moves rebuild the vector
  // to find the section again, so grips and moves must share this stop rule. The list ends at the
  // first section that fails, even when later ones would pass.
  std::vector<PathSection*> sections;
  for (PathSection* s = FirstSection(path); s; s = NextSection(s)) {
    if ((s->StatusFlags & kSectionFresh) || s->Command == kCommandNone) break;
    sections.push_back(s);
  }
  return sections;
}

// The point `steps` points after `from` (the last one there is).
PathPoint* PointAfter(PathPoint* from, int32_t steps) {
  PathPoint* point = from;
  for (int32_t i = 0; point && i < steps && NextPoint(point); ++i) point = NextPoint(point);
  return point;
}

// The result doubles as the index into a point's Location pair. A null section counts as forwards,
// which covers a path without sections.
int32_t DirectionIndex(const PathSection* section) {
  return section && section->Direction == kReverse ? kReverse : kForwards;
}

// The section gets an insert grip when it is long enough: the least distance
// of a fake grip, in whole steps of its model, is below twice its steps.
bool LongEnoughForInsert(const PathSection* section) {
  const PathModel* model = section->Model;
  if (!section->StartPoint || section->TotalSteps <= 0 || !model || model->StorageInterval <= 0 || !Settings)
    return false;
  // The whole division drops the remainder. With a least distance of 100 and an interval of 30,
  // least is 3: a section of 2 steps qualifies (3 < 4) and one of 1 step does not (3 < 2 fails).
  const int32_t least = Settings->ActiveSystemSettings.AutoDriveMinFakeGripDistance / model->StorageInterval;
  return least < 2 * section->TotalSteps;
}

// The highest unit with secondary steering; -1 when none has.
int32_t SecondarySteeredUnit(const PathHeader* path) {
  for (int32_t i = UnitCountOf(path) - 1; i >= 0; --i)
    if (SpineUnitOf(path, i)->MaxVirtualSecondarySteeringAngle != 0) return i;
  return -1;
}

// Where the secondary steering of unit h aims at a point: its location
// moved by the unit's axle offset along its angle.
sPoint SecondaryTarget(const PathHeader* path, const PathPoint* point, int32_t h) {
  // The index h must be below the unit count of the point, which callers check first because a
  // point may hold fewer units than the path's vehicle.
  const UnitLocation& location = UnitLocationsOf(point)[h];
  return Ahead(location.Point, SpineUnitOf(path, h)->EFAxleOffset, location.Angle);
}

bool ManualSecondary(const PathModel* model) {
  return model && (model->NonDirectionalOverrideFlags & kManualSecondarySteering);
}

// The profiles and steering graphs that carry report grips, in grip order.
struct ReportItem {
  MainReport* Report;
  SubReport_Header* SubReport;
  // Filled for steering graphs only; profiles leave them at the origin. Corner 0 is the graph's
  // base, corner 3 lies along its width, corner 1 along its height and corner 2 opposite the base.
  sPoint Corners[4];
};

// A report and its subreport must both have flag bit 0 set. Grip numbers are places in this
// result, and a move calls the function again to turn a number back into an item. The filters and
// the order must therefore stay the same for building and for moving.
std::vector<ReportItem> ReportItems(PathHeader* path, int32_t kind) {
  std::vector<ReportItem> items;
  for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report;
       report = static_cast<MainReport*>(report->Header.Next)) {
    if (!(report->Flags & 1)) continue;
    for (auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head); sub;
         sub = static_cast<SubReport_Header*>(sub->Header.Next)) {
      if (sub->Header.StructID != kind || !(sub->Flags & 1)) continue;
      ReportItem item{report, sub, {}};
      if (kind == kSubReportSteeringGraph &&
          CallService<slot::CalcSubReportCorners>(path, sub, &item.Corners[0], &item.Corners[1], &item.Corners[2],
                                                  &item.Corners[3]) != 1)
        continue;
      items.push_back(item);
    }
  }
  return items;
}

// ---------------------------------------------------------------------------
// Building the grips

class GripMaker {
 public:
  GripMaker(PathHeader* path, DwgEntityGripList* list) : path_(path), list_(list) {}
  DwgEntityGrip* Add(int32_t type, int32_t number, const sPoint& at, int32_t tip) {
    return NewDwgEntityGrip(list_, path_, type, number, &at, tip, nullptr);
  }
  // This helper and the two below skip a null grip, so a call to Add can be passed straight in
  // without a test.
  static void Glyph(DwgEntityGrip* grip, int32_t kind, double angle) {
    if (grip) SetDwgEntityGripGlyph(grip, kind, angle);
  }
  static void Anchor(DwgEntityGrip* grip, const sPoint& at) {
    if (grip) SetDwgEntityGripAnchor(grip, 1, &at);
  }
  static void AngleDimension(DwgEntityGrip* grip, const sPoint& centre, double reference, double limit) {
    if (grip) AddDwgEntityGripDimAngle(grip, kAngleDimension, &centre, reference, -limit, limit, 1.0, 0);
  }

 private:
  PathHeader* path_;
  DwgEntityGripList* list_;
};

// The reduced form is a single move grip on the start. Otherwise the start itself carries the grip
// that moves only the initial location, and the grip for the whole path stands beside it.
void AddMoveGrips(GripMaker& make, PathHeader* path, bool reduced) {
  const PathPoint* first = FirstPoint(path);
  const UnitLocation& start = UnitLocationsOf(first)[0];
  if (reduced) {
    make.Add(kMovePointGrip, 0, start.Point, kTipMovePath);
    return;
  }
  make.Add(kMoveInitialLocationGrip, 0, start.Point, kTipAdjustStart);
  // The move grip is shifted a quarter of the first unit's axle offset towards the front, so that
  // it does not cover the start grip: an offset of 4 puts it 1 unit away. With no units the shift
  // is 0 and both stand on the start.
  const double quarter = UnitCountOf(path) > 0 ? SpineUnitOf(path, 0)->EFAxleOffset / 4 : 0;
  DwgEntityGrip* move = make.Add(kMovePointGrip, 0, Ahead(start.Point, quarter, start.Angle + kPi), kTipMovePath);
  GripMaker::Anchor(move, start.Point);
}

// A trim grip beside one end of the path, square to the unit that leads
// there.
void AddTrimGrip(GripMaker& make, PathHeader* path, const PathPoint* point, int32_t direction, int32_t type,
                 int32_t tip, double arm) {
  const int32_t units = UnitCountOf(path);
  const int32_t steered = path->SpineVehicle ? path->SpineVehicle->SteeredSpineUnit : -1;
  // In reverse the last unit leads; forwards it is the steered unit, or unit 0 when none is
  // steered. The clamp turns the -1 of a reversed path without units into 0. Its upper end is the
  // unit count itself, since a point holds one location more than it has units.
  int32_t u = direction == kReverse ? units - 1 : std::max(steered, 0);
  u = std::clamp(u, 0, std::max(PathPointUnitCount(point), 0));
  const double angle = UnitLocationsOf(point)[u].Angle;
  const sPoint& end = point->Location[direction];
  DwgEntityGrip* grip = make.Add(type, 0, Ahead(end, arm, angle + kHalfPi), tip);
  GripMaker::Anchor(grip, end);
  // Unit angles point to the rear, so the half turn makes the glyph's angle run from the cut end
  // into the path in all four cases. At the start of a forward path, for instance, angle + kPi is
  // the direction of travel.
  const bool turned = type == kTrimPathStartGrip ? direction == kForwards : direction == kReverse;
  GripMaker::Glyph(grip, 1, angle + (turned ? kPi : 0));
}

void AddUnitGrips(GripMaker& make, PathHeader* path) {
  const UnitLocation* locations = UnitLocationsOf(FirstPoint(path));
  // The smaller count is used so that a first point with fewer units than the vehicle is not read
  // past its last location.
  const int32_t units = std::min(UnitCountOf(path), PathPointUnitCount(FirstPoint(path)));
  for (int32_t i = 1; i <= units; ++i) {
    // Grip i stands on location i, the rear of unit i - 1. That is why the numbers begin at 1 and
    // TurnUnit subtracts 1.
    DwgEntityGrip* grip = make.Add(kBodyAngleGrip, i, locations[i].Point, kTipSpineAngle);
    GripMaker::Glyph(grip, 5, locations[i - 1].Angle + kHalfPi);
    // The first unit has no unit in front to be measured against, so it gets a fixed reference and
    // a limit of 0. Grip 2 turns about location 1, is measured from the angle of unit 0 and is
    // limited by the articulation angle of unit 1.
    if (i == 1)
      GripMaker::AngleDimension(grip, locations[0].Point, kPi, 0);
    else
      GripMaker::AngleDimension(grip, locations[i - 1].Point, locations[i - 2].Angle,
                                SpineUnitOf(path, i - 1)->MaxArticulationAngle);
  }
}

void AddTargetGrips(GripMaker& make, const std::vector<PathSection*>& sections) {
  for (size_t i = 0; i < sections.size(); ++i) {
    const PathSection* section = sections[i];
    const auto number = static_cast<int32_t>(i);
    if (LongEnoughForInsert(section)) {
      // The insert grip stands halfway along the section, rounded down: with 9 steps it is on the
      // fourth point after the start. It shares its number with the section's target grip, and
      // only the type tells the two apart.
      const PathPoint* middle = PointAfter(section->StartPoint, section->TotalSteps / 2);
      GripMaker::Glyph(make.Add(kFakeTargetPointGrip, number, middle->Location[DirectionIndex(section)],
                                kTipInsertTarget),
                       -3, 0);
    }
    // The grip stands on the requested point, not on the last point driven, so it stays where the
    // target was set even when the path does not get there.
    make.Add(kTargetPointGrip, number, section->RequestedPoint, kTipAdjustTarget);
  }
}

// Placing an overturn grip and reading its distance back both multiply by this sign, so the two
// cancel and the stored distance is not negative on either side.
double OverturnSign(const PathSection* section) {
  return (section->RequestedDriveFlags & kDriveOverturnSide) ? 1.0 : -1.0;
}

void AddOverturnGrips(GripMaker& make, const PathHeader* path, const std::vector<PathSection*>& sections) {
  const double half = path->SpineVehicle ? path->SpineVehicle->OverallLength / 2 : 0;
  // One counter runs over both kinds, side before exit within a section. If section 0 has both and
  // section 1 only an exit overturn, the numbers are 0, 1 and 2. MoveOverturn counts in the same
  // order.
  int32_t number = 0;
  for (const PathSection* s : sections) {
    const double glyph = (s->RequestedDriveFlags & kDriveOverturnSide) ? kHalfPi : -kHalfPi;
    if (s->RequestedDriveFlags & kDriveSideOverturn) {
      // The grip stands on the side its move reads the distance from: a
      // grip dropped where it stands keeps the distance.
      const double angle = s->RequestedSideOverturnGripLineAngle;
      // With a line angle of 0, a distance of 2 and a sign of -1 this lands at y = -2 from the
      // grip point, and MoveOverturn reads -2 * -1 = 2 again. The further shift by half the
      // vehicle's length runs along the line and does not alter the distance.
      const sPoint beside = Ahead(s->RequestedSideOverturnGripPoint, -s->RequestedSideOverturnInDU * OverturnSign(s),
                                  angle - kHalfPi);
      GripMaker::Glyph(make.Add(kOverTurnGrip, number++, Ahead(beside, half, angle), kTipSideOverturn), 2,
                       angle + glyph);
    }
    if (s->RequestedDriveFlags & kDriveExitOverturn) {
      const double angle = s->RequestedForwardOverturnGripLineAngle;
      GripMaker::Glyph(
          make.Add(kOverTurnGrip, number++, Ahead(s->RequestedForwardOverturnGripPoint, half, angle), kTipExitOverturn),
          2, angle + glyph);
    }
  }
}

void AddSecondarySteeringGrips(GripMaker& make, const PathHeader* path, const std::vector<PathSection*>& sections,
                               double arm) {
  const int32_t h = SecondarySteeredUnit(path);
  if (h < 0) return;
  int32_t count = 0;
  for (const PathSection* s : sections) {
    // The count goes up before the section can be skipped, so the number is the section's place
    // counted from 1. A forward, a reverse and a forward section give the numbers 1 and 3, and
    // NumberedSection takes the 1 off again.
    ++count;
    if (s->Direction != kForwards || !LongEnoughForInsert(s)) continue;
    // The grip stands five sixths of the way along. Multiplying first keeps the precision of the
    // whole division: 20 steps give 100 / 6 = 16 points after the start.
    const PathPoint* point = PointAfter(s->StartPoint, s->TotalSteps * 5 / 6);
    if (h >= PathPointUnitCount(point)) continue;
    const sPoint at = SecondaryTarget(path, point, h);
    double angle = 0;
    // The glyph is set square to the track of the aim, taken from this point and a neighbour. A
    // point with no neighbour falls back to the angle of the unit in front, or of the unit itself
    // when it is the first.
    if (const PathPoint* other = PreviousPoint(point) ? PreviousPoint(point) : NextPoint(point)) {
      const sPoint from = SecondaryTarget(path, other, h);
      angle = kHalfPi + CalcAngle(&from, &at);
    } else {
      angle = UnitLocationsOf(point)[h > 0 ? h - 1 : h].Angle + kHalfPi;
    }
    const bool manual = ManualSecondary(s->Model);
    GripMaker::Glyph(make.Add(kRearSteeringPointGrip, count, at, manual ? kTipAdjustSecondary : kTipSetSecondary), 3,
                     angle);
    // The cancel grip is offered only while manual steering is on. It carries the same number as
    // the set grip and stands clear of it by the arm.
    if (manual) GripMaker::Glyph(make.Add(kRearSteeringRemoveGrip, count, Ahead(at, arm, angle), kTipCancelSecondary), -4, 0);
  }
}

void AddReportGrips(GripMaker& make, PathHeader* path) {
  const sPoint start = UnitLocationsOf(FirstPoint(path))[0].Point;
  int32_t number = 0;
  for (const ReportItem& item : ReportItems(path, kSubReportProfile)) {
    const auto* profile = static_cast<const SubReport_Profile*>(item.SubReport);
    sPoint at{profile->BasePoint[0], profile->BasePoint[1], profile->BasePoint[2]};
    // With this flag the base point is kept relative to the path's start, so the start is added to
    // get the place to show. MoveProfile adds only the drag offset, which is right for both forms.
    if (profile->DisplayFlags & 0x8) {
      at.x += start.x;
      at.y += start.y;
      at.z += start.z;
    }
    // Some report grips are stored with a negated type. Run and PostGripEvent therefore receive or
    // take the absolute value before they use it.
    make.Add(-kMoveProfileGrip, number++, at, kTipMoveProfile);
  }
  const std::vector<ReportItem> graphs = ReportItems(path, kSubReportSteeringGraph);
  int32_t base = 0;
  for (const ReportItem& g : graphs) {
    const sPoint* c = g.Corners;
    const double a = CalcAngle(&c[0], &c[1]);
    // Graph k owns the numbers 4k to 4k + 3: base, width, both sizes and height. AdjustGraph gets
    // them back by division, so number 6 is graph 1 with role 2, which changes both sizes.
    make.Add(-kAdjustGraphGrip, base, c[0], kTipGraphMove);
    GripMaker::Glyph(make.Add(kAdjustGraphGrip, base + 1, c[3], kTipGraphWidth), 4, a - kHalfPi);
    make.Add(kAdjustGraphGrip, base + 2, c[2], kTipGraphResize);
    GripMaker::Glyph(make.Add(kAdjustGraphGrip, base + 3, c[1], kTipGraphHeight), 4, a);
    base += 4;
  }
  int32_t i = 0;
  for (const ReportItem& g : graphs) {
    const sPoint* c = g.Corners;
    const double a = CalcAngle(&c[0], &c[1]);
    auto between = [&](const sPoint& to, double share) {
      return sPoint{c[0].x + (to.x - c[0].x) * share, c[0].y + (to.y - c[0].y) * share,
                    c[0].z + (to.z - c[0].z) * share};
    };
    // Each graph has two numbers here, even for the width side and odd for the height side. The
    // free and the snapping grips share these numbers and differ by type. They stand at a half and
    // a quarter of the side so that they do not overlap.
    GripMaker::Glyph(make.Add(kRotateGraphGrip, i, between(c[3], 0.5), kTipGraphRotate), 5, a);
    GripMaker::Glyph(make.Add(kRotateGraphGrip, i + 1, between(c[1], 0.5), kTipGraphRotate), 5, a + kHalfPi);
    GripMaker::Glyph(make.Add(kSnapRotateGraphGrip, i, between(c[3], 0.25), kTipGraphRotate), 6, a);
    GripMaker::Glyph(make.Add(kSnapRotateGraphGrip, i + 1, between(c[1], 0.25), kTipGraphRotate), 6, a + kHalfPi);
    i += 2;
  }
}

}  // namespace

// A number outside the table gives "None", and so does a negative one. A caller holding a report
// grip has to remove the sign first, as MovePathGrip does.
const char16_t* PathGripKindName(int32_t type) {
  return type >= 0 && type < static_cast<int32_t>(kGripNames.size()) ? kGripNames[static_cast<size_t>(type)]
                                                                       : u"None";
}

int32_t DefinePathGrips(PathHeader* path, double gripSize, DwgEntityGripList* list) {
  if (!path) return 1;
  // A null list means the path's own list, which is emptied first so that repeated calls do not
  // pile up grips. This comes before the test for points, so a path that has lost its points also
  // loses its old grips. A list passed in is added to as it is.
  if (!list) {
    list = &path->HostData.GripList;
    ReleaseDwgEntityGripList(list);
  }
  const double arm = gripSize == 0 ? 2 * StepLength(path) : 2 * gripSize;
  // 1.
  path->ActiveMainReport = nullptr;
  path->ActiveSubReport = nullptr;
  // A path without points has nowhere to show a grip.
  if (!FirstPoint(path)) return 1;
  GripMaker make(path, list);
  const int32_t points = PointCount(path);
  const bool ui = !NoUserInterface();
  // 2.
  AddMoveGrips(make, path, !ui || points < 2 || path->VerticalClearance || Guided(path));
  // 3.
  if (points >= 2) {
    const double reach = kTrimGripSteps * StepLength(path);
    // The first point need not belong to a section, so its direction is taken from the path's
    // first section. The last point uses its own.
    AddTrimGrip(make, path, FirstPoint(path), DirectionIndex(FirstSection(path)), kTrimPathStartGrip, kTipTrimStart,
                reach);
    const PathPoint* last = LastPoint(path);
    AddTrimGrip(make, path, last, DirectionIndex(last->Section), kTrimPathEndGrip, kTipTrimEnd, reach);
  }
  // 4. The steering grip and the drive-on grips stand on the drawn body
  // and drag outlines that a path's drawing keeps; the path records here
  // keep none, so those grips are not offered.
  if (ui && !path->VerticalClearance && Steerable(path)) {
    AddUnitGrips(make, path);
    const std::vector<PathSection*> sections = GripSections(path);
    AddTargetGrips(make, sections);
    AddOverturnGrips(make, path, sections);
    AddSecondarySteeringGrips(make, path, sections, arm);
  }
  // 5.
  if (ui) AddReportGrips(make, path);
  return 1;
}

// ---------------------------------------------------------------------------
// Models of a section

PathModel* SplitSectionModel(PathHeader* path, PathSection* section) {
  if (!path || !section) return nullptr;
  PathModel* old = section->Model;
  if (!old) return nullptr;
  bool shared = false;
  // Only earlier sections count as sharing. If A, B and C use model M, splitting at B leaves A on
  // M and moves B and C to a copy. Splitting at A returns M unchanged, so a later change to it
  // reaches all three.
  for (PathSection* s = PreviousSection(section); s && !shared; s = PreviousSection(s)) shared = s->Model == old;
  if (!shared) return old;
  PathModel* model = CreatePathModel(path, old);
  if (!model) return old;
  // The copy is moved to the place right behind its source, so that models stay in the order of
  // their sections. MergeEqualModels compares only direct neighbours and depends on this.
  RemoveFromList(model);
  InsertIntoLListAfterNode(model, old, &path->Models);
  model->FirstSection = section;
  for (PathSection* s = section; s && s->Model == old; s = NextSection(s)) {
    s->Model = model;
    // The walk begins after the start point, because that point ends the section before and keeps
    // its model.
    for (PathPoint* p = s->StartPoint ? NextPoint(s->StartPoint) : nullptr; p && p->Section == s; p = NextPoint(p))
      p->Model = model;
  }
  CalculateModelValues(path, model);
  return model;
}

PathModel* MergeEqualModels(PathHeader* path, PathModel* model) {
  if (!path || !model) return model;
  // This is the counterpart of SplitSectionModel: a model that has become equal to a neighbour is
  // folded into it, trying the previous one first. The model passed in is freed when that happens,
  // so the caller must go on with the returned one.
  PathModel* into = nullptr;
  if (PathModel* previous = PreviousModel(model); previous && CompareModelSettings(previous, model) == 1)
    into = previous;
  else if (PathModel* next = NextModel(model); next && CompareModelSettings(next, model) == 1)
    into = next;
  // The first model stays while the path lives: its first point refers to
  // it.
  if (!into || model == FirstModel(path)) return model;
  for (PathSection* s = FirstSection(path); s; s = NextSection(s)) {
    if (s->Model != model) continue;
    s->Model = into;
    // When merging into the next model, the moved sections lie before its own, so it now starts
    // where the freed model did. The previous model keeps its first section unless it had none.
    if (into == NextModel(model) || !into->FirstSection) into->FirstSection = model->FirstSection;
  }
  // Points hold model pointers of their own. They must be moved over before the model is freed, or
  // they would refer to released memory.
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p))
    if (p->Model == model) p->Model = into;
  FreePathModel(model);
  CalculateModelValues(path, into);
  return into;
}

// ---------------------------------------------------------------------------
// Moving a grip

namespace {

struct Keys {
  bool Alt = false;
  bool Control = false;
};

void PostGripEvent(int32_t type, const Keys& keys) {
  // Names and values are paired by position, and the count passed below must match the length of
  // both arrays.
  const char16_t* const names[] = {u"ORV.GRIPTYPE", u"ORV.MENUKEYDOWN", u"ORV.CONTROLKEYDOWN", u"ORV.GRIPNAME",
                                   u"ORV.OBJECTTYPE"};
  const char16_t* const values[] = {u"GripMove", keys.Alt ? u"true" : u"false", keys.Control ? u"true" : u"false",
                                    PathGripKindName(type), u"SweptPath"};
  LogDesktopAnalyticsWayPoint(u"ORV.GRIP", u"ORV.GRIP_STATE", names, values, 5);
}

// A translation by the offset, for the transforms of points and sections.
class Translation {
 public:
  // The matrix is finished by the destructor, and copying is ruled out so that this happens once.
  // The pointer from get() is valid only while the object lives.
  explicit Translation(const sPoint& offset) {
    MatrixInit(&matrix_);
    MatrixTranslate(&matrix_, offset.x, offset.y, offset.z);
  }
  ~Translation() { MatrixFinish(&matrix_); }
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;
  const sMatrix* get() const { return &matrix_; }

 private:
  sMatrix matrix_;
};

int32_t Recalculate(PathHeader* path, PathSection* from) {
  path->EditedSection = from;
  return RecalculatePath(path, from, 1, 0, 0, 0);
}

int32_t DriveTo(PathHeader* path, PathSection* section, const sPoint& point) {
  return PathCommand(path, '`', 1, 0, point.x, point.y, point.z, section);
}

// One object carries out one move. The offset is measured once, from the grip's own point to the
// new one, and Run picks the handler by type. The handlers look the grip's Number up again in
// freshly built lists, since the grip holds no pointer to its section or report.
class GripMove {
 public:
  GripMove(PathHeader* path, DwgEntityGrip* grip, const sPoint& point, const Keys& keys)
      : path_(path), grip_(grip), point_(point), keys_(keys) {
    offset_ = sPoint{point.x - grip->Point.x, point.y - grip->Point.y, point.z - grip->Point.z};
  }

  void Run() {
    // Both keys together move the whole path whatever grip is held, so the handlers see at most
    // one of the two keys down.
    if (keys_.Alt && keys_.Control) {
      MoveWholePath();
      return;
    }
    switch (std::abs(grip_->Type)) {
      case kMovePointGrip: MoveStartOrTargets(); break;
      case kMoveInitialLocationGrip: MoveStart(); break;
      case kBodyAngleGrip: TurnUnit(); break;
      case kNosePointGrip: Steer(); break;
      case kDragLineArcGrip:
      case kDragLineBearingGrip: DriveOn(); break;
      case kOverTurnGrip: MoveOverturn(); break;
      case kTargetPointGrip:
      case kFakeTargetPointGrip: MoveTarget(); break;
      case kMoveProfileGrip: MoveProfile(); break;
      case kAdjustGraphGrip: AdjustGraph(); break;
      case kRotateGraphGrip:
      case kSnapRotateGraphGrip: RotateGraph(); break;
      case kTrimPathStartGrip:
      case kTrimPathEndGrip: Trim(); break;
      case kRearSteeringPointGrip: SetSecondarySteering(); break;
      case kRearSteeringRemoveGrip: CancelSecondarySteering(); break;
      default: break;
    }
  }

 private:
  double TwoSteps() const { return 2 * StepLength(path_); }
  bool Near(const sPoint& a, double reach) const { return Distance2D(&point_, &a) <= reach; }

  void MoveWholePath() {
    MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path_), &grip_->Point, &point_);
    path_->HostData.FastDrawing = 0;
  }

  // Ctrl: the start moves by the offset and the targets stay.
  void MoveStart() {
    // The distance is 0 because the start moves without any length being cut off.
    // DeleteFromStartOfPath passes the length it removes.
    ShiftSubReportDiscreteOffsets(path_, &offset_, 0);
    const Translation move(offset_);
    TransformPathPoint(path_, FirstPoint(path_), move.get());
    path_->ControllingObjectData.Flags = 0;
    Recalculate(path_, FirstSection(path_));
    path_->HostData.FastDrawing = 0;
  }

  void MoveStartOrTargets() {
    // Alt and Ctrl are opposites here: one moves the targets past a fixed start, the other the
    // start under fixed targets. Without a key both move together and the path keeps its shape.
    if (keys_.Alt) {
      // The targets move by the offset and the start stays.
      const Translation move(offset_);
      for (PathSection* s = FirstSection(path_); s; s = NextSection(s)) {
        s->ControllingObjectData.Flags = 0;
        TransformPathSection(path_, s, move.get());
      }
      Recalculate(path_, FirstSection(path_));
      path_->HostData.FastDrawing = 0;
    } else if (keys_.Control) {
      MoveStart();
    } else {
      MoveWholePath();
    }
  }

  void TurnUnit() {
    const int32_t n = grip_->Number - 1;
    const PathPoint* first = FirstPoint(path_);
    if (n < 0 || n >= UnitCountOf(path_) || n >= PathPointUnitCount(first)) return;
    const UnitLocation& location = UnitLocationsOf(first)[n];
    const double length = SpineUnitOf(path_, n)->RearCouplingOffset;
    // The vector from the unit's location to its rear coupling, plus the drag, gives the new
    // heading; how far the grip was pulled does not matter. With a length of 10, an angle of 0 and
    // a drag of (0, 10) the vector is (10, 10) and the unit turns to 45 degrees.
    const double x = length * std::cos(location.Angle) + offset_.x;
    const double y = length * std::sin(location.Angle) + offset_.y;
    PathCommand(path_, '>', n, std::atan2(y, x), 0, 0, 0, nullptr);
  }

  void Steer() {
    const int32_t s = path_->SpineVehicle ? path_->SpineVehicle->SteeredSpineUnit : -1;
    if (s < 0 || s >= UnitCountOf(path_)) return;
    const UnitLocation& location = UnitLocationsOf(FirstPoint(path_))[s];
    const SpineUnit* unit = SpineUnitOf(path_, s);
    const sPoint axle = Ahead(location.Point, unit->EFSteeredAxleOffset, location.Angle);
    // A unit's front lies at its angle plus kPi, so a drop straight ahead of the steered axle
    // gives 0 and the rest is the deviation from straight. For a rear-steered unit the sign is
    // reversed.
    double steering = modAngle(CalcAngle(&axle, &point_) - kPi - location.Angle);
    if (unit->RearSteered) steering = -steering;
    PathCommand(path_, '=', 0, steering, 0, 0, 0, nullptr);
  }

  void DriveOn() {
    const int32_t direction = grip_->Number == 1 ? kReverse : kForwards;
    PathSection* last = LastSection(path_);
    // A new section is begun only when there is none yet or the last one runs the other way.
    // Otherwise the drive extends in the current direction.
    if (!last || last->Direction != direction) PathCommand(path_, 'Z', direction, 0, 0, 0, 0, nullptr);
    const int32_t command = std::abs(grip_->Type) == kDragLineArcGrip ? '`' : 'a';
    PathCommand(path_, command, 0, 0, point_.x, point_.y, point_.z, nullptr);
    path_->EditedSection = LastSection(path_);
  }

  void MoveOverturn() {
    int32_t number = 0;
    for (PathSection* s : GripSections(path_)) {
      const double line = s->RequestedSideOverturnGripLineAngle;
      // The counter stands after the flag test, so it rises only for overturns that have a grip.
      // Both tests must stay in the order in which AddOverturnGrips numbers them.
      if ((s->RequestedDriveFlags & kDriveSideOverturn) && number++ == grip_->Number) {
        sPoint v{point_.x - s->RequestedSideOverturnGripPoint.x, point_.y - s->RequestedSideOverturnGripPoint.y, 0};
        RotatePoint(&v, &kOrigin, -line);
        // A drop on the wrong side of the line is held at 0. With a line angle of 0 and a sign of
        // -1, a drop 3 below the line gives 3, and one 2 above it gives -2, stored as 0.
        s->RequestedSideOverturnInDU = std::max(0.0, v.y * OverturnSign(s));
        Recalculate(path_, s);
        return;
      }
      const double exit = s->RequestedForwardOverturnGripLineAngle;
      if ((s->RequestedDriveFlags & kDriveExitOverturn) && number++ == grip_->Number) {
        // The exit grip already stands at its distance, so the present distance is first taken off
        // to find the zero line. A grip dropped where its line lies then reads back the same
        // value.
        const sPoint base = Ahead(s->RequestedForwardOverturnGripPoint,
                                  s->RequestedForwardOverturnInDU * OverturnSign(s), exit - kHalfPi);
        sPoint v{point_.x - base.x, point_.y - base.y, 0};
        RotatePoint(&v, &kOrigin, -exit);
        s->RequestedForwardOverturnInDU = std::max(0.0, v.y * OverturnSign(s));
        Recalculate(path_, s);
        return;
      }
    }
  }

  void MoveTarget() {
    const std::vector<PathSection*> sections = GripSections(path_);
    if (grip_->Number < 0 || grip_->Number >= static_cast<int32_t>(sections.size())) return;
    PathSection* section = sections[static_cast<size_t>(grip_->Number)];
    PathSection* previous = PreviousSection(section);
    const double reach = TwoSteps();
    bool insert = false;
    if (std::abs(grip_->Type) == kFakeTargetPointGrip) {
      // An insert grip dropped within two step lengths of its section's own target moves that
      // target instead. Near the previous target it moves the previous one. Only elsewhere does it
      // add a target.
      if (Near(section->RequestedPoint, reach)) {
      } else if (previous && Near(previous->RequestedPoint, reach)) {
        section = previous;
        previous = PreviousSection(section);
      } else {
        insert = true;
      }
    }
    if (keys_.Alt) {
      // The targets after the moved one follow it.
      const Translation move(offset_);
      // An inserted target comes before the section's present one, so that one also counts as
      // later and has to shift. For an ordinary move the loop begins with the next section.
      for (PathSection* s = insert ? section : NextSection(section); s; s = NextSection(s))
        TransformPathSection(path_, s, move.get());
    } else if (keys_.Control) {
      // Everything before it follows it.
      ShiftSubReportDiscreteOffsets(path_, &offset_, 0);
      const Translation move(offset_);
      // The break comes after the transform, so the section's start point moves as well and the
      // section is driven again from the shifted place.
      for (PathPoint* p = FirstPoint(path_); p; p = NextPoint(p)) {
        TransformPathPoint(path_, p, move.get());
        if (p == section->StartPoint) break;
      }
      for (PathSection* s = FirstSection(path_); s && s != section; s = NextSection(s))
        TransformPathSection(path_, s, move.get());
    }
    // Targets that end up within two step lengths of each other become one. With an interval of
    // 0.5, a drop 0.8 from the next target removes that section. Near the previous target, or near
    // the path's start for the first section, the moved section itself goes.
    PathSection* edited = section;
    if (insert) {
      if (!CreatePathSection(path_, section, section->StartPoint)) return;
      DriveTo(path_, section, point_);
    } else if (PathSection* next = NextSection(section); next && Near(next->RequestedPoint, reach)) {
      // The 0 leaves out the recalculation here, because the single one at the end covers all
      // branches.
      PathDropSection(path_, next, 0);
      DriveTo(path_, section, point_);
    } else if (previous && Near(previous->RequestedPoint, reach)) {
      DriveTo(path_, previous, point_);
      PathDropSection(path_, section, 0);
      // The dropped section has been freed, so the recalculation must start from the one that took
      // over its target.
      edited = previous;
    } else if (!previous && Near(UnitLocationsOf(FirstPoint(path_))[0].Point, reach)) {
      PathDropSection(path_, section, 0);
      // Read again after the drop, since the old first section no longer exists. It is null when
      // that was the only one.
      edited = FirstSection(path_);
    } else {
      // A turn to the left or right requested for the old target is not carried over to the new
      // one.
      section->RequestedDriveFlags &= ~(kDriveTurnLeft | kDriveTurnRight);
      DriveTo(path_, section, point_);
    }
    Recalculate(path_, edited);
    if (keys_.Alt || keys_.Control) path_->HostData.FastDrawing = 0;
  }

  void MoveProfile() {
    const std::vector<ReportItem> profiles = ReportItems(path_, kSubReportProfile);
    if (grip_->Number < 0 || grip_->Number >= static_cast<int32_t>(profiles.size())) return;
    const ReportItem& item = profiles[static_cast<size_t>(grip_->Number)];
    auto* profile = static_cast<SubReport_Profile*>(item.SubReport);
    profile->BasePoint[0] += offset_.x;
    profile->BasePoint[1] += offset_.y;
    profile->BasePoint[2] += offset_.z;
    path_->ActiveMainReport = item.Report;
    path_->ActiveSubReport = item.SubReport;
  }

  const ReportItem* Graph(int32_t index, std::vector<ReportItem>& graphs) {
    // The result points into the caller's vector, which must outlive it. Callers also test for a
    // negative grip number before they divide, since -1 / 4 is 0 and would pick the first graph.
    graphs = ReportItems(path_, kSubReportSteeringGraph);
    if (index < 0 || index >= static_cast<int32_t>(graphs.size())) return nullptr;
    return &graphs[static_cast<size_t>(index)];
  }

  void AdjustGraph() {
    std::vector<ReportItem> graphs;
    const ReportItem* item = grip_->Number >= 0 ? Graph(grip_->Number / 4, graphs) : nullptr;
    if (!item) return;
    auto* graph = static_cast<SubReport_SteeringGraph*>(item->SubReport);
    const int32_t role = grip_->Number % 4;
    if (role == 0) {
      graph->BasePoint[0] += offset_.x;
      graph->BasePoint[1] += offset_.y;
      graph->BasePoint[2] += offset_.z;
    } else {
      // The drag is turned into the graph's own axes, so x changes the width and y the height.
      // With a rotation of 90 degrees, a drag of (0, 5) becomes (5, 0) and widens the graph by 5.
      sPoint v{offset_.x, offset_.y, 0};
      RotatePoint(&v, &kOrigin, -graph->Rotation);
      if (role == 1 || role == 2) {
        graph->Width += v.x;
        graph->DisplayFlags |= 0x10;
      }
      if (role == 3 || role == 2) {
        graph->Height += v.y;
        graph->DisplayFlags |= 0x20;
      }
      // Dragged past its origin, the graph turns the right way round with
      // its origin moved there.
      if (graph->Height < 0) {
        MoveBase(graph, graph->Height, graph->Rotation + kHalfPi);
        graph->Height = -graph->Height;
      }
      if (graph->Width < 0) {
        // The base moves by the still negative width, so this must come before the sign is
        // changed. A width of 4 dragged by -6 becomes -2: the base moves back 2 along the width
        // and the width ends as 2.
        MoveBase(graph, graph->Width, graph->Rotation);
        graph->Width = -graph->Width;
      }
    }
    path_->ActiveMainReport = item->Report;
    path_->ActiveSubReport = item->SubReport;
  }

  static void MoveBase(SubReport_SteeringGraph* graph, double length, double angle) {
    graph->BasePoint[0] += length * std::cos(angle);
    graph->BasePoint[1] += length * std::sin(angle);
  }

  void RotateGraph() {
    std::vector<ReportItem> graphs;
    const ReportItem* item = grip_->Number >= 0 ? Graph(grip_->Number / 2, graphs) : nullptr;
    if (!item) return;
    auto* graph = static_cast<SubReport_SteeringGraph*>(item->SubReport);
    // The rotation is the direction from the base corner to the drop. The odd grips sit on the
    // height side, a quarter turn further on, so that quarter is taken off: a drop straight above
    // the base gives 90 degrees for an even grip and 0 for an odd one.
    double angle = CalcAngle(&item->Corners[0], &point_);
    if (grip_->Number % 2 == 1) angle -= kHalfPi;
    angle = modAngle(angle);
    if (std::abs(grip_->Type) == kSnapRotateGraphGrip) angle = RoundAngleTo45Degrees(angle);
    graph->Rotation = angle;
  }

  void Trim() {
    PathPoint* nearest = nullptr;
    double best = 0;
    for (PathPoint* p = FirstPoint(path_); p; p = NextPoint(p)) {
      const PathSection* section = p->Section ? p->Section : FirstSection(path_);
      // Squared distances sort the same way as distances, which saves a root for each point. On a
      // tie the earlier point is kept. A point without a section is measured at the end given by
      // the first section's direction.
      const double d = Distance2DSQRD(&p->Location[DirectionIndex(section)], &point_);
      if (!nearest || d < best) {
        nearest = p;
        best = d;
      }
    }
    if (!nearest) return;
    if (std::abs(grip_->Type) == kTrimPathStartGrip) {
      DeleteFromStartOfPath(path_, nearest, 0);
      // The cut can free sections, so the edited one is read again from the path afterwards, here
      // and in the other branch.
      path_->EditedSection = FirstSection(path_);
    } else {
      DeleteToEndOfPath(path_, nearest, 0);
      path_->EditedSection = LastSection(path_);
    }
  }

  PathSection* NumberedSection() const {
    const std::vector<PathSection*> sections = GripSections(path_);
    if (grip_->Number < 1 || grip_->Number > static_cast<int32_t>(sections.size())) return nullptr;
    return sections[static_cast<size_t>(grip_->Number - 1)];
  }

  // Switches the section's model's manual secondary steering on or off;
  // whether it was switched on now.
  bool SwitchManualSecondary(PathSection* section, bool on) {
    // The split comes first, so that the switch does not reach earlier sections on the same model.
    // The merge below folds the copy back when the change has made it equal to a neighbour.
    PathModel* model = SplitSectionModel(path_, section);
    if (!model) return false;
    const bool was = ManualSecondary(model);
    if (on)
      model->NonDirectionalOverrideFlags |= kManualSecondarySteering;
    else
      model->NonDirectionalOverrideFlags &= ~kManualSecondarySteering;
    CalculateModelValues(path_, model);
    // The model may be freed by this call and must not be used after it; the earlier state was
    // saved in was for that reason. The section's own Model pointer is kept up to date.
    MergeEqualModels(path_, model);
    return on && !was;
  }

  // The points the secondary steering walk covers: those after the
  // section's first point while they belong to sections of its model and
  // direction.
  std::vector<PathPoint*> SecondaryWalk(PathSection* section) const {
    std::vector<PathPoint*> walk;
    const int32_t units = UnitCountOf(path_);
    for (PathPoint* p = NextPoint(section->StartPoint); p; p = NextPoint(p)) {
      const PathSection* s = p->Section;
      if (!s || s->Model != section->Model || s->Direction != section->Direction) break;
      // A step reads the unit locations of the point and of the one before it, so the walk ends
      // where either holds fewer units than the vehicle.
      if (PathPointUnitCount(p) < units || PathPointUnitCount(PreviousPoint(p)) < units) break;
      walk.push_back(p);
    }
    return walk;
  }

  // Re-steps the secondary steering of the walk's points for the section's
  // current ratio; the point whose aim is nearest to the new point. The
  // unit's own location does not move with its secondary steering, so its
  // aim lies no nearer than that location less the axle offset: once no
  // later point can come nearer (`beyond`, the least such bound from each
  // point on), the walk stops.
  PathPoint* NearestSecondaryAim(const std::vector<PathPoint*>& walk, const std::vector<double>& beyond, int32_t h) {
    const int32_t units = UnitCountOf(path_);
    PathPoint* nearest = nullptr;
    double best = 0;
    for (size_t k = 0; k < walk.size(); ++k) {
      // With a best distance of 4 and a least bound of 5 from here on, no later point can win.
      // Points past the stop keep angles from an earlier trial, which is why SetSecondarySteering
      // has to finish with a recalculation.
      if (nearest && beyond[k] >= best) break;
      PathPoint* p = walk[k];
      PathPoint* before = PreviousPoint(p);
      UnitLocation* locations = UnitLocationsOf(p);
      const UnitLocation* previous = UnitLocationsOf(before);
      // Each step starts from the point before, whose angles this same walk has just written, so
      // the points must be taken in order. The units behind h are stepped too.
      for (int32_t i = std::max(h, 1); i < units; ++i)
        CalculateSecondarySteeringStep(p->Section, before, p, i, SpineUnitOf(path_, i), locations[i].EFCutInPtOffset,
                                       &previous[i], locations);
      const sPoint aim = SecondaryTarget(path_, p, h);
      const double d = Distance2D(&aim, &point_);
      if (!nearest || d < best) {
        nearest = p;
        best = d;
      }
    }
    return nearest;
  }

  void SetSecondarySteering() {
    PathSection* section = NumberedSection();
    const int32_t h = SecondarySteeredUnit(path_);
    if (!section || h < 0 || !section->StartPoint) return;
    const double old = section->RequestedRearSteering;
    const bool switchedOn = SwitchManualSecondary(section, true);
    // The walk is collected after the switch, because splitting and merging change which later
    // sections share the model and so where the walk ends.
    const std::vector<PathPoint*> walk = SecondaryWalk(section);
    // The extra last entry of infinity lets the backward pass treat the final point like the
    // others. Bounds of 5, 2 and 7 become 2, 2, 7 and infinity.
    std::vector<double> beyond(walk.size() + 1, std::numeric_limits<double>::infinity());
    const double reach = std::fabs(SpineUnitOf(path_, h)->EFAxleOffset);
    for (size_t k = walk.size(); k-- > 0;)
      beyond[k] = std::min(beyond[k + 1], Distance2D(&UnitLocationsOf(walk[k])[h].Point, &point_) - reach);
    // The search halves its step each time. It tests 0.5 first, and the side of the aim's track on
    // which the drop lies decides the way: down and then up gives 0.25 and then 0.375. An empty
    // walk ends the loop at once and leaves 0.5.
    double ratio = 0.5;
    double step = 0.25;
    for (int32_t trial = 0; trial < kSecondarySteeringTrials; ++trial) {
      section->RequestedRearSteering = ratio;
      PathPoint* nearest = NearestSecondaryAim(walk, beyond, h);
      if (!nearest) break;
      const sPoint aim = SecondaryTarget(path_, nearest, h);
      // The nearest point comes from the walk, which begins after the section's start point, so it
      // has a predecessor.
      const sPoint before = SecondaryTarget(path_, PreviousPoint(nearest), h);
      ratio += SideOfLine(&before, &aim, &point_) < 0 ? -step : step;
      ratio = std::clamp(ratio, 0.0, 1.0);
      step /= 2;
    }
    section->RequestedRearSteering = ratio;
    for (PathSection* s = NextSection(section); s && s->Model == section->Model; s = NextSection(s)) {
      // If manual steering was just switched on, all following sections on the model take the new
      // ratio. If it was on already, the run ends at a change of direction or, without Alt, at the
      // first section whose ratio differs from the old one, so separately set sections keep
      // theirs.
      if (!switchedOn) {
        if (s->Direction != section->Direction) break;
        if (!keys_.Alt && s->RequestedRearSteering != old) break;
      }
      s->RequestedRearSteering = ratio;
    }
    Recalculate(path_, section);
  }

  void CancelSecondarySteering() {
    PathSection* section = NumberedSection();
    if (!section) return;
    // Only the model's flag is cleared. The section's requested ratio stays stored.
    SwitchManualSecondary(section, false);
    Recalculate(path_, section);
  }

  static constexpr sPoint kOrigin{0, 0, 0};
  PathHeader* path_;
  DwgEntityGrip* grip_;
  sPoint point_;
  Keys keys_;
  sPoint offset_{};
};

}  // namespace

int32_t MovePathGrip(PathHeader* path, DwgEntityGrip* grip, const sPoint* point) {
  if (!path || !grip || !point) return 1;
  const Keys keys{platform::AltKeyDown(), platform::ControlKeyDown()};
  // 1. Each move starts with no report item in hand: only a report grip's
  // move takes one up, whoever calls (the handler table or an edit command
  // directly).
  path->ActiveMainReport = nullptr;
  path->ActiveSubReport = nullptr;
  // The flag is 1 only during a move made while dragging and is cleared once Run returns, so the
  // functions called in between can tell a drag from a final move. The event is posted for final
  // moves only, not for every step of a drag.
  path->GripMove = path->HostData.IsDragging ? 1 : 0;
  if (!path->HostData.IsDragging) PostGripEvent(std::abs(grip->Type), keys);
  // 2. - 4.
  GripMove(path, grip, *point, keys).Run();
  // 5.
  path->GripMove = 0;
  return 1;
}
