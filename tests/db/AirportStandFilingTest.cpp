// Airport stands and boarding-bridge libraries through the typed streams:
// round trips in binary and JSON, the layout of the records, the refusal of
// damaged records, and the library body's versions, users and counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_HostData.h"
#include "db/DB_Records.h"
#include "db/DB_StreamJson.h"
#include "tests/db/StreamTestSupport.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;
using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::CommandLineCapture;

// ---------------------------------------------------------------------------
// Every filed value of a stand as text, for comparing two stands field by
// field.

std::string Exact(double value) {
  // Seventeen significant digits tell any two different finite doubles apart, so equal text means
  // equal values. The longest result, with sign, point and a three-digit exponent, takes 24
  // characters and fits the buffer.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
// Each UTF-16 unit is cut to one char, which is enough for the ASCII texts used here; two other
// characters could dump alike. The quotes keep an empty text visible among the values around it.
std::string Of(const sChar* text) {
  std::string out;
  for (char16_t c : sCharString(text)) out += static_cast<char>(c);
  return "'" + out + "'";
}
std::string Of(const sPoint& p) { return Exact(p.x) + "," + Exact(p.y) + "," + Exact(p.z); }

// Prints all six bounds whatever LimitDefined says. Bounds of an undefined level are not filed, so
// two dumps agree only if those bounds also hold the same values in the stand written and the
// stand read.
void DumpLimit(std::ostringstream& out, const BoardingBridgeLimit& l) {
  out << " limit " << l.LimitDefined << " " << l.MinPhysical << " " << l.MinRecomended << " " << l.MinPreferred
      << " " << l.MaxPhysical << " " << l.MaxRecomended << " " << l.MaxPreferred;
}

// The plain int32_t values of a leg, as member pointers so that one loop can print them. A leg
// field missing from this table, and not printed separately below, could be lost in filing without
// the round trip noticing.
constexpr int32_t BoardingBridgeLeg::* kLegValues[] = {
    &BoardingBridgeLeg::ParkedLength, &BoardingBridgeLeg::ParkedHorizontalAngle, &BoardingBridgeLeg::ParkedVerticalAngle,
    &BoardingBridgeLeg::TunnelHeight, &BoardingBridgeLeg::TunnelWidth, &BoardingBridgeLeg::Flags,
    &BoardingBridgeLeg::TunnelBoxSections, &BoardingBridgeLeg::DropBetweenSections,
    &BoardingBridgeLeg::RotundaDiamater, &BoardingBridgeLeg::StartFixedWidth, &BoardingBridgeLeg::StartFixedHeight,
    &BoardingBridgeLeg::StartVerticalPivotOffset, &BoardingBridgeLeg::EndFixedWidth,
    &BoardingBridgeLeg::EndFixedHeight, &BoardingBridgeLeg::EndVerticalPivotOffset, &BoardingBridgeLeg::TyreDiameter,
    &BoardingBridgeLeg::TyreWidth, &BoardingBridgeLeg::AxleWidth, &BoardingBridgeLeg::SupportOffset,
    &BoardingBridgeLeg::SupportWidth, &BoardingBridgeLeg::SupportLength, &BoardingBridgeLeg::SupportAngle,
    &BoardingBridgeLeg::ServicePlatformOffset, &BoardingBridgeLeg::ServicePlatformWidth,
    &BoardingBridgeLeg::ServicePlatformLength, &BoardingBridgeLeg::ServicePlatformStep,
    &BoardingBridgeLeg::ServiceStairsOffset, &BoardingBridgeLeg::ServiceStairsWidth,
    &BoardingBridgeLeg::ServiceStairsLength, &BoardingBridgeLeg::ServiceStairNumberOfSteps,
    &BoardingBridgeLeg::BufferHeight, &BoardingBridgeLeg::BufferWidth, &BoardingBridgeLeg::BufferParkedLength,
    &BoardingBridgeLeg::BufferParkedHorizontalAngle, &BoardingBridgeLeg::BufferParkedVerticalAngle};

void DumpDefinition(std::ostringstream& out, const BoardingBridgeDefinition& d) {
  out << "definition " << d.ParentID << " " << d.ID;
  for (const sChar* text : {d.Name, d.Source, d.Notes, d.Description, d.WebSite, d.PictureFilename, d.GUID})
    out << " " << Of(text);
  // The units are a pointer, whose address would differ between two stands, so the unit's ID
  // stands in for it and 0 for no unit.
  out << " units " << (d.EditingUnits ? d.EditingUnits->UnitID : 0) << " " << d.DefaultTerminalGateCillHeight << " "
      << d.VerticalSpeed << " " << d.HorizontalSpeed << " " << d.CabRotationRate << " " << d.ParkZoneWidth << " "
      << d.ParkZoneLength << "\n";
  // The lists are chained through the record header, so the walk goes from Head over Next and an
  // empty list prints nothing. The order of the lines is the order of the list, which makes a
  // reordered list a difference as well.
  for (const void* item = d.Legs.Head; item; item = HeaderOf(item)->Next) {
    const auto& leg = *static_cast<const BoardingBridgeLeg*>(item);
    out << " leg";
    for (auto value : kLegValues) out << " " << leg.*value;
    // Every slot of the array is printed, not just the TunnelBoxSections in use, so stray values
    // in an unused slot also show up.
    for (const TunnelSection& s : leg.Sections) out << " [" << s.SectionLength << " " << s.SectionWidth << " " << s.SectionHeight << "]";
    for (const BoardingBridgeLimit* l :
         {&leg.LengthLimits, &leg.HorizontalAngleLimits, &leg.VerticalAngleLimits, &leg.DoubleHeadedGapLimits,
          &leg.BufferLengthLimits, &leg.BufferHorizontalAngleLimits, &leg.BufferVerticalAngleLimits})
      DumpLimit(out, *l);
    out << " " << Of(leg.BufferName) << "\n";
  }
}

// Prints the used slots and leaves out their Leg and Parent pointers, since those differ between a
// stand and its copy. The round-trip test checks these two on the copy itself.
void DumpPoses(std::ostringstream& out, const BoardingBridgeLegPose* slots) {
  const int32_t used = UsedPoseSlots(slots);
  out << " poses " << used << "\n";
  for (int32_t i = 0; i < used; ++i) {
    const BoardingBridgeLegPose& s = slots[i];
    out << "  " << Exact(s.Length) << " " << Exact(s.HorizontalAngle) << " " << Exact(s.VerticalAngle) << " "
        << Of(s.RotundaPoint) << " " << Exact(s.RotundaHeight) << " " << Exact(s.Angle) << " " << Exact(s.PlanLength)
        << " " << s.IsCabinBuffer << "\n";
  }
}

void DumpHead(std::ostringstream& out, const AirportStandItemHead& h) {
  out << h.DrawFlags << " " << h.UniqueID << " " << Of(h.Name) << " " << Of(h.Notes) << " " << Of(h.Marking.ApronText)
      << " " << Of(h.Marking.Offset) << " " << Exact(h.Marking.Angle) << " " << h.Marking.Flags << " "
      << Of(h.Location);
}

// Walks the stand from the outside in: services, centre lines with their stop points, aircraft and
// what hangs on those, then the bridges. Derived values such as poses are included. Each line
// opens with the kind of its item, so a failed comparison shows where two stands part. Of the host
// data only the title is compared.
std::string Dump(const AirportStand* stand) {
  std::ostringstream out;
  out << "stand " << Of(stand->Location) << " " << stand->StopPointMarkerLength << " " << Of(stand->Terminal) << " "
      << Of(stand->GateNumber) << " " << Of(stand->CAADesignation) << " " << stand->ApronLevel << " "
      << Of(stand->Marking.ApronText) << " " << Of(stand->Marking.Offset) << " " << Exact(stand->Marking.Angle) << " "
      << stand->Marking.Flags << " " << Of(stand->HostData.Title) << "\n";
  for (const void* item = stand->Services.Head; item; item = HeaderOf(item)->Next) {
    const auto& s = *static_cast<const AirportStandService*>(item);
    out << "service ";
    DumpHead(out, s);
    out << " " << s.ServiceType << " " << s.MinDistance << " " << s.MinWarningDistance << " " << s.MaxWarningDistance
        << " " << s.MaxDistance << " " << s.Mode << "\n";
  }
  for (const void* item = stand->CentreLines.Head; item; item = HeaderOf(item)->Next) {
    const auto& line = *static_cast<const AirportStandCentreLine*>(item);
    out << "line ";
    DumpHead(out, line);
    out << " " << Exact(line.Angle) << " " << Exact(line.Length) << "\n";
    for (const void* s = line.StopPoints.Head; s; s = HeaderOf(s)->Next) {
      const auto& stop = *static_cast<const AirportStandStopPoint*>(s);
      out << "stop ";
      DumpHead(out, stop);
      out << " " << Exact(stop.Offset) << "\n";
      for (const void* a = stop.Aircraft.Head; a; a = HeaderOf(a)->Next) {
        const auto& aircraft = *static_cast<const AirportStandAircraft*>(a);
        // An aircraft does not carry the common item head, so its flags and texts are printed here
        // and not through DumpHead.
        out << "aircraft " << aircraft.DrawFlags << " " << aircraft.NoseWheelOffsetFromStopPoint << " "
            << Of(aircraft.Name) << " " << Of(aircraft.Notes) << " " << Of(aircraft.Source) << "\n";
        for (const AircraftDoor& door : aircraft.Doors)
          out << " door " << door.DoorAttribUniqueID << " " << door.BridgeUniqueID << " " << door.BridgeCabinBuffer
              << "\n";
        // Free slots are printed too. A docked bridge read into the wrong slot would therefore
        // change the dump, even if its own values were right.
        for (const DockedBridge& docked : aircraft.DockedBridges) {
          out << " docked " << docked.DockedDoors << " " << docked.Valid << " " << docked.BridgeUniqueID;
          DumpPoses(out, docked.Poses);
        }
        for (const void* o = aircraft.Outlines.Head; o; o = HeaderOf(o)->Next) {
          const auto& outline = *static_cast<const AirportStandAircraftOutline*>(o);
          out << " outline " << outline.Drawn << " " << outline.DataType << " " << outline.Closed << " "
              << outline.NumberOfVertexes;
          // The vertexes belong to the outline's own allocation and are reached through
          // VertexesOf; NumberOfVertexes is the sole bound on this loop, so it has to match what
          // was allocated.
          for (int32_t i = 0; i < outline.NumberOfVertexes; ++i)
            out << " " << Exact(VertexesOf(&outline)[i].Angle) << "/" << Exact(VertexesOf(&outline)[i].Distance);
          out << "\n";
        }
        for (const void* t = aircraft.Attributes.Head; t; t = HeaderOf(t)->Next) {
          const auto& attribute = *static_cast<const AirportStandObjectAttrib*>(t);
          out << " attribute " << attribute.DrawFlags << " " << attribute.UniqueID << " "
              << attribute.Data.ObjectAttribTypeID << " " << attribute.Data.x << " " << attribute.Data.y << " "
              << attribute.Data.Angle << " " << Of(attribute.Data.Name) << "\n";
        }
      }
    }
  }
  for (const void* item = stand->Bridges.Head; item; item = HeaderOf(item)->Next) {
    const auto& bridge = *static_cast<const AirportStandBoardingBridge*>(item);
    out << "bridge ";
    DumpHead(out, bridge);
    out << " " << Exact(bridge.CillAngle) << " " << Exact(bridge.CillHeight) << "\n";
    DumpDefinition(out, bridge.Definition);
    DumpPoses(out, bridge.Poses);
  }
  return out.str();
}

// ---------------------------------------------------------------------------
// A writer that records every value with its key, in order.

struct Value {
  // Key and value as text, whatever the type was in the stream. The defaulted comparison lets a
  // test check whole sequences at once, and a mismatch in key, value or order fails it.
  std::u16string key;
  std::string text;
  bool operator==(const Value&) const = default;
};
// One list shared by the whole program. The callbacks below are plain functions that ignore the
// writer they are given, so they have no other place to put their values, and two recordings
// cannot run side by side.
std::vector<Value>& Recorded() {
  static std::vector<Value> values;
  return values;
}
// Returns 1, the status the tests expect from a successful write, so that the writing goes on to
// the next value. The other callbacks do the same.
int32_t RecordLong(WriteStreamDetails*, const char16_t* key, int32_t v) {
  Recorded().push_back({key, std::to_string(v)});
  return 1;
}
int32_t RecordShort(WriteStreamDetails*, const char16_t* key, int16_t v) {
  Recorded().push_back({key, std::to_string(v)});
  return 1;
}
int32_t RecordDouble(WriteStreamDetails*, const char16_t* key, double v) {
  Recorded().push_back({key, Exact(v)});
  return 1;
}
// A float widens to double without loss, so Exact shows the very value that was passed, for
// example 0.10000000149011612 for 0.1f.
int32_t RecordFloat(WriteStreamDetails*, const char16_t* key, float v) {
  Recorded().push_back({key, Exact(v)});
  return 1;
}
int32_t RecordByte(WriteStreamDetails*, const char16_t* key, uint8_t v) {
  Recorded().push_back({key, std::to_string(v)});
  return 1;
}
// Reads up to the terminator, so the text must not be null; like Of, it keeps just the low byte of
// each character.
int32_t RecordString(WriteStreamDetails*, const char16_t* key, const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c; ++c) out += static_cast<char>(*c);
  Recorded().push_back({key, out});
  return 1;
}

