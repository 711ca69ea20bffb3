// Junction standard files through the typed streams: a file with groups,
// standards of both kinds and users comes back the same through the binary
// and the JSON backends; the data versions, the trailer, the users' names
// and passwords, and the bounds on what a stream may declare.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFiles.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "tests/db/StreamTestSupport.h"

namespace {
namespace db_junction_standard_filing_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::EventLogCapture;
using testing_support::U8;

namespace {

// Goes with __LINE__ into each allocation and text copy made here, so both are passed as a pair.
constexpr char kFile[] = "JunctionStandardFilingTest";

// Takes the address of the text pointer, since the copy has to be able to set the pointer itself,
// and a field that is still null can be passed as it is.
void SetText(sChar** text, const char16_t* value) { CopyTosChar(kFile, __LINE__, text, value); }
std::u16string Text(const sChar* text) { return sCharString(text); }

// Where two bodies first differ, with the bytes around it; empty when they
// are the same.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Stops at the first unequal byte or at the end of the shorter body, so a body that is a mere
  // prefix of the other differs at its own length: 100 bytes against 120 gives 100.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Both ends reached together is the one case of equality; equal bytes with different lengths
  // fall through to the report.
  if (at == a.size() && at == b.size()) return "";
  std::string text = "at " + std::to_string(at) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ":";
  // The window starts 24 bytes before the difference and ends 23 after it. Near the start it
  // begins at 0, because at - 24 would wrap round in an unsigned size_t.
  for (size_t i = at >= 24 ? at - 24 : 0; i < at + 24; ++i) {
    text += " " + (i < a.size() ? std::to_string(a[i]) : std::string("-")) + "/" +
            (i < b.size() ? std::to_string(b[i]) : std::string("-"));
    // The bar follows the last equal pair, so the pair right after it is the first that differs. A
    // difference at byte 0 prints no bar.
    if (i + 1 == at) text += " |";
  }
  return text;
}

// Collects a list's records in list order by following each header's Next. The cast from void*
// checks nothing: the caller must name the type the list really holds, or a common leading part of
// it as JunctionStandardTreeItem is. The pointers still belong to the list and die with its file.
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> records;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) records.push_back(static_cast<T*>(item));
  return records;
}

// Every value of a standard's sub-records made distinct, then brought into
// the shape a read gives them (flags of one bit, the island's derived
// values), so that a read changes nothing.
void FillValues(JunctionStandard* s, int32_t seed) {
  // Everything from Island to the end of the record is overwritten as plain 32-bit numbers. This
  // works only while that stretch holds no pointer, text or list; such a member has to stand
  // before Island, as Name does, which is set before the fill and survives it.
  auto* begin = reinterpret_cast<uint8_t*>(&s->Island);
  auto* end = reinterpret_cast<uint8_t*>(s) + sizeof(JunctionStandard);
  // Below 8 m (and 8000 degrees or percent), where the single-precision
  // numbers of a JSON document hold a value to the micrometre.
  int32_t v = seed;
  // The bound is on the whole word, so a tail shorter than four bytes is left as it was and
  // nothing past the record is touched.
  for (uint8_t* p = begin; p + 4 <= end; p += 4) {
    // From seed 11 the words become 7930, 15849, 23768 and so on. 7919 has no factor in common
    // with 8000000, so no number repeats within 8000000 words, and two fields swapped by a reader
    // or writer show up as a difference.
    v = (v + 7919) % 8000000;
    std::memcpy(p, &v, 4);
  }
  // Speeds in whole km/h, which a JSON document holds exactly.
  int32_t kmh = seed;
  // The counter is captured by reference and runs on from call to call, so neighbouring speeds
  // differ. With seed 11 the first minimum is 12 km/h: 12 x 1000000 / 3.6 rounds to 3333333, in
  // millionths of a metre per second.
  auto speed = [&kmh](DesignStandardsValue& value) {
    for (int32_t* n : {&value.MinValue, &value.MaxValue, &value.DefaultValue})
      *n = static_cast<int32_t>(std::lround(++kmh % 150 * 1000000.0 / 3.6));
  };
  // Angles and percentages in whole units, as a JSON document holds them.
  auto whole = [](DesignStandardsValue& value) {
    // Integer division drops the last three digits, which are the thousandths of a degree or
    // percent: 7930 becomes 7000.
    for (int32_t* n : {&value.MinValue, &value.MaxValue, &value.DefaultValue}) *n = *n / 1000 * 1000;
  };
  for (DesignStandard_JunctionArmCrossing& c : s->Crossings) whole(c.Angle);
  for (DesignStandard_JunctionArmRumbleStrip& r : s->RumbleStrips) whole(r.Angle);
  for (DesignStandard_JunctionArmRumbleStrip& r : s->SpeedStripes) whole(r.Angle);
  DesignStandard_JunctionSurfaceLevels& l = s->SurfaceLevels;
  for (DesignStandardsValue* value :
       {&l.OverallCrossSlope, &l.ApronCrossSlope, &l.ApronToCrownCrossSlope, &l.InterCrownCrossSlope,
        &l.CrownToICDCrossSlope, &l.Grade, &l.CrownToEntrySideCrossSlope, &l.CrownToExitSideCrossSlope})
    whole(*value);
  DesignStandard_JunctionArmSlipLaneElevations& e = s->SlipLaneElevations;
  for (DesignStandardsValue* value : {&e.EntryRegionCrossSlope, &e.EntryCurveCrossSlope, &e.MiddleCurveCrossSlope,
                                      &e.ExitRegionCrossSlope, &e.ExitCurveCrossSlope})
    whole(*value);
  speed(s->Arm.RoadSpeedLimit);
  speed(s->Arm.Entry.SpeedLimit);
  speed(s->Arm.Exit.SpeedLimit);
  DesignStandard_JunctionVehiclePaths& p = s->VehiclePaths;
  for (DesignStandardsValue* value : {&p.EntryTurnSpeed, &p.Turn180Speed, &p.ExitTurnSpeed, &p.Turn270Speed,
                                      &p.Turn90Speed, &p.FastestLineSpeed})
    speed(*value);
  // The fill left large numbers in these one-bit flags, and they would come back as something
  // else. Each is therefore set to 0 or 1 before the file is written.
  s->Arm.UseConstructionRatios = 1;
  s->Arm.ExtendStraightSection = 0;
  for (DesignStandard_JunctionArmSlipLane& lane : s->SlipLanes) {
    lane.Curve.hasSlipLaneIsland = 1;
    // Entry regions get 0 and exit regions 1, so reading one kind in place of the other would be
    // noticed.
    for (DesignStandard_SlipLaneRegion& r : lane.EntryRegions) r.AdjustCurbOffsetWithFlare = 0;
    for (DesignStandard_SlipLaneRegion& r : lane.ExitRegions) r.AdjustCurbOffsetWithFlare = 1;
  }
  // Bit 0x2 says that the default is present. The minimum and maximum have no bit here, so they
  // are cleared, while the default keeps its number from the fill.
  s->FastestLine.Count.ValueBits = 0x2;
  s->FastestLine.Count.MinValue = s->FastestLine.Count.MaxValue = 0;
  // The fill left a lane count that can run into the millions. It has to be a real count before
  // the island's derived values are worked out from it, and nothing may change the island after
  // that call, or those values would no longer fit.
  s->Island.CirculatoryLanes.DefaultValue = 3;
  ApplyJunctionIslandInvariants(&s->Island);
}

