// The drive settings (PathModel with its two calculated modes), the main
// reports with their sub-reports and the single-record report of old data,
// as paths and drawing settings file them. Each record's fields are one
// function template for both directions (DB_Filer.h); the readers give
// older data the defaults and repairs of its form.
#include <algorithm>
#include <set>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Filer.h"
#include "db/DB_PathFiling.h"
#include "db/DB_StreamJson.h"
#include "GlobalVariables.h"
#include "Units.h"

namespace {

// Passed with __LINE__ to the allocating, releasing and text-copying calls below as the place they
// are made from.
constexpr char kSource[] = "..\\db\\DB_ReportFiling";

// Each constant is the data version at which a record gained, lost or changed fields. io.Older(v)
// asks whether the stream is below that version, so the branches have to stay in step with data
// already filed.
constexpr int64_t kV303 = 303;
constexpr int64_t kV305 = 305;
constexpr int64_t kV392 = 392;
constexpr int64_t kV410 = 410;
constexpr int64_t kV420 = 420;
constexpr int64_t kV500 = 500;
constexpr int64_t kV504 = 504;
constexpr int64_t kV703 = 703;
constexpr int64_t kV802 = 802;
constexpr int64_t kV80300 = 80300;
constexpr int64_t kV87500 = 87500;
constexpr int64_t kV88000 = 88000;
constexpr int64_t kV92200 = 92200;

// Units of speed per second, which old data could hold and the host layer
// warns about.
constexpr int32_t kMetresPerSecond = 31;
constexpr int32_t kFeetPerSecond = 33;
// The defaults of hatching that data below 420 lacks.
constexpr int32_t kDefaultHatchAngle = 45000;
constexpr int32_t kDefaultHatchColourFactor = 500;
// Discrete offsets kept by a sub-report of data below 88000, and by any.
constexpr int32_t kOldDiscreteOffsets = 100;
constexpr int32_t kMostDiscreteOffsets = 1000;
// Size of the fixed buffers for texts of old data, whether they are kept afterwards or read only
// to get past them.
constexpr int32_t kObsoleteTextChars = 250;
// Sub-reports a main report takes from a stream: each costs far more memory
// than its bytes, so their number is bounded.
constexpr int32_t kMostSubReportsRead = 512;
// Steering-graph display bits that a graph of data below 87500 outside a path
// gets.
constexpr int32_t kOldGraphDisplayBits = 0x1C0000;

// The order in which a JSON main report's kinds are read.
constexpr int32_t kJsonSubReportOrder[] = {kSubReportText,         kSubReportChassis,       kSubReportSymbols,
                                           kSubReportProfile,      kSubReportSteeringGraph, kSubReportServiceReport,
                                           kSubReportSafetyBox,    kSubReportSightLines,    kSubReportOutlineWithLoci,
                                           kSubReportOutlineWithoutLoci};

// Puts -1 in the stream's status and also returns it, so a caller can leave with "return
// Fail(reader)". The public functions here do nothing once the status is not 1, so the first
// failure holds for the rest of the read or write.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

// A range test over the kind constants with the origin cut out. The binary writer skips what this
// refuses and the reader fails on it, so a new kind outside the two ends would not be filed until
// the range is widened.
bool KnownSubReportKind(int32_t kind) {
  return kind >= kSubReportOutlineWithLoci && kind <= kSubReportSightLines && kind != kSubReportOrigin;
}
// These kinds have a ShapeGroupTypeID filed ahead of their fields. The writer and the reader both
// ask this function; if they disagreed, everything after the kind would be read one value out of
// step.
bool HasShapeGroupType(int32_t kind) {
  return kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci;
}

// The filer of report records: the drawing settings that resolve line types
// and layers, and the path (none for the settings' own records).
template <typename Base>
class ReportFiler : public Base {
 public:
  // The writers below pass no settings, because only the reading calls use them. The path may be
  // null too, and Path() then tells a field function that the record does not belong to a path.
  template <typename Stream>
  ReportFiler(Stream* stream, DrawingSettings* settings, PathHeader* path)
      : Base(stream), settings_(settings), path_(path) {}
  PathHeader* Path() const { return path_; }
  void Attributes(const char16_t* key, ReportAttribDetails& block) {
    // The direction is settled at compile time, so each filer contains only its own call. Reading
    // hands over the settings to resolve line types and layers; writing has no need of them.
    if constexpr (Base::kReading)
      ReadReportAttributesFromStream(this->s, key, &block, settings_);
    else
      WriteReportAttributesToStream(this->s, key, &block);
  }
  void Display(const char16_t* key, EntityAttribDetails& attributes) {
    if constexpr (Base::kReading)
      ReadDisplayAttributesFromStream(this->s, key, &attributes, settings_);
    else
      WriteDisplayAttributesToStream(this->s, key, &attributes);
  }
  void BeginObject(const char16_t* key) {
    if constexpr (Base::kReading)
      EnterStreamObject(this->s, key);
    else
      BeginStreamObject(this->s, key);
  }
  void EndObject() {
    if constexpr (Base::kReading)
      LeaveStreamObject(this->s);
    else
      EndStreamObject(this->s);
  }
  // Only the reader uses the index. The writer adds items one after another, so callers must write
  // them in the order of their indexes.
  void BeginItem(const char16_t* key, int32_t index) {
    if constexpr (Base::kReading)
      EnterStreamArrayItem(this->s, key, index);
    else
      BeginStreamArrayItem(this->s, key, true);
  }
  void EndItem(const char16_t* key, int32_t index) {
    if constexpr (Base::kReading)
      LeaveStreamArrayItem(this->s, key, index);
    else
      EndStreamArrayItem(this->s, key, true);
  }

