// The spine vehicle of a library vehicle: the vehicle build with its checks
// across units, the one-unit test vehicle, the vehicle's computed
// properties, and the small operations around the record.
#include "drv/DRV_SPINEVH.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "SystemSettings.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Reference.h"
#include "platform/clock.h"

namespace {

// BuildSpineVehicle turns a library vehicle's units into one allocated SpineVehicle that holds an
// array of spine units. It surveys the units to size the block, builds them front to back through
// BuildSpineUnit with VehicleChecks after each, then tests the joints and lays the units out to
// measure them. Status 1 means good, and any other status cuts the remaining checks short. With
// the explorer flag set, results are also filed in the vehicle record through SetVehicleProperty.
// ValidateSpineVehicle and GetVehicleCapabilities build a spine only to read the outcome, then
// release it with DropSpineVehicle, as must whoever receives one through output.
constexpr char kSource[] = "..\\drv\\DRV_SPINEVH";

constexpr int32_t kTractor = -1;
constexpr int32_t kTramVehicle = -18;
constexpr int32_t kFrontGroup = -1;
constexpr int32_t kRearGroup = -2;
constexpr int32_t kRearCouplingPosition = -3;
constexpr int32_t kGuided = -1;
constexpr int32_t kGenericCoupling = -1;
constexpr int32_t kSecondarySteering = 0x20;
constexpr double kDefaultLastCouplingOffset = 1000;  // library units behind the datum

// Property ids of a vehicle's Properties table and their value kinds.
namespace property {
constexpr int16_t kOverallWidth = 1, kOverallLength = 2, kTractorFrontAxles = 3, kTractorRearAxles = 4,
                  kTractorAxles = 5, kUnused = 6, kMostAxlesInTrailerGroup = 7, kMostAxlesOnTrailer = 8,
                  kLongestAxleGap = 14, kLongestAxleSpread = 15, kUnits = 16, kVehicleType = 17,
                  kVehicleCategory = 18, kVehicleClassification = 19, kWidestFrontTrack = 20,
                  kWidestRearTrack = 21;
constexpr int16_t kNamed = 1, kCount = 2, kLength = 3;
}  // namespace property

constexpr int32_t kLastPropertySlot = kVehiclePropertySlots - 1;  // the table always ends free

// The first front drawbar group of a unit, whatever its status: it reserves
// the drawbar unit in front of the unit.
bool HasFrontDrawbar(LibraryFileDetails* library, ObjectMapEntry* unitEntry) {
  bool found = false;
  ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* child) {
    const auto* group = MappedRecordAs<const AxleGroup>(library, child, kStructIdAxleGroup);
    if (group && group->Position == kFrontGroup && (group->General.TypeID == -25 || group->General.TypeID == -32))
      found = true;
  });
  return found;
}

