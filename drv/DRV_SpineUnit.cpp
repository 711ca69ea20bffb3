// One unit of a spine vehicle, built from the records of its library unit:
// its axle groups with their axles and linkages, its couplings, its steering
// and its datum; and the drawbar unit in front of it when its front axle
// group is a drawbar. Also where an axle group acts (EffectiveAxleOffset) and
// the steered unit's steering limits (CalculateUnitSteeringLimits).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_TurnCircle.h"
#include "lib_geom.h"

namespace {

using namespace spine_code;

constexpr char kSource[] = "..\\drv\\DRV_SpineUnit";

constexpr int32_t kFrontGroup = -1;
constexpr int32_t kRearGroup = -2;
constexpr int32_t kFrontCoupling = -2;
constexpr int32_t kRearCoupling = -3;
constexpr int32_t kFrontAxleDatum = -1;
constexpr int32_t kFrontCouplingDatum = -2;
constexpr int32_t kRearAxleDatum = -4;
constexpr int32_t kRearCouplingDatum = -5;
// Unit types.
constexpr int32_t kTractor = -1;
constexpr int32_t kSuspendedUnit = -3;
constexpr int32_t kTractorAsTrailer = -4;
constexpr int32_t kTowbar = -5;
constexpr int32_t kTramUnit = -6;
constexpr int32_t kAircraftVehicle = -5;
constexpr int32_t kGuided = -1;
constexpr int32_t kSteerableCoupling = -4;
// An axle entry with this status is raised; FillAxle turns it into the kRaised flag, which the
// later steps test instead of the entry.
constexpr int16_t kRaisedEntry = -2;
// Axle flags.
constexpr int32_t kSelfSteering = 1;
constexpr int32_t kRaised = 4;
constexpr int32_t kFrictionForwards = 8;
constexpr int32_t kFrictionReverse = 16;
// Unit flags and steering overrides.
constexpr int32_t kDriverFollowsDrivingSide = 1;
constexpr int32_t kLeftHandTraffic = 2;
constexpr int32_t kManualLinkage = 1;
constexpr int32_t kSecondarySteering = 0x20;
// Axle-group steering flags.
constexpr int32_t kLinkedSteering = 1;
constexpr int32_t kSpeedLinkages = 4;

constexpr int32_t kMostAxles = kSpineAxleSlots - 1;
// Subaxle spacings use the indices 1 to subaxles - 1, so the full number of slots fits, unlike the
// axle and linkage arrays, whose index runs up to the count itself.
constexpr int32_t kMostSubaxles = kSpineSubaxleSlots;
constexpr int32_t kMostLinkages = kSpineLinkageSlots - 1;
constexpr double kSymmetryTolerance = 0.0001;
constexpr double kShortestWheelbase = 10;  // library units

bool IsFixed(int32_t type) { return type == -23 || type == -29; }
bool IsDrawbar(int32_t type) { return type == -25 || type == -32; }
double Angle(int32_t thousandths) { return LibraryAngleToRadians(thousandths); }

// What an axle group does for its unit.
enum class GroupKind { kFrontDrawbar, kFixed, kGuided, kLinked, kSteered };

// The order of the tests decides: a fixed type stays fixed even when classified as guided, and
// guided wins over the linked flag. A drawbar type at the rear has no kind of its own and falls
// through to the last three.
GroupKind KindOf(const AxleGroup& group, bool front) {
  const int32_t type = group.General.TypeID;
  if (front && IsDrawbar(type)) return GroupKind::kFrontDrawbar;
  if (IsFixed(type)) return GroupKind::kFixed;
  if (group.General.ClassificationID == kGuided) return GroupKind::kGuided;
  if (group.SecondarySteeringFlags & kLinkedSteering) return GroupKind::kLinked;
  return GroupKind::kSteered;
}

// One of the axle lists a group fills, with the unit fields that go with it.
struct AxleList {
  SpineUnit* Owner;  // its OffsetAdjustment places the axles
  SpineAxle* Axles;
  int32_t* Active;
  int32_t* Total;
  double* MinOffset;
  double* MaxOffset;
  double* MaxTrack;
};

AxleList FrontList(SpineUnit& u) {
  return {&u, u.FrontAxles, &u.ActiveAxlesFront, &u.TotalAxlesFront, &u.MinFrontAxleOffset, &u.MaxFrontAxleOffset,
          &u.MaxFrontTrack};
}
AxleList RearList(SpineUnit& u) {
  return {&u, u.RearAxles, &u.ActiveAxlesRear, &u.TotalAxlesRear, &u.MinRearAxleOffset, &u.MaxRearAxleOffset,
          &u.MaxRearTrack};
}

// The build of one unit. Each step returns false when the build ends; the
// status then holds the code.
class UnitBuild {
 public:
  // The indices passed in count from 1 and are kept from 0; a drawbarIndex of 0 means no drawbar
  // unit, leaving d_ null and drawbarIndex_ at -1. The references point into the vehicle's unit
  // array, which must not move during the build. A conversion factor of 0 is taken as 1, because
  // later steps divide by f_.
  UnitBuild(const SpineBuildSettings& settings, LibraryFileDetails* library, SpineVehicle* vehicle,
            int32_t drawbarIndex, int32_t unitIndex, ObjectMapEntry* entry, int32_t tolerant, int32_t convention)
      : settings_(settings),
        library_(library),
        vehicle_(vehicle),
        units_(SpineUnitsOf(vehicle)),
        index_(unitIndex - 1),
        u_(units_[unitIndex - 1]),
        d_(drawbarIndex > 0 ? &units_[drawbarIndex - 1] : nullptr),
        drawbarIndex_(drawbarIndex - 1),
        entry_(entry),
        tolerant_(tolerant != 0),
        convention_(convention),
        f_(vehicle->DBUToDUFactor != 0 ? vehicle->DBUToDUFactor : 1.0) {}

  int32_t Run();

 private:
  // A failed check: true when it ends the build, false when the tolerant
  // build passes over it.
  bool Fails(int32_t code, bool alwaysEnds = false) {
    // Callers rely on the two outcomes: a strict build stops with the code in status_, a tolerant
    // one goes on with whatever values the step has set so far. With alwaysEnds both stop.
    if (tolerant_ && !alwaysEnds) return false;
    status_ = code;
    return true;
  }
  // The answer can change while this unit is built: a steered axle group or a steerable coupling
  // sets SteeredSpineUnit. It is settled for this unit once Couplings has run.
  bool Steered() const { return vehicle_->SteeredSpineUnit == index_; }
  // Gives the place of a part in drawing units, shifted by the OffsetAdjustment of the unit it is
  // measured on. An unresolved place ends a tolerant build as well, since nothing later could be
  // positioned from it.
  bool DatumOffset(int32_t unitOMID, const ObjectMapEntry* entry, const SpineUnit& on, sPoint* offset) {
    if (CalcOffsetFromSpineDatum(library_, unitOMID, entry, offset, f_, &on.OffsetAdjustment) == 1) return true;
    return !Fails(kDatumBroken, true);
  }
  bool AutoFront() const { return unit_->AutoCalcEFA != 0; }
  bool AutoRear() const { return unit_->AutoCalcERA != 0; }

  void Start();
  bool AxleGroups(bool front);
  bool FirstGroup(ObjectMapEntry* groupEntry, const AxleGroup& group, bool front);
  bool FrontDrawbar(ObjectMapEntry* groupEntry, const AxleGroup& group);
  bool LinkedGroup(ObjectMapEntry* groupEntry, const AxleGroup& group, bool front);
  bool SteeredGroup(const AxleGroup& group, bool front);
  bool FillAxles(ObjectMapEntry* groupEntry, const AxleGroup& group, const AxleList& list, bool reversed);
  bool FillAxle(ObjectMapEntry* groupEntry, ObjectMapEntry* axleEntry, const Axle& axle, const AxleGroup& group,
                const AxleList& list, bool firstOfGroup);
  bool MultiAxleChecks(const AxleList& list, const AxleGroup& group, double pivot, bool rear);
  bool SecondarySteering();
  void CouplingHeightDefaults();
  bool Couplings();
  bool FrontCoupling(ObjectMapEntry* couplingEntry, const Coupling& coupling);
  bool RearCouplingOf(ObjectMapEntry* couplingEntry, const Coupling& coupling);
  bool SlopeCheck(double height, double preceding, double run);
  bool SteerableCoupling(ObjectMapEntry* couplingEntry, const Coupling& coupling, bool front);
  bool LinkedPartners();
  bool TyreContact();
  bool EffectiveAxles();
  bool SteeredUnitAxles();
  bool TrailingUnitAxles();
  void PairFrom(bool front, bool steeredPair);
  void GuidedRule(bool front);
  void DrawbarRule();
  void ManualLinkageOverride();
  bool SteeringAndRadii();
  bool DriverPosition();
  bool GuidedOrder();
  bool Wheels();
  const Vehicle* VehicleRecord() const;

