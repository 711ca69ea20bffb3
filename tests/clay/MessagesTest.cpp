/*
 * Exercises the path of a message from its id to the user: choosing a language's rows, falling
 * back to US English, formatting in place, and showing the result in a box or on the command line.
 * The tests steer this through the shared Settings record, the process-wide language rows and the
 * MessageBoxesAllowed switch, so what a test changes there can reach later ones. The two fixtures
 * start the engine first and undo such changes before taking it down. Tests declared without a
 * fixture call the formatter and the language tables directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "clay/CLAY_Messages.h"
#include "platform/dialogs.h"
#include "Status.h"

using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;
using testing_support::U8;

namespace {

class MessagesTest : public EngineTest {
 protected:
  // The message rows are process-wide: give every language its own rows back
  // so that later tests in the same process read the real tables.
  void TearDown() override {
    // A null table with count 0 withdraws a language's rows. The loop ends at 15 because language
    // 16 takes no rows of its own.
    for (int32_t language = 1; language <= 15; ++language) SetLanguageMessageRows(language, nullptr, 0);
    EngineTest::TearDown();
  }
};

// Looks up a message in a buffer one character longer than the size it reports, filled with '#'
// beforehand. For 10 bytes that is 6 characters, of which the lookup is told about 5. An empty
// result therefore proves that the lookup wrote a terminator at the start; an untouched buffer
// would come back as a row of '#'.
std::u16string Message(int32_t id, int32_t bytes = 2048, const char16_t* text1 = nullptr,
                       const char16_t* text2 = nullptr, int32_t* result = nullptr) {
  std::u16string buffer(static_cast<size_t>(bytes / 2 + 1), u'#');
  const int32_t got = GetQZCoreString(id, buffer.data(), bytes, text1, text2, nullptr, nullptr);
  if (result) *result = got;
  return std::u16string(buffer.c_str());
}

// The result is 1 for a message that was found, even when its text had to be cut, and -1 for an
// unknown id or an unusable buffer. An unknown id still empties the buffer.
TEST_F(MessagesTest, LookupResultsAndBufferLimits) {
  int32_t result = 0;
  EXPECT_EQ(Message(10001, 2048, nullptr, nullptr, &result), u"%");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Message(9999, 2048, nullptr, nullptr, &result), u"");
  EXPECT_EQ(result, -1);
  // 10 bytes hold 5 characters, and one of them is the terminator, so "English (British)" is cut
  // to 4. The odd size 11 below rounds down to the same 5.
  EXPECT_EQ(Message(10040, 10, nullptr, nullptr, &result), u"Engl");  // 10 bytes: 4 characters
  EXPECT_EQ(result, 1);
  // At most half the bytes less one characters: the smallest buffer that
  // is taken holds only the terminator.
  EXPECT_EQ(Message(10040, 11, nullptr, nullptr, &result), u"Engl");
  EXPECT_EQ(Message(10040, 4, nullptr, nullptr, &result), u"E");
  EXPECT_EQ(Message(10040, 2, nullptr, nullptr, &result), u"");
  EXPECT_EQ(result, 1);
  char16_t one = u'#';
  // One byte cannot hold even a terminator, so the call fails and must leave the character as it
  // was.
  EXPECT_EQ(GetQZCoreString(10040, &one, 1, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(one, u'#');
  EXPECT_EQ(GetQZCoreString(10040, nullptr, 100, nullptr, nullptr, nullptr, nullptr), -1);
}

// FormatCoreString rewrites the text in its own buffer, and capacity counts characters including
// the terminator. With capacity 5, "ab%1" takes "XY" because 4 characters and the terminator fit,
// but not "XYZ", which would need 6. An insertion that does not fit leaves its marker in place and
// formatting goes on, whereas a marker whose argument is missing ends it.
TEST(FormatCoreStringTest, Cases) {
  struct Case {
    const char16_t* text;
    int32_t capacity;
    const char16_t* text1;
    const char16_t* text2;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"100%%", 64, nullptr, nullptr, u"100%"},
      {u"%%%%", 64, nullptr, nullptr, u"%%"},
      {u"a\nb", 64, nullptr, nullptr, u"a\r\nb"},
      {u"a\r\nb", 64, nullptr, nullptr, u"a\r\nb"},
      {u"\n\n", 64, nullptr, nullptr, u"\r\n\r\n"},
      {u"a\nb", 4, nullptr, nullptr, u"a\nb"},  // no room for the CR
      {u"a%1b", 64, nullptr, nullptr, u"a%1b"},
      {u"a%1b", 64, u"XY", nullptr, u"aXYb"},
      {u"%2 and %1", 64, u"one", u"two", u"two and one"},
      {u"%2 and %1", 64, u"one", nullptr, u"%2 and %1"},  // a missing argument ends the formatting
      {u"%1 then %2", 64, u"one", nullptr, u"one then %2"},
      {u"%1%1", 64, u"%1", nullptr, u"%1%1"},  // inserted text is not expanded again
      {u"%5 %0 %1", 64, u"x", nullptr, u"%5 %0 x"},
      {u"%%1", 64, u"x", nullptr, u"x"},  // "%%" first becomes "%"
      {u"%%%1", 64, u"x", nullptr, u"%%1"},
      {u"ab%1", 5, u"XYZ", nullptr, u"ab%1"},  // would not fit
      {u"ab%1", 5, u"XY", nullptr, u"abXY"},
      {u"%1%2", 6, u"abc", u"def", u"abc%2"},  // the second no longer fits
      {u"%1%2", 6, u"abcdef", u"d", u"%1d"},  // the first does not fit, the second does
  };
  for (const Case& c : cases) {
    std::u16string buffer(c.text);
    // Pads with zeros up to the stated capacity so that the formatter has real room to grow into.
    // Each text above is shorter than its capacity; otherwise this would cut it.
    buffer.resize(static_cast<size_t>(c.capacity), u'\0');
    FormatCoreString(buffer.data(), c.capacity, c.text1, c.text2, nullptr, nullptr);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected) << U8(c.text);
  }
}

// Replacing a marker means moving the rest of the text, and that is done only while the rest is
// shorter than 2048 characters. The 5000-character buffer has ample room, so the length of the
// remainder alone decides. Each of the three kinds of change is tried at 2047, where it happens,
// and at 2048, where it does not.
TEST(FormatCoreStringTest, ChangePointsWithALongRemainderAreLeftAlone) {
  for (const size_t tail : {2047u, 2048u}) {
    std::u16string buffer = u"%1" + std::u16string(tail, u'x');
    buffer.resize(5000, u'\0');
    FormatCoreString(buffer.data(), 5000, u"V", nullptr, nullptr, nullptr);
    EXPECT_EQ(buffer[0], tail < 2048 ? u'V' : u'%') << tail;

    // The line feed itself moves when a CR goes in front of it, so it counts towards the
    // remainder; hence one 'x' fewer than in the other two texts.
    buffer = u"\n" + std::u16string(tail - 1, u'x');
    buffer.resize(5000, u'\0');
    FormatCoreString(buffer.data(), 5000, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(buffer[0], tail < 2048 ? u'\r' : u'\n') << tail;

    buffer = u"%%" + std::u16string(tail, u'x');
    buffer.resize(5000, u'\0');
    FormatCoreString(buffer.data(), 5000, nullptr, nullptr, nullptr, nullptr);
    // After "%%" shrinks to "%", the second character is the first 'x'; left alone, it is still
    // the second '%'.
    EXPECT_EQ(buffer[1], tail < 2048 ? u'x' : u'%') << tail;
  }
}

// Small tables standing in for the translations.
const CoreStringRow kGerman[] = {{10001, nullptr}, {10042, u"Deutsch"}, {11247, u"Nicht genug Speicher."}};
// The ids run downwards. A search by halving would start at 10042, look for 10002 on its left and
// miss it, so finding that row shows that order is not required.
const CoreStringRow kGermanUnsorted[] = {{11247, u"Speicher voll."}, {10042, u"Deutsch"}, {10002, u"zwei"}};
const CoreStringRow kBritish[] = {{10040, u"British rows"}};
constexpr char16_t kUsEnglish11247[] = u"Pathora is out of memory.";

// The cases share one engine and must run in this order, because a number without a language code
// keeps the table of the case before it. Thus 17 reads US English after 50, and INT32_MIN reads
// German after host language 4. The user's number wins over the host's unless it is 0, and its
// sign is ignored, so -4 selects German.
TEST_F(MessagesTest, TheChosenLanguageFallsBackToUsEnglish) {
  SetLanguageMessageRows(4, kGerman, 3);
  SetLanguageMessageRows(1, kBritish, 1);
  struct Case {
    int32_t user, host, id;
    const char16_t* expected;
  };
  const Case cases[] = {
      {4, 0, 11247, u"Nicht genug Speicher."},
      {4, 0, 10040, u"English (British)"},  // missing in German: US English
      {4, 0, 10001, u"%"},                  // a null text counts as missing
      {-4, 0, 11247, u"Nicht genug Speicher."},
      {0, 4, 11247, u"Nicht genug Speicher."},
      {0, 0, 10040, u"British rows"},  // both 0: British English
      {5, 4, 10040, u"English (British)"},
      {1, 4, 10040, u"British rows"},
      // The test language's code is the empty one: it reads the US-English
      // rows, whichever table was in use before.
      {50, 0, 10040, u"English (British)"},
      {4, 0, 11247, u"Nicht genug Speicher."},
      {50, 0, 11247, kUsEnglish11247},
      {17, 0, 11247, kUsEnglish11247},  // no code at all: the table stays as it was
      {1, 0, 10040, u"British rows"},
      {16, 0, 10040, u"English (British)"},
      {17, 0, 10040, u"English (British)"},
      {0, 4, 10042, u"Deutsch"},
      // The lowest number read from an ini has no absolute value of its own
      // and no code: the table stays as it was.
      {INT32_MIN, 0, 11247, u"Nicht genug Speicher."},
      {0, INT32_MIN, 11247, u"Nicht genug Speicher."},
      {INT32_MIN, 0, 10040, u"English (British)"},
  };
  for (const Case& c : cases) {
    Settings->ActiveSystemSettings.UserUILanguageID = c.user;
    Settings->HostLanguage = c.host;
    EXPECT_EQ(Message(c.id), c.expected) << c.user << "/" << c.host << " " << c.id;
  }
  // Swaps the rows of a language that was already in use; the next lookup must read the new ones.
  SetLanguageMessageRows(4, kGermanUnsorted, 3);
  Settings->ActiveSystemSettings.UserUILanguageID = 4;
  EXPECT_EQ(Message(10002), u"zwei");  // found by the linear search
  EXPECT_EQ(Message(11247), u"Speicher voll.");
  // Language 4 is still chosen, but without rows it falls back at once. "German" is the US-English
  // text of 10042; "Deutsch" would mean that the old rows were still being read.
  SetLanguageMessageRows(4, nullptr, 0);
  EXPECT_EQ(Message(10042), u"German");
}

// A plain TEST, so the fixture does not start an engine for it.
TEST(MessagesNoEngineTest, BeforeTheEngineStartsUsEnglishAnswers) {
  char16_t buffer[64];
  EXPECT_EQ(GetQZCoreString(10042, buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::u16string(buffer), u"German");
}

// GetLanguageStringTable returns the row count and hands the rows out through its second argument.
// Numbers without rows of their own, even negative ones, get the US-English table, so a caller
// does not have to handle an empty result for them.
TEST(LanguageTableTest, TablesSelectRowsAndConvertCodes) {
  const CoreStringRow* rows = nullptr;
  for (int32_t language : {0, 1, 5, 15, 16, 50, -3}) {
    EXPECT_EQ(GetLanguageStringTable(language, &rows), UsEnglishMessageRowCount()) << language;
    EXPECT_EQ(rows, UsEnglishMessageRows());
  }
  SetLanguageMessageRows(7, kBritish, 1);
  EXPECT_EQ(GetLanguageStringTable(7, &rows), 1);
  EXPECT_EQ(rows, kBritish);
  SetLanguageMessageRows(16, kBritish, 1);  // not a language with own rows
  EXPECT_EQ(GetLanguageStringTable(16, &rows), UsEnglishMessageRowCount());

  struct CodeCase {
    const char16_t* code;
    int32_t number;
  };
  // An empty or unknown code gives 5, the number of US English. The match is case-sensitive: "deu"
  // counts as unknown.
  for (const CodeCase& c : {CodeCase{u"", 5}, CodeCase{u"XYZ", 5}, CodeCase{u"ENG", 1}, CodeCase{u"PTB", 10},
                            CodeCase{u"ARA", 16}, CodeCase{u"CHS", 11}, CodeCase{u"deu", 5}}) {
    CoreStringTable table;
    SetCoreStringTable(&table, c.code, nullptr, 0);
    EXPECT_EQ(LanguageNumberFromCode(&table), c.number) << U8(c.code);
  }
  EXPECT_EQ(std::u16string(GetLanguageCodeByID(10)), u"PTB");
  EXPECT_EQ(std::u16string(GetLanguageCodeByID(16)), u"ARA");
  EXPECT_EQ(std::u16string(GetLanguageCodeByID(50)), u"");
  // Null means no code at all, unlike the empty code of 50. The lookup keeps its current table for
  // the first and switches to US English for the second.
  EXPECT_EQ(GetLanguageCodeByID(17), nullptr);

  CoreStringTable table;
  InitCoreStringTable(&table, kGerman, 3);
  char16_t text[8];
  // Here the capacity is in characters, not bytes as in GetQZCoreString: a capacity of 5 below
  // leaves "Nich" and the terminator.
  EXPECT_TRUE(FindCoreString(&table, 10042, text, 8));
  EXPECT_EQ(std::u16string(text), u"Deutsch");
  // The row for 10001 exists but has a null text, which counts as not found; this is what lets the
  // lookup fall back to US English.
  EXPECT_FALSE(FindCoreString(&table, 10001, text, 8));
  EXPECT_TRUE(FindCoreString(&table, 11247, text, 5));
  EXPECT_EQ(std::u16string(text), u"Nich");
}

// The three functions return 1 even for numbers they do not know and write an empty string then;
// the "zz" put in first shows that they did write. Negative numbers are not turned positive here,
// so -4 gives nothing although the lookup reads it as German. 16 has a three-letter code but no
// locale.
TEST_F(MessagesTest, LanguageCodesOfNumbers) {
  struct Case {
    int32_t number;
    const char16_t* locale;
    const char16_t* code;
  };
  const Case cases[] = {{0, u"", u""},          {1, u"en-GB", u"ENG"}, {4, u"de-DE", u"DEU"}, {5, u"en-US", u"ENU"},
                        {10, u"pt-BR", u"PTB"}, {15, u"ru-RU", u"RUS"}, {16, u"", u"ARA"},     {50, u"", u""},
                        {-4, u"", u""},         {17, u"", u""}};
  for (const Case& c : cases) {
    char16_t locale[8] = u"zz", help[8] = u"zz", toolbars[8] = u"zz";
    EXPECT_EQ(GetLanguageCode(c.number, locale), 1);
    EXPECT_EQ(GetLanguageCodeForHelp(c.number, help), 1);
    EXPECT_EQ(GetLanguageCodeForToolbars(c.number, toolbars), 1);
    EXPECT_EQ(std::u16string(locale), c.locale) << c.number;
    EXPECT_EQ(std::u16string(help), c.code) << c.number;
    EXPECT_EQ(std::u16string(toolbars), c.code) << c.number;
  }
}

// Number 0 describes automatic detection and names the language that would really be used. The
// host's language counts only if its locale folder under the module folder holds the resource
// file; otherwise US English is named. An unknown number such as 99 succeeds with an empty text.
TEST_F(MessagesTest, DescriptionsNameTheLanguageAndAutoDetectLooksForResources) {
  char16_t text[128];
  struct Case {
    int32_t number;
    const char16_t* expected;
  };
  for (const Case& c : {Case{4, u"German"}, Case{1, u"English (British)"}, Case{5, u"English (American)"},
                        Case{99, u""}}) {
    EXPECT_EQ(GetLanguageDescription(c.number, text, sizeof text), 1);
    EXPECT_EQ(std::u16string(text), c.expected) << c.number;
  }
  testing_support::TempDir folder;
  const std::u16string moduleFolder = U16(folder.path().string()) + u"/";
  moduleFolder.copy(Settings->ModuleFolder, moduleFolder.size());
  // std::u16string::copy writes no terminator, so it has to be added.
  Settings->ModuleFolder[moduleFolder.size()] = u'\0';
  Settings->HostLanguage = 4;
  GetLanguageDescription(0, text, sizeof text);
  EXPECT_EQ(std::u16string(text), u"(Auto Detect) Currently English (American)");
  std::filesystem::create_directories(folder.path() / "de-DE");
  // The content is no real library: the file only has to exist for German to be detected.
  std::ofstream(folder.path() / "de-DE" / "ORVResources.dll") << "x";
  GetLanguageDescription(0, text, sizeof text);
  EXPECT_EQ(std::u16string(text), u"(Auto Detect) Currently German");
  Settings->HostLanguage = 16;  // no locale code
  GetLanguageDescription(0, text, sizeof text);
  EXPECT_EQ(std::u16string(text), u"(Auto Detect) Currently English (American)");
}

// Message boxes: a window only when every condition holds.
class RoutingTest : public EngineTest {
 protected:
  // Meets the conditions for a window that the engine start leaves open, so that a test can break
  // one at a time.
  void SetUp() override {
    EngineTest::SetUp();
    MessageBoxesAllowed = true;
    Settings->UIModule = &uiModuleToken_;
  }
  void TearDown() override {
    MessageBoxesAllowed = false;
    // Settings belongs to the engine, so it is reset before the base class takes the engine down.
    Settings->UIModule = nullptr;
    EngineTest::TearDown();
  }
  // Lends its address as a UI module that is not null.
  char uiModuleToken_ = 0;
};

// Each case breaks a single condition and expects no box. MessageBoxById then returns 1 and
// MessageBoxWithText returns the default passed as its last argument, here 7, whether the text was
// printed or lost.
TEST_F(RoutingTest, AWindowNeedsEveryCondition) {
  struct Case {
    const char* name;
    void (*change)();
    const char16_t* printed;
  };
  const Case cases[] = {
      {"boxes not allowed", [] { MessageBoxesAllowed = false; }, u"German\nPlain text\n"},
      {"no UI module", [] { Settings->UIModule = nullptr; }, u"German\nPlain text\n"},
      // The command line is the interactive host layer's too: the text is lost.
      {"HOSTKRX down", [] { Settings->ModuleDown[kDownHOSTKRX] = 1; }, u""},
      {"-pl switch", [] { Settings->CommandLinePLSwitch = 1; }, u"German\nPlain text\n"},
      {"console host", [] { Settings->ConsoleHost = 1; }, u"German\nPlain text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    CommandLineCapture().clear();
    EXPECT_EQ(MessageBoxById(nullptr, 10042, 0, platform::MB_YESNO, nullptr, nullptr), 1);
    EXPECT_EQ(MessageBoxWithText(nullptr, u"Plain text", nullptr, platform::MB_YESNO, 7), 7);
    EXPECT_EQ(CommandLineCapture(), c.printed);
    EXPECT_TRUE(services_.boxes.empty());
    // Puts all five conditions back, so the next case fails for its own reason only.
    MessageBoxesAllowed = true;
    Settings->UIModule = &uiModuleToken_;
    Settings->ModuleDown[kDownHOSTKRX] = 0;
    Settings->CommandLinePLSwitch = 0;
    Settings->ConsoleHost = 0;
  }
}

TEST_F(RoutingTest, BoxesCarryTheProductCaptionUnlessOneIsGiven) {
  // One answer for each box, used in order. The calls must return these and not the default 9.
  services_.answers = {platform::IDNO, platform::IDRETRY, platform::IDOK, platform::IDOK};
  int32_t windowToken = 0;
  Settings->CadWindow = &windowToken;
  // Caption id 0 selects the product caption, as do the empty and the null caption below; only the
  // last call names one, through id 10043.
  EXPECT_EQ(MessageBoxById(nullptr, 10044, 0, platform::MB_YESNO, u"French", nullptr), platform::IDNO);
  EXPECT_EQ(MessageBoxWithText(nullptr, u"Text", u"", platform::MB_RETRYCANCEL, 9), platform::IDRETRY);
  EXPECT_EQ(MessageBoxWithText(nullptr, u"Text", nullptr, platform::MB_OK, 9), platform::IDOK);
  EXPECT_EQ(MessageBoxById(nullptr, 10042, 10043, platform::MB_OK, nullptr, nullptr), platform::IDOK);
  ASSERT_EQ(services_.boxes.size(), 4u);
  EXPECT_EQ(services_.boxes[0].Text, u"(Auto Detect) Currently French");
  EXPECT_EQ(services_.boxes[0].Caption, u"Brindel Pathora");
  EXPECT_EQ(services_.boxes[0].Type, platform::MB_YESNO);
  EXPECT_EQ(services_.boxes[1].Caption, u"Brindel Pathora");
  EXPECT_EQ(services_.boxes[2].Caption, u"Brindel Pathora");
  EXPECT_EQ(services_.boxes[3].Caption, u"Spanish");
  EXPECT_EQ(CommandLineCapture(), u"");
  // The token is a local variable, so its address must not stay in Settings after the test.
  Settings->CadWindow = nullptr;
}

TEST_F(MessagesTest, PrintingByIdGoesToTheCommandLine) {
  EXPECT_EQ(PrintMessageById(10044, u"Spanish", nullptr), 1);
  // No line break follows the text, unlike the printed form of a message box.
  EXPECT_EQ(CommandLineCapture(), u"(Auto Detect) Currently Spanish");
  // Without a host layer in slot 0 the text is lost.
  *SlotCell(Settings, slot::DisplayCADText) = nullptr;
  EXPECT_EQ(PrintMessageById(10042, nullptr, nullptr), kStatusNotAvailable);
}

// Fills the Landrix surfaces slot in the next test, which compares the titles with the slot filled
// and empty.
int32_t ListSurfaces() { return 1; }

// With argument 1 a filled slot is enough for the Landrix title; with 0 the slot is ignored and
// only RunningInLandrix counts. Once that flag is set, emptying the slot changes nothing.
TEST_F(MessagesTest, ProductTitleFollowsTheRoadDesignHost) {
  EXPECT_EQ(std::u16string(GetProductTitle(1)), u"Brindel Pathora");
  *SlotCell(Settings, slot::ListOfSurfacesLandrix) = reinterpret_cast<SlotFn>(ListSurfaces);
  EXPECT_EQ(std::u16string(GetProductTitle(1)), u"Landrix");
  EXPECT_EQ(std::u16string(GetProductTitle(0)), u"Brindel Pathora");
  Settings->RunningInLandrix = 1;
  EXPECT_EQ(std::u16string(GetProductTitle(0)), u"Landrix");
  *SlotCell(Settings, slot::ListOfSurfacesLandrix) = nullptr;
  EXPECT_EQ(std::u16string(GetProductTitle(1)), u"Landrix");
}

}  // namespace
