// Requests to the shell are printed as they stand and start nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "platform/shell.h"

namespace {

TEST(ShellTest, AnOpenRequestIsPrintedNotCarriedOut) {
  platform::InstallServices(nullptr);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(platform::ShellOpen(u"open", u"https://example.com/a b; rm -rf x %s"));
  EXPECT_FALSE(platform::ShellOpen(u"open", u""));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[open https://example.com/a b; rm -rf x %s]\n");
}

// A test's services answer in place of the machine's.
TEST(ShellTest, InstalledServicesTakeTheRequest) {
  struct Recording : platform::DefaultServices {
    bool ShellOpen(std::u16string_view verb, std::u16string_view target) override {
      seen = std::u16string(verb) + u" " + std::u16string(target);
      return true;
    }
    std::u16string seen;
  } recording;
  platform::Services* before = platform::InstallServices(&recording);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(platform::ShellOpen(u"open", u"help.pdf"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(recording.seen, u"open help.pdf");
  platform::InstallServices(before);
}

}  // namespace
