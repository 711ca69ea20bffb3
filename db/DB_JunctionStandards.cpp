// Junction design standards in the typed streams. Each record's values are
// one function template for both directions (DB_Filer.h); the older layouts
// are read in the reading branches beside them, and the completions of
// older data follow the body (CompleteLegacyStandard).
//
// The filed key spellings "Transtion", "Longitudal", "FiveLaneArrowType%-d"
// and "(JunctionStandard" are kept as stored files have them.
#include "db/DB_JunctionStandards.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileRecords.h"
#include "db/DB_Filer.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_StreamJson.h"
#include "Visibility.h"

namespace {

// Writes junction design standards, their groups and the file that holds them to a stream, and
// reads them back, either as keyed JSON or as a binary run of records tagged with an ObjectType
// and ended by 0. In binary the order of the calls in a field function is the layout, so reader
// and writer must keep to the same order. The data version picks older layouts, whose values are
// converted while reading or completed once the body is in. Failure travels in the stream's
// Status: anything but 1 stops the loops and is returned to the caller.
constexpr char kSource[] = "..\\db\\DB_JunctionStandards";

// The newest layout, equal to the highest gate below. A new gate must raise this number too: a
// gate above it would count as not yet reached for a current writer, which would then file the old
// layout.
constexpr int32_t kWrittenVersion = 190010;

// Version gates.
constexpr int64_t kV88000 = 88000;
// Flat arm records below this hold neither the road speed limit nor a road lane width for the
// exit; the entry's width then serves both sides.
constexpr int64_t kV89501 = 89501;
constexpr int64_t kV89502 = 89502;
constexpr int64_t kV92000 = 92000;
constexpr int64_t kV92200 = 92200;
constexpr int64_t kV92500 = 92500;
constexpr int64_t kV102100 = 102100;
// Tested in two ways: data of exactly 103000 has a RegionCode in the standard's head, but no
// solution fields in its marking entries, which need a higher version.
constexpr int64_t kV103000 = 103000;
constexpr int64_t kV150050 = 150050;
// From here on standards and files carry their GUID; for lower data one is made during the read.
constexpr int64_t kV150051 = 150051;
constexpr int64_t kV150052 = 150052;
constexpr int64_t kV160002 = 160002;
constexpr int64_t kV160003 = 160003;
constexpr int64_t kV160006 = 160006;
constexpr int64_t kV160007 = 160007;
constexpr int64_t kV160009 = 160009;
constexpr int64_t kV160014 = 160014;
constexpr int64_t kV160018 = 160018;
constexpr int64_t kV160019 = 160019;
constexpr int64_t kV160022 = 160022;
constexpr int64_t kV160024 = 160024;
constexpr int64_t kV160028 = 160028;
constexpr int64_t kV160030 = 160030;
constexpr int64_t kV180133 = 180133;
constexpr int64_t kV180134 = 180134;
// From here on the flat arm files its kerb taper as a ratio instead of a length.
constexpr int64_t kV180135 = 180135;
constexpr int64_t kV180136 = 180136;
constexpr int64_t kV180137 = 180137;
constexpr int64_t kV180140 = 180140;
constexpr int64_t kV180143 = 180143;
constexpr int64_t kV180202 = 180202;
constexpr int64_t kV180208 = 180208;
// The arm record changes shape here: below it is one flat run of both sides, from here on two
// nested side records with construction modes and triangles behind them.
constexpr int64_t kV180209 = 180209;
constexpr int64_t kV190002 = 190002;
constexpr int64_t kV190006 = 190006;
constexpr int64_t kV190007 = 190007;
constexpr int64_t kV190010 = 190010;

// These ids tag the binary records and also select the JSON keys through GetStructIDJsonKey, so
// changing one makes existing files unreadable.
constexpr int32_t kStructIdCrossingKinds = 1540;
constexpr int32_t kStructIdIsland = 1520;
constexpr int32_t kStructIdArm = 1521;
constexpr int32_t kStructIdArmLane = 1522;
// The ids from here to kStructIdTrafficControl must stay in one unbroken run, as IsArrayRecord
// tests them as a range.
constexpr int32_t kStructIdIslandKerb = 1523;
constexpr int32_t kStructIdCrossing = 1524;
constexpr int32_t kStructIdIslandCrossing = 1525;
constexpr int32_t kStructIdRumbleStrip = 1526;
constexpr int32_t kStructIdSpeedStriping = 1527;
constexpr int32_t kStructIdTrafficControl = 1528;
constexpr int32_t kStructIdVehiclePaths = 1529;
constexpr int32_t kStructIdFastestLine = 1530;
// An older tag for the vehicle list; ReadBodyRecord sends it to the same reader as the current
// one.
constexpr int32_t kStructIdOldVehicleList = 1531;
constexpr int32_t kStructIdSplitterIsland = 1532;
constexpr int32_t kStructIdCrownLines = 1533;
constexpr int32_t kStructIdSurfaceLevels = 1534;
constexpr int32_t kStructIdLaneTurnArrows = 1535;
constexpr int32_t kStructIdSlipLane = 1536;
constexpr int32_t kStructIdSlipLaneEntry = 1537;
constexpr int32_t kStructIdSlipLaneExit = 1538;
constexpr int32_t kStructIdSlipLaneCurve = 1539;
constexpr int32_t kStructIdSlipLaneElevations = 1541;
// The two parking ids are known here only to be refused when a library is read.
constexpr int32_t kStructIdParkingStandard = 1251;
constexpr int32_t kStructIdParkingGroup = 1261;


// Marks the stream itself as failed, so that loops testing Good() or Status stop, and returns -1
// so that a caller can fail and return in one statement.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

void NewGuid(sChar** guid) { CallService<slot::GetsCharGUID>(guid); }

// The writer of standards: the layout of the writer's data version, which is
// this build's unless a test asks for an older one to make older files.
class StandardsOut : public StreamOut {
 public:
  // The writer's DataVersion counts only when it lies between 1 and the written version. A request
  // of 180134 gives that layout, while 0, a negative number or 200000 gives 190010.
  explicit StandardsOut(WriteStreamDetails* writer)
      : StreamOut(writer),
        version_(writer->DataVersion > 0 && writer->DataVersion < kWrittenVersion ? writer->DataVersion
                                                                                  : kWrittenVersion) {}
  // The comparison is strict, so data of exactly the gate's version already has the new layout.
  // The field templates call the same name on StreamIn, which lets one body serve both directions.
  bool Older(int64_t version) const { return version_ < version; }
  int64_t Version() const { return version_; }