  const SpineBuildSettings& settings_;
  LibraryFileDetails* library_;
  SpineVehicle* vehicle_;
  SpineUnit* units_;
  int32_t index_;
  SpineUnit& u_;
  SpineUnit* d_;
  int32_t drawbarIndex_;
  ObjectMapEntry* entry_;
  const Unit* unit_ = nullptr;
  bool tolerant_;
  int32_t convention_;
  double f_;
  // Holds a failure code only once a step has returned false; Run returns it then.
  int32_t status_ = 1;
  double e_ = 0;  // x of the unit's reference datum
  // Set for a drawbar group even when no drawbar unit was passed in, so the steps that write to
  // the drawbar test d_ as well.
  bool frontDrawbar_ = false;
  // Marks the end of a tractor towed as a trailer whose group would otherwise steer; TyreContact
  // then skips that end.
  bool frontTrailerEnd_ = false;
  bool rearTrailerEnd_ = false;
  // The three default heights come from CouplingHeightDefaults and replace a coupling height of 0
  // while the couplings are read.
  double frontHeightDefault_ = 0;
  double rearHeightDefault_ = 0;
  double drawbarHeightDefault_ = 0;
};

// ---------------------------------------------------------------------------

void UnitBuild::Start() {
  CopysChars(kSource, __LINE__, &u_.Animation3dBlockName, unit_->BlockName);
  u_.UnitCategoryID = unit_->General.CategoryID;
  u_.UnitOMID = entry_->General.ID;
  u_.UnitEntry = entry_;
  // A first limit from the unit's entry. A front drawbar replaces it with its own angle, and a
  // front coupling without a drawbar unit can lower it further.
  u_.MaxArticulationAngle = Angle(entry_->Horizontal);
  u_.UnitType = unit_->General.TypeID;
}

// Goes through the active groups of one end. The first group sets the type, the pivot and the
// steering of the end; a further one, where the build tolerates it, adds axles to the same list.
bool UnitBuild::AxleGroups(bool front) {
  const int32_t position = front ? kFrontGroup : kRearGroup;
  int32_t seen = 0;
  for (ObjectMapEntry* groupEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdAxleGroup, nullptr); groupEntry;
       groupEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdAxleGroup, groupEntry)) {
    const auto* group = MappedRecordAs<const AxleGroup>(library_, groupEntry, kStructIdAxleGroup);
    if (!group || group->Position != position) continue;
    // A second group of one end: in a tolerant build only its axles count.
    if (seen++ > 0) {
      if (Fails(kSecondAxleGroup)) return false;
    } else if (!FirstGroup(groupEntry, *group, front)) {
      return false;
    }
    // The axles of a front drawbar with a common pivot belong to the drawbar.
    const bool toDrawbar = front && group->General.TypeID == -25 && d_;
    // Just type -25 hands its axles over. They go to the rear list of the drawbar unit, in reverse
    // order, and are placed by that unit's own offset adjustment; type -32 keeps its axles with
    // this unit.
    const AxleList list = toDrawbar ? RearList(*d_) : front ? FrontList(u_) : RearList(u_);
    if (!FillAxles(groupEntry, *group, list, toDrawbar)) return false;
    if (!MultiAxleChecks(list, *group, front ? u_.FrontAxlePivotOffset : u_.RearAxlePivotOffset, !front))
      return false;
  }
  return true;
}

bool UnitBuild::FirstGroup(ObjectMapEntry* groupEntry, const AxleGroup& group, bool front) {
  (front ? u_.AxleTypeFront : u_.AxleTypeRear) = group.General.TypeID;
  (front ? u_.AxleClassificationFront : u_.AxleClassificationRear) = group.General.ClassificationID;
  (front ? u_.AxleCategoryFront : u_.AxleCategoryRear) = group.General.CategoryID;
  // The step for the kind comes before the group's own place is worked out, because a front
  // drawbar changes OffsetAdjustment and the pivot below has to be measured with the new value.
  const GroupKind kind = KindOf(group, front);
  switch (kind) {
    case GroupKind::kFrontDrawbar:
      if (!FrontDrawbar(groupEntry, group)) return false;
      break;
    case GroupKind::kFixed:
    case GroupKind::kGuided:
      break;
    case GroupKind::kLinked:
      if (!LinkedGroup(groupEntry, group, front)) return false;
      break;
    case GroupKind::kSteered:
      if (!SteeredGroup(group, front)) return false;
      break;
  }
  const bool steers = kind == GroupKind::kGuided || kind == GroupKind::kLinked || kind == GroupKind::kSteered;
  // Secondary steering takes its limit from the group's angle even when the group is not marked as
  // limited; SecondarySteering ends the build if no group has supplied one.
  if (steers && (group.SecondarySteeringFlags & kLinkedSteering) && (unit_->SteeringOverrideFlags & kSecondarySteering))
    u_.MaxLinkedWheelAngle = Angle(group.MaxSteeringAngle);
  sPoint g{0, 0, 0};
  if (!DatumOffset(u_.UnitOMID, groupEntry, u_, &g)) return false;
  // When the unit's datum is this axle group, its place becomes the zero of the offsets stored in
  // the unit record; PairFrom adds e_ to them and Run takes it off the calculated ones.
  if (unit_->DatumID == (front ? kFrontAxleDatum : kRearAxleDatum)) e_ = g.x;
  (front ? u_.FrontAxlePivotOffset : u_.RearAxlePivotOffset) = group.PivotOffset * f_ + g.x;
  (front ? u_.FrontAxlePivotHeight : u_.RearAxlePivotHeight) = group.PivotHeight * f_;
  return true;
}

// The unit hangs on a drawbar: a rigid bar from the towing coupling to the
// drawbar's axle pivot, built as a unit of its own in front of this one.
bool UnitBuild::FrontDrawbar(ObjectMapEntry* groupEntry, const AxleGroup& group) {
  frontDrawbar_ = true;
  u_.VirtualFrontCoupling = 1;
  u_.MaxArticulationAngle = Angle(group.DrawbarArtAng);
  // Measured before OffsetAdjustment is changed below. With factor 0.001, p.x 2.0 and a pivot
  // offset of 500, the drawbar's rear coupling lies at 2.5 and the adjustment of this unit becomes
  // -2500 library units.
  sPoint p{0, 0, 0};
  if (!DatumOffset(groupEntry->ParentOMID, groupEntry, u_, &p)) return false;
  if (d_) {
    d_->VirtualRearCoupling = 1;
    // The drawbar unit gets a fixed rear type whatever the group's own type is, so
    // EffectiveAxleOffset forms the weighted mean of the axles handed to it.
    d_->AxleTypeRear = -23;
    d_->AxleClassificationRear = u_.AxleClassificationFront;
    d_->AxleCategoryRear = u_.AxleCategoryFront;
    d_->AxleTypeFront = -27;
    d_->RearCouplingOffset = group.PivotOffset * f_ + p.x;
    // With type -32 the drawbar unit has no axles to turn about, so it takes its pivot as the
    // effective axle. For type -25 DrawbarRule sets these offsets once the axles are known.
    if (group.General.TypeID == -32) {
      d_->EFAxleOffset = d_->RearCouplingOffset;
      d_->EFSteeredAxleOffset = 0;
    }
  }
  // The unit's later positions are measured from the drawbar pivot.
  u_.OffsetAdjustment.x = -(p.x / f_) - group.PivotOffset;
  return true;
}

// A group linked to another part of the same unit. It records which end is steered, takes over the
// linkages and sets the limit of the linked wheels; without a link target it leaves the unit as it
// is.
bool UnitBuild::LinkedGroup(ObjectMapEntry* groupEntry, const AxleGroup& group, bool front) {
  if (groupEntry->LinkedToOMID == 0) return true;
  // The front end is built first, so linkages found here belong to another linked group. A
  // tolerant build starts the count again, and the later group replaces them.
  if (u_.TotalLinkages > 0 && Fails(kSecondLinkedGroup)) return false;
  u_.TotalLinkages = 0;
  // The linked end is not the steered one: a linked front group means that the rear steers. The
  // same idea gives PrimarySteering below, -4 for a linked front and -1 for a linked rear.
  u_.RearSteered = front ? 1 : 0;
  if (front || u_.VariableLinkedSteering != 1) u_.VariableLinkedSteering = 2;
  // A linked drawbar at the rear serves as the rear coupling too, with its length kept so that the
  // overall box of the unit can include it.
  if (!front && IsDrawbar(group.General.TypeID)) {
    u_.PhysicalRearCoupling = 1;
    u_.VirtualRearCoupling = 1;
    sPoint p{0, 0, 0};
    if (!DatumOffset(groupEntry->ParentOMID, groupEntry, u_, &p)) return false;
    u_.RearCouplingOffset = p.x;
    u_.RearCouplingLength = group.DrawbarLength * f_;
  }
  bool takeLinkages = true;
  // The target has to be a coupling or an axle group directly under this unit. Otherwise a
  // tolerant build keeps the group as linked but takes none of its linkages.
  const ObjectMapEntry* linked = FindObjectMapStruct(library_, groupEntry->LinkedToOMID);
  if (!linked) {
    if (Fails(kLinkedToNothing)) return false;
    takeLinkages = false;
  } else if ((linked->ObjectStructID != kStructIdCoupling && linked->ObjectStructID != kStructIdAxleGroup) ||
             linked->ParentOMID != u_.UnitOMID) {
    if (Fails(kLinkedToForeignPart)) return false;
    takeLinkages = false;
  }
  // Linkage values are kept just when the effective axle of this end is calculated.
  const bool stored = front ? AutoFront() : AutoRear();
  for (ObjectMapEntry* linkageEntry = takeLinkages
                                          ? GetNextOrderedChild(library_, groupEntry, 0, kStructIdLinkage, nullptr)
                                          : nullptr;
       linkageEntry; linkageEntry = GetNextOrderedChild(library_, groupEntry, 0, kStructIdLinkage, linkageEntry)) {
    const auto* linkage = MappedRecordAs<const Linkage>(library_, linkageEntry, kStructIdLinkage);
    if (!linkage) continue;
    if (u_.TotalLinkages >= kMostLinkages) {
      if (Fails(kTooManyLinkages)) return false;
      continue;
    }
    // Counted before the test on stored, so that linkages which were present but not kept can be
    // told from none at all: VariableLinkedSteering then stays at 2 with a count above 0, which
    // Run checks.
    const int32_t slot = ++u_.TotalLinkages;
    if (!stored) continue;
    u_.VariableLinkedSteering = 1;
    u_.PrimarySteering = front ? -4 : -1;
    SpineLinkage& l = u_.Linkages[slot];
    l.Basis = linkage->Basis;
    l.Scope = linkage->Scope;
    if (linkage->Basis == -1)
      l.Speed = linkage->Speed;
    else
      l.Angle = Angle(linkage->Angle);
    // With basis -3 the proportion is a length and takes the unit factor; otherwise it is a ratio
    // in thousandths, so 500 becomes 0.5.
    l.Proportion = linkage->ProportionBasis == -3 ? linkage->Proportion * f_ : linkage->Proportion / 1000.0;
    l.ProportionBasis = linkage->ProportionBasis;
    l.IncrementType = linkage->IncrementType;
  }
  if (group.AngleLimited) {
    u_.LinkedWheelAngleLimited = 1;
    u_.MaxLinkedWheelAngle = Angle(group.MaxSteeringAngle);
  }
  u_.SpeedDependentLinkage = (group.SecondarySteeringFlags & kSpeedLinkages) ? 1 : 0;
  return true;
}