DesignStandard_Signage* AddSign(DesignStandard_SignageLocation* location, const char16_t* name, int32_t flags) {
  auto* sign = AllocateRecord<DesignStandard_Signage>(kStructIdDesignStandardSignage, kFile, __LINE__);
  SetText(&sign->Name, name);
  SetText(&sign->BlockName, u"GIVEWAY");
  // The count is taken before the sign is added, so the first sign of a location gets 40 and the
  // next 41.
  sign->ID = 40 + CountLListElements(&location->Signs);
  sign->Flags = flags;
  sign->Width = 0.75;
  // In these braces the value bits come first and the default last; 0x2 with two zeros is a value
  // with a default alone. Lengths are in micrometres, here 2.1 m, and angles in thousandths of a
  // degree.
  sign->MountHeight = {0x2, 0, 0, 2100000};
  sign->Rotation = {0x2, 0, 0, 90000};
  // The sign goes to the end of the list, which owns it from then on; the returned pointer is for
  // further changes only.
  AddToLList(sign, &location->Signs);
  return sign;
}

TableData* AddTable(LinkedList* list, int32_t type, int32_t columns, int32_t rows) {
  TableData* table = NewTableData(type, columns, rows);
  // Every table made here has the same ID, so an equation that refers to its table by ID takes it
  // from the table itself.
  table->TableID = 7;
  table->TableOptions = 0x20;
  SetText(&table->TableName, u"Sight distance");
  for (int32_t c = 0; c < columns; ++c) {
    SetText(&table->Columns[c].Title, c ? u"Distance" : u"Speed");
    table->Columns[c].Width = 20000;
  }
  // Only a table of the equation type gets row labels: "a" for the first row and "b" for all later
  // ones.
  if (type == kTableTypeEquation)
    for (int32_t r = 0; r < rows; ++r) SetText(&table->RowLabels[r], r ? u"b" : u"a");
  // The cells lie row by row, and i / columns is an integer division that gives the row. Each cell
  // holds 10 x row + column: with 2 columns and 3 rows, cell 5 is row 2, column 1, which gives 21.
  double* cells = TableCells(table);
  for (int32_t i = 0; i < columns * rows; ++i) cells[i] = 10.0 * (i / columns) + i % columns;
  AddToLList(table, list);
  return table;
}