class RecordingWriter {
 public:
  // Starts a new recording by emptying the shared list, which also discards what an earlier
  // RecordingWriter left. Results needed longer have to be taken through After, which returns
  // copies.
  RecordingWriter() {
    Recorded().clear();
    writer.Status = 1;
    writer.Mode = 1;
    writer.LongCallback = RecordLong;
    writer.ShortCallback = RecordShort;
    writer.DoubleCallback = RecordDouble;
    writer.FloatCallback = RecordFloat;
    writer.ByteCallback = RecordByte;
    writer.StringCallback = RecordString;
  }
  // The values recorded after the last one under the key (all of them for
  // none).
  static std::vector<Value> After(const std::u16string& key) {
    const std::vector<Value>& all = Recorded();
    // The search runs to the end without stopping at the first match, so for a repeated key the
    // last one counts. With matches at positions 3 and 8 the result starts at 9; with no match it
    // starts at 0. A key in the last position gives an empty list.
    size_t from = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].key == key) from = i + 1;
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
  }
  // Drops the values so that a test can check the layout of a record without caring about its
  // contents.
  static std::vector<std::u16string> Keys(const std::vector<Value>& values) {
    std::vector<std::u16string> keys;
    for (const Value& v : values) keys.push_back(v.key);
    return keys;
  }
  WriteStreamDetails writer;
};

