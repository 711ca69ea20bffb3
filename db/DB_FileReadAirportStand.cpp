// Airport stands and boarding-bridge libraries through the typed streams.
// Each record group is one function of its values over an output or an
// input, so that the writer and the reader of a group cannot differ.
#include "db/DB_FileReadAirportStand.h"

#include <algorithm>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataFiles.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileRecords.h"
#include "db/DB_HostData.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_StreamJson.h"
#include "Slots.h"

namespace {

// Passed with __LINE__ to the allocation, release and log calls below, so that a log entry or a
// memory block can be traced to the place that made it.
constexpr char kSource[] = "..\\db\\DB_FileReadAirportStand";

// Version gates.
constexpr int64_t kV150051 = 150051;  // definitions carry their GUID
// Tested with > where kV180133 is tested with >=. Versions are whole numbers, so both gates open
// at 180133 and data of 180132 has none of the further texts.
constexpr int64_t kV180132 = 180132;
constexpr int64_t kV180133 = 180133;  // definitions, groups and files carry their further texts

// The type number that stands before a user in the library's record sequence, and the kind that
// the JSON user list is searched for.
constexpr int32_t kObjectUser = 114;
constexpr char16_t kItemHeadKey[] = u"ItemHead";

// In JSON each item of a stand is an object under the key of its kind.
const char16_t* ItemKey(int32_t type) {
  // The default stands for the boarding bridge, so an unknown type would get that key too.
  // ReadStandItems therefore refuses unknown types before it asks for a key.
  switch (type) {
    case kStructIdAirportStandService: return u"Service";
    case kStructIdAirportStandCentreLine: return u"CentreLine";
    case kStructIdAirportStandStopPoint: return u"StopPoint";
    case kStructIdAirportStandAircraft: return u"Aircraft";
    case kStructIdAirportStandAircraftOutline: return u"Outline";
    case kStructIdAirportStandObjectAttrib: return u"Attribute";
    default: return u"BoardingBridge";
  }
}

// Marks the stream as failed and returns its status, so that a caller can write return
// Fail(reader). Only a status of 1 is replaced: an earlier failure such as kStatusNoRights keeps
// its own code, which the library reader later tells apart from corrupt data.
int32_t Fail(ReadStreamDetails* reader) {
  if (reader->Status == 1) reader->Status = -1;
  return reader->Status;
}
int32_t Fail(WriteStreamDetails* writer) {
  if (writer->Status == 1) writer->Status = -1;
  return writer->Status;
}

// The values of a group, written.
struct Out {
  // A compile-time constant, because DefinitionFields picks its leg loop with if constexpr. The
  // loop for the other direction would not compile here, as s has a different type in Out and In.
  static constexpr bool kReading = false;
  WriteStreamDetails* s;
  bool Good() const { return s->Status == 1; }
  // The :: is needed: inside the struct the name Fail finds this member, which takes no argument,
  // and hides the two functions above.
  void Fail() { ::Fail(s); }
  // A writer files the current version, so the version gates in the record groups compare against
  // it and no older layout can be written.
  int64_t Version() const { return kCurrentDataVersion; }
  // Takes a non-const reference, although it writes, to match the function of the same name in In.
  // The record groups are templates over both structs, so a function added to one needs its twin
  // in the other with the same parameters.
  void Short(const char16_t* key, int16_t& value) { WriteShortToStream(s, key, value); }
  void Long(const char16_t* key, int32_t& value) { WriteLongToStream(s, key, value); }
  void LongByte(const char16_t* key, uint8_t& value) { WriteLongToStream(s, key, value); }
  void Double(const char16_t* key, double& value) { WriteDoubleToStream(s, key, value); }
  void Distance(const char16_t* key, double& value) { WriteDistanceToStream(s, key, value); }
  void Point(const char16_t* key, sPoint& value) { WritePointToStream(s, key, &value); }
  void Text(const char16_t* key, sChar*& text) { WriteSCharToStream(s, key, text); }
  void Versions(const char16_t* key, ::VersionData& data) { WriteVersionDataToStream(s, key, &data); }
  void Units(const char16_t* key, ScalingUnitDetails*& unit) { WriteUnitToStream(s, key, unit); }
  void Attrib(const char16_t* key, ObjectAttribData& data) { WriteObjectAttribToStream(s, key, &data); }
  // A text that data of this version does not carry: a new GUID when
  // reading; the writer files every text.
  void NewGuidOr(const char16_t* key, sChar*& text, bool) { Text(key, text); }
  void Begin(const char16_t* key) { BeginStreamObject(s, key); }
  void End() { EndStreamObject(s); }
};

// The values of a group, read.
struct In {
  static constexpr bool kReading = true;
  ReadStreamDetails* s;
  bool Good() const { return s->Status == 1; }
  void Fail() { ::Fail(s); }
  // The version found in the data, not the program's own. It decides which of the gated values are
  // expected in the stream, so it must have been read before any group with a gate.
  int64_t Version() const { return StreamVersion(s); }
  void Short(const char16_t* key, int16_t& value) { ReadShortFromStream(s, key, &value); }
  void Long(const char16_t* key, int32_t& value) { ReadLongFromStream(s, key, &value); }
  // The byte is filed as a long, so it is read into a long first and then reduced to 0 or 1. A
  // plain cast would keep the low eight bits and turn a filed 256 into 0; here it becomes 1.
  void LongByte(const char16_t* key, uint8_t& value) {
    int32_t read = 0;
    ReadLongFromStream(s, key, &read);
    value = read != 0 ? 1 : 0;
  }
  void Double(const char16_t* key, double& value) { ReadDoubleFromStream(s, key, &value); }
  void Distance(const char16_t* key, double& value) { ReadDistanceFromStream(s, key, &value); }
  void Point(const char16_t* key, sPoint& value) { ReadPointFromStream(s, key, &value); }
  void Text(const char16_t* key, sChar*& text) { ReadSCharFromStream(s, key, &text); }
  void Versions(const char16_t* key, ::VersionData& data) { ReadVersionDataFromStream(s, key, &data); }
  void Units(const char16_t* key, ScalingUnitDetails*& unit) { ReadUnitFromStream(s, key, &unit); }
  void Attrib(const char16_t* key, ObjectAttribData& data) { ReadObjectAttribFromStream(s, key, &data); }
  // The flag says whether data of this version holds the text. A definition of version 150050 gets
  // a fresh GUID and takes nothing from the stream; one of 150051 takes the filed GUID. After a
  // failed read no GUID is made, so the text stays as it was.
  void NewGuidOr(const char16_t* key, sChar*& text, bool filed) {
    if (filed)
      Text(key, text);
    else if (Good())
      GetsCharGUID(&text);
  }
  void Begin(const char16_t* key) { EnterStreamObject(s, key); }
  void End() { LeaveStreamObject(s); }
};

void WriteObjectType(WriteStreamDetails* writer, int32_t type) { WriteLongToStream(writer, u"ObjectType", type); }

// ---------------------------------------------------------------------------
// Record groups

template <typename F>
void ApronMarkingFields(F& io, ApronMarking& marking) {
  // Opens no object of its own: the four values land in whatever object is open, the stand's or an
  // item head's. As in every group here, the order of the calls is the order in the stream, so
  // moving, adding or removing one without a version gate makes existing data unreadable.
  io.Point(u"Offset", marking.Offset);
  io.Double(u"Angle", marking.Angle);
  io.Long(u"Flags", marking.Flags);
  io.Text(u"ApronText", marking.ApronText);
}

// In JSON the head is an object of its own, so that its values do not meet
// the item's under the same key ("Offset" is a point in the head and a
// distance in a stop point).
template <typename F>
void ItemHeadFields(F& io, const char16_t* key, AirportStandItemHead& item) {
  io.Begin(key);
  io.Short(u"DrawFlags", item.DrawFlags);
  io.Short(u"UniqueID", item.UniqueID);
  io.Text(u"Name", item.Name);
  io.Text(u"Notes", item.Notes);
  ApronMarkingFields(io, item.Marking);
  io.Point(u"Location", item.Location);
  io.End();
}

template <typename F>
void LimitFields(F& io, const char16_t* key, BoardingBridgeLimit& limit) {
  io.Begin(key);
  // The flags go first because they decide which pairs follow, and when reading they are the flags
  // just read. With kLimitPhysical alone the group is three longs: the flags, the maximum and the
  // minimum. A pair whose flag is clear is not in the stream, and reading leaves its members as
  // they were.
  io.Long(u"LimitDefined", limit.LimitDefined);
  if (limit.LimitDefined & kLimitPhysical) {
    io.Long(u"MaxPhysical", limit.MaxPhysical);
    io.Long(u"MinPhysical", limit.MinPhysical);
  }
  if (limit.LimitDefined & kLimitRecommended) {
    io.Long(u"MaxRecomended", limit.MaxRecomended);
    io.Long(u"MinRecomended", limit.MinRecomended);
  }
  if (limit.LimitDefined & kLimitPreferred) {
    io.Long(u"MaxPreferred", limit.MaxPreferred);
    io.Long(u"MinPreferred", limit.MinPreferred);
  }
  io.End();
}

template <typename F>
void LegFields(F& io, BoardingBridgeLeg& leg) {
  // Flags is filed ahead of everything else, as the service platform, the second head's gap limits
  // and the cab buffer further down are each present only if their bit is set.
  io.Long(u"Flags", leg.Flags);
  io.Long(u"ParkedLength", leg.ParkedLength);
  io.Long(u"ParkedHorizontalAngle", leg.ParkedHorizontalAngle);
  io.Long(u"ParkedVerticalAngle", leg.ParkedVerticalAngle);
  io.Long(u"TunnelHeight", leg.TunnelHeight);
  io.Long(u"TunnelWidth", leg.TunnelWidth);
  io.Long(u"TunnelBoxSections", leg.TunnelBoxSections);
  io.Long(u"DropBetweenSections", leg.DropBetweenSections);
  io.Long(u"RotundaDiamater", leg.RotundaDiamater);
  io.Long(u"StartFixedWidth", leg.StartFixedWidth);
  io.Long(u"StartFixedHeight", leg.StartFixedHeight);
  io.Long(u"StartVerticalPivotOffset", leg.StartVerticalPivotOffset);
  io.Long(u"EndFixedWidth", leg.EndFixedWidth);
  io.Long(u"EndFixedHeight", leg.EndFixedHeight);
  io.Long(u"EndVerticalPivotOffset", leg.EndVerticalPivotOffset);
  io.Long(u"TyreDiameter", leg.TyreDiameter);
  io.Long(u"TyreWidth", leg.TyreWidth);
  io.Long(u"AxleWidth", leg.AxleWidth);
  io.Long(u"SupportOffset", leg.SupportOffset);
  io.Long(u"SupportWidth", leg.SupportWidth);
  io.Long(u"SupportLength", leg.SupportLength);
  io.Long(u"SupportAngle", leg.SupportAngle);
  // Eight longs that exist in the stream only with this bit. Setting or clearing the bit between
  // this test and the writing of Flags would put the reader out of step with the data.
  if (leg.Flags & kLegServicePlatform) {
    io.Long(u"ServicePlatformOffset", leg.ServicePlatformOffset);
    io.Long(u"ServicePlatformWidth", leg.ServicePlatformWidth);
    io.Long(u"ServicePlatformLength", leg.ServicePlatformLength);
    io.Long(u"ServicePlatformStep", leg.ServicePlatformStep);
    io.Long(u"ServiceStairsOffset", leg.ServiceStairsOffset);
    io.Long(u"ServiceStairsWidth", leg.ServiceStairsWidth);
    io.Long(u"ServiceStairsLength", leg.ServiceStairsLength);
    io.Long(u"ServiceStairNumberOfSteps", leg.ServiceStairNumberOfSteps);
  }
  // A leg holds four sections at most.
  if (leg.TunnelBoxSections < 0 || leg.TunnelBoxSections > kMaxTunnelBoxSections) {
    io.Fail();
    return;
  }
  // Sections are numbered from 1: a count of 3 files Sections[1], [2] and [3], and entry 0 is not
  // filed. The array therefore needs an entry at index kMaxTunnelBoxSections itself.
  for (int32_t i = 1; i <= leg.TunnelBoxSections && io.Good(); ++i) {
    io.Long(u"SectionHeight", leg.Sections[i].SectionHeight);
    io.Long(u"SectionLength", leg.Sections[i].SectionLength);
    io.Long(u"SectionWidth", leg.Sections[i].SectionWidth);
  }
  LimitFields(io, u"LengthLimits", leg.LengthLimits);
  LimitFields(io, u"HorizontalAngleLimits", leg.HorizontalAngleLimits);
  LimitFields(io, u"VerticalAngleLimits", leg.VerticalAngleLimits);
  if (leg.Flags & kLegSecondHeadAfter) LimitFields(io, u"DoubleHeadedGapLimits", leg.DoubleHeadedGapLimits);
  // The buffer at the cab has its own text, sizes, parked position and three limits, all absent
  // from the stream when the bit is clear.
  if (leg.Flags & kLegCabBuffer) {
    io.Text(u"BufferName", leg.BufferName);
    io.Long(u"BufferHeight", leg.BufferHeight);
    io.Long(u"BufferWidth", leg.BufferWidth);
    io.Long(u"BufferParkedLength", leg.BufferParkedLength);
    io.Long(u"BufferParkedHorizontalAngle", leg.BufferParkedHorizontalAngle);
    io.Long(u"BufferParkedVerticalAngle", leg.BufferParkedVerticalAngle);
    LimitFields(io, u"BufferLengthLimits", leg.BufferLengthLimits);
    LimitFields(io, u"BufferHorizontalAngleLimits", leg.BufferHorizontalAngleLimits);
    LimitFields(io, u"BufferVerticalAngleLimits", leg.BufferVerticalAngleLimits);
  }
}

template <typename F>
void DefinitionFields(F& io, const char16_t* key, BoardingBridgeDefinition& definition) {
  // The caller chooses the key, as a definition is filed both inside a stand's bridge and as an
  // item of a library. The legs follow the plain values as a list of their own, ended by type 0,
  // inside the same object.
  io.Begin(key);
  io.Versions(u"VersionData", definition.VersionData);
  io.Long(u"ParentID", definition.ParentID);
  io.Long(u"ID", definition.ID);
  io.Text(u"Name", definition.Name);
  io.Text(u"Source", definition.Source);
  io.Text(u"Notes", definition.Notes);
  // Data up to version 180132 has no such texts. Reading it skips the three calls, so these
  // members keep what the definition held before.
  if (io.Version() > kV180132) {
    io.Text(u"Description", definition.Description);
    io.Text(u"WebSite", definition.WebSite);
    io.Text(u"PictureFilename", definition.PictureFilename);
  }
  io.NewGuidOr(u"GUID", definition.GUID, io.Version() >= kV150051);
  io.Units(u"EditingUnits", definition.EditingUnits);
  io.Long(u"DefaultTerminalGateCillHeight", definition.DefaultTerminalGateCillHeight);
  io.Long(u"VerticalSpeed", definition.VerticalSpeed);
  io.Long(u"HorizontalSpeed", definition.HorizontalSpeed);
  io.Long(u"CabRotationRate", definition.CabRotationRate);
  io.Long(u"ParkZoneWidth", definition.ParkZoneWidth);
  io.Long(u"ParkZoneLength", definition.ParkZoneLength);
  if constexpr (F::kReading) {
    // Reads type and leg in turn until type 0. The leg is made by the NewBoardingBridgeLeg slot,
    // which is handed the definition; this loop does no linking. Another type, or a leg that could
    // not be made, fails the read, because the length of an unknown record cannot be skipped.
    while (io.Good()) {
      int32_t type = 0;
      io.Long(u"ObjectType", type);
      // The status is tested together with the type: after a failed read the type says nothing,
      // and the break avoids making a leg for it.
      if (!io.Good() || type == 0) break;
      BoardingBridgeLeg* leg = type == kStructIdBoardingBridgeLeg ? CallService<slot::NewBoardingBridgeLeg>(&definition) : nullptr;
      if (!leg) {
        io.Fail();
        break;
      }
      LegFields(io, *leg);
    }
    // PointerID is not among the filed values, so it is cleared rather than left with something
    // from before the read.
    definition.PointerID = 0;
  } else {
    // Walks the legs through the Next of their headers and stops at the first failed write, so a
    // broken stream does not cost a walk over the rest.
    for (void* item = definition.Legs.Head; item && io.Good(); item = HeaderOf(item)->Next) {
      WriteObjectType(io.s, kStructIdBoardingBridgeLeg);
      LegFields(io, *static_cast<BoardingBridgeLeg*>(item));
    }
    // The 0 that ends the reader's loop. It is written for a definition without legs as well;
    // otherwise the reader would take the next value in the stream for a leg type.
    WriteObjectType(io.s, 0);
  }
  io.End();
}

template <typename F>
void GroupFields(F& io, BoardingBridgeLibraryGroup& group) {
  // The ID read replaces the number the group got when it was made. The texts, the GUID and the
  // IsNotes value are handed on with io to LibraryGroupTextFields, so that they too take one path
  // for writing and reading.
  io.Long(u"ParentID", group.ParentID);
  io.Long(u"ID", group.ID);
  io.Text(u"Name", group.Name);
  LibraryGroupTextFields(io,
                         {group.Notes, group.Source, group.Description, group.WebSite, group.PictureFilename,
                          group.GUID, group.IsNotes},
                         false);
}

template <typename F>
void FileFields(F& io, BoardingBridgeLibraryFile& file) {
  io.Versions(u"VersionData", file.VersionData);
  io.Long(u"ParentID", file.ParentID);
  io.Long(u"ID", file.ID);
  io.Text(u"Name", file.Name);
  io.Text(u"Notes", file.Notes);
  // The file's own texts and its GUID came into the data at the same version, unlike a
  // definition's GUID, which is filed from 150051 on. A library of version 180132 is thus read
  // without these four texts and with a new GUID.
  if (io.Version() >= kV180133) {
    io.Text(u"Source", file.Source);
    io.Text(u"Description", file.Description);
    io.Text(u"WebSite", file.WebSite);
    io.Text(u"PictureFilename", file.PictureFilename);
  }
  io.NewGuidOr(u"GUID", file.GUID, io.Version() >= kV180133);
  io.Text(u"Version", file.Version);
  io.Long(u"LibraryType", file.LibraryType);
}

template <typename F>
void PoseSlotFields(F& io, BoardingBridgeLegPose& slot) {
  io.Double(u"Angle", slot.Angle);
  io.Double(u"HorizontalAngle", slot.HorizontalAngle);
  io.Long(u"IsCabinBuffer", slot.IsCabinBuffer);
  io.Distance(u"Length", slot.Length);
  io.Distance(u"PlanLength", slot.PlanLength);
  io.Double(u"VerticalAngle", slot.VerticalAngle);
  io.Distance(u"RotundaHeight", slot.RotundaHeight);
  io.Point(u"RotundaPoint", slot.RotundaPoint);
}

template <typename F>
void PoseListFields(F& io, BoardingBridgeLegPose* slots) {
  // The writer files the number of used slots; the reader starts at 0 and takes the number from
  // the stream. The slots used must come first in the array, as a count of 3 files slots 0, 1 and
  // 2.
  auto count = static_cast<int16_t>(F::kReading ? 0 : UsedPoseSlots(slots));
  io.Short(u"NumberOfLegs", count);
  if (!io.Good()) return;
  // The array holds sixteen slots.
  if (count < 0 || count > kBoardingBridgePoseSlots) {
    io.Fail();
    return;
  }
  // Slots from the count onward are not in the stream, and reading does not clear them.
  for (int32_t i = 0; i < count && io.Good(); ++i) PoseSlotFields(io, slots[i]);
}

template <typename F>
void ServiceFields(F& io, AirportStandService& service) {
  // The head comes first for services, centre lines, stop points and bridges alike, in an object
  // of its own, so the item's own values can follow in the item's object without key clashes.
  ItemHeadFields(io, kItemHeadKey, service);
  io.Long(u"ServiceType", service.ServiceType);
  io.Long(u"MinDistance", service.MinDistance);
  io.Long(u"MinWarningDistance", service.MinWarningDistance);
  io.Long(u"MaxWarningDistance", service.MaxWarningDistance);
  io.Long(u"MaxDistance", service.MaxDistance);
  io.Long(u"Mode", service.Mode);
}

template <typename F>
void CentreLineFields(F& io, AirportStandCentreLine& line) {
  ItemHeadFields(io, kItemHeadKey, line);
  io.Double(u"Angle", line.Angle);
  io.Distance(u"Length", line.Length);
}

template <typename F>
void StopPointFields(F& io, AirportStandStopPoint& stop) {
  ItemHeadFields(io, kItemHeadKey, stop);
  io.Distance(u"Offset", stop.Offset);
}

template <typename F>
void AircraftFields(F& io, AirportStandAircraft& aircraft) {
  // An aircraft has no common item head: its draw flags, name and notes are filed directly, and it
  // carries no unique ID, marking or location in the stream.
  io.Short(u"DrawFlags", aircraft.DrawFlags);
  io.Long(u"NoseWheelOffsetFromStopPoint", aircraft.NoseWheelOffsetFromStopPoint);
  io.Text(u"Name", aircraft.Name);
  io.Text(u"Notes", aircraft.Notes);
  io.Text(u"Source", aircraft.Source);
  // The whole fixed array is filed, with no count, so its length is part of the format. An entry
  // with ID 0 is empty and takes one short; a used entry takes three.
  for (AircraftDoor& door : aircraft.Doors) {
    io.Short(u"DoorAttribUniqueID", door.DoorAttribUniqueID);
    if (door.DoorAttribUniqueID == 0) continue;
    io.Short(u"BridgeUniqueID", door.BridgeUniqueID);
    io.Short(u"BridgeCabinBuffer", door.BridgeCabinBuffer);
  }
  // Filed like the doors: an entry whose DockedDoors is 0 is that one short, and a used one goes
  // on with the bridge, its validity and a pose list with its own count.
  for (DockedBridge& docked : aircraft.DockedBridges) {
    io.Short(u"DockedDoors", docked.DockedDoors);
    if (docked.DockedDoors == 0) continue;
    io.Short(u"BridgeUniqueID", docked.BridgeUniqueID);
    io.Short(u"Valid", docked.Valid);
    PoseListFields(io, docked.Poses);
  }
}

// The outline's values after its vertex count.
template <typename F>
void OutlineFields(F& io, AirportStandAircraftOutline& outline) {
  // The vertex count is left to the callers because the reader must know it before it can allocate
  // the outline. NumberOfVertexes has to be set when this runs, as it bounds the loop below.
  io.Short(u"Drawn", outline.Drawn);
  io.Short(u"DataType", outline.DataType);
  io.Short(u"Closed", outline.Closed);
  // The vertexes have no allocation of their own: the reader sizes the outline's block with
  // AircraftOutlineBytes, and VertexesOf finds them from the record's address.
  AircraftOutlineVertex* vertexes = VertexesOf(&outline);
  for (int32_t i = 0; i < outline.NumberOfVertexes && io.Good(); ++i) {
    io.Double(u"Angle", vertexes[i].Angle);
    io.Distance(u"Distance", vertexes[i].Distance);
  }
}

template <typename F>
void AttributeFields(F& io, AirportStandObjectAttrib& attribute) {
  io.Short(u"DrawFlags", attribute.DrawFlags);
  io.Short(u"UniqueID", attribute.UniqueID);
  io.Attrib(u"Data", attribute.Data);
}

template <typename F>
void BridgeFields(F& io, AirportStandBoardingBridge& bridge) {
  ItemHeadFields(io, kItemHeadKey, bridge);
  io.Double(u"CillAngle", bridge.CillAngle);
  io.Distance(u"CillHeight", bridge.CillHeight);
  // The bridge holds its definition as a member, legs included, and files it whole. A stand can
  // therefore be read without looking up the bridge in a library.
  DefinitionFields(io, u"BoardingBridgeDefinition", bridge.Definition);
  PoseListFields(io, bridge.Poses);
}

template <typename F>
void StandFields(F& io, AirportStand& stand) {
  io.Point(u"Location", stand.Location);
  io.Long(u"StopPointMarkerLength", stand.StopPointMarkerLength);
  io.Text(u"Terminal", stand.Terminal);
  io.Text(u"GateNumber", stand.GateNumber);
  io.Text(u"CAADesignation", stand.CAADesignation);
  io.Long(u"ApronLevel", stand.ApronLevel);
  // The marking's keys go beside the stand's own here, not into a separate object as in an item
  // head. None of Offset, Angle, Flags and ApronText is used by the values above.
  ApronMarkingFields(io, stand.Marking);
}

// ---------------------------------------------------------------------------
// Stand items

// One item: its type, then its values (in JSON an object under the kind's
// key).
template <typename Item, typename Fields>
void WriteItem(Out& io, int32_t type, Item& item, Fields fields) {
  // The type is written outside the item's object, since the reader needs it to know under which
  // key the object is to be entered.
  WriteObjectType(io.s, type);
  io.Begin(ItemKey(type));
  fields(io, item);
  io.End();
}

void WriteStandItems(WriteStreamDetails* writer, AirportStand* stand) {
  // Goes through the tree depth first, each owner before what hangs on it, because the stream
  // holds no links: the reader gives each item to the last owner read. A line with stop points A
  // and B, and an aircraft on A, gives line, A, aircraft, B. Filing B before the aircraft would
  // move the aircraft to B. The closing type 0 is left to the caller.
  Out io{writer};
  for (void* item = stand->Services.Head; item && io.Good(); item = HeaderOf(item)->Next)
    WriteItem(io, kStructIdAirportStandService, *static_cast<AirportStandService*>(item),
              ServiceFields<Out>);
  for (void* item = stand->CentreLines.Head; item && io.Good(); item = HeaderOf(item)->Next) {
    auto* line = static_cast<AirportStandCentreLine*>(item);
    WriteItem(io, kStructIdAirportStandCentreLine, *line, CentreLineFields<Out>);
    for (void* s = line->StopPoints.Head; s && io.Good(); s = HeaderOf(s)->Next) {
      auto* stop = static_cast<AirportStandStopPoint*>(s);
      WriteItem(io, kStructIdAirportStandStopPoint, *stop, StopPointFields<Out>);
      for (void* a = stop->Aircraft.Head; a && io.Good(); a = HeaderOf(a)->Next) {
        auto* aircraft = static_cast<AirportStandAircraft*>(a);
        WriteItem(io, kStructIdAirportStandAircraft, *aircraft, AircraftFields<Out>);
        for (void* o = aircraft->Outlines.Head; o && io.Good(); o = HeaderOf(o)->Next)
          WriteItem(io, kStructIdAirportStandAircraftOutline, *static_cast<AirportStandAircraftOutline*>(o),
                    [](Out& out, AirportStandAircraftOutline& outline) {
                      // Written ahead of the shared group, at the place where the reader takes it
                      // to size the outline.
                      out.Short(u"NumberOfVertexes", outline.NumberOfVertexes);
                      OutlineFields(out, outline);
                    });
        for (void* t = aircraft->Attributes.Head; t && io.Good(); t = HeaderOf(t)->Next)
          WriteItem(io, kStructIdAirportStandObjectAttrib, *static_cast<AirportStandObjectAttrib*>(t),
                    AttributeFields<Out>);
      }
    }
  }
  for (void* item = stand->Bridges.Head; item && io.Good(); item = HeaderOf(item)->Next)
    WriteItem(io, kStructIdAirportStandBoardingBridge, *static_cast<AirportStandBoardingBridge*>(item),
              BridgeFields<Out>);
}

// Makes an item, sets its parent and puts it at the owner's list, all before its values are read.
// If the read then fails, the half-read item already belongs to an owner and is freed with it.
// Returns null and links nothing when memory runs out.
template <typename T>
T* AppendItem(int32_t structId, LinkedList* list, void* owner) {
  auto* item = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!item) return nullptr;
  item->Header.Parent = owner;
  AddToLList(item, list);
  return item;
}