// Seconds since 1970-01-01 of a UTC time.
int64_t EpochSeconds(const platform::SystemTime& t) {
  // Days from the civil date (proleptic Gregorian calendar).
  const int64_t y = t.Year - (t.Month <= 2 ? 1 : 0);
  // An era is a cycle of 400 years. Taking 399 off a negative year makes the division round down
  // instead of towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months count from March as 0 to February as 11, which puts the leap day at the end of the
  // counted year. That is why January and February were given to the year before.
  const int64_t mp = (t.Month + 9) % 12;
  // Gives the days before the month without a table: 1 April has mp 1, and (153 + 2) / 5 is 31,
  // the length of March.
  const int64_t doy = (153 * mp + 2) / 5 + t.Day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 moves the zero to 1970-01-01. That date gives era 4, yoe
  // 369 and doy 306, so doe is 135080 and 584388 + 135080 - 719468 is 0.
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

// The process-wide pseudo-random generator starts from the time and the
// library's counter. The product wraps: unsigned arithmetic, no overflow.
void SeedRandomGenerator(const LibraryFileDetails* library) {
  const auto seconds = static_cast<uint32_t>(EpochSeconds(platform::UtcNow()));
  const auto counter = static_cast<uint32_t>(library->CurrentIDCounter);
  std::srand(seconds * counter * counter);
}

// The counts the properties take from a survey of the vehicle's units.
struct AxleCounts {
  int32_t TractorFront = 0;
  int32_t TractorRear = 0;
  int32_t MostInTrailerGroup = 0;
  int32_t MostOnTrailer = 0;
};

// Two axle counts together. A group's count is kept as its file filed it,
// so the sum is made in 64 bits and held to the int32 range.
int32_t AxleSum(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

const char16_t* sCharOrEmpty(const sChar* text) { return text ? sCharText(text) : u""; }

void WriteNameProperties(int32_t enabled, LibraryFileDetails* library, ObjectMapEntry* vehicleEntry,
                         const Vehicle& vehicle) {
  const int32_t type = vehicle.General.TypeID;
  // A type without a row in the library writes nothing, so a property already in the table stays
  // as it is. The same holds for classification and category below.
  if (const ObjectType* row = FindTypeStruct(library, kStructIdVehicle, type))
    SetVehicleProperty(enabled, vehicleEntry, property::kVehicleType, property::kNamed, type, 0,
                       sCharOrEmpty(row->Name));
  const int32_t classification = vehicle.General.ClassificationID;
  if (const ObjectClassification* row = FindClassificationStruct(library, classification))
    SetVehicleProperty(enabled, vehicleEntry, property::kVehicleClassification, property::kNamed, classification, 0,
                       row->Text);
  const int32_t category = vehicle.General.CategoryID;
  if (const ObjectCategory* row = FindCategoryStruct(library, category))
    SetVehicleProperty(enabled, vehicleEntry, property::kVehicleCategory, property::kNamed, category, 0, row->Text);
}

// The checks that run unit by unit after a unit has been built.
class VehicleChecks {
 public:
  // One object serves one vehicle. Its flags and the recorded coupling type carry over from unit
  // to unit, so the units must be passed in order from the front, each once. The vehicle record is
  // held by reference and must outlive the object.
  VehicleChecks(LibraryFileDetails* library, const Vehicle& vehicle) : library_(library), vehicle_(vehicle) {}

  // Guided axle groups come before the others, unit by unit from the front.
  int32_t GuidedOrder(ObjectMapEntry* unitEntry) {
    int32_t status = 1;
    // Two walks, front groups first, make the result independent of the order in which the groups
    // are filed. A unit with an unguided front group and a guided rear group fails even if the
    // rear group is listed first. Groups at other positions are not looked at.
    for (int32_t position : {kFrontGroup, kRearGroup})
      ForEachOrderedChild(library_, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* child) {
        const auto* group = MappedRecordAs<const AxleGroup>(library_, child, kStructIdAxleGroup);
        if (!group || group->Position != position) return;
        if (group->General.ClassificationID == kGuided) {
          guided_ = true;
          if (steered_) status = spine_code::kGuidedAfterSteered;
        } else {
          // Any front or rear group not classed as guided counts here, whatever its type.
          steered_ = true;
        }
      });
    return status;
  }

  // Judges what GuidedOrder has gathered so far, so it must run after it and can change along the
  // vehicle: a guided first unit gives 12, and an unguided group in the second brings it down to
  // 4. Without a guided group it is 1.
  int32_t Capability() const { return !guided_ ? 1 : steered_ ? 4 : 12; }

  // A tram's units hang alternately on their own front groups and on the
  // rear groups of the units ahead.
  int32_t TramRules(ObjectMapEntry* unitEntry, bool last) {
    // Of a front group on this unit and a rear group on the unit ahead, exactly one must be there.
    // Before the first unit previousRear_ is false, so that unit needs a front group, and the last
    // needs a rear group; a tram of one unit therefore needs both. Only active groups count.
    if (vehicle_.General.TypeID != kTramVehicle) return 1;
    bool front = false;
    bool rear = false;
    ForEachOrderedChild(library_, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* child) {
      const auto* group = MappedRecordAs<const AxleGroup>(library_, child, kStructIdAxleGroup);
      if (!group || child->ObjectStatus != kEntryActive) return;
      front = front || group->Position == kFrontGroup;
      rear = rear || group->Position == kRearGroup;
    });
    int32_t status = 1;
    if (front && previousRear_)
      status = spine_code::kTramFrontBehindRear;
    else if (!front && !previousRear_)
      status = spine_code::kTramGap;
    else if (last && !rear)
      status = spine_code::kTramLastWithoutRear;
    previousRear_ = rear;
    return status;
  }

  // A unit's front coupling matches the type of the rear coupling ahead of
  // it, unless either is generic. The unit's own rear couplings are taken
  // after its other couplings, wherever they stand among them, so that a
  // front coupling is never held against the rear of its own unit.
  int32_t CouplingTypes(ObjectMapEntry* unitEntry, bool first) {
    int32_t status = 1;
    for (const bool rear : {false, true})
      ForEachOrderedChild(library_, unitEntry, kStructIdCoupling, [&](ObjectMapEntry* child) {
        const auto* coupling = MappedRecordAs<const Coupling>(library_, child, kStructIdCoupling);
        // Lets through the couplings that belong to the current pass: the first pass compares
        // those not at the rear, the second records the rear ones for the next unit.
        if (!coupling || (coupling->Position == kRearCouplingPosition) != rear) return;
        const int32_t type = coupling->General.TypeID;
        if (rear)
          recordedType_ = type;
        else if (!first && type != recordedType_ && type != kGenericCoupling && recordedType_ != kGenericCoupling)
          status = spine_code::kCouplingTypes;
      });
    return status;
  }

 private:
  LibraryFileDetails* library_;
  const Vehicle& vehicle_;
  bool guided_ = false;
  bool steered_ = false;
  bool previousRear_ = false;
  int32_t recordedType_ = 0;
};

}  // namespace