 private:
  DrawingSettings* settings_;
  PathHeader* path_;
};
using ReportIn = ReportFiler<StreamIn>;
using ReportOut = ReportFiler<StreamOut>;

// ---------------------------------------------------------------------------
// The model

template <typename F>
void LimitMode(F& io, const char16_t* key, int32_t& mode) {
  // Below 703 a separate flag stands before the mode under the same key. With flag 0 and mode 3
  // the mode ends as 0, yet the 3 is still read so that the next field starts at the right place.
  // From 703 on the flag stays 1 and the mode is kept as filed.
  int32_t flag = 1;
  if (io.Older(kV703)) flag = io.Dropped(key);
  io.Long(key, mode);
  if (F::kReading && flag == 0) mode = 0;
}

// The fields of one driving direction. Unit offsets have three sources: the stream from 305 on,
// the legacy values when the caller obtained some, or else whatever the model already held.
template <typename F>
void DirectionFields(F& io, PathModel& m, int32_t d, bool legacyOffsets, const PathModelUnitOffset* legacy) {
  PathModelSteering& s = m.Steering[d];
  PathModelUnitOffset& o = m.UnitOffset[d];
  io.Long(u"SelectedMode", s.SelectedMode);
  io.Double(u"SpeedInUnits", s.SpeedInUnits);
  io.Unit(u"SpeedUnits", s.SpeedUnits);
  io.Double(u"LtoLDistanceInUnits", s.LtoLDistanceInUnits);
  io.Unit(u"LtoLUnits", s.LtoLUnits);
  if (!io.Older(kV305)) {
    io.Long(u"PathUnitOffsetType", o.PathUnitOffsetType);
    io.Long(u"PathUnitNumber", o.PathUnitNumber);
    io.Length(u"PathUnitOffsetX", o.PathUnitOffsetX);
    io.Length(u"PathUnitOffsetY", o.PathUnitOffsetY);
    io.Length(u"PathUnitOffsetZ", o.PathUnitOffsetZ);
  } else if (legacyOffsets) {
    o.PathUnitOffsetType = legacy[d].PathUnitOffsetType;
    o.PathUnitNumber = legacy[d].PathUnitNumber;
    o.PathUnitOffsetX = legacy[d].PathUnitOffsetX;
    o.PathUnitOffsetY = legacy[d].PathUnitOffsetY;
    o.PathUnitOffsetZ = legacy[d].PathUnitOffsetZ;
  }
  // These four came with 410. For older data they are cleared, so nothing left in a reused model
  // survives the read.
  if (!io.Older(kV410)) {
    io.Length(u"PathUnitOffsetLeft", o.PathUnitOffsetLeft);
    io.Length(u"PathUnitOffsetRight", o.PathUnitOffsetRight);
    io.Long(u"PathUnitOffsetDirection", o.PathUnitOffsetDirection);
    io.Long(u"PathUnitOffsetTypePosition", o.PathUnitOffsetTypePosition);
  } else {
    o.PathUnitOffsetLeft = o.PathUnitOffsetRight = 0;
    o.PathUnitOffsetDirection = o.PathUnitOffsetTypePosition = 0;
  }
}

// The order of calls here is the order of the data in the stream, for both directions. A new field
// needs a version test of its own, or older data would be read out of step from that point on.
template <typename F>
void ModelSettingsFields(F& io, PathModel& m) {
  if (!io.Older(kV303)) LimitMode(io, u"LimitSteeringMode", m.LimitSteeringMode);
  if (!io.Older(kV92200)) {
    io.Percent(u"LimitSteeringLockRatePercent", m.LimitSteeringLockRatePercent);
  } else {
    // Older data has no lock rate limit. The percentage comes from the user's default model
    // settings, or is 0 when no global settings are loaded.
    m.LimitSteeringLockRatePercent = ::Settings ? ::Settings->DefaultDrawingSettings.DefaultModelSettings
                                                      .LimitSteeringLockRatePercent
                                                : 0;
    // The default above only fills in the value. Clearing the bit keeps the limit itself switched
    // off, whatever the mode read from older data holds. This has to follow the reading of
    // LimitSteeringMode, which would otherwise bring the bit back.
    m.LimitSteeringMode &= ~kLimitSteeringLockRate;
  }
  io.Percent(u"LimitSteeringPercent", m.LimitSteeringPercent);
  if (!io.Older(kV303)) {
    io.Angle(u"LimitSteeringAngle", m.LimitSteeringAngle);
    io.Length(u"LimitSteeringRadius", m.LimitSteeringRadius);
    io.Long(u"LimitSteeringRadiusBasis", m.LimitSteeringRadiusBasis);
  }
  // One value stands here in data from 305 up to and including 392, hence the + 1: 304 lacks it,
  // 305 and 392 have it, 393 lacks it again. It is passed over because nothing uses it.
  if (!io.Older(kV305) && io.Older(kV392 + 1)) io.Dropped(u"Unused");
  if (!io.Older(kV303)) LimitMode(io, u"LimitArticMode", m.LimitArticMode);
  io.Percent(u"LimitArticPercent", m.LimitArticPercent);
  if (!io.Older(kV303)) io.Angle(u"LimitArticAngle", m.LimitArticAngle);
  io.Long(u"StorageInterval", m.StorageInterval);
  io.Long(u"MaxDriveToError", m.MaxDriveToError);
  io.Length(u"MaxPathSectionLength", m.MaxPathSectionLength);
  if (!io.Older(kV703)) io.Angle(u"MaxOverturnAngle", m.MaxOverturnAngle);
  PathModelUnitOffset legacy[2] = {};
  // The order of the tests matters: the legacy offsets are taken only while reading data below
  // 305. In all other cases the call is not made and the array stays zero and unused.
  const bool legacyOffsets = F::kReading && io.Older(kV305) && TakeLegacyPathUnitOffsets(legacy);
  // Index d picks the same direction in Steering, UnitOffset and the legacy array. The loop stops
  // as soon as the stream fails.
  for (int32_t d = 0; d < 2 && io.Good(); ++d) {
    io.BeginItem(u"SteeringAndPathUnitOffset", d);
    DirectionFields(io, m, d, legacyOffsets, legacy);
    io.EndItem(u"SteeringAndPathUnitOffset", d);
  }
  // Data below 392 leaves the model's dynamics settings as they were before the call, unlike the
  // override flags below, which are set to 0 when the data lacks them.
  if (!io.Older(kV392)) {
    io.Long(u"LimitForDynamics", m.LimitForDynamics);
    io.Long(u"DynamicsReference", m.DynamicsReference);
    io.Long(u"DynamicsContext", m.DynamicsContext);
    io.Long(u"DynamicsFlags", m.DynamicsFlags);
    io.Factor(u"DynamicsSideFrictionFactor", m.DynamicsSideFrictionFactor);
    io.Length(u"DynamicsSuperElevation", m.DynamicsSuperElevation);
    io.Speed(u"DynamicsMinSpeed", m.DynamicsMinSpeed);
    io.Length(u"DynamicsMinRadius", m.DynamicsMinRadius);
    io.Length(u"DynamicsRadiusOffset", m.DynamicsRadiusOffset);
  }
  if (!io.Older(kV802)) {
    io.Long(u"OneOffOverrideFlags", m.OneOffOverrideFlags);
    io.Long(u"NonDirectionalOverrideFlags", m.NonDirectionalOverrideFlags);
    io.Long(u"DirectionalOverrideFlags", m.DirectionalOverrideFlags);
    io.Long(u"ForwardOverrideFlags", m.ForwardOverrideFlags);
    io.Long(u"ReverseOverrideFlags", m.ReverseOverrideFlags);
  } else {
    m.OneOffOverrideFlags = m.NonDirectionalOverrideFlags = m.DirectionalOverrideFlags = 0;
    m.ForwardOverrideFlags = m.ReverseOverrideFlags = 0;
  }
  if (!io.Older(kV80300))
    io.Long(u"FirstParckedUnit", m.FirstParckedUnit);
  else
    m.FirstParckedUnit = 0;
}

// A calculated mode with room for the vehicle's cut-in offsets: the model's
// own when it has the room, else a new one.
CalculatedModelMode* ModeForReading(PathHeader* path, PathModel& m, int32_t d, int32_t slots) {
  // A reference into the model, so the assignment below also replaces the pointer that the model
  // keeps.
  CalculatedModelMode*& mode = m.Modes[d];
  // A mode with room to spare is reused with its UnitSlots unchanged, so UnitSlots can be larger
  // than the vehicle needs.
  if (mode && mode->UnitSlots >= slots) return mode;
  if (mode) ReleaseMemory(mode, kSource, __LINE__);
  // The size function takes the unit count, which is one less than the slots: a vehicle of 2 units
  // has 3 slots and passes 2. If the allocation fails, the model is left with a null mode rather
  // than the released one, and the caller fails the stream.
  mode = static_cast<CalculatedModelMode*>(
      AllocateMemory(kStructIdCalculatedModelMode, CalculatedModelModeBytes(slots - 1), kSource, __LINE__));
  if (mode) {
    mode->Header.Parent = path;
    // Records the room allocated, which a later read compares with its own need before it reuses
    // the mode.
    mode->UnitSlots = slots;
  }
  return mode;
}

// The calculated values of one direction. The lock factor of data below 392 is not among them; the
// caller has read it already and hands it in.
template <typename F>
void ModeFields(F& io, CalculatedModelMode& c, int32_t slots, double oldLockFactor) {
  io.Long(u"SelectedMode", c.SelectedMode);
  io.Double(u"MaxStepAngularRate", c.MaxStepAngularRate);
  io.Long(u"CalculationMode", c.CalculationMode);
  io.Double(u"MaxLockAngle", c.MaxLockAngle);
  io.Double(u"MaxLtoLAngle", c.MaxLtoLAngle);
  io.Double(u"SteeringLockRate", c.SteeringLockRate);
  double* offsets = EFCutInPtOffsetsOf(&c);
  // No count is filed with the offsets. Both directions work it out from the vehicle's units, so
  // the path must have its vehicle in place before its model is read.
  for (int32_t i = 0; i < slots && io.Good(); ++i) io.Distance(u"EFCutInPtOffset", offsets[i]);
  io.Distance(u"PathLocationPointLength", c.PathLocationPointLength);
  io.Double(u"PathLocationPointXYAngle", c.PathLocationPointXYAngle);
  io.Double(u"PathLocationPointXZAngle", c.PathLocationPointXZAngle);
  io.Double(u"PathLocationPointYZAngle", c.PathLocationPointYZAngle);
  if (!io.Older(kV392)) {
    io.Double(u"DynamicsSideFrictionFactor", c.DynamicsSideFrictionFactor);
    io.Double(u"DynamicsSuperElevation", c.DynamicsSuperElevation);
    io.Double(u"DynamicsMinSpeed", c.DynamicsMinSpeed);
    io.Distance(u"DynamicsMinRadius", c.DynamicsMinRadius);
    io.Distance(u"DynamicsRadiusOffset", c.DynamicsRadiusOffset);
    io.Double(u"MaximumLockFactor", c.MaximumLockFactor);
    io.Distance(u"MinCenterLineRadius", c.MinCenterLineRadius);
  } else {
    // Old data files one lock factor ahead of both directions, so both modes receive the same
    // value.
    c.MaximumLockFactor = oldLockFactor;
  }
}

// The calculated values of a path's model.
template <typename F>
void CalculatedFields(F& io, PathHeader* path, PathModel& m) {
  // The path must not be null here; both callers test it first. There is one slot more than there
  // are units, so 3 units give 4 cut-in offsets for each direction.
  const int32_t units = UnitCountOf(path);
  const int32_t slots = units + 1;
  io.Long(u"MaxPathSectionSteps", m.MaxPathSectionSteps);
  io.Distance(u"StorageIntervalInDU", m.StorageIntervalInDU);
  io.Distance(u"MaxDriveToErrorInDU", m.MaxDriveToErrorInDU);
  // Data below 80300 does not say which spine unit was the last active one, so the vehicle's last
  // unit is taken.
  if (!io.Older(kV80300))
    io.Long(u"LastActiveSpineUnit", m.LastActiveSpineUnit);
  else
    m.LastActiveSpineUnit = units;
  // Must be read ahead of the loop, because that is where data below 392 keeps it. For later data
  // it stays 0 and ModeFields ignores it.
  double oldLockFactor = 0;
  if (io.Older(kV392)) io.Double(u"MaximumLockFactor", oldLockFactor);
  for (int32_t d = 0; d < 2 && io.Good(); ++d) {
    CalculatedModelMode* mode = m.Modes[d];
    if constexpr (F::kReading) mode = ModeForReading(path, m, d, slots);
    // While reading, a null mode means that memory ran out. While writing, it would mean a model
    // without calculated modes, which WritePathModelToStream keeps out through its flag.
    if (!mode) return io.Fail();
    io.BeginItem(u"CalculatedSteering", d);
    // After ModeForReading the mode has at least the slots needed, so a read takes exactly that
    // number even when a larger mode is reused. The minimum keeps a write inside the memory of the
    // mode.
    ModeFields(io, *mode, std::min(slots, mode->UnitSlots), oldLockFactor);
    io.EndItem(u"CalculatedSteering", d);
  }
}

// True only for a direction with mode 1, a nonzero speed and a unit that was resolved. The unit
// pointer is tested before its ID is looked at, so an unresolved unit simply gives false.
bool PerSecondSpeed(const PathModelSteering& s) {
  if (s.SelectedMode != 1 || s.SpeedInUnits == 0 || !s.SpeedUnits) return false;
  return s.SpeedUnits->UnitID == kMetresPerSecond || s.SpeedUnits->UnitID == kFeetPerSecond;
}

// ---------------------------------------------------------------------------
// Sub-reports

// A 0-ended list of distinct nonzero offsets, sorted after reading.
template <typename F>
void DiscreteOffsetFields(F& io, SubReport_Header& r) {
  // Writing files the offsets in list order and then a 0. As 0 is the end mark, it can never be an
  // offset in the list.
  if constexpr (!F::kReading) {
    for (void* item = r.DiscreteOffsets.Head; item && io.Good(); item = HeaderOf(item)->Next)
      io.Length(u"DiscreteOffset", static_cast<SubReportDiscreteOffset*>(item)->DiscreteOffset);
    int32_t end = 0;
    io.Length(u"DiscreteOffset", end);
  } else {
    // The limit counts the distinct offsets kept, including those the record held before the read.
    const int32_t most = io.Older(kV88000) ? kOldDiscreteOffsets : kMostDiscreteOffsets;
    int32_t read = 0;
    // Starts with the offsets already in the record, so a value that is there is not added a
    // second time.
    std::set<int32_t> kept;
    for (void* item = r.DiscreteOffsets.Head; item; item = HeaderOf(item)->Next)
      kept.insert(static_cast<SubReportDiscreteOffset*>(item)->DiscreteOffset);
    while (io.Good()) {
      int32_t value = 0;
      io.Length(u"DiscreteOffset", value);
      if (!io.Good() || value == 0) break;
      // Counts every value taken from the stream, repeated and dropped ones too. The test for a
      // full old list needs the number filed, not the number kept.
      ++read;
      // Values beyond what a list holds are read and dropped.
      if (static_cast<int32_t>(kept.size()) < most && kept.insert(value).second) {
        // Reached only when there was room and the set accepted the value as new, which keeps the
        // list free of duplicates. Running out of memory fails the stream but leaves the offsets
        // added so far in the record, unsorted.
        auto* offset = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kSource, __LINE__);
        if (!offset) return io.Fail();
        offset->DiscreteOffset = value;
        AddToLList(offset, &r.DiscreteOffsets);
      }
      // An old list of 40 offsets takes 41 reads, the last one giving the 0. A list of 100 also
      // takes 101, but its last value may be anything, so it is read here without being tested.
      // Leaving it out would shift all the fields that follow.
      if (io.Older(kV88000) && read == kOldDiscreteOffsets) {
        // A full old list: one more value stands where the end mark would.
        int32_t dropped = 0;
        io.Length(u"DiscreteOffset", dropped);
        break;
      }
    }
    SortSubReportDiscreteOffsetList(&r);
  }
}

