// The line-design data of road-marking polylines and the layer names of new
// controlled objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_Controlled.h"

namespace {

using testing_support::U8;

// Bracketed tags are taken out of the parameters, and the text left over, here Edge, becomes the
// name. A missing W falls back to 0.075, while a missing gap or end code leaves its field out.
TEST(LineDesignData, TextsFollowTheParametersVersionAndFlags) {
  using Texts = std::vector<std::u16string>;
  const struct {
    const char* Name;
    // Version 0 gives one text holding both 0.000010 and 0.999990; 1002 gives one text for each
    // position, without $Simple.
    int32_t Version;
    const char16_t* Parameters;
    int32_t Flags;
    // Order counts: the start text comes before the end text.
    Texts Expected;
  } cases[] = {
      {"width and gap", 0, u"[W=0.15][G=0.6]Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.150$0.600"}},
      {"the default width", 0, u"Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.075"}},
      {"both sides", 0, u"Edge", 1, {u"$Simple$Edge$Bt$0.000010$0.999990$0.075"}},
      {"an end shape", 0, u"[E=2]Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$L"}},
      {"an end shape of no hex digit keeps X's code", 0, u"[X=Arrow][E=z]Edge", 0,
       {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$Arrow"}},
      {"E replaces X", 0, u"[X=Arrow][E=4]Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$B"}},
      {"CTRL 0 always ends with F", 0, u"[E=3][CTRL=0]Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$F"}},
      {"CTRL above 0", 0, u"[CTRL=2]Edge", 0, {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$T"}},
      {"an old version gives start and end", 1002, u"Edge", 0,
       {u"$Edge$Tp$0.000010$0.075", u"$Edge$Tp$0.999990$0.075"}},
      {"no parameters, no data", 0, u"", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LineDesignTexts(c.Version, c.Parameters, c.Flags), c.Expected);
  }
}

TEST(LineDesignData, ParametersAreDataNeverFormats) {
  // Format directives and long codes pass through as text; the terminal
  // code is cut to 19 characters.
  const auto texts = LineDesignTexts(0, u"[X=%s%n%s%n%s%n%s%n%s%n%s]%n%s", 0);
  // Fatal on a wrong count, because the next check indexes texts[0].
  ASSERT_EQ(texts.size(), 1u);
  // The X value has 22 characters, so the cut falls inside its last %n and leaves a lone % at the
  // end.
  EXPECT_EQ(texts[0], u"$Simple$%n%s$Tp$0.000010$0.999990$0.075$%s%n%s%n%s%n%s%n%s%");
  std::u16string text = u"a[W=1]b";
  std::u16string value;
  // A tag that is found is removed with its brackets, joining a and b, so the second call finds no
  // W.
  EXPECT_TRUE(ExtractParameter(&text, u"W", 10, &value));
  EXPECT_EQ(value, u"1");
  EXPECT_EQ(text, u"ab");
  EXPECT_FALSE(ExtractParameter(&text, u"W", 10, &value));
}

TEST(ControlledLayerNames, RemovedCharactersAndTheEmptyName) {
  const struct {
    const char16_t* Name;
    // Spaces stay; a name with nothing left becomes 0, as an empty one does.
    const char16_t* Expected;
  } cases[] = {{u"A/B:C", u"ABC"},
               {u"Road `markings`, \"new\"", u"Road markings new"},
               {u"<>/\\|'\"=?*;:,`", u"0"},
               {u"", u"0"},
               {u"Kerbs", u"Kerbs"}};
  for (const auto& c : cases) EXPECT_EQ(CleanControlledLayerName(c.Name), c.Expected) << U8(c.Name);
  // An overlong name is shortened, not refused.
  EXPECT_EQ(CleanControlledLayerName(std::u16string(400, u'L')).size(), kMaxLayerNameChars);
}

}  // namespace