// ---------------------------------------------------------------------------

class AirportStandFilingTest : public StandTest {
 protected:
  // A stand with a service, a centre line with a stop point holding an
  // aircraft (two outlines, one attribute, one door slot with its bridge,
  // docked), and a bridge whose definition has a service leg, a leg of three
  // box sections and a cab leg.
  AirportStand* FullStand() {
    // The bridge is built before the aircraft, because the aircraft's door slot refers to it by
    // UniqueID. Most values differ from their defaults and from each other, so that a value
    // skipped or filed under a neighbour's place changes the dump.
    AirportStand* stand = NewStand();
    stand->Location = {1.5, -2.25, 0.5};
    stand->StopPointMarkerLength = 2500000;
    CopyTosChar(kFile, __LINE__, &stand->Terminal, u"T2");
    CopyTosChar(kFile, __LINE__, &stand->GateNumber, u"24");
    CopyTosChar(kFile, __LINE__, &stand->CAADesignation, u"S24");
    stand->ApronLevel = -300;
    CopyTosChar(kFile, __LINE__, &stand->Marking.ApronText, u"24L");
    stand->Marking.Offset = {3, 4, 0};
    stand->Marking.Angle = 0.25;
    stand->Marking.Flags = 6;

    auto* service = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services, stand);
    CopyTosChar(kFile, __LINE__, &service->Name, u"Fuel");
    CopyTosChar(kFile, __LINE__, &service->Notes, u"Hydrant");
    service->Location = {50, 10, 0};
    service->DrawFlags = kStandItemNoGrips;
    service->ServiceType = 3;
    service->MinDistance = Metres(5);
    service->MinWarningDistance = Metres(10);
    service->MaxWarningDistance = Metres(15);
    service->MaxDistance = Metres(20);
    service->Mode = 2;

    LegSpec fixed{kLegServicePlatform | kLegServiceOnLeft | 0x1000, 5, 0};
    LegSpec tunnel{0, 15, 0, Physical(Metres(10), Metres(40)), Physical(Degrees(-90), Degrees(90))};
    tunnel.Sections = 3;
    LegSpec cab{kLegCabBuffer, 3, 0, Physical(0, Metres(100)), Physical(Degrees(-90), Degrees(90)), 1};
    AirportStandBoardingBridge* bridge = AddBridge(stand, {fixed, tunnel, cab}, {0, 0, 0}, 0.1, 4);
    CopyTosChar(kFile, __LINE__, &bridge->Name, u"Bridge A");
    BoardingBridgeDefinition& definition = bridge->Definition;
    CopyTosChar(kFile, __LINE__, &definition.Description, u"Apron drive");
    CopyTosChar(kFile, __LINE__, &definition.GUID, u"{B1}");
    definition.ParkZoneWidth = Metres(6);
    definition.CabRotationRate = 1234;
    auto* legs = static_cast<BoardingBridgeLeg*>(definition.Legs.Head);
    legs->ServicePlatformOffset = Metres(1);
    legs->ServiceStairNumberOfSteps = 12;
    auto* middle = static_cast<BoardingBridgeLeg*>(legs->Header.Next);
    // Box sections are numbered from 1, so entry 0 stays unused. The three get lengths of 6, 7 and
    // 8 m and heights of 2.6, 2.7 and 2.8 m, which would expose sections read back in the wrong
    // order.
    for (int32_t i = 1; i <= 3; ++i) middle->Sections[i] = {Metres(5.0 + i), Metres(3), Metres(2.5 + i / 10.0)};
    // Limits at two different levels, 2 here and 1 for the buffer below, make the round trip pass
    // through the bounds that are filed just when their level is defined.
    SetBoardingBridgeLimit(&middle->VerticalAngleLimits, 2, Degrees(-5), Degrees(7));
    auto* last = static_cast<BoardingBridgeLeg*>(definition.Legs.Tail);
    last->BufferHeight = Metres(2.2);
    SetBoardingBridgeLimit(&last->BufferHorizontalAngleLimits, 1, Degrees(-30), Degrees(30));

    AirportStandCentreLine* line = AddCentreLine(stand, {30, -20, 0}, kHalfPi, 60);
    CopyTosChar(kFile, __LINE__, &line->Name, u"Line 1");
    AirportStandStopPoint* stop = AddStopPoint(line, 30);
    stop->Marking.Flags = 1;
    AirportStandAircraft* aircraft = AddAircraft(stop);
    aircraft->NoseWheelOffsetFromStopPoint = Metres(-1.5);
    CopyTosChar(kFile, __LINE__, &aircraft->Name, u"Jet");
    CopyTosChar(kFile, __LINE__, &aircraft->Source, u"Library");
    for (int16_t type : {kOutlineSimple, kOutlineSafetyZone}) {
      // The record has a variable length, so its size is worked out for three vertexes and
      // NumberOfVertexes below must state the same three. A larger count would make the writer and
      // the dump read past the allocation.
      auto* outline = static_cast<AirportStandAircraftOutline*>(
          AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(3), kFile, __LINE__));
      outline->DataType = type;
      outline->Closed = 1;
      outline->NumberOfVertexes = 3;
      // Gives angles -1, -0.5 and 0 and distances 10, 10.33... and 10.66.... The thirds have no
      // short decimal form, so a JSON file that rounded its numbers would fail the exact
      // comparison.
      for (int32_t i = 0; i < 3; ++i) VertexesOf(outline)[i] = {0.5 * i - 1, 10.0 + i / 3.0};
      AddToLList(outline, &aircraft->Outlines);
    }
    AirportStandObjectAttrib* door = AddDoor(aircraft, -5, 2, 15);
    CopyTosChar(kFile, __LINE__, &door->Data.Name, u"L1");
    // Ties the door to the bridge by their UniqueIDs, which both exist by now. The recalculation
    // below works from this slot to dock the bridge.
    aircraft->Doors[0] = {door->UniqueID, bridge->UniqueID, 2, 0};
    // Has to come last: the poses are worked out from the legs, the stop point and the door set
    // above, and a later change to any of these would leave them out of date.
    RecalculateAirportStand(stand);
    return stand;
  }
  // Returns the stand even after a failed read, with the status passed out separately, so that a
  // test can look at what a refused record left behind. The default piece equals the buffer size
  // that Binary gives its writer.
  AirportStand* ReadBinary(const std::vector<uint8_t>& bytes, int32_t* status, size_t piece = 30720) {
    AirportStand* stand = NewStand();
    ByteReader in(bytes, 0, piece);
    *status = ReadAirportStandFromStream(&in.reader, u"AirportStand", stand);
    return stand;
  }
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value. After
  // a failed write the bytes are still returned, and the caller's own checks then fail as well.
  std::vector<uint8_t> Binary(AirportStand* stand) {
    BufferWriter out(30720, 0);
    EXPECT_EQ(WriteAirportStandToStream(&out.writer, u"AirportStand", stand), 1);
    return out.Finish();
  }
};