SpineBuildSettings CurrentSpineBuildSettings() {
  SpineBuildSettings settings{};
  if (Settings) settings.MaxTrailerSlope = Settings->ActiveSystemSettings.MaxTrailerSlope;
  return settings;
}

int32_t SetVehicleProperty(int32_t enabled, ObjectMapEntry* vehicleEntry, int16_t propertyID, int16_t valueKind,
                           double value, uint8_t extra, const char16_t* text) {
  // Every way out returns 1, so a caller cannot tell from the result whether the property was
  // stored. A cleared flag, a missing record and a full table all leave the record as it was.
  if (!enabled || !vehicleEntry) return 1;
  auto* vehicle = MappedRecordAs<Vehicle>(vehicleEntry->General.Library, vehicleEntry, kStructIdVehicle);
  if (!vehicle) return 1;
  VehicleProperty* slot = nullptr;
  // A slot that already holds the property is looked for before a free one is taken, so a repeated
  // build overwrites its values and does not fill the table. Both searches stop short of the last
  // slot.
  for (int32_t i = 0; i < kLastPropertySlot && !slot; ++i)
    if (vehicle->Properties[i].PropertyID == propertyID) slot = &vehicle->Properties[i];
  for (int32_t i = 0; i < kLastPropertySlot && !slot; ++i)
    if (vehicle->Properties[i].PropertyID == 0) slot = &vehicle->Properties[i];
  if (!slot) return 1;
  slot->PropertyID = propertyID;
  slot->ValueKind = valueKind;
  // The cast cuts the fraction off: 2549.9 is stored as 2549. Converting a value outside the int32
  // range, or one that is not a number, would be undefined, so 0 is stored instead; 3e9 gives 0.
  slot->Value = std::fabs(value) > 2147483647.0 || std::isnan(value) ? 0 : static_cast<int32_t>(value);
  slot->Extra = extra;
  CopyTosChar(kSource, __LINE__, &slot->Text, text ? text : u"");
  return 1;
}