// The tests build a file in memory, pass it through a stream and compare what comes back. FullFile
// makes the richest case, and Binary and ReadBinary are the two halves of a binary round trip. A
// file from either FullFile or ReadBinary belongs to the test, which drops it with
// DropJunctionStandardFile.
class JunctionStandardFilingTest : public EngineTest {
 protected:
  // Two groups (one in the other), three standards (the middle one an
  // intersection standard) and three users (one with a password).
  LibraryStandardFile* FullFile() {
    // A new file already has two users; the one added at the end makes the three that the tests
    // count.
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Roundabouts");
    SetText(&file->Notes, u"File notes");
    SetText(&file->WebSite, u"https://example.org");
    // Groups and standards stand in one flat list in the order they are made here, and the tests
    // pick them by that index: Urban 0, Compact 1, Compact 28 at 2, Priority 3, Large 4. The
    // nesting is in their Parent pointers, and a null parent puts the item directly under the
    // file.
    JunctionStandardGroup* top = NewJunctionStandardGroup(file, nullptr, u"Urban");
    JunctionStandardGroup* sub = NewJunctionStandardGroup(file, top, u"Compact");
    SetText(&sub->Notes, u"Group notes");
    sub->IsNotes = 1;
    JunctionStandard* first = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, sub, nullptr, nullptr);
    SetText(&first->Name, u"Compact 28");
    FillValues(first, 11);
    auto* vehicle = AllocateRecord<DesignStandard_DesignVehicle>(kStructIdDesignStandardVehicle, kFile, __LINE__);
    SetText(&vehicle->Name, u"Bus");
    vehicle->TypeID = 3;
    vehicle->OverallWidth = 2550000;
    vehicle->DrawbarLength = 1234000;
    AddToLList(vehicle, &first->DesignVehicles.Vehicles);
    auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kFile,
                                                                    __LINE__);
    SetText(&location->Name, u"Entry");
    location->ID = 30;
    location->SignageConfig.Height = 2.5;
    location->NumberOfPosts = {0x2, 0, 0, 2};
    AddToLList(location, &first->JunctionSignageStandard.Locations);
    AddSign(location, u"Give way", 0);
    DesignStandard_Linage* marking = nullptr;
    NewLinageStandard(&marking, nullptr, kFile, __LINE__);
    SetText(&marking->Name, u"Edge");
    SetText(&marking->Filter, u"*");
    marking->Type = 100;
    marking->ID = 50;
    marking->Percent = {0x2, 0, 0, 2500};
    AddToLList(marking, &first->JunctionLinageStandard.Entries);
    AddTable(&first->TableDataList, 1, 2, 3);
    EquationData* equation = NewEquationData(4);
    SetText(&equation->EquationName, u"Stopping");
    // AddTable links the table into the standard's own list, so it is taken out again at once and
    // hangs from the equation alone. Left in both places, the same record would be reached twice
    // when the file is written or dropped.
    equation->Table = AddTable(&first->TableDataList, kTableTypeEquation, 1, 2);
    RemoveFromList(equation->Table);
    equation->TableID = equation->Table->TableID;
    AddToLList(equation, &first->EquationDataList);
    DesignStandard_Visibility* sight = nullptr;
    NewVisibilityStandard(&sight, kStructIdDesignStandardJunctionVisibility, nullptr, kFile, __LINE__);
    SetText(&sight->Name, u"Forward");
    sight->ID = 60;
    sight->FixedDistance = 70000000;
    sight->Object.FixedHeight = 1050000;
    AddToLList(sight, &first->VisibilityList);

    // This one keeps the values it was made with. Its place between two filled standards matters,
    // since an error in where it ends would spoil the standard after it.
    JunctionStandard* crossing =
        NewJunctionStandard(file, kStructIdJunctionStandardIntersection, top, nullptr, nullptr);
    SetText(&crossing->Name, u"Priority");
    JunctionStandard* last = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    SetText(&last->Name, u"Large");
    FillValues(last, 23);
    SetText(&last->RegionCode, u"GB");

    auto* user = AllocateRecord<User>(kStructIdUser, kFile, __LINE__);
    user->General.ID = 9;
    SetText(&user->General.Name, u"designer");
    SetText(&user->Password, u"s3cret");
    // The text is scrambled in place, so the record never reaches the writer with the password as
    // typed.
    ScrambleUserPassword(user->Password);
    user->AccessLevel = 3;
    // The allocation is given no owner, so the parent is set by hand before the user joins the
    // file's list.
    user->Header.Parent = file;
    AddToLList(user, &file->Users);
    // As a file that was read or saved: its access bits follow its users.
    ValidateJunctionStandardFile(file);
    return file;
  }

  std::vector<uint8_t> Binary(LibraryStandardFile* file) {
    // A failed write is reported without stopping, so the caller still gets whatever bytes were
    // produced, and a comparison after it can fail as well.
    BufferWriter out;
    EXPECT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    return out.Finish();
  }

  // A new file with the body read into it, and the status.
  int32_t ReadBinary(const std::vector<uint8_t>& bytes, LibraryStandardFile** file) {
    *file = NewJunctionStandardFile(nullptr, u"");
    // The caller's pointer is set before the read starts. Whatever the status, there is a file to
    // look into, and the caller has to drop it.
    ByteReader in(bytes, 0);
    return ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, *file);
  }
};