 private:
  int64_t version_;
};

// The versions that wrote a record; before 160001 the record held its
// original version and two texts more (only tests write that layout).
void WriteVersion(StandardsOut& io, const VersionData& v) {
  constexpr int64_t kV160001 = 160001;
  if (!io.Older(kV160001)) {
    WriteVersionDataToStream(io.s, u"VersionData", &v);
    return;
  }
  BeginStreamObject(io.s, u"VersionData");
  // The version being written stands as the original one. The empty texts and lists must still be
  // filed, because the older layout has a place for each of them.
  WriteLongToStream(io.s, u"OriginalFileVersion", static_cast<int32_t>(io.Version()));
  WriteStringToStream(io.s, u"SourceVersion", u"");
  WriteStringToStream(io.s, u"OSVersion", u"");
  WriteStringToStream(io.s, u"HostDetails", u"");
  WriteVersionListToStream(io.s, u"SavedVersions", nullptr, 0, 0);
  WriteVersionListToStream(io.s, u"SavedSerialNumbers", nullptr, 0, 0);
  EndStreamObject(io.s);
}

// A unit; before 150050 a record of its own (only tests write that layout).
void WriteUnit(StandardsOut& io, ScalingUnitDetails* unit) {
  constexpr int64_t kV150050Units = 150050;
  if (!io.Older(kV150050Units)) {
    io.Unit(u"EditingUnits", unit);
    return;
  }
  // The older unit record is filled with placeholders: five zero numbers, two empty texts and a
  // zero factor. The unit passed in is not filed in this layout.
  for (const char16_t* key : {u"TypeFlag", u"DefaultFlags", u"CoreResourceNameID", u"CoreResourceAbbreviationID",
                              u"Dummy"})
    WriteLongToStream(io.s, key, 0);
  WriteStringToStream(io.s, u"Name", u"");
  WriteStringToStream(io.s, u"Abbreviation", u"");
  WriteDoubleToStream(io.s, u"UnitToDatabaseUnitFactor", 0);
}

// ---------------------------------------------------------------------------
// Navigation in either direction; outside JSON each does nothing.

void Open(StreamOut& io, const char16_t* key) { BeginStreamObject(io.s, key); }
// The overloads are chosen by the stream's type, and StandardsOut passes as its base StreamOut.
// Each Open needs its Close on the same path, or later JSON keys are looked up in the wrong
// object.
void Open(StreamIn& io, const char16_t* key) { EnterStreamObject(io.s, key); }
void Close(StreamOut& io) { EndStreamObject(io.s); }
void Close(StreamIn& io) { LeaveStreamObject(io.s); }
// The writer ignores the index and files elements in the order of the calls, so writing loops must
// run upwards from 0. The reader below finds an element by that index.
void OpenItem(StreamOut& io, const char16_t* listKey, int32_t) { BeginStreamArrayItem(io.s, listKey, true); }
void OpenItem(StreamIn& io, const char16_t* listKey, int32_t index) { EnterStreamArrayItem(io.s, listKey, index); }
void CloseItem(StreamOut& io, const char16_t* listKey, int32_t) { EndStreamArrayItem(io.s, listKey, true); }
void CloseItem(StreamIn& io, const char16_t* listKey, int32_t index) { LeaveStreamArrayItem(io.s, listKey, index); }

// The number of items under a member of the current JSON object: the
// elements of an array, 1 for anything else, 0 when there is none.
int32_t JsonCount(const ReadStreamDetails* reader, const char16_t* key) {
  // A binary stream also gives 0, so the result can drive a loop only on the JSON path.
  if (!reader->Json || !reader->CurrentNode) return 0;
  std::string narrow;
  // Each UTF-16 unit is cut to one char, so the keys asked for must be plain ASCII.
  for (const char16_t* c = key; *c; ++c) narrow += static_cast<char>(*c);
  const orv::Dom* value = reader->CurrentNode->find(narrow);
  if (!value) return 0;
  // The size is capped before the cast, so a huge array cannot turn into a negative count. A
  // single object under the key counts as one item.
  return value->isArray() ? static_cast<int32_t>(std::min<size_t>(value->size(), INT32_MAX)) : 1;
}

// A count read from a stream, held to its limit: a larger one fails the read.
bool Bounded(ReadStreamDetails* reader, int32_t count, int32_t limit) {
  // Negative counts are refused as well. The count itself is not changed, so a caller must either
  // test the result or loop on Good(), which is false after the failure.
  if (count >= 0 && count <= limit) return true;
  Fail(reader);
  return false;
}

// ---------------------------------------------------------------------------
// Design values

enum class Unit { Length, Angle, Percent, Speed, Count };

// Passes a raw number to the stream call for its unit, which leaves unit handling to the stream. A
// Count goes through as a plain number.
template <typename F>
void Number(F& io, Unit unit, const char16_t* key, int32_t& v) {
  switch (unit) {
    case Unit::Length: io.Length(key, v); break;
    case Unit::Angle: io.Angle(key, v); break;
    case Unit::Percent: io.Percent(key, v); break;
    case Unit::Speed: io.Speed(key, v); break;
    case Unit::Count: io.Long(key, v); break;
  }
}

// All three numbers are filed whatever ValueBits says; the bits tell which of them count as set.
// The marker is a local, so a different number in the stream changes nothing in the record.
template <typename F>
void Value(F& io, const char16_t* key, DesignStandardsValue& v, Unit unit) {
  Open(io, key);
  int32_t marker = kStructIdDesignStandardsValue;
  io.Long(u"StructID", marker);  // read and not used
  io.Long(u"ValueBits", v.ValueBits);
  Number(io, unit, u"MinValue", v.MinValue);
  Number(io, unit, u"MaxValue", v.MaxValue);
  Number(io, unit, u"DefaultValue", v.DefaultValue);
  Close(io);
}
template <typename F>
void Length(F& io, const char16_t* key, DesignStandardsValue& v) {
  Value(io, key, v, Unit::Length);
}
// Serves plain counts and ratios alike. A count of lanes is filed as it is, 2 for two lanes, while
// a ratio is held in thousandths, so 10000 means 10 to 1.
template <typename F>
void Count(F& io, const char16_t* key, DesignStandardsValue& v) {
  Value(io, key, v, Unit::Count);
}
// Distance and ratio are both filed and taken as read; nothing here brings one into line with the
// other.
template <typename F>
void Pair(F& io, const char16_t* key, DesignStandard_DistanceICRRatio& p) {
  Open(io, key);
  Length(io, u"Distance", p.Distance);
  Count(io, u"Ratio", p.Ratio);
  Close(io);
}

// A value that older data completes with a default: that default alone is
// set, whatever the older data filed beside it.
void SetDefault(DesignStandardsValue& v, int32_t value) {
  v.DefaultValue = value;
  // The assignment replaces all the bits, so a minimum or maximum marked as set before is unset
  // now, although its number stays in the record.
  v.ValueBits = kValueDefaultSet;
}

// Brings a 64-bit result back to the 32 bits of a stored value. Callers build sums and products in
// int64_t first, so that the arithmetic itself does not overflow.
int32_t Held(int64_t v) { return JunctionStandardTruncated(static_cast<double>(v)); }

// A taper length in place of a ratio, converted: the ratio is the taper over
// the width (whole numbers), 0 and unset at the ends when either end's
// quotient is 0, and the fallback when the width has no positive default.
void ConvertTaper(DesignStandardsValue& ratio, const DesignStandardsValue& width, int32_t fallback, bool setBit) {
  // On entry `ratio` still holds the length that was read. A width of 0 or less gives a quotient
  // of 0, which avoids the division by zero and counts as an end that cannot be converted.
  auto quotient = [](int32_t a, int32_t b) { return b > 0 ? a / b : 0; };
  if (quotient(ratio.MinValue, width.MinValue) == 0 || quotient(ratio.MaxValue, width.MaxValue) == 0) {
    ratio.MinValue = ratio.MaxValue = 0;
    ratio.ValueBits &= ~(kValueMinimumSet | kValueMaximumSet);
  }
  // The division drops the fraction before scaling to thousandths: a taper of 34000000 over a
  // width of 3500000 gives 9, stored as 9000. The fallback is already in thousandths.
  ratio.DefaultValue =
      width.DefaultValue > 0 ? Held(int64_t{ratio.DefaultValue / width.DefaultValue} * 1000) : fallback;
  // Flare tapers pass true and so count as set after conversion. Kerb tapers pass false and keep
  // the bit as it was filed.
  if (setBit) ratio.ValueBits |= kValueDefaultSet;
}

// A side's width from its lanes, with its flare.
void CompleteSideWidth(DesignStandard_JunctionArmSideSettings& side) {
  // With several lanes the width is the count times the multi-lane width, with one lane it is the
  // single-lane width, and with none the filed width stays. Two lanes of 3500000 give 7000000.
  if (side.Lanes.DefaultValue > 1)
    side.Width.DefaultValue = Held(int64_t{side.Lanes.DefaultValue} * side.MultiLaneWidth.DefaultValue);
  else if (side.Lanes.DefaultValue == 1)
    side.Width.DefaultValue = side.LaneWidth.DefaultValue;
  // A flare of positive length adds its own width: 7000000 plus 3000000 gives 10000000. With no
  // lanes the sum starts from the filed width, so a second call would add the flare again; each
  // read calls this once per side.
  if (side.FlareLaneLength.DefaultValue > 0)
    side.Width.DefaultValue = Held(int64_t{side.Width.DefaultValue} + side.FlareLaneWidth.DefaultValue);
}

// ---------------------------------------------------------------------------
// The sub-records of a roundabout standard

template <typename F>
void CrossingKinds(F& io, JunctionStandard& s) {
  // For older data the record is empty but its tag is still filed, and the kinds keep the values
  // they had.
  if (io.Older(kV102100)) return;
  io.Long(u"EntryCrossingType", s.EntryCrossingType);
  io.Long(u"ExitCrossingType", s.ExitCrossingType);
  io.Long(u"IslandCrossingType", s.IslandCrossingType);
}

template <typename F>
void Island(F& io, JunctionStandard& s) {
  // This record must be read before the arm record, whose conversions take the inscribed diameter
  // from here.
  DesignStandard_JunctionIsland& i = s.Island;
  Length(io, u"InscribedDiameter", i.InscribedDiameter);
  Length(io, u"CentreIslandDiameter", i.CentreIslandDiameter);
  Length(io, u"ApronDiameter", i.ApronDiameter);
  Length(io, u"ApronWidth", i.ApronWidth);
  Length(io, u"CurbOffset", i.CurbOffset);
  // The test is for a higher version, so data of exactly 160003 does not hold this value.
  if (io.Version() > 160003) Length(io, u"InsideLaneOffset", i.InsideLaneOffset);
  Length(io, u"CirculatoryWidth", i.CirculatoryWidth);
  Count(io, u"CirculatoryLanes", i.CirculatoryLanes);
  // All lane slots are filed, also those beyond the number of lanes in use, so the record's length
  // does not depend on the lane count.
  for (int32_t k = 0; k < kCirculatoryLaneSlots && io.Good(); ++k) {
    OpenItem(io, u"CirculatoryLaneWidths", k);
    Length(io, u"CirculatoryLaneWidth", i.CirculatoryLaneWidth[k]);
    CloseItem(io, u"CirculatoryLaneWidths", k);
  }
  if constexpr (F::kReading) {
    if (!io.Good()) return;
    // Lanes that do not fill the filed inscribed diameter are spread so that
    // they do.
    if (io.Older(kV160014)) {
      const int32_t n = i.CirculatoryLanes.DefaultValue;
      const int32_t diameter = i.InscribedDiameter.DefaultValue;
      if (diameter > 0 && n > 0) {
        const int32_t lanes = std::min(n, kCirculatoryLaneSlots);
        // Measures across the whole circle, so apron and lanes count twice. A centre of 20000000,
        // an apron of 2000000 and two lanes of 3500000 give 20000000 + 4000000 + 14000000 =
        // 38000000.
        int64_t g = int64_t{i.CentreIslandDiameter.DefaultValue} + 2 * int64_t{i.ApronWidth.DefaultValue};
        for (int32_t k = 0; k < lanes; ++k) g += 2 * int64_t{i.CirculatoryLaneWidth[k].DefaultValue};
        const int64_t gap = int64_t{diameter} - g;
        // Differences of up to 1000 either way are left alone. A negative gap is spread too and
        // narrows the lanes.
        if (g > 0 && (gap > 1000 || gap < -1000)) {
          // Each lane is crossed twice by the diameter, hence the factor 2. With a diameter of
          // 40000000 against 38000000 and two lanes the share is 2000000 / 4 = 500000, so both
          // lanes become 4000000 and the sum meets the diameter.
          const int64_t share = gap / (2 * int64_t{n});
          for (int32_t k = 0; k < lanes; ++k)
            i.CirculatoryLaneWidth[k].DefaultValue = Held(i.CirculatoryLaneWidth[k].DefaultValue + share);
        }
      }
    }
    // Runs after every good read of the record, old or new, and only after the lanes were spread,
    // so that it works on their final widths.
    ApplyJunctionIslandInvariants(&i);
  }
}

template <typename F>
void ArmSide(F& io, const char16_t* key, DesignStandard_JunctionArmSideSettings& side) {
  Open(io, key);
  Count(io, u"RoadLanes", side.RoadLanes);
  Length(io, u"RoadLaneWidth", side.RoadLaneWidth);
  Count(io, u"Lanes", side.Lanes);
  Length(io, u"LaneWidth", side.LaneWidth);
  Length(io, u"MultiLaneWidth", side.MultiLaneWidth);
  Length(io, u"Width", side.Width);
  Pair(io, u"SplitterRoundelRadius", side.SplitterRoundelRadius);
  Pair(io, u"SplitterStartRadius", side.SplitterStartRadius);
  Pair(io, u"OuterETWRoundelRadius", side.OuterETWRoundelRadius);
  Pair(io, u"OuterETWStartRadius", side.OuterETWStartRadius);
  // Only the key changed at this version; the value and its place in the record are the same.
  Length(io, io.Older(kV190007) ? u"AdditionalLaneLength" : u"FlareLaneLength", side.FlareLaneLength);
  bool taperLength = false;
  // The older value is a length and has to be read as one, so that the stream treats it as a
  // length. It cannot be converted yet, because the flare width it is divided by comes later in
  // the record; the flag puts that off until the side is closed.
  if (io.Older(kV190002)) {
    Length(io, u"TaperLaneLength", side.FlareLaneTaperLengthRatio);
    taperLength = true;
  } else {
    Count(io, io.Older(kV190007) ? u"TaperLaneLengthRatio" : u"FlareLaneTaperLengthRatio",
          side.FlareLaneTaperLengthRatio);
  }
  Length(io, u"FlareLaneWidth", side.FlareLaneWidth);
  Length(io, u"CurbOffset", side.CurbOffset);
  Length(io, u"CurbTaperOffset", side.CurbTaperOffset);
  Count(io, u"CurbTaperLengthRatio", side.CurbTaperLengthRatio);
  Length(io, u"CurbTaperOuterRadius", side.CurbTaperOuterRadius);
  Length(io, u"CurbTaperInnerRadius", side.CurbTaperInnerRadius);
  Value(io, u"SpeedLimit", side.SpeedLimit, Unit::Speed);
  Close(io);
  if constexpr (F::kReading) {
    if (!io.Good()) return;
    // The taper is turned into a ratio with the flare width just read, falling back to 50000,
    // which is 50 to 1.
    if (taperLength) ConvertTaper(side.FlareLaneTaperLengthRatio, side.FlareLaneWidth, 50000, true);
    // Older data may hold a width that leaves out the lanes or the flare, so it is worked out
    // again from the values above.
    if (io.Older(kV190010)) CompleteSideWidth(side);
  }
}

// The arm record as data below 180209 holds it: one flat run of both sides.
// Reading converts the older values; writing (only tests make such files)
// files the values as the older layout held them.
template <typename F>
void FlatArm(F& io, JunctionStandard& s) {
  constexpr bool kReading = F::kReading;
  DesignStandard_JunctionArm& a = s.Arm;
  DesignStandard_JunctionArmSideSettings& in = a.Entry;
  DesignStandard_JunctionArmSideSettings& out = a.Exit;
  // Taken from the island record, which therefore has to come first in the stream. The ratios
  // below are derived from this diameter.
  const int32_t diameter = s.Island.InscribedDiameter.DefaultValue;
  Count(io, u"EntryLanes", in.Lanes);
  Length(io, u"EntryLaneWidth", in.LaneWidth);
  Length(io, u"EntryMultiLaneWidth", in.MultiLaneWidth);
  Length(io, u"EntryWidth", in.Width);
  Count(io, u"ExitLanes", out.Lanes);
  Length(io, u"ExitLaneWidth", out.LaneWidth);
  Length(io, u"ExitMultiLaneWidth", out.MultiLaneWidth);
  Length(io, u"ExitWidth", out.Width);
  Count(io, u"EntryRoadLanes", in.RoadLanes);
  Count(io, u"ExitRoadLanes", out.RoadLanes);
  Length(io, u"EntryRoadLaneWidth", in.RoadLaneWidth);
  if (io.Older(kV89501)) {
    // The older record has one road lane width for both sides, so the exit takes over the whole
    // value, limits and bits included.
    if (kReading) out.RoadLaneWidth = in.RoadLaneWidth;
  } else {
    Value(io, u"RoadSpeedLimit", a.RoadSpeedLimit, Unit::Speed);
    Length(io, u"ExitRoadLaneWidth", out.RoadLaneWidth);
  }
  Length(io, u"RoadCentreGapWidth", a.RoadCentreGapWidth);
  if (!io.Older(kV160002)) Length(io, u"Deflection", a.Deflection);
  if (!io.Older(kV160024))
    Length(io, u"DeviationPointOffset", a.DeviationPointOffset);
  else if (kReading)
    SetDefault(a.DeviationPointOffset, 500000);
  // The flat layout files only the distances of the roundel radii; the start radii and all the
  // ratios are derived below.
  Length(io, u"EntryIslandRadius", in.SplitterRoundelRadius.Distance);
  Length(io, u"EntryLineRadius", in.OuterETWRoundelRadius.Distance);
  Length(io, u"ExitIslandRadius", out.SplitterRoundelRadius.Distance);
  Length(io, u"ExitLineRadius", out.OuterETWRoundelRadius.Distance);
  if (kReading) {
    for (DesignStandard_JunctionArmSideSettings* side : {&in, &out}) {
      for (auto [start, roundel] : {std::pair{&side->SplitterStartRadius, &side->SplitterRoundelRadius},
                                    std::pair{&side->OuterETWStartRadius, &side->OuterETWRoundelRadius}}) {
        // A start radius is taken as twice its roundel radius: 15000000 gives 30000000. The
        // product is built in 64 bits before it is narrowed.
        start->Distance.DefaultValue = Held(2 * int64_t{roundel->Distance.DefaultValue});
        // Only the default's bit is taken over from the roundel radius. The bits for the start
        // radius's own minimum and maximum stay as they are.
        start->Distance.ValueBits =
            (start->Distance.ValueBits & ~kValueDefaultSet) | (roundel->Distance.ValueBits & kValueDefaultSet);
      }
      // This has to follow the loop above, since the start radii have no distance to derive a
      // ratio from until then.
      for (DesignStandard_DistanceICRRatio* pair : {&side->SplitterRoundelRadius, &side->SplitterStartRadius,
                                                    &side->OuterETWRoundelRadius, &side->OuterETWStartRadius})
        pair->SetRatioFormDistance(diameter);
    }
  }
  Length(io, u"EntryExitRadius", a.EntryExitRadius.Distance);
  if (kReading) a.EntryExitRadius.SetRatioFormDistance(diameter);
  Length(io, u"EntryAdditionalLaneLength", in.FlareLaneLength);
  Length(io, u"ExitAdditionalLaneLength", out.FlareLaneLength);
  // The tapers were lengths; both were filed under the entry's key.
  DesignStandardsValue tapers[2] = {in.FlareLaneTaperLengthRatio, out.FlareLaneTaperLengthRatio};
  // The opposite of ConvertTaper for writing an older layout: the ratio's whole part times the
  // flare width. A ratio of 10000 with a width of 3500000 is filed as 35000000. Working on copies
  // leaves the standard's own ratios unchanged.
  if (!kReading) {
    const DesignStandard_JunctionArmSideSettings* sides[] = {&in, &out};
    for (int32_t k = 0; k < 2; ++k) {
      const DesignStandardsValue& width = sides[k]->FlareLaneWidth;
      tapers[k].MinValue = Held(int64_t{tapers[k].MinValue} / 1000 * width.MinValue);
      tapers[k].MaxValue = Held(int64_t{tapers[k].MaxValue} / 1000 * width.MaxValue);
      tapers[k].DefaultValue = Held(int64_t{tapers[k].DefaultValue} / 1000 * width.DefaultValue);
    }
  }
  Length(io, u"EntryTaperLaneLength", tapers[0]);
  Length(io, u"EntryTaperLaneLength", tapers[1]);
  Length(io, u"EntryFlareLaneWidth", in.FlareLaneWidth);
  Length(io, u"ExitFlareLaneWidth", out.FlareLaneWidth);
  if (kReading) {
    // The lengths go into the ratio fields first because ConvertTaper converts in place. Both
    // flare widths were read just above, which is why the conversion waits until here.
    in.FlareLaneTaperLengthRatio = tapers[0];
    out.FlareLaneTaperLengthRatio = tapers[1];
    for (DesignStandard_JunctionArmSideSettings* side : {&in, &out}) {
      ConvertTaper(side->FlareLaneTaperLengthRatio, side->FlareLaneWidth, 50000, true);
      // Comes last for each side, as it needs the lane counts, the lane widths and the flare width
      // together.
      CompleteSideWidth(*side);
    }
  }
  if (io.Older(kV160009)) {
    if (kReading)
      for (DesignStandard_JunctionArmSideSettings* side : {&in, &out}) {
        // Before the sides had kerb offsets of their own, the island's applied to them, so it is
        // copied with its limits and bits. The taper values get fixed defaults, a ratio of 10 to 1
        // among them.
        side->CurbOffset = s.Island.CurbOffset;
        SetDefault(side->CurbTaperOffset, 5000000);
        SetDefault(side->CurbTaperLengthRatio, 10000);
      }
  } else {
    // Holds the keys of one side in filing order, so that one loop serves both. Of `ratio` and
    // `length` just one is used, depending on the data version.
    struct Keys {
      const char16_t *offset, *taperOffset, *ratio, *length, *outer, *inner;
    };
    const Keys keys[] = {{u"EntryCurbOffset", u"EntryCurbTaperOffset", u"EntryCurbTaperLengthRatio",
                          u"EntryCurbTaperLength", u"EntryCurbTaperOuterRadius", u"EntryCurbTaperInnerRadius"},
                         {u"ExitCurbOffset", u"ExitCurbTaperOffset", u"ExitCurbTaperLengthRatio",
                          u"ExitCurbTaperLength", u"ExitCurbTaperOuterRadius", u"ExitCurbTaperInnerRadius"}};
    DesignStandard_JunctionArmSideSettings* sides[] = {&in, &out};
    for (int32_t k = 0; k < 2; ++k) {
      DesignStandard_JunctionArmSideSettings& side = *sides[k];
      Length(io, keys[k].offset, side.CurbOffset);
      Length(io, keys[k].taperOffset, side.CurbTaperOffset);
      if (!io.Older(kV180135)) {
        Count(io, keys[k].ratio, side.CurbTaperLengthRatio);
      } else {
        // The older layout has the kerb taper as a length. The offset it relates to was read two
        // fields earlier, so this one can be converted on the spot.
        DesignStandardsValue taper = side.CurbTaperLengthRatio;
        // Writing turns the default back into a length: 10000 with an offset of 500000 is filed as
        // 5000000.
        if (!kReading) taper.DefaultValue = Held(int64_t{taper.DefaultValue} / 1000 * side.CurbOffset.DefaultValue);
        Length(io, keys[k].length, taper);
        if (kReading) {
          side.CurbTaperLengthRatio = taper;
          // The kerb offset takes the part of the width here, and 10000 is used when its default
          // is not positive.
          ConvertTaper(side.CurbTaperLengthRatio, side.CurbOffset, 10000, false);
        }
      }
      Length(io, keys[k].outer, side.CurbTaperOuterRadius);
      Length(io, keys[k].inner, side.CurbTaperInnerRadius);
    }
  }
  Value(io, u"EntrySpeedLimit", in.SpeedLimit, Unit::Speed);
  Value(io, u"ExitSpeedLimit", out.SpeedLimit, Unit::Speed);
  // Four shift values have no field any more. Reading takes them from the stream to keep what
  // follows in step and drops them; writing files empty values in their place.
  if (io.Older(kV180208)) {
    DesignStandardsValue dropped{};
    for (const char16_t* key :
         {u"EntryOffsideShift", u"EntryOffsideRateOfShift", u"EntryNearsideShift", u"EntryNearsideRateOfShift"})
      Length(io, key, dropped);
  }
}

template <typename F>
void Arm(F& io, JunctionStandard& s) {
  DesignStandard_JunctionArm& a = s.Arm;
  // Read before any arm field because both layouts derive ratios from it; it is 0 or out of date
  // if the island record has not been read yet.
  const int32_t diameter = s.Island.InscribedDiameter.DefaultValue;
  if (io.Older(kV180209)) FlatArm(io, s);
  if (!io.Older(kV180209)) {
    ArmSide(io, u"Entry", a.Entry);
    ArmSide(io, u"Exit", a.Exit);
    // In these layouts the radius is a bare distance, and its ratio is derived from the diameter.
    // Later ones file the pair.
    if (io.Older(kV190006)) {
      Length(io, u"EntryExitRadius", a.EntryExitRadius.Distance);
      a.EntryExitRadius.SetRatioFormDistance(diameter);
    } else {
      Pair(io, u"EntryExitRadius", a.EntryExitRadius);
    }
    Value(io, u"RoadSpeedLimit", a.RoadSpeedLimit, Unit::Speed);
    Length(io, u"RoadCentreGapWidth", a.RoadCentreGapWidth);
    Length(io, u"Deflection", a.Deflection);
    Length(io, u"DeviationPointOffset", a.DeviationPointOffset);
  }
  // These two values stand behind either shape of the arm, so they are gated on their own and not
  // as part of the flat run.
  if (!io.Older(kV180134)) Length(io, u"StraightSectionAdditionalLength", a.StraightSectionAdditionalLength);
  if (!io.Older(kV180137)) Length(io, u"TransitionArcRadius", a.TransitionArcRadius);
  if (!io.Older(kV180209)) {
    io.Long(u"SplitterTargetMode", a.SplitterTargetMode);
    io.Long(u"SplitterCalculationMode", a.SplitterCalculationMode);
    io.Long(u"OuterETWCalculationMode", a.OuterETWCalculationMode);
    // The flags go through 32-bit locals, as the stream files them as numbers, and come back as 0
    // or 1 whatever non-zero number was read.
    int32_t useRatios = a.UseConstructionRatios;
    int32_t extend = a.ExtendStraightSection;
    io.Long(u"UseConstructionRatios", useRatios);
    io.Long(u"ExtendStraightSection", extend);
    a.UseConstructionRatios = useRatios != 0 ? 1 : 0;
    a.ExtendStraightSection = extend != 0 ? 1 : 0;
    Pair(io, u"ConstructionTriangleWidth", a.ConstructionTriangleWidth);
    Pair(io, u"ConstructionTriangleLength", a.ConstructionTriangleLength);
    Pair(io, u"ConstructionTriangleStartOffset", a.ConstructionTriangleStartOffset);
    Pair(io, u"ConstructionTriangleICDOffset", a.ConstructionTriangleICDOffset);
  } else if constexpr (F::kReading) {
    // After a failed read the arm is left as it is, since the steps below would calculate from
    // values that were never read.
    if (!io.Good()) return;
    // Clearing first makes sure that the two offsets end up as 0 with no bits set; only width and
    // length receive a default distance below.
    a.ConstructionTriangleWidth = {};
    a.ConstructionTriangleLength = {};
    a.ConstructionTriangleStartOffset = {};
    a.ConstructionTriangleICDOffset = {};
    SetDefault(a.ConstructionTriangleWidth.Distance, 4000000);
    SetDefault(a.ConstructionTriangleLength.Distance, 20000000);
    // Ratios are derived once the default distances are in place, for the two zero offsets as
    // well.
    for (DesignStandard_DistanceICRRatio* pair : {&a.ConstructionTriangleWidth, &a.ConstructionTriangleLength,
                                                  &a.ConstructionTriangleStartOffset,
                                                  &a.ConstructionTriangleICDOffset})
      pair->SetRatioFormDistance(diameter);
    // Older data has no modes or switches, so they are fixed here: target mode 1 and everything
    // else off.
    a.SplitterTargetMode = 1;
    a.SplitterCalculationMode = 0;
    a.OuterETWCalculationMode = 0;
    a.UseConstructionRatios = 0;
    a.ExtendStraightSection = 0;
    // Runs after the switches and all distances and ratios have been settled, first for the four
    // radii of each side and then for the arm's own pairs.
    for (DesignStandard_JunctionArmSideSettings* side : {&a.Entry, &a.Exit})
      for (DesignStandard_DistanceICRRatio* pair : {&side->SplitterRoundelRadius, &side->SplitterStartRadius,
                                                    &side->OuterETWRoundelRadius, &side->OuterETWStartRadius})
        pair->CalculateLinkedValue(diameter, false);
    for (DesignStandard_DistanceICRRatio* pair :
         {&a.ConstructionTriangleWidth, &a.ConstructionTriangleLength, &a.ConstructionTriangleStartOffset,
          &a.ConstructionTriangleICDOffset, &a.EntryExitRadius})
      pair->CalculateLinkedValue(diameter, false);
  }
}

template <typename F>
void ArmLane(F& io, JunctionStandard& s) {
  Length(io, u"ArrowDistanceAlongCentre", s.ArmLane.ArrowDistanceAlongCentre);
  if (io.Older(kV190007)) {
    // Two values that moved to the arm's sides: read and dropped.
    DesignStandardsValue dropped{};
    Length(io, u"FlareLaneLength", dropped);
    Length(io, u"flareLaneTaperLength", dropped);
  }
}

template <typename F>
void SplitterIsland(F& io, JunctionStandard& s) {
  Length(io, u"Length", s.SplitterIsland.Length);
  Length(io, u"Width", s.SplitterIsland.Width);
}

// An array record's "Index": within the range it names the entry, else the
// record's fields are not read.
template <typename F>
int32_t Index(F& io, int32_t index, int32_t entries) {
  // When reading, the number in the stream replaces the position passed in, so the record lands in
  // the entry it names and not in the one its place suggests. The bound check keeps a wrong number
  // from writing outside the array.
  io.Long(u"Index", index);
  return io.Good() && index >= 0 && index < entries ? index : -1;
}

template <typename F>
void IslandKerb(F& io, JunctionStandard& s, int32_t index) {
  index = Index(io, index, kIslandKerbEntries);
  if (index < 0) return;
  DesignStandard_JunctionArmIslandKerb& k = s.IslandKerbs[index];
  Length(io, u"Radius", k.Radius);
  Length(io, u"StartOffset", k.StartOffset);
  Length(io, u"EndOffset", k.EndOffset);
  Length(io, u"FilletRadius", k.FilletRadius);
}

template <typename F>
void Crossing(F& io, JunctionStandard& s, int32_t index) {
  index = Index(io, index, kArmCrossingEntries);
  if (index < 0) return;
  DesignStandard_JunctionArmCrossing& c = s.Crossings[index];
  Length(io, u"Offset", c.Offset);
  Length(io, u"Width", c.Width);
  Value(io, u"Angle", c.Angle, Unit::Angle);
}

template <typename F>
void IslandCrossing(F& io, JunctionStandard& s, int32_t index) {
  index = Index(io, index, kArmCrossingEntries);
  if (index < 0) return;
  DesignStandard_JunctionArmIslandCrossing& c = s.IslandCrossings[index];
  Length(io, u"RefugeWidth", c.RefugeWidth);
  Length(io, u"CurbFilletRadius", c.CurbFilletRadius);
  Length(io, u"CurbOffset", c.CurbOffset);
  // Older records end here, and the three corner radii keep the values the new standard was made
  // with.
  if (io.Older(kV160006)) return;
  Length(io, u"EntryCornerRadius", c.EntryCornerRadius);
  Length(io, u"InternalCornerRadius", c.InternalCornerRadius);
  Length(io, u"ExternalCornerRadius", c.ExternalCornerRadius);
}

// One layout serves both the rumble strips and the speed stripes; the caller picks the array,
// which must have kArmCrossingEntries entries.
template <typename F>
void Strip(F& io, DesignStandard_JunctionArmRumbleStrip* strips, int32_t index) {
  index = Index(io, index, kArmCrossingEntries);
  if (index < 0) return;
  DesignStandard_JunctionArmRumbleStrip& r = strips[index];
  Length(io, u"OuterOffset", r.OuterOffset);
  Length(io, u"OuterSpacing", r.OuterSpacing);
  Length(io, u"InnerOffset", r.InnerOffset);
  Length(io, u"InnerSpacing", r.InnerSpacing);
  Length(io, u"Length", r.Length);
  Value(io, u"Angle", r.Angle, Unit::Angle);
  if constexpr (F::kReading) {
    // In older data the length's default is worked out from the offsets, whatever was filed: an
    // outer offset of 50000000 and an inner one of 20000000 give 30000000.
    if (io.Good() && io.Older(kV160007))
      r.Length.DefaultValue = Held(int64_t{r.OuterOffset.DefaultValue} - r.InnerOffset.DefaultValue);
  }
}

// A record no writer produces any more: its values are read and dropped.
void TrafficControl(StreamIn& io) {
  // The fields must still be read, as binary records have no length by which they could be
  // skipped; otherwise the next ObjectType would be taken from the middle of this one.
  if (Index(io, 0, kArmCrossingEntries) < 0) return;
  DesignStandardsValue dropped{};
  Length(io, u"Offset", dropped);
}

template <typename F>
void LaneTurnArrows(F& io, JunctionStandard& s) {
  // Before this version the record has a tag but no fields.
  if (io.Older(kV160003)) return;
  DesignStandard_JunctionArmLaneTurnArrows& a = s.LaneTurnArrows;
  io.Byte(u"LaneTurnArrowStyle", a.LaneTurnArrowStyle);
  Length(io, u"OffsetFromIntersect", a.OffsetFromIntersect);
  Length(io, u"DistanceBeforeCrossWalk", a.DistanceBeforeCrossWalk);
  if (!io.Older(kV160018)) Length(io, u"DistanceAfterCrossWalk", a.DistanceAfterCrossWalk);
  Length(io, u"Length", a.Length);
  Length(io, u"Width", a.Width);
  // Ties a key's stem to its array and lane count, so that one loop files 2 + 3 + 4 + 5 = 14 bytes
  // in a fixed order.
  struct Row {
    const char16_t* format;
    uint8_t* kinds;
    int32_t lanes;
  };
  const Row rows[] = {{u"TwoLaneArrowType", a.TwoLaneArrowType, 2},
                      {u"ThreeLaneArrowType", a.ThreeLaneArrowType, 3},
                      {u"FourLaneArrowType", a.FourLaneArrowType, 4},
                      {u"FiveLaneArrowType", a.FiveLaneArrowType, 5}};
  for (const Row& row : rows)
    for (int32_t lane = 0; lane < row.lanes; ++lane) {
      // The lane number is added without padding, giving keys from TwoLaneArrowType0 to
      // FiveLaneArrowType4.
      const std::u16string key = row.format + DecimalText(lane);  // "%-d"
      io.Byte(key.c_str(), row.kinds[lane]);
    }
}

// Entry and exit regions share this layout and differ only in the key of their length, which the
// caller passes in.
template <typename F>
void Region(F& io, DesignStandard_SlipLaneRegion& r, const char16_t* lengthKey) {
  Length(io, lengthKey, r.RegionLength);
  Count(io, u"OuterFlareLengthRatio", r.OuterFlareLengthRatio);
  Length(io, u"GapLength", r.GapLength);
  Length(io, u"DistanceToBlendPoint", r.DistanceToBlendPoint);
  // Data without this distance has it calculated in CompleteLegacyStandard from the other values
  // of the region.
  if (!io.Older(kV180143)) Length(io, u"DistanceFromRoundel", r.DistanceFromRoundel);
  Length(io, u"InnerFlareRadius", r.InnerFlareRadius);
  Length(io, u"OuterFlareRadius", r.OuterFlareRadius);
  if (!io.Older(kV160030)) Count(io, u"InnerTaperLengthRatio", r.InnerTaperLengthRatio);
  io.Long(u"AdjustCurbOffsetWithFlare", r.AdjustCurbOffsetWithFlare);
  // Brings any non-zero number to 1. This happens in both directions, so a writer also tidies the
  // record it is given.
  r.AdjustCurbOffsetWithFlare = r.AdjustCurbOffsetWithFlare != 0 ? 1 : 0;
}

template <typename F>
void SlipLaneCurve(F& io, DesignStandard_SlipLaneCurve& c) {
  Length(io, u"InnerCurbOffset", c.InnerCurbOffset);
  Length(io, u"OuterCurbOffset", c.OuterCurbOffset);
  Length(io, u"EntryRadius", c.EntryRadius);
  Length(io, u"MiddleRadius", c.MiddleRadius);
  Length(io, u"ExitRadius", c.ExitRadius);
  Length(io, u"EntryIslandRadius", c.EntryIslandRadius);
  Length(io, u"ExitIslandRadius", c.ExitIslandRadius);
  Length(io, u"EntryIslandWidth", c.EntryIslandWidth);
  Length(io, u"ExitIslandWidth", c.ExitIslandWidth);
  Length(io, u"MaxIslandWidth", c.MaxIslandWidth);
  io.Long(u"hasSlipLaneIsland", c.hasSlipLaneIsland);
  c.hasSlipLaneIsland = c.hasSlipLaneIsland != 0 ? 1 : 0;
}

template <typename F>
void SlipLaneHead(F& io, DesignStandard_JunctionArmSlipLane& lane) {
  Length(io, u"RoadWidth", lane.RoadWidth);
  Length(io, u"InnerLaneWidth", lane.InnerLaneWidth);
  Length(io, u"OuterLaneWidth", lane.OuterLaneWidth);
  // Older slip lanes consist of the three widths alone. The callers make the same test and then
  // leave out the regions and the curve.
  if (io.Older(kV160022)) return;
  io.Long(u"EntryNewLaneNumber", lane.EntryNewLaneNumber);
  io.Long(u"ExitNewLaneNumber", lane.ExitNewLaneNumber);
}

void WriteSlipLane(StandardsOut& io, DesignStandard_JunctionArmSlipLane& lane, int32_t index) {
  WriteStreamDetails* w = io.s;
  // The index comes first because the reader needs it to choose the slip lane before it takes any
  // other field.
  io.Long(u"Index", index);
  SlipLaneHead(io, lane);
  if (io.Older(kV160022)) return;
  const char16_t* entryKey = GetStructIDJsonKey(kStructIdSlipLaneEntry);
  const char16_t* exitKey = GetStructIDJsonKey(kStructIdSlipLaneExit);
  for (int32_t k = 0; k < kSlipLaneRegions; ++k) {
    // In binary a slip lane holds a run of tagged records of its own. In JSON the key already
    // tells the kind, so no tag is filed.
    if (!w->Json) WriteLongToStream(w, u"ObjectType", kStructIdSlipLaneEntry);
    OpenItem(io, entryKey, k);
    // A copy is passed because the stream call takes its number by reference, and the loop counter
    // must not depend on it.
    int32_t i = k;
    io.Long(u"Index", i);
    Region(io, lane.EntryRegions[k], u"DecelerationRegionLength");
    CloseItem(io, entryKey, k);
  }
  // The curve stands between the entry and the exit regions. The binary reader goes by the tags,
  // so it would accept another order too.
  if (!w->Json) WriteLongToStream(w, u"ObjectType", kStructIdSlipLaneCurve);
  Open(io, GetStructIDJsonKey(kStructIdSlipLaneCurve));
  SlipLaneCurve(io, lane.Curve);
  Close(io);
  for (int32_t k = 0; k < kSlipLaneRegions; ++k) {
    if (!w->Json) WriteLongToStream(w, u"ObjectType", kStructIdSlipLaneExit);
    OpenItem(io, exitKey, k);
    int32_t i = k;
    io.Long(u"Index", i);
    Region(io, lane.ExitRegions[k], u"AccelerationRegionLength");
    CloseItem(io, exitKey, k);
  }
  // This 0 ends the slip lane's inner run only. Without it the reader would go on and take the
  // next body record for a part of the slip lane.
  if (!w->Json) WriteLongToStream(w, u"ObjectType", 0);
}

void ReadRegion(StreamIn& io, DesignStandard_SlipLaneRegion* regions, const char16_t* lengthKey) {
  // Starting from -1 means that nothing is stored unless an index within the range was really
  // read.
  const int32_t index = Index(io, -1, kSlipLaneRegions);
  if (index >= 0) Region(io, regions[index], lengthKey);
}

void ReadSlipLane(StreamIn& io, JunctionStandard& s, int32_t jsonIndex) {
  ReadStreamDetails* r = io.s;
  // In JSON the element's position is the starting value; in binary the caller passes 0 and the
  // filed index decides.
  const int32_t index = Index(io, jsonIndex, kSlipLaneEntries);
  if (index < 0) return;
  DesignStandard_JunctionArmSlipLane& lane = s.SlipLanes[index];
  SlipLaneHead(io, lane);
  if (io.Older(kV160022) || !io.Good()) return;
  if (r->Json) {
    const char16_t* entryKey = GetStructIDJsonKey(kStructIdSlipLaneEntry);
    const char16_t* exitKey = GetStructIDJsonKey(kStructIdSlipLaneExit);
    // The count is capped at the regions a slip lane has, so surplus elements in the JSON array
    // are not visited.
    const int32_t entries = std::min(JsonCount(r, entryKey), kSlipLaneRegions);
    for (int32_t k = 0; k < entries && io.Good(); ++k) {
      OpenItem(io, entryKey, k);
      ReadRegion(io, lane.EntryRegions, u"DecelerationRegionLength");
      CloseItem(io, entryKey, k);
    }
    Open(io, GetStructIDJsonKey(kStructIdSlipLaneCurve));
    SlipLaneCurve(io, lane.Curve);
    Close(io);
    const int32_t exits = std::min(JsonCount(r, exitKey), kSlipLaneRegions);
    for (int32_t k = 0; k < exits && io.Good(); ++k) {
      OpenItem(io, exitKey, k);
      ReadRegion(io, lane.ExitRegions, u"AccelerationRegionLength");
      CloseItem(io, exitKey, k);
    }
    return;
  }
  // Reads tagged parts until the 0 that ends the run. A region names its own index, so the parts
  // may come in any order.
  while (io.Good()) {
    int32_t type = 0;
    if (ReadLongFromStream(r, u"ObjectType", &type) != 1 || type == 0) return;
    switch (type) {
      case kStructIdSlipLaneEntry: ReadRegion(io, lane.EntryRegions, u"DecelerationRegionLength"); break;
      case kStructIdSlipLaneExit: ReadRegion(io, lane.ExitRegions, u"AccelerationRegionLength"); break;
      case kStructIdSlipLaneCurve: SlipLaneCurve(io, lane.Curve); break;
      // An unknown part cannot be skipped, since nothing tells its length, so the read fails here.
      default: Fail(r); return;
    }
  }
}

template <typename F>
void SlipLaneElevations(F& io, JunctionStandard& s) {
  // All the values are read whatever the data version, as they are part of the layout. Below
  // 180136 CompleteLegacyStandard replaces every one of them after the body has been read.
  DesignStandard_JunctionArmSlipLaneElevations& e = s.SlipLaneElevations;
  Length(io, u"MiddleElevationAdjustment", e.MiddleElevationAdjustment);
  Length(io, u"EntryElevationAdjustment", e.EntryElevationAdjustment);
  Length(io, u"EntryElevationAdjustmentOffset", e.EntryElevationAdjustmentOffset);
  Length(io, u"ExitElevationAdjustment", e.ExitElevationAdjustment);
  Length(io, u"ExitElevationAdjustmentOffset", e.ExitElevationAdjustmentOffset);
  Length(io, u"EntryTranstionDistance", e.EntryTranstionDistance);
  Value(io, u"EntryRegionCrossSlope", e.EntryRegionCrossSlope, Unit::Percent);
  Length(io, u"EntryCurveTranstionDistance", e.EntryCurveTranstionDistance);
  Value(io, u"EntryCurveCrossSlope", e.EntryCurveCrossSlope, Unit::Percent);
  Value(io, u"MiddleCurveCrossSlope", e.MiddleCurveCrossSlope, Unit::Percent);
  Length(io, u"ExitTranstionDistance", e.ExitTranstionDistance);
  Value(io, u"ExitRegionCrossSlope", e.ExitRegionCrossSlope, Unit::Percent);
  Length(io, u"ExitCurveTranstionDistance", e.ExitCurveTranstionDistance);
  Value(io, u"ExitCurveCrossSlope", e.ExitCurveCrossSlope, Unit::Percent);
}

template <typename F>
void VehiclePaths(F& io, JunctionStandard& s) {
  DesignStandard_JunctionVehiclePaths& p = s.VehiclePaths;
  Length(io, u"VehiclePathClearance", p.VehiclePathClearance);
  Length(io, u"SeparatorLineOffset", p.SeparatorLineOffset);
  Length(io, u"EntryTurnRadius", p.EntryTurnRadius);
  Length(io, u"ExitTurnRadius", p.ExitTurnRadius);
  Length(io, u"Turn270Radius", p.Turn270Radius);
  if (!io.Older(kV89502)) io.Short(u"Flags", p.Flags);
  // Older records end here; the remaining radii and all the speeds keep the values they had.
  if (io.Older(kV92000)) return;
  Length(io, u"Turn180Radius", p.Turn180Radius);
  Length(io, u"Turn90Radius", p.Turn90Radius);
  Length(io, u"FastestLineRadius", p.FastestLineRadius);
  // The order of this list is the order in the stream, so a new speed needs a gate of its own and
  // must not be slipped in between.
  for (auto [key, value] :
       {std::pair{u"EntryTurnSpeed", &p.EntryTurnSpeed}, std::pair{u"Turn180Speed", &p.Turn180Speed},
        std::pair{u"ExitTurnSpeed", &p.ExitTurnSpeed}, std::pair{u"Turn270Speed", &p.Turn270Speed},
        std::pair{u"Turn90Speed", &p.Turn90Speed}, std::pair{u"FastestLineSpeed", &p.FastestLineSpeed}})
    Value(io, key, *value, Unit::Speed);
}

template <typename F>
void FastestLine(F& io, JunctionStandard& s) {
  DesignStandard_JunctionFastestLine& f = s.FastestLine;
  Length(io, u"StartDistanceFromIntersect", f.StartDistanceFromIntersect);
  Length(io, u"StartOffsetFromCentreline", f.StartOffsetFromCentreline);
  Length(io, u"EntryOffset", f.EntryOffset);
  Length(io, u"IslandOffset", f.IslandOffset);
  Length(io, u"ExitOffset", f.ExitOffset);
  Length(io, u"EndOffsetFromCentreline", f.EndOffsetFromCentreline);
  Length(io, u"EndDistanceFromIntersect", f.EndDistanceFromIntersect);
  Length(io, u"RadiusCalculationLength", f.RadiusCalculationLength);
  // Of this count only the default is filed, as a bare number and not as a full design value. The
  // reader therefore marks the default as the one part that is set.
  io.Long(u"DefaultValue", f.Count.DefaultValue);
  if constexpr (F::kReading) f.Count.ValueBits = kValueDefaultSet;
}

template <typename F>
void CrownLines(F& io, JunctionStandard& s) {
  DesignStandard_JunctionCrownLines& c = s.CrownLines;
  io.Long(u"Flags", c.Flags);
  Length(io, u"PrimaryOffset", c.PrimaryOffset);
  Length(io, u"SecondaryOffset", c.SecondaryOffset);
  Length(io, u"ApproachingOffset", c.ApproachingOffset);
  Length(io, u"DepartingOffset", c.DepartingOffset);
  Length(io, u"EntryOffset", c.EntryOffset);
  Length(io, u"ExitOffset", c.ExitOffset);
}

template <typename F>
void SurfaceLevels(F& io, JunctionStandard& s) {
  DesignStandard_JunctionSurfaceLevels& l = s.SurfaceLevels;
  io.Long(u"Flags", l.Flags);
  for (auto [key, value] :
       {std::pair{u"OverallCrossSlope", &l.OverallCrossSlope}, std::pair{u"ApronCrossSlope", &l.ApronCrossSlope},
        std::pair{u"ApronToCrownCrossSlope", &l.ApronToCrownCrossSlope},
        std::pair{u"InterCrownCrossSlope", &l.InterCrownCrossSlope},
        std::pair{u"CrownToICDCrossSlope", &l.CrownToICDCrossSlope}, std::pair{u"Grade", &l.Grade},
        std::pair{u"CrownToEntrySideCrossSlope", &l.CrownToEntrySideCrossSlope},
        std::pair{u"CrownToExitSideCrossSlope", &l.CrownToExitSideCrossSlope}})
    Value(io, key, *value, Unit::Percent);
  // Levels from 150050 or 150051 data, for instance, do not have this radius yet.
  if (!io.Older(kV150052)) Length(io, u"VerticalTransitionRadius", l.VerticalTransitionRadius);
  if (!io.Older(kV180202)) {
    io.Long(u"EntryTransitionMode", l.EntryTransitionMode);
    Length(io, u"EntryTransitionDistance", l.EntryTransitionDistance);
    io.Long(u"ExitTransitionMode", l.ExitTransitionMode);
    Length(io, u"ExitTransitionDistance", l.ExitTransitionDistance);
  } else if constexpr (F::kReading) {
    // Without filed modes both transitions are set to mode 3, and their distances are left as they
    // are.
    l.EntryTransitionMode = 3;
    l.ExitTransitionMode = 3;
  }
}

// ---------------------------------------------------------------------------
// Design vehicles

template <typename F>
void VehicleFields(F& io, DesignStandard_DesignVehicle& v) {
  Open(io, u"DesignVehicle");
  io.Text(u"Name", v.Name);
  // Vehicles of older data have no type number and keep the one a new record starts with.
  if (!io.Older(kV92500)) io.Long(u"TypeID", v.TypeID);
  io.Length(u"OverallWidth", v.OverallWidth);
  io.Length(u"FrontOverhang", v.FrontOverhang);
  io.Length(u"RearOverhang", v.RearOverhang);
  io.Length(u"TractorWheelbase", v.TractorWheelbase);
  io.Length(u"TrailerWheelbase", v.TrailerWheelbase);
  io.Length(u"KingpinOffset", v.KingpinOffset);
  io.Length(u"DrawbarLength", v.DrawbarLength);
  Close(io);
}

void WriteVehicles(StandardsOut& io, JunctionStandard& s) {
  // The count goes first because the reader loops by it. It has to match the items filed below, or
  // a binary reader falls out of step.
  int32_t count = CountLListElements(&s.DesignVehicles.Vehicles);
  io.Long(u"VehicleCount", count);
  int32_t i = 0;
  for (void* item = s.DesignVehicles.Vehicles.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    OpenItem(io, u"DesignVehicles", i);
    VehicleFields(io, *static_cast<DesignStandard_DesignVehicle*>(item));
    CloseItem(io, u"DesignVehicles", i);
  }
}

void ReadVehicles(StreamIn& io, JunctionStandard& s) {
  int32_t count = 0;
  io.Long(u"VehicleCount", count);
  // The limit is checked before the loop, so a damaged count cannot start a long run of
  // allocations.
  if (!io.Good() || !Bounded(io.s, count, kJunctionStandardMaxListItems)) return;
  for (int32_t i = 0; i < count && io.Good(); ++i) {
    auto* vehicle = AllocateRecord<DesignStandard_DesignVehicle>(kStructIdDesignStandardVehicle, kSource, __LINE__);
    if (!vehicle) {
      Fail(io.s);
      return;
    }
    vehicle->Header.Parent = &s;
    // The vehicle joins the list before its fields are read. If the read then fails, it already
    // belongs to the standard and needs no release of its own here.
    AddToLList(vehicle, &s.DesignVehicles.Vehicles);
    OpenItem(io, u"DesignVehicles", i);
    VehicleFields(io, *vehicle);
    CloseItem(io, u"DesignVehicles", i);
  }
}

// ---------------------------------------------------------------------------
// Sign-location standards and marking entries

template <typename F>
void SignageConfigFields(F& io, DesignStandard_SignageConfig& c) {
  Open(io, u"SignageConfig");
  io.Long(u"PositionMethod", c.PositionMethod);
  io.Long(u"LateralMethod", c.LateralMethod);
  io.Long(u"LongitudalMethod", c.LongitudalMethod);
  io.Long(u"HeightMethod", c.HeightMethod);
  io.Distance(u"LateralOffset", c.LateralOffset);
  io.Distance(u"LongitudalOffset", c.LongitudalOffset);
  io.Distance(u"ViewpointOffset", c.ViewpointOffset);
  io.Distance(u"Height", c.Height);
  io.Long(u"NumberOfPosts", c.NumberOfPosts);
  io.Distance(u"PostSeparation", c.PostSeparation);
  io.Distance(u"PostRadius", c.PostRadius);
  Close(io);
}

template <typename F>
void SignFields(F& io, DesignStandard_Signage& g) {
  Open(io, u"SignageStandard");
  int32_t marker = kStructIdDesignStandardSignage;
  // The tag is filed in binary alone. The reader takes whatever stands there, so it keeps the
  // place in the layout and checks nothing.
  if (!io.s->Json) io.Long(u"ObjectType", marker);  // any value is taken
  io.Long(u"ID", g.ID);
  io.Text(u"Name", g.Name);
  io.Text(u"BlockName", g.BlockName);
  io.Long(u"Type", g.Type);
  io.Long(u"Flags", g.Flags);
  io.Long(u"ParentID", g.ParentID);
  io.Long(u"MountMethod", g.MountMethod);
  io.Long(u"SizeMethod", g.SizeMethod);
  io.Long(u"Shape", g.Shape);
  io.Distance(u"Width", g.Width);
  io.Distance(u"Height", g.Height);
  Length(io, u"MountHeight", g.MountHeight);
  Length(io, u"MountOffset", g.MountOffset);
  Value(io, u"Rotation", g.Rotation, Unit::Angle);
  Close(io);
}

template <typename F>
void LocationFields(F& io, DesignStandard_SignageLocation& l) {
  int32_t marker = kStructIdDesignStandardSignage;
  // A location is tagged with the id of a sign, not with the id its record is allocated under. The
  // reader does not check it, but changing it would alter the files written.
  if (!io.s->Json) io.Long(u"ObjectType", marker);  // any value is taken
  io.Long(u"ID", l.ID);
  io.Text(u"Name", l.Name);
  io.Long(u"Flags", l.Flags);
  io.Long(u"LinkedID", l.LinkedID);
  io.Long(u"ParentID", l.ParentID);
  // The nested object keeps keys such as LateralOffset and Height apart from those of the same
  // name that follow in the location itself.
  SignageConfigFields(io, l.SignageConfig);
  Length(io, u"LateralOffset", l.LateralOffset);
  Length(io, u"LongitudalOffset", l.LongitudalOffset);
  Length(io, u"ViewpointOffset", l.ViewpointOffset);
  Length(io, u"Height", l.Height);
  Value(io, u"Rotation", l.Rotation, Unit::Angle);
  Count(io, u"NumberOfPosts", l.NumberOfPosts);
  Length(io, u"PostSeparation", l.PostSeparation);
  Length(io, u"PostRadius", l.PostRadius);
}

void FreeSign(DesignStandard_Signage* sign) {
  // The texts are released before the record, which holds the only pointers to them here.
  CopyTosChar(kSource, __LINE__, &sign->Name, nullptr);
  CopyTosChar(kSource, __LINE__, &sign->BlockName, nullptr);
  ReleaseMemory(sign, kSource, __LINE__);
}
void FreeLocation(DesignStandard_SignageLocation* location) {
  for (void* item = location->Signs.Head; item;) {
    // The next item is fetched before the sign is freed, because the link lies inside the record
    // that goes away.
    void* next = HeaderOf(item)->Next;
    FreeSign(static_cast<DesignStandard_Signage*>(item));
    item = next;
  }
  CopyTosChar(kSource, __LINE__, &location->Name, nullptr);
  ReleaseMemory(location, kSource, __LINE__);
}

// The number can only rise: with a highest ID of 12, an item with ID 7 leaves it at 12 and one
// with ID 20 makes it 20.
void RaiseHighest(JunctionStandard& s, int32_t id) { s.HighestItemID = std::max(s.HighestItemID, id); }

void WriteSignage(StandardsOut& io, JunctionStandard& s) {
  io.Long(u"Flags", s.JunctionSignageStandard.Flags);
  int32_t count = CountLListElements(&s.JunctionSignageStandard.Locations);
  io.Long(u"Count", count);
  int32_t i = 0;
  for (void* item = s.JunctionSignageStandard.Locations.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    auto* location = static_cast<DesignStandard_SignageLocation*>(item);
    OpenItem(io, u"SignageLocationStandards", i);
    Open(io, u"SignageLocationStandard");
    LocationFields(io, *location);
    int32_t signs = CountLListElements(&location->Signs);
    // The inner key is "count" in lower case, while the outer one is "Count". The JSON keys are
    // looked up by spelling, so writer and reader have to agree on both.
    io.Long(u"count", signs);
    int32_t k = 0;
    for (void* sign = location->Signs.Head; sign && io.Good(); sign = HeaderOf(sign)->Next, ++k) {
      OpenItem(io, u"SignageStandards", k);
      SignFields(io, *static_cast<DesignStandard_Signage*>(sign));
      CloseItem(io, u"SignageStandards", k);
    }
    Close(io);
    CloseItem(io, u"SignageLocationStandards", i);
  }
}

void ReadSignage(StreamIn& io, JunctionStandard& s) {
  io.Long(u"Flags", s.JunctionSignageStandard.Flags);
  int32_t count = 0;
  io.Long(u"Count", count);
  // Leaves the list empty when the count is out of bounds; the stream has been failed by then.
  if (!io.Good() || !Bounded(io.s, count, kJunctionStandardMaxListItems)) return;
  for (int32_t i = 0; i < count && io.Good(); ++i) {
    auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kSource,
                                                                    __LINE__);
    if (!location) {
      Fail(io.s);
      return;
    }
    OpenItem(io, u"SignageLocationStandards", i);
    Open(io, u"SignageLocationStandard");
    LocationFields(io, *location);
    int32_t signs = 0;
    io.Long(u"count", signs);
    // The result can be ignored because a refused count fails the stream, and the loop below tests
    // Good() before it makes a sign.
    if (io.Good()) Bounded(io.s, signs, kJunctionStandardMaxListItems);
    for (int32_t k = 0; k < signs && io.Good(); ++k) {
      auto* sign = AllocateRecord<DesignStandard_Signage>(kStructIdDesignStandardSignage, kSource, __LINE__);
      if (!sign) {
        Fail(io.s);
        break;
      }
      OpenItem(io, u"SignageStandards", k);
      SignFields(io, *sign);
      CloseItem(io, u"SignageStandards", k);
      // A sign marked so is not kept; its ID stays taken all the same, so
      // that no later item of the standard is given it.
      if (io.Good()) RaiseHighest(s, sign->ID);
      // A sign is linked only when it was read whole and is meant to be kept. In the other cases
      // nothing else points to it, so it is freed at once.
      if (io.Good() && !(sign->Flags & kSignageStandardNotKept)) {
        AddToLList(sign, &location->Signs);
      } else {
        FreeSign(sign);
      }
    }
    // The object and the item are closed after a failure as well, so that each step into the JSON
    // tree has its step back.
    Close(io);
    CloseItem(io, u"SignageLocationStandards", i);
    // The location joins the standard only when it and all its signs were read. Otherwise it is
    // freed together with the signs already linked to it, so the standard never holds half a
    // location.
    if (io.Good()) {
      RaiseHighest(s, location->ID);
      AddToLList(location, &s.JunctionSignageStandard.Locations);
    } else {
      FreeLocation(location);
    }
  }
}

