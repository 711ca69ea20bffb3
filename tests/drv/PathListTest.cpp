// The listing of a path on the command line and the step dump to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "PathTestSupport.h"
#include "Slots.h"
#include "Status.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "drv/DRV_PathList.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// Cuts the text at each terminator and drops the terminator. "a\nb\n" and "a\nb" both give two
// lines, "a\n\n" gives "a" and an empty line, and empty text gives none. The terminator must not
// be empty, as the search would then never move forward.
std::vector<std::u16string> Lines(const std::u16string& text, const std::u16string& end) {
  std::vector<std::u16string> out;
  size_t from = 0;
  for (size_t at = text.find(end); at != std::u16string::npos; at = text.find(end, from)) {
    out.push_back(text.substr(from, at - from));
    from = at + end.size();
  }
  // A last line without a terminator is still kept, so a line count alone does not show that the
  // text ends properly; DumpHeaderAndColumns tests the ending for itself.
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

// Unlike Lines, this keeps the piece after the last separator even when it is empty, so n
// separators give n + 1 fields. The column counts in the tests depend on that: an empty last
// column still counts.
std::vector<std::u16string> Split(const std::u16string& line, char16_t separator) {
  std::vector<std::u16string> out;
  size_t from = 0;
  for (size_t at = line.find(separator); at != std::u16string::npos; at = line.find(separator, from)) {
    out.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(line.substr(from));
  return out;
}

// The texts live in a function-local static and so outlast a single test. Whoever reads them must
// clear them first.
std::vector<std::u16string>& ListedStatusLine() {
  static std::vector<std::u16string> shown;
  return shown;
}

// Stands in for the host's status line: the first argument is ignored, each text is recorded in
// order, and 1 is returned. Its signature has to fit the DisplayCADStatus slot that it is stored
// in.
int32_t ShowListedStatus(int32_t, const char16_t* text) {
  // A null text is recorded as an empty string, because a std::u16string must not be built from a
  // null pointer.
  ListedStatusLine().push_back(text ? text : u"");
  return 1;
}

// Fixture that supplies a path with one calculated section and the text of its dump, so that each
// test only changes the values it is about.
class PathListTest : public PathTest {
 protected:
  // A path driven over a length with the given steering (reverse when asked).
  PathHeader* Driven(const ObjectMapEntry* vehicle, int32_t direction = kForwards) {
    PathHeader* path = NewPath(library_, vehicle);
    const sPoint origin{0, 0, 0};
    PositionPathAtPoint(path, &origin, 0);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->Direction = direction;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = 0.1;
    section->RequestedLengthInDU = 5;
    // The helper returns a value, so a fatal ASSERT cannot be used here. A failed calculation is
    // recorded and the path is still handed back.
    EXPECT_EQ(CalculateSectionSteps(path, section, 0), 1);
    return path;
  }
  // Each call writes to the same dump.csv under the test's own folder, so a second dump replaces
  // the first and the returned text is the latest one. The bytes are widened to UTF-16 for
  // comparison with the u"" literals.
  std::u16string Dump(PathHeader* path, int32_t tab) {
    const std::filesystem::path file = root_.path() / "dump.csv";
    EXPECT_EQ(PathDump(path, testing_support::U16(file.string()).c_str(), tab), 1);
    return testing_support::U16(testing_support::ReadBytes(file));
  }
};

// Checks the layout of each row: the label ends at column 33, column 34 is a space and the value
// starts at column 35. Seven rows are listed at least; a title and a comment add one each.
TEST_F(PathListTest, ListingRowsAreRightAlignedLabelsAndValues) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  struct Case {
    const char* Name;
    const char16_t* Title;
    const char16_t* Comment;
    size_t Rows;
  };
  // Both cases share one path, so the case without texts has to run first. The comment "%s %n"
  // must come out exactly as typed, which shows that it is not used as a format string.
  for (const Case& c : {Case{"no title or comment", nullptr, nullptr, 7}, Case{"both", u"East gate", u"%s %n", 9}}) {
    SCOPED_TRACE(c.Name);
    if (c.Title) PathCommand(path, '4', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Title));
    if (c.Comment) PathCommand(path, '5', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Comment));
    testing_support::CommandLineCapture().clear();
    EXPECT_EQ(ListPathEntry(path), 1);
    const std::vector<std::u16string> rows = Lines(testing_support::CommandLineCapture(), u"\n");
    ASSERT_EQ(rows.size(), c.Rows);
    for (const std::u16string& row : rows) {
      // Guards the indexing below and also demands at least one character of value after the label
      // and its space.
      ASSERT_GT(row.size(), 35u);
      EXPECT_EQ(row[34], u' ');
      EXPECT_NE(row[33], u' ');
    }
    // "Path Number:" has 12 characters, so 34 - 12 = 22 spaces bring its colon to column 33.
    EXPECT_EQ(rows.front(), std::u16string(34 - 12, u' ') + u"Path Number: " + DecimalText(path->HostData.ID));
    if (c.Comment) {
      EXPECT_EQ(rows[3].substr(35), c.Comment);
    }
    double length = 0;
    // The expected length is summed over all sections in drawing units and then divided by the
    // unit factor, as the listing has to do.
    for (const PathSection* s = FirstSection(path); s; s = NextSection(s)) length += s->TotalLengthInDU;
    char text[64];
    std::snprintf(text, sizeof text, "%fm", length / path->HostData.UnitToDUFactor);
    // The length is the row before the last: index 5 of 7 rows, or index 7 of 9.
    EXPECT_EQ(rows[c.Rows - 2], std::u16string(34 - 12, u' ') + u"Path Length: " + testing_support::U16(text));
    EXPECT_NE(rows.back().find(u"Path Status:"), std::u16string::npos);
  }
}