int32_t PositionEvenlySpacedAxles(LibraryFileDetails* library, ObjectMapEntry* groupEntry) {
  const auto* group = MappedRecordAs<const AxleGroup>(library, groupEntry, kStructIdAxleGroup);
  if (!group || group->EvenlySpaced == 0) return 1;
  // A front group's axles are laid out in the negative direction from its first axle, those of any
  // other group in the positive one.
  const double sign = group->Position == kFrontGroup ? -1.0 : 1.0;
  int32_t i = 0;
  ForEachOrderedChild(library, groupEntry, kStructIdAxle, [&](ObjectMapEntry* axleEntry) {
    // The index advances for every axle entry, including one without a record, so the axles behind
    // it keep their places.
    const int32_t index = i++;
    if (index == 0) return;  // the first axle stays where it is
    const auto* axle = MappedRecordAs<const Axle>(library, axleEntry, kStructIdAxle);
    const double spacing = group->Spacing != 0 ? group->Spacing
                                               : DefaultAxleSpacing(group->General.TypeID, group->General.CategoryID,
                                                                    axle ? axle->Track : 0);
    // Distances are measured from the first axle, not from the neighbour: with a spacing of 1310
    // the third axle has index 2 and lies at 2620, or at -2620 in a front group.
    const auto distance = static_cast<int32_t>(spacing * index * sign);
    // An axle already at its distance is left wholly alone, including its other offsets and its
    // link. One that moves loses them below.
    if (axleEntry->DistanceX == distance) return;
    axleEntry->DistanceX = distance;
    axleEntry->DistanceY = 0;
    axleEntry->DistanceZ = 0;
    axleEntry->Direction = -2;
    axleEntry->MyFeatureID = -102;
    axleEntry->FromFeatureID = -102;
    axleEntry->LinkedToOMID = 0;
  });
  return 1;
}