template <typename F>
void LinageFields(F& io, DesignStandard_Linage& e) {
  Open(io, u"LinageDesignStandard");
  int32_t marker = kStructIdDesignStandardLinage;
  // The two directions name this number differently. That does no harm to the layout, because it
  // is filed in binary alone, where it is found by its place.
  if (!io.s->Json) io.Long(F::kReading ? u"structID" : u"ObjectType", marker);
  io.Long(u"Type", e.Type);
  io.Long(u"SubType", e.SubType);
  io.Long(u"ID", e.ID);
  io.Text(u"Name", e.Name);
  // The solution fields stand in the middle of the record, so this test must agree exactly with
  // the version that was written: 103000 itself does not have them.
  if (io.Version() > kV103000) {
    io.Short(u"SolutionMode", e.SolutionMode);
    io.Short(u"SolutionCtrl", e.SolutionCtrl);
    io.Long(u"SolutionID", e.SolutionID);
    io.Text(u"InfoName", e.InfoName);
    io.Text(u"Filter", e.Filter);
  }
  io.Long(u"Flags", e.Flags);
  io.Long(u"Options", e.Options);
  io.Long(u"LateralOffsetMethod", e.LateralOffsetMethod);
  io.Long(u"LongitudalOffsetMethod", e.LongitudalOffsetMethod);
  Length(io, u"LateralOffset", e.LateralOffset);
  Length(io, u"LongitudinalOffset", e.LongitudinalOffset);
  Value(io, u"AngularOffset", e.AngularOffset, Unit::Angle);
  Value(io, u"TangentialOffset", e.TangentialOffset, Unit::Angle);
  Value(io, u"Percent", e.Percent, Unit::Percent);
  Close(io);
}