// An id list ended by 0, at most the table's entries.
template <typename F>
void OutlineIdFields(F& io, const char16_t* key, int32_t (&ids)[kOutlineTableEntries]) {
  // The 0 is filed only when the table is not full. A full table ends without a mark, and reading
  // it takes no extra value, unlike the old offset lists and the legacy ID lists.
  int32_t i = 0;
  for (; i < kOutlineTableEntries && io.Good(); ++i) {
    io.Long(key, ids[i]);
    if (ids[i] == 0) break;
  }
  // Clears what a reused record held beyond the end mark. After a full table i equals the table
  // size and nothing is cleared.
  if constexpr (F::kReading)
    for (int32_t j = i + 1; j < kOutlineTableEntries; ++j) ids[j] = 0;
}

// The envelope and its two offsets each have the same group of hatch fields, filed from 420 on.
// The version is tested once and the lambda applies the result to all three.
template <typename F>
void EnvelopeFields(F& io, SubReportEnvelopes& e) {
  const bool hatching = !io.Older(kV420);
  if (hatching) io.Long(u"LociFlags", e.LociFlags);
  io.Attributes(u"LociAttributes", e.LociAttributes);
  io.Long(u"EnvelopeFlags", e.EnvelopeFlags);
  auto hatch = [&](const char16_t* angleKey, int32_t& angle, const char16_t* factorKey, int32_t& factor,
                   const char16_t* spacingKey, int32_t& spacing) {
    if (hatching) {
      io.Angle(angleKey, angle);
      io.Factor(factorKey, factor);
      io.Length(spacingKey, spacing);
    } else {
      // Data below 420 gets an angle and a colour factor; the spacing keeps the value the record
      // already had.
      angle = kDefaultHatchAngle;
      factor = kDefaultHatchColourFactor;
    }
  };
  hatch(u"EnvelopeHatchAngle", e.EnvelopeHatchAngle, u"EnvelopeHatchColourFactor", e.EnvelopeHatchColourFactor,
        u"EnvelopeHatchSpacing", e.EnvelopeHatchSpacing);
  io.Attributes(u"EnvelopeAttributes", e.EnvelopeAttributes);
  io.Length(u"EnvelopeOffset1", e.EnvelopeOffset1);
  io.Long(u"EnvelopeOffset1Flags", e.EnvelopeOffset1Flags);
  hatch(u"EnvelopeOffset1HatchAngle", e.EnvelopeOffset1HatchAngle, u"EnvelopeOffset1HatchColourFactor",
        e.EnvelopeOffset1HatchColourFactor, u"EnvelopeOffset1HatchSpacing", e.EnvelopeOffset1HatchSpacing);
  io.Attributes(u"EnvelopeOffset1Attributes", e.EnvelopeOffset1Attributes);
  io.Length(u"EnvelopeOffset2", e.EnvelopeOffset2);
  io.Long(u"EnvelopeOffset2Flags", e.EnvelopeOffset2Flags);
  hatch(u"EnvelopeOffset2HatchAngle", e.EnvelopeOffset2HatchAngle, u"EnvelopeOffset2HatchColourFactor",
        e.EnvelopeOffset2HatchColourFactor, u"EnvelopeOffset2HatchSpacing", e.EnvelopeOffset2HatchSpacing);
  io.Attributes(u"EnvelopeOffset2Attributes", e.EnvelopeOffset2Attributes);
}