// A record whose StructID is not that of a path header is turned away with -1, and so is a null
// pointer.
TEST_F(PathListTest, ListEntryRefusesOtherRecords) {
  PathModel model{};
  model.Header.StructID = kStructIdPathModel;
  EXPECT_EQ(ListPathEntry(&model), -1);
  EXPECT_EQ(ListPathEntry(nullptr), -1);
}

TEST_F(PathListTest, DumpHeaderAndColumns) {
  struct Case {
    const char* Name;
    bool TwoUnits;
    int32_t Tab;
    size_t Columns;
  };
  // Twelve fixed columns come first, then four for unit 1 (angle, X, Y, Z) and five for unit 2,
  // whose articulation angle precedes the same four. That makes 16 columns for one unit and 21 for
  // two.
  const Case cases[] = {
      {"one unit, commas", false, 0, 12 + 4},
      {"two units, tabs", true, 1, 12 + 4 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path =
        Driven(c.TwoUnits ? AddPlainTractorAndTrailer(library_).Vehicle : AddRigidTruck(library_).Vehicle);
    const char16_t separator = c.Tab ? u'\t' : u',';
    const std::u16string text = Dump(path, c.Tab);
    const std::vector<std::u16string> lines = Lines(text, u"\r\n");
    // One header line and one line for each point.
    ASSERT_EQ(lines.size(), static_cast<size_t>(Count(path->Points)) + 1);
    // Lines would accept a last line without its terminator, so the closing line break is checked
    // on the raw text.
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    const std::vector<std::u16string> head = Split(lines[0], separator);
    ASSERT_EQ(head.size(), c.Columns);
    EXPECT_EQ(head[0], u"Step Number");
    EXPECT_EQ(head[11], u"Speed Units");
    EXPECT_EQ(head[12], u"Unit 1 Angle");
    if (c.TwoUnits) {
      const std::vector<std::u16string> tail(head.end() - 5, head.end());
      EXPECT_EQ(tail, (std::vector<std::u16string>{u"Unit 2 Articulation Angle", u"Unit 2 Angle", u"Unit 2 Position X",
                                                   u"Unit 2 Position Y", u"Unit 2 Position Z"}));
    }
    const PathPoint* second = NextPoint(FirstPoint(path));
    const std::vector<std::u16string> row = Split(lines[2], separator);
    ASSERT_EQ(row.size(), c.Columns);
    EXPECT_EQ(row[0], u"2");
    char expected[64];
    // The expected text is made with the same "%f" format, so the fields can be compared as
    // strings with six decimals and no tolerance.
    std::snprintf(expected, sizeof expected, "%f", second->Location[0].x);
    EXPECT_EQ(row[1], testing_support::U16(expected));
    std::snprintf(expected, sizeof expected, "%f", second->PhysicalSteeringAngle * 180 / kPi);
    EXPECT_EQ(row[7], testing_support::U16(expected));
    // The steering limits either way and the share of the limit in use.
    const double lock = second->Model->Modes[kForwards]->MaxLockAngle;
    std::snprintf(expected, sizeof expected, "%f", lock * 180 / kPi);
    EXPECT_EQ(row[5], testing_support::U16(expected));
    std::snprintf(expected, sizeof expected, "%f", -lock * 180 / kPi);
    EXPECT_EQ(row[6], testing_support::U16(expected));
    // The share is taken of the limit's size, so its sign is that of the steering angle alone.
    std::snprintf(expected, sizeof expected, "%f", second->PhysicalSteeringAngle / std::fabs(lock) * 100);
    EXPECT_EQ(row[8], testing_support::U16(expected));
    EXPECT_EQ(row[9], u"Forward");
    if (c.TwoUnits) {
      const UnitLocation* l = UnitLocationsOf(second);
      std::snprintf(expected, sizeof expected, "%f", modAngle(l[1].Angle - l[0].Angle) * 180 / kPi);
      // Column 16 is the first one after the 12 fixed columns and unit 1's four: unit 2's
      // articulation, in degrees.
      EXPECT_EQ(row[16], testing_support::U16(expected));
    }
  }
}

// The speed is set after the path has been driven, on the reverse entry of the last section's
// model, and read back from the last line, whose point belongs to that section.
TEST_F(PathListTest, ReversingPointsShowTheReverseSpeedAndItsUnit) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle, kReverse);
  PathModel* model = LastSection(path)->Model;
  model->Steering[kReverse].SpeedInUnits = 7.5;
  ScalingUnitDetails* kmh = nullptr;
  FindScalingUnitFromID(30, &kmh);
  model->Steering[kReverse].SpeedUnits = kmh;
  const std::vector<std::u16string> lines = Lines(Dump(path, 0), u"\r\n");
  const std::vector<std::u16string> row = Split(lines.back(), u',');
  EXPECT_EQ(row[9], u"Reverse");
  EXPECT_EQ(row[10], u"7.500000");
  char16_t abbreviation[64] = u"";
  // If the unit is not found the expected abbreviation stays empty, matching a model that was
  // given no speed unit.
  if (kmh) GetUnitAbbreviation(kmh, abbreviation, 64);
  EXPECT_EQ(row[11], abbreviation);
}