bool UnitBuild::SteeredGroup(const AxleGroup& group, bool front) {
  u_.RearSteered = front ? 0 : 1;
  const int32_t type = unit_->General.TypeID;
  // A tractor towed as a trailer does not become the steered unit, and neither the check for a
  // second steered group nor the one for the unit type applies to it.
  if (type == kTractorAsTrailer) {
    (front ? frontTrailerEnd_ : rearTrailerEnd_) = true;
    return true;
  }
  // A front group may steer a vehicle that is steered already when the unit
  // works out its effective front axle.
  if (vehicle_->SteeredSpineUnit >= 0 && (!front || !AutoFront())) return !Fails(kSecondSteeredGroup);
  // A steered group on another unit type is refused; a tolerant build passes over it and leaves
  // SteeredSpineUnit as it was.
  if (type != kTractor) return !Fails(kSteeredNotTractor);
  vehicle_->SteeredSpineUnit = index_;
  // The codes name the steering part: -1 the front axles, -4 the rear axles, and from
  // SteerableCoupling -2 the front and -5 the rear coupling. The effective axle rules choose by
  // them.
  u_.PrimarySteering = front ? -1 : -4;
  if (group.AngleLimited) u_.UserMaxLockAngle = Angle(group.MaxSteeringAngle);
  return true;
}

bool UnitBuild::FillAxles(ObjectMapEntry* groupEntry, const AxleGroup& group, const AxleList& list, bool reversed) {
  *list.MaxTrack = 0;
  // The axles in order; a list holds at most 20, longer ones are refused
  // (a tolerant build leaves the extra axles out).
  ObjectMapEntry* entries[kSpineAxleSlots];
  int32_t count = 0;
  int32_t all = 0;
  ForEachOrderedChild(library_, groupEntry, kStructIdAxle, [&](ObjectMapEntry* axleEntry) {
    if (!MappedRecordAs<const Axle>(library_, axleEntry, kStructIdAxle)) return;
    // Entries beyond the array are counted but not kept, so the test against the free room sees
    // the true number.
    if (count < kSpineAxleSlots) entries[count++] = axleEntry;
    ++all;
  });
  // The list may hold axles of an earlier group already, so the room is what is left of it and not
  // the full size.
  const int32_t room = kMostAxles - *list.Total;
  if (all > room) {
    if (Fails(-1)) return false;
    count = std::max(room, 0);
  }
  for (int32_t k = 0; k < count; ++k) {
    ObjectMapEntry* axleEntry = entries[reversed ? count - 1 - k : k];
    const auto* axle = MappedRecordAs<const Axle>(library_, axleEntry, kStructIdAxle);
    if (!FillAxle(groupEntry, axleEntry, *axle, group, list, k == 0)) return false;
  }
  return true;
}

// Fills the first free slot from the axle record. Total goes up at the very end, so an axle that
// fails midway is not included in the count that later loops use.
bool UnitBuild::FillAxle(ObjectMapEntry* groupEntry, ObjectMapEntry* axleEntry, const Axle& axle,
                         const AxleGroup& group, const AxleList& list, bool firstOfGroup) {
  SpineAxle& a = list.Axles[*list.Total + 1];
  if (!DatumOffset(groupEntry->ParentOMID, axleEntry, *list.Owner, &a.Offset)) return false;
  ++*list.Active;
  const int32_t type = group.General.TypeID;
  const int32_t category = group.General.CategoryID;
  a.Type = type;
  a.Category = category;
  const double track = axle.Track * f_;
  a.Track = track;
  *list.MaxTrack = std::max(*list.MaxTrack, track);
  int32_t subaxles = axle.TotalSubaxles;
  if (subaxles > kMostSubaxles) {
    if (Fails(-1)) return false;
    subaxles = kMostSubaxles;
  }
  a.TotalSubaxles = subaxles;
  // A spacing of 0 repeats the one before it in the first half and mirrors
  // the first half in the second.
  for (int32_t i = 1; i < subaxles; ++i) {
    double spacing = axle.SubaxleSpacing[i] * f_;
    // With six subaxles and stored spacings 600, 900, 0, 0, 0 the third repeats 900, the fourth
    // mirrors the second (900) and the fifth the first (600). The first has nothing before it and
    // takes a default.
    if (spacing == 0) {
      if (i == 1)
        spacing = DefaultSubaxleSpacing(type, category, axle.Track) * f_;
      else
        spacing = i <= subaxles - i ? a.SubaxleSpacing[i - 1] : a.SubaxleSpacing[subaxles - i];
    }
    a.SubaxleSpacing[i] = spacing;
    // Compared in the second half alone, where the mirrored spacing has already been filled in.
    if (type == -31 && i > subaxles - i && spacing != a.SubaxleSpacing[subaxles - i] && Fails(kPendelNotSymmetric))
      return false;
  }
  a.TotalBogieAxles = axle.TotalBogieAxles;
  // As with the other dimensions below, 0 in the record means not given and is replaced by a
  // default for the type, category and track.
  a.BogieAxleSpacing = axle.BogieAxleSpacing != 0
                           ? axle.BogieAxleSpacing * f_
                           : DefaultAxleSpacing(axle.General.TypeID, axle.General.CategoryID, track);
  a.BogiePivotOffset = axle.BogiePivotOffset * f_;
  a.TotalWheels = axle.TotalWheels;
  a.WheelPlacement = axle.WheelPlacement;
  a.WheelSpacing = axle.WheelSpacing != 0 ? axle.WheelSpacing * f_ : DefaultWheelSpacing(type, category, track);
  a.StubAxleLength = axle.StubAxleLength * f_;
  a.TyreDiameter = axle.TyreDiameter != 0 ? axle.TyreDiameter * f_
                                          : DefaultWheelDiameter(type, category, track, axle.TotalWheels);
  a.TyreWidth = axle.TyreWidth != 0 ? axle.TyreWidth * f_ : DefaultWheelWidth(type, category, track, axle.TotalWheels);
  a.Flags = axle.Flags;
  if (a.Flags & kSelfSteering) {
    // The factor is stored in percent, so 80 becomes 0.8. AxleWeight applies it in the directions
    // that the friction flags name; axles that do not steer themselves keep full weight.
    a.FrictionFactor = axle.SelfSteeredFrictionFactor / 100.0;
    if (group.AngleLimited) {
      u_.LinkedWheelAngleLimited = 1;
      u_.MaxLinkedWheelAngle = Angle(group.MaxSteeringAngle);
    }
  } else {
    a.FrictionFactor = 1.0;
  }
  // Must come before the range below is updated, which leaves raised axles out by this flag.
  if (axleEntry->ObjectStatus == kRaisedEntry) a.Flags |= kRaised;
  // A raised axle does not widen the range.
  const double x = a.Offset.x;
  // The first axle sets both limits even when raised, so the range starts from a real position and
  // not from whatever the unit held before.
  if (firstOfGroup) {
    *list.MinOffset = x;
    *list.MaxOffset = x;
  } else if (!(a.Flags & kRaised)) {
    *list.MinOffset = std::min(*list.MinOffset, x);
    *list.MaxOffset = std::max(*list.MaxOffset, x);
  }
  ++*list.Total;
  return true;
}

bool UnitBuild::MultiAxleChecks(const AxleList& list, const AxleGroup& group, double pivot, bool rear) {
  const int32_t n = *list.Total;
  // A single axle, or a group that is not guided, has nothing to check. The count is that of the
  // whole list, axles of an earlier group included.
  if (n <= 1 || group.General.ClassificationID != kGuided) return true;
  const int32_t type = group.General.TypeID;
  if (type == -29 || type == -23 || type == -21) return !Fails(kGuidedFixedGroup);
  if (type == -22 || (rear && type == -25)) {
    // The axles of a guided bogie lie symmetric about its pivot.
    for (int32_t k = 1; k <= n; ++k) {
      // Pairs the first axle with the last, the second with the one before last and so on. With
      // the pivot at 10, axles at 9.4 and 10.6 give -0.6 + 0.6 = 0; a middle axle pairs with
      // itself and has to lie on the pivot.
      const double sum = (list.Axles[k].Offset.x - pivot) + (list.Axles[n + 1 - k].Offset.x - pivot);
      if (std::fabs(sum) > kSymmetryTolerance) return !Fails(kBogieNotSymmetric);
    }
  }
  return true;
}

// Runs after both ends are built, since either may have supplied MaxLinkedWheelAngle. A missing
// limit ends a tolerant build too.
bool UnitBuild::SecondarySteering() {
  if (!(unit_->SteeringOverrideFlags & kSecondarySteering)) return true;
  u_.MaxVirtualSecondarySteeringAngle = u_.MaxLinkedWheelAngle;
  u_.SecondarySteeringLtoLTime = unit_->SecondarySteeringLtoLTime / 1000.0;
  return u_.MaxLinkedWheelAngle != 0 || !Fails(kSecondaryLimitMissing, true);
}