template <typename F>
void BasePoint(F& io, double (&base)[3]) {
  // The record keeps its point as three doubles while io.Point works on an sPoint, so the values
  // are copied over and then back.
  sPoint p{base[0], base[1], base[2]};
  io.Point(u"BasePoint", p);
  base[0] = p.x;
  base[1] = p.y;
  base[2] = p.z;
}

// A copy of display attributes with a layer name of its own.
void CopyDisplay(EntityAttribDetails& to, const EntityAttribDetails& from) {
  // The layer name is a string that each record owns. The assignment below overwrites the pointer
  // with the other record's, which would lose this one's string and leave two records owning the
  // same one. So the pointer is kept aside, put back, and the text copied into it.
  sChar* name = to.LayerName;
  to = from;
  to.LayerName = name;
  CopysChars(kSource, __LINE__, &to.LayerName, from.LayerName);
}

template <typename F>
void SteeringGraphFields(F& io, SubReport_SteeringGraph& g) {
  BasePoint(io, g.BasePoint);
  io.Double(u"Rotation", g.Rotation);
  io.Double(u"ScaleX", g.ScaleX);
  io.Double(u"ScaleY", g.ScaleY);
  io.Distance(u"Height", g.Height);
  io.Distance(u"Width", g.Width);
  io.Length(u"DetailsTextHeight", g.DetailsTextHeight);
  io.Length(u"DimentionTextHeight", g.DimentionTextHeight);
  io.Long(u"DisplayFlags", g.DisplayFlags);
  // Has to follow the reading of DisplayFlags, since it adds bits to the value read: 0x3 becomes
  // 0x1C0003. Graphs read for a path keep their flags as filed.
  if (F::kReading && io.Older(kV87500) && !io.Path()) g.DisplayFlags |= kOldGraphDisplayBits;
  io.Long(u"GraphDataFlags", g.GraphDataFlags);
  io.Length(u"AngleGridSpacing", g.AngleGridSpacing);
  io.Length(u"DistanceGridSpacing", g.DistanceGridSpacing);
  io.Text(u"Title", g.Title);
  io.Text(u"Footer", g.Footer);
  io.Text(u"Notes", g.Notes);
  io.Display(u"GridAttribs", g.GridAttribs);
  io.Display(u"AxisAttribs", g.AxisAttribs);
  io.Display(u"OuterBoxAttribs", g.OuterBoxAttribs);
  io.Display(u"BalloonLineAttribs", g.BalloonLineAttribs);
  io.Display(u"SteeringAttribs", g.SteeringAttribs);
  if (!io.Older(kV87500)) {
    io.Display(u"SecondarySteeringAttribs", g.SecondarySteeringAttribs);
    io.Display(u"LinkedSteeringAttribs", g.LinkedSteeringAttribs);
  } else {
    // These two sets came with 87500. Older graphs take the look of the grid and of the axis,
    // which must therefore have been read already.
    CopyDisplay(g.SecondarySteeringAttribs, g.GridAttribs);
    CopyDisplay(g.LinkedSteeringAttribs, g.AxisAttribs);
  }
  io.Display(u"SectionLineAttribs", g.SectionLineAttribs);
  io.Display(u"ArticulationAttribs", g.ArticulationAttribs);
  io.Display(u"SpeedAttribs", g.SpeedAttribs);
  io.Display(u"TitleAttribs", g.TitleAttribs);
  io.Display(u"BodyLocationAttribs", g.BodyLocationAttribs);
}

