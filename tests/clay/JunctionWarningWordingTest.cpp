// The junction warnings whose wording the product fixes, word for word
// (trailing blanks included), and the shape of the written ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "clay/CLAY_Messages.h"

namespace {
namespace clay_junction_warning_wording_test {

namespace {

// Scans the rows from the start and returns the first match, so of two rows with one id the later
// would go unnoticed. The pointer leads into the table itself, and an id without a row gives null,
// which the callers must check before building a string from it.
const char16_t* RawText(int32_t id) {
  const CoreStringRow* rows = UsEnglishMessageRows();
  for (int32_t i = 0; i < UsEnglishMessageRowCount(); ++i)
    if (rows[i].Id == id) return rows[i].Text;
  return nullptr;
}

// One expected wording. The texts are compared as stored, before anything is filled in, so %1 to
// %4 stand here as plain characters.
struct WordingCase {
  // Becomes the last part of the test's name, where gtest accepts letters, digits and underscores;
  // it must also be unique within the table.
  const char* name;
  int32_t id;
  const char16_t* text;
};

// A row added here becomes a test of its own without further code. Uneven endings belong to the
// expectation: 11118 ends without a full stop while 11121 has one, and 11696 and 11699 end in a
// blank. Tidying them here would make the comparison fail.
const WordingCase kFixedWordings[] = {
    // Fastest line start and end points.
    {"start_point_name", 11116, u"Fastest Line Starting Point"},
    {"start_point_description", 11117,
     u"Checks that the Fastest Line Starting Point is not located beyond the blend point."},
    {"start_point_finding", 11118, u"%4: Fastest Line Starting Point is located beyond the blend point"},
    {"end_point_name", 11119, u"Fastest Line Ending Point"},
    {"end_point_description", 11120,
     u"Checks that the Fastest Line Ending Point is not located beyond the blend point."},
    {"end_point_finding", 11121, u"%4: Fastest Line Ending Point is located beyond the blend point."},
    // Crosswalk crossings that cannot be built.
    {"crossing_entry_name", 11694, u"Crosswalk Entry"},
    {"crossing_entry_description", 11695, u"Checks that the Entry Crossing of the selected arm crosswalk"},
    {"crossing_entry_finding", 11696, u"The Entry Crossing of the selected Crosswalk cannot be constructed. "},
    {"crossing_exit_name", 11697, u"Crosswalk Exit"},
    {"crossing_exit_description", 11698, u"Checks that the Exit Crossing of the selected arm crosswalk"},
    {"crossing_exit_finding", 11699, u"The Exit Crossing of the selected Crosswalk cannot be constructed. "},
    // The refuge of a splitter island crossing.
    {"refuge_finding", 11356, u"The refuge on the splitter island crossing does not face the oncoming traffic."},
    // The entry lane tangential point and the entry flare lane width.
    {"tangential_point_finding", 11223,
     u"%4: The Entry Nearside Radius is too small to correctly determine the Entry Lane Tangential Point"},
    {"flare_width_finding", 11784, u"%4: The %1 Entry Flare Lane Width %3 %2 specified in the Standard."},
    // Curb taper radii that do not fit.
    {"entry_outer_taper", 11599, u"%4: The Entry Curb Taper Outer Radius could not be fitted in the available space."},
    {"entry_inner_taper", 11602, u"%4: The Entry Curb Taper Inner Radius could not be fitted in the available space."},
    {"exit_outer_taper", 11605, u"%4: The Exit Curb Taper Outer Radius could not be fitted in the available space."},
    {"exit_inner_taper", 11608, u"%4: The Exit Curb Taper Inner Radius could not be fitted in the available space."},
    // Sign locations, signs and plates.
    {"post_lateral_offset", 11387, u"%4: The post lateral offset %3 %2 specified in the standard."},
    {"post_longitudinal_offset", 11388, u"%4: The post longitudinal offset %3 %2 specified in the standard."},
    {"post_height", 11389, u"%4: The post height %3 %2 specified in the standard."},
    {"post_rotation", 11390, u"%4: The post rotation %3 %2 specified in the standard."},
    {"number_of_posts", 11391, u"%4: The number of posts %3 %2 specified in the standard."},
    {"post_separation", 11392, u"%4: The post separation distance %3 %2 specified in the standard."},
    {"post_radius", 11393, u"%4: The post radius %3 %2 specified in the standard."},
    {"post_in_roadway", 11394, u"%4: The post is located in the vehicle roadway"},
    {"post_beyond_blend_point", 11114, u"%4: The post is located beyond the blend point"},
    {"post_on_opposite_side", 10755, u"%4: The post appears to be located on the opposite side of the vehicle roadway"},
    {"sign_mounting_height", 11395, u"%4: The sign mounting height %3 %2 specified in the standard."},
    {"sign_mounting_offset", 11396, u"%4: The sign mounting offset %3 %2 specified in the standard."},
    {"sign_rotation", 11001, u"%4: The sign rotation %3 %2 specified in the standard."},
    {"mandatory_sign", 11002, u"%4: Mandatory sign is not visible"},
    {"sign_plate_overlap", 11003, u"%4: Sign plates are overlapping"},
    {"sign_beyond_blend_point_name", 11112, u"Sign Location Beyond Blend Point"},
};

// Carries no state; it exists so that the table's rows can be handed to the test as parameters.
class FixedWordingTest : public testing::TestWithParam<WordingCase> {};

TEST_P(FixedWordingTest, KeepsTheProductsWords) {
  const WordingCase& c = GetParam();
  const char16_t* text = RawText(c.id);
  // Has to stop the test here, since constructing a std::u16string from a null pointer is
  // undefined.
  ASSERT_NE(text, nullptr);
  // Both sides are turned into strings because comparing the two pointers would compare addresses,
  // not characters.
  EXPECT_EQ(std::u16string(text), std::u16string(c.text));
}

// Names the instances after their rows, so a failure reads
// JunctionWarnings/FixedWordingTest.KeepsTheProductsWords/start_point_name rather than ending in
// an index.
INSTANTIATE_TEST_SUITE_P(JunctionWarnings, FixedWordingTest, testing::ValuesIn(kFixedWordings),
                         [](const testing::TestParamInfo<WordingCase>& info) { return info.param.name; });

// The written descriptions say what a test checks; the written findings
// begin with the entity label, as the fixed ones do.
TEST(JunctionWarningWordingTest, WrittenTextsFollowTheFixedStyle) {
  // Pairs that share a style with the fixed table: 11158 opens with "Checks that" like 11117, and
  // 11182 keeps the "%3 %2 specified in the standard." ending of 11387.
  const struct {
    int32_t id;
    const char16_t* text;
  } cases[] = {
      {11158, u"Checks that the Apron Width is within the range specified in the standard."},
      {11182, u"%4: The Apron Width %3 %2 specified in the standard."},
      {11226, u"%4: The Exit Nearside Radius is too small to correctly determine the Exit Lane Tangential Point"},
      {11352, u"Checks that the refuge on the splitter island crossing faces the oncoming traffic."},
      {11129, u"%4: The mandatory design vehicle is not enabled."},
      {11233, u"The design standard has been edited."},
  };
  for (const auto& c : cases) {
    // All rows run inside one test, so the id is attached to any failure message to tell which row
    // it came from.
    SCOPED_TRACE(c.id);
    const char16_t* text = RawText(c.id);
    // A missing id ends the whole test and leaves the later rows unchecked, whereas a differing
    // text below is reported and the loop goes on.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), std::u16string(c.text));
  }
}

}  // namespace

}  // namespace clay_junction_warning_wording_test
}  // namespace