// Items read before anything could own them (a stop point before any centre
// line, an aircraft before any stop point, an outline or attribute before
// any aircraft) are read all the same, so that the items after them are
// read in step, but they join no list of the stand: they hang on owners of
// a scratch stand that is freed once the items are read.
class UnattachedItems {
 public:
  UnattachedItems() = default;
  // The destructor frees the scratch stand, so a copy would free it a second time.
  UnattachedItems(const UnattachedItems&) = delete;
  UnattachedItems& operator=(const UnattachedItems&) = delete;
  ~UnattachedItems() {
    // Most streams need no scratch owner, and then no stand was made. Otherwise the contents are
    // dropped first and the block released after, as the lists that lead to the contents are in
    // the block.
    if (!stand_) return;
    CallService<slot::DropAirportStandData>(stand_);
    ReleaseMemory(stand_, kSource, __LINE__);
  }
  // Made on first use and the same line on later calls. Null means that memory ran out, which the
  // caller turns into a failed read.
  AirportStandCentreLine* Line() {
    if (!stand_) stand_ = AllocateRecord<AirportStand>(kStructIdAirportStand, kSource, __LINE__);
    if (stand_ && !line_)
      line_ = AppendItem<AirportStandCentreLine>(kStructIdAirportStandCentreLine, &stand_->CentreLines, stand_);
    return line_;
  }
  // Asks Line for its owner first, as Aircraft asks this one, so a call for the aircraft alone
  // builds the full chain of stand, line, stop point and aircraft.
  AirportStandStopPoint* Stop() {
    AirportStandCentreLine* line = Line();
    if (line && !stop_)
      stop_ = AppendItem<AirportStandStopPoint>(kStructIdAirportStandStopPoint, &line->StopPoints, line);
    return stop_;
  }
  AirportStandAircraft* Aircraft() {
    AirportStandStopPoint* stop = Stop();
    if (stop && !aircraft_)
      aircraft_ = AppendItem<AirportStandAircraft>(kStructIdAirportStandAircraft, &stop->Aircraft, stop);
    return aircraft_;
  }