TEST_F(PathListTest, TwelveUnitLineIsComplete) {
  // Twelve guided modules: each line holds 12 + 4 x 12 + 11 columns.
  std::vector<TramModule> modules(12, TramModule{8000000, {}, TramGuide{true, 6000000, 0}});
  modules[0].Front = TramGuide{true, 0, 0};
  PathHeader* path = NewPath(library_, AddGuidedTram(library_, modules));
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(UnitCountOf(path), 12);
  // The last unit stands apart from the others: its own place and height.
  UnitLocation& twelfth = UnitLocationsOf(FirstPoint(path))[11];
  twelfth.Point = sPoint{-101.5, 37.25, 2.125};
  twelfth.Angle = 0.5;
  const std::vector<std::u16string> lines = Lines(Dump(path, 0), u"\r\n");
  // The path was placed but never driven, so it has a single point: the header and one line.
  ASSERT_EQ(lines.size(), 2u);
  // 12 fixed columns, angle and position for each of 12 units (48), and an articulation for each
  // unit but the first (11): 71 in all. A line cut short by a fixed-size buffer would lose the
  // last of them.
  const size_t columns = 12 + 4 * 12 + 11;
  const std::vector<std::u16string> head = Split(lines[0], u',');
  ASSERT_EQ(head.size(), columns);
  const std::vector<std::u16string> row = Split(lines[1], u',');
  ASSERT_EQ(row.size(), columns);
  // The line ends with unit 12's angle and position, each under its name.
  const std::vector<std::u16string> names(head.end() - 4, head.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Unit 12 Angle", u"Unit 12 Position X", u"Unit 12 Position Y",
                                                u"Unit 12 Position Z"}));
  char angle[64];
  std::snprintf(angle, sizeof angle, "%f", 0.5 * 180 / kPi);
  const std::vector<std::u16string> values(row.end() - 4, row.end());
  // The position values are exact in binary, so their six decimals are known in advance.
  EXPECT_EQ(values, (std::vector<std::u16string>{testing_support::U16(angle), u"-101.500000", u"37.250000",
                                                 u"2.125000"}));
}