// Used for an entry that was never linked; one in the standard's list belongs to the standard.
void FreeLinage(DesignStandard_Linage* entry) {
  for (sChar** text : {&entry->Name, &entry->InfoName, &entry->Filter}) CopyTosChar(kSource, __LINE__, text, nullptr);
  ReleaseMemory(entry, kSource, __LINE__);
}

void WriteLinage(StandardsOut& io, JunctionStandard& s) {
  io.Long(u"Flags", s.JunctionLinageStandard.Flags);
  int32_t count = CountLListElements(&s.JunctionLinageStandard.Entries);
  io.Long(u"Count", count);
  int32_t i = 0;
  for (void* item = s.JunctionLinageStandard.Entries.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    OpenItem(io, u"LinageDesignStandards", i);
    LinageFields(io, *static_cast<DesignStandard_Linage*>(item));
    CloseItem(io, u"LinageDesignStandards", i);
  }
}

void ReadLinage(StreamIn& io, JunctionStandard& s) {
  io.Long(u"Flags", s.JunctionLinageStandard.Flags);
  int32_t count = 0;
  io.Long(u"Count", count);
  if (!io.Good() || !Bounded(io.s, count, kJunctionStandardMaxListItems)) return;
  for (int32_t i = 0; i < count && io.Good(); ++i) {
    DesignStandard_Linage* entry = nullptr;
    // Entries are made by the service and not by a plain allocation, so they start with whatever
    // values it sets up. A missing entry fails the stream, as its fields could not be taken from
    // it.
    if (CallService<slot::NewLinageStandard>(&entry, nullptr, kSource, __LINE__) != 1 || !entry) {
      Fail(io.s);
      return;
    }
    OpenItem(io, u"LinageDesignStandards", i);
    LinageFields(io, *entry);
    CloseItem(io, u"LinageDesignStandards", i);
    if (io.Good()) {
      // Takes account of the ID before the entry is linked, so the highest ID covers every marking
      // entry in the list.
      RaiseHighest(s, entry->ID);
      AddToLList(entry, &s.JunctionLinageStandard.Entries);
    } else {
      FreeLinage(entry);
    }
  }
}