 private:
  // Only the scratch stand is released directly; the three pointers below refer to items in its
  // lists and go with it.
  AirportStand* stand_ = nullptr;
  AirportStandCentreLine* line_ = nullptr;
  AirportStandStopPoint* stop_ = nullptr;
  AirportStandAircraft* aircraft_ = nullptr;
};

// One item after its type: made, appended to its owner (the item last read
// of the owning kind) and read.
void ReadStandItem(ReadStreamDetails* reader, AirportStand* stand, int32_t type, AirportStandCentreLine*& line,
                   AirportStandStopPoint*& stop, AirportStandAircraft*& aircraft, UnattachedItems& unattached) {
  // The line, stop and aircraft parameters are the caller's own variables: they hold the last item
  // read of each kind and carry the owners over from one item to the next.
  In io{reader};
  switch (type) {
    case kStructIdAirportStandService: {
      auto* service = AppendItem<AirportStandService>(type, &stand->Services, stand);
      // The cast to void discards the status, as this function returns nothing. The caller's loop
      // sees the failure in reader->Status.
      if (!service) return void(Fail(reader));
      ServiceFields(io, *service);
      return;
    }
    case kStructIdAirportStandCentreLine: {
      line = AppendItem<AirportStandCentreLine>(type, &stand->CentreLines, stand);
      if (!line) return void(Fail(reader));
      // A new centre line ends the reach of the items before it. Without the two resets, an
      // aircraft that follows this line before any stop point would be hung on a stop point of the
      // previous line.
      stop = nullptr;
      aircraft = nullptr;
      CentreLineFields(io, *line);
      return;
    }
    case kStructIdAirportStandStopPoint: {
      // A stop point put on the scratch line still becomes the current stop, so the aircraft after
      // it follow it there and are freed with it instead of landing on the stand.
      AirportStandCentreLine* owner = line ? line : unattached.Line();
      stop = owner ? AppendItem<AirportStandStopPoint>(type, &owner->StopPoints, owner) : nullptr;
      if (!stop) return void(Fail(reader));
      // Outlines and attributes belong to an aircraft of this stop point from here on, not to the
      // last aircraft of the previous one.
      aircraft = nullptr;
      StopPointFields(io, *stop);
      return;
    }
    case kStructIdAirportStandAircraft: {
      AirportStandStopPoint* owner = stop ? stop : unattached.Stop();
      aircraft = owner ? AppendItem<AirportStandAircraft>(type, &owner->Aircraft, owner) : nullptr;
      if (!aircraft) return void(Fail(reader));
      AircraftFields(io, *aircraft);
      return;
    }
    case kStructIdAirportStandAircraftOutline: {
      AirportStandAircraft* owner = aircraft ? aircraft : unattached.Aircraft();
      if (!owner) return void(Fail(reader));
      // The count goes into a local because there is no outline yet to hold it. A negative one is
      // refused before it enters the size calculation; 0 is accepted and gives an outline with no
      // vertexes.
      int16_t vertexes = 0;
      ReadShortFromStream(reader, u"NumberOfVertexes", &vertexes);
      if (!io.Good()) return;
      if (vertexes < 0) return void(Fail(reader));
      // AppendItem allocates records of one fixed size, so the outline, whose size depends on its
      // vertexes, is allocated and linked by hand.
      auto* outline = static_cast<AirportStandAircraftOutline*>(
          AllocateMemory(type, AircraftOutlineBytes(vertexes), kSource, __LINE__));
      if (!outline) return void(Fail(reader));
      // Set before OutlineFields, which reads as many vertexes as this says and no longer reads
      // the count itself.
      outline->NumberOfVertexes = vertexes;
      outline->Header.Parent = owner;
      AddToLList(outline, &owner->Outlines);
      OutlineFields(io, *outline);
      return;
    }
    case kStructIdAirportStandObjectAttrib: {
      AirportStandAircraft* owner = aircraft ? aircraft : unattached.Aircraft();
      auto* attribute = owner ? AppendItem<AirportStandObjectAttrib>(type, &owner->Attributes, owner) : nullptr;
      if (!attribute) return void(Fail(reader));
      AttributeFields(io, *attribute);
      return;
    }
    case kStructIdAirportStandBoardingBridge: {
      auto* bridge = AppendItem<AirportStandBoardingBridge>(type, &stand->Bridges, stand);
      if (!bridge) return void(Fail(reader));
      // The definition is a part of the bridge's block, which was allocated under the bridge's own
      // type, so its header has to be given its type here.
      bridge->Definition.Header.StructID = kStructIdBoardingBridgeDefinition;
      BridgeFields(io, *bridge);
      return;
    }
    default:
      Fail(reader);
  }
}

