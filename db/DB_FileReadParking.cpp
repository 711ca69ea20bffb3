// The parking records in the typed streams: the parking row's record set and
// the records of parking standards files. Each record's values are one
// function template for both directions (DB_Filer.h); the older layouts and
// the repairs of older data are in the reading branches beside them.
#include "db/DB_FileReadParking.h"

#include <iterator>
#include <string>
#include <unordered_map>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileRecords.h"
#include "db/DB_Filer.h"
#include "db/DB_HostData.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_StreamJson.h"

namespace {

// Passed with __LINE__ to the event log, the record allocator and the text copier, as the place
// the call came from.
constexpr char kSource[] = "..\\db\\DB_FileReadParking";

// Version gates.
constexpr int64_t kV420 = 420;              // record sets end with their trailer
constexpr int64_t kV755 = 755;              // wheel-stop flag 0x8 moved to 0x4 before this
constexpr int64_t kV80201 = 80201;          // a standard's four row-line attribute sets
// Tested for equality in ReadLegacyRowHead, not as a lower bound: rows of 87999 or less do not
// have these texts, and rows from 88001 begin with the host data instead.
constexpr int64_t kV88000 = 88000;          // the legacy head's four texts (this version only)
constexpr int64_t kV88001 = 88001;          // rows begin with the host data
constexpr int64_t kV110001 = 110001;        // a vertex's "Tangential"
constexpr int64_t kV150051 = 150051;        // a standard's GUID
constexpr int64_t kV150052 = 150052;        // a side's "DirectionOfTravel"
// This gate and the next are inclusive. RenameLegacyBayType compares with <=, while the layout
// gates ask whether the data is older than the number.
constexpr int64_t kV160000 = 160000;        // "Normal" bay types up to here
constexpr int64_t kV160001 = 160001;        // "Disabled" bay types up to here
constexpr int64_t kV180133 = 180133;        // description, web site, picture and GUID of files and groups

// The old and the new bit of WheelStopFlags. StandardFields moves the one to the other when it
// reads data from before 755.
constexpr int32_t kWheelStopOld = 0x8;
constexpr int32_t kWheelStopNew = 0x4;


// Marks the stream as failed and gives the same -1 back, so a caller can write "return
// Fail(reader)". The loops and readers here go on only while Status is 1, so one call stops all
// reading that follows.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
// The writer's counterpart: the list loops test Status and stop, and the public writers return the
// failed status at once when called again.
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

// A new GUID in place of one that older data lacks.
void NewGuid(sChar** guid) { GetsCharGUID(guid); }

// Named display attributes in either direction.
void Attribs(StreamOut& io, const char16_t* key, NamedEntityAttribDetails& a, DrawingSettings*) {
  // The overload for writing has no use for the settings; it takes them so that one template body
  // can call Attribs in both directions with the same arguments.
  WriteNamedDisplayAttributesToStream(io.s, key, &a);
}
// The settings may be null: the readers of standards files pass none, the row reader passes the
// settings in the row's host data.
void Attribs(StreamIn& io, const char16_t* key, NamedEntityAttribDetails& a, DrawingSettings* settings) {
  ReadNamedDisplayAttributesFromStream(io.s, key, &a, settings);
}

// Opens one item of a list: an element of the JSON array under the list's
// key, or the record's "ObjectType" in binary.
void BeginItem(WriteStreamDetails* writer, const char16_t* listKey, int32_t structId) {
  // BeginItem and EndItem must be called in pairs with the same list key. In binary the struct id
  // takes the place of the key: it is what the reader switches on to know which record follows.
  if (writer->Json)
    BeginStreamArrayItem(writer, listKey, true);
  else
    WriteLongToStream(writer, u"ObjectType", structId);
}
// A binary record has no end mark. The next "ObjectType" follows its last value directly, so there
// is nothing to write here outside JSON.
void EndItem(WriteStreamDetails* writer, const char16_t* listKey) {
  if (writer->Json) EndStreamArrayItem(writer, listKey, true);
}

// The number of items of a JSON array under the key (1 for a single value, 0
// when there is none).
int32_t JsonItems(ReadStreamDetails* reader, int32_t structId) {
  // Gives 0 both when the array size cannot be had and when the current node has no value under
  // the key, so callers can loop on the result without a check of their own.
  int32_t count = 0;
  char16_t key[kJsonKeyChars];
  if (GetStreamArraySize(reader, structId, &count, key) != 1) return 0;
  const orv::Dom* node = reader->CurrentNode;
  std::string narrow;
  // The key is narrowed one character at a time, which keeps it intact only while struct keys are
  // plain ASCII.
  for (const char16_t* c = key; *c; ++c) narrow += static_cast<char>(*c);
  // The value is looked up again because the count alone does not tell an array from a single
  // value. A lone object in place of an array counts as one item, whatever count was given.
  const orv::Dom* value = node ? node->find(narrow.c_str()) : nullptr;
  if (!value) return 0;
  return value->isArray() ? count : 1;
}

// Reads the items of the JSON array of one struct id, each entered and left.
template <typename Read>
void ReadJsonArray(ReadStreamDetails* reader, int32_t structId, Read read) {
  // The key and the count are taken once, while the reader still stands on the node that holds the
  // array. Entering an item moves the reader, so read() must leave it where it found it. The item
  // is left even when read() failed; the loop then ends on Status.
  const char16_t* key = GetStructIDJsonKey(structId);
  const int32_t count = JsonItems(reader, structId);
  for (int32_t i = 0; i < count && reader->Status == 1; ++i) {
    EnterStreamArrayItem(reader, key, i);
    read();
    LeaveStreamArrayItem(reader, key, i);
  }
}

// ---------------------------------------------------------------------------
// Standards: the values of each record

void WriteOrReadVersion(StreamOut& io, VersionData& v) { WriteVersionDataToStream(io.s, u"VersionData", &v); }
// The filer's type picks the overload when the template is compiled, so the field templates need
// no test of the direction.
void WriteOrReadVersion(StreamIn& io, VersionData& v) { ReadVersionDataFromStream(io.s, u"VersionData", &v); }

// The sequence of calls is the file layout: the same body writes and reads, so the two directions
// cannot drift apart. Moving, adding or removing a value changes what existing binary data means,
// and a new value needs a version gate of its own.
template <typename F>
void FileFields(F& io, ParkingLayoutStandardFile& f) {
  WriteOrReadVersion(io, f.Version);
  io.Long(u"ParentID", f.ParentID);
  io.Long(u"ID", f.ID);
  io.Text(u"Name", f.Name);
  io.Text(u"Notes", f.Notes);
  io.Text(u"Source", f.Source);
  // Data from before 180133 goes straight from "Source" to the next record. Reading these four
  // there would take values that belong to that record.
  if (!io.Older(kV180133)) {
    io.Text(u"Description", f.Description);
    io.Text(u"WebSite", f.WebSite);
    io.Text(u"PictureFilename", f.PictureFilename);
    io.Text(u"GUID", f.GUID);
  }
  // The branch is compiled for the reading filer alone, as the conversion below takes a read
  // stream.
  if constexpr (F::kReading) {
    // The Good() test keeps a broken stream from being given a fresh identity. Data of 180133 or
    // later keeps the GUID it was filed with.
    if (io.Good() && io.Older(kV180133)) NewGuid(&f.GUID);
    ConvertSpaceRunsToLineBreaks(io.s, &f.Notes);
  }
}

// Only the tree position and the name are filed here; the texts go through the helper that library
// groups share, which is handed the fields by reference and so serves both directions as well.
template <typename F>
void GroupFields(F& io, ParkingLayoutStandardGroup& g) {
  io.Long(u"ParentID", g.ParentID);
  io.Long(u"ID", g.ID);
  io.Text(u"Name", g.Name);
  LibraryGroupTextFields(io, {g.Notes, g.Source, g.Description, g.WebSite, g.PictureFilename, g.GUID, g.IsNotes},
                         true);
}

// A sub-record's name, converted when read from older data.
template <typename F>
void Name(F& io, sChar*& name) {
  // Writing files the name as it stands. Reading passes it through the conversion straight away,
  // so the rest of the program meets current names only, for example "Standard" where old data
  // says "Normal".
  io.Text(u"Name", name);
  if constexpr (F::kReading) RenameLegacyBayType(io.s, &name);
}

// The Fields overloads share one signature, so WriteSubRecords and ReadSubRecord can call any kind
// by its type alone. The filed ID is what bay types and the standard's defaults refer to.
template <typename F>
void Fields(F& io, ParkingLayoutStandardSafetyZone& r, DrawingSettings* settings) {
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Length(u"SafetyZoneRadius", r.SafetyZoneRadius);
  io.Length(u"SafetyZoneBayOffset", r.SafetyZoneBayOffset);
  io.Length(u"DriverSafetyZoneWidth", r.DriverSafetyZoneWidth);
  // The key text is what JSON data is stored under, so its spelling has to stay as it is even if
  // the field is renamed.
  io.Length(u"PassangerSafetyZoneWidth", r.PassangerSafetyZoneWidth);
  io.Length(u"EntranceSafetyZoneDepth", r.EntranceSafetyZoneDepth);
  io.Length(u"SafetyZoneHatchGap", r.SafetyZoneHatchGap);
  io.Angle(u"SafetyZoneHatchAngle", r.SafetyZoneHatchAngle);
  io.Angle(u"SafetyZoneCrossHatchAngle", r.SafetyZoneCrossHatchAngle);
  io.Long(u"Flags", r.Flags);
  Attribs(io, u"SafetyZoneAttribs", r.SafetyZoneAttribs, settings);
  // Set after the call in both directions, so a Type that came with the data does not survive:
  // this set belongs to the safety zone element.
  r.SafetyZoneAttribs.Type = kParkingElementSafetyZone;
}

// Files the measurements first and then five attribute sets, which are handled by the table below
// instead of one call each.
template <typename F>
void Fields(F& io, ParkingLayoutStandardBayMarking& r, DrawingSettings* settings) {
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Length(u"SidelineOffset", r.SidelineOffset);
  io.Length(u"SidelineHairpinSeparation", r.SidelineHairpinSeparation);
  io.Length(u"TBarWidth", r.TBarWidth);
  io.Length(u"TBarLength", r.TBarLength);
  io.Length(u"BayMarkingHatchGap", r.BayMarkingHatchGap);
  io.Angle(u"BayMarkingHatchAngle", r.BayMarkingHatchAngle);
  io.Angle(u"BayMarkingCrossHatchAngle", r.BayMarkingCrossHatchAngle);
  io.Long(u"Flags", r.Flags);
  // Holds a reference, not a copy, so reading through the table fills the record itself.
  struct Set {
    const char16_t* Key;
    NamedEntityAttribDetails& Attributes;
  };
  const Set sets[] = {{u"GlobalAttribs", r.GlobalAttribs},
                      {u"SidelineAttribs", r.SidelineAttribs},
                      {u"BaselineAttribs", r.BaselineAttribs},
                      {u"EntranceLineAttribs", r.EntranceLineAttribs},
                      {u"TBarAttribs", r.TBarAttribs}};
  // The element number follows the position in the table: GlobalAttribs gets
  // kParkingElementBayMarking, SidelineAttribs that plus 1, and so on to TBarAttribs with plus 4.
  // The order of the table therefore fixes both the file layout and the element types and cannot
  // be changed for one of them alone.
  int32_t element = kParkingElementBayMarking;
  for (const Set& set : sets) {
    Attribs(io, set.Key, set.Attributes, settings);
    set.Attributes.Type = element++;
  }
}

// A bay symbol carries a drawn symbol and a text, each with its own size, offset and attribute
// set. The two sets get different element types, so they stay apart although they sit in one
// record.
template <typename F>
void Fields(F& io, ParkingLayoutStandardBaySymbol& r, DrawingSettings* settings) {
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Long(u"SymbolID", r.SymbolID);
  io.Length(u"SymbolHeight", r.SymbolHeight);
  io.Length(u"SymbolWidth", r.SymbolWidth);
  io.Length(u"SymbolOffset", r.SymbolOffset);
  io.Long(u"Flags", r.Flags);
  Attribs(io, u"SymbolAttribs", r.SymbolAttribs, settings);
  r.SymbolAttribs.Type = kParkingElementBaySymbol;
  io.Text(u"Text", r.Text);
  io.Length(u"TextHeight", r.TextHeight);
  io.Length(u"TextWidth", r.TextWidth);
  io.Angle(u"TextRotation", r.TextRotation);
  io.Length(u"TextOffset", r.TextOffset);
  Attribs(io, u"TextAttribs", r.TextAttribs, settings);
  r.TextAttribs.Type = kParkingElementBaySymbolText;
}

// This kind has no attribute sets, so the settings go unused; the parameter is there to keep the
// signature the same as that of the other kinds.
template <typename F>
void Fields(F& io, ParkingLayoutStandardServiceType& r, DrawingSettings*) {
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Length(u"DefaultAisleWidthOneWay", r.DefaultAisleWidthOneWay);
  io.Length(u"DefaultAisleWidthTwoWay", r.DefaultAisleWidthTwoWay);
  io.Length(u"DefaultAccessRoadWidthOneWay", r.DefaultAccessRoadWidthOneWay);
  io.Length(u"DefaultAccessRoadWidthTwoWay", r.DefaultAccessRoadWidthTwoWay);
  io.Length(u"DefaultFootpathWidth", r.DefaultFootpathWidth);
}

template <typename F>
void Fields(F& io, ParkingLayoutStandardVehicleClass& r, DrawingSettings*) {
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Length(u"DefaultBayLength", r.DefaultBayLength);
  io.Length(u"DefaultBayWidth", r.DefaultBayWidth);
}

// A valid angle has no name, so the conversion of legacy names does not apply. Bay sizes and the
// standard's default refer to it by ID, not by the angle itself.
template <typename F>
void Fields(F& io, ParkingLayoutStandardValidAngle& r, DrawingSettings*) {
  io.Long(u"ID", r.ID);
  io.Angle(u"Angle", r.Angle);
}

template <typename F>
void Fields(F& io, ParkingLayoutStandardBayType& r, DrawingSettings*) {
  // Writing refreshes the stored ids from the pointers and so changes the record it writes. A null
  // pointer leaves the id as it was, which keeps a reference that was read but not resolved.
  // Reading fills the ids alone and sets no pointer.
  if constexpr (!F::kReading) {
    // The ids of the records it points at.
    if (r.SafetyZone) r.SafetyZoneID = r.SafetyZone->ID;
    if (r.BayMarking) r.BayMarkingID = r.BayMarking->ID;
    if (r.BaySymbol) r.SymbolID = r.BaySymbol->ID;
  }
  io.Long(u"ID", r.ID);
  Name(io, r.Name);
  io.Long(u"SafetyZoneID", r.SafetyZoneID);
  io.Long(u"BayMarkingID", r.BayMarkingID);
  // Here SymbolID is the ID of a BaySymbol record of the same standard. It is not the SymbolID
  // field of that record, which is filed as a value of its own next to the record's ID.
  io.Long(u"SymbolID", r.SymbolID);
  io.Long(u"Flags", r.Flags);
  io.Length(u"BayWidth", r.BayWidth);
}

// A bay size belongs to one combination of service type, vehicle class and angle, filed as three
// ids after the dimensions.
template <typename F>
void Fields(F& io, ParkingLayoutStandardBaySize& r, DrawingSettings*) {
  // As with bay types, a pointer that is set wins over the stored id, and a null pointer leaves
  // the stored id to be filed.
  if constexpr (!F::kReading) {
    if (r.ServiceType) r.ServiceTypeID = r.ServiceType->ID;
    if (r.VehicleClass) r.VehicleClassID = r.VehicleClass->ID;
    if (r.Angle) r.AngleID = r.Angle->ID;
  }
  io.Long(u"ID", r.ID);
  io.Length(u"BayLength", r.BayLength);
  io.Length(u"BayWidth", r.BayWidth);
  io.Length(u"BayDepth", r.BayDepth);
  io.Length(u"AisleWidthOneWay", r.AisleWidthOneWay);
  io.Length(u"AisleWidthTwoWay", r.AisleWidthTwoWay);
  io.Long(u"ServiceTypeID", r.ServiceTypeID);
  io.Long(u"VehicleClassID", r.VehicleClassID);
  io.Long(u"AngleID", r.AngleID);
}

// One body serves the three places that file an island. The prefix keeps their keys apart within
// one object: "EndIslandData" and "Radius" give "EndIslandDataRadius", and a vertex uses
// "IslandData" in the same way.
template <typename F>
void IslandFields(F& io, const std::u16string& prefix, ParkingIslandData& island, DrawingSettings* settings) {
  auto key = [&prefix](const char16_t* name) { return prefix + name; };
  // The joined key is a temporary that lives until the end of the statement, so the pointer must
  // not be used after the call.
  Attribs(io, key(u"Attribs").c_str(), island.Attribs, settings);
  io.Length(key(u"CurbMinWidth").c_str(), island.CurbMinWidth);
  io.Length(key(u"InternalMinWidth").c_str(), island.InternalMinWidth);
  io.Length(key(u"Radius").c_str(), island.Radius);
  io.Length(key(u"InnerRadius").c_str(), island.InnerRadius);
  io.Length(key(u"CurbGap").c_str(), island.CurbGap);
  io.Length(key(u"HatchGap").c_str(), island.HatchGap);
  io.Angle(key(u"HatchAngle").c_str(), island.HatchAngle);
  io.Angle(key(u"CrossHatchAngle").c_str(), island.CrossHatchAngle);
  io.Long(key(u"Flags").c_str(), island.Flags);
}

// A standard's own values, before its sub-records.
template <typename F>
void StandardFields(F& io, ParkingLayoutStandard& s, DrawingSettings* settings) {
  WriteOrReadVersion(io, s.Version);
  io.Long(u"ParentID", s.ParentID);
  io.Long(u"ID", s.ID);
  io.Text(u"Name", s.Name);
  io.Text(u"Source", s.Source);
  io.Text(u"Notes", s.Notes);
  // Together with the GUID gate below this gives three layouts: before 150051 neither the texts
  // nor the GUID, from 150051 up to 180133 the GUID alone, and from 180133 all four values with
  // the GUID last.
  if (!io.Older(kV180133)) {
    io.Text(u"Description", s.Description);
    io.Text(u"WebSite", s.WebSite);
    io.Text(u"PictureFilename", s.PictureFilename);
  }
  if (!io.Older(kV150051)) io.Text(u"GUID", s.GUID);
  if constexpr (F::kReading) {
    // The test has to use the standard's own gate, 150051. With the gate of files and groups,
    // 180133, a standard filed in between would lose the GUID it came with.
    if (io.Good() && io.Older(kV150051)) NewGuid(&s.GUID);
    ConvertSpaceRunsToLineBreaks(io.s, &s.Description);
    ConvertSpaceRunsToLineBreaks(io.s, &s.Notes);
  }
  io.Unit(u"EditingUnits", s.EditingUnits);
  io.Long(u"ConstructionFlags", s.ConstructionFlags);
  // Data from before 80201 goes from "ConstructionFlags" directly to the bay number set. These
  // four sets then keep what the standard held before the read, apart from the Type given at the
  // end.
  if (!io.Older(kV80201)) {
    Attribs(io, u"FlowDirectionAttribs", s.FlowDirectionAttribs, settings);
    Attribs(io, u"AsleWidthAttribs", s.AsleWidthAttribs, settings);
    Attribs(io, u"RowDefinitionLineAttribs", s.RowDefinitionLineAttribs, settings);
    Attribs(io, u"LotBoundaryLineAttribs", s.LotBoundaryLineAttribs, settings);
  }
  Attribs(io, u"BayNumberAttribs", s.BayNumberAttribs, settings);
  io.Length(u"BayNumberOffset", s.BayNumberOffset);
  io.Length(u"BayNumberWidth", s.BayNumberWidth);
  io.Length(u"BayNumberHeight", s.BayNumberHeight);
  io.Angle(u"BayNumberRotation", s.BayNumberRotation);
  io.Long(u"BayNumberFlags", s.BayNumberFlags);

  Attribs(io, u"CurbBayNumberAttribs", s.CurbBayNumberAttribs, settings);
  io.Length(u"CurbBayNumberOffsetFromSideline", s.CurbBayNumberOffsetFromSideline);
  io.Length(u"CurbBayNumberOffset", s.CurbBayNumberOffset);
  io.Length(u"CurbBayNumberWidth", s.CurbBayNumberWidth);
  io.Length(u"CurbBayNumberHeight", s.CurbBayNumberHeight);
  io.Angle(u"CurbBayNumberRotation", s.CurbBayNumberRotation);
  io.Long(u"CurbBayNumberFlags", s.CurbBayNumberFlags);

  Attribs(io, u"WheelStopAttribs", s.WheelStopAttribs, settings);
  io.Length(u"WheelStopOffset", s.WheelStopOffset);
  io.Length(u"WheelStopWidth", s.WheelStopWidth);
  io.Length(u"WheelStopLength", s.WheelStopLength);
  io.Length(u"WheelStopEdgeOffset", s.WheelStopEdgeOffset);
  io.Length(u"WheelStopInnerBoxWidthIndent", s.WheelStopInnerBoxWidthIndent);
  io.Length(u"WheelStopInnerBoxLengthIndent", s.WheelStopInnerBoxLengthIndent);
  io.Long(u"WheelStopFlags", s.WheelStopFlags);
  if constexpr (F::kReading) {
    // Both bits are cleared before the new one is set, so a 0x4 in old data is not taken for the
    // wheel-stop flag. Flags 0xB become 0x3 and then 0x7; flags 0x5 have no old bit and become
    // 0x1.
    if (io.Older(kV755)) {
      const bool set = (s.WheelStopFlags & kWheelStopOld) != 0;
      s.WheelStopFlags &= ~(kWheelStopOld | kWheelStopNew);
      if (set) s.WheelStopFlags |= kWheelStopNew;
    }
  }

  Attribs(io, u"ParkingMeterAttribs", s.ParkingMeterAttribs, settings);
  io.Length(u"ParkingMeterOffset", s.ParkingMeterOffset);
  io.Length(u"ParkingMeterOffsetFromSideline", s.ParkingMeterOffsetFromSideline);
  io.Length(u"ParkingMeterMeterWidth", s.ParkingMeterMeterWidth);
  io.Length(u"ParkingMeterMeterLength", s.ParkingMeterMeterLength);
  io.Length(u"ParkingMeterPostRadius", s.ParkingMeterPostRadius);
  io.Length(u"ParkingMeterMeterSeperator", s.ParkingMeterMeterSeperator);
  io.Long(u"ParkingMeterFlags", s.ParkingMeterFlags);

  Attribs(io, u"SafetyPostAttribs", s.SafetyPostAttribs, settings);
  io.Length(u"SafetyPostOffset", s.SafetyPostOffset);
  io.Length(u"SafetyPostWidth", s.SafetyPostWidth);
  io.Length(u"SafetyPostLength", s.SafetyPostLength);
  io.Length(u"SafetyPostRadius", s.SafetyPostRadius);
  io.Long(u"SafetyPostFlags", s.SafetyPostFlags);

  Attribs(io, u"PrivacyPostAttribs", s.PrivacyPostAttribs, settings);
  io.Length(u"PrivacyPostOffset", s.PrivacyPostOffset);
  io.Length(u"PrivacyPostWidth", s.PrivacyPostWidth);
  io.Length(u"PrivacyPostLength", s.PrivacyPostLength);
  io.Length(u"PrivacyPostRadius", s.PrivacyPostRadius);
  io.Long(u"PrivacyPostFlags", s.PrivacyPostFlags);

  // The two islands have the same fields and differ in their key prefix alone. In binary their
  // order tells them apart.
  IslandFields(io, u"EndIslandData", s.EndIslandData, settings);
  IslandFields(io, u"BendIslandData", s.BendIslandData, settings);

  if constexpr (!F::kReading) {
    // The ids of the defaults the standard points at.
    auto idOf = [](auto* record, int32_t kept) { return record ? record->ID : kept; };
    // A default that is set gives its record's current ID, otherwise the id already stored is
    // filed again. The results are stored in the standard itself, so writing brings its id fields
    // up to date.
    s.DefaultBayTypeID = idOf(s.DefaultBayType, s.DefaultBayTypeID);
    s.DefaultServiceTypeID = idOf(s.DefaultServiceType, s.DefaultServiceTypeID);
    s.DefaultVehicleClassID = idOf(s.DefaultVehicleClass, s.DefaultVehicleClassID);
    s.DefaultAngleID = idOf(s.DefaultAngle, s.DefaultAngleID);
    s.DefaultSafetyZoneID = idOf(s.DefaultSafetyZone, s.DefaultSafetyZoneID);
    s.DefaultBayMarkingID = idOf(s.DefaultBayMarking, s.DefaultBayMarkingID);
    s.DefaultBaySymbolID = idOf(s.DefaultBaySymbol, s.DefaultBaySymbolID);
  }
  // Reading leaves seven ids and no pointers. ReadParkingLayoutStandardFromStream keeps a copy of
  // them across the reading of the sub-records.
  io.Long(u"DefaultBayTypeID", s.DefaultBayTypeID);
  io.Long(u"DefaultServiceTypeID", s.DefaultServiceTypeID);
  io.Long(u"DefaultVehicleClassID", s.DefaultVehicleClassID);
  io.Long(u"DefaultAngleID", s.DefaultAngleID);
  io.Long(u"DefaultSafetyZoneID", s.DefaultSafetyZoneID);
  io.Long(u"DefaultBayMarkingID", s.DefaultBayMarkingID);
  io.Long(u"DefaultBaySymbolID", s.DefaultBaySymbolID);

  if constexpr (F::kReading) {
    // Every set draws one element of the row, whatever the data says.
    for (const ParkingStandardAttribRow& row : kParkingStandardAttribs) row.Of(&s)->Type = row.Element;
  }
}

// The kinds of sub-record, in the order a standard files their lists.
template <typename T>
struct SubRecordKind;
// Ties a record type to what the generic code needs: its struct id, its list in the standard and
// the service that makes one. The id is joined from the type's name, so
// ParkingLayoutStandardBayType gives kStructIdParkingLayoutStandardBayType, and a type without a
// constant of that name does not compile.
#define PARKING_SUB_RECORD_KIND(Type, List, New)                                   \
  template <>                                                                     \
  struct SubRecordKind<Type> {                                                     \
    static constexpr int32_t kStructId = kStructId##Type;                          \
    static LinkedList& Records(ParkingLayoutStandard& s) { return s.List; }        \
    static Type* Make(ParkingLayoutStandard* s) { return CallService<slot::New>(s, nullptr); } \
  };
// A new kind needs a line here, a Fields overload, a call in WriteParkingLayoutStandardToStream,
// and both a JSON call and a binary case in ReadStandardSubRecords. A kind that is written but has
// no case makes the binary read fail.
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardSafetyZone, SafetyZones, NewParkingLayoutStandardSafetyZone)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardBayMarking, BayMarkings, NewParkingLayoutStandardBayMarking)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardBaySymbol, BaySymbols, NewParkingLayoutStandardBaySymbol)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardServiceType, ServiceTypes, NewParkingLayoutStandardServiceType)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardVehicleClass, VehicleClasses, NewParkingLayoutStandardVehicleClass)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardValidAngle, ValidAngles, NewParkingLayoutStandardValidAngle)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardBayType, BayTypes, NewParkingLayoutStandardBayType)
PARKING_SUB_RECORD_KIND(ParkingLayoutStandardBaySize, BaySizes, NewParkingLayoutStandardBaySize)
#undef PARKING_SUB_RECORD_KIND