// Common fields come first, then outline tables, then envelopes, then the fields of the kind. The
// record must have been created for its StructID, because the casts below rely on that alone.
template <typename F>
void SubReportFields(F& io, SubReport_Header& r) {
  const int32_t kind = r.Header.StructID;
  if (!io.Older(kV80300)) io.Long(u"ZOrder", r.ZOrder);
  io.Long(u"Flags", r.Flags);
  io.Long(u"DiscreteOutlineFlags", r.DiscreteOutlineFlags);
  DiscreteOffsetFields(io, r);
  // Data below 87500 has a text here that is no longer kept; it is read only to reach the next
  // field.
  if (io.Older(kV87500)) {
    char16_t dropped[kObsoleteTextChars] = {};
    io.Text(u"Dummy", dropped, kObsoleteTextChars);
  }
  io.Attributes(u"DiscreteOutlineAttributes", r.DiscreteOutlineAttributes);
  io.Long(u"SpacedOutlineFlags", r.SpacedOutlineFlags);
  io.Length(u"SpacedOutlineNominalDistance", r.SpacedOutlineNominalDistance);
  io.Attributes(u"SpacedOutlineAttributes", r.SpacedOutlineAttributes);
  // The two outline kinds have ID tables in data of any version, a profile only from 420 on. The
  // detailed table is a later addition of 500.
  const bool outlines = HasShapeGroupType(kind) || (kind == kSubReportProfile && !io.Older(kV420));
  if (SubReportOutlines* o = outlines ? OutlinesOf(&r) : nullptr) {
    OutlineIdFields(io, u"OutlineOMID", o->Plain.OMID);
    if (!io.Older(kV500)) OutlineIdFields(io, u"DetailedOutlineOMID", o->Detailed.OMID);
  }
  if (kind == kSubReportOutlineWithLoci || kind == kSubReportChassis)
    if (SubReportEnvelopes* e = EnvelopesOf(&r)) EnvelopeFields(io, *e);
  // Chassis, symbols and the two outline kinds have nothing further to file and end in the default
  // branch.
  switch (kind) {
    case kSubReportServiceReport: {
      auto& s = static_cast<SubReport_ServiceReport&>(r);
      io.Long(u"ObjectAttribTypeID", s.ObjectAttribTypeID);
      io.Long(u"AttribFlags", s.AttribFlags);
      io.Length(u"MinCircleRadius", s.MinCircleRadius);
      io.Length(u"MaxCircleRadius", s.MaxCircleRadius);
      break;
    }
    case kSubReportSafetyBox: {
      auto& s = static_cast<SubReport_SafetyBox&>(r);
      io.Length(u"NoseOffest", s.NoseOffest);
      io.Length(u"TailOffest", s.TailOffest);
      io.Length(u"CabinOffest", s.CabinOffest);
      io.Length(u"WingOffest", s.WingOffest);
      io.Length(u"WingTipOffest", s.WingTipOffest);
      break;
    }
    case kSubReportSightLines: {
      auto& s = static_cast<SubReport_SightLines&>(r);
      io.Long(u"DisplayFlags", s.DisplayFlags);
      io.Length(u"AdditionalOffset", s.AdditionalOffset);
      // The form keeps a place for this value though the record has no field for it: writing puts
      // 0 there, reading drops what it finds.
      int32_t dummy = 0;
      io.Long(u"Dummy", dummy);
      io.Length(u"ForwardsTravelDistance", s.ForwardsTravelDistance);
      io.Length(u"ReverseTravelDistance", s.ReverseTravelDistance);
      io.Long(u"ReactionTime", s.ReactionTime);
      io.Long(u"StopRate", s.StopRate);
      break;
    }
    case kSubReportText: {
      auto& s = static_cast<SubReport_Text&>(r);
      io.Text(u"DiscreteOutlineLabel", s.DiscreteOutlineLabel);
      io.Text(u"SpacedOutlineLabel", s.SpacedOutlineLabel);
      break;
    }
    case kSubReportProfile: {
      auto& s = static_cast<SubReport_Profile&>(r);
      BasePoint(io, s.BasePoint);
      if (!io.Older(kV504)) {
        io.Double(u"Rotation", s.Rotation);
        io.Double(u"Scale", s.Scale);
      } else {
        // Profiles below 504 were filed with a base point only, so they are read as unrotated and
        // at full scale.
        s.Rotation = 0;
        s.Scale = 1.0;
      }
      io.Length(u"DetailsTextHeight", s.DetailsTextHeight);
      io.Length(u"DimentionTextHeight", s.DimentionTextHeight);
      io.Long(u"DisplayFlags", s.DisplayFlags);
      break;
    }
    case kSubReportSteeringGraph:
      SteeringGraphFields(io, static_cast<SubReport_SteeringGraph&>(r));
      break;
    default:
      break;
  }
}