// The items, each after its type, up to type 0; a type of no item fails the
// read.
void ReadStandItems(ReadStreamDetails* reader, AirportStand* stand) {
  // Null until the first item of the kind is read, which sends anything that comes too early to
  // the scratch owners. The three pointers may refer to items of the scratch stand, so they must
  // not outlive unattached, whose destructor frees it on return.
  AirportStandCentreLine* line = nullptr;
  AirportStandStopPoint* stop = nullptr;
  AirportStandAircraft* aircraft = nullptr;
  UnattachedItems unattached;
  while (reader->Status == 1) {
    int32_t type = 0;
    if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
    const bool known = type == kStructIdAirportStandService || type == kStructIdAirportStandCentreLine ||
                       type == kStructIdAirportStandStopPoint || type == kStructIdAirportStandAircraft ||
                       type == kStructIdAirportStandAircraftOutline || type == kStructIdAirportStandObjectAttrib ||
                       type == kStructIdAirportStandBoardingBridge;
    // Has to come before ItemKey, whose default would hand out the boarding bridge's key for a
    // number that is no item at all.
    if (!known) {
      Fail(reader);
      break;
    }
    // The object is entered and left here, around every kind, so the cases of ReadStandItem can
    // return early without leaving it themselves.
    EnterStreamObject(reader, ItemKey(type));
    ReadStandItem(reader, stand, type, line, stop, aircraft, unattached);
    LeaveStreamObject(reader);
  }
}