// Writes, reads and writes again, then compares the two bodies. A value that neither side files
// would go unnoticed that way, so the tree, the kinds, some texts and the users are checked on the
// records as well.
TEST_F(JunctionStandardFilingTest, ABinaryFileWrittenAgainAfterReadingIsByteForByteTheSame) {
  LibraryStandardFile* file = FullFile();
  const std::vector<uint8_t> first = Binary(file);
  LibraryStandardFile* back = nullptr;
  ASSERT_EQ(ReadBinary(first, &back), 1);
  EXPECT_EQ(FirstDifference(Binary(back), first), "");

  // The tree and the kinds are those written.
  const auto items = Records<JunctionStandardTreeItem>(back->Items);
  ASSERT_EQ(items.size(), 5u);
  // An item at the top level has the file itself as its parent, not null.
  EXPECT_EQ(items[0]->Parent, back);
  EXPECT_EQ(items[1]->Parent, items[0]);
  EXPECT_EQ(items[2]->Parent, items[1]);
  EXPECT_EQ(items[3]->Header.StructID, kStructIdJunctionStandardIntersection);
  EXPECT_EQ(items[3]->Parent, items[0]);
  // The intersection standard's end marker was taken: the standard after it
  // is whole.
  auto* large = static_cast<JunctionStandard*>(static_cast<void*>(items[4]));
  EXPECT_EQ(Text(large->Name), u"Large");
  EXPECT_EQ(Text(large->RegionCode), u"GB");
  EXPECT_EQ(back->EditState, 1);
  EXPECT_EQ(back->Modified, 0);
  ASSERT_EQ(CountLListElements(&back->Users), 3);
  // The password was filed as a hash, never in clear.
  EXPECT_EQ(std::string(first.begin(), first.end()).find("s3cret"), std::string::npos);
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

// The please-wait indicator, recorded: the titles it was shown with, and
// how often it was taken down.
std::vector<std::u16string> pulseTitles;
// The recorders are plain functions without a state of their own, so what they see goes into these
// globals. They outlive a test, and each round has to empty them first.
int32_t pulseKills = 0;
int32_t RecordPulse(WindowHandle, const char16_t* title, const char16_t*, int32_t, int32_t) {
  // A null title is recorded as an empty one, since a string can't be built from a null pointer;
  // the call is still counted.
  pulseTitles.emplace_back(title ? title : u"");
  return 1;
}
int32_t RecordPulseKill() {
  ++pulseKills;
  return 1;
}

// The recorders take the place of the please-wait functions in Settings, and the same body is then
// read with the setting off and on, and once cut short.
TEST_F(JunctionStandardFilingTest, TheReadPulsesOncePerStandardOrGroupReadWholeOnlyWhenAskedTo) {
  StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordPulse);
  StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordPulseKill);
  LibraryStandardFile* file = FullFile();
  const std::vector<uint8_t> body = Binary(file);
  for (const int32_t pulse : {0, 1}) {
    pulseTitles.clear();
    pulseKills = 0;
    Settings->StandardsReadPulse = pulse;
    LibraryStandardFile* back = nullptr;
    ASSERT_EQ(ReadBinary(body, &back), 1);
    // Two groups and three standards, each titled with the file's name.
    EXPECT_EQ(pulseTitles, pulse ? std::vector<std::u16string>(5, u"Roundabouts") : std::vector<std::u16string>{})
        << "pulse " << pulse;
    // Each indicator that was put up must have been taken down again, and with the setting off
    // there is neither.
    EXPECT_EQ(pulseKills, static_cast<int32_t>(pulseTitles.size()));
    DropJunctionStandardFile(&back);
  }
  // A read that fails in its first standard pulses for the groups before it
  // only.
  pulseTitles.clear();
  // Half the body ends before the standards are complete. The setting is still 1 from the loop's
  // last round, so the groups read before the break may pulse, but the count must stay below the
  // five of a whole read.
  std::vector<uint8_t> cut(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(body.size() / 2));
  LibraryStandardFile* back = nullptr;
  EXPECT_NE(ReadBinary(cut, &back), 1);
  EXPECT_LT(pulseTitles.size(), 5u);
  DropJunctionStandardFile(&back);
  // Set back to off so that later reads through the same Settings don't pulse.
  Settings->StandardsReadPulse = 0;
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, AJsonFileHoldsTheSameRecordsWithoutMarkersOrTrailer) {
  LibraryStandardFile* file = FullFile();
  JsonWriter out;
  ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
  const std::string text = out.Text();
  // The type markers and the trailer's check members belong to the binary form; in a document the
  // member names do their work.
  EXPECT_EQ(text.find("ObjectType"), std::string::npos);
  EXPECT_EQ(text.find("check["), std::string::npos);
  EXPECT_NE(text.find("\"StandardKind\""), std::string::npos);
  // The spelling of this key is part of the file format. Correcting it on one side only would make
  // the value unreadable.
  EXPECT_NE(text.find("\"EntryTranstionDistance\""), std::string::npos);
  EXPECT_NE(text.find("\"FiveLaneArrowType4\""), std::string::npos);
  // Every value object carries its marker.
  size_t values = 0;
  size_t markers = 0;
  // Each search starts one character past the last hit, so every occurrence is counted once.
  for (size_t at = text.find("\"ValueBits\""); at != std::string::npos; at = text.find("\"ValueBits\"", at + 1))
    ++values;
  for (size_t at = text.find("\"StructID\""); at != std::string::npos; at = text.find("\"StructID\"", at + 1))
    ++markers;
  // Guards the comparison after it, which would also hold if both counts were 0.
  EXPECT_GT(values, 500u);
  EXPECT_EQ(markers, values);

  const orv::Dom document = JsonReader::Parse(text);
  JsonReader in(document);
  // The reader has to be placed inside the object the writer named before the details can be read
  // from it.
  EnterStreamObject(&in.reader, u"RoundaboutStandards");
  LibraryStandardFile* back = NewJunctionStandardFile(nullptr, u"");
  ASSERT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), 1);
  EXPECT_EQ(back->DataUnits, kUnitSystemMetricKmh);
  // Both files are compared in their binary form, where every stored number counts. They can be
  // equal only because FillValues chose numbers that a document holds exactly.
  EXPECT_EQ(FirstDifference(Binary(back), Binary(file)), "");
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, AJsonFileWithoutStandardKindsReadsItsStandardsAsRoundaboutStandards) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Plain");
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  SetText(&s->Name, u"Compact 28");
  s->Island.CentreIslandDiameter = {0x2, 0, 0, 28000000};
  JsonWriter out;
  ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
  // The standards' array as a document without this writer's kind member
  // holds it.
  std::string text = out.Text();
  // The file has one standard, so exactly one member must be removed. Any other count would mean
  // that the text is not the case under test.
  ASSERT_EQ(stream_test::StripJsonMember(text, "StandardKind"), 1);
  const orv::Dom document = JsonReader::Parse(text);
  JsonReader in(document);
  EnterStreamObject(&in.reader, u"RoundaboutStandards");
  LibraryStandardFile* back = NewJunctionStandardFile(nullptr, u"");
  EXPECT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), 1);
  ASSERT_EQ(CountLListElements(&back->Items), 1);
  const auto* read = static_cast<const JunctionStandard*>(back->Items.Head);
  // With no kind to go by, the reader falls back to the roundabout standard, and the standard's
  // own values must still arrive, such as the 28 m island.
  EXPECT_EQ(read->Header.StructID, kStructIdJunctionStandardRoundabout);
  EXPECT_EQ(read->Type, 20);
  EXPECT_EQ(Text(read->Name), u"Compact 28");
  EXPECT_EQ(read->Island.CentreIslandDiameter.DefaultValue, 28000000);
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, TheDataVersionDecidesWhetherABodyIsRead) {
  LibraryStandardFile* file = FullFile();
  const std::vector<uint8_t> body = Binary(file);
  struct Case {
    const char* name;
    int32_t version;
    int32_t status;
    const char* message;  // printed, or null
    size_t users;         // left in the file
  };
  // A negative number is a beta build's and is read as the version without its sign. Version 0 is
  // accepted too, but ends with two users and not the three in the body. A refused body leaves
  // none, not even the two that a new file starts with.
  const Case cases[] = {
      {"newer", 190011, -16, "newer version", 0},
      {"beta layout", 250, -1, "beta release", 0},
      {"beta build of this version", -190010, 1, nullptr, 3},
      {"no version", 0, 1, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = body;
    // The data version is the first four bytes of the body, so one body serves for all cases.
    std::memcpy(bytes.data(), &c.version, 4);
    // The captured text is shared, so it is emptied for each case; otherwise an earlier refusal
    // would be found again.
    CommandLineCapture().clear();
    LibraryStandardFile* back = nullptr;
    EXPECT_EQ(ReadBinary(bytes, &back), c.status);
    EXPECT_EQ(static_cast<size_t>(CountLListElements(&back->Users)), c.users);
    if (c.status != 1) {
      EXPECT_EQ(back->Items.Head, nullptr);
    }
    const std::string printed = U8(CommandLineCapture());
    if (c.message)
      EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    else
      EXPECT_EQ(printed.find("version"), std::string::npos) << printed;
    DropJunctionStandardFile(&back);
  }
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, AChangedTrailerLeavesTheFileReadButUnvalidated) {
  LibraryStandardFile* file = FullFile();
  // Two standards of one ID: validation would renumber the later one.
  static_cast<JunctionStandard*>(file->Items.Tail)->ID = 3;
  std::vector<uint8_t> bytes = Binary(file);
  // One flipped bit in the trailer, behind the last record: everything before it is still read,
  // and only the check at the end fails.
  bytes[bytes.size() - 8] ^= 0x01;
  // Must exist before the read, whose message it collects.
  EventLogCapture log;
  LibraryStandardFile* back = nullptr;
  EXPECT_EQ(ReadBinary(bytes, &back), -1);
  EXPECT_NE(log.Text().find("Data is truncated"), std::string::npos) << log.Text();
  EXPECT_EQ(CountLListElements(&back->Items), 5);
  // Flag 0x1000 is the sign of validation. It is missing here and present after the intact read
  // below, and in step with it the doubled ID stays 3 here and is changed there.
  EXPECT_EQ(back->Flags & 0x1000, 0);
  EXPECT_EQ(static_cast<JunctionStandard*>(back->Items.Tail)->ID, 3);
  DropJunctionStandardFile(&back);

  // Untouched, the same body is validated.
  ASSERT_EQ(ReadBinary(Binary(file), &back), 1);
  EXPECT_NE(back->Flags & 0x1000, 0);
  EXPECT_NE(static_cast<JunctionStandard*>(back->Items.Tail)->ID, 3);
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, TheMakersFormerNameReadsAsBRDLAndLocksTheFile) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Locked");
  NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  // These are the two users that a new file starts with.
  const auto users = Records<User>(file->Users);
  SetText(&users[0]->General.Name, u"corvald");
  users[1]->AccessLevel = 1;
  LibraryStandardFile* back = nullptr;
  ASSERT_EQ(ReadBinary(Binary(file), &back), 1);
  EXPECT_EQ(Text(Records<User>(back->Users)[0]->General.Name), u"BRDL");
  // 0x100 is in the mask although it is not expected, so the comparison also demands that it is
  // clear.
  EXPECT_EQ(back->Flags & (0x1 | 0x8 | 0x100), 0x1 | 0x8);
  EXPECT_EQ(static_cast<JunctionStandard*>(back->Items.Head)->Flags & 0x1, 0x1);
  DropJunctionStandardFile(&back);
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, SignsMarkedAsNotKeptAreDroppedAndListsReadTheirRows) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Lists");
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kFile,
                                                                  __LINE__);
  AddToLList(location, &s->JunctionSignageStandard.Locations);
  AddSign(location, u"Kept", 0);
  // 0x100000 is the mark that drops a sign. The 0x4 on the next one shows that another flag does
  // not.
  AddSign(location, u"Gone", 0x100000);
  AddSign(location, u"Also kept", 0x4);
  AddTable(&s->TableDataList, kTableTypeEquation, 2, 3);
  AddTable(&s->TableDataList, 1, 2, 3);
  // The value also chooses the backend: 0 runs the binary round trip, anything else a document in
  // those units. The checks after the branch are the same for both.
  for (int32_t units : {0, kUnitSystemMetricKmh}) {
    SCOPED_TRACE(units);
    LibraryStandardFile* back = nullptr;
    std::string text;
    if (units) {
      JsonWriter out(units);
      ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
      text = out.Text();
      const orv::Dom document = JsonReader::Parse(text);
      JsonReader in(document);
      EnterStreamObject(&in.reader, u"RoundaboutStandards");
      back = NewJunctionStandardFile(nullptr, u"");
      ASSERT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), 1);
      // One name per row of the table of type 11, none for the other.
      size_t names = 0;
      for (size_t at = text.find("\"ParamName\""); at != std::string::npos; at = text.find("\"ParamName\"", at + 1))
        ++names;
      EXPECT_EQ(names, 3u);
    } else {
      ASSERT_EQ(ReadBinary(Binary(file), &back), 1);
    }
    auto* read = static_cast<JunctionStandard*>(back->Items.Head);
    ASSERT_EQ(CountLListElements(&read->JunctionSignageStandard.Locations), 1);
    const auto locations = Records<DesignStandard_SignageLocation>(read->JunctionSignageStandard.Locations);
    const auto signs = Records<DesignStandard_Signage>(locations[0]->Signs);
    // The sign in the middle is gone and the other two keep their order.
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(Text(signs[0]->Name), u"Kept");
    EXPECT_EQ(Text(signs[1]->Name), u"Also kept");
    EXPECT_EQ(CountLListElements(&read->DesignVehicles.Vehicles), 0);
    const auto tables = Records<TableData>(read->TableDataList);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(Text(tables[0]->RowLabels[2]), u"b");
    EXPECT_EQ(TableCells(tables[0])[5], 21.0);
    // Filed without an interpolation the table takes the linear one.
    EXPECT_EQ(tables[1]->TableOptions & 0x70, 0x20);
    DropJunctionStandardFile(&back);
  }
  DropJunctionStandardFile(&file);
}