// A successful dump leaves nothing of an earlier file behind, and a dump into a folder that does
// not exist reports kStatusCannotOpen and creates neither the folder nor the file.
TEST_F(PathListTest, DumpReplacesTheFileWholeOrLeavesItAlone) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  const std::filesystem::path file = root_.path() / "dump.csv";
  {
    // The old content is 100000 bytes, so that writing over it without truncating would leave a
    // tail of it. The inner block closes the stream, and so flushes it, before the dump opens the
    // same file.
    std::ofstream old(file, std::ios::binary);
    old << std::string(100000, 'z');
  }
  EXPECT_EQ(PathDump(path, testing_support::U16(file.string()).c_str(), 0), 1);
  const std::string written = testing_support::ReadBytes(file);
  // A lower-case z appears in no column title or number of this dump; the titles use a capital Z.
  // Any hit would be old content.
  EXPECT_EQ(written.find('z'), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(written.rfind("Step Number", 0), 0u);

  const std::filesystem::path missing = root_.path() / "no such folder" / "dump.csv";
  EXPECT_EQ(PathDump(path, testing_support::U16(missing.string()).c_str(), 0), kStatusCannotOpen);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

// Every row of a listing of a path of three sections with values set by hand:
// the steps and lengths are summed from the first section to the last, the
// length is divided by the path's unit factor and the status text is rebuilt
// before it is printed.
TEST_F(PathListTest, ListingRowsCarryTheirValuesInOrder) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  // Driven has already made one section; these two bring the count to three.
  ASSERT_NE(CreatePathSection(path, nullptr, nullptr), nullptr);
  ASSERT_NE(CreatePathSection(path, nullptr, nullptr), nullptr);
  const int32_t steps[] = {4, 5, 6};
  const double lengths[] = {1.5, 2.25, 3.0};
  int32_t i = 0;
  for (PathSection* s = FirstSection(path); s; s = NextSection(s), ++i) {
    // Stops before the three-element arrays are read past their end, should the path hold more
    // sections than expected.
    ASSERT_LT(i, 3);
    s->TotalSteps = steps[i];
    s->TotalLengthInDU = lengths[i];
  }
  ASSERT_EQ(i, 3);
  path->HostData.ID = 42;
  // The unit factor 2 and the scale 2.5 differ on purpose of effect: the length row must use the
  // first and the scale row the second.
  path->HostData.UnitToDUFactor = 2;
  path->HostData.DrawingSettings->UnitsPerDrawingUnit = 2.5;
  std::u16string name = u"Depot truck";
  // The length plus one copies the terminating zero as well, since the name is stored in a plain
  // character array.
  std::copy(name.c_str(), name.c_str() + name.size() + 1, path->SpineVehicle->VehicleName);
  PathCommand(path, '4', 0, 0, 0, 0, 0, const_cast<char16_t*>(u"East gate"));
  PathCommand(path, '5', 0, 0, 0, 0, 0, const_cast<char16_t*>(u"x"));
  // A status text that differs from the rebuilt one makes the first listing see a change and send
  // it to the status line.
  CopyTosChar(__FILE__, __LINE__, &path->HostData.StatusText, u"stale");
  ListedStatusLine().clear();
  StoreSlot<slot::DisplayCADStatus>(Settings, ShowListedStatus);

  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(ListPath(path), 1);
  const std::vector<std::u16string> rows = Lines(testing_support::CommandLineCapture(), u"\n");
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], u"                      Path Number: 42");
  EXPECT_EQ(rows[1], u"                          Vehicle: Depot truck");
  EXPECT_EQ(rows[2], u"                       Path Title: East gate");
  EXPECT_EQ(rows[3], u"                     Path Comment: x");
  EXPECT_EQ(rows[4], u"                      Scale: 1DU = 2.500000m");
  EXPECT_EQ(rows[5], u"              Number of Maneuvers: 3");
  EXPECT_EQ(rows[6], u"                 Number of Steps : 15");
  // 1.5 + 2.25 + 3.0 = 6.75 drawing units, and 6.75 / 2 = 3.375.
  EXPECT_EQ(rows[7], u"                      Path Length: 3.375000m");
  const std::u16string status = sCharString(path->HostData.StatusText);
  EXPECT_NE(status, u"stale");
  EXPECT_EQ(status.rfind(u"Fwd: ", 0), 0u);
  EXPECT_EQ(rows[8], u"                      Path Status: " + status);
  // The rebuilt text went to the status line because it changed; a second
  // listing, the host's through the path kind's table, leaves it unchanged
  // and so does not show it again.
  EXPECT_EQ(ListedStatusLine(), std::vector<std::u16string>{status});
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(kStructIdPathHeader);
  ASSERT_NE(kind, nullptr);
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(CallEntityHandler<ListHandlerFn>(kind->ListFunc, path), 1);
  EXPECT_EQ(Lines(testing_support::CommandLineCapture(), u"\n"), rows);
  EXPECT_EQ(ListedStatusLine().size(), 1u);
}