int32_t BuildSpineVehicle(int32_t explorer, LibraryFileDetails* library, int32_t vehicleOMID, double factor,
                          int32_t spineVehicleType, SpineVehicle** output, int32_t* erroneousUnit,
                          int32_t drivingConvention) {
  // A missing library, output, entry or block of memory gives -1. From the allocation on, *output
  // holds the spine whatever the status, so the caller must drop it after a failed build too.
  if (!library || !output) return -1;
  // A caller walking a locked tree keeps it as it is.
  if (!library->TreeLocked) BringObjectMapUpToDate(library);
  ObjectMapEntry* vehicleEntry = FindObjectMapStruct(library, vehicleOMID);
  if (!vehicleEntry) return -1;
  // An explorer build also accepts a unit's id and then makes the one-unit test vehicle. The
  // status of that build is not passed on; 1 comes back in every case.
  if (explorer && vehicleEntry->ObjectStructID == kStructIdUnit) {
    ValidateSpineUnit(library, vehicleOMID, output, 1, drivingConvention);
    return 1;
  }
  const auto* vehicleRecord = MappedRecordAs<const Vehicle>(library, vehicleEntry, kStructIdVehicle);
  // Stands in when the entry has no vehicle record, so the type and the names can be read below
  // without a test at each place.
  const Vehicle noVehicle{};
  const Vehicle& vehicle = vehicleRecord ? *vehicleRecord : noVehicle;
  const SpineBuildSettings settings = CurrentSpineBuildSettings();

  // Survey of the units.
  int32_t libraryUnits = 0;
  int32_t spineUnits = 0;
  AxleCounts counts;
  ForEachOrderedChild(library, vehicleEntry, kStructIdUnit, [&](ObjectMapEntry* unitEntry) {
    ++libraryUnits;
    // A front drawbar takes a spine unit of its own ahead of its unit: three library units, one of
    // them with a drawbar, make four spine units.
    spineUnits += HasFrontDrawbar(library, unitEntry) ? 2 : 1;
    const auto* unit = MappedRecordAs<const Unit>(library, unitEntry, kStructIdUnit);
    const bool tractor = unit && unit->General.TypeID == kTractor;
    int32_t front = 0;
    int32_t rear = 0;
    ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup, [&](ObjectMapEntry* groupEntry) {
      // Evenly spaced axles are placed during the survey, so they are in position before
      // BuildSpineUnit runs on any unit. This writes to the object map even in a mere validation.
      PositionEvenlySpacedAxles(library, groupEntry);
      const auto* group = MappedRecordAs<const AxleGroup>(library, groupEntry, kStructIdAxleGroup);
      if (!group) return;
      (group->Position == kFrontGroup ? front : rear) = group->TotalAxles;
      if (!tractor) counts.MostInTrailerGroup = std::max(counts.MostInTrailerGroup, group->TotalAxles);
    });
    if (tractor) {
      counts.TractorFront = front;
      counts.TractorRear = rear;
    } else {
      // A trailer counts by both ends together here, but by its largest single group in
      // MostInTrailerGroup: one axle in front and two at the rear give 3 and 2. A unit without a
      // record is treated as a trailer.
      counts.MostOnTrailer = std::max(counts.MostOnTrailer, AxleSum(front, rear));
    }
  });
  using namespace property;
  // The counts are written before the return for a vehicle without units, so such a vehicle shows
  // zeros and not the counts of an earlier build.
  SetVehicleProperty(explorer, vehicleEntry, kUnits, kCount, libraryUnits, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kTractorFrontAxles, kCount, counts.TractorFront, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kTractorRearAxles, kCount, counts.TractorRear, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kTractorAxles, kCount, AxleSum(counts.TractorFront, counts.TractorRear),
                     0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kUnused, kCount, 0, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kMostAxlesInTrailerGroup, kCount, counts.MostInTrailerGroup, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kMostAxlesOnTrailer, kCount, counts.MostOnTrailer, 0, nullptr);
  if (libraryUnits == 0) return spine_code::kNoUnits;

  // Each build that gets this far restarts the process-wide random sequence, validation runs
  // included.
  SeedRandomGenerator(library);
  // The survey's count fixes the size of the unit array. The build loop below numbers the units by
  // the same HasFrontDrawbar test; if the two ever disagreed, it would write past the block or
  // leave units empty.
  const int32_t bytes = SpineVehicleBytes(spineUnits);
  auto* spine = static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, bytes, kSource, __LINE__));
  if (!spine) return -1;
  *output = spine;
  spine->Header.Parent = library;
  spine->VehicleOMID = vehicleOMID;
  spine->VehicleEntry = vehicleEntry;
  spine->NumberOfSpines = spineUnits;
  spine->SpineVehicleType = spineVehicleType;
  spine->DBUToDUFactor = factor;
  // Longer texts than the record holds are cut.
  CopyText(spine->VehicleName, kSpineTextChars, sCharOrEmpty(vehicle.General.Name));
  CopyText(spine->VehicleIDCode, kSpineTextChars, sCharOrEmpty(vehicle.IDCode));
  CopyText(spine->LibraryIDCode, kSpineTextChars, sCharOrEmpty(vehicle.LibraryIDCode));
  WriteNameProperties(explorer, library, vehicleEntry, vehicle);
  // Index 0 is a real unit, so -1 stands for no steered unit. GetVehicleCapabilities relies on
  // this before it indexes the array.
  spine->SteeredSpineUnit = -1;
  SpineUnit* units = SpineUnitsOf(spine);

  // The units in order.
  int32_t status = 1;
  int32_t next = 0;
  int32_t m = 0;
  int32_t tractors = 0;
  int32_t secondarySteered = 0;
  double longestGap = 0, longestSpread = 0, widestFront = 0, widestRear = 0;
  VehicleChecks checks(library, vehicle);
  const int32_t lastUnit = libraryUnits;
  for (ObjectMapEntry* unitEntry = GetNextOrderedChild(library, vehicleEntry, 0, kStructIdUnit, nullptr);
       unitEntry && status == 1; unitEntry = GetNextOrderedChild(library, vehicleEntry, 0, kStructIdUnit, unitEntry)) {
    ++m;
    // Numbers here count from 1, and a drawbar of 0 means there is none. If the first unit is
    // plain and the second has a drawbar, the second gets drawbar 2 and index 3, and both array
    // elements carry UnitNo 2.
    const int32_t drawbar = HasFrontDrawbar(library, unitEntry) ? ++next : 0;
    const int32_t index = ++next;
    const auto* unit = MappedRecordAs<const Unit>(library, unitEntry, kStructIdUnit);
    if (unit && unit->General.TypeID == kTractor) ++tractors;
    if (unit && (unit->SteeringOverrideFlags & kSecondarySteering)) ++secondarySteered;
    SpineUnit& built = units[index - 1];
    built.UnitNo = m;
    if (drawbar) units[drawbar - 1].UnitNo = m;
    status = BuildSpineUnit(settings, library, spine, drawbar, index, unitEntry, explorer, drivingConvention);
    // The gap runs from the last front axle to the first rear axle, the spread over all of them:
    // front offsets of 0 to 1300 and rear offsets of 5000 to 6300 give 3700 and 6300. Both start
    // from 0, so a negative gap does not count.
    longestGap = std::max(longestGap, built.MinRearAxleOffset - built.MaxFrontAxleOffset);
    longestSpread = std::max(longestSpread, built.MaxRearAxleOffset - built.MinFrontAxleOffset);
    widestFront = std::max(widestFront, built.MaxFrontTrack);
    widestRear = std::max(widestRear, built.MaxRearTrack);
    // Each check runs only while the status is 1, so the code returned is that of the first rule
    // broken. GuidedOrder has to come first because Capability reads its flags.
    if (status == 1) status = checks.GuidedOrder(unitEntry);
    spine->SpineVehicleCapability = status == 1 ? checks.Capability() : 0;
    spine->ArrangementCode = spine->SpineVehicleCapability;
    if (status == 1) status = checks.TramRules(unitEntry, m == lastUnit);
    if (status == 1) status = checks.CouplingTypes(unitEntry, m == 1);
    // This is the library unit counted from 1 at the front, not an index into the spine units,
    // which also include drawbars.
    if (status != 1 && erroneousUnit) *erroneousUnit = m;
  }
  // The spine's lengths are library lengths times the factor, so dividing by it gives library
  // units again: 7400 at a factor of 2 is filed as 3700. A zero factor is replaced so that nothing
  // is divided by zero.
  const double f = factor != 0 ? factor : 1.0;
  SetVehicleProperty(explorer, vehicleEntry, kLongestAxleGap, kLength, longestGap / f, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kLongestAxleSpread, kLength, longestSpread / f, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kWidestFrontTrack, kLength, widestFront / f, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kWidestRearTrack, kLength, widestRear / f, 0, nullptr);

  if (status == 1) {
    // Every joint has its coupling at both ends; the first unit that lacks
    // one is reported.
    for (int32_t i = 0; i < spineUnits && status == 1; ++i) {
      // The outer ends are exempt: the first spine unit needs no front coupling and the last no
      // rear one. At a joint, either a physical or a virtual coupling will do. A drawbar at fault
      // is reported under the number of its library unit.
      const SpineUnit& u = units[i];
      if (i > 0 && !u.PhysicalFrontCoupling && !u.VirtualFrontCoupling)
        status = spine_code::kNoFrontCoupling;
      else if (i + 1 < spineUnits && !u.PhysicalRearCoupling && !u.VirtualRearCoupling)
        status = spine_code::kNoRearCoupling;
      if (status != 1 && erroneousUnit) *erroneousUnit = u.UnitNo;
    }
    SpineUnit& last = units[spineUnits - 1];
    // A last unit without a rear coupling still gets an offset: the rear pivot for three of the
    // axle types, otherwise the offset of RearAxles[1]. If that is 0 as well, the default applies,
    // scaled to the spine's units: 500 at a factor of 0.5.
    if (last.RearCouplingOffset == 0) {
      const int32_t rear = last.AxleTypeRear;
      last.RearCouplingOffset =
          rear == -32 || rear == -25 || rear == -22 ? last.RearAxlePivotOffset : last.RearAxles[1].Offset.x;
      if (last.RearCouplingOffset == 0) last.RearCouplingOffset = kDefaultLastCouplingOffset * factor;
    }
    // The units laid out straight, one behind the other.
    double s = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    // s is the position of the current unit's datum. If the first unit reaches from -1400 to 4500
    // and couples at 3800 with no coupling length, a second one reaching from -500 to 12000 ends
    // at 15800, and the overall length is 17200.
    for (int32_t i = 0; i < spineUnits; ++i) {
      const SpineUnit& u = units[i];
      minX = std::min(minX, s + u.OverallMinX);
      maxX = std::max(maxX, s + u.OverallMaxX);
      minY = std::min(minY, u.OverallMinY);
      maxY = std::max(maxY, u.OverallMaxY);
      s += u.RearCouplingOffset + u.RearCouplingLength;
    }
    spine->OverallLength = maxX - minX;
    spine->OverallWidth = maxY - minY;
  }
  SetVehicleProperty(explorer, vehicleEntry, kOverallLength, kLength, spine->OverallLength / f, 0, nullptr);
  SetVehicleProperty(explorer, vehicleEntry, kOverallWidth, kLength, spine->OverallWidth / f, 0, nullptr);

  // The tractor count is judged last, so it is reported only when all else holds, and
  // erroneousUnit is left as it was. A tram may do without a tractor, but it may not have two.
  if (status == 1) {
    if (tractors == 0 && vehicle.General.TypeID != kTramVehicle)
      status = spine_code::kNoTractor;
    else if (tractors > 1)
      status = spine_code::kSecondTractor;
    else if (tractors == 1 && secondarySteered > 1)
      status = spine_code::kSecondSecondarySteering;
  }
  // An explorer build reports success even for a faulty vehicle; the fault then shows only in
  // erroneousUnit, where one was written.
  return explorer ? 1 : status;
}