// Needs the axles, whose first tyre and wheel count determine the default, and has to run before
// Couplings, which falls back on these heights. The front coupling goes by the front axles if
// there are some, else by the rear ones.
void UnitBuild::CouplingHeightDefaults() {
  auto height = [](int32_t category, int32_t type, int32_t over, const SpineAxle& axle) {
    return DefaultCouplingHeight(category, type, over, axle.TyreDiameter, axle.TotalWheels);
  };
  if (!frontDrawbar_ || !d_) {
    frontHeightDefault_ = u_.TotalAxlesFront > 0 || u_.TotalAxlesRear == 0
                              ? height(u_.AxleCategoryFront, u_.AxleTypeFront, 0, u_.FrontAxles[1])
                              : height(u_.AxleCategoryRear, u_.AxleTypeRear, 0, u_.RearAxles[1]);
    u_.FrontCouplingHeight = frontHeightDefault_;
  } else {
    drawbarHeightDefault_ = height(d_->AxleCategoryRear, d_->AxleTypeRear, 0, d_->RearAxles[1]);
    if (d_->FrontCouplingHeight == 0) d_->FrontCouplingHeight = drawbarHeightDefault_;
    // The drawbar is level: its two ends and the front coupling of the unit behind it share one
    // height. FrontCoupling keeps to this when it sets the height again.
    d_->RearCouplingHeight = d_->FrontCouplingHeight;
    u_.FrontCouplingHeight = d_->FrontCouplingHeight;
  }
  const bool rearAxles = u_.TotalAxlesRear > 0;
  // The coupling counts as lying over the axles up to a quarter of the tyre diameter behind the
  // last one. With that axle at 8.0 and a tyre of 1.0, a coupling at 8.2 is over them and one at
  // 8.3 is not.
  const double quarterTyre = rearAxles ? u_.RearAxles[1].TyreDiameter / 4 : 0;
  const int32_t over =
      quarterTyre + (rearAxles ? u_.MaxRearAxleOffset : u_.MaxFrontAxleOffset) >= u_.RearCouplingOffset ? 1 : 0;
  rearHeightDefault_ = rearAxles ? height(u_.AxleCategoryRear, u_.AxleTypeRear, over, u_.RearAxles[1])
                                 : height(u_.AxleCategoryFront, u_.AxleTypeFront, over, u_.FrontAxles[1]);
  u_.RearCouplingHeight = rearHeightDefault_;
}

// Compares a front coupling with the rear coupling of the unit ahead. A limit of 0 accepts equal
// heights alone; otherwise the slope counts in degrees. Heights 1.2 and 1.0 over a run of 4 slope
// by about 2.9 degrees, which passes a limit of 3 and fails one of 2.
bool UnitBuild::SlopeCheck(double height, double preceding, double run) {
  const double limit = settings_.MaxTrailerSlope;
  int32_t code = 0;
  if (limit == 0) {
    code = height > preceding ? kCouplingTooHigh : height < preceding ? kCouplingTooLow : 0;
  } else {
    const double slope = std::atan2(height - preceding, run) * kRadiansToDegrees;
    code = slope > limit ? kCouplingTooHigh : slope < -limit ? kCouplingTooLow : 0;
  }
  return code == 0 || !Fails(code);
}

bool UnitBuild::SteerableCoupling(ObjectMapEntry* couplingEntry, const Coupling& coupling, bool front) {
  // One unit steers the vehicle, by one part. The code tells whether the coupling at the other end
  // of this unit has taken the steering or something else has.
  if (vehicle_->SteeredSpineUnit >= 0) {
    const bool otherEnd = front ? u_.SteerableRearCoupling : u_.SteerableFrontCoupling;
    return !Fails(otherEnd ? kSteerableCouplingOtherEnd : kSteerableCouplingSteered);
  }
  if (unit_->General.TypeID != kTractor) return !Fails(kSteerableCouplingNotTractor);
  (front ? u_.SteerableFrontCoupling : u_.SteerableRearCoupling) = 1;
  vehicle_->SteeredSpineUnit = index_;
  u_.RearSteered = front ? 0 : 1;
  u_.PrimarySteering = front ? -2 : -5;
  u_.UserMaxLockAngle = Angle(coupling.Horizontal);
  if (front) {
    sPoint c{0, 0, 0};
    if (!DatumOffset(couplingEntry->ParentOMID, couplingEntry, u_, &c)) return false;
    if (unit_->DatumID == kFrontCouplingDatum) e_ = c.x;
  }
  return true;
}

bool UnitBuild::FrontCoupling(ObjectMapEntry* couplingEntry, const Coupling& coupling) {
  const double vertical =
      Angle(coupling.Vertical != 0 ? coupling.Vertical : DefaultCouplingArticAngle());
  // With a drawbar unit the coupling's height, vertical angle and articulation go to the drawbar;
  // this unit takes over just the height and keeps the articulation angle of the drawbar group.
  if (frontDrawbar_ && d_) {
    // The towing coupling belongs to the drawbar.
    const bool preceded = drawbarIndex_ > 0;
    d_->PhysicalFrontCoupling = 1;
    // A height taken from the preceding unit is read from its RearCouplingHeight, so that unit
    // must have been built before this one. The first unit has none ahead and uses its own entry.
    d_->FrontCouplingHeight = coupling.HeightAsPrecedingUnit && preceded ? units_[drawbarIndex_ - 1].RearCouplingHeight
                                                                         : couplingEntry->DistanceZ * f_;
    if (d_->FrontCouplingHeight == 0) d_->FrontCouplingHeight = drawbarHeightDefault_;
    // The drawbar's slope runs to its pivot.
    if (!coupling.HeightAsPrecedingUnit && preceded &&
        !SlopeCheck(d_->FrontCouplingHeight, units_[drawbarIndex_ - 1].RearCouplingHeight, d_->RearCouplingOffset))
      return false;
    d_->MaxVerticalArticulationAngle = vertical;
    d_->RearCouplingHeight = d_->FrontCouplingHeight;
    // The smaller of the two stored angles is picked first, as both are in library units, and then
    // converted.
    d_->MaxArticulationAngle = Angle(std::min(entry_->Horizontal, coupling.Horizontal));
    u_.FrontCouplingHeight = d_->FrontCouplingHeight;
  } else {
    const bool preceded = index_ > 0;
    u_.PhysicalFrontCoupling = 1;
    u_.FrontCouplingHeight = coupling.HeightAsPrecedingUnit && preceded ? units_[index_ - 1].RearCouplingHeight
                                                                        : couplingEntry->DistanceZ * f_;
    if (u_.FrontCouplingHeight == 0) u_.FrontCouplingHeight = frontHeightDefault_;
    if (!coupling.HeightAsPrecedingUnit && preceded &&
        !SlopeCheck(u_.FrontCouplingHeight, units_[index_ - 1].RearCouplingHeight, u_.MinRearAxleOffset))
      return false;
    u_.MaxVerticalArticulationAngle = vertical;
    u_.MaxArticulationAngle = std::min(u_.MaxArticulationAngle, Angle(coupling.Horizontal));
  }
  if (coupling.General.TypeID == kSteerableCoupling && !SteerableCoupling(couplingEntry, coupling, true))
    return false;
  // Capability -11 is accepted at both ends of a unit, -13 at the front alone and -12 at the rear
  // alone.
  if (coupling.Capability != -13 && coupling.Capability != -11 && Fails(kFrontCouplingCapability)) return false;
  return true;
}

bool UnitBuild::RearCouplingOf(ObjectMapEntry* couplingEntry, const Coupling& coupling) {
  u_.PhysicalRearCoupling = 1;
  u_.RearCouplingHeight = couplingEntry->DistanceZ * f_;
  sPoint c{0, 0, 0};
  if (!DatumOffset(couplingEntry->ParentOMID, couplingEntry, u_, &c)) return false;
  // With a drawbar group at the rear the coupling acts at the pivot of that group, so both axle
  // ends must have been built. The datum e_ still takes the coupling's own place.
  u_.RearCouplingOffset = IsDrawbar(u_.AxleTypeRear) ? u_.RearAxlePivotOffset : c.x;
  if (unit_->DatumID == kRearCouplingDatum) e_ = c.x;
  if (u_.RearCouplingHeight == 0) u_.RearCouplingHeight = rearHeightDefault_;
  if (coupling.General.TypeID == kSteerableCoupling && !SteerableCoupling(couplingEntry, coupling, false))
    return false;
  if (coupling.Capability != -12 && coupling.Capability != -11 && Fails(kRearCouplingCapability)) return false;
  return true;
}

// Takes one coupling per end, the first in child order; a tolerant build ignores further ones and
// those of an unknown position.
bool UnitBuild::Couplings() {
  int32_t fronts = 0;
  int32_t rears = 0;
  for (ObjectMapEntry* couplingEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdCoupling, nullptr);
       couplingEntry; couplingEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdCoupling, couplingEntry)) {
    const auto* coupling = MappedRecordAs<const Coupling>(library_, couplingEntry, kStructIdCoupling);
    if (!coupling) continue;
    if (coupling->Position == kFrontCoupling) {
      if (fronts++ > 0) {
        if (Fails(kSecondCoupling)) return false;
        continue;
      }
      if (!FrontCoupling(couplingEntry, *coupling)) return false;
    } else if (coupling->Position == kRearCoupling) {
      if (rears++ > 0) {
        if (Fails(kSecondCoupling)) return false;
        continue;
      }
      if (!RearCouplingOf(couplingEntry, *coupling)) return false;
    } else if (Fails(kCouplingPosition)) {
      return false;
    }
  }
  return true;
}

// A linked group needs a partner that is not fixed.
bool UnitBuild::LinkedPartners() {
  if (u_.VariableLinkedSteering != 1 && u_.VariableLinkedSteering != 2) return true;
  if (u_.PrimarySteering == -1) {
    if (IsFixed(u_.AxleTypeRear) && u_.TotalAxlesRear > 0) return !Fails(kLinkedToFixedRear);
  } else if (IsFixed(u_.AxleTypeFront) && u_.TotalAxlesFront > 0) {
    return !Fails(kLinkedToFixedFront);
  }
  return true;
}