template <typename T>
void WriteSubRecords(WriteStreamDetails* writer, ParkingLayoutStandard& s) {
  // The struct id serves both formats: it is the "ObjectType" in binary and gives the key of the
  // list's array in JSON.
  const int32_t id = SubRecordKind<T>::kStructId;
  const char16_t* listKey = GetStructIDJsonKey(id);
  StreamOut io(writer);
  // An empty list writes nothing, not even an empty array. The status is tested before each
  // record, so a failed stream is not written to for the rest of the list.
  for (void* item = SubRecordKind<T>::Records(s).Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    BeginItem(writer, listKey, id);
    // The cast picks the Fields overload. Null settings will do, since the writing Attribs ignores
    // them.
    Fields(io, *static_cast<T*>(item), nullptr);
    EndItem(writer, listKey);
  }
}

// The record is made first and then filled in place. Nothing here links it to the standard or
// frees it when its values cannot be read, so the making service has to put it in the standard's
// list.
template <typename T>
void ReadSubRecord(ReadStreamDetails* reader, ParkingLayoutStandard* s, DrawingSettings* settings) {
  T* record = SubRecordKind<T>::Make(s);
  if (!record) {
    Fail(reader);
    return;
  }
  StreamIn io(reader);
  Fields(io, *record, settings);
}