int32_t ValidateSpineVehicle(LibraryFileDetails* library, int32_t vehicleOMID, int32_t* erroneousUnit,
                             int32_t drivingConvention) {
  SpineVehicle* spine = nullptr;
  const int32_t status = BuildSpineVehicle(0, library, vehicleOMID, 1.0, 0, &spine, erroneousUnit, drivingConvention);
  // The build can return before it allocates, for instance for a vehicle without units, and then
  // there is nothing to drop.
  if (spine) DropSpineVehicle(spine);
  return status;
}

int32_t ValidateSpineUnit(LibraryFileDetails* library, int32_t unitOMID, SpineVehicle** output, int32_t tolerant,
                          int32_t drivingConvention) {
  if (!library || !output) return -1;
  if (!library->TreeLocked) BringObjectMapUpToDate(library);
  ObjectMapEntry* unitEntry = FindObjectMapStruct(library, unitOMID);
  if (!unitEntry) return -1;
  ForEachOrderedChild(library, unitEntry, kStructIdAxleGroup,
                      [&](ObjectMapEntry* groupEntry) { PositionEvenlySpacedAxles(library, groupEntry); });
  const bool drawbar = HasFrontDrawbar(library, unitEntry);
  // The count doubles as the number of the unit itself, counted from 1: with a drawbar the drawbar
  // is 1 and the unit 2, without one the unit is 1.
  const int32_t count = drawbar ? 2 : 1;
  auto* spine =
      static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(count), kSource, __LINE__));
  if (!spine) return -1;
  *output = spine;
  spine->Header.Parent = library;
  // No vehicle entry stands behind a test vehicle, so it gets no real id. The caller owns the
  // spine from here on, whatever status BuildSpineUnit returns.
  spine->VehicleOMID = -1;
  spine->SpineVehicleType = 0;
  spine->SpineVehicleCapability = 1;
  spine->ArrangementCode = 1;
  spine->DBUToDUFactor = 1.0;
  spine->NumberOfSpines = count;
  spine->SteeredSpineUnit = -1;
  return BuildSpineUnit(CurrentSpineBuildSettings(), library, spine, drawbar ? 1 : 0, count, unitEntry, tolerant,
                        drivingConvention);
}