// ---------------------------------------------------------------------------
// Library users

// A library holds a bounded number of users: a file with more is refused,
// not read in part.
void ReadUser(ReadStreamDetails* reader, BoardingBridgeLibraryFile* library) {
  ReadLibraryUser(reader, {library, &library->Users, &library->CurrentIDCounter, kMaxBoardingBridgeUsers});
}

void ReadJsonUsers(ReadStreamDetails* reader, BoardingBridgeLibraryFile* library) {
  // In JSON the users are found by their kind and not met in the run of ObjectType values, so they
  // are listed first and then entered one by one by array key and index. A kind of 0 means the
  // list is used up.
  const int32_t kinds[] = {kObjectUser};
  JsonStructIDList users;
  ListJsonStructIDs(&users, reader, kinds, 1);
  while (reader->Status == 1) {
    char16_t itemKey[kJsonKeyChars];
    int32_t kind = 0;
    const int32_t index = NextJsonStructID(&users, reader, itemKey, &kind);
    if (kind == 0) break;
    EnterStreamArrayItem(reader, itemKey, index);
    ReadUser(reader, library);
    LeaveStreamArrayItem(reader, itemKey, index);
  }
}

// The please-wait indicator names the item read, when the engine shows its
// progress.
void ShowItemRead(const BoardingBridgeTreeNode* node) {
  if (!ObjectMapProgressShown()) return;
  // Opened and closed again at once, so no dialog is left open whatever happens to the next item.
  ShowPleaseWaitDialog(nullptr, u"", sCharPtr(node->Name), 100, 0);
  KillPleaseWaitDialog();
}