// ---------------------------------------------------------------------------
// Tables, equations and sight-line standards

void WriteTable(StandardsOut& io, TableData& t) {
  Open(io, u"TableData");
  int32_t marker = kStructIdTableData;
  io.Long(u"structID", marker);
  io.Long(u"TableType", t.TableType);
  // The column count is held to the size of the column array, so a wrong number in the table
  // cannot lead the loop beyond it.
  const int32_t columns = std::clamp(t.TableColumns, 0, kTableMaxColumns);
  // The filed number is the clamped one. The reader compares the number of cells with columns
  // times rows, so both have to come from the same count.
  int32_t filedColumns = columns;
  io.Long(u"TableColumns", filedColumns);
  io.Long(u"TableRows", t.TableRows);
  io.Long(u"TableOptions", t.TableOptions);
  io.Long(u"TableID", t.TableID);
  io.Long(u"TableBasedOnID", t.TableBasedOnID);
  io.Text(u"TableName", t.TableName);
  for (int32_t c = 0; c < columns; ++c) {
    TableColumnDetails& column = t.Columns[c];
    OpenItem(io, u"ColumnDetails", c);
    io.Text(u"Title", column.Title);
    io.Long(u"Align", column.Align);
    io.Length(u"Width", column.Width);
    io.Long(u"DataType", column.DataType);
    io.Long(io.Older(kV150050) ? u"OldUINameResourceID" : u"UnitID", column.UnitID);
    CloseItem(io, u"ColumnDetails", c);
  }
  if (t.TableType == kTableTypeEquation)
    for (int32_t r = 0; r < t.TableRows; ++r) {
      OpenItem(io, u"ParamNames", r);
      // A row beyond the label slots is filed with an empty label, because the reader expects one
      // name for each row.
      sChar* label = r < kTableLabelSlots ? t.RowLabels[r] : nullptr;
      io.Text(u"ParamName", label);
      CloseItem(io, u"ParamNames", r);
    }
  // The cells are filed as one flat run. Three columns and four rows give 12 entries, and the
  // reader refuses any other number.
  int32_t entries = columns * t.TableRows;
  io.Long(u"Entries", entries);
  double* cells = TableCells(&t);
  for (int32_t e = 0; e < entries && io.Good(); ++e) {
    OpenItem(io, u"Data", e);
    // A cell is filed as a distance: a scaled stream scales it.
    io.Distance(u"DwgDistance", cells[e]);
    CloseItem(io, u"Data", e);
  }
  Close(io);
}

// A table as filed, its cells gathered as they are read; null (and the
// status failed) when the filed sizes are out of bounds or do not agree.
TableData* ReadTable(StreamIn& io) {
  ReadStreamDetails* r = io.s;
  Open(io, u"TableData");
  int32_t marker = 0;
  int32_t type = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  // Collects the head, the columns and the labels until the table can be made. Until then the
  // texts read into it belong to this function, which has to hand them on or release them.
  TableData head{};
  io.Long(u"structID", marker);
  io.Long(u"TableType", type);
  io.Long(u"TableColumns", columns);
  io.Long(u"TableRows", rows);
  // Bounded fails the stream by itself; the call below is needed for a wrong marker. The sizes
  // must be checked here, since they control the loops that fill the fixed arrays of `head`.
  if (io.Good() && (marker != kStructIdTableData || !Bounded(r, columns, kTableMaxColumns) ||
                    !Bounded(r, rows, kJunctionStandardMaxTableRows)))
    Fail(r);
  io.Long(u"TableOptions", head.TableOptions);
  io.Long(u"TableID", head.TableID);
  io.Long(u"TableBasedOnID", head.TableBasedOnID);
  io.Text(u"TableName", head.TableName);
  for (int32_t c = 0; c < columns && io.Good(); ++c) {
    TableColumnDetails& column = head.Columns[c];
    OpenItem(io, u"ColumnDetails", c);
    io.Text(u"Title", column.Title);
    io.Long(u"Align", column.Align);
    io.Length(u"Width", column.Width);
    io.Long(u"DataType", column.DataType);
    if (!io.Older(kV150050)) {
      io.Long(u"UnitID", column.UnitID);
    } else {
      int32_t resource = 0;
      io.Long(u"OldUINameResourceID", resource);
      // Older columns name their unit by a resource number, which is translated into a unit ID.
      // This is done only after a good read, so that a number never read is not looked up.
      if (io.Good()) column.UnitID = FindUnitIDByOldUINameResourceID(resource);
    }
    CloseItem(io, u"ColumnDetails", c);
  }
  if (type == kTableTypeEquation)
    for (int32_t row = 0; row < rows && io.Good(); ++row) {
      sChar* label = nullptr;
      OpenItem(io, u"ParamNames", row);
      io.Text(u"ParamName", label);
      CloseItem(io, u"ParamNames", row);
      // A label beyond the slots still had to be read to keep the stream in step, and is released
      // again because the table has no place for it.
      if (row < kTableLabelSlots)
        head.RowLabels[row] = label;
      else
        CopyTosChar(kSource, __LINE__, &label, nullptr);
    }
  // Starts at -1, which no product of two accepted sizes can equal, so a number that was never
  // read cannot pass for a valid one.
  int32_t entries = -1;
  io.Long(u"Entries", entries);
  if (io.Good() && entries != columns * rows) Fail(r);
  // The vector grows with the cells that were really read, so a short stream with large filed
  // sizes does not claim the full memory first.
  std::vector<double> cells;
  for (int32_t e = 0; e < entries && io.Good(); ++e) {
    double value = 0;
    OpenItem(io, u"Data", e);
    io.Distance(u"DwgDistance", value);
    CloseItem(io, u"Data", e);
    if (io.Good()) cells.push_back(value);
  }
  Close(io);
  TableData* table = io.Good() ? NewTableData(type, columns, rows) : nullptr;
  if (!table) {
    // A table that could not be made fails the stream as well, so the caller learns of it even
    // though all the reading went well.
    if (io.Good()) Fail(r);
    CopyTosChar(kSource, __LINE__, &head.TableName, nullptr);
    for (TableColumnDetails& column : head.Columns) CopyTosChar(kSource, __LINE__, &column.Title, nullptr);
    for (sChar*& label : head.RowLabels) CopyTosChar(kSource, __LINE__, &label, nullptr);
    return nullptr;
  }
  table->TableOptions = head.TableOptions;
  table->TableID = head.TableID;
  table->TableBasedOnID = head.TableBasedOnID;
  // The text pointers move from `head` to the table, here and in the two array copies below. From
  // now on the table owns them, so `head` must not release them.
  table->TableName = head.TableName;
  std::copy(std::begin(head.Columns), std::end(head.Columns), std::begin(table->Columns));
  std::copy(std::begin(head.RowLabels), std::end(head.RowLabels), std::begin(table->RowLabels));
  std::copy(cells.begin(), cells.end(), TableCells(table));
  // A table that names none of the three options is treated as linear, so later code finds at
  // least one of them set.
  if (!(table->TableOptions & (kTableOptionLinear | kTableOptionLogarithmic | kTableOptionSteps)))
    table->TableOptions |= kTableOptionLinear;
  // Sorting comes last, when the cells are in place and the options are settled.
  SortTableData(table, 0);
  return table;
}

void WriteTables(StandardsOut& io, JunctionStandard& s) {
  Open(io, u"TableDataList");
  int32_t count = CountLListElements(&s.TableDataList);
  io.Long(u"count", count);
  int32_t i = 0;
  for (void* item = s.TableDataList.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    OpenItem(io, u"TablesData", i);
    WriteTable(io, *static_cast<TableData*>(item));
    CloseItem(io, u"TablesData", i);
  }
  Close(io);
}

void ReadTables(StreamIn& io, JunctionStandard& s) {
  Open(io, u"TableDataList");
  int32_t count = 0;
  io.Long(u"count", count);
  if (io.Good() && Bounded(io.s, count, kJunctionStandardMaxListItems))
    for (int32_t i = 0; i < count && io.Good(); ++i) {
      OpenItem(io, u"TablesData", i);
      TableData* table = ReadTable(io);
      // The item is left before the result is looked at, so a failed table does not leave the
      // reader inside its element.
      CloseItem(io, u"TablesData", i);
      // A null table has already failed the stream, which ends the loop on its next test.
      if (table) AddToLList(table, &s.TableDataList);
    }
  Close(io);
}

void WriteEquations(StandardsOut& io, JunctionStandard& s) {
  Open(io, u"EquationDataList");
  int32_t count = CountLListElements(&s.EquationDataList);
  io.Long(u"Count", count);
  int32_t i = 0;
  for (void* item = s.EquationDataList.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    auto* e = static_cast<EquationData*>(item);
    OpenItem(io, u"EquationsData", i);
    Open(io, u"EquationData");
    int32_t marker = kStructIdEquationData;
    io.Long(u"structID", marker);
    io.Long(u"EquationType", e->EquationType);
    io.Long(u"EquationID", e->EquationID);
    io.Long(u"ControlID", e->ControlID);
    io.Long(u"BasedOnID", e->BasedOnID);
    io.Text(u"EquationName", e->EquationName);
    // A table filed with an equation carries a positive id, by which the
    // reader knows it is there.
    int32_t tableId = e->Table ? std::max(e->Table->TableID, 1) : 0;
    // A table whose own ID is 0 is announced as 1 here, while its record still files 0. An
    // equation without a table files 0, and no table record follows.
    io.Long(u"TableID", tableId);
    if (e->Table) WriteTable(io, *e->Table);
    Close(io);
    CloseItem(io, u"EquationsData", i);
  }
  Close(io);
}