TEST_F(JunctionStandardFilingTest, CountsAndIndexesOutOfBoundsReadNothingBeyondThem) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Bounds");
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  // Index 2 is the last kerb there is. The crossing below is filed correctly in every case and
  // shows whether reading went on after a rejected kerb.
  s->IslandKerbs[2].Radius = {0x2, 0, 0, 5000000};
  s->Crossings[4].Width = {0x2, 0, 0, 3000000};
  AddTable(&s->TableDataList, 1, 2, 3);
  JsonWriter out;
  ASSERT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
  const std::string text = out.Text();

  struct Case {
    const char* name;
    std::string from;
    std::string to;
    int32_t status;
  };
  // The JSON text places each key's value after its key and a colon.
  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string changed = text;
    // Only the first occurrence is replaced, so each pattern must first appear at the place meant:
    // the first index 2 in the text has to be the island kerb's.
    const size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The expectation above does not stop the test, and replacing at npos would throw.
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  // An index past the end loses just its own entry, and the read succeeds. A wrong count fails it:
  // 2 columns x 2000000000 rows is 4000000000 cells, more than an int32 holds, and 2 x 3 cells
  // can't be 5 entries.
  const Case cases[] = {
      {"kerb index 3 of 0-2", "\"Index\": 2", "\"Index\": 3", 1},
      {"a table of two billion rows", "\"TableRows\": 3", "\"TableRows\": 2000000000", -1},
      {"entries that are not columns x rows", "\"Entries\": 6", "\"Entries\": 5", -1},
      {"a negative vehicle count", "\"VehicleCount\": 0", "\"VehicleCount\": -1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const orv::Dom document = JsonReader::Parse(replaced(c.from, c.to));
    JsonReader in(document);
    EnterStreamObject(&in.reader, u"RoundaboutStandards");
    LibraryStandardFile* back = NewJunctionStandardFile(nullptr, u"");
    EXPECT_EQ(ReadJunctionStandardDetailsFromStream(&in.reader, u"StandardDetails", 0, back), c.status);
    if (c.status == 1) {
      auto* read = static_cast<JunctionStandard*>(back->Items.Head);
      // The kerb was filed under index 3, so slot 2 stays without a value, while the crossing that
      // is filed properly arrives.
      EXPECT_EQ(read->IslandKerbs[2].Radius.ValueBits, 0);
      EXPECT_EQ(read->Crossings[4].Width.DefaultValue, 3000000);
    }
    DropJunctionStandardFile(&back);
  }
  DropJunctionStandardFile(&file);
}

}  // namespace