TEST_F(AirportStandFilingTest, AStandRoundTripsInBinaryAndJson) {
  AirportStand* stand = FullStand();
  const std::string written = Dump(stand);
  // Guards the fixture itself: without computed poses both dumps could agree while the pose slots
  // were never tested. The three-leg bridge uses four slots, one more than it has legs.
  ASSERT_NE(written.find("poses 4"), std::string::npos) << written;

  int32_t status = 0;
  // The small odd piece, against the default of 30720, keeps the pieces from lining up with the
  // two-, four- and eight-byte values of the record.
  AirportStand* binary = ReadBinary(Binary(stand), &status, 257);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Dump(binary), written);
  EXPECT_EQ(binary->HostData.BeingRead, 0);  // no longer being read once read

  JsonWriter json;
  ASSERT_EQ(WriteAirportStandToStream(&json.writer, u"AirportStand", stand), 1);
  JsonReader in(json.writer.Document, 0);
  AirportStand* fromJson = NewStand();
  EXPECT_EQ(ReadAirportStandFromStream(&in.reader, u"AirportStand", fromJson), 1);
  EXPECT_EQ(Dump(fromJson), written);
  EXPECT_EQ(fromJson->HostData.BeingRead, 0);

  // Read back, the pose slots lead to the copy's own legs again.
  auto* bridge = static_cast<AirportStandBoardingBridge*>(binary->Bridges.Head);
  // Pointers cannot be filed, so the reader has to set them anew. The fourth slot leads to the
  // third and last leg, as the cab's buffer has a slot of its own, and its parent is the slot
  // before it.
  EXPECT_EQ(bridge->Poses[3].Leg, bridge->Definition.Legs.Tail);
  EXPECT_EQ(bridge->Poses[3].Parent, &bridge->Poses[2]);
  // And the stand read writes what was read.
  EXPECT_EQ(Binary(binary), Binary(stand));
}

TEST_F(AirportStandFilingTest, AnEmptyStandEndsWithTheEndMarkAndTheChecks) {
  AirportStand* stand = NewStand();
  RecordingWriter out;
  ASSERT_EQ(WriteAirportStandToStream(&out.writer, u"AirportStand", stand), 1);
  // An ObjectType of 0 ends the items and four fixed numbers follow. These are five four-byte
  // values, the 20 bytes that tests further down cut off to put items of their own in their place.
  const std::vector<Value> expected = {{u"ObjectType", "0"},
                                       {u"Check[0]", "11235"},
                                       {u"Check[1]", "81321"},
                                       {u"Check[2]", "3455"},
                                       {u"Check[3]", "89144"}};
  // ApronText is the last of the stand's own fields, so with no items the end mark comes straight
  // after it.
  EXPECT_EQ(RecordingWriter::After(u"ApronText"), expected);
  EXPECT_EQ(Recorded().front(), (Value{u"DataVersion", "190010"}));
}

// The stand's own fields, then its services, then each centre line with its
// stop points and their aircraft, every item with the common head first.
TEST_F(AirportStandFilingTest, TheStandsFieldsAndItemsFollowInTheirOrder) {
  AirportStand* stand = NewStand();
  auto* service = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services, stand);
  service->ServiceType = 3;
  service->Mode = 2;
  AddAircraft(AddStopPoint(AddCentreLine(stand, {}, 0, 10), 5));
  RecordingWriter out;
  ASSERT_EQ(WriteAirportStandToStream(&out.writer, u"AirportStand", stand), 1);
  std::vector<std::u16string> keys = RecordingWriter::Keys(Recorded());
  // Location also appears in the items, so its position cannot be searched for directly.
  // StopPointMarkerLength is unique and follows the stand's own Location, whose three coordinates
  // are filed as three values under one key; hence the step back by three.
  const auto from = std::find(keys.begin(), keys.end(), u"StopPointMarkerLength");
  ASSERT_NE(from, keys.end());
  ASSERT_GE(from - keys.begin(), 3);
  keys.erase(keys.begin(), from - 3);  // from the stand's location on

  std::vector<std::u16string> expected;
  // These helpers build the expected keys from the parts that repeat. A point counts as three
  // equal keys, and head lists what each service, centre line and stop point files before its own
  // fields, with the marking's offset ahead of its angle, flags and text.
  auto add = [&](std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names) expected.push_back(n);
  };
  auto point = [&](const char16_t* name) { add({name, name, name}); };
  auto head = [&] {
    add({u"DrawFlags", u"UniqueID", u"Name", u"Notes"});
    point(u"Offset");
    add({u"Angle", u"Flags", u"ApronText"});
    point(u"Location");
  };
  point(u"Location");
  add({u"StopPointMarkerLength", u"Terminal", u"GateNumber", u"CAADesignation", u"ApronLevel"});
  point(u"Offset");
  add({u"Angle", u"Flags", u"ApronText"});
  add({u"ObjectType"});
  head();
  add({u"ServiceType", u"MinDistance", u"MinWarningDistance", u"MaxWarningDistance", u"MaxDistance", u"Mode"});
  add({u"ObjectType"});
  head();
  add({u"Angle", u"Length"});
  add({u"ObjectType"});
  head();
  add({u"Offset"});
  add({u"ObjectType", u"DrawFlags", u"NoseWheelOffsetFromStopPoint", u"Name", u"Notes", u"Source"});
  // The aircraft has no doors in use and nothing docked, and a free slot files a single value, so
  // five keys of each kind follow.
  for (int i = 0; i < 5; ++i) add({u"DoorAttribUniqueID"});
  for (int i = 0; i < 5; ++i) add({u"DockedDoors"});
  add({u"ObjectType", u"Check[0]", u"Check[1]", u"Check[2]", u"Check[3]"});
  EXPECT_EQ(keys, expected);

  // The item types in order: service, centre line, stop point, aircraft, end.
  std::vector<std::string> types;
  // Looks at the values as well, because the keys alone would not tell one kind of item from
  // another. The stop point and the aircraft follow the centre line directly; nesting is expressed
  // by order and not by a closing mark.
  const std::vector<Value> items = RecordingWriter::After(u"StopPointMarkerLength");
  for (const Value& v : items)
    if (v.key == u"ObjectType") types.push_back(v.text);
  EXPECT_EQ(types, (std::vector<std::string>{"1423", "1421", "1422", "1430", "0"}));
}

TEST_F(AirportStandFilingTest, FreeDoorAndDockedSlotsAreOneValueEach) {
  AirportStand* stand = NewStand();
  AirportStandAircraft* aircraft = AddAircraft(AddStopPoint(AddCentreLine(stand, {}, 0, 10), 5));
  CopyTosChar(kFile, __LINE__, &aircraft->Source, u"Src");
  // Uses the second slot and leaves the others free. The doors then file 1 + 3 + 1 + 1 + 1 = 7
  // values, since a used slot adds its bridge and cabin buffer. The fourth member of the slot does
  // not appear among the keys.
  aircraft->Doors[1] = {4, 7, 1, 0};
  RecordingWriter out;
  ASSERT_EQ(WriteAirportStandToStream(&out.writer, u"AirportStand", stand), 1);
  const std::vector<std::u16string> expected = {
      u"DoorAttribUniqueID", u"DoorAttribUniqueID", u"BridgeUniqueID", u"BridgeCabinBuffer",
      u"DoorAttribUniqueID", u"DoorAttribUniqueID", u"DoorAttribUniqueID", u"DockedDoors",
      u"DockedDoors",        u"DockedDoors",        u"DockedDoors",      u"DockedDoors",
      u"ObjectType",         u"Check[0]",           u"Check[1]",         u"Check[2]",
      u"Check[3]"};
  EXPECT_EQ(RecordingWriter::Keys(RecordingWriter::After(u"Source")), expected);
}