// The head of a sub-report in binary: its kind and, for outlines, the shape
// group type they draw.
void WriteSubReportHead(WriteStreamDetails* writer, const SubReport_Header* r) {
  const int32_t kind = r->Header.StructID;
  // In JSON the key of the array already tells the kind, so the number is written for binary
  // streams alone. The shape group type is added by WriteSubReportToStream straight after this.
  if (!writer->Json) WriteLongToStream(writer, u"SubObjectType", kind);
}

// One sub-report of a main report being read: made with its kind, then read.
void ReadOneSubReport(ReadStreamDetails* reader, const char16_t* key, int32_t kind, MainReport* report,
                      DrawingSettings* settings, PathHeader* path) {
  // The count is taken before the new record is made, so the 512th sub-report is accepted and the
  // next one fails the read. An unknown kind also fails instead of being skipped, since nothing in
  // a binary stream tells how long its fields are.
  if (!KnownSubReportKind(kind) || CountLListElements(&report->SubReports) >= kMostSubReportsRead)
    return static_cast<void>(Fail(reader));
  // The group is read ahead of the record because CreateSubReport needs it to make an outline. For
  // the other kinds it stays 0.
  int32_t group = 0;
  if (HasShapeGroupType(kind)) ReadLongFromStream(reader, u"ShapeGroupTypeID", &group);
  // Without this test a failed read would still create a sub-report, with a group that never came
  // from the stream.
  if (reader->Status != 1) return;
  SubReport_Header* r = CreateSubReport(report, static_cast<int16_t>(kind), group);
  if (!r) return static_cast<void>(Fail(reader));
  r->ShapeGroupTypeID = group;
  ReadSubReportFromStream(reader, key, r, settings, path);
}

// Only the report's own fields. The sub-reports are left to the callers, as binary and JSON
// streams arrange them differently.
template <typename F>
void MainReportFields(F& io, MainReport& r) {
  io.Long(u"ReportNumber", r.ReportNumber);
  if (!io.Older(kV80300)) io.Long(u"ZOrder", r.ZOrder);
  io.Long(u"Flags", r.Flags);
  io.Text(u"UserLayerName", r.UserLayerName);
  io.Text(u"Title", r.Title);
  io.Text(u"Notes", r.Notes);
}

// ---------------------------------------------------------------------------
// The legacy report

void ReadLegacyIdList(ReadStreamDetails* reader, const char16_t* key, int32_t* ids, int32_t entries) {
  // The array needs one element more than the entries given, for the closing 0. With 3 entries,
  // the values 5, 7, 0 give the list 5, 7; the values 5, 7, 9, 4 give 5, 7, 9, and the 4 is
  // dropped.
  int32_t i = 0;
  for (; i < entries && reader->Status == 1; ++i) {
    int32_t value = 0;
    ReadLongFromStream(reader, key, &value);
    if (value == 0) break;
    ids[i] = value;
  }
  if (i == entries && reader->Status == 1) {
    int32_t dropped = 0;  // a full list: one more value stands for its end
    ReadLongFromStream(reader, key, &dropped);
  }
  // Runs on every way out, so the list is ended even when the stream failed halfway. The minimum
  // keeps the index within the extra element.
  ids[std::min(i, entries)] = 0;
}

void ReadLegacyOffsets(ReadStreamDetails* reader, const char16_t* listKey, int32_t* offsets, const char16_t* textKey,
                       sChar** text) {
  // Data below 301 has neither the list nor its text. The list is made empty and nothing is read;
  // the text pointer stays as it is.
  if (StreamVersion(reader) < 301) {
    offsets[0] = 0;
    return;
  }
  ReadLegacyIdList(reader, listKey, offsets, kLegacyOffsets);
  char16_t buffer[kObsoleteTextChars] = {};
  ReadStringFromStream(reader, textKey, buffer, kObsoleteTextChars);
  // The text is stored only after a good read, so a failure does not replace what the record had.
  if (reader->Status == 1) CopyTosChar(kSource, __LINE__, text, buffer);
}