// The lambda runs with the reader inside one array item, so the fields are looked up in that
// item's object.
template <typename T>
void ReadJsonSubRecords(ReadStreamDetails* reader, ParkingLayoutStandard* s, DrawingSettings* settings) {
  ReadJsonArray(reader, SubRecordKind<T>::kStructId, [&] { ReadSubRecord<T>(reader, s, settings); });
}

// The sub-records after a standard's values, until "ObjectType" 0 in binary
// (an unknown kind fails the read); the eight arrays in JSON.
void ReadStandardSubRecords(ReadStreamDetails* reader, ParkingLayoutStandard* s, DrawingSettings* settings) {
  // JSON arrays are found by key, so their order in the document does not matter. An array that is
  // missing counts as empty, and after a failed read the remaining calls find Status other than 1
  // and read no item.
  if (reader->Json) {
    ReadJsonSubRecords<ParkingLayoutStandardSafetyZone>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardBayMarking>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardBaySymbol>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardServiceType>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardVehicleClass>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardValidAngle>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardBayType>(reader, s, settings);
    ReadJsonSubRecords<ParkingLayoutStandardBaySize>(reader, s, settings);
    return;
  }
  // In binary the kinds may come in any order, since each record names its own type. The order
  // within a kind is the order in which the records are made.
  while (reader->Status == 1) {
    int32_t type = 0;
    // The end mark and a failed read both leave here; the caller tells them apart by the reader's
    // Status.
    if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) return;
    switch (type) {
      case kStructIdParkingLayoutStandardSafetyZone:
        ReadSubRecord<ParkingLayoutStandardSafetyZone>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardBayMarking:
        ReadSubRecord<ParkingLayoutStandardBayMarking>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardBaySymbol:
        ReadSubRecord<ParkingLayoutStandardBaySymbol>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardServiceType:
        ReadSubRecord<ParkingLayoutStandardServiceType>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardVehicleClass:
        ReadSubRecord<ParkingLayoutStandardVehicleClass>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardValidAngle:
        ReadSubRecord<ParkingLayoutStandardValidAngle>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardBayType:
        ReadSubRecord<ParkingLayoutStandardBayType>(reader, s, settings);
        break;
      case kStructIdParkingLayoutStandardBaySize:
        ReadSubRecord<ParkingLayoutStandardBaySize>(reader, s, settings);
        break;
      default:
        Fail(reader);
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// Users of a standards file

void ReadUser(ReadStreamDetails* reader, ParkingLayoutStandardFile* file) {
  // Users go into the file's own list. The ID counter is handed over by address along with it, so
  // the shared reader can work on the file's counter.
  ReadLibraryUser(reader, {file, &file->Users, &file->IDCounter, 0});
}

// ---------------------------------------------------------------------------
// Rows

// A boolean that rows file with the angle encoding, as they always did. A
// JSON document holds angles in whole degrees, where the raw value would be
// lost: there a set flag is one degree, and any angle read is a set flag.
void AngleFlag(StreamOut& io, const char16_t* key, int32_t& flag) {
  // Angles are held in thousandths of a degree: a raw 1 would be 0.001 degrees and come out as 0
  // in whole degrees, while 1000 comes out as 1. The value goes through a local copy, so the
  // caller's flag is not changed by writing.
  int32_t filed = io.s->Json && flag != 0 ? 1000 : flag;
  io.Angle(key, filed);
}
void AngleFlag(StreamIn& io, const char16_t* key, int32_t& flag) {
  io.Angle(key, flag);
  // A JSON flag that was filed as one degree reads back as 1000 and is brought down to 1 here.
  // Binary data keeps the number it was filed with, and after a failed read the flag is left
  // alone.
  if (io.s->Json && io.Good()) flag = flag != 0 ? 1 : 0;
}

// Files the ids the side refers to, not its pointers. The side's own SideDetailsID is not filed:
// the row reader gives it by position.
template <typename F>
void SideFields(F& io, ParkingSideDetails& side) {
  io.Long(u"BayTypeID", side.BayTypeID);
  io.Long(u"ServiceTypeID", side.ServiceTypeID);
  io.Long(u"VehicleClassID", side.VehicleClassID);
  io.Long(u"AngleID", side.AngleID);
  io.Long(u"ZoneID", side.ZoneID);
  io.Angle(u"StartCurbAngle", side.StartCurbAngle);
  io.Angle(u"EndCurbAngle", side.EndCurbAngle);
  AngleFlag(io, u"BaysAngledAgainstFlow", side.BaysAngledAgainstFlow);
  io.Long(u"Enabled", side.Enabled);
  io.Long(u"StartBayNumber", side.StartBayNumber);
  io.Distance(u"SideDepth", side.SideDepth);
  io.Double(u"SinBayAngle", side.SinBayAngle);
  io.Double(u"CosBayAngle", side.CosBayAngle);
  // The last value of a side. As the second side follows the first directly, reading it from older
  // data would shift the whole second side by one value.
  if (!io.Older(kV150052)) io.Long(u"DirectionOfTravel", side.DirectionOfTravel);
}

// The row's own values after its head, side blocks included.
template <typename F>
void RowFields(F& io, ParkingRowDetails& row) {
  io.Long(u"ParkingStandardID", row.ParkingStandardID);
  // Before 88001 the driving convention stood between the standard's ID and the footpath width;
  // later rows have it in the host data. It was filed as a 32-bit value, so it is read into a
  // local and narrowed for the 16-bit field.
  if constexpr (F::kReading) {
    if (io.Older(kV88001)) {
      int32_t convention = 0;
      io.Long(u"DrivingConvention", convention);
      row.HostData.DrivingConvention = static_cast<int16_t>(convention);
    }
  }
  io.Length(u"FootPathWidth", row.FootPathWidth);
  AngleFlag(io, u"EndCurbAnglesLocked", row.EndCurbAnglesLocked);
  AngleFlag(io, u"StartCurbAnglesLocked", row.StartCurbAnglesLocked);
  AngleFlag(io, u"AnglesLocked", row.AnglesLocked);
  io.Long(u"BayInterlockMode", row.BayInterlockMode);
  io.Long(u"BayPathEdgeMode", row.BayPathEdgeMode);
  // Both sides are filed in every row, without a count or a mark, even when a side is not enabled.
  // Their order is their identity: the first becomes side 0 and the second side 1.
  SideFields(io, row.Sides[0]);
  SideFields(io, row.Sides[1]);
}

// Number is the name by which bays refer to the vertex, so it has to be unique within the row for
// a bay to find its own vertex again.
template <typename F>
void VertexFields(F& io, ParkingVertexDetails& v, DrawingSettings* settings) {
  io.Long(u"Number", v.Number);
  io.Point(u"Point", v.Point);
  io.Double(u"Bulge", v.Bulge);
  IslandFields(io, u"IslandData", v.IslandData, settings);
  if (!io.Older(kV110001)) io.Long(u"Tangential", v.Tangential);
}

// The type is filed as an id. The row writer takes it from the BayType pointer, in a copy, just
// before this call.
template <typename F>
void SpecialBayFields(F& io, ParkingSpecialBayDetails& b) {
  io.Long(u"BayTypeID", b.BayTypeID);
  io.Long(u"VertexNumber", b.VertexNumber);
  io.Long(u"BayNumber", b.BayNumber);
  io.Long(u"BayCount", b.BayCount);
  io.Long(u"Side", b.Side);
  io.Length(u"Width", b.Width);
}

// Filed twice for each bay, once for each of its two side lines, under the same keys and told
// apart by order alone.
template <typename F>
void SideLineFields(F& io, ParkingBaySideLine& line) {
  io.Distance(u"Length", line.Length);
  io.Long(u"SafetyZoneShaired", line.SafetyZoneShaired);
  io.Distance(u"SafetyZoneCurbWidth", line.SafetyZoneCurbWidth);
  io.Double(u"Angle", line.Angle);
  io.Point(u"Point", line.Point);
}

// A bay's values; its vertex and side are filed by number and read by the
// caller.
template <typename F>
void BayFields(F& io, ParkingBayDetails& b) {
  // Both callers handle "VertexNumber" and "SideDetailsID" before this call. They have to stay
  // ahead of the values here, in the writer and the reader alike.
  io.Long(u"BayTypeID", b.BayTypeID);
  io.Long(u"Number", b.Number);
  io.Long(u"VertexBayNumber", b.VertexBayNumber);
  io.Distance(u"SafetyZoneDepth", b.SafetyZoneDepth);
  SideLineFields(io, b.SideLines[0]);
  SideLineFields(io, b.SideLines[1]);
}

// Files the polygon without its outline. The vertices follow as records of their own, and the
// reader gives them to the polygon read last.
template <typename F>
void PolygonFields(F& io, ParkingPolygonDetails& p, DrawingSettings* settings) {
  Attribs(io, u"PolygonAttribs", p.PolygonAttribs, settings);
  io.Double(u"HatchBaseAngle", p.HatchBaseAngle);
  io.Long(u"HatchGap", p.HatchGap);
  io.Angle(u"HatchAngle", p.HatchAngle);
  io.Angle(u"CrossHatchAngle", p.CrossHatchAngle);
  io.Long(u"Flags", p.Flags);
}

// The head of rows filed before 88001.
void ReadLegacyRowHead(ReadStreamDetails* reader, HostInterfaceData* h) {
  // These values stand where newer rows have their host data, and RowFields goes on directly after
  // them. Each one has to be read, wanted or not, for the row's own values to be found.
  ReadVersionDataFromStream(reader, u"VersionData", &h->Version);
  ReadUnitFromStream(reader, u"DrawingUnits", &h->DrawingUnits);
  ReadDistanceFromStream(reader, u"DBUToDUFactorDistanceFactor", &h->DBUToDUFactorDistance);
  ReadDoubleFromStream(reader, u"UnitToDUFactor", &h->UnitToDUFactor);
  // Filed as a 32-bit value but kept in a 16-bit field, so it is read into a local first.
  int32_t layering = 0;
  ReadLongFromStream(reader, u"LayeringConvention", &layering);
  h->LayeringConvention = static_cast<int16_t>(layering);
  ReadLongFromStream(reader, u"LevelNumber", &h->LevelNumber);
  // Two values the record no longer keeps. They are read into the same local only to move past
  // them.
  double dropped = 0;
  ReadDoubleFromStream(reader, u"RandomizedDistanceX", &dropped);
  ReadDoubleFromStream(reader, u"RandomizedDistanceY", &dropped);
  // A row of 87999 ends its head with the two values above, and a row of 88000 adds four texts. A
  // test for "88000 or less" would read texts that the older rows do not have.
  if (StreamVersion(reader) == kV88000) {
    ReadSCharFromStream(reader, u"Title", &h->Title);
    ReadSCharFromStream(reader, u"Comment", &h->Comment);
    ReadSCharFromStream(reader, u"Draftsman", &h->Draftsman);
    ReadSCharFromStream(reader, u"StatusText", &h->StatusText);
  }
  ConvertSpaceRunsToLineBreaks(reader, &h->Comment);
  ConvertSpaceRunsToLineBreaks(reader, &h->Description);
}

// What the row reader keeps from one record to the next.
struct RowReadState {
  // Polygon vertices name no owner, so the reader has to remember the polygon they follow. Null
  // until the first polygon of the row has been read.
  ParkingPolygonDetails* Polygon = nullptr;  // read last
  // The first vertex read with each number, which bays name.
  std::unordered_map<int32_t, ParkingVertexDetails*> Vertices;
};

// One record after its "ObjectType"; false when the type is not one of a row.
bool ReadRowRecord(ReadStreamDetails* reader, ParkingRowDetails* row, int32_t type, RowReadState& state) {
  // The settings come from the host data, so the row's head must have been read before its first
  // record.
  DrawingSettings* settings = row->HostData.DrawingSettings;
  StreamIn io(reader);
  switch (type) {
    case kStructIdParkingVertexDetails: {
      ParkingVertexDetails* vertex = CallService<slot::CreateParkingVertexDetails>(row);
      // Fail sets the status and the comma gives true: the type was known, only making the record
      // failed. The caller then stops on the status. The other cases use the same form.
      if (!vertex) return Fail(reader), true;
      VertexFields(io, *vertex, settings);
      // emplace does not replace an entry, so when two vertices have the same number, bays get the
      // first one. A vertex that was not read in full is not entered, since its number may not be
      // the one filed.
      if (io.Good()) state.Vertices.emplace(vertex->Number, vertex);
      return true;
    }
    case kStructIdParkingSpecialBayDetails: {
      ParkingSpecialBayDetails* special = CallService<slot::CreateParkingSpecialBayDetails>(row);
      if (!special) return Fail(reader), true;
      SpecialBayFields(io, *special);
      return true;
    }
    case kStructIdParkingBayDetails: {
      ParkingBayDetails* bay = CallService<slot::CreateParkingBayDetails>(row);
      if (!bay) return Fail(reader), true;
      // These two numbers are read into locals, as the bay keeps pointers and not the numbers.
      // They come before the bay's own values in the stream.
      int32_t vertexNumber = 0;
      int32_t sideId = 0;
      io.Long(u"VertexNumber", vertexNumber);
      io.Long(u"SideDetailsID", sideId);
      BayFields(io, *bay);
      // A bay can find only vertices that came before it, which is why the writer files all
      // vertices first. A number that is not in the map leaves the bay with a null Vertex and does
      // not fail the read.
      const auto vertex = state.Vertices.find(vertexNumber);
      bay->Vertex = vertex != state.Vertices.end() ? vertex->second : nullptr;
      // The sides already have the ids 0 and 1 at this point. A filed -1, which the writer uses
      // for a bay without a side, matches neither and leaves the pointer null.
      bay->Side = nullptr;
      for (ParkingSideDetails& side : row->Sides)
        if (side.SideDetailsID == sideId) bay->Side = &side;
      return true;
    }
    case kStructIdParkingPolygonDetails: {
      ParkingPolygonDetails* polygon = CallService<slot::CreateParkingPolygonDetails>(row);
      if (!polygon) return Fail(reader), true;
      PolygonFields(io, *polygon, settings);
      // From here on, polygon vertices go to this polygon, until the next polygon record takes its
      // place.
      state.Polygon = polygon;
      return true;
    }
    case kStructIdParkingPolygonVertex: {
      // A polygon's vertex before any polygon has no owner.
      if (!state.Polygon) return false;
      // The vertex is made for its polygon and not for the row, unlike the other records here.
      ParkingPolygonVertex* vertex = CallService<slot::CreateParkingPolygonVertex>(state.Polygon);
      if (!vertex) return Fail(reader), true;
      io.Point(u"Point", vertex->Point);
      return true;
    }
    case kStructIdAuditException: {
      auto* audit = AllocateRecord<AuditException>(kStructIdAuditException, kSource, __LINE__);
      if (!audit) return Fail(reader), true;
      // The struct id is narrowed to the 16 bits of the field. It marks the result as belonging to
      // a parking row.
      audit->OwnerStructID = static_cast<int16_t>(kStructIdParkingRowDetails);
      // Linked before it is read, so the row's audit results hold the record even when its values
      // cannot be read in full.
      AddToLList(audit, &row->HostData.AuditResults);
      ReadAuditExceptionFromStream(reader, audit);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Legacy names

int32_t RenameLegacyBayType(ReadStreamDetails* reader, sChar** name) {
  // Having nothing to convert is no error: a missing reader or name gives 1, as a name that needs
  // no change does.
  if (!reader || !name || !*name) return 1;
  // The caller's version decides, not the text alone: a user may well call a bay type "Normal" in
  // current data, and that name has to stay.
  const int64_t version = StreamVersion(reader);
  const char16_t* text = sCharPtr(*name);
  // The whole name must match, in any case of letters. In data of 160001 "disabled" becomes
  // "Accessible" while "Normal" stays; in data of 160000 both are converted. The text pointer
  // belongs to the old name and must not be used after the copy.
  if (version <= kV160001 && CompareTextNoCase(text, u"Disabled") == 0)
    CopyTosChar(kSource, __LINE__, name, u"Accessible");
  else if (version <= kV160000 && CompareTextNoCase(text, u"Normal") == 0)
    CopyTosChar(kSource, __LINE__, name, u"Standard");
  return 1;
}

// ---------------------------------------------------------------------------
// Standards records

int32_t WriteParkingLayoutStandardFileRecordToStream(WriteStreamDetails* writer, const char16_t* key,
                                                     ParkingLayoutStandardFile* file) {
  // The public functions for standards begin alike: no stream gives -1, a stream that has already
  // failed gives its status unchanged, and a missing record fails the stream. A caller can
  // therefore make several calls in a row and look at the status once.
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!file) return Fail(writer);
  BeginStreamObject(writer, key);
  StreamOut io(writer);
  FileFields(io, *file);
  EndStreamObject(writer);
  return writer->Status;
}

// Fills the record's own values and does not clear the file first. Its items and users are the
// concern of the caller, which releases the old data before it comes here.
int32_t ReadParkingLayoutStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                ParkingLayoutStandardFile* file) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!file) return Fail(reader);
  EnterStreamObject(reader, key);
  StreamIn io(reader);
  FileFields(io, *file);
  LeaveStreamObject(reader);
  return reader->Status;
}

int32_t WriteParkingLayoutStandardGroupToStream(WriteStreamDetails* writer, const char16_t* key,
                                                ParkingLayoutStandardGroup* group) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!group) return Fail(writer);
  BeginStreamObject(writer, key);
  StreamOut io(writer);
  GroupFields(io, *group);
  EndStreamObject(writer);
  return writer->Status;
}