TEST_F(AirportStandFilingTest, SixteenUsedSlotsFileSixteenLegs) {
  AirportStand* stand = NewStand();
  // Fifteen plain legs and a cab leg make sixteen. That this fills sixteen slots is asserted
  // first, so the count checked below is the largest this test can produce.
  std::vector<LegSpec> legs(15, LegSpec{0, 1});
  legs.push_back({kLegCabBuffer, 1, 0, {}, {}, 1});
  AirportStandBoardingBridge* bridge = AddBridge(stand, legs);
  ASSERT_EQ(UsedPoseSlots(bridge->Poses), 16);
  RecordingWriter out;
  ASSERT_EQ(WritePoseListToStream(&out.writer, u"Poses", bridge->Poses), 1);
  EXPECT_EQ(Recorded().front(), (Value{u"NumberOfLegs", "16"}));
  // One value for the count and ten for each slot: length, two angles, three coordinates of the
  // rotunda point, its height, the angle, the plan length and the cabin buffer mark. For sixteen
  // slots this makes 161.
  EXPECT_EQ(Recorded().size(), 1u + 16 * 10);
}

TEST_F(AirportStandFilingTest, LegsAndLimitsFileOnlyWhatTheirFlagsDefine) {
  struct Case {
    const char* name;
    BoardingBridgeLimit limit;
    std::vector<std::u16string> keys;
  };
  // LimitDefined is a set of bits: 1 for physical, 2 for recommended and 4 for preferred. So 0x5
  // files the physical and preferred pairs and skips the recommended one, although its bounds are
  // set. Within a pair the maximum is filed before the minimum.
  const Case cases[] = {
      {"no level", {0, 1, 2, 3, 4, 5, 6}, {u"LimitDefined"}},
      {"physical and preferred",
       {0x5, 1, 2, 3, 4, 5, 6},
       {u"LimitDefined", u"MaxPhysical", u"MinPhysical", u"MaxPreferred", u"MinPreferred"}},
      {"recommended", {0x2, 1, 2, 3, 4, 5, 6}, {u"LimitDefined", u"MaxRecomended", u"MinRecomended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWriter out;
    BoardingBridgeLimit limit = c.limit;
    ASSERT_EQ(WriteBoardingBridgeLimitToStream(&out.writer, u"LengthLimits", &limit), 1);
    EXPECT_EQ(RecordingWriter::Keys(Recorded()), c.keys);
  }

  // A leg without a service platform files no service values; three box
  // sections file three triples, height first.
  BoardingBridgeDefinition* definition = NewDefinition({{0, 5}});
  auto* leg = static_cast<BoardingBridgeLeg*>(definition->Legs.Head);
  leg->TunnelBoxSections = 3;
  // Only the second section gets a size, so it has to turn up as the middle triple. Had sections
  // been counted from 0, it would come out as the last one.
  leg->Sections[2] = {Metres(6), Metres(3), Metres(2)};
  RecordingWriter out;
  ASSERT_EQ(WriteBoardingBridgeDefinitionToStream(&out.writer, u"BoardingBridgeDefinition", definition), 1);
  const std::vector<Value> afterSupport = RecordingWriter::After(u"SupportAngle");
  // Makes sure the range below stays within the recording. Ten values are three sections of three
  // and then the LimitDefined of the next limit, which proves that no service values come between.
  ASSERT_GE(afterSupport.size(), 10u);
  const std::vector<Value> sections(afterSupport.begin(), afterSupport.begin() + 10);
  const std::vector<Value> expected = {
      {u"SectionHeight", "0"}, {u"SectionLength", "0"},       {u"SectionWidth", "0"},
      {u"SectionHeight", "2000000"}, {u"SectionLength", "6000000"}, {u"SectionWidth", "3000000"},
      {u"SectionHeight", "0"}, {u"SectionLength", "0"},       {u"SectionWidth", "0"},
      {u"LimitDefined", "0"}};
  EXPECT_EQ(sections, expected);
}

TEST_F(AirportStandFilingTest, AStandOfVersionZeroIsAnEmptyRecord) {
  AirportStand* stand = NewStand();
  CopyTosChar(kFile, __LINE__, &stand->Terminal, u"kept");
  // Four zero bytes are the version number and nothing else. The read has to succeed on them
  // without asking for more data and without clearing what the stand already holds.
  ByteReader in({0, 0, 0, 0}, 0);
  EXPECT_EQ(ReadAirportStandFromStream(&in.reader, u"AirportStand", stand), 1);
  EXPECT_EQ(Text(stand->Terminal), u"kept");
  EXPECT_EQ(in.Unread(), 0u);
}

TEST_F(AirportStandFilingTest, AWrongCheckValueIsTruncatedData) {
  testing_support::EventLogCapture log;
  std::vector<uint8_t> bytes = Binary(FullStand());
  // The record ends with the last check value, lowest byte first, so this changes its highest byte
  // from 0 to 0x40. Everything before it is intact, which leaves the check as the one thing that
  // can fail the read.
  bytes[bytes.size() - 1] ^= 0x40;
  int32_t status = 0;
  AirportStand* read = ReadBinary(bytes, &status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(log.Text().find("Data is truncated"), std::string::npos);
  EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
  // A failed read still ends the being-read state.
  EXPECT_EQ(read->HostData.BeingRead, 0);
}

TEST_F(AirportStandFilingTest, AnItemOfNoKindIsCorruptData) {
  // The record of an empty stand, then an item of a type no item has.
  AirportStand* empty = NewStand();
  // The record of a stand without items is reused as a valid beginning, so that the test need not
  // spell out the header and the stand's own fields.
  std::vector<uint8_t> bytes = Binary(empty);
  bytes.resize(bytes.size() - 20);  // the end mark and the checks
  testing_support::EventLogCapture log;
  stream_test::RawBytes tail;
  // A type that no item has, a few bytes as its contents, then an end mark and the correct checks.
  // The record thus goes on after the unknown item, and the failure does not come from data
  // running out.
  tail.Long(1999).Short(1).Short(1).Long(0).Long(11235).Long(81321).Long(3455).Long(89144);
  bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());
  int32_t status = 0;
  AirportStand* read = ReadBinary(bytes, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read->CentreLines.Head, nullptr);
  EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
}

// Items with nothing before them that could own them (a stop point before
// any centre line, an aircraft before any stop point, an outline or an
// attribute before any aircraft) are read and belong to nothing; the items
// after them are read as usual.
TEST_F(AirportStandFilingTest, ItemsBeforeTheirOwnerAreReadAndLeftOut) {
  using Item = void (*)(WriteStreamDetails*);
  const Item stopPoint = [](WriteStreamDetails* w) {
    WriteLongToStream(w, u"ObjectType", kStructIdAirportStandStopPoint);
    AirportStandStopPoint stop{};
    stop.UniqueID = 1;
    WriteStandItemHeadToStream(w, u"ItemHead", &stop);
    WriteDistanceToStream(w, u"Offset", 7);
  };
  const Item aircraft = [](WriteStreamDetails* w) {
    WriteLongToStream(w, u"ObjectType", kStructIdAirportStandAircraft);
    WriteShortToStream(w, u"DrawFlags", 0);
    WriteLongToStream(w, u"NoseWheelOffsetFromStopPoint", 0);
    for (const char16_t* key : {u"Name", u"Notes", u"Source"}) WriteSCharToStream(w, key, nullptr);
    // A zero marks a free slot, and a free slot is one value, so ten zeros make up the five door
    // and five docked slots.
    for (int32_t i = 0; i < 5; ++i) WriteShortToStream(w, u"DoorAttribUniqueID", 0);
    for (int32_t i = 0; i < 5; ++i) WriteShortToStream(w, u"DockedDoors", 0);
  };
  const Item outline = [](WriteStreamDetails* w) {
    WriteLongToStream(w, u"ObjectType", kStructIdAirportStandAircraftOutline);
    // The number of vertexes comes ahead of the outline's other fields, and exactly that many
    // pairs of angle and distance must follow; otherwise the reader would take the next item from
    // the wrong place.
    WriteShortToStream(w, u"NumberOfVertexes", 2);
    for (const char16_t* key : {u"Drawn", u"DataType", u"Closed"}) WriteShortToStream(w, key, 1);
    for (int32_t i = 0; i < 2; ++i) {
      WriteDoubleToStream(w, u"Angle", 0.5 * i);
      WriteDistanceToStream(w, u"Distance", 3);
    }
  };
  const Item attribute = [](WriteStreamDetails* w) {
    WriteLongToStream(w, u"ObjectType", kStructIdAirportStandObjectAttrib);
    WriteShortToStream(w, u"DrawFlags", 0);
    WriteShortToStream(w, u"UniqueID", 1);
    const ObjectAttribData data{};
    WriteObjectAttribToStream(w, u"Data", &data);
  };
  struct Case {
    const char* name;
    std::vector<Item> orphans;
  };
  const Case cases[] = {
      {"a stop point with an aircraft, its outline and its attribute", {stopPoint, aircraft, outline, attribute}},
      {"an aircraft with an outline", {aircraft, outline}},
      {"an outline", {outline}},
      {"an attribute", {attribute}},
  };
  AirportStand* empty = NewStand();
  std::vector<uint8_t> head = Binary(empty);
  head.resize(head.size() - 20);  // the end mark and the checks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::EventLogCapture log;
    BufferWriter out(30720, 0);
    for (const Item item : c.orphans) item(&out.writer);
    // A centre line 12 m long, and a stop point 7 m along it.
    WriteLongToStream(&out.writer, u"ObjectType", kStructIdAirportStandCentreLine);
    AirportStandCentreLine line{};
    line.UniqueID = 1;
    WriteStandItemHeadToStream(&out.writer, u"ItemHead", &line);
    WriteDoubleToStream(&out.writer, u"Angle", 0);
    WriteDistanceToStream(&out.writer, u"Length", 12);
    // The same stop point that was an orphan in the first case now has a centre line before it, so
    // this time it must be kept.
    stopPoint(&out.writer);
    WriteLongToStream(&out.writer, u"ObjectType", 0);
    const int32_t checks[] = {11235, 81321, 3455, 89144};
    for (int32_t i = 0; i < 4; ++i) {
      // Builds the keys Check[0] to Check[3] by adding the index to the character 0, which works
      // for single digits.
      const std::u16string key = u"Check[" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"]";
      WriteLongToStream(&out.writer, key.c_str(), checks[i]);
    }
    std::vector<uint8_t> bytes = head;
    const std::vector<uint8_t>& items = out.Finish();
    bytes.insert(bytes.end(), items.begin(), items.end());

    AirportStand* read = NewStand();
    ByteReader in(bytes, 0);
    EXPECT_EQ(ReadAirportStandFromStream(&in.reader, u"AirportStand", read), 1);
    // An orphan has to be read in full even though it is dropped. Bytes left over, or too many
    // taken, would shift the items that follow.
    EXPECT_EQ(in.Unread(), 0u);
    ASSERT_EQ(CountLListElements(&read->CentreLines), 1);
    auto* readLine = static_cast<AirportStandCentreLine*>(read->CentreLines.Head);
    EXPECT_DOUBLE_EQ(readLine->Length, 12);
    ASSERT_EQ(CountLListElements(&readLine->StopPoints), 1);
    auto* readStop = static_cast<AirportStandStopPoint*>(readLine->StopPoints.Head);
    EXPECT_DOUBLE_EQ(readStop->Offset, 7);
    // The orphaned aircraft must not be handed to the stop point that comes later in the record.
    EXPECT_EQ(readStop->Aircraft.Head, nullptr);
    EXPECT_EQ(log.Text().find("Data is corrupt"), std::string::npos);
  }
}

// An item read before its owner still needs somewhere to hang while it is
// read; when that cannot be made, the read fails as corrupt data and stops
// there, whatever further items the stream holds.
TEST_F(AirportStandFilingTest, AnOrphanWithNowhereToHangFailsTheRead) {
  AirportStand* empty = NewStand();
  std::vector<uint8_t> bytes = Binary(empty);
  bytes.resize(bytes.size() - 20);  // the end mark and the checks
  BufferWriter out(30720, 0);
  // The first aircraft already fails. The second is there so that a reader that carried on after
  // the failure would have something to work on.
  for (int32_t n = 0; n < 2; ++n) {  // two aircraft before any stop point
    WriteLongToStream(&out.writer, u"ObjectType", kStructIdAirportStandAircraft);
    WriteShortToStream(&out.writer, u"DrawFlags", 0);
    WriteLongToStream(&out.writer, u"NoseWheelOffsetFromStopPoint", 0);
    for (const char16_t* key : {u"Name", u"Notes", u"Source"}) WriteSCharToStream(&out.writer, key, nullptr);
    // Ten zeros for the five door slots and the five docked slots. The binary record holds values
    // without their keys, so one name can serve for both.
    for (int32_t i = 0; i < 10; ++i) WriteShortToStream(&out.writer, u"Door", 0);
  }
  WriteLongToStream(&out.writer, u"ObjectType", 0);
  for (const int32_t check : {11235, 81321, 3455, 89144}) WriteLongToStream(&out.writer, u"Check", check);
  const std::vector<uint8_t>& items = out.Finish();
  bytes.insert(bytes.end(), items.begin(), items.end());

  testing_support::EventLogCapture log;
  // Refuses centre lines and nothing else. The record itself holds none, so the allocation that
  // fails is the one the reader makes to have somewhere to hang the aircraft. The hook is taken
  // out again before the checks.
  SetAllocationFailureHook([](int32_t structId, int32_t) { return structId == kStructIdAirportStandCentreLine; });
  int32_t status = 0;
  AirportStand* read = ReadBinary(bytes, &status);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read->CentreLines.Head, nullptr);
  EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
}