// ---------------------------------------------------------------------------
// Older files, made by the writer set to an older data version (it files the
// layout of that version, as the reader's gates expect it).

namespace {

// ReadAt builds one small standard, files it in an older layout and reads it back. Each test then
// compares versions on both sides of a change.
class LegacyStandardTest : public JunctionStandardFilingTest {
 protected:
  // A roundabout standard whose lanes (two of 4 m) do not fill its filed
  // inscribed diameter of 52 m, with markings of types 100 and 111, an arm
  // without flare or kerb offset, read back from a file of the version.
  JunctionStandard* ReadAt(int32_t version, LibraryStandardFile** back, const char16_t* guid = u"{fixed}",
                           const std::function<void(JunctionStandard*)>& edit = nullptr) {
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Old");
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
    // A known GUID, so that a test can tell a kept one from a new one.
    SetText(&s->GUID, guid);
    auto set = [](DesignStandardsValue& v, int32_t value) { v = {0x2, 0, 0, value}; };
    set(s->Island.InscribedDiameter, 52000000);
    set(s->Island.CentreIslandDiameter, 30000000);
    set(s->Island.ApronWidth, 2000000);
    set(s->Island.CirculatoryLanes, 2);
    set(s->Island.CirculatoryLaneWidth[0], 4000000);
    set(s->Island.CirculatoryLaneWidth[1], 4000000);
    set(s->Arm.Entry.Lanes, 1);
    set(s->Arm.Entry.LaneWidth, 3500000);
    set(s->Arm.Entry.FlareLaneTaperLengthRatio, 7000);
    set(s->SurfaceLevels.CrownToEntrySideCrossSlope, 2500);
    // The IDs become 170, 181 and 75, so a marking made from one of these can be traced to its
    // source by its ID.
    for (int32_t type : {100, 111, 5}) {
      DesignStandard_Linage* marking = nullptr;
      NewLinageStandard(&marking, nullptr, kFile, __LINE__);
      marking->Type = type;
      marking->ID = 70 + type;
      marking->LateralOffset = {0x2, 0, 0, 150000};
      AddToLList(marking, &s->JunctionLinageStandard.Entries);
    }
    // Runs after the common values are set and before the file is written, so it can replace any
    // of them.
    if (edit) edit(s);
    BufferWriter out;
    // The layout is chosen by the positive number. A negative version, a beta build's, is put into
    // the finished bytes further down.
    out.writer.DataVersion = version < 0 ? -version : version;
    EXPECT_EQ(WriteJunctionStandardDetailsToStream(&out.writer, u"RoundaboutStandards", file), 1);
    std::vector<uint8_t> bytes = out.Finish();
    std::memcpy(bytes.data(), &version, 4);
    // The source is gone before the read, so the result can come only from the bytes.
    DropJunctionStandardFile(&file);
    // A check that returns from the function is not possible here, as gtest allows those only in
    // functions returning void. Callers therefore test the returned pointer.
    EXPECT_EQ(ReadBinary(bytes, back), 1);
    // The standard belongs to *back and is valid until the caller drops that file.
    return static_cast<JunctionStandard*>((*back)->Items.Head);  // null when nothing was read
  }
};

// Lists type and name in list order, so one comparison covers the number of markings, their order
// and the names of those added.
std::vector<std::pair<int32_t, std::u16string>> Markings(const JunctionStandard* s) {
  std::vector<std::pair<int32_t, std::u16string>> out;
  for (const void* item = s->JunctionLinageStandard.Entries.Head; item; item = HeaderOf(item)->Next) {
    const auto* e = static_cast<const DesignStandard_Linage*>(item);
    out.emplace_back(e->Type, Text(e->Name));
  }
  return out;
}

TEST_F(LegacyStandardTest, LanesThatMissTheInscribedDiameterAreSpreadOnlyInTheOldestFiles) {
  struct Case {
    int32_t version;
    int32_t laneWidth;
    int32_t inscribed;
  };
  // For 160010 the filed 52 m wins: 52 - 30 - 2 x 2 leaves 18 m for two lanes on both sides, 4.5 m
  // each. For 160014 the lanes win: 30 + 4 + 16 makes the diameter 50 m.
  for (const Case& c : {Case{160010, 4500000, 52000000}, Case{160014, 4000000, 50000000}}) {
    SCOPED_TRACE(c.version);
    LibraryStandardFile* back = nullptr;
    JunctionStandard* s = ReadAt(c.version, &back);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Island.CirculatoryLaneWidth[0].DefaultValue, c.laneWidth);
    EXPECT_EQ(s->Island.CirculatoryLaneWidth[1].DefaultValue, c.laneWidth);
    EXPECT_EQ(s->Island.CirculatoryLaneWidth[2].DefaultValue, 0);
    EXPECT_EQ(s->Island.InscribedDiameter.DefaultValue, c.inscribed);
    DropJunctionStandardFile(&back);
  }
}