// Like the file record, the group is filled in place. The caller has made it and the caller's file
// owns it.
int32_t ReadParkingLayoutStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                 ParkingLayoutStandardGroup* group) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!group) return Fail(reader);
  EnterStreamObject(reader, key);
  StreamIn io(reader);
  GroupFields(io, *group);
  LeaveStreamObject(reader);
  return reader->Status;
}

int32_t WriteParkingLayoutStandardToStream(WriteStreamDetails* writer, const char16_t* key,
                                           ParkingLayoutStandard* standard) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!standard) return Fail(writer);
  BeginStreamObject(writer, key);
  StreamOut io(writer);
  StandardFields(io, *standard, nullptr);
  // The calls follow the order of the kinds above. Bay types and bay sizes come last, after the
  // records whose ids they hold.
  WriteSubRecords<ParkingLayoutStandardSafetyZone>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardBayMarking>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardBaySymbol>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardServiceType>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardVehicleClass>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardValidAngle>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardBayType>(writer, *standard);
  WriteSubRecords<ParkingLayoutStandardBaySize>(writer, *standard);
  // Ends the binary run of sub-records, which has no count; ReadStandardSubRecords stops at this
  // 0. In JSON each array knows its own length.
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadParkingLayoutStandardFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            ParkingLayoutStandard* standard, DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!standard) return Fail(reader);
  // The old sub-records have to go first, or the ones read would be added to them and ids could
  // occur twice. This happens before the object is entered, so a failure here leaves the reader at
  // its place.
  if (CallService<slot::ReleaseParkingLayoutStandardData>(standard) != 1) return Fail(reader);
  EnterStreamObject(reader, key);
  StreamIn io(reader);
  StandardFields(io, *standard, settings);
  // Making the sub-records hands each kind's first one the default; the ids
  // read name the defaults.
  const int32_t defaults[] = {standard->DefaultBayTypeID,      standard->DefaultServiceTypeID,
                              standard->DefaultVehicleClassID, standard->DefaultAngleID,
                              standard->DefaultSafetyZoneID,   standard->DefaultBayMarkingID,
                              standard->DefaultBaySymbolID};
  // Skipped when the standard's own values failed, as the reader is then no longer at the start of
  // a record.
  if (reader->Status == 1) ReadStandardSubRecords(reader, standard, settings);
  // The indexes follow the order of the array above. If the data names angle 3 as the default and
  // the first angle made has ID 1, making it changes DefaultAngleID, and this puts the 3 back.
  standard->DefaultBayTypeID = defaults[0];
  standard->DefaultServiceTypeID = defaults[1];
  standard->DefaultVehicleClassID = defaults[2];
  standard->DefaultAngleID = defaults[3];
  standard->DefaultSafetyZoneID = defaults[4];
  standard->DefaultBayMarkingID = defaults[5];
  standard->DefaultBaySymbolID = defaults[6];
  LeaveStreamObject(reader);
  // Runs last because it has to see the complete lists and the default ids that were put back. A
  // standard that was read only in part is not validated; the status tells the caller.
  if (reader->Status == 1) CallService<slot::ValidateParkingStandard>(standard);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Standards files