int32_t DropSpineVehicle(SpineVehicle* vehicle) {
  if (!vehicle) return -1;
  SpineUnit* units = SpineUnitsOf(vehicle);
  for (int32_t i = vehicle->NumberOfSpines - 1; i >= 0; --i) {
    SpineUnit& unit = units[i];
    // The texts are held by pointer inside the block, so they have to be cleared before the block
    // is released. All slots of both lists are gone through, not just those in use.
    for (SpineAxle* list : {unit.FrontAxles, unit.RearAxles})
      for (int32_t j = 0; j < kSpineAxleSlots; ++j) {
        CopyTosChar(kSource, __LINE__, &list[j].Text1, nullptr);
        CopyTosChar(kSource, __LINE__, &list[j].Text2, nullptr);
      }
    CopyTosChar(kSource, __LINE__, &unit.Animation3dBlockName, nullptr);
    CopyTosChar(kSource, __LINE__, &unit.FurtherText, nullptr);
  }
  ReleaseMemory(vehicle, kSource, __LINE__);
  return 1;
}

int32_t GetVehicleCapabilities(ObjectMapEntry* vehicleEntry, int32_t* rearSteered, int32_t* secondarySteering) {
  if (!vehicleEntry) return 0;
  SpineVehicle* spine = nullptr;
  const int32_t status =
      BuildSpineVehicle(0, vehicleEntry->General.Library, vehicleEntry->General.ID, 1.0, 0, &spine, nullptr, 2);
  // The results are written only after a good build; otherwise the caller's variables keep what
  // they held. The steered unit must be read before the spine is dropped.
  if (status == 1) {
    // A vehicle without a steered unit (a tram) is not rear steered.
    const int32_t steered = spine->SteeredSpineUnit;
    if (rearSteered) *rearSteered = steered >= 0 ? SpineUnitsOf(spine)[steered].RearSteered : 0;
    if (secondarySteering) *secondarySteering = 0;
  }
  if (spine) DropSpineVehicle(spine);
  return status == 1 ? 1 : 0;
}