// The title and comment rows appear from one character on.
TEST_F(PathListTest, TitleAndCommentRowsNeedOneCharacter) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  struct Case {
    const char* Name;
    const char16_t* Title;
    const char16_t* Comment;
    std::vector<std::u16string> Labels;  // rows 2 and on, before the scale
  };
  const Case cases[] = {
      {"both empty", u"", u"", {}},
      {"title of one character", u"t", u"", {u"Path Title:"}},
      {"comment of one character", u"", u"c", {u"Path Comment:"}},
      {"both", u"t", u"c", {u"Path Title:", u"Path Comment:"}},
      {"both emptied again", u"", u"", {}},
  };
  // The cases run in order on one path, each replacing the texts of the one before. The last case
  // therefore shows that emptying a title or comment takes its row away again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathCommand(path, '4', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Title));
    PathCommand(path, '5', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Comment));
    testing_support::CommandLineCapture().clear();
    EXPECT_EQ(ListPath(path), 1);
    const std::vector<std::u16string> rows = Lines(testing_support::CommandLineCapture(), u"\n");
    ASSERT_EQ(rows.size(), 7 + c.Labels.size());
    for (size_t k = 0; k < c.Labels.size(); ++k) {
      const std::u16string& label = c.Labels[k];
      // Labels are right-aligned in 34 columns: "Path Title:" has 11 characters and so starts at
      // column 23.
      EXPECT_EQ(rows[2 + k].substr(34 - label.size(), label.size()), label);
    }
    EXPECT_EQ(rows[2 + c.Labels.size()].substr(34 - 12, 12), u"Scale: 1DU =");
  }
}

// A whole header and line of a one-unit vehicle, every figure set by hand.
TEST_F(PathListTest, DumpLineColumnsWorkedOut) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(UnitCountOf(path), 1);
  path->HostData.UnitToDUFactor = 2;
  PathPoint* second = NextPoint(FirstPoint(path));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->Model, nullptr);
  // All figures are set after the path was calculated, since the dump is expected to print them as
  // they now stand.
  second->Location[0] = sPoint{1.5, -2.25, 0.125};
  second->DistanceFromStartofPathInDU = 7;
  second->PhysicalSteeringAngle = -kPi / 8;
  second->Model->Modes[kForwards]->MaxLockAngle = kPi / 4;
  second->Model->Steering[kForwards].SpeedInUnits = 12.5;
  ScalingUnitDetails* kmh = nullptr;
  FindScalingUnitFromID(30, &kmh);
  ASSERT_NE(kmh, nullptr);
  second->Model->Steering[kForwards].SpeedUnits = kmh;
  UnitLocationsOf(second)[0].Angle = kPi / 2;
  UnitLocationsOf(second)[0].Point = sPoint{3, 4, 5};

  const std::vector<std::u16string> lines = Lines(Dump(path, 0), u"\r\n");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            u"Step Number,Position X,Position Y,Position "
            u"Z,Distance,Max Steering Angle,Min Steering Angle,"
            u"Actual Steering Angle,Percentage of Max Steering "
            u"Angle,Direction,Speed,Speed Units,Unit 1 Angle,"
            u"Unit 1 Position X,Unit 1 Position Y,Unit 1 Position Z");
  // The distance 7 is divided by the unit factor 2 to give 3.5, while positions are printed
  // undivided. Angles turn from radians to degrees: a limit of pi/4 is 45, and steering of -pi/8
  // is -22.5, which is -50 percent of it.
  EXPECT_EQ(lines[2],
            u"2,1.500000,-2.250000,0.125000,3.500000,45.000000,-45."
            u"000000,-22.500000,-50.000000,Forward,12.500000,"
            u"km/h,90.000000,3.000000,4.000000,5.000000");
  EXPECT_EQ(Split(lines[1], u',')[0], u"1");
  EXPECT_EQ(Split(lines.back(), u',')[0], DecimalText(Count(path->Points)));

  // A limit stored negative: the columns keep its sign, the share is taken of
  // its size and so keeps the steering's sign.
  second->Model->Modes[kForwards]->MaxLockAngle = -kPi / 4;
  second->PhysicalSteeringAngle = kPi / 16;
  // The limit of -45 appears as the maximum and 45 as the minimum. Steering of 11.25 against a
  // size of 45 gives +25 percent.
  EXPECT_EQ(Lines(Dump(path, 0), u"\r\n")[2],
            u"2,1.500000,-2.250000,0.125000,3.500000,-45.000000,45.000000,11."
            u"250000,25.000000,Forward,12.500000,"
            u"km/h,90.000000,3.000000,4.000000,5.000000");
}

