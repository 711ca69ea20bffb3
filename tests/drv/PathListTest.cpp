// The listing of a path on the command line and the step dump to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "Slots.h"
#include "Status.h"
#include "clay/CLAY_Text.h"
#include "drv/DRV_PathList.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

std::vector<std::u16string> Lines(const std::u16string& text, const std::u16string& end) {
  std::vector<std::u16string> out;
  size_t from = 0;
  for (size_t at = text.find(end); at != std::u16string::npos; at = text.find(end, from)) {
    out.push_back(text.substr(from, at - from));
    from = at + end.size();
  }
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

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
    EXPECT_EQ(CalculateSectionSteps(path, section, 0), 1);
    return path;
  }
  std::u16string Dump(PathHeader* path, int32_t tab) {
    const std::filesystem::path file = root_.path() / "dump.csv";
    EXPECT_EQ(PathDump(path, testing_support::U16(file.string()).c_str(), tab), 1);
    return testing_support::U16(testing_support::ReadBytes(file));
  }
};

TEST_F(PathListTest, ListingRowsAreRightAlignedLabelsAndValues) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  struct Case {
    const char* Name;
    const char16_t* Title;
    const char16_t* Comment;
    size_t Rows;
  };
  for (const Case& c : {Case{"no title or comment", nullptr, nullptr, 7}, Case{"both", u"East gate", u"%s %n", 9}}) {
    SCOPED_TRACE(c.Name);
    if (c.Title) PathCommand(path, '4', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Title));
    if (c.Comment) PathCommand(path, '5', 0, 0, 0, 0, 0, const_cast<char16_t*>(c.Comment));
    testing_support::CommandLineCapture().clear();
    EXPECT_EQ(ListPathEntry(path), 1);
    const std::vector<std::u16string> rows = Lines(testing_support::CommandLineCapture(), u"\n");
    ASSERT_EQ(rows.size(), c.Rows);
    for (const std::u16string& row : rows) {
      ASSERT_GT(row.size(), 35u);
      EXPECT_EQ(row[34], u' ');
      EXPECT_NE(row[33], u' ');
    }
    EXPECT_EQ(rows.front(), std::u16string(34 - 12, u' ') + u"Path Number: " + DecimalText(path->HostData.ID));
    if (c.Comment) {
      EXPECT_EQ(rows[3].substr(35), c.Comment);
    }
    double length = 0;
    for (const PathSection* s = FirstSection(path); s; s = NextSection(s)) length += s->TotalLengthInDU;
    char text[64];
    std::snprintf(text, sizeof text, "%fm", length / path->HostData.UnitToDUFactor);
    EXPECT_EQ(rows[c.Rows - 2], std::u16string(34 - 12, u' ') + u"Path Length: " + testing_support::U16(text));
    EXPECT_NE(rows.back().find(u"Path Status:"), std::u16string::npos);
  }
}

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
    ASSERT_EQ(lines.size(), static_cast<size_t>(Count(path->Points)) + 1);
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
    std::snprintf(expected, sizeof expected, "%f", second->PhysicalSteeringAngle / std::fabs(lock) * 100);
    EXPECT_EQ(row[8], testing_support::U16(expected));
    EXPECT_EQ(row[9], u"Forward");
    if (c.TwoUnits) {
      const UnitLocation* l = UnitLocationsOf(second);
      std::snprintf(expected, sizeof expected, "%f", modAngle(l[1].Angle - l[0].Angle) * 180 / kPi);
      EXPECT_EQ(row[16], testing_support::U16(expected));
    }
  }
}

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
  ASSERT_EQ(lines.size(), 2u);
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
  EXPECT_EQ(values, (std::vector<std::u16string>{testing_support::U16(angle), u"-101.500000", u"37.250000",
                                                 u"2.125000"}));
}

TEST_F(PathListTest, DumpReplacesTheFileWholeOrLeavesItAlone) {
  PathHeader* path = Driven(AddRigidTruck(library_).Vehicle);
  const std::filesystem::path file = root_.path() / "dump.csv";
  {
    std::ofstream old(file, std::ios::binary);
    old << std::string(100000, 'z');
  }
  EXPECT_EQ(PathDump(path, testing_support::U16(file.string()).c_str(), 0), 1);
  const std::string written = testing_support::ReadBytes(file);
  EXPECT_EQ(written.find('z'), std::string::npos);
  EXPECT_EQ(written.rfind("Step Number", 0), 0u);

  const std::filesystem::path missing = root_.path() / "no such folder" / "dump.csv";
  EXPECT_EQ(PathDump(path, testing_support::U16(missing.string()).c_str(), 0), kStatusCannotOpen);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

}  // namespace