TEST_F(LegacyStandardTest, FilesBeforeSlipLaneMarkingsGainThemOncePerSourceEntry) {
  // Type 100 brings a marking of type 230 and type 111 one of type 232, both placed behind the
  // existing ones. Type 5 brings nothing.
  const std::vector<std::pair<int32_t, std::u16string>> old = {{100, u""},
                                                               {111, u""},
                                                               {5, u""},
                                                               {230, u"Slip Lane Entry Marking (Nearside)"},
                                                               {232, u"Slip Lane Entry Separator"}};
  const std::vector<std::pair<int32_t, std::u16string>> current = {{100, u""}, {111, u""}, {5, u""}};
  struct Case {
    int32_t version;
    const std::vector<std::pair<int32_t, std::u16string>>* expected;
  };
  for (const Case& c : {Case{180100, &old}, Case{180140, &current}, Case{-190010, &current}}) {
    SCOPED_TRACE(c.version);
    LibraryStandardFile* back = nullptr;
    JunctionStandard* s = ReadAt(c.version, &back);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Markings(s), *c.expected);
    // Compares the pointers, not the lists: it asks whether this is the case with added markings.
    if (c.expected == &old) {
      // The last marking was made from the one of type 111, so it has that one's ID, 181, and its
      // lateral offset.
      const auto* made = static_cast<DesignStandard_Linage*>(s->JunctionLinageStandard.Entries.Tail);
      EXPECT_EQ(made->ID, 70 + 111);
      EXPECT_EQ(made->LateralOffset.DefaultValue, 150000);
    }
    DropJunctionStandardFile(&back);
  }
}

TEST_F(LegacyStandardTest, FilesBeforeGUIDsGiveTheirStandardsNewOnes) {
  LibraryStandardFile* first = nullptr;
  LibraryStandardFile* second = nullptr;
  // The same content is read twice. Different GUIDs then show that a new one does not follow from
  // the file's content.
  JunctionStandard* one = ReadAt(150000, &first);
  JunctionStandard* two = ReadAt(150000, &second);
  ASSERT_TRUE(one && two);
  const std::u16string a = Text(one->GUID);
  const std::u16string b = Text(two->GUID);
  EXPECT_FALSE(a.empty());
  EXPECT_NE(a, u"{fixed}");
  EXPECT_NE(a, b);
  DropJunctionStandardFile(&first);
  DropJunctionStandardFile(&second);
  LibraryStandardFile* kept = nullptr;
  JunctionStandard* three = ReadAt(150051, &kept);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Text(three->GUID), u"{fixed}");
  DropJunctionStandardFile(&kept);
}