void ReadEquations(StreamIn& io, JunctionStandard& s) {
  Open(io, u"EquationDataList");
  int32_t count = 0;
  io.Long(u"Count", count);
  if (io.Good() && Bounded(io.s, count, kJunctionStandardMaxListItems))
    for (int32_t i = 0; i < count && io.Good(); ++i) {
      OpenItem(io, u"EquationsData", i);
      Open(io, u"EquationData");
      int32_t marker = 0;
      int32_t type = 0;
      io.Long(u"structID", marker);
      io.Long(u"EquationType", type);
      // A wrong marker counts like a failed allocation: no equation is made and the stream fails.
      // The type must be read first, as the equation is made for it.
      EquationData* e = io.Good() && marker == kStructIdEquationData ? NewEquationData(type) : nullptr;
      if (!e) {
        Fail(io.s);
      } else {
        io.Long(u"EquationID", e->EquationID);
        io.Long(u"ControlID", e->ControlID);
        io.Long(u"BasedOnID", e->BasedOnID);
        io.Text(u"EquationName", e->EquationName);
        io.Long(u"TableID", e->TableID);
        // A positive ID is the only sign that a table follows in the stream. The equation owns the
        // table, which does not enter the standard's table list.
        if (io.Good() && e->TableID > 0) e->Table = ReadTable(io);
        // The equation is linked even if its table failed to read, so it belongs to the standard
        // and is not lost.
        AddToLList(e, &s.EquationDataList);
      }
      Close(io);
      CloseItem(io, u"EquationsData", i);
    }
  Close(io);
}

// The subject and the object of a sight line share this layout, each under its own key.
template <typename F>
void LocationRule(F& io, const char16_t* key, VisibilityLocationRule& rule) {
  Open(io, key);
  io.Long(u"PositionMethod", rule.PositionMethod);
  io.Long(u"LateralMethod", rule.LateralMethod);
  io.Long(u"LongitudalMethod", rule.LongitudalMethod);
  io.Long(u"LaneNumber", rule.LaneNumber);
  io.Length(u"LateralOffset", rule.LateralOffset);
  io.Length(u"LongitudalOffset", rule.LongitudalOffset);
  io.Long(u"HeightMethod", rule.HeightMethod);
  io.Length(u"FixedHeight", rule.FixedHeight);
  io.Length(u"FixedHeightMin", rule.FixedHeightMin);
  io.Length(u"FixedHeightMax", rule.FixedHeightMax);
  io.Long(u"Symbol", rule.Symbol);
  Close(io);
}

template <typename F>
void SightLineFields(F& io, DesignStandard_Visibility& v) {
  io.Long(u"ID", v.ID);
  io.Text(u"Name", v.Name);
  io.Text(u"Notes", v.Notes);
  io.Long(u"Type", v.Type);
  io.Long(u"Flags", v.Flags);
  io.Long(u"LinkedID", v.LinkedID);
  io.Long(u"ParentID", v.ParentID);
  io.Long(u"DistanceMethod", v.DistanceMethod);
  io.Long(u"EquationID", v.EquationID);
  io.Length(u"FixedDistance", v.FixedDistance);
  io.Long(u"TableID", v.TableID);
  io.Long(u"SpeedMethod", v.SpeedMethod);
  io.Speed(u"FixedSpeed", v.FixedSpeed);
  LocationRule(io, u"Subject", v.Subject);
  LocationRule(io, u"Object", v.Object);
  // Both sides file their method under the same key "Method", so each needs an object of its own
  // to stay apart in JSON. In binary the two numbers simply follow one another.
  Open(io, u"FieldOfVisionNearSide");
  io.Long(u"Method", v.NearSideFieldOfVisionMethod);
  Close(io);
  Open(io, u"FieldOfVisionOffSide");
  io.Long(u"Method", v.OffSideFieldOfVisionMethod);
  Close(io);
}

void WriteSightLines(StandardsOut& io, JunctionStandard& s) {
  Open(io, u"VisibilityList");
  int32_t count = CountLListElements(&s.VisibilityList);
  io.Long(u"Count", count);
  int32_t i = 0;
  for (void* item = s.VisibilityList.Head; item && io.Good(); item = HeaderOf(item)->Next, ++i) {
    auto* v = static_cast<DesignStandard_Visibility*>(item);
    OpenItem(io, u"VisibilityDesignStandards", i);
    Open(io, u"VisibilityDesignStandard");
    // The record's own id is filed, because the list can hold several kinds and the reader makes
    // the record from this number.
    int32_t marker = v->Header.StructID;
    io.Long(u"structID", marker);
    SightLineFields(io, *v);
    Close(io);
    CloseItem(io, u"VisibilityDesignStandards", i);
  }
  Close(io);
}

void ReadSightLines(StreamIn& io, JunctionStandard& s) {
  Open(io, u"VisibilityList");
  int32_t count = 0;
  io.Long(u"Count", count);
  if (io.Good() && Bounded(io.s, count, kJunctionStandardMaxListItems))
    for (int32_t i = 0; i < count && io.Good(); ++i) {
      OpenItem(io, u"VisibilityDesignStandards", i);
      Open(io, u"VisibilityDesignStandard");
      int32_t kind = 0;
      io.Long(u"structID", kind);
      DesignStandard_Visibility* v = nullptr;
      // The kind is tested before the service is asked, so an unknown number from the stream never
      // reaches it. Any of the failures ends the loop through the stream's Status.
      if (!io.Good() || !IsVisibilityStandardKind(kind) ||
          CallService<slot::NewVisibilityStandard>(&v, kind, nullptr, kSource, __LINE__) != 1 || !v) {
        Fail(io.s);
      } else {
        // Linked before its fields are read, so after a failure the record already belongs to the
        // standard. Its ID is counted only after a good read.
        AddToLList(v, &s.VisibilityList);
        SightLineFields(io, *v);
        if (io.Good()) RaiseHighest(s, v->ID);
      }
      Close(io);
      CloseItem(io, u"VisibilityDesignStandards", i);
    }
  Close(io);
}

// ---------------------------------------------------------------------------
// The body of a roundabout standard: writing

template <typename Fields>
void WriteRecord(StandardsOut& io, int32_t structId, Fields fields) {
  // In binary a number announces the record; in JSON the key does. The callback files the fields
  // in between, so the frame is the same for all single records.
  if (!io.s->Json) WriteLongToStream(io.s, u"ObjectType", structId);
  Open(io, GetStructIDJsonKey(structId));
  fields();
  Close(io);
}
template <typename Fields>
void WriteArrayRecord(StandardsOut& io, int32_t structId, int32_t index, Fields fields) {
  // The same frame for a record that occurs several times; in JSON the records become elements of
  // one array under the shared key.
  if (!io.s->Json) WriteLongToStream(io.s, u"ObjectType", structId);
  OpenItem(io, GetStructIDJsonKey(structId), index);
  fields();
  CloseItem(io, GetStructIDJsonKey(structId), index);
}

void WriteBody(StandardsOut& io, JunctionStandard& s) {
  // A binary reader meets the records in this order, so the island has to stay before the arm,
  // whose older layouts need its diameter. The 0 that ends the run is not filed here but by
  // WriteJunctionStandardToStream.
  WriteRecord(io, kStructIdCrossingKinds, [&] { CrossingKinds(io, s); });
  WriteRecord(io, kStructIdIsland, [&] { Island(io, s); });
  WriteRecord(io, kStructIdArm, [&] { Arm(io, s); });
  WriteRecord(io, kStructIdArmLane, [&] { ArmLane(io, s); });
  WriteRecord(io, kStructIdSplitterIsland, [&] { SplitterIsland(io, s); });
  for (int32_t k = 0; k < kIslandKerbEntries; ++k)
    WriteArrayRecord(io, kStructIdIslandKerb, k, [&] { IslandKerb(io, s, k); });
  for (int32_t k = 0; k < kArmCrossingEntries; ++k)
    WriteArrayRecord(io, kStructIdCrossing, k, [&] { Crossing(io, s, k); });
  for (int32_t k = 0; k < kArmCrossingEntries; ++k)
    WriteArrayRecord(io, kStructIdIslandCrossing, k, [&] { IslandCrossing(io, s, k); });
  for (int32_t k = 0; k < kArmCrossingEntries; ++k)
    WriteArrayRecord(io, kStructIdRumbleStrip, k, [&] { Strip(io, s.RumbleStrips, k); });
  for (int32_t k = 0; k < kArmCrossingEntries; ++k)
    WriteArrayRecord(io, kStructIdSpeedStriping, k, [&] { Strip(io, s.SpeedStripes, k); });
  WriteRecord(io, kStructIdLaneTurnArrows, [&] { LaneTurnArrows(io, s); });
  // Layouts below 160019 have no slip lanes, so not even an empty record is filed for them.
  for (int32_t k = 0; k < kSlipLaneEntries && !io.Older(kV160019); ++k)
    WriteArrayRecord(io, kStructIdSlipLane, k, [&] { WriteSlipLane(io, s.SlipLanes[k], k); });
  WriteRecord(io, kStructIdSlipLaneElevations, [&] { SlipLaneElevations(io, s); });
  WriteRecord(io, kStructIdVehiclePaths, [&] { VehiclePaths(io, s); });
  WriteRecord(io, kStructIdFastestLine, [&] { FastestLine(io, s); });
  WriteRecord(io, kStructIdDesignStandardVehicleList, [&] { WriteVehicles(io, s); });
  WriteRecord(io, kStructIdSurfaceLevels, [&] { SurfaceLevels(io, s); });
  WriteRecord(io, kStructIdCrownLines, [&] { CrownLines(io, s); });
  WriteRecord(io, kStructIdDesignStandardJunctionSignage, [&] { WriteSignage(io, s); });
  WriteRecord(io, kStructIdDesignStandardJunctionLinage, [&] { WriteLinage(io, s); });
}

// ---------------------------------------------------------------------------
// The body of a roundabout standard: reading

// Reads one sub-record of the body; false for a type the body does not hold.
bool ReadBodyRecord(StreamIn& io, JunctionStandard& s, int32_t type, int32_t jsonIndex) {
  // True means that the type is known, not that its fields were read well; that has to be seen
  // from the stream's Status.
  switch (type) {
    case kStructIdCrossingKinds: CrossingKinds(io, s); return true;
    case kStructIdIsland: Island(io, s); return true;
    case kStructIdArm: Arm(io, s); return true;
    case kStructIdArmLane: ArmLane(io, s); return true;
    case kStructIdSplitterIsland: SplitterIsland(io, s); return true;
    case kStructIdIslandKerb: IslandKerb(io, s, jsonIndex); return true;
    case kStructIdCrossing: Crossing(io, s, jsonIndex); return true;
    case kStructIdIslandCrossing: IslandCrossing(io, s, jsonIndex); return true;
    case kStructIdRumbleStrip: Strip(io, s.RumbleStrips, jsonIndex); return true;
    case kStructIdSpeedStriping: Strip(io, s.SpeedStripes, jsonIndex); return true;
    case kStructIdTrafficControl: TrafficControl(io); return true;
    case kStructIdLaneTurnArrows: LaneTurnArrows(io, s); return true;
    case kStructIdVehiclePaths: VehiclePaths(io, s); return true;
    case kStructIdFastestLine: FastestLine(io, s); return true;
    case kStructIdOldVehicleList:
    case kStructIdDesignStandardVehicleList: ReadVehicles(io, s); return true;
    case kStructIdSurfaceLevels: SurfaceLevels(io, s); return true;
    case kStructIdCrownLines: CrownLines(io, s); return true;
    case kStructIdDesignStandardJunctionSignage: ReadSignage(io, s); return true;
    case kStructIdDesignStandardJunctionLinage: ReadLinage(io, s); return true;
    case kStructIdSlipLane:
      if (!io.Older(kV160019)) ReadSlipLane(io, s, jsonIndex);
      return true;
    case kStructIdSlipLaneElevations: SlipLaneElevations(io, s); return true;
    default: return false;
  }
}

bool IsArrayRecord(int32_t type) {
  // The range covers 1523 to 1528, from the island kerbs to the traffic control. Slip lanes have
  // an id outside it and are named on their own.
  return (type >= kStructIdIslandKerb && type <= kStructIdTrafficControl) || type == kStructIdSlipLane;
}

// After a standard or group read whole: the please-wait pulse, when asked for.
void PulseAfterRecord(const ReadStreamDetails* reader, const LibraryStandardFile* file) {
  // Does nothing without settings, with the switch off or after a failed read.
  if (!Settings || !Settings->StandardsReadPulse || reader->Status != 1) return;
  char16_t title[512] = {};
  // The buffer belongs to this call and receives the text in the user's language; with no name the
  // dialog gets an empty title.
  const char16_t* name = ExtractUsersLanguageTextFromsChar(file->Name, title, 512);
  ShowPleaseWaitDialog(nullptr, name ? name : u"", u"", 0, 0);
  KillPleaseWaitDialog();
}

void TraceFailedRecord(int32_t last, int32_t failed) {
  auto trace = [](const char16_t* format, int32_t type) {
    const std::u16string line = std::u16string(format) + u" [" + DecimalText(type) + u"]";
    debugPrintf(line.c_str());
  };
  // Both numbers are logged, since a record that left the stream out of step often shows only at
  // the one after it. A last type of 0 means that the first record failed.
  trace(u"Last Good Object Type", last);
  trace(u"Failed Object Type", failed);
}

// The six marking entries that slip lanes use, made from the entries of
// older data.
void AddSlipLaneMarkings(StreamIn& io, JunctionStandard& s) {
  struct Row {
    int32_t from;
    int32_t to;
    const char16_t* name;
  };
  static const Row kRows[] = {{100, 230, u"Slip Lane Entry Marking (Nearside)"},
                              {101, 231, u"Slip Lane Exit Marking (Nearside)"},
                              {111, 232, u"Slip Lane Entry Separator"},
                              {112, 233, u"Slip Lane Exit Separator"},
                              {106, 234, u"Slip Lane Entry Curb Marking (Offside)"},
                              {107, 235, u"Slip Lane Exit Curb Marking (Offside)"}};
  // The entries are gathered first because the loop below appends to the same list, and a direct
  // walk would run on into the entries it has just made.
  std::vector<DesignStandard_Linage*> sources;
  for (void* item = s.JunctionLinageStandard.Entries.Head; item; item = HeaderOf(item)->Next)
    sources.push_back(static_cast<DesignStandard_Linage*>(item));
  for (DesignStandard_Linage* source : sources)
    for (const Row& row : kRows) {
      if (source->Type != row.from) continue;
      DesignStandard_Linage* entry = nullptr;
      // When no entry can be made the step ends early without failing the stream; entries added so
      // far stay.
      if (CallService<slot::NewLinageStandard>(&entry, nullptr, kSource, __LINE__) != 1 || !entry) return;
      entry->Type = row.to;
      CopyTosChar(kSource, __LINE__, &entry->Name, row.name);
      entry->SubType = source->SubType;
      // The new entry keeps the ID of its source: an entry of type 100 with ID 7 gets a companion
      // of type 230, also with ID 7.
      entry->ID = source->ID;
      entry->Flags = source->Flags;
      entry->Options = source->Options;
      entry->LateralOffsetMethod = source->LateralOffsetMethod;
      entry->LongitudalOffsetMethod = source->LongitudalOffsetMethod;
      entry->LateralOffset = source->LateralOffset;
      entry->LongitudinalOffset = source->LongitudinalOffset;
      entry->AngularOffset = source->AngularOffset;
      entry->TangentialOffset = source->TangentialOffset;
      entry->Percent = source->Percent;
      // The same test as in LinageFields, so the solution values are taken over only where the
      // data had them.
      if (io.Version() > kV103000) {
        entry->SolutionMode = source->SolutionMode;
        entry->SolutionCtrl = source->SolutionCtrl;
        entry->SolutionID = source->SolutionID;
        CopysChars(kSource, __LINE__, &entry->InfoName, source->InfoName);
        CopysChars(kSource, __LINE__, &entry->Filter, source->Filter);
      }
      RaiseHighest(s, entry->ID);
      AddToLList(entry, &s.JunctionLinageStandard.Entries);
    }
}