// Checks that each end stands on something. The axles of the drawbar unit count with the front
// end, because they were moved there from this unit's front group.
bool UnitBuild::TyreContact() {
  struct End {
    bool TrailerEnd;
    bool AutoCalc;
    int32_t NoContact;
    int32_t AllSelfSteering;
  };
  auto check = [&](const End& end, std::initializer_list<std::pair<const SpineAxle*, int32_t>> lists) {
    if (end.TrailerEnd) return true;
    int32_t axles = 0;
    int32_t selfSteering = 0;
    double contact = 0;
    for (const auto& [first, count] : lists)
      for (int32_t k = 1; k <= count; ++k) {
        const SpineAxle& a = first[k];
        ++axles;
        if (a.Flags & kSelfSteering) ++selfSteering;
        // Tyre diameter times width stands for the contact, and a raised axle has none. The sum is
        // 0 when the axles are all raised or their tyres have no size; an end without axles
        // passes.
        if (!(a.Flags & kRaised)) contact += a.TyreDiameter * a.TyreWidth;
      }
    if (axles > 0 && contact == 0 && Fails(end.NoContact)) return false;
    // Matters just when the effective axle is calculated from the axles; with an offset given by
    // hand they are not needed for it.
    if (axles > 0 && selfSteering == axles && end.AutoCalc && Fails(end.AllSelfSteering)) return false;
    return true;
  };
  const int32_t drawbarAxles = d_ ? d_->TotalAxlesRear : 0;
  // Without a drawbar unit the count is 0, so the list put here is never read.
  const SpineAxle* drawbarList = d_ ? d_->RearAxles : u_.RearAxles;
  return check({frontTrailerEnd_, AutoFront(), kNoFrontTyreContact, kAllFrontSelfSteering},
               {{u_.FrontAxles, u_.TotalAxlesFront}, {drawbarList, drawbarAxles}}) &&
         check({rearTrailerEnd_, AutoRear(), kNoRearTyreContact, kAllRearSelfSteering},
               {{u_.RearAxles, u_.TotalAxlesRear}});
}

// ---------------------------------------------------------------------------
// Effective axles

// Where an end's group acts: the weighted mean of a fixed group, the
// outermost axle of an Ackerman or pendel group, the middle of the last
// tandem bogie, else the group's pivot.
double CalculatedOffset(const SpineUnit& u, bool front) {
  const int32_t type = front ? u.AxleTypeFront : u.AxleTypeRear;
  if (IsFixed(type)) return EffectiveAxleOffset(&u, front, 0, 0);
  if (type == -21 || type == -31) return front ? u.MinFrontAxleOffset : u.MaxRearAxleOffset;
  if (type == -30) {
    const SpineAxle& last = front ? u.FrontAxles[u.TotalAxlesFront] : u.RearAxles[u.TotalAxlesRear];
    // Half the length of the bogie, taken outwards from its offset: three axles 1.3 apart give
    // 1.3, so a rear bogie at 8.0 without a pivot offset acts at 9.3.
    const double half = (last.TotalBogieAxles - 1) * last.BogieAxleSpacing / 2;
    return last.Offset.x + last.BogiePivotOffset + (front ? -half : half);
  }
  return front ? u.FrontAxlePivotOffset : u.RearAxlePivotOffset;
}

// The parameter front says which axles are used, steeredPair which pair of offsets receives the
// result: the point that is steered or the point the unit turns about. The calculated offset is
// kept for the end in either case.
void UnitBuild::PairFrom(bool front, bool steeredPair) {
  const double calculated = CalculatedOffset(u_, front);
  (front ? u_.CalculatedEFAO : u_.CalculatedERAO) = calculated;
  double forwards = 0;
  double reverse = 0;
  if (front ? AutoFront() : AutoRear()) {
    forwards = calculated;
    reverse = EffectiveAxleOffset(&u_, front, 1, 0);
  } else {
    // An offset given by hand counts from the unit's reference datum and holds in both directions:
    // 6000 at factor 0.001 with the datum at 1.5 gives 7.5.
    forwards = reverse = (front ? unit_->EFAOffset : unit_->ERAOffset) * f_ + e_;
  }
  (steeredPair ? u_.EFSteeredAxleOffset : u_.EFAxleOffset) = forwards;
  (steeredPair ? u_.EFSteeredAxleOffsetReverse : u_.EFAxleOffsetReverse) = reverse;
}

// The front end becomes the steered point and the rear end the one turned about. Where the
// outermost axle is guided the range is 0; otherwise the pivot is, and the range is the spread of
// the axles: 1.0 and 2.6 give 1.6.
void UnitBuild::GuidedRule(bool front) {
  const int32_t type = front ? u_.AxleTypeFront : u_.AxleTypeRear;
  const bool outermost = type == -21 || type == -31 || type == -30 || type == -23;
  if (front) {
    const double x = outermost ? u_.MinFrontAxleOffset : u_.FrontAxlePivotOffset;
    u_.CalculatedEFAO = u_.FrontGuidOffset = u_.EFSteeredAxleOffset = u_.EFSteeredAxleOffsetReverse = x;
    u_.FrontGuidRange = outermost ? 0 : u_.MaxFrontAxleOffset - u_.MinFrontAxleOffset;
  } else {
    const double x = outermost ? u_.MaxRearAxleOffset : u_.RearAxlePivotOffset;
    u_.CalculatedERAO = u_.RearGuidOffset = u_.EFAxleOffset = u_.EFAxleOffsetReverse = x;
    u_.RearGuidRange = outermost ? 0 : u_.MaxRearAxleOffset - u_.MinRearAxleOffset;
  }
}

// A drawbar unit turns about its axles and is steered at its towing coupling.
void UnitBuild::DrawbarRule() {
  // Applies to the drawbar that took over the axles of this unit's front group. The rear type set
  // in FrontDrawbar leads to the weighted mean, separately for forwards and reverse.
  if (u_.AxleTypeFront != -25 || !d_) return;
  d_->CalculatedEFAO = 0;
  d_->CalculatedERAO = d_->EFAxleOffset = EffectiveAxleOffset(d_, 0, 0, 0);
  d_->EFSteeredAxleOffset = 0;
  d_->EFAxleOffsetReverse = EffectiveAxleOffset(d_, 0, 1, 0);
}

// Goes from the most definite case down: a fixed end is what the unit turns about and the other
// end steers; with linked steering PrimarySteering decides; what remains is treated as guided at
// both ends.
bool UnitBuild::SteeredUnitAxles() {
  const bool frontFixed = IsFixed(u_.AxleTypeFront);
  const bool rearFixed = IsFixed(u_.AxleTypeRear);
  const bool steerable = u_.SteerableFrontCoupling || u_.SteerableRearCoupling;
  // A tram unit may have two fixed groups and goes on with the next case. For another unit a
  // tolerant build leaves the effective offsets as they are.
  if (frontFixed && rearFixed && u_.UnitType != kTramUnit)
    return !Fails(steerable ? kFixedWithSteerableCoupling : kBothGroupsFixed);
  if (rearFixed) {
    // Steered through its front coupling, the unit is steered at 0, the spine datum; through the
    // rear one, at RearCouplingOffset.
    if (u_.SteerableFrontCoupling)
      u_.EFSteeredAxleOffset = u_.EFSteeredAxleOffsetReverse = 0;
    else
      PairFrom(true, true);
    PairFrom(false, false);
    return true;
  }
  if (frontFixed) {
    if (u_.SteerableRearCoupling)
      u_.EFSteeredAxleOffset = u_.EFSteeredAxleOffsetReverse = u_.RearCouplingOffset;
    else
      PairFrom(false, true);
    PairFrom(true, false);
    return true;
  }
  if (u_.VariableLinkedSteering == 1 || u_.VariableLinkedSteering == 2) {
    switch (u_.PrimarySteering) {
      case -1:
        PairFrom(true, true);
        PairFrom(false, false);
        break;
      case -4:
        PairFrom(false, true);
        PairFrom(true, false);
        break;
      case -2:
        u_.EFSteeredAxleOffset = 0;
        u_.CalculatedEFAO = 0;
        PairFrom(false, false);
        break;
      case -5:
        u_.EFSteeredAxleOffset = u_.CalculatedERAO = u_.RearCouplingOffset;
        PairFrom(true, false);
        break;
      default:
        break;
    }
    return true;
  }
  // Guided at both ends.
  GuidedRule(true);
  GuidedRule(false);
  struct End {
    int32_t Axles;
    int32_t Classification;
    int32_t Steerable;
  };
  // The rule has been applied by now, so a tolerant build has offsets to go on with whatever this
  // check finds.
  for (const End& end : {End{u_.TotalAxlesFront, u_.AxleClassificationFront, u_.SteerableFrontCoupling},
                         End{u_.TotalAxlesRear, u_.AxleClassificationRear, u_.SteerableRearCoupling}}) {
    if (end.Axles == 0) {
      // An end steered through its coupling still has no guided group to
      // carry it there.
      if (Fails(end.Steerable ? kGroupsNotGuided : kSteeredEndWithoutAxles)) return false;
    } else if (end.Classification != kGuided && Fails(kGroupsNotGuided)) {
      return false;
    }
  }
  return true;
}

