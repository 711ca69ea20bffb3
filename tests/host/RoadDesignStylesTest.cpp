// The product's alignment and profile styles and the label sets the
// maintain pass gives the alignments and profiles it makes: the label-set
// rule, styles added once, and a style or label set that cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_MaintainedAlignment.h"
#include "host/landrix/net/LANDRIX_MaintainedProfiles.h"

namespace {
namespace host_road_design_styles_test {

namespace {

using extension_test::SlotDouble;
using road_design_test::RoadDesignTest;
using testing_support::U16;

TEST(LabelSets, TheNameThenTheNameLessItsUnderscoreThenTheFirst) {
  const struct {
    const char* Name;
    std::vector<std::u16string> Sets;
    std::u16string Wanted, Chosen;
  } cases[] = {
      {"the name itself", {u"Standard", u"No Labels", u"_No Labels"}, u"_No Labels", u"_No Labels"},
      {"the name less its underscore", {u"Standard", u"No Labels"}, u"_No Labels", u"No Labels"},
      {"neither: the first", {u"Standard", u"Major"}, u"_No Labels", u"Standard"},
      {"no underscore to drop: the first", {u"Standard", u"Labels"}, u"No Labels", u"Standard"},
      {"the name before the name less its underscore", {u"No Labels", u"_No Labels"}, u"_No Labels", u"_No Labels"},
      {"none at all", {}, u"_No Labels", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseLabelSet(c.Sets, c.Wanted), c.Chosen) << c.Name;
}

TEST_F(RoadDesignTest, TheProductsStylesAreAddedOnceAndTheEmptyLabelSetTaken) {
  const auto count = [&](bool profiles, const std::u16string& name) {
    landrix::LndcDocument* document = nullptr;
    EXPECT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
    int n = 0;
    if (!document) return n;
    for (const landrix::Style& style : profiles ? document->profileStyles() : document->alignmentStyles())
      n += style.name == name ? 1 : 0;
    document->close();
    return n;
  };
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(GetCreateAlignmentStyleName(root_), u"Pathora Alignment");
    EXPECT_EQ(GetCreateProfileStyleName(root_), u"Pathora Profile");
    EXPECT_EQ(count(false, u"Pathora Alignment"), 1);
    EXPECT_EQ(count(true, u"Pathora Profile"), 1);
  }
  EXPECT_EQ(GetAlignmentLabelSetName(root_, u"_No Labels"), u"_No Labels");
  EXPECT_EQ(GetProfileLabelSetName(root_, u"_No Labels"), u"_No Labels");
}

std::vector<std::u16string> logged;
int32_t LogDouble(const char* file, int32_t line, const char16_t* text0, const char16_t* text1,
                  const char16_t* text2, const char16_t* text3) {
  logged.push_back(U16(file) + u":" + U16(std::to_string(line)));
  for (const char16_t* text : {text0, text1, text2, text3}) logged.push_back(text ? text : u"(null)");
  return 1;
}

// The profile style and its label set are logged under the profile-style
// unit, not the profile update's, and give no name; no transaction is left
// open.
TEST_F(RoadDesignTest, AProfileStyleThatCannotBeHadIsLoggedAsSuchAndGivesNoName) {
  SlotDouble log(slot::EventLog, LogDouble);
  for (const bool labels : {false, true}) {
    SCOPED_TRACE(labels ? "label set" : "style");
    logged.clear();
    landrix::ThrowOnNext(u"styles");
    EXPECT_EQ(labels ? GetProfileLabelSetName(root_, u"_No Labels") : GetCreateProfileStyleName(root_), u"");
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[0].rfind(u"HOST\\LANDRIX\\net\\ProfileStyle:", 0), 0u);
    EXPECT_EQ(logged[1], u".Net Exception called");
    EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
  }
  logged.clear();
}

}  // namespace

}  // namespace host_road_design_styles_test
}  // namespace