// What older data lacks, completed after its body was read.
void CompleteLegacyStandard(StreamIn& io, JunctionStandard& s) {
  DesignStandard_JunctionIsland& island = s.Island;
  // The steps run in this order because later ones build on earlier ones: the distances of 180143
  // use the widths and regions that the 160028 step fills in.
  if (io.Older(kV180140)) AddSlipLaneMarkings(io, s);
  if (io.Older(kV160028)) {
    // The lane count comes from the data and is held to the slots, so the sums and lookups below
    // stay within the array.
    const int32_t lanes = std::clamp(island.CirculatoryLanes.DefaultValue, 0, kCirculatoryLaneSlots);
    auto width = [&](int32_t k) { return island.CirculatoryLaneWidth[std::clamp(k, 0, kCirculatoryLaneSlots - 1)]; };
    for (int32_t index : {1, 0}) {
      DesignStandard_JunctionArmSlipLane& lane = s.SlipLanes[index];
      lane.EntryNewLaneNumber = 1;
      lane.ExitNewLaneNumber = 1;
      // The two widths come from the last and the last but one circulatory lane: with three lanes
      // these are slots 2 and 1. With one lane, or none, both come from slot 0.
      SetDefault(lane.InnerLaneWidth, width(std::max(lanes - 1, 0)).DefaultValue);
      SetDefault(lane.OuterLaneWidth, width(std::max(lanes - 2, 0)).DefaultValue);
      // The first slip lane has a road as wide as its inner lane. The one with index 1 has both
      // lanes, so 4000000 and 3500000 give it 7500000.
      lane.RoadWidth = lane.InnerLaneWidth;
      if (index == 1)
        lane.RoadWidth.DefaultValue =
            Held(int64_t{lane.InnerLaneWidth.DefaultValue} + lane.OuterLaneWidth.DefaultValue);
      int64_t sum = int64_t{island.ApronWidth.DefaultValue} + island.CentreIslandDiameter.DefaultValue +
                    island.CurbOffset.DefaultValue + island.InsideLaneOffset.DefaultValue;
      for (int32_t k = 0; k < lanes; ++k) sum += island.CirculatoryLaneWidth[k].DefaultValue;
      // Half of the sum serves as radius. A centre of 20000000, an apron of 2000000, a kerb offset
      // of 500000, no inside offset and two lanes of 4000000 give 30500000, so the radius is
      // 15250000.
      SetDefault(lane.Curve.EntryRadius, Held(sum / 2));
      // Copied after the default was set, so all three radii agree in value and bits.
      lane.Curve.MiddleRadius = lane.Curve.EntryRadius;
      lane.Curve.ExitRadius = lane.Curve.EntryRadius;
      // Records in the standard that its slip lanes were filled in here and did not come from the
      // data.
      s.Options |= kStandardOptionSlipLanesCompleted;
      lane.Curve.InnerCurbOffset = island.CurbOffset;
      lane.Curve.OuterCurbOffset = island.CurbOffset;
      SetDefault(lane.Curve.EntryIslandRadius, 500000);
      SetDefault(lane.Curve.ExitIslandRadius, 500000);
      SetDefault(lane.Curve.EntryIslandWidth, 1000000);
      SetDefault(lane.Curve.ExitIslandWidth, 1000000);
      SetDefault(lane.Curve.MaxIslandWidth, 2500000);
      lane.Curve.hasSlipLaneIsland = 1;
      for (int32_t k = 0; k < kSlipLaneRegions; ++k)
        for (auto [region, length] :
             {std::pair{&lane.EntryRegions[k], 80000000}, std::pair{&lane.ExitRegions[k], 70000000}}) {
          // Entry regions get 80000000 and exit regions 70000000; the other values are the same
          // for both. Since SetDefault replaces the bits, no minimum or maximum stays in force.
          SetDefault(region->RegionLength, length);
          SetDefault(region->OuterFlareLengthRatio, 10000);
          SetDefault(region->GapLength, 50000000);
          SetDefault(region->DistanceToBlendPoint, 500000);
          SetDefault(region->InnerTaperLengthRatio, 10000);
        }
    }
  }
  if (io.Older(kV180136)) {
    DesignStandard_JunctionArmSlipLaneElevations& e = s.SlipLaneElevations;
    const DesignStandard_JunctionSurfaceLevels& l = s.SurfaceLevels;
    // The slopes follow the surface levels. In a body as written above, that record comes after
    // the elevations, so this cannot be done while the elevations are read and has to wait for the
    // whole body.
    SetDefault(e.EntryRegionCrossSlope, l.CrownToEntrySideCrossSlope.DefaultValue);
    SetDefault(e.EntryCurveCrossSlope, l.CrownToEntrySideCrossSlope.DefaultValue);
    SetDefault(e.ExitRegionCrossSlope, l.CrownToExitSideCrossSlope.DefaultValue);
    SetDefault(e.ExitCurveCrossSlope, l.CrownToExitSideCrossSlope.DefaultValue);
    SetDefault(e.MiddleCurveCrossSlope, l.CrownToICDCrossSlope.DefaultValue);
    for (DesignStandardsValue* v : {&e.EntryTranstionDistance, &e.EntryCurveTranstionDistance,
                                    &e.ExitTranstionDistance, &e.ExitCurveTranstionDistance})
      SetDefault(*v, 10000000);
    // These two offsets are negative, while the transition distances above are positive, both of
    // the same size.
    SetDefault(e.EntryElevationAdjustmentOffset, -10000000);
    SetDefault(e.ExitElevationAdjustmentOffset, -10000000);
    for (DesignStandardsValue* v : {&e.MiddleElevationAdjustment, &e.EntryElevationAdjustment,
                                    &e.ExitElevationAdjustment})
      SetDefault(*v, 0);
  }
  if (io.Older(kV180143)) {
    for (int32_t index : {1, 0}) {
      DesignStandard_JunctionArmSlipLane& lane = s.SlipLanes[index];
      // The width that the flare has to cover: a road of 5500000, an island of 1000000 and two
      // kerb offsets of 250000 make 7000000.
      const int64_t across = int64_t{lane.RoadWidth.DefaultValue} + lane.Curve.EntryIslandWidth.DefaultValue +
                             lane.Curve.InnerCurbOffset.DefaultValue + island.CurbOffset.DefaultValue;
      for (int32_t k = 0; k < kSlipLaneRegions; ++k)
        for (DesignStandard_SlipLaneRegion* region : {&lane.EntryRegions[k], &lane.ExitRegions[k]}) {
          // The ratio is in thousandths, hence the division: 10000 times 7000000 over 1000 is
          // 70000000. The product would not fit into 32 bits, so it is formed in double.
          const int64_t flare = static_cast<int64_t>(static_cast<double>(region->OuterFlareLengthRatio.DefaultValue) *
                                                     static_cast<double>(across) / 1000.0);
          // Adds up all that lies along the region. A gap of 50000000, a former distance of 0, a
          // region of 80000000, the flare of 70000000 and a splitter island of 15000000 give
          // 215000000.
          SetDefault(region->DistanceFromRoundel,
                     Held(int64_t{region->GapLength.DefaultValue} + region->DistanceFromRoundel.DefaultValue +
                          region->RegionLength.DefaultValue + flare + s.SplitterIsland.Length.DefaultValue));
        }
    }
  }
  // The island's derived values hold after every read.
  ApplyJunctionIslandInvariants(&island);
}

int32_t ReadBody(StreamIn& io, JunctionStandard& s) {
  ReadStreamDetails* r = io.s;
  if (r->Json) {
    // JSON records are read in this fixed order and not in that of the text, so the island comes
    // before the arm however the members are arranged.
    static const int32_t kOrder[] = {kStructIdCrossingKinds,    kStructIdIsland,
                                     kStructIdArm,              kStructIdArmLane,
                                     kStructIdSplitterIsland,   kStructIdIslandKerb,
                                     kStructIdCrossing,         kStructIdIslandCrossing,
                                     kStructIdRumbleStrip,      kStructIdSpeedStriping,
                                     kStructIdTrafficControl,   kStructIdLaneTurnArrows,
                                     kStructIdVehiclePaths,     kStructIdFastestLine,
                                     kStructIdOldVehicleList,   kStructIdDesignStandardVehicleList,
                                     kStructIdSurfaceLevels,    kStructIdCrownLines,
                                     kStructIdDesignStandardJunctionSignage, kStructIdDesignStandardJunctionLinage,
                                     kStructIdSlipLane,         kStructIdSlipLaneElevations};
    for (int32_t type : kOrder) {
      const char16_t* key = GetStructIDJsonKey(type);
      const int32_t count = JsonCount(r, key);
      // Surplus array elements are not visited, and a record that may occur once is read once even
      // if its key holds an array.
      const int32_t limit = IsArrayRecord(type) ? kArmCrossingEntries : 1;
      for (int32_t i = 0; i < std::min(count, limit) && io.Good(); ++i) {
        OpenItem(io, key, i);
        ReadBodyRecord(io, s, type, i);
        CloseItem(io, key, i);
      }
    }
  } else {
    int32_t last = 0;
    while (io.Good()) {
      int32_t type = 0;
      // The 0 that WriteJunctionStandardToStream files behind the body ends the run and is
      // consumed here.
      if (ReadLongFromStream(r, u"ObjectType", &type) != 1 || type == 0) break;
      // A record of unknown type cannot be skipped, because its length is not filed, so the whole
      // read fails.
      if (!ReadBodyRecord(io, s, type, 0)) Fail(r);
      if (!io.Good()) {
        TraceFailedRecord(last, type);
        break;
      }
      last = type;
    }
  }
  // The completion works across several records, so it waits for all of them and is left out when
  // one failed.
  if (io.Good()) CompleteLegacyStandard(io, s);
  return r->Status;
}

// ---------------------------------------------------------------------------
// A standard's own record

template <typename F>
void StandardHead(F& io, JunctionStandard& s) {
  // The two directions use different calls here, because the writer can also produce the longer
  // record of older layouts.
  if constexpr (F::kReading)
    ReadVersionDataFromStream(io.s, u"VersionData", &s.Version);
  else
    WriteVersion(io, s.Version);
  io.Long(u"ParentID", s.ParentID);
  io.Long(u"ID", s.ID);
  io.Text(u"Name", s.Name);
  io.Text(u"Notes", s.Notes);
  io.Text(u"Source", s.Source);
  if (!io.Older(kV180133)) {
    io.Text(u"Description", s.Description);
    io.Text(u"WebSite", s.WebSite);
    io.Text(u"PictureFilename", s.PictureFilename);
  }
  if (!io.Older(kV150051)) io.Text(u"GUID", s.GUID);
  io.Long(u"Flags", s.Flags);
  if constexpr (F::kReading)
    io.Unit(u"EditingUnits", s.EditingUnits);
  else
    WriteUnit(io, s.EditingUnits);
  io.Long(u"Type", s.Type);
  // Older standards have neither a sub-type nor options and keep those of a new record. Options
  // may still gain a bit later, when the slip lanes are completed.
  if (!io.Older(kV102100)) {
    io.Long(u"SubType", s.SubType);
    io.Long(u"Options", s.Options);
  }
  if (!io.Older(kV103000)) io.Text(u"RegionCode", s.RegionCode);
  if constexpr (F::kReading) {
    if (!io.Good()) return;
    // Done only after a good read. The identifier is made anew each time, so an old file has no
    // lasting GUID until it is saved in a newer layout.
    if (io.Older(kV150051)) NewGuid(&s.GUID);
    ConvertSpaceRunsToLineBreaks(io.s, &s.Description);
    ConvertSpaceRunsToLineBreaks(io.s, &s.Notes);
  }
}

// ---------------------------------------------------------------------------
// Files and groups

template <typename F>
void FileFields(F& io, LibraryStandardFile& f) {
  if constexpr (F::kReading)
    ReadVersionDataFromStream(io.s, u"VersionData", &f.Version);
  else
    WriteVersion(io, f.Version);
  io.Long(u"ParentID", f.ParentID);
  io.Long(u"ID", f.ID);
  io.Text(u"Name", f.Name);
  io.Text(u"Notes", f.Notes);
  io.Text(u"Source", f.Source);
  if (!io.Older(kV180133)) {
    io.Text(u"Description", f.Description);
    io.Text(u"WebSite", f.WebSite);
    io.Text(u"PictureFilename", f.PictureFilename);
  }
  if constexpr (F::kReading) {
    // The conversion comes after both texts have been read, as the description stands behind the
    // notes in the stream.
    ConvertSpaceRunsToLineBreaks(io.s, &f.Description);
    ConvertSpaceRunsToLineBreaks(io.s, &f.Notes);
  }
  // Here the GUID stands between the picture name and the flags, at the same place as in a
  // standard's head.
  if (!io.Older(kV150051))
    io.Text(u"GUID", f.GUID);
  else if constexpr (F::kReading)
    NewGuid(&f.GUID);
  io.Long(u"Flags", f.Flags);
}

template <typename F>
void GroupFields(F& io, JunctionStandardGroup& g) {
  io.Long(u"ParentID", g.ParentID);
  io.Long(u"ID", g.ID);
  io.Text(u"Name", g.Name);
  io.Long(u"Flags", g.Flags);
  LibraryGroupTextFields(io, {g.Notes, g.Source, g.Description, g.WebSite, g.PictureFilename, g.GUID, g.IsNotes},
                         true);
}

void ReadUser(ReadStreamDetails* reader, LibraryStandardFile* file) {
  ReadLibraryUser(reader, {file, &file->Users, &file->IDCounter, 0});
}

// Opens one item of a list: an element of the JSON array under the list's
// key, or the record's "ObjectType" in binary.
void BeginItem(WriteStreamDetails* writer, const char16_t* listKey, int32_t structId) {
  // In JSON the element is opened and still needs EndItem. In binary the tag is all there is, so
  // EndItem does nothing.
  if (writer->Json)
    BeginStreamArrayItem(writer, listKey, true);
  else
    WriteLongToStream(writer, u"ObjectType", structId);
}
void EndItem(WriteStreamDetails* writer, const char16_t* listKey) {
  if (writer->Json) EndStreamArrayItem(writer, listKey, true);
}

// The file record set: the file record, the users (not for a pool) and the
// items in file order.
int32_t WriteFileRecordSet(WriteStreamDetails* writer, const char16_t* fileKey, LibraryStandardFile* file,
                           bool withUsers) {
  const char16_t* fileListKey = GetStructIDJsonKey(kStructIdJunctionStandardFile);
  // With users the file is a single object directly under its key and the users follow it. For a
  // pool it becomes an element of the file array with the keyed object inside, and no users are
  // filed.
  if (withUsers) {
    if (!writer->Json) WriteLongToStream(writer, u"ObjectType", kStructIdJunctionStandardFile);
    // The version is fixed when this object is made, so the writer's DataVersion has to be settled
    // before the call.
    StandardsOut io(writer);
    Open(io, fileKey);
    FileFields(io, *file);
    Close(io);
    WriteLibraryUsers(writer, file->Users);
  } else {
    BeginItem(writer, fileListKey, kStructIdJunctionStandardFile);
    StandardsOut io(writer);
    Open(io, fileKey);
    FileFields(io, *file);
    Close(io);
    EndItem(writer, fileListKey);
  }
  const char16_t* groupsKey = GetStructIDJsonKey(kStructIdJunctionStandardGroup);
  const char16_t* standardsKey = GetStructIDJsonKey(kStructIdJunctionStandardRoundabout);
  // Binary keeps groups and standards mixed as they stand in the list. In JSON they go into two
  // arrays, so their order relative to each other is not kept. Items of other kinds are passed
  // over.
  for (void* item = file->Items.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    const int32_t kind = HeaderOf(item)->StructID;
    if (IsJunctionStandardGroupKind(kind)) {
      BeginItem(writer, groupsKey, kStructIdJunctionStandardGroup);
      WriteJunctionStandardGroupToStream(writer, u"JunctionStandardGroup", static_cast<JunctionStandardGroup*>(item));
      EndItem(writer, groupsKey);
    } else if (IsJunctionStandardKind(kind)) {
      BeginItem(writer, standardsKey, kind);
      // Both kinds share one JSON array; each item tells its own.
      if (writer->Json) WriteLongToStream(writer, u"StandardKind", kind);
      WriteJunctionStandardToStream(writer, u"JunctionStandard", static_cast<JunctionStandard*>(item));
      EndItem(writer, standardsKey);
    }
  }
  return writer->Status;
}