ObjectMapEntry* GetSpineUnitsOMEntry(LibraryFileDetails* library, SpineUnit* unit) {
  if (!unit) return nullptr;
  // The entry is kept after the first successful lookup, and the library argument no longer
  // matters from then on. An id that is not found is searched for again on every call.
  if (!unit->UnitEntry) unit->UnitEntry = FindObjectMapStruct(library, unit->UnitOMID);
  return unit->UnitEntry;
}

ObjectMapEntry* GetSpineVehiclesOMEntry(LibraryFileDetails* library, SpineVehicle* vehicle) {
  if (!vehicle) return nullptr;
  if (!vehicle->VehicleEntry) vehicle->VehicleEntry = FindObjectMapStruct(library, vehicle->VehicleOMID);
  return vehicle->VehicleEntry;
}

double GetEffectiveSpineAxleTrack(const SpineAxle* axle) {
  if (!axle) return 0;
  const SpineAxle& a = *axle;
  if (a.Type == -31) {
    double sum = 0;
    // Slot 0 is passed over because n subaxles have n - 1 gaps: three subaxles with 900 in slots 1
    // and 2 give 1800. The second bound keeps a filed count larger than the table from reading
    // past it.
    for (int32_t i = 1; i < a.TotalSubaxles && i < kSpineSubaxleSlots; ++i) sum += a.SubaxleSpacing[i];
    return sum;
  }
  if (a.Category == -1) return a.Track;  // rail wheels
  // The wheel count comes from a file as it was filed: counted in 64 bits,
  // any int32 of it gives a number.
  const int64_t wheels = a.TotalWheels;
  // These placements settle the result without regard to the axle type. For -43 the track itself
  // plays no part: four wheels with tyres 300 wide give 3 * 300 = 900.
  switch (a.WheelPlacement) {
    case -42: return a.TotalWheels <= 1 ? 0 : a.Track - a.TyreWidth;
    case -43: return static_cast<double>(wheels - 1) * a.TyreWidth;
    case -46: return a.Track - a.TyreWidth;
    default: break;
  }
  const bool turningWheels = a.Type == -21 || a.Type == -32;
  const bool selfSteeringFixed = (a.Type == -23 || a.Type == -29) && (a.Flags & 1);
  // Half the wheels, rounded up, and both stub axles come off the track: 2500 with four wheels,
  // tyres 300 wide and stub axles of 200 gives 2500 - 600 - 400 = 1500.
  if (turningWheels || selfSteeringFixed)
    return a.Track - static_cast<double>((wheels + 1) / 2) * a.TyreWidth - 2 * a.StubAxleLength;
  return a.Track - a.TyreWidth;
}