// Finds a run of bytes in a record.
size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& run) {
  // Adding the length on the left avoids an unsigned subtraction, which would wrap round when the
  // run is longer than the record. The first match wins, so a marker has to be unlikely to occur
  // earlier by chance.
  for (size_t i = 0; i + run.size() <= bytes.size(); ++i)
    if (std::equal(run.begin(), run.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) return i;
  return std::string::npos;
}

TEST_F(AirportStandFilingTest, CountsBeyondWhatARecordHoldsAreRefused) {
  AirportStand* stand = FullStand();
  auto* bridge = static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head);
  // A width of four equal bytes can be found in the binary record, and the box section count is
  // filed directly after it.
  static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head)->TunnelWidth = 0x5A5A5A5A;
  const std::vector<uint8_t> bytes = Binary(stand);
  struct Case {
    const char* name;
    std::vector<uint8_t> marker;  // what precedes the count
    size_t offset;                // of the count after the marker
    std::vector<uint8_t> count;
  };
  // The offset is counted from the start of the marker. In the first two cases the count follows
  // the four marker bytes. In the last the marker is the outline's type, 0x0597 or 1431, and its
  // count of 3, so offset 4 skips the type and overwrites the count itself with -1.
  const Case cases[] = {
      {"five box sections", {0x5A, 0x5A, 0x5A, 0x5A}, 4, {5, 0, 0, 0}},
      {"a negative box count", {0x5A, 0x5A, 0x5A, 0x5A}, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a negative vertex count", {0x97, 0x05, 0, 0, 3, 0}, 4, {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = bytes;
    const size_t at = Find(damaged, c.marker);
    ASSERT_NE(at, std::string::npos);
    std::copy(c.count.begin(), c.count.end(), damaged.begin() + static_cast<std::ptrdiff_t>(at + c.offset));
    int32_t status = 0;
    ReadBinary(damaged, &status);
    EXPECT_EQ(status, -1);
  }
  // Seventeen pose slots.
  stream_test::RawBytes seventeen;
  // The count alone is enough: it has to be refused before any slot is read, since the array
  // passed in has no seventeenth entry to fill.
  seventeen.Short(17);
  BoardingBridgeLegPose slots[kBoardingBridgePoseSlots] = {};
  ByteReader in(seventeen.bytes, kCurrentDataVersion);
  EXPECT_EQ(ReadPoseListFromStream(&in.reader, u"Poses", slots), -1);
}