// The largest id of the library's users, groups and definitions, and its
// own: new items are numbered after it.
int32_t LargestLibraryID(const BoardingBridgeLibraryFile* library) {
  // Starts from the library's own ID, which is the result when both lists are empty. With library
  // 1, users 2 and 3, a group 7 and a definition 12 it is 12.
  int32_t largest = library->ID;
  for (const void* user = library->Users.Head; user; user = HeaderOf(user)->Next)
    largest = std::max(largest, static_cast<const User*>(user)->General.ID);
  // Groups and definitions share this list and are both looked at as tree nodes. The list holds
  // void pointers, so the cast is right only while the tree node part lies at the start of both
  // types.
  for (const void* item = library->Items.Head; item; item = HeaderOf(item)->Next)
    largest = std::max(largest, static_cast<const BoardingBridgeTreeNode*>(item)->ID);
  return largest;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stands

int32_t WriteAirportStandToStream(WriteStreamDetails* writer, const char16_t*, AirportStand* stand) {
  // The functions from here on open with the same three tests. A null stream gives -1, a stream
  // that has already failed keeps its status and nothing is done, and a null record makes the
  // stream itself fail, so that later calls on it stop too.
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!stand) return Fail(writer);
  WriteHostDataToStream(writer, u"HostData", &stand->HostData);
  Out io{writer};
  StandFields(io, *stand);
  WriteStandItems(writer, stand);
  // Ends the item list for ReadStandItems. Even a stand with no items needs it.
  WriteObjectType(writer, 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::AirportStand);
}