TEST_F(LegacyStandardTest, TheFlatArmFormIsCompletedWithTheOlderDefaults) {
  LibraryStandardFile* back = nullptr;
  JunctionStandard* s = ReadAt(180100, &back);
  ASSERT_NE(s, nullptr);
  const DesignStandard_JunctionArm& arm = s->Arm;
  // No flare width: the taper ratio falls back; no kerb offset: so does the
  // kerb taper.
  EXPECT_EQ(arm.Entry.FlareLaneTaperLengthRatio.DefaultValue, 50000);
  // ReadAt files a ratio of 7000, but with no flare width it is replaced by the default, which
  // must also be marked as present.
  EXPECT_EQ(arm.Entry.FlareLaneTaperLengthRatio.ValueBits & 0x2, 0x2);
  EXPECT_EQ(arm.Entry.CurbTaperLengthRatio.DefaultValue, 10000);
  // One lane of 3.5 m gives the entry's width.
  EXPECT_EQ(arm.Entry.Width.DefaultValue, 3500000);
  EXPECT_EQ(arm.ConstructionTriangleWidth.Distance.DefaultValue, 4000000);
  // The ratio checked below comes from this length: 20 / 50 is 0.4, held in thousandths as 400.
  EXPECT_EQ(arm.ConstructionTriangleLength.Distance.DefaultValue, 20000000);
  EXPECT_EQ(arm.ConstructionTriangleStartOffset.Distance.ValueBits, 0);
  EXPECT_EQ(arm.SplitterTargetMode, 1);
  // The ratios follow the distances: 20 m of the 50 m circle that the lanes
  // make.
  EXPECT_EQ(arm.ConstructionTriangleLength.Ratio.DefaultValue, 400);
  DropJunctionStandardFile(&back);
}

// Older data filed a minimum and a maximum beside values that it completes:
// the completed value has its default alone.
TEST_F(LegacyStandardTest, AValueThatOlderDataCompletesHasItsDefaultAlone) {
  // All three numbers are marked as present, so a minimum or maximum left over after the read
  // would show in the bits.
  const DesignStandardsValue filed = {0x2 | 0x4 | 0x8, 1000000, 30000000, 12000000};
  LibraryStandardFile* back = nullptr;
  JunctionStandard* s = ReadAt(160025, &back, u"{fixed}", [&](JunctionStandard* source) {
    source->SlipLanes[0].InnerLaneWidth = filed;
    source->SlipLaneElevations.EntryTranstionDistance = filed;
  });
  ASSERT_NE(s, nullptr);
  // The inner lane takes the width of the outermost circulatory lane (the
  // second of 4 m); the transition distance 10 m.
  EXPECT_EQ(s->SlipLanes[0].InnerLaneWidth.ValueBits, 0x2);
  // The filed default of 12 m is replaced as well, not only the range around it.
  EXPECT_EQ(s->SlipLanes[0].InnerLaneWidth.DefaultValue, 4000000);
  EXPECT_EQ(s->SlipLaneElevations.EntryTranstionDistance.ValueBits, 0x2);
  EXPECT_EQ(s->SlipLaneElevations.EntryTranstionDistance.DefaultValue, 10000000);
  DropJunctionStandardFile(&back);
}

TEST_F(LegacyStandardTest, FilesBeforeSlipLanesAndElevationsGetTheirDefaults) {
  struct Case {
    int32_t version;
    bool slipLanes;
    bool elevations;
  };
  // The slip-lane defaults end between 160010 and 180100, those of the elevations between 180100
  // and 180136, so the middle case has one without the other.
  for (const Case& c : {Case{160010, true, true}, Case{180100, false, true}, Case{180136, false, false}}) {
    SCOPED_TRACE(c.version);
    LibraryStandardFile* back = nullptr;
    JunctionStandard* s = ReadAt(c.version, &back);
    ASSERT_NE(s, nullptr);
    for (const DesignStandard_JunctionArmSlipLane& lane : s->SlipLanes) {
      // Compares two truth values: both lane numbers are 1 exactly where the defaults are
      // expected.
      EXPECT_EQ(lane.EntryNewLaneNumber == 1 && lane.ExitNewLaneNumber == 1, c.slipLanes);
      EXPECT_EQ(lane.EntryRegions[2].RegionLength.DefaultValue, c.slipLanes ? 80000000 : 0);
      EXPECT_EQ(lane.ExitRegions[0].RegionLength.DefaultValue, c.slipLanes ? 70000000 : 0);
      EXPECT_EQ(lane.ExitRegions[1].GapLength.DefaultValue, c.slipLanes ? 50000000 : 0);
    }
    EXPECT_EQ((s->Options & 0x40000000) != 0, c.slipLanes);
    const DesignStandard_JunctionArmSlipLaneElevations& e = s->SlipLaneElevations;
    EXPECT_EQ(e.EntryTranstionDistance.DefaultValue, c.elevations ? 10000000 : 0);
    // The offset is negative, 10 m the other way, so its sign matters as much as its size.
    EXPECT_EQ(e.ExitElevationAdjustmentOffset.DefaultValue, c.elevations ? -10000000 : 0);
    EXPECT_EQ(e.EntryRegionCrossSlope.DefaultValue, c.elevations ? 2500 : 0);
    DropJunctionStandardFile(&back);
  }
}

}  // namespace

}  // namespace db_junction_standard_filing_test
}  // namespace