// A towed unit is as a rule led at its front, at offset 0, and turns about its fixed rear axles;
// the other branches cover units that have none, that are linked, or that are guided at both ends.
bool UnitBuild::TrailingUnitAxles() {
  const bool frontFixed = IsFixed(u_.AxleTypeFront);
  const bool rearFixed = IsFixed(u_.AxleTypeRear);
  const bool tram = u_.UnitType == kTramUnit;
  if (u_.TotalAxlesFront + u_.TotalAxlesRear == 0) {
    // A towbar runs from its front coupling at 0 to its rear coupling and takes these as its two
    // effective points. Suspended and tram units may go without axles, and their offsets are left
    // alone.
    if (u_.UnitType == kTowbar) {
      u_.EFAxleOffset = u_.RearCouplingOffset;
      u_.EFSteeredAxleOffset = 0;
      return true;
    }
    if (u_.UnitType == kSuspendedUnit || tram) return true;
    return !Fails(kNoAxles);
  }
  if (u_.VariableLinkedSteering == 1 || u_.VariableLinkedSteering == 2 ||
      (unit_->SteeringOverrideFlags & kSecondarySteering)) {
    // No front axles here includes a front drawbar whose axles were handed to the drawbar unit;
    // the unit is then steered at 0, its pivot or coupling.
    if (u_.TotalAxlesFront == 0) {
      u_.CalculatedEFAO = 0;
      u_.EFSteeredAxleOffset = 0;
    } else if (u_.PrimarySteering == -1) {
      PairFrom(true, true);
    } else if (u_.PrimarySteering == -4) {
      PairFrom(true, false);
    }
    if (u_.TotalAxlesRear == 0)
      u_.CalculatedERAO = u_.EFSteeredAxleOffset = u_.RearCouplingOffset;
    else
      PairFrom(false, u_.PrimarySteering == -4);
    DrawbarRule();
    return true;
  }
  if (frontFixed && rearFixed && !tram) return !Fails(kBothGroupsFixed);
  if (frontFixed && !tram) {
    PairFrom(true, false);
    // With its front axles fixed the unit turns about them, and the steered point moves to the
    // rear: to the coupling if there is one, else to the pivot of the rear group.
    const double x = u_.PhysicalRearCoupling ? u_.RearCouplingOffset : u_.RearAxlePivotOffset;
    u_.CalculatedERAO = u_.EFSteeredAxleOffset = u_.EFSteeredAxleOffsetReverse = x;
    return true;
  }
  if (rearFixed && !tram) {
    PairFrom(false, false);
    u_.EFSteeredAxleOffset = 0;
    u_.CalculatedEFAO = 0;
    DrawbarRule();
    return true;
  }
  // An end without axles does not count against the rule, so a unit guided at one end and carried
  // by its neighbour at the other passes.
  const bool frontNotGuided = u_.TotalAxlesFront > 0 && u_.AxleClassificationFront != kGuided;
  const bool rearNotGuided = u_.TotalAxlesRear > 0 && u_.AxleClassificationRear != kGuided;
  if ((frontNotGuided || rearNotGuided) && Fails(kGroupsNotGuided)) return false;
  GuidedRule(true);
  GuidedRule(false);
  return true;
}

bool UnitBuild::EffectiveAxles() { return Steered() ? SteeredUnitAxles() : TrailingUnitAxles(); }

void UnitBuild::ManualLinkageOverride() {
  // Besides the bits named above, 2 turns the override on forwards and 8 in reverse; 4 and 16 say
  // that the speed limit of that direction is taken from the record.
  const int32_t flags = unit_->SteeringOverrideFlags;
  u_.ForwardsLinkageOverrideMaxSpeed = u_.ReverseLinkageOverrideMaxSpeed = 0;
  u_.LinkageOverrideMinECO = u_.LinkageOverrideMaxECO = 0;
  if (!(flags & kManualLinkage)) return;
  // -1.0: the override applies at any speed.
  if (flags & 2) u_.ForwardsLinkageOverrideMaxSpeed = (flags & 4) ? unit_->MaxFwdManualLinkageSpeed : -1.0;
  if (flags & 8) u_.ReverseLinkageOverrideMaxSpeed = (flags & 16) ? unit_->MaxRevManualLinkageSpeed : -1.0;
  if (u_.ForwardsLinkageOverrideMaxSpeed == 0 && u_.ReverseLinkageOverrideMaxSpeed == 0) return;
  const double low = unit_->MinManualLinkage / 1000.0;
  const double high = unit_->MaxManualLinkage / 1000.0;
  // The record may hold the two proportions in either order: 800 and -500 give -0.5 to 0.8.
  u_.LinkageOverrideMinECO = std::min(low, high);
  u_.LinkageOverrideMaxECO = std::max(low, high);
}

const Vehicle* UnitBuild::VehicleRecord() const {
  const ObjectMapEntry* vehicleEntry =
      vehicle_->VehicleEntry ? vehicle_->VehicleEntry : FindObjectMapStruct(library_, entry_->ParentOMID);
  return MappedRecordAs<const Vehicle>(library_, vehicleEntry, kStructIdVehicle);
}

bool UnitBuild::SteeringAndRadii() {
  const bool steeredAxles = (u_.TotalAxlesFront > 0 && u_.AxleClassificationFront != kGuided) ||
                            (u_.TotalAxlesRear > 0 && u_.AxleClassificationRear != kGuided);
  // A towed unit, or one with guided axles alone, has no lock angle to work out; it just has to be
  // able to turn at its greatest articulation.
  if (!Steered() || !steeredAxles) {
    double cutin = 0;
    if (CutinOffset(&u_, 0, nullptr, 0, &cutin, u_.MaxArticulationAngle, 1) != 1 && Fails(kCannotTurn)) return false;
    return true;
  }
  const bool enabled = tolerant_;
  ObjectMapEntry* vehicleEntry = vehicle_->VehicleEntry;
  // The nose of the steered unit.
  const Vehicle* vehicle = VehicleRecord();
  const bool aircraft = vehicle && vehicle->General.TypeID == kAircraftVehicle;
  if (aircraft || (u_.PrimarySteering != -1 && u_.PrimarySteering != -4)) {
    // With the steered point at 1.0 and the effective axle at 6.0 the nose is -1.875. Units
    // steered by their axles use the widest track among those axles instead.
    u_.EFNoseLength = -0.375 * std::fabs(u_.EFSteeredAxleOffset - u_.EFAxleOffset);
  } else {
    const bool front = u_.PrimarySteering == -1;
    const SpineAxle* axles = front ? u_.FrontAxles : u_.RearAxles;
    const int32_t count = front ? u_.ActiveAxlesFront : u_.ActiveAxlesRear;
    double widest = 0;
    for (int32_t k = 1; k <= count && k < kSpineAxleSlots; ++k) widest = std::max(widest, axles[k].Track);
    u_.EFNoseLength = -widest;
  }
  u_.AutoCalcSteering = unit_->AutoCalcSteering;
  u_.AutoCalcType = unit_->AutoCalcType;
  if (u_.AutoCalcSteering) {
    if (u_.AutoCalcType == -1) {
      u_.TurnRadius = unit_->KerbTurnRadius * f_;
      u_.TurnBasis = unit_->KerbTurnBasis;
      u_.TurnSpeed = unit_->KerbTurnSpeed;
      // The quoted radius is recorded as it is given; for that reason the calculated value of the
      // same kind is not written over it further down.
      SetVehicleProperty(enabled, vehicleEntry, 12, 3, unit_->KerbTurnRadius, 0, nullptr);
    } else if (u_.AutoCalcType == -2) {
      u_.TurnRadius = unit_->WallTurnRadius * f_;
      u_.TurnBasis = unit_->WallTurnBasis;
      u_.TurnSpeed = unit_->WallTurnSpeed;
      SetVehicleProperty(enabled, vehicleEntry, 11, 3, unit_->WallTurnRadius, 0, nullptr);
    }
  }
  double radius = 0;
  double virtualAngle = 0;
  // Needs the effective offsets and, for a quoted turn, the TurnRadius and TurnBasis set above.
  // Its status is tested after the properties have been written, so a tolerant build still shows
  // what could be found.
  const int32_t limits = CalculateUnitSteeringLimits(library_, &u_, f_, u_.TurnSpeed, nullptr, &radius, &virtualAngle);
  // CalculateUnitSteeringLimits leaves radians in these two fields; from here on they are in
  // library angle units. A further call of it would put radians back.
  u_.CalculatedMaxWheelAngle *= kLibraryAngleUnitsPerRadian;
  u_.CalculatedMaxVirtualWheelAngle *= kLibraryAngleUnitsPerRadian;
  if (radius > 0)
    SetVehicleProperty(enabled, vehicleEntry, 13, 6,
                       u_.AutoCalcSteering ? u_.CalculatedMaxVirtualWheelAngle
                                           : virtualAngle * kLibraryAngleUnitsPerRadian,
                       0, nullptr);
  else
    SetVehicleProperty(enabled, vehicleEntry, 13, 1, 0, 0, u"n/a");
  // A radius that stays below 0 means there is none, and its property then reads n/a. The others
  // go back to library units by dividing by f_.
  double kerb = -1;
  double wall = -1;
  GetVehicleTurnRadii(nullptr, nullptr, library_, &u_, f_, radius, &kerb, nullptr, &wall, nullptr);
  u_.CalculatedKerbToKerbRadius = kerb;
  u_.CalculatedWallToWallRadius = wall;
  auto radiusProperty = [&](int16_t id, double value) {
    if (value < 0)
      SetVehicleProperty(enabled, vehicleEntry, id, 1, 0, 0, u"n/a");
    else
      SetVehicleProperty(enabled, vehicleEntry, id, 3, value / f_, 0, nullptr);
  };
  if (!(u_.AutoCalcSteering && u_.AutoCalcType == -2)) radiusProperty(11, wall);
  if (!(u_.AutoCalcSteering && u_.AutoCalcType == -1)) radiusProperty(12, kerb);
  if (limits != 1 && Fails(limits)) return false;
  if ((u_.LtoLTime[kForwards] == 0 || u_.LtoLTime[kReverse] == 0) && Fails(kNoLockToLockTime)) return false;
  return true;
}