// Reads a text through a buffer of fixed size into a string owned by the record.
void ReadFixedText(ReadStreamDetails* reader, const char16_t* key, sChar** text) {
  char16_t buffer[kObsoleteTextChars] = {};
  ReadStringFromStream(reader, key, buffer, kObsoleteTextChars);
  if (reader->Status == 1) CopyTosChar(kSource, __LINE__, text, buffer);
}

}  // namespace

// ---------------------------------------------------------------------------
// The model

int32_t WritePathModelToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path,
                               const PathModel* model) {
  // The public functions share these opening tests: a null stream gives -1, a stream that has
  // already failed returns its status untouched, and a missing record fails the stream.
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!model) return Fail(writer);
  // The field templates serve both directions and so take a record that can be changed, even when
  // they write.
  auto& m = const_cast<PathModel&>(*model);
  ReportOut io(writer, nullptr, path);
  io.BeginObject(key);
  ModelSettingsFields(io, m);
  // Says whether calculated values follow. A reader that has a path accepts only 1, so both modes
  // must be calculated before a path's model is written. Without a path the flag is 0.
  int32_t flag = path && m.Modes[kForwards] && m.Modes[kReverse] ? 1 : 0;
  io.Long(u"Flag", flag);
  if (flag) CalculatedFields(io, path, m);
  io.EndObject();
  return writer->Status;
}

int32_t ReadPathModelFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader* path, PathModel* model,
                                int32_t* recalculate) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!model) return Fail(reader);
  // Held until the function returns, so the taking of legacy unit offsets in ModelSettingsFields
  // happens under the lock as well.
  platform::ScopedLock lock(PathFilingLock());
  ReportIn io(reader, nullptr, path);
  io.BeginObject(key);
  ModelSettingsFields(io, *model);
  // One direction with such a speed is enough. The notice is only ever set here, not cleared, so
  // reading another model for the same path cannot take it back.
  if (path && io.Older(kV92200))
    for (const PathModelSteering& s : model->Steering)
      if (PerSecondSpeed(s)) path->PerSecondSpeedNotice = 1;
  // Data below 305 has no flag and no calculated values, so the caller is asked to work them out.
  // The caller's variable is written in that case alone and should start at 0.
  if (!io.Older(kV305)) {
    int32_t flag = 0;
    io.Long(u"Flag", flag);
    // Without a path the flag is read and then ignored, because there is no vehicle to size the
    // modes for.
    if (path && io.Good()) {
      if (flag == 1)
        CalculatedFields(io, path, *model);
      else
        io.Fail();  // a path's model is filed with its calculated values
    }
  } else if (recalculate) {
    *recalculate = 1;
  }
  io.EndObject();
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Reports

int32_t WriteSubReportToStream(WriteStreamDetails* writer, const char16_t*, const SubReport_Header* subReport) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!subReport) return Fail(writer);
  const int32_t kind = subReport->Header.StructID;
  // Kind, shape group type and fields must go out in this order, because ReadOneSubReport needs
  // the first two to create the record before the fields can be read into it.
  WriteSubReportHead(writer, subReport);
  if (HasShapeGroupType(kind)) WriteLongToStream(writer, u"ShapeGroupTypeID", subReport->ShapeGroupTypeID);
  ReportOut io(writer, nullptr, nullptr);
  SubReportFields(io, const_cast<SubReport_Header&>(*subReport));
  return writer->Status;
}

// Expects the kind and the shape group type to have been taken from the stream already and the
// record to exist. It reads only what SubReportFields covers.
int32_t ReadSubReportFromStream(ReadStreamDetails* reader, const char16_t*, SubReport_Header* subReport,
                                DrawingSettings* settings, PathHeader* path) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!subReport) return Fail(reader);
  ReportIn io(reader, settings, path);
  SubReportFields(io, *subReport);
  return reader->Status;
}

int32_t WriteMainReportToStream(WriteStreamDetails* writer, const char16_t* key, const MainReport* report) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!report) return Fail(writer);
  ReportOut io(writer, nullptr, nullptr);
  io.BeginObject(key);
  MainReportFields(io, const_cast<MainReport&>(*report));
  // Kinds without a filed form (the origin and the clearance kinds) stay
  // out: the reader refuses them.
  if (!writer->Json) {
    for (void* item = report->SubReports.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
      auto* r = static_cast<const SubReport_Header*>(item);
      if (KnownSubReportKind(r->Header.StructID)) WriteSubReportToStream(writer, key, r);
    }
    // Ends the binary list: the reader goes on until it meets a kind of 0. The JSON form needs no
    // such mark.
    WriteLongToStream(writer, u"SubObjectType", 0);
  } else {
    // Each kind's array in list order; the kinds in the order the reader
    // takes them, so that a document read and written again is the same.
    for (const int32_t kind : kJsonSubReportOrder) {
      const char16_t* itemKey = GetStructIDJsonKey(kind);
      for (void* item = report->SubReports.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
        auto* r = static_cast<const SubReport_Header*>(item);
        if (r->Header.StructID != kind) continue;
        BeginStreamArrayItem(writer, itemKey, true);
        WriteSubReportToStream(writer, itemKey, r);
        EndStreamArrayItem(writer, itemKey, true);
      }
    }
  }
  io.EndObject();
  return writer->Status;
}