// ---------------------------------------------------------------------------
// Libraries

class BridgeLibraryFilingTest : public StandTest {
 protected:
  void TearDown() override {
    // Takes each pointer by reference so that the function gets the address of the entry in the
    // list. The libraries go before the base fixture is torn down.
    for (BoardingBridgeLibraryFile*& file : files_) DropBoardingBridgeLibraryFile(&file);
    files_.clear();
    StandTest::TearDown();
  }
  // Registers the library for TearDown, so tests can create as many as they need and must not drop
  // them themselves.
  BoardingBridgeLibraryFile* NewFile(const char16_t* name = nullptr) {
    BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(nullptr, name);
    files_.push_back(file);
    return file;
  }
  // A library with a group, a definition in it and one at the top, and its
  // two users.
  BoardingBridgeLibraryFile* FullLibrary() {
    // Group, definition in the group and definition at the top are created in this order, and each
    // takes an ID from the library's counter. One leg is plain and one a named cab leg, so both
    // kinds pass through the filing.
    BoardingBridgeLibraryFile* file = NewFile(u"Bridges");
    CopyTosChar(kFile, __LINE__, &file->Version, u"2.1");
    CopyTosChar(kFile, __LINE__, &file->Description, u"Test bridges");
    file->LibraryType = 4;
    auto* group = NewBoardingBridgeLibraryGroup(file, nullptr, u"Apron");
    group->IsNotes = 1;
    CopyTosChar(kFile, __LINE__, &group->GUID, u"{G}");
    auto* inGroup = NewBoardingBridgeDefinition(file, group, nullptr, nullptr);
    CopyTosChar(kFile, __LINE__, &inGroup->Name, u"Two legs");
    NewBoardingBridgeLeg(inGroup)->ParkedLength = Metres(4);
    auto* cab = NewBoardingBridgeLeg(inGroup);
    cab->Flags = kLegCabBuffer;
    CopyTosChar(kFile, __LINE__, &cab->BufferName, u"Cab");
    auto* top = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
    CopyTosChar(kFile, __LINE__, &top->WebSite, u"example.org");
    return file;
  }
  // Prints a node and then its children, indented by one space for each level, so the shape of the
  // tree is part of the comparison. The library itself can be passed as the root. IDs and parent
  // IDs are printed as filed, which means a reader that numbered the nodes anew would fail.
  static std::string Tree(const BoardingBridgeTreeNode* node, int depth = 0) {
    std::ostringstream out;
    out << std::string(static_cast<size_t>(depth), ' ') << node->Header.StructID << " " << node->ID << " "
        << node->ParentID << " " << Of(node->Name) << " " << Of(node->Notes) << " " << Of(node->Source) << " "
        << Of(node->Description) << " " << Of(node->WebSite) << " " << Of(node->PictureFilename) << " "
        << Of(node->GUID) << "\n";
    // The StructID in the header tells which derived record a node is, and it has to be tested
    // before the cast.
    if (node->Header.StructID == kStructIdBoardingBridgeDefinition)
      DumpDefinition(out, *static_cast<const BoardingBridgeDefinition*>(node));
    if (node->Header.StructID == kStructIdBoardingBridgeLibraryGroup)
      out << " notes " << static_cast<int>(static_cast<const BoardingBridgeLibraryGroup*>(node)->IsNotes) << "\n";
    for (const BoardingBridgeTreeNode* child = node->FirstChild; child; child = child->NextSibling)
      out << Tree(child, depth + 1);
    return out.str();
  }
  static std::string Users(const BoardingBridgeLibraryFile* file) {
    std::ostringstream out;
    for (const void* item = file->Users.Head; item; item = HeaderOf(item)->Next) {
      const auto* user = static_cast<const User*>(item);
      out << user->General.ID << " " << Of(user->General.Name) << " " << user->AccessLevel << "\n";
    }
    return out.str();
  }
  std::vector<BoardingBridgeLibraryFile*> files_;
};

TEST_F(BridgeLibraryFilingTest, ALibraryRoundTripsItsTreeIdsAndCounters) {
  BoardingBridgeLibraryFile* file = FullLibrary();
  const std::string tree = Tree(file);
  const std::string users = Users(file);
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "binary");
    BoardingBridgeLibraryFile* read = NewFile();
    if (json) {
      JsonWriter out;
      ASSERT_EQ(WriteBoardingBridgeLibraryDetailsToStream(&out.writer, u"PBBFile", file), 1);
      JsonReader in(out.writer.Document, 0);
      // In JSON the body lies inside an object named PBBFile, which the reader has to enter first.
      // The binary form has no such level, so the other branch reads at once.
      EnterStreamObject(&in.reader, u"PBBFile");
      EXPECT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, read), 1);
    } else {
      BufferWriter out(30720, 0);
      ASSERT_EQ(WriteBoardingBridgeLibraryDetailsToStream(&out.writer, u"PBBFile", file), 1);
      ByteReader in(out.Finish(), 0, 100);
      EXPECT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, read), 1);
    }
    EXPECT_EQ(Tree(read), tree);
    EXPECT_EQ(Users(read), users);
    EXPECT_EQ(Text(read->Version), u"2.1");
    EXPECT_EQ(read->LibraryType, 4);
    EXPECT_EQ(read->AccessLevel, 1);
    EXPECT_EQ(read->CurrentIDCounter, file->CurrentIDCounter);
    // Right after reading, nothing has been added, so the saved counter equals the current one.
    // The next check looks at the source: writing must bring its saved counter up to date too.
    EXPECT_EQ(read->SavedIDCounter, read->CurrentIDCounter);
    EXPECT_EQ(file->SavedIDCounter, file->CurrentIDCounter);
  }
}

TEST_F(BridgeLibraryFilingTest, TheCounterGoesOnFromTheLargestIdRead) {
  BoardingBridgeLibraryFile* file = FullLibrary();
  // Sets the ID behind the counter's back, so the library's own counter stays lower. The 40
  // expected after reading can then come only from the largest ID in the tree, and the next new
  // group gets 41 and cannot clash with it.
  static_cast<BoardingBridgeTreeNode*>(file->Items.Tail)->ID = 40;
  BufferWriter out(30720, 0);
  ASSERT_EQ(WriteBoardingBridgeLibraryDetailsToStream(&out.writer, u"PBBFile", file), 1);
  BoardingBridgeLibraryFile* read = NewFile();
  ByteReader in(out.Finish(), 0);
  ASSERT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, read), 1);
  EXPECT_EQ(read->CurrentIDCounter, 40);
  EXPECT_EQ(read->SavedIDCounter, 40);
  EXPECT_EQ(NewBoardingBridgeLibraryGroup(read, nullptr, nullptr)->ID, 41);
}