bool UnitBuild::DriverPosition() {
  if (!Steered()) return true;
  const int32_t datumID = unit_->DatumID;
  // The datum may name a part that this unit does not have; looking it up is then skipped.
  const bool lacking = (datumID == kFrontCouplingDatum && !u_.PhysicalFrontCoupling) ||
                       (datumID == kRearCouplingDatum && !u_.PhysicalRearCoupling) ||
                       (datumID == kFrontAxleDatum && u_.TotalAxlesFront == 0) ||
                       (datumID == kRearAxleDatum && u_.TotalAxlesRear == 0);
  const ObjectMapEntry* datum =
      lacking ? nullptr : FindObjectMapStruct(library_, GetReferenceDatumOMID(library_, entry_, datumID));
  // Without its datum part a tolerant build measures the driver from the
  // spine datum.
  sPoint q{0, 0, 0};
  if (!datum) {
    if (Fails(kDatumBroken)) return false;
  } else if (!DatumOffset(u_.UnitOMID, datum, u_, &q)) {
    return false;
  }
  // The default eye point is placed by the first spine unit of the vehicle
  // it is given: this unit.
  sPoint eye{0, 0, 0};
  if (index_ == 0) {
    CalculateDefaultDriverPosition(entry_, vehicle_, &eye);
  } else {
    // The units of a vehicle lie directly behind its header, which the assertion below secures for
    // this pair. The driver position can so be worked out on a copy with this unit as the first,
    // without touching the real vehicle.
    struct OneUnit {
      SpineVehicle Vehicle;
      SpineUnit Unit;
    };
    static_assert(offsetof(OneUnit, Unit) == sizeof(SpineVehicle));
    auto view = std::make_unique<OneUnit>();
    view->Vehicle = *vehicle_;
    view->Vehicle.NumberOfSpines = 1;
    view->Unit = u_;
    CalculateDefaultDriverPosition(entry_, &view->Vehicle, &eye);
  }
  // Each coordinate falls back on the default eye point by itself when the record holds 0. A
  // stored 2500 at factor 0.001 with the datum at 1.2 gives 3.7.
  vehicle_->PilotOffsetX = (unit_->DistanceX != 0 ? unit_->DistanceX : eye.x) * f_ + q.x;
  vehicle_->PilotOffsetY = (unit_->DistanceY != 0 ? unit_->DistanceY : eye.y) * f_ + q.y;
  vehicle_->PilotOffsetZ = (unit_->DistanceZ != 0 ? unit_->DistanceZ : eye.z) * f_ + q.z;
  // The sideways offset holds for left-hand traffic; under another convention the driver moves to
  // the other side of the centre line.
  if ((unit_->Flags & kDriverFollowsDrivingSide) && convention_ != kLeftHandTraffic)
    vehicle_->PilotOffsetY = -vehicle_->PilotOffsetY;
  SetVehicleProperty(tolerant_, vehicle_->VehicleEntry, 22, 3, vehicle_->PilotOffsetX / f_,
                     unit_->DistanceX == 0 ? 1 : 0, nullptr);
  SetVehicleProperty(tolerant_, vehicle_->VehicleEntry, 23, 3, vehicle_->PilotOffsetY / f_,
                     unit_->DistanceY == 0 ? 1 : 0, nullptr);
  return true;
}

bool UnitBuild::GuidedOrder() {
  bool steered = false;
  // Two passes give front before rear whatever the order of the children. Guided followed by
  // steered is accepted, the reverse is not; fixed groups count with the steered ones here.
  for (int32_t position : {kFrontGroup, kRearGroup})
    for (ObjectMapEntry* groupEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdAxleGroup, nullptr);
         groupEntry; groupEntry = GetNextOrderedChild(library_, entry_, 1, kStructIdAxleGroup, groupEntry)) {
      const auto* group = MappedRecordAs<const AxleGroup>(library_, groupEntry, kStructIdAxleGroup);
      if (!group || group->Position != position) continue;
      if (group->General.ClassificationID != kGuided)
        steered = true;
      else if (steered && Fails(kGuidedAfterSteered))
        return false;
    }
  return true;
}

bool UnitBuild::Wheels() {
  for (const auto& [axles, count] : {std::pair{u_.FrontAxles, u_.TotalAxlesFront}, {u_.RearAxles, u_.TotalAxlesRear}})
    for (int32_t k = 1; k <= count; ++k) {
      const SpineAxle& a = axles[k];
      // A single wheel fills the whole track, so the two widths must be equal. Several need only
      // fit: four tyres of 0.3 take 1.2 and pass with a track of 2.5.
      if (a.TotalWheels == 1) {
        if (a.TyreWidth != a.Track && Fails(kSingleWheelNotTrack)) return false;
      } else if (a.TotalWheels * a.TyreWidth > a.Track && Fails(kWheelsWiderThanTrack)) {
        return false;
      }
    }
  return true;
}

// The steps build on one another: axles, then couplings, effective axles, extents, and last the
// steering limits and radii. It returns 1, or the code of the check that ended the build; fields
// filled up to then stay filled.
int32_t UnitBuild::Run() {
  unit_ = MappedRecordAs<const Unit>(library_, entry_, kStructIdUnit);
  if (!unit_) return -1;
  Start();
  // The front must come first. Its drawbar shifts the positions of everything that follows, and
  // the rear group looks at the linkages and the steering that the front has claimed.
  if (!AxleGroups(true) || !AxleGroups(false) || !SecondarySteering()) return status_;
  if (u_.TotalAxlesFront > 0 && u_.TotalAxlesRear > 0 && u_.FrontAxles[1].Offset.x > u_.RearAxles[1].Offset.x &&
      Fails(kFrontAxleBehindRear))
    return status_;
  u_.LtoLTime[kForwards] = unit_->LockToLockTimeFwd / 1000.0;
  u_.LtoLTime[kReverse] = unit_->LockToLockTimeRev / 1000.0;
  if (Steered()) {
    SetVehicleProperty(tolerant_, vehicle_->VehicleEntry, 9, 4, unit_->LockToLockTimeFwd, 0, nullptr);
    SetVehicleProperty(tolerant_, vehicle_->VehicleEntry, 10, 4, unit_->LockToLockTimeRev, 0, nullptr);
  }
  CouplingHeightDefaults();
  if (!Couplings()) return status_;
  u_.DefaultBodyAmountAboveCoupling = unit_->OverallHeight == 0 ? 1 : 0;
  // The amounts are measured from the front coupling, so its final height is needed: an overall
  // height of 4.0 with the coupling at 1.2 leaves 2.8 above it. A height of 0 in the record is
  // marked as default instead.
  if (unit_->OverallHeight != 0) u_.BodyAmountAboveCoupling = unit_->OverallHeight * f_ - u_.FrontCouplingHeight;
  u_.DefaultBodyAmountBelowCoupling = unit_->GroundClearance == 0 ? 1 : 0;
  if (unit_->GroundClearance != 0) u_.BodyAmountBelowCoupling = u_.FrontCouplingHeight - unit_->GroundClearance * f_;
  u_.MaxVirtualSteeringAngle = Angle(unit_->MaxVirtualSteeringAngle);
  if (!LinkedPartners() || !TyreContact() || !EffectiveAxles()) return status_;
  ManualLinkageOverride();
  const int32_t type = u_.UnitType;
  if (type != kSuspendedUnit && type != kTowbar && type != kTramUnit &&
      std::fabs(u_.EFAxleOffset - u_.EFSteeredAxleOffset) < kShortestWheelbase * f_ && Fails(kShortWheelbase))
    return status_;
  // Turns the calculated offsets into distances from the reference datum, as the record's own are.
  // Nothing that needs them from the spine datum may follow.
  u_.CalculatedEFAO -= e_;
  u_.CalculatedERAO -= e_;
  if (u_.VariableLinkedSteering == 2 && u_.TotalLinkages != 0) {
    if (u_.RearSteered == 1 && !AutoFront() && Fails(kFrontLinkagesNotTaken)) return status_;
    if (u_.RearSteered == 0 && !AutoRear() && Fails(kRearLinkagesNotTaken)) return status_;
  }
  // Comes after the couplings, since a tractor may be steered through one of them as well as by
  // its axles.
  if (unit_->General.TypeID == kTractor && vehicle_->SteeredSpineUnit < 0 && Fails(kTractorNotSteered))
    return status_;
  CalculateSpineUnitBodyExtents(library_, &u_, f_);
  if (d_) CalculateSpineUnitBodyExtents(library_, d_, f_);
  if (!SteeringAndRadii()) return status_;
  // These axles belong to the drawbar. If there was no drawbar unit to take them they were kept
  // here for the steps above and are now dropped, so the checks below do not see them.
  if (u_.AxleTypeFront == -25) u_.TotalAxlesFront = 0;
  if (!DriverPosition() || !GuidedOrder() || !Wheels()) return status_;
  return 1;
}

// Weight of an axle in the mean of its end.
double AxleWeight(const SpineAxle& a, int32_t type, bool reverse) {
  // Four tyres of 0.3 with a friction factor of 0.5 weigh 0.6. The factor counts just in the
  // direction its flag names; in the other one the axle has full weight.
  double g = 1;
  if (a.Flags & kRaised)
    g = 0;
  else if ((a.Flags & kSelfSteering) && (a.Flags & (reverse ? kFrictionReverse : kFrictionForwards)))
    g = a.FrictionFactor;
  double weight = a.TotalWheels * a.TyreWidth * g;
  if (type == -31) weight *= a.TotalSubaxles;
  return weight;
}

}  // namespace

int32_t BuildSpineUnit(const SpineBuildSettings& settings, LibraryFileDetails* library, SpineVehicle* vehicle,
                       int32_t drawbarIndex, int32_t unitIndex, ObjectMapEntry* unitEntry, int32_t tolerant,
                       int32_t drivingConvention) {
  // Both indices count from 1, a drawbarIndex of 0 means none, and the drawbar must be another
  // unit than the one built. Bad arguments give -1 before anything is written.
  if (!library || !vehicle || !unitEntry || unitIndex < 1 || unitIndex > vehicle->NumberOfSpines ||
      drawbarIndex < 0 || drawbarIndex > vehicle->NumberOfSpines || drawbarIndex == unitIndex)
    return -1;
  return UnitBuild(settings, library, vehicle, drawbarIndex, unitIndex, unitEntry, tolerant, drivingConvention).Run();
}