int32_t ReadMainReportFromStream(ReadStreamDetails* reader, const char16_t* key, MainReport* report,
                                 DrawingSettings* settings, PathHeader* path) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!report) return Fail(reader);
  ReportIn io(reader, settings, path);
  io.BeginObject(key);
  MainReportFields(io, *report);
  // What the report held before is removed, so that the sub-reports read replace it instead of
  // joining it and counting towards the limit. The loop ends only because ReleaseSubReport takes
  // the record off the list.
  while (report->SubReports.Head) {
    auto* r = static_cast<SubReport_Header*>(report->SubReports.Head);
    ReleaseSubReport(&r);
  }
  if (!reader->Json) {
    while (reader->Status == 1) {
      int32_t kind = 0;
      // A failed read and the end mark both leave the loop here; the status tells them apart
      // afterwards.
      if (ReadLongFromStream(reader, u"SubObjectType", &kind) != 1 || kind == 0) break;
      ReadOneSubReport(reader, key, kind, report, settings, path);
    }
  } else {
    JsonStructIDList list;
    ListJsonStructIDs(&list, reader, kJsonSubReportOrder, static_cast<int32_t>(std::size(kJsonSubReportOrder)));
    while (reader->Status == 1) {
      char16_t itemKey[kJsonKeyChars];
      int32_t kind = 0;
      const int32_t index = NextJsonStructID(&list, reader, itemKey, &kind);
      // Kind 0 means that no array has an item left. The test comes before the item is entered, so
      // enter and leave stay paired.
      if (kind == 0) break;
      EnterStreamArrayItem(reader, itemKey, index);
      ReadOneSubReport(reader, itemKey, kind, report, settings, path);
      LeaveStreamArrayItem(reader, itemKey, index);
    }
  }
  io.EndObject();
  // Taken before the missing sub-reports are added, so the result speaks for the read alone. They
  // are added after a failed read too.
  const int32_t status = reader->Status;
  AddMissingSubReports(settings, path, report);
  return status;
}

// Reads the single-record form, in which chassis, body and symbols each have an ID list, flags,
// offsets and attributes side by side in one record. As there is no writer to match, the order of
// the calls is the only description of this form here.
int32_t ReadReportDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, ReportDetails* legacy,
                                    DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!legacy) return Fail(reader);
  ReportIn io(reader, settings, nullptr);
  io.BeginObject(key);
  ReportDetails& r = *legacy;
  io.Long(u"ReportNumber", r.ReportNumber);
  io.Long(u"Flags", r.Flags);
  // Three texts of fixed length stand here in data below 303. They are read and dropped so that
  // the layer name comes next.
  if (io.Older(kV303)) {
    char16_t dropped[kObsoleteTextChars];
    for (int32_t i = 0; i < 3; ++i) ReadStringFromStream(reader, key, dropped, kObsoleteTextChars);
  }
  ReadFixedText(reader, u"UserLayerName", &r.UserLayerName);
  ReadFixedText(reader, u"Title", &r.Title);
  ReadFixedText(reader, u"Notes", &r.Notes);
  // The ID lists for chassis, body and symbols are all read with the same limit, and each array
  // must have room for the closing 0 beyond it.
  ReadLegacyIdList(reader, u"ChassisUnitNumber", r.ChassisUnitNumber, kLegacyOutlineIds);
  io.Long(u"ChassisCommonFlags", r.ChassisCommonFlags);
  io.Long(u"ChassisFlags", r.ChassisFlags);
  ReadLegacyOffsets(reader, u"ChassisOffsets", r.ChassisOffsets, u"ChassisOffsetsText", &r.ChassisOffsetsText);
  io.Attributes(u"ChassisAttributes", r.ChassisAttributes);
  io.Long(u"SpacedChassisNominalDistance", r.SpacedChassisNominalDistance);
  io.Attributes(u"SpacedChassisAttributes", r.SpacedChassisAttributes);
  io.Attributes(u"TracksAttributes", r.TracksAttributes);
  io.Long(u"TrackEnvelopeFlags", r.TrackEnvelopeFlags);
  io.Attributes(u"TrackEnvelopeAttributes", r.TrackEnvelopeAttributes);
  io.Long(u"TrackEnvelopeOffset1", r.TrackEnvelopeOffset1);
  io.Long(u"TrackEnvelopeOffset1Flags", r.TrackEnvelopeOffset1Flags);
  io.Attributes(u"TrackEnvelopeOffset1Attributes", r.TrackEnvelopeOffset1Attributes);
  io.Long(u"TrackEnvelopeOffset2", r.TrackEnvelopeOffset2);
  io.Long(u"TrackEnvelopeOffset2Flags", r.TrackEnvelopeOffset2Flags);
  io.Attributes(u"TrackEnvelopeOffset2Attributes", r.TrackEnvelopeOffset2Attributes);
  ReadLegacyIdList(reader, u"BodyOutlineOMID", r.BodyOutlineOMID, kLegacyOutlineIds);
  io.Long(u"BodyCommonFlags", r.BodyCommonFlags);
  io.Long(u"BodyFlags", r.BodyFlags);
  ReadLegacyOffsets(reader, u"BodyOffsets", r.BodyOffsets, u"BodyOffsetsText", &r.BodyOffsetsText);
  io.Attributes(u"BodyAttributes", r.BodyAttributes);
  io.Long(u"SpacedBodyNominalDistance", r.SpacedBodyNominalDistance);
  io.Attributes(u"SpacedBodyAttributes", r.SpacedBodyAttributes);
  io.Attributes(u"LociAttributes", r.LociAttributes);
  io.Long(u"EnvelopeFlags", r.EnvelopeFlags);
  io.Attributes(u"EnvelopeAttributes", r.EnvelopeAttributes);
  io.Long(u"EnvelopeOffset1", r.EnvelopeOffset1);
  io.Long(u"EnvelopeOffset1Flags", r.EnvelopeOffset1Flags);
  io.Attributes(u"EnvelopeOffset1Attributes", r.EnvelopeOffset1Attributes);
  io.Length(u"EnvelopeOffset2", r.EnvelopeOffset2);
  io.Long(u"EnvelopeOffset2Flags", r.EnvelopeOffset2Flags);
  io.Attributes(u"EnvelopeOffset2Attributes", r.EnvelopeOffset2Attributes);
  ReadLegacyIdList(reader, u"SymbolOutlineOMID", r.SymbolOutlineOMID, kLegacyOutlineIds);
  io.Long(u"SymbolSize", r.SymbolSize);
  io.Long(u"SymbolFlags", r.SymbolFlags);
  ReadLegacyOffsets(reader, u"SymbolOffsets", r.SymbolOffsets, u"SymbolOffsetsText", &r.SymbolOffsetsText);
  io.Attributes(u"SymbolAttributes", r.SymbolAttributes);
  io.Long(u"SpacedSymbolNominalDistance", r.SpacedSymbolNominalDistance);
  io.Attributes(u"SpacedSymbolAttributes", r.SpacedSymbolAttributes);
  // The object is closed even after a failure; the status returned still shows it.
  io.EndObject();
  return reader->Status;
}
