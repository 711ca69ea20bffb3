// Requests to the shell are printed as they stand and start nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs.h"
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

// Nobody answers a box headless: its default button does, the first unless
// the type names the second or third.
TEST(MessageBoxTest, AnUnansweredBoxGivesItsDefaultButton) {
  using namespace platform;
  struct Case {
    uint32_t Type;
    int32_t Answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultMessageBoxAnswer(c.Type), c.Answer) << std::hex << c.Type;
  }
}

// A scripted answer is a button's word in any letter case.
TEST(MessageBoxTest, AnswerWordsNameTheirButtons) {
  using namespace platform;
  struct Case {
    const char16_t* Word;
    int32_t Answer;
  };
  for (const Case& c : {Case{u"OK", IDOK}, Case{u"cancel", IDCANCEL}, Case{u"ABORT", IDABORT}, Case{u"Retry", IDRETRY},
                        Case{u"iGnOrE", IDIGNORE}, Case{u"Yes", IDYES}, Case{u"NO", IDNO}, Case{u"maybe", 0},
                        Case{u"yes ", 0}, Case{u"", 0}}) {
    EXPECT_EQ(ParseMessageBoxAnswer(c.Word), c.Answer) << testing::PrintToString(std::u16string(c.Word));
  }
}

}  // namespace