// A definition record of an older version, as that version filed it.
std::vector<uint8_t> OlderDefinition(int32_t version) {
  stream_test::RawBytes bytes;
  // The record opens differently on the two sides of version 160001: the older form starts with
  // its own version number and two more texts, and has one more number at the end of the block.
  if (version < 160001)
    bytes.Long(version).Text("").Text("").Text("Host").Long(version / 100).Long(0).Long(0);
  else
    bytes.Text("Host").Long(version / 100).Long(0);
  bytes.Long(0).Long(5).Text("Old bridge").Text("Maker").Text("Notes");
  // The description, web site and picture are filed from version 180133 on, the GUID from 150051
  // on. The two limits are independent, so a record can hold the GUID without the other three.
  if (version > 180132) bytes.Text("Described").Text("example.org").Text("bridge.png");
  if (version >= 150051) bytes.Text("{OLD}");
  bytes.Long(0);                                      // no editing unit
  // Six values from 100 to 600. The last is the length of the park zone, which the test expects to
  // read as 600; a reader off by one value would find another number there.
  for (int32_t i = 1; i <= 6; ++i) bytes.Long(i * 100);
  bytes.Long(kStructIdBoardingBridgeLeg);
  // The value at index 6 is the number of box sections and must be 0, because a larger number
  // would make the reader expect sections after these values.
  for (int32_t i = 0; i < 22; ++i) bytes.Long(i == 6 ? 0 : i);  // no box sections
  for (int32_t i = 0; i < 3; ++i) bytes.Long(0);                // three limits, no level
  // A type of 0 closes the list of legs, in the same way as an ObjectType of 0 closes the items of
  // a stand.
  return bytes.Long(0).bytes;
}

TEST_F(BridgeLibraryFilingTest, OlderDefinitionsLackTheirLaterTexts) {
  struct Case {
    int32_t version;
    const char16_t* description;
    bool filedGuid;
  };
  BoardingBridgeLibraryFile* file = NewFile();
  // The versions sit on both sides of the two limits: 180133 and 180132 for the three texts,
  // 150051 and 150050 for the GUID.
  for (const Case& c : {Case{180133, u"Described", true}, Case{180132, u"", true}, Case{150051, u"", true},
                        Case{150050, u"", false}}) {
    SCOPED_TRACE(c.version);
    ByteReader in(OlderDefinition(c.version), c.version);
    BoardingBridgeDefinition* read = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
    ASSERT_EQ(ReadBoardingBridgeDefinitionFromStream(&in.reader, u"BoardingBridgeDefinition", read), 1);
    // Nothing may be left over. A text wrongly expected or skipped for a version would move the
    // values after it, and the end of the record would no longer be met exactly.
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(Text(read->Name), u"Old bridge");
    EXPECT_EQ(Text(read->Description), c.description);
    EXPECT_EQ(Text(read->WebSite).empty(), std::u16string(c.description).empty());
    EXPECT_EQ(Text(read->PictureFilename).empty(), std::u16string(c.description).empty());
    EXPECT_EQ(Text(read->GUID) == u"{OLD}", c.filedGuid);
    // The definition has a GUID even when the record files none; it is then a different one from
    // {OLD}, so the line above can tell the two apart.
    EXPECT_GT(sCharLen(read->GUID), 0);
    EXPECT_EQ(read->ParkZoneLength, 600);
    EXPECT_EQ(CountLListElements(&read->Legs), 1);
  }
}

TEST_F(BridgeLibraryFilingTest, TheFormerMakersUserReadsAsTheMakers) {
  BoardingBridgeLibraryFile* file = NewFile();
  auto* user = static_cast<User*>(file->Users.Tail);
  // The mixed case is deliberate input: the name has to be recognised however its letters are
  // written. The test changes the last of the library's users.
  CopyTosChar(kFile, __LINE__, &user->General.Name, u"corVALD");
  // Set explicitly so that the check at the end has a known value to compare with after the name
  // has been replaced.
  user->AccessLevel = 1;
  BufferWriter out(30720, 0);
  ASSERT_EQ(WriteBoardingBridgeLibraryDetailsToStream(&out.writer, u"PBBFile", file), 1);
  BoardingBridgeLibraryFile* read = NewFile();
  ByteReader in(out.Finish(), 0);
  ASSERT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, read), 1);
  EXPECT_EQ(Text(static_cast<User*>(read->Users.Tail)->General.Name), u"BRDL");
  // Nothing but the name: the user keeps the access it had.
  EXPECT_EQ(static_cast<User*>(read->Users.Tail)->AccessLevel, 1);
}

// Stands in for the reader's callback for long values: it reports missing rights at one key and
// passes the others on to the JSON reader, so the refusal comes in the middle of an otherwise
// valid body.
int32_t SkippedAtLibraryType(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  if (std::u16string(key) == u"LibraryType") return kStatusNoRights;
  return JsonReadStreamLong(reader, key, value);
}

TEST_F(BridgeLibraryFilingTest, VersionsAndRightsTheBodyRefuses) {
  struct Case {
    int32_t version;
    int32_t status;
    const char16_t* message;
  };
  // Version 190011 is one above the 190010 that stands are written with and gets a status of its
  // own, -16. The two very old ones count as ordinary failures with -1.
  for (const Case& c : {Case{190011, -16, u"newer version"}, Case{299, -1, u"beta release"},
                        Case{10, -1, u"beta release"}}) {
    SCOPED_TRACE(c.version);
    // The captured text would otherwise carry over, and the third case could pass on the message
    // of the second, which is the same.
    CommandLineCapture().clear();
    stream_test::RawBytes bytes;
    // The stream ends after the version, so the refusal has to come from the number itself, before
    // any of the body is read.
    bytes.Long(c.version);
    ByteReader in(bytes.bytes, 0);
    BoardingBridgeLibraryFile* read = NewFile();
    EXPECT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, read), c.status);
    EXPECT_NE(CommandLineCapture().find(c.message), std::u16string::npos) << std::string(
        CommandLineCapture().begin(), CommandLineCapture().end());
  }

  testing_support::EventLogCapture log;
  JsonWriter out;
  ASSERT_EQ(WriteBoardingBridgeLibraryDetailsToStream(&out.writer, u"PBBFile", FullLibrary()), 1);
  JsonReader in(out.writer.Document, 0);
  // Replaces the callback before anything is read; the other callbacks of the JSON reader stay as
  // they were.
  in.reader.LongCallback = SkippedAtLibraryType;
  EnterStreamObject(&in.reader, u"PBBFile");
  // The lack of rights must come back as its own status, -15, and be logged as skipped data.
  // Turning it into the general -1 would report an intact library as corrupt.
  EXPECT_EQ(ReadBoardingBridgeLibraryDetailsFromStream(&in.reader, u"StandardDetails", 0, NewFile()), -15);
  EXPECT_NE(log.Text().find("Data skipped"), std::string::npos);
  EXPECT_EQ(log.Text().find("Data is corrupt"), std::string::npos);
}

}  // namespace