int32_t WriteParkingStandardDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                            ParkingLayoutStandardFile* file) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!file) return Fail(writer);
  BeginStreamObject(writer, key);
  // The version is set in the writer as well as filed, before the first record, so the writer and
  // the data agree on the layout that follows.
  writer->DataVersion = kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", kCurrentDataVersion);
  WriteDataUnitsToStream(writer, u"FileType");
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", kStructIdParkingLayoutStandardFile);
  // The record uses the same key as the struct id's JSON key, so in JSON the file record is a
  // plain object there and not an array. JsonItems counts such a single value as 1.
  WriteParkingLayoutStandardFileRecordToStream(writer, GetStructIDJsonKey(kStructIdParkingLayoutStandardFile), file);
  WriteLibraryUsers(writer, file->Users);
  const char16_t* groupsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardGroup);
  const char16_t* standardsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandard);
  // Groups and standards share one list, and items of another kind are passed over. Binary keeps
  // the order in which the two are mixed. JSON puts them in two arrays, so there only the order
  // within each kind is kept.
  for (void* item = file->Items.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandard) {
      BeginItem(writer, standardsKey, kStructIdParkingLayoutStandard);
      WriteParkingLayoutStandardToStream(writer, u"ParkingLayoutStandard", static_cast<ParkingLayoutStandard*>(item));
      EndItem(writer, standardsKey);
    } else if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup) {
      BeginItem(writer, groupsKey, kStructIdParkingLayoutStandardGroup);
      WriteParkingLayoutStandardGroupToStream(writer, u"ParkingLayoutStandardGroup",
                                              static_cast<ParkingLayoutStandardGroup*>(item));
      EndItem(writer, groupsKey);
    }
  }
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", 0);
  EndStreamObject(writer);
  // The trailer stands after the object has been closed, so it is not part of the record.
  WriteStreamTrailer(writer, StreamTrailerKind::Library);
  LibraryWritten(writer, file->IDCounter, &file->SavedIDCounter, &file->Modified);
  return writer->Status;
}