int32_t ReadAirportStandFromStream(ReadStreamDetails* reader, const char16_t* key, AirportStand* stand) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!stand) return Fail(reader);
  // A version of 0 is an empty record.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1 || StreamVersion(reader) == 0)
    return reader->Status;
  // Comes before the old contents are dropped: a stand whose data is refused here keeps what it
  // had.
  if (CheckObjectDataVersion(reader, &stand->HostData) != 1) return reader->Status;
  // Set for the whole replacement of the contents and cleared at the single exit below. No path
  // between the two may return early, or the stand would stay marked.
  stand->HostData.BeingRead = 1;
  // The old items must go first, since the items read are appended to the same lists. A failure is
  // put in the status and not returned, so that the code still reaches the line that clears
  // BeingRead.
  if (CallService<slot::DropAirportStandData>(stand) != 1) Fail(reader);
  ReadHostDataFromStream(reader, key, &stand->HostData, kStructIdAirportStand);
  In io{reader};
  StandFields(io, *stand);
  ReadStandItems(reader, stand);
  // The trailer can fail the read as well, so the status is tested again after it and the hook
  // runs only for a stand read to its end.
  if (reader->Status == 1) ReadStreamTrailer(reader, StreamTrailerKind::AirportStand, kSource);
  if (reader->Status != 1)
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  else
    RunObjectReadHook(reinterpret_cast<CorvaldCadEntity*>(stand));
  stand->HostData.BeingRead = 0;
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Libraries

int32_t WriteBoardingBridgeLibraryDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                                  BoardingBridgeLibraryFile* library) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!library) return Fail(writer);
  BeginStreamObject(writer, key);
  // Set on the writer as well as filed, so the stream's own version agrees with the one in the
  // data.
  writer->DataVersion = kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", kCurrentDataVersion);
  Out io{writer};
  // The library's own values are the first record of the sequence and carry a type like the
  // others, so the reader handles them in the same loop.
  WriteObjectType(writer, kStructIdBoardingBridgeLibraryFile);
  FileFields(io, *library);
  WriteLibraryUsers(writer, library->Users);
  for (void* item = library->Items.Head; item && io.Good(); item = HeaderOf(item)->Next) {
    // The list mixes both kinds and the header tells them apart; whatever is not a definition is
    // cast to a group, so a third kind needs a branch of its own. A definition gets an object
    // under its key, a group's values go into the library's object.
    if (HeaderOf(item)->StructID == kStructIdBoardingBridgeDefinition) {
      WriteObjectType(writer, kStructIdBoardingBridgeDefinition);
      DefinitionFields(io, u"BoardingBridgeDefinition", *static_cast<BoardingBridgeDefinition*>(item));
    } else {
      WriteObjectType(writer, kStructIdBoardingBridgeLibraryGroup);
      GroupFields(io, *static_cast<BoardingBridgeLibraryGroup*>(item));
    }
  }
  // Ends the reader's loop. It belongs inside the library's object, while the trailer follows
  // after the object is closed.
  WriteObjectType(writer, 0);
  EndStreamObject(writer);
  WriteStreamTrailer(writer, StreamTrailerKind::Library);
  // Gets the addresses of the saved counter and the modified mark along with the writer, and runs
  // after the trailer, when the outcome of the whole write is in the status.
  LibraryWritten(writer, library->CurrentIDCounter, &library->SavedIDCounter, &library->Modified);
  return writer->Status;
}