// The articulation of unit 2 is its angle less unit 1's, moved by one whole
// turn when it lies outside a half turn either way (once only).
TEST_F(PathListTest, ArticulationIsBroughtIntoAHalfTurnOnce) {
  PathHeader* path = Driven(AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_EQ(UnitCountOf(path), 2);
  struct Case {
    double First, Second;
    const char16_t* Articulation;
  };
  // A difference of exactly half a turn stays 180. With 0.01 radians more it is 180.572958, which
  // less 360 gives -179.427042. At 3.5 pi, 630 less one turn leaves 270; a full reduction would
  // give -90.
  const Case cases[] = {
      {0.75, 0.25, u"-28.647890"},     {0.25, 0.75, u"28.647890"},      {0, kPi, u"180.000000"},
      {0, kPi + 0.01, u"-179.427042"}, {0, -kPi, u"-180.000000"},       {0, -kPi - 0.01, u"179.427042"},
      {0, 3.5 * kPi, u"270.000000"},   {0, -3.5 * kPi, u"-270.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.First << " " << c.Second);
    UnitLocation* l = UnitLocationsOf(FirstPoint(path));
    l[0].Angle = c.First;
    l[1].Angle = c.Second;
    const std::vector<std::u16string> row = Split(Lines(Dump(path, 0), u"\r\n")[1], u',');
    ASSERT_EQ(row.size(), 21u);
    EXPECT_EQ(row[16], c.Articulation);
  }
}

// The direction of a point comes from its section, or from the first section
// for the path's first point; only 1 means reverse, and the speed and its
// unit are those of the direction shown.
TEST_F(PathListTest, DirectionAndSpeedOfEachPoint) {
  ScalingUnitDetails* kmh = nullptr;
  ScalingUnitDetails* mph = nullptr;
  FindScalingUnitFromID(30, &kmh);
  FindScalingUnitFromID(32, &mph);
  ASSERT_NE(kmh, nullptr);
  ASSERT_NE(mph, nullptr);
  struct Case {
    const char* Name;
    int32_t Direction;
    const char16_t* Shown;
    const char16_t* Speed;
    const char16_t* Unit;
  };
  const Case cases[] = {
      {"reverse", kReverse, u"Reverse", u"7.500000", u"mph"},
      {"forwards", kForwards, u"Forward", u"12.250000", u"km/h"},
      {"any other", 2, u"Forward", u"12.250000", u"km/h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The path is calculated only with a regular direction. The value 2 is put on the section
    // afterwards, so that just the dump meets it.
    PathHeader* path = Driven(AddRigidTruck(library_).Vehicle, c.Direction == kReverse ? kReverse : kForwards);
    LastSection(path)->Direction = c.Direction;
    for (PathModel* model = FirstModel(path); model; model = static_cast<PathModel*>(model->Header.Next)) {
      // Both directions get different speeds and units on every model, so a column taken from the
      // wrong direction shows up.
      model->Steering[kForwards].SpeedInUnits = 12.25;
      model->Steering[kForwards].SpeedUnits = kmh;
      model->Steering[kReverse].SpeedInUnits = 7.5;
      model->Steering[kReverse].SpeedUnits = mph;
    }
    ASSERT_EQ(FirstPoint(path)->Section, nullptr);
    const std::vector<std::u16string> lines = Lines(Dump(path, 0), u"\r\n");
    ASSERT_GE(lines.size(), 3u);
    // The first point, the second and the last: the fallback and the points that have a section
    // are both covered.
    for (size_t k : {size_t{1}, size_t{2}, lines.size() - 1}) {
      const std::vector<std::u16string> row = Split(lines[k], u',');
      ASSERT_EQ(row.size(), 16u) << k;
      EXPECT_EQ(row[9], c.Shown) << k;
      EXPECT_EQ(row[10], c.Speed) << k;
      EXPECT_EQ(row[11], c.Unit) << k;
    }
    Drop(path);
  }
}

// A path with no section at all drives forwards; a point without a model
// has speed 0 and no unit, and no share of a steering limit it lacks.
TEST_F(PathListTest, PointWithoutSectionOrModel) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(FirstSection(path), nullptr);
  ASSERT_NE(FirstPoint(path), nullptr);
  FirstPoint(path)->Model = nullptr;
  // 0.2 radians is 11.459156 degrees. The steering angle is still shown without a model, but its
  // share is 0 because there is no limit to divide by.
  FirstPoint(path)->PhysicalSteeringAngle = 0.2;
  const std::vector<std::u16string> lines = Lines(Dump(path, 1), u"\r\n");
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::u16string> row = Split(lines[1], u'\t');
  ASSERT_EQ(row.size(), 16u);
  EXPECT_EQ(row[5], u"0.000000");
  EXPECT_EQ(row[7], u"11.459156");
  EXPECT_EQ(row[8], u"0.000000");
  EXPECT_EQ(row[9], u"Forward");
  EXPECT_EQ(row[10], u"0.000000");
  // The missing unit leaves an empty field, not a missing one, so the row still has 16 columns.
  EXPECT_EQ(row[11], u"");
}

// Every tab flag but 0 separates by tabs.
TEST_F(PathListTest, TabFlagChoosesTheSeparator) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  for (int32_t tab : {-1, 0, 1, 2}) {
    SCOPED_TRACE(tab);
    const std::u16string text = Dump(path, tab);
    const std::u16string head = Lines(text, u"\r\n")[0];
    // "Step Number", one separator and "Position X" make 11 + 1 + 10 = 22 characters.
    EXPECT_EQ(head.substr(0, 22), tab ? u"Step Number\tPosition X" : u"Step Number,Position X");
    // The other separator may appear nowhere in the file, in titles or in values.
    EXPECT_EQ(text.find(tab ? u',' : u'\t'), std::u16string::npos);
  }
}

// The unit abbreviation of the speed keeps at most eleven characters.
TEST_F(PathListTest, SpeedUnitAbbreviationKeepsElevenCharacters) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  ScalingUnitDetails* kmh = nullptr;
  FindScalingUnitFromID(30, &kmh);
  ASSERT_NE(kmh, nullptr);
  for (PathModel* model = FirstModel(path); model; model = static_cast<PathModel*>(model->Header.Next))
    model->Steering[kForwards].SpeedUnits = kmh;
  const int32_t user = Settings->ActiveSystemSettings.UserUILanguageID;
  struct Case {
    const char16_t* Abbreviation;
    const char16_t* Shown;
  };
  // "kilometre/h" has exactly 11 characters and is kept whole, "kilometres/h" has 12 and loses its
  // last, and "kilometre/" with 10 is untouched.
  const Case cases[] = {
      {u"kilometre/h", u"kilometre/h"},
      {u"kilometres/h", u"kilometres/"},
      {u"kilometre/", u"kilometre/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.Abbreviation));
    // Message 10063 supplies the abbreviation of the km/h unit here, so replacing its text in
    // language 4 controls the length without changing the unit itself.
    const CoreStringRow rows[] = {{10063, c.Abbreviation}};
    SetLanguageMessageRows(4, rows, 1);
    Settings->ActiveSystemSettings.UserUILanguageID = 4;
    const std::vector<std::u16string> row = Split(Lines(Dump(path, 0), u"\r\n")[1], u',');
    // The language and its rows are put back before the ASSERT below, which returns from the test
    // on failure and would otherwise leave them changed for later tests.
    Settings->ActiveSystemSettings.UserUILanguageID = user;
    SetLanguageMessageRows(4, nullptr, 0);
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[11], c.Shown);
  }
}

}  // namespace