namespace {

constexpr int32_t kLoadingLibraryMessage = 10414;  // "Loading Library"

// A long standards file shows it is alive: an open please-wait indicator is
// given the file's name in the user's language after every standard or
// group. None is opened when none is open.
void ShowStandardsFileName(const ParkingLayoutStandardFile* file) {
  // Reading also works where there are no settings yet or no dialog is open; then this does
  // nothing.
  if (!Settings || !Settings->PleaseWaitOpen) return;
  char16_t title[256] = {};
  char16_t name[512] = {};
  GetQZCoreString(kLoadingLibraryMessage, title, static_cast<int32_t>(sizeof title), nullptr, nullptr, nullptr,
                  nullptr);
  ExtractUsersLanguageTextFromsChar(file->Name, name, static_cast<int32_t>(std::size(name)));
  ShowPleaseWaitDialog(nullptr, title, name, 100, 0);
}

}  // namespace

int32_t ReadParkingStandardDetailsFromStream(ReadStreamDetails* reader, const char16_t*, int32_t,
                                             ParkingLayoutStandardFile* file) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!file) return Fail(reader);
  // Has to come before anything else, as the version gates of the records depend on it.
  if (ReadLibraryDataVersionFromStream(reader) != 1) return reader->Status;
  int32_t units = 0;
  ReadDataUnitsFromStream(reader, u"FileType", &units);
  // Only a JSON document sets the file's type from its data. In binary the value is read to get
  // past it, and the file keeps the type it had.
  if (reader->Json) file->FileType = units;
  if (reader->Status != 1) return reader->Status;
  // The old contents are released only now, so a stream refused for its version or its units
  // leaves the file's items as they were. From here on a failure leaves the file partly filled.
  if (CallService<slot::ReleaseParkingLayoutStandardFileData>(file) != 1) return Fail(reader);

  auto readFileRecord = [&](const char16_t* key) {
    ReadParkingLayoutStandardFileFromStream(reader, key, file);
    file->OpenMode = 1;
  };
  // The standard is made in the file first and then filled, so one that fails halfway is not freed
  // here. The null settings are handed on to the attribute readers.
  auto readStandard = [&] {
    ParkingLayoutStandard* standard = CallService<slot::NewParkingLayoutStandard>(file, file, nullptr, nullptr);
    if (!standard) {
      Fail(reader);
      return;
    }
    ReadParkingLayoutStandardFromStream(reader, u"ParkingLayoutStandard", standard, nullptr);
    ShowStandardsFileName(file);
  };
  auto readGroup = [&] {
    ParkingLayoutStandardGroup* group = CallService<slot::NewParkingLayoutStandardGroup>(file, file, nullptr);
    if (!group) {
      Fail(reader);
      return;
    }
    ReadParkingLayoutStandardGroupFromStream(reader, u"ParkingLayoutStandardGroup", group);
    ShowStandardsFileName(file);
  };

  if (reader->Json) {
    const char16_t* fileKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardFile);
    if (JsonItems(reader, kStructIdParkingLayoutStandardFile) > 0) readFileRecord(fileKey);
    // Groups are read before standards, whatever their order in the document, so a standard's
    // group has already been made when the standard is read.
    ReadJsonArray(reader, kStructIdParkingLayoutStandardGroup, readGroup);
    ReadJsonArray(reader, kStructIdParkingLayoutStandard, readStandard);
    ReadJsonArray(reader, kStructIdUser, [&] { ReadUser(reader, file); });
  } else {
    // Records are taken in the order of the stream. An unknown type sets the failed status, which
    // ends the loop, as nothing tells how long the record is.
    while (reader->Status == 1) {
      int32_t type = 0;
      if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
      switch (type) {
        case kStructIdUser: ReadUser(reader, file); break;
        case kStructIdParkingLayoutStandardFile:
          readFileRecord(GetStructIDJsonKey(kStructIdParkingLayoutStandardFile));
          break;
        case kStructIdParkingLayoutStandard: readStandard(); break;
        case kStructIdParkingLayoutStandardGroup: readGroup(); break;
        default: Fail(reader); break;
      }
    }
    // Binary data from before 420 simply ends after the closing 0. Asking it for a trailer would
    // fail a good file.
    if (StreamVersion(reader) >= kV420) ReadStreamTrailer(reader, StreamTrailerKind::Library, kSource);
  }
  if (reader->Status != 1) {
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
    return reader->Status;
  }
  // Reached only with a complete file. Until this point the records hold ids as they were read,
  // which may name records that came later in the stream.
  CallService<slot::ValidateParkingStandardFile>(file);
  // Cleared as the last step, so that whatever making and validating the records did to the flag
  // does not make a file just opened count as changed.
  file->Modified = 0;
  return reader->Status;
}