int32_t ReadBoardingBridgeLibraryDetailsFromStream(ReadStreamDetails* reader, const char16_t*, int32_t,
                                                   BoardingBridgeLibraryFile* library) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!library) return Fail(reader);
  // Returns before anything is released, so a library whose version cannot be read keeps its
  // contents.
  if (ReadLibraryDataVersionFromStream(reader) != 1) return reader->Status;
  // Empties the library, as users, groups and definitions are added to its lists as they are read.
  // If this fails, the loops below do not start and the function goes on to the log entry at the
  // end.
  if (CallService<slot::ReleaseBoardingBridgeLibraryFileData>(library) != 1) Fail(reader);
  In io{reader};
  if (reader->Json && io.Good()) ReadJsonUsers(reader, library);
  // Counts groups and definitions together. Users have their own bound in ReadUser, and the file
  // record is not counted.
  int32_t items = 0;
  while (io.Good()) {
    int32_t type = 0;
    if (ReadLongFromStream(reader, u"ObjectType", &type) != 1 || type == 0) break;
    // The count goes up before the test and before the item is made, so exactly
    // kMaxBoardingBridgeItems are accepted and the next one is refused without being allocated.
    if ((type == kStructIdBoardingBridgeLibraryGroup || type == kStructIdBoardingBridgeDefinition) &&
        ++items > kMaxBoardingBridgeItems) {
      EventLog(kSource, __LINE__, u"Refused: a library holds more items than",
               DecimalText(kMaxBoardingBridgeItems).c_str(), nullptr, nullptr);
      Fail(reader);
      break;
    }
    switch (type) {
      case kObjectUser:
        ReadUser(reader, library);
        break;
      case kStructIdBoardingBridgeLibraryFile:
        // Fills the library passed in and makes no new record. The two pointers to itself and the
        // access level are not in the stream, so they are set here after the values.
        FileFields(io, *library);
        library->File = library;
        library->Library = library;
        library->AccessLevel = kBoardingBridgeAccessRead;
        break;
      case kStructIdBoardingBridgeLibraryGroup: {
        // The slot is handed the library and makes the group before its values are read. The
        // values then overwrite the number it was given, which is why the ID counter is worked out
        // anew at the end.
        BoardingBridgeLibraryGroup* group = CallService<slot::NewBoardingBridgeLibraryGroup>(library, nullptr, nullptr);
        if (!group) {
          Fail(reader);
          break;
        }
        GroupFields(io, *group);
        ShowItemRead(group);
        break;
      }
      case kStructIdBoardingBridgeDefinition: {
        BoardingBridgeDefinition* definition = CallService<slot::NewBoardingBridgeDefinition>(library, nullptr, nullptr, nullptr);
        if (!definition) {
          Fail(reader);
          break;
        }
        // Reads the legs too, up to their own type 0. The loop here goes on with the type after
        // that.
        DefinitionFields(io, u"BoardingBridgeDefinition", *definition);
        ShowItemRead(definition);
        break;
      }
      default:
        Fail(reader);
        break;
    }
  }
  if (reader->Status == 1) ReadStreamTrailer(reader, StreamTrailerKind::Library, kSource);
  // Missing rights are logged as skipped data, not as corruption. The test needs the status kept
  // as it was first set, which is why Fail does not overwrite a failure.
  if (reader->Status == kStatusNoRights) {
    EventLog(kSource, __LINE__, u"Data skipped", nullptr, nullptr, nullptr);
  } else if (reader->Status == 1) {
    CallService<slot::ValidateBoardingBridgeLibraryFile>(library);
    // The items were numbered as they were made and then took the ids read:
    // the counter goes on from the largest id there is.
    library->CurrentIDCounter = LargestLibraryID(library);
    // Equal counters and a cleared mark leave a library that has just been read as unchanged. This
    // comes after validation, so changes made there do not mark it.
    library->SavedIDCounter = library->CurrentIDCounter;
    library->Modified = 0;
  } else {
    EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// The record groups on their own

int32_t WriteBoardingBridgeDefinitionToStream(WriteStreamDetails* writer, const char16_t* key,
                                              BoardingBridgeDefinition* definition) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!definition) return Fail(writer);
  Out io{writer};
  // Writes no type in front. Where the definition is one of a sequence of records, the caller
  // files the type first, as the library writer does.
  DefinitionFields(io, key, *definition);
  return writer->Status;
}

int32_t ReadBoardingBridgeDefinitionFromStream(ReadStreamDetails* reader, const char16_t* key,
                                               BoardingBridgeDefinition* definition) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!definition) return Fail(reader);
  In io{reader};
  // The reader must already know its data version, as the further texts and the GUID depend on it.
  // Unlike the stand and library readers, nothing is dropped first: legs already in the definition
  // are not removed here.
  DefinitionFields(io, key, *definition);
  return reader->Status;
}

int32_t WriteStandItemHeadToStream(WriteStreamDetails* writer, const char16_t* key, AirportStandItemHead* item) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!item) return Fail(writer);
  Out io{writer};
  // The head goes under the caller's key here, where the stand items use ItemHead for it. The
  // reader has to be given the same key.
  ItemHeadFields(io, key, *item);
  return writer->Status;
}

int32_t ReadStandItemHeadFromStream(ReadStreamDetails* reader, const char16_t* key, AirportStandItemHead* item) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!item) return Fail(reader);
  In io{reader};
  ItemHeadFields(io, key, *item);
  return reader->Status;
}

int32_t WriteBoardingBridgeLimitToStream(WriteStreamDetails* writer, const char16_t* key,
                                         BoardingBridgeLimit* limit) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!limit) return Fail(writer);
  Out io{writer};
  LimitFields(io, key, *limit);
  return writer->Status;
}

int32_t ReadBoardingBridgeLimitFromStream(ReadStreamDetails* reader, const char16_t* key,
                                          BoardingBridgeLimit* limit) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!limit) return Fail(reader);
  In io{reader};
  // Fills the pairs whose flags were read as set. The others keep their earlier values, so
  // LimitDefined must be looked at before any of them is used.
  LimitFields(io, key, *limit);
  return reader->Status;
}

int32_t WriteApronMarkingToStream(WriteStreamDetails* writer, const char16_t*, ApronMarking* marking) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!marking) return Fail(writer);
  Out io{writer};
  // The key parameter has no name because it is not used: a marking opens no object, and its four
  // values go into the one that is open.
  ApronMarkingFields(io, *marking);
  return writer->Status;
}

int32_t ReadApronMarkingFromStream(ReadStreamDetails* reader, const char16_t*, ApronMarking* marking) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!marking) return Fail(reader);
  In io{reader};
  ApronMarkingFields(io, *marking);
  return reader->Status;
}

int32_t WriteBoardingBridgeGroupToStream(WriteStreamDetails* writer, const char16_t*,
                                         BoardingBridgeLibraryGroup* group) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!group) return Fail(writer);
  Out io{writer};
  // Files the group's values alone. The type that lets a library reader recognise the group is for
  // the caller to write.
  GroupFields(io, *group);
  return writer->Status;
}

int32_t ReadBoardingBridgeGroupFromStream(ReadStreamDetails* reader, const char16_t*,
                                          BoardingBridgeLibraryGroup* group) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!group) return Fail(reader);
  In io{reader};
  // Fills a group that exists already. Neither the library's item limit nor its ID counter is
  // looked at, so a caller that adds groups this way has to see to both.
  GroupFields(io, *group);
  return reader->Status;
}

int32_t WritePoseListToStream(WriteStreamDetails* writer, const char16_t*, BoardingBridgeLegPose* slots) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!slots) return Fail(writer);
  Out io{writer};
  // Takes a pointer to the first slot, not a count. The array behind it must have all
  // kBoardingBridgePoseSlots entries, since the reader accepts counts up to that number.
  PoseListFields(io, slots);
  return writer->Status;
}

int32_t ReadPoseListFromStream(ReadStreamDetails* reader, const char16_t*, BoardingBridgeLegPose* slots) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!slots) return Fail(reader);
  In io{reader};
  // A list shorter than the one held before leaves the later slots as they were. With a count of
  // 2, slots 0 and 1 are read and slot 2 keeps its old pose, so an array that is used again should
  // be cleared by the caller.
  PoseListFields(io, slots);
  return reader->Status;
}