int32_t BuildSpineUnit(LibraryFileDetails* library, SpineVehicle* vehicle, int32_t drawbarIndex, int32_t unitIndex,
                       ObjectMapEntry* unitEntry, int32_t tolerant, int32_t drivingConvention) {
  return BuildSpineUnit(CurrentSpineBuildSettings(), library, vehicle, drawbarIndex, unitIndex, unitEntry, tolerant,
                        drivingConvention);
}

double EffectiveAxleOffset(const SpineUnit* unit, int32_t front, int32_t reverse, int32_t anyType) {
  if (!unit) return 0;
  const SpineUnit& u = *unit;
  const int32_t type = front ? u.AxleTypeFront : u.AxleTypeRear;
  // Other types act at their outermost axle unless the caller asks for the mean of whatever type
  // there is.
  if (!anyType && !IsFixed(type)) return front ? u.MinFrontAxleOffset : u.MaxRearAxleOffset;
  const SpineAxle* axles = front ? u.FrontAxles : u.RearAxles;
  const int32_t count = std::min(front ? u.TotalAxlesFront : u.TotalAxlesRear, kMostAxles);
  double weights = 0;
  double moments = 0;
  for (int32_t k = 1; k <= count; ++k) {
    const double w = AxleWeight(axles[k], type, reverse != 0);
    weights += w;
    moments += w * axles[k].Offset.x;
  }
  // Axles at 6.0 and 7.2 with weights 1.2 and 0.6 give 11.52 / 1.8 = 6.4, nearer the heavier one.
  // If no axle carries weight the offset is 0.
  return weights > 0 ? moments / weights : 0;
}

int32_t CalculateUnitSteeringLimits(LibraryFileDetails* library, SpineUnit* unit, double factor, double speed,
                                    double* cutinOut, double* radiusOut, double* angleOut) {
  if (!unit) return -1;
  SpineUnit& u = *unit;
  // Lies below every possible angle, so the first axle tested replaces it.
  constexpr double kUnset = -1e38;
  // From here on e is the steered point, k the cut-in offset, l the distance from the unit to the
  // turn centre, a the virtual steering angle, c the wheel angle and d the radius. Angles are in
  // radians.
  const double e = speed >= 0 ? u.EFSteeredAxleOffset : u.EFSteeredAxleOffsetReverse;
  double c = kUnset;
  double d = kUnset;
  double a = 0;
  // The steered group.
  const bool rear = u.RearSteered == 1;
  const int32_t type = rear ? u.AxleTypeRear : u.AxleTypeFront;
  const SpineAxle* axles = rear ? u.RearAxles : u.FrontAxles;
  const int32_t count = std::min(rear ? u.TotalAxlesRear : u.TotalAxlesFront, kMostAxles);
  const double pivot = rear ? u.RearAxlePivotOffset : u.FrontAxlePivotOffset;
  const bool turningWheels = type == -21 || type == -32 || type == -31;
  const bool pivoting = type == -26 || type == -25 || type == -22;
  const bool throughCoupling = u.PrimarySteering == -2 || u.PrimarySteering == -5;
  // A steerable coupling turns as a whole, so its lock is the wheel angle and the virtual angle at
  // once. With the cut-in offset 5 behind the coupling and a lock of 30 degrees the radius is 5 /
  // 0.5 = 10.
  auto couplingLimits = [&](double k) {
    c = a = u.UserMaxLockAngle;
    d = std::fabs(k - (u.PrimarySteering == -5 ? u.RearCouplingOffset : 0)) / std::sin(c);
  };

  if (!u.AutoCalcSteering) {
    // From the unit's maximum virtual steering angle.
    a = u.MaxVirtualSteeringAngle;
    double k = 0;
    CutinOffset(&u, u.TurnSpeed, nullptr, 0, &k, a, 1);
    if (throughCoupling) {
      couplingLimits(k);
    } else if (a != 0) {
      const double l = k / std::tan(a);
      if (turningWheels) {
        for (int32_t j = 1; j <= count; ++j) {
          const double x = axles[j].Offset.x;
          // The wheel on the inside of the turn lies nearer the centre and needs the greater
          // angle. With k 5, an axle at 0, l 10 and a track of 2 it turns by atan(5/9), about 29
          // degrees, where the middle needs 26.6.
          const double across = l - GetEffectiveSpineAxleTrack(&axles[j]) / 2;
          if (across == 0) continue;
          const double t = std::atan2(std::fabs(k - x), across);
          if (t > c) {
            c = t;
            d = std::sqrt((k - x) * (k - x) + l * l);
          }
        }
      } else if (pivoting) {
        const double h = std::fabs(k - pivot);
        const double along = a > 0 ? h / std::tan(a) : 0;
        d = std::sqrt(h * h + along * along);
        c = a;
      } else if (IsFixed(type)) {
        // Leaves the radius and angle of the caller untouched, so they must be set beforehand;
        // SteeringAndRadii starts them at 0 and then shows n/a.
        if (!rear) return 1;
      } else {
        c = a;
      }
    }
  } else if (u.AutoCalcType == -1 || u.AutoCalcType == -2) {
    // From the kerb-to-kerb or wall-to-wall radius.
    double k = 0;
    double l = 0;
    // Finds k and l for the quoted radius, kerb or wall, with a flag for a basis of -3. Its
    // failure code is passed straight on.
    const int32_t solved =
        SolveUnitTurnCircle(library, &u, factor, speed, u.AutoCalcType == -2 ? 1 : 0, u.TurnBasis == -3 ? 1 : 0,
                            TurnCircleOuter, u.TurnRadius, nullptr, nullptr, &k, &l);
    if (solved != 1) return solved;
    a = std::atan2(std::fabs(k - e), l);
    if (turningWheels) {
      for (int32_t j = 1; j <= count; ++j) {
        const double x = axles[j].Offset.x;
        const double across = l - GetEffectiveSpineAxleTrack(&axles[j]) / 2;
        if (across == 0) return kCannotTurn;
        const double t = std::atan2(std::fabs(k - x), across);
        if (t > c) {
          c = t;
          d = std::sqrt(l * l + (k - x) * (k - x));
        }
      }
    } else if (pivoting) {
      for (int32_t j = 1; j <= count; ++j) {
        const double along = pivot - axles[j].Offset.x;
        const double r = std::sqrt(l * l - along * along) - axles[j].Track / 2;
        if (j == 1 || r < d) d = r;
      }
    } else if (!IsFixed(type)) {
      c = a;
    }
  } else if (u.AutoCalcType == -3) {
    // From the wheels' lock angle: the cut-in offset moves with the angle.
    double k = 0;
    CutinOffset(&u, u.TurnSpeed, nullptr, 0, &k, 0, 1);
    if (throughCoupling) {
      couplingLimits(k);
    } else {
      // The cut-in offset depends on the steering angle, and the angle on the offset, so the two
      // are improved in turn, starting from the offset at angle 0, until the offset moves by no
      // more than a millionth. If 100 passes do not settle it, the unit cannot turn.
      constexpr int32_t kMostPasses = 100;
      for (int32_t pass = 1;; ++pass) {
        const double lock = u.UserMaxLockAngle;
        if (!(lock > 0)) return kSecondaryLimitMissing;
        double reach = kUnset;
        if (turningWheels) {
          for (int32_t j = 1; j <= count; ++j) {
            const double h = std::fabs(k - axles[j].Offset.x);
            // The inner wheel at its lock fixes the turn centre, and the middle of the axle is
            // half a track further away: h 5, a lock of 45 degrees and a track of 2 give 6. The
            // axle with the greatest distance reaches its lock first and decides.
            const double across = GetEffectiveSpineAxleTrack(&axles[j]) / 2 + h / std::tan(lock);
            if (across > reach) {
              reach = across;
              d = std::sqrt(across * across + h * h);
            }
          }
        } else if (pivoting) {
          const double m = std::fabs(k - pivot);
          reach = m / std::tan(lock);
          d = std::sqrt(m * m + reach * reach);
        } else {
          return -1;
        }
        a = reach > 0 ? std::atan2(std::fabs(k - e), reach) : 0;
        c = lock;
        double next = 0;
        if (CutinOffset(&u, u.TurnSpeed, nullptr, 0, &next, a, 1) != 1) return kCannotTurn;
        if (std::fabs(next - k) <= std::fabs(k) * 0.000001) break;
        if (pass == kMostPasses) return kCannotTurn;
        k = next;
      }
    }
  } else {
    // Another calculation type gives no angle, and the test for c being 0 below then reports that
    // the unit cannot turn.
    c = a = d = 0;
  }

  u.CalculatedMaxWheelAngle = c;
  // An articulation limit of 0 means no limit. An angle exactly at the limit also counts as
  // limited.
  auto limitByArticulation = [&]() {
    const bool limited = u.MaxArticulationAngle != 0 && a >= u.MaxArticulationAngle;
    if (limited) a = u.MaxArticulationAngle;
    u.SteeringLimitedByOtherFactors = limited ? 1 : 0;
  };
  if (u.AutoCalcSteering) {
    limitByArticulation();
    if (c == 0) return kCannotTurn;
    if (c > kHalfPi) return kWheelAngleAboveRight;
    u.CalculatedMaxVirtualWheelAngle = a;
  } else {
    // Here the angle comes from the user and not from a calculation, so the checks apply to the
    // stored value, and CalculatedMaxVirtualWheelAngle is not written.
    a = u.MaxVirtualSteeringAngle;
    limitByArticulation();
    if (a == 0) return kNoVirtualAngle;
    if (a > kHalfPi) return kVirtualAngleAboveRight;
  }
  // Worked out again for the final angle, which the articulation limit may have reduced, and for
  // the caller's speed.
  CutinOffset(&u, speed, nullptr, 0, cutinOut, a, 1);
  if (radiusOut) *radiusOut = d;
  if (angleOut) *angleOut = a;
  if (a == 0) return kCannotTurn;
  if (a > kHalfPi) return kVirtualAngleAboveRight;
  return 1;
}