// ---------------------------------------------------------------------------
// A drawing's standard pool

int32_t WriteParkingLayoutStandardFileToStream(WriteStreamDetails* writer, const char16_t* key,
                                               ParkingLayoutStandardFile* pool) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!pool) return Fail(writer);
  // Unlike a standards file, the pool ends with its object alone: this function files no data
  // version, no closing "ObjectType" 0 and no trailer. It is a part of a larger stream, which has
  // to provide what its reader needs.
  BeginStreamObject(writer, key);
  const char16_t* fileKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardFile);
  BeginItem(writer, fileKey, kStructIdParkingLayoutStandardFile);
  // The record's key differs from that of a standards file, as does "StandardGroup" below. The key
  // is part of the format, so the two writers cannot simply share one loop.
  WriteParkingLayoutStandardFileRecordToStream(writer, u"StandardHeader", pool);
  EndItem(writer, fileKey);
  // The drawing settings' reader takes no users of the pool: the pool keeps
  // the default users it is made with.
  const char16_t* groupsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardGroup);
  const char16_t* standardsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandard);
  for (void* item = pool->Items.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandard) {
      BeginItem(writer, standardsKey, kStructIdParkingLayoutStandard);
      WriteParkingLayoutStandardToStream(writer, u"ParkingLayoutStandard", static_cast<ParkingLayoutStandard*>(item));
      EndItem(writer, standardsKey);
    } else if (HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup) {
      BeginItem(writer, groupsKey, kStructIdParkingLayoutStandardGroup);
      WriteParkingLayoutStandardGroupToStream(writer, u"StandardGroup", static_cast<ParkingLayoutStandardGroup*>(item));
      EndItem(writer, groupsKey);
    }
  }
  EndStreamObject(writer);
  return writer->Status;
}