// The outcome of a read of a standard file, in the event log and the trace.
int32_t FinishRead(ReadStreamDetails* reader, LibraryStandardFile* file, const char16_t* what,
                   std::chrono::steady_clock::time_point start) {
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const std::u16string tookText = u"Read took " + DecimalText(static_cast<int32_t>(took.count() / 1000)) + u"." +
                                  DecimalText(static_cast<int32_t>(took.count() % 1000)) + u"Sec";
  debugPrintf(tookText.c_str());
  const std::u16string name = what;
  // Missing rights are reported as skipped data, apart from corrupt data, and the file is not
  // validated.
  if (reader->Status == kStatusNoRights) {
    EventLog(kSource, __LINE__, u"Data skipped", nullptr, nullptr, nullptr);
    debugPrintf((name + u" Data is skipped (not authorized)").c_str());
  } else if (reader->Status == 1) {
    // Cleared before the validation, so that a change marked by the validation itself is not wiped
    // out.
    file->Modified = 0;
    CallService<slot::ValidateJunctionStandardFile>(file);
    // Taken after the validation, so the saved counter includes whatever the validation did to
    // IDCounter.
    file->SavedIDCounter = file->IDCounter;
    debugPrintf((name + u" Data is OK!").c_str());
  } else {
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
    debugPrintf((u"******** " + name + u" Data is Corrupt ********").c_str());
  }
  return reader->Status;
}

// The trailer of a binary body: other values than the four leave the file
// as read but unvalidated.
void CheckTrailer(ReadStreamDetails* reader, const char16_t* trace) {
  // JSON has no trailer to check, and after a failed read the position in the stream no longer
  // means anything.
  if (reader->Json || reader->Status != 1) return;
  ReadStreamTrailer(reader, StreamTrailerKind::JunctionStandards, kSource);
  if (reader->Status != 1) debugPrintf(trace);
}

}  // namespace

// ---------------------------------------------------------------------------
// Standards

int32_t WriteRoundaboutStandardToStream(WriteStreamDetails* writer, const char16_t*, JunctionStandard* standard) {
  // The entry points share these guards: no stream gives -1, a stream that failed before returns
  // its status untouched, and a missing record fails the stream.
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!standard) return Fail(writer);
  StandardsOut io(writer);
  // The object has a fixed name, and the key passed in is not used. This body lies inside the
  // object that WriteJunctionStandardToStream has opened.
  Open(io, u"RoundaboutStandard");
  WriteBody(io, *standard);
  Close(io);
  return writer->Status;
}

int32_t ReadRoundaboutStandardFromStream(ReadStreamDetails* reader, const char16_t*, JunctionStandard* standard) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!standard) return Fail(reader);
  StreamIn io(reader);
  Open(io, u"RoundaboutStandard");
  // Its result may be ignored because it is the reader's Status, which is returned below.
  ReadBody(io, *standard);
  Close(io);
  return reader->Status;
}

int32_t WriteJunctionStandardToStream(WriteStreamDetails* writer, const char16_t* key, JunctionStandard* standard) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!standard) return Fail(writer);
  StandardsOut io(writer);
  Open(io, key);
  StandardHead(io, *standard);
  // Only a roundabout has a body. The end marker that follows in binary is filed for every type,
  // so a reader finds it in either case.
  if (standard->Type == kJunctionStandardTypeRoundabout) WriteRoundaboutStandardToStream(writer, key, standard);
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  // Tables, equations and sight lines stand behind the end marker, in a fixed order and without
  // tags, so they can be told apart only by their place.
  if (!io.Older(kV92200)) {
    WriteTables(io, *standard);
    WriteEquations(io, *standard);
    WriteSightLines(io, *standard);
  }
  Close(io);
  return writer->Status;
}

int32_t ReadJunctionStandardFromStream(ReadStreamDetails* reader, const char16_t* key, JunctionStandard* standard) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!standard) return Fail(reader);
  StreamIn io(reader);
  Open(io, key);
  StandardHead(io, *standard);
  // The type was just read with the head and decides what follows. For a roundabout the body
  // reader takes the end marker too.
  if (io.Good() && standard->Type == kJunctionStandardTypeRoundabout) {
    ReadRoundaboutStandardFromStream(reader, key, standard);
  } else if (io.Good() && !reader->Json) {
    // Another kind of standard files no values, only the end marker.
    int32_t end = 0;
    // Anything but 0 means that records follow which this kind cannot hold, so the read fails.
    if (ReadLongFromStream(reader, u"ObjectType", &end) == 1 && end != 0) Fail(reader);
  }
  if (io.Good() && !io.Older(kV92200)) {
    ReadTables(io, *standard);
    ReadEquations(io, *standard);
    ReadSightLines(io, *standard);
  }
  // Validation needs the whole standard, the lists included, and is skipped after any failure.
  if (io.Good()) CallService<slot::ValidateJunctionStandard>(standard);
  Close(io);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Groups and the file record

int32_t WriteJunctionStandardGroupToStream(WriteStreamDetails* writer, const char16_t* key,
                                           JunctionStandardGroup* group) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!group) return Fail(writer);
  StandardsOut io(writer);
  Open(io, key);
  // In binary the fields follow without a frame; the caller has already filed the group's tag.
  GroupFields(io, *group);
  Close(io);
  return writer->Status;
}

int32_t ReadJunctionStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            JunctionStandardGroup* group) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!group) return Fail(reader);
  StreamIn io(reader);
  Open(io, key);
  GroupFields(io, *group);
  Close(io);
  return reader->Status;
}

int32_t ReadLibraryStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key, LibraryStandardFile* file) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!file) return Fail(reader);
  StreamIn io(reader);
  Open(io, key);
  // Fills the given file in place and leaves its lists of items and users alone.
  FileFields(io, *file);
  Close(io);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Standard files and pools

int32_t WriteJunctionStandardFileToStream(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile* file) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!file) return Fail(writer);
  BeginStreamObject(writer, key);
  // A pool has no data version, units or trailer of its own, and its users are left out.
  WriteFileRecordSet(writer, u"JunctionStandardPool", file, false);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t WriteJunctionStandardDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                             LibraryStandardFile* file) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!file) return Fail(writer);
  BeginStreamObject(writer, key);
  // A writer set to an older version (tests make older files so) writes that
  // version's layout.
  const int32_t version =
      writer->DataVersion > 0 && writer->DataVersion < kWrittenVersion ? writer->DataVersion : kWrittenVersion;
  // Stored back into the writer because every StandardsOut made from it later reads the version
  // there. This keeps the version filed next and the layout of all the records in agreement.
  writer->DataVersion = version;
  WriteLongToStream(writer, u"DataVersion", version);
  WriteDataUnitsToStream(writer, u"DataUnits");
  BeginStreamObject(writer, u"StandardDetails");
  WriteFileRecordSet(writer, GetStructIDJsonKey(kStructIdJunctionStandardFile), file, true);
  // Ends the binary run of users, groups and standards. It is needed even for an empty file, as
  // the reader goes on until it finds a 0.
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  EndStreamObject(writer);
  EndStreamObject(writer);
  // The trailer stands behind both closed objects, where the reader checks it after leaving them.
  WriteStreamTrailer(writer, StreamTrailerKind::JunctionStandards);
  LibraryWritten(writer, file->IDCounter, &file->SavedIDCounter, &file->Modified);
  return writer->Status;
}

int32_t ReadJunctionStandardDetailsFromStream(ReadStreamDetails* reader, const char16_t*, int32_t,
                                              LibraryStandardFile* file) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!file) return Fail(reader);
  debugPrintf(u"Starting ReadJunctionStandardDetailsFromStream");
  const auto start = std::chrono::steady_clock::now();
  // The version has to come first, because every later gate depends on it.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  if (reader->Json) {
    int32_t units = 0;
    ReadDataUnitsFromStream(reader, u"DataUnits", &units);
    file->DataUnits = units;
  }
  if (reader->Status != 1) return reader->Status;
  // An empty body holds nothing: the file is left as it was made.
  if (StreamVersion(reader) == 0) return reader->Status;
  // The body replaces everything the file held, the default users too.
  CallService<slot::ReleaseJunctionStandardFileData>(file);
  // The former content has been released by now, so data refused for its version does not bring
  // the old items back. The refusal still goes through FinishRead to be logged.
  if (CheckLibraryDataVersion(reader) != 1) return FinishRead(reader, file, u"Junction Standard", start);

  // Both lambdas have the service make the record with the file passed in, and then fill it.
  // Nothing here links or frees the record, even when its read fails.
  auto readStandard = [&](int32_t kind) {
    JunctionStandard* standard = CallService<slot::NewJunctionStandard>(file, kind, file, nullptr, nullptr);
    if (!standard) {
      Fail(reader);
      return;
    }
    ReadJunctionStandardFromStream(reader, u"JunctionStandard", standard);
    PulseAfterRecord(reader, file);
  };
  auto readGroup = [&] {
    JunctionStandardGroup* group = CallService<slot::NewJunctionStandardGroup>(file, file, nullptr);
    if (!group) {
      Fail(reader);
      return;
    }
    ReadJunctionStandardGroupFromStream(reader, u"JunctionStandardGroup", group);
    PulseAfterRecord(reader, file);
  };
  const char16_t* fileKey = GetStructIDJsonKey(kStructIdJunctionStandardFile);
  EnterStreamObject(reader, u"StandardDetails");
  if (reader->Json) {
    // The file record is optional in JSON. Without it the fields and EditState stay as they are,
    // and the items are still read.
    if (JsonCount(reader, fileKey) > 0) {
      ReadLibraryStandardFileFromStream(reader, fileKey, file);
      file->EditState = 1;
    }
    const char16_t* groupsKey = GetStructIDJsonKey(kStructIdJunctionStandardGroup);
    // Groups are read before standards, and users last, whatever their order in the text.
    const int32_t groups = JsonCount(reader, groupsKey);
    for (int32_t i = 0; i < groups && reader->Status == 1; ++i) {
      EnterStreamArrayItem(reader, groupsKey, i);
      readGroup();
      LeaveStreamArrayItem(reader, groupsKey, i);
    }
    const char16_t* standardsKey = GetStructIDJsonKey(kStructIdJunctionStandardRoundabout);
    const int32_t standards = JsonCount(reader, standardsKey);
    for (int32_t i = 0; i < standards && reader->Status == 1; ++i) {
      EnterStreamArrayItem(reader, standardsKey, i);
      // The array is the roundabout standards' key; an item tells another
      // kind by "StandardKind" beside its record.
      int32_t kind = kStructIdJunctionStandardRoundabout;
      // An item without this member counts as a roundabout standard, the kind whose key the array
      // carries.
      if (JsonCount(reader, u"StandardKind") > 0) ReadLongFromStream(reader, u"StandardKind", &kind);
      // The kind comes from the data, so it is tested before a standard of that kind is asked for.
      if (reader->Status == 1 && !IsJunctionStandardKind(kind)) Fail(reader);
      if (reader->Status == 1) readStandard(kind);
      LeaveStreamArrayItem(reader, standardsKey, i);
    }
    const char16_t* usersKey = GetStructIDJsonKey(kStructIdUser);
    const int32_t users = JsonCount(reader, usersKey);
    for (int32_t i = 0; i < users && reader->Status == 1; ++i) {
      EnterStreamArrayItem(reader, usersKey, i);
      ReadUser(reader, file);
      LeaveStreamArrayItem(reader, usersKey, i);
    }
  } else {
    int32_t last = 0;
    // Binary records are taken in the order they come, told apart by their tags, until a 0 or a
    // failure.
    while (reader->Status == 1) {
      int32_t type = 0;
      if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
      switch (type) {
        case kStructIdUser: ReadUser(reader, file); break;
        case kStructIdJunctionStandardRoundabout:
        case kStructIdJunctionStandardIntersection: readStandard(type); break;
        case kStructIdJunctionStandardFile:
          ReadLibraryStandardFileFromStream(reader, fileKey, file);
          file->EditState = 1;
          break;
        case kStructIdJunctionStandardGroup: readGroup(); break;
        default: Fail(reader); break;
      }
      // The failed type is logged together with the last one before it is overwritten below.
      if (reader->Status != 1) TraceFailedRecord(last, type);
      last = type;
    }
  }
  LeaveStreamObject(reader);
  // Runs after the object is left and before the outcome is reported, so a bad trailer also
  // prevents the validation.
  CheckTrailer(reader, u"******** Junction Standard Data is truncated ********");
  return FinishRead(reader, file, u"Junction Standard", start);
}

int32_t ReadLibraryStandardDetailsFromStream(ReadStreamDetails* reader, LibraryStandardFile* file) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!file) return Fail(reader);
  debugPrintf(u"Starting ReadLibraryStandardDetailsFromStream");
  const auto start = std::chrono::steady_clock::now();
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  // Nothing is released in this function, unlike in the details read: what is read is added to
  // what the file already holds.
  if (StreamVersion(reader) == 0) return reader->Status;
  if (CheckLibraryDataVersion(reader) != 1) return FinishRead(reader, file, u"Library Standard", start);
  StreamIn io(reader);
  ReadVersionDataFromStream(reader, u"VersionData", &file->Version);
  // The fields are read one by one here, because a library's head differs from FileFields: it has
  // a LibraryType from 88000 on, and no flags at its end.
  if (!io.Older(kV88000)) io.Long(u"LibraryType", file->LibraryType);
  io.Long(u"ParentID", file->ParentID);
  io.Long(u"ID", file->ID);
  io.Text(u"Name", file->Name);
  io.Text(u"Notes", file->Notes);
  io.Text(u"Source", file->Source);
  if (!io.Older(kV180133)) {
    io.Text(u"Description", file->Description);
    io.Text(u"WebSite", file->WebSite);
    io.Text(u"PictureFilename", file->PictureFilename);
  }
  if (!io.Older(kV150051))
    io.Text(u"GUID", file->GUID);
  else if (io.Good())
    NewGuid(&file->GUID);
  file->EditState = 1;
  int32_t last = 0;
  // This layout knows only the tagged run. Users, standards and groups may come in any order, and
  // each is handed to the same reader that junction standard files use.
  while (reader->Status == 1) {
    int32_t type = 0;
    if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
    switch (type) {
      case kStructIdUser: ReadUser(reader, file); break;
      case kStructIdJunctionStandardRoundabout:
      case kStructIdJunctionStandardIntersection: {
        JunctionStandard* standard = CallService<slot::NewJunctionStandard>(file, type, file, nullptr, nullptr);
        if (!standard)
          Fail(reader);
        else
          ReadJunctionStandardFromStream(reader, u"(JunctionStandard", standard);
        // Called whatever the outcome, as the pulse itself checks that the read went well.
        PulseAfterRecord(reader, file);
        break;
      }
      case kStructIdJunctionStandardGroup: {
        JunctionStandardGroup* group = CallService<slot::NewJunctionStandardGroup>(file, file, nullptr);
        if (!group)
          Fail(reader);
        else
          ReadJunctionStandardGroupFromStream(reader, u"JunctionStandardGroup", group);
        PulseAfterRecord(reader, file);
        break;
      }
      // Parking standards of a library have no place in a junction standard
      // file, and a record that is not read leaves what follows out of
      // step: the library is refused as corrupt.
      case kStructIdParkingStandard:
      case kStructIdParkingGroup:
      default: Fail(reader); break;
    }
    if (reader->Status != 1) TraceFailedRecord(last, type);
    last = type;
  }
  // After a failure this returns at once, so the line about truncated data appears only when the
  // records were good and the trailer was not.
  CheckTrailer(reader, u"******** Library Standard Data is truncated ********");
  return FinishRead(reader, file, u"Library Standard", start);
}
