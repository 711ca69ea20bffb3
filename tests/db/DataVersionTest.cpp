// The data-version check of drawing objects, with its per-drawing state, and
// the version text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CorvaldCadEntity.h"
#include "db/DB_DataVersion.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "tests/db/StreamTestSupport.h"
#include "Status.h"

using stream_test::ByteReader;
using stream_test::RawBytes;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;

namespace {

// The text stops just before the product name, which the refusal test adds for version 190011.
const std::u16string kNewer =
    u"This drawing file contains data produced in a newer version of Pathora. You will need to update to ";
const std::u16string kBeta = u"This drawing file contains data produced in a beta release of Pathora.";

class DataVersionTest : public EngineTest {
 protected:
  // Checks made through head_ share drawing_, so a refusal recorded by one of them still counts in
  // the next.
  DataVersionTest() { head_.DrawingSettings = &drawing_; }

  // Checks one object of the drawing whose data has the version.
  int32_t Check(int32_t version, HostInterfaceData* head) {
    // The reader starts with data version 0, so finding the version in it afterwards shows that it
    // is stored even when the data is refused.
    ByteReader in(RawBytes().Long(version).bytes, 0);
    const int32_t status = ReadDataVersionFromStream(&in.reader, head);
    EXPECT_EQ(in.reader.DataVersion, version);
    EXPECT_EQ(in.reader.Status, status);
    return status;
  }
  int32_t Check(int32_t version) { return Check(version, &head_); }
  // What was printed since the last call.
  std::u16string Printed() {
    std::u16string text = CommandLineCapture();
    CommandLineCapture().clear();
    return text;
  }

  DrawingSettings drawing_{};
  HostInterfaceData head_{};
};

TEST_F(DataVersionTest, ReadableVersionsPass) {
  for (int32_t version : {190010, -190010, 300, 100600}) EXPECT_EQ(Check(version), 1) << version;
  EXPECT_EQ(Printed(), u"");
  EXPECT_EQ(drawing_.IncompatibleData, 0);
}

TEST_F(DataVersionTest, NewerDataIsRefusedWithOneMessagePerDrawing) {
  EXPECT_EQ(Check(190011), kStatusNewerData);
  const std::u16string printed = Printed();
  EXPECT_NE(printed.find(kNewer + u"Pathora 2019 to use this drawing."), std::u16string::npos) << testing_support::U8(printed);
  EXPECT_EQ(drawing_.IncompatibleData, 1);
  EXPECT_EQ(drawing_.HighestDataVersionSeen, 190011);
  EXPECT_EQ(Check(200100), kStatusNewerData);
  EXPECT_EQ(Check(190010), kStatusNewerData);  // the drawing stays refused
  EXPECT_EQ(Printed(), u"");
  EXPECT_EQ(drawing_.HighestDataVersionSeen, 200100);
  // Version 0 is never valid; it prints nothing.
  DrawingSettings other{};
  HostInterfaceData otherHead{};
  otherHead.DrawingSettings = &other;
  EXPECT_EQ(Check(0, &otherHead), -1);
  EXPECT_EQ(Printed(), u"");
}

TEST_F(DataVersionTest, BetaDataIsRefusedAndTheDrawingThenRefusesQuietly) {
  EXPECT_EQ(Check(10), -1);
  EXPECT_NE(Printed().find(kBeta), std::u16string::npos);
  EXPECT_EQ(drawing_.BetaDataFlag, 1);
  EXPECT_EQ(Check(190010), kStatusNewerData);
  EXPECT_EQ(Printed(), u"");
  // Once the settings are read again (IncompatibleData cleared), only the
  // beta flag refuses.
  drawing_.IncompatibleData = 0;
  // The status changes from kStatusNewerData to -1 because IncompatibleData, now cleared, had
  // decided the earlier refusal ahead of the beta flag.
  EXPECT_EQ(Check(190010), -1);
  EXPECT_EQ(Printed(), u"");
}

TEST_F(DataVersionTest, OldestReadableVersionIs300) {
  // Two drawings are needed: the refusal of 299 marks its own drawing, which would then refuse 300
  // as well.
  DrawingSettings a{}, b{};
  HostInterfaceData headA{}, headB{};
  headA.DrawingSettings = &a;
  headB.DrawingSettings = &b;
  EXPECT_EQ(Check(299, &headA), -1);
  EXPECT_NE(Printed().find(kBeta), std::u16string::npos);
  EXPECT_EQ(Check(300, &headB), 1);
  EXPECT_EQ(Printed(), u"");
}

TEST_F(DataVersionTest, HeadWithoutDrawingSettingsIsCheckedOnItsOwn) {
  HostInterfaceData loose{};
  // With no drawing to remember the refusal, the message is printed again at each of the three
  // checks.
  EXPECT_EQ(Check(190011, &loose), kStatusNewerData);
  EXPECT_EQ(Check(190011, nullptr), kStatusNewerData);
  // INT_MIN has no positive counterpart in 32 bits, yet it must count as newer data and not as a
  // small or negative version.
  EXPECT_EQ(Check(INT_MIN, nullptr), kStatusNewerData);
  const std::u16string printed = Printed();
  size_t messages = 0;
  for (size_t at = printed.find(kNewer); at != std::u16string::npos; at = printed.find(kNewer, at + 1)) ++messages;
  EXPECT_EQ(messages, 3u);
  EXPECT_EQ(Check(190010, nullptr), 1);
}

TEST_F(DataVersionTest, CheckChangesNothingOnAFailedStream) {
  // The reader starts with data version 5, so a 5 afterwards shows that the filed 190011 was not
  // taken over.
  ByteReader in(RawBytes().Long(190011).bytes, 5);
  in.reader.Status = -1;
  EXPECT_EQ(ReadDataVersionFromStream(&in.reader, &head_), -1);
  EXPECT_EQ(in.reader.DataVersion, 5);
  EXPECT_EQ(drawing_.IncompatibleData, 0);
  EXPECT_EQ(Printed(), u"");
}

TEST_F(DataVersionTest, VersionTexts) {
  // The sign is dropped and the digits are split in pairs from the right: 170301 gives 17, 03 and
  // 1, the last padded to two places. From 180000 on the text is a product year: 200100 gives 20,
  // 1 and 0, hence 2020.1, while the last pair of 190011 is not shown. INT_MIN gives 214748, 36
  // and 48, hence 20214748.36.
  struct Case {
    int32_t version;
    std::u16string text;
  } cases[] = {
      {170301, u"17.03 [ 1]"},     {-170301, u"17.03 [ 1]"},   {200100, u"Pathora 2020.1"},
      {190010, u"Pathora 2019"},   {190011, u"Pathora 2019"},  {80012, u"8.00 [12]"},
      {179999, u"17.99 [99]"},     {180000, u"Pathora 2018"},  {INT_MIN, u"Pathora 20214748.36"},
  };
  for (const Case& c : cases) {
    char16_t text[64];
    EXPECT_EQ(std::u16string(FormatDataVersionText(c.version, text, 64)), c.text) << c.version;
  }
  // Five units hold four characters and the terminating zero, so the text is cut to "Path".
  char16_t small[5];
  EXPECT_EQ(std::u16string(FormatDataVersionText(190010, small, 5)), u"Path");
}

}  // namespace