// ---------------------------------------------------------------------------
// Parking rows

int32_t WriteParkingRowDetailsToStream(WriteStreamDetails* writer, const char16_t*, ParkingRowDetails* row) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!row) return Fail(writer);
  // The host data comes first because it leads with the data version, which the reader needs
  // before it can tell which head follows.
  WriteHostDataToStream(writer, u"HostData", &row->HostData);
  StreamOut io(writer);
  // Without a standard every id of the row is 0.
  const ParkingLayoutStandard* standard = row->Standard;
  // The ids are worked out in a copy, so writing does not change the row. The copy shares the
  // row's list pointers and is used for its plain values only; the lists are walked from the row
  // itself.
  ParkingRowDetails values = *row;
  values.ParkingStandardID = standard ? standard->ID : 0;
  for (ParkingSideDetails& side : values.Sides) {
    // Three cases: no standard gives 0, a record that is set gives its ID, and a null pointer
    // under a standard files the id already stored. The zone differs: without a zone its id is 0,
    // even if an older one is stored.
    auto idOf = [standard](auto* record, int32_t kept) { return !standard ? 0 : record ? record->ID : kept; };
    side.BayTypeID = idOf(side.BayType, side.BayTypeID);
    side.ServiceTypeID = idOf(side.ServiceType, side.ServiceTypeID);
    side.VehicleClassID = idOf(side.VehicleClass, side.VehicleClassID);
    side.AngleID = idOf(side.Angle, side.AngleID);
    side.ZoneID = standard && side.Zone ? side.Zone->ID : 0;
  }
  RowFields(io, values);
  DrawingSettings* settings = row->HostData.DrawingSettings;
  // The vertices have to be filed before the bays. The reader looks up a bay's vertex among those
  // it has already read.
  for (void* item = row->Vertices.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    WriteLongToStream(writer, u"ObjectType", kStructIdParkingVertexDetails);
    VertexFields(io, *static_cast<ParkingVertexDetails*>(item), settings);
  }
  for (void* item = row->SpecialBays.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    // A copy again, so the row's own record keeps its BayTypeID. Here a null BayType files 0 and
    // not the stored id.
    ParkingSpecialBayDetails special = *static_cast<ParkingSpecialBayDetails*>(item);
    special.BayTypeID = special.BayType ? special.BayType->ID : 0;
    WriteLongToStream(writer, u"ObjectType", kStructIdParkingSpecialBayDetails);
    SpecialBayFields(io, special);
  }
  for (void* item = row->Bays.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    ParkingBayDetails bay = *static_cast<ParkingBayDetails*>(item);
    bay.BayTypeID = bay.BayType ? bay.BayType->ID : 0;
    // A bay of no side names none of the two.
    int32_t vertexNumber = bay.Vertex ? bay.Vertex->Number : 0;
    // 0 cannot stand for "no side", as it is the id of the first side. -1 matches neither side
    // when the row is read back.
    int32_t sideId = bay.Side ? bay.Side->SideDetailsID : -1;
    WriteLongToStream(writer, u"ObjectType", kStructIdParkingBayDetails);
    io.Long(u"VertexNumber", vertexNumber);
    io.Long(u"SideDetailsID", sideId);
    BayFields(io, bay);
  }
  for (void* item = row->Polygons.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    auto* polygon = static_cast<ParkingPolygonDetails*>(item);
    WriteLongToStream(writer, u"ObjectType", kStructIdParkingPolygonDetails);
    PolygonFields(io, *polygon, settings);
    // Each polygon's vertices follow it directly. Filing them after all the polygons would give
    // them all to the last one on reading.
    for (void* point = polygon->Vertices.Head; point && writer->Status == 1; point = HeaderOf(point)->Next) {
      WriteLongToStream(writer, u"ObjectType", kStructIdParkingPolygonVertex);
      io.Point(u"Point", static_cast<ParkingPolygonVertex*>(point)->Point);
    }
  }
  // The 0 ends the records and the trailer closes the row. The reader stops at the 0 and then
  // expects the trailer.
  WriteLongToStream(writer, u"ObjectType", 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::PathOrParkingRow);
}

int32_t ReadParkingRowDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, ParkingRowDetails* row) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!row) return Fail(reader);
  // Only the version is read here; the rest of the host data or of the legacy head follows once
  // the version has been accepted.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  // An empty record leaves the row as it is.
  if (StreamVersion(reader) == 0) return reader->Status;
  // A version that is refused returns before the row is touched, so the row keeps its contents.
  if (CheckObjectDataVersion(reader, &row->HostData) != 1) return reader->Status;
  const int64_t version = StreamVersion(reader);
  // Tells other code that the row is being filled. It has to be cleared on every way out from here
  // on, as the failed release below and the end of the function do.
  row->Reading = 1;
  if (CallService<slot::ReleaseParkingRowData>(row) != 1) {
    row->Reading = 0;
    return Fail(reader);
  }
  // The two heads exclude each other. RowFields uses the same limit for the driving convention, so
  // the two tests have to be changed together.
  if (version >= kV88001)
    ReadHostDataFromStream(reader, key, &row->HostData, kStructIdParkingRowDetails);
  else
    ReadLegacyRowHead(reader, &row->HostData);
  StreamIn io(reader);
  RowFields(io, *row);
  // The side ids are not in the data. They have to be set before the record loop, as each bay
  // looks for its side by these numbers.
  row->Sides[0].SideDetailsID = 0;
  row->Sides[1].SideDetailsID = 1;

  // Lives for one row only: its pointers are into this row's records, and vertex numbers mean
  // nothing in another row.
  RowReadState state;
  int32_t last = 0;
  while (reader->Status == 1) {
    int32_t type = 0;
    if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
    if (!ReadRowRecord(reader, row, type, state)) {
      // A record this reader does not know has no known length: what follows
      // cannot be read in step.
      Fail(reader);
    }
    if (reader->Status != 1) {
      // The type of the last good record is logged with the one that failed, since a record read
      // out of step often shows only in the next one's type. It is 0 when the first record failed.
      const std::u16string lastText = DecimalText(last);
      const std::u16string typeText = DecimalText(type);
      EventLog(kSource, __LINE__, u"Parking row record failed", lastText.c_str(), typeText.c_str(), nullptr);
      break;
    }
    last = type;
  }
  if (reader->Status == 1 && version >= kV420) ReadStreamTrailer(reader, StreamTrailerKind::PathOrParkingRow, kSource);
  // Turns to the pointers only after the whole row has been read and its trailer accepted. It runs
  // while Reading is still set.
  if (reader->Status == 1)
    CallService<slot::ValidateParkingRowPointers>(row, 1);
  else
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  row->Reading = 0;
  return reader->Status;
}
