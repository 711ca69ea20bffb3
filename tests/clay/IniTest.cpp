/*
 * Checks how texts are stored in ini files: the escaping of wide characters, and reading and
 * writing of strings, integers and indexed keys. Values are escaped on the way into the file and
 * unescaped on the way out, so the tests look at both the raw bytes and the values read back. Most
 * tests need no engine, only a temporary folder; the slot test starts one because the function
 * table lives in its Settings record.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "EngineFixture.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_sChar.h"

using testing_support::EngineTest;
using testing_support::TempDir;
using testing_support::U16;
using testing_support::U8;

using testing_support::ReadBytes;

namespace {

class IniTest : public ::testing::Test {
 protected:
  std::u16string File(const char* name = "test.ini") const { return U16((dir_.path() / name).string()); }
  // Reads from section S. The fallback "<default>" tells a missing key from one stored with an
  // empty value. The capacity may not exceed the 5000 characters of the local buffer.
  std::u16string Read(const char16_t* key, const char16_t* fallback = u"<default>", int32_t capacity = 256) const {
    char16_t value[5000];
    QZGetPrivateProfileString(u"S", key, fallback, value, capacity, File().c_str());
    return value;
  }
  TempDir dir_;
};

// Characters up to U+00FF stay as they are, "&" is doubled, and a higher one becomes "&" with four
// hex characters, padded with blanks on the left: U+0141 gives "& 141". The fixed width lets the
// reader find the end of a code without a closing mark.
TEST(IniEscapeTest, EscapeKeepsCharactersAboveEightBitsOutOfTheFile) {
  const struct {
    const char16_t* plain;
    const char16_t* escaped;
  } cases[] = {
      {u"Stra\u00DFe & Co", u"Stra\u00DFe && Co"},
      {u"\u0141\u00F3d\u017A", u"& 141\u00F3d& 17a"},
      {u"\u4E2D", u"&4e2d"},
      {u"\u0100", u"& 100"},
      {u"\uFFFF&", u"&ffff&&"},
      {u"plain", u"plain"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeIniText(c.plain), c.escaped) << U8(c.plain);
    EXPECT_EQ(UnescapeIniText(c.escaped), c.plain) << U8(c.plain);
  }
  // Texts that need no change come back as themselves.
  const char16_t* plain = u"C:\\Data\\lib.ktl";
  // These compare addresses, not contents: the very pointer passed in comes back, null included.
  EXPECT_EQ(TcharToAsciiHex(plain), plain);
  EXPECT_EQ(AsciiHexToTchar(plain), plain);
  EXPECT_EQ(TcharToAsciiHex(nullptr), nullptr);
}

// Reading is lenient, as people edit these files: upper-case hex is accepted, and a lone "&" at
// the end is dropped, so "&&&" gives one "&".
TEST(IniEscapeTest, UnescapeOfHandWrittenValues) {
  const struct {
    const char16_t* stored;
    const char16_t* read;
  } cases[] = {
      {u"A&", u"A"},
      {u"&&&", u"&"},
      {u"&4e2d", u"\u4E2D"},
      {u"&4E2Dx", u"\u4E2Dx"},
      // The four characters after "&" are the code: a blank-padded code of
      // three digits is followed by the next character as it is.
      {u"& 4e2d", u"\u04E2d"},
      {u"& 1411", u"\u01411"},
      // Not an escape: the "&" and what follows stay as written.
      {u"A&B Co", u"A&B Co"},
      {u"&zzzz", u"&zzzz"},
      {u"&    x", u"&    x"},
      {u"R&&D", u"R&D"},
      // Fewer than four characters left: they are the code.
      {u"x&41", u"xA"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeIniText(c.stored), c.read) << U8(c.stored);
}

// Each of these characters takes five in the escaped form, so a length divisible by 5 proves that
// no escape was split. A split one would read back as another character, since a short rest counts
// as a code: "& 14" would become U+0014.
TEST(IniEscapeTest, LongTextsAreCutBetweenWholeEscapes) {
  const std::u16string many(5000, u'\u0141');
  const std::u16string escaped = EscapeIniText(many.c_str());
  EXPECT_LT(escaped.size(), static_cast<size_t>(kConvertionBufferChars));
  EXPECT_EQ(escaped.size() % 5, 0u);
  EXPECT_EQ(escaped.substr(escaped.size() - 5), u"& 141");
  EXPECT_EQ(UnescapeIniText(escaped.c_str()), many.substr(0, escaped.size() / 5));
}

TEST(IniEscapeTest, ResultsAreCopiedWhileTheBufferIsHeld) {
  // Two threads escaping different texts through the one shared buffer: each
  // must get its own result every time.
  auto worker = [](const char16_t* plain, const char16_t* escaped, bool* ok) {
    // The loop stops at the first wrong result. Each thread writes its own flag, and the flags are
    // read only after both joins, so they need no lock.
    for (int i = 0; i < 20000 && *ok; ++i) {
      if (EscapeIniText(plain) != escaped || UnescapeIniText(escaped) != plain) *ok = false;
    }
  };
  bool ok1 = true, ok2 = true;
  std::thread first(worker, u"\u0141a&", u"& 141a&&", &ok1);
  std::thread second(worker, u"b\u017A", u"b& 17a", &ok2);
  first.join();
  second.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

TEST_F(IniTest, ValuesRoundTripThroughTheFile) {
  ASSERT_EQ(QZWritePrivateProfileString(u"S", u"Firm", u"Stra\u00DFe & Co", File().c_str()), 1);
  ASSERT_EQ(QZWritePrivateProfileString(u"S", u"Town", u"\u0141\u00F3d\u017A", File().c_str()), 1);
  ASSERT_EQ(QZWritePrivateProfileString(u"S", u"Next", u"\u01411", File().c_str()), 1);
  // Characters up to U+00FF are stored as single bytes, DF and F3 here. The literal is split after
  // \xDF and \xF3 because a hex escape would otherwise swallow the following "e" or "d".
  EXPECT_EQ(ReadBytes(dir_.path() / "test.ini"),
            "[S]\r\nFirm=Stra\xDF" "e && Co\r\nTown=& 141\xF3" "d& 17a\r\nNext=& 1411\r\n");
  EXPECT_EQ(Read(u"Firm"), u"Stra\u00DFe & Co");
  EXPECT_EQ(Read(u"Town"), u"\u0141\u00F3d\u017A");
  EXPECT_EQ(Read(u"Next"), u"\u01411");
  // A null value is stored as an empty one and does not remove the key: the read gives an empty
  // text, not "<default>".
  EXPECT_EQ(QZWritePrivateProfileString(u"S", u"Empty", nullptr, File().c_str()), 1);
  EXPECT_EQ(Read(u"Empty"), u"");
  // A failed save is reported.
  EXPECT_EQ(QZWritePrivateProfileString(u"S", u"K", u"v", (File() + u"/inside.ini").c_str()), 0);
}

TEST_F(IniTest, ReadPassesTheEscapedDefaultAndCutsToTheCapacity) {
  // The default is escaped before the lookup and unescaped with the result, so its "&&" comes back
  // as two characters. Without the first step it would shrink to one.
  EXPECT_EQ(Read(u"Missing", u"\u0141x&&"), u"\u0141x&&");
  EXPECT_EQ(Read(u"Missing", nullptr), u"");
  ASSERT_EQ(QZWritePrivateProfileString(u"S", u"Name", u"Pathora", File().c_str()), 1);
  char16_t value[5] = u"";
  // The capacity includes the terminating zero: 5 leaves room for "Path", and the result is the 4
  // characters copied.
  EXPECT_EQ(QZGetPrivateProfileString(u"S", u"Name", u"", value, 5, File().c_str()), 4);
  EXPECT_EQ(std::u16string(value), u"Path");
  EXPECT_EQ(QZGetPrivateProfileString(u"S", u"Name", u"", nullptr, 5, File().c_str()), 0);

  // A value longer than 4,095 characters is cut by the read itself.
  std::ofstream(dir_.path() / "long.ini", std::ios::binary) << "[S]\nLong=" << std::string(5000, 'v') << "\n";
  char16_t big[5000];
  // The buffer would hold nearly the whole value, but the read stops at kIniValueChars, so a
  // larger buffer does not get more.
  EXPECT_EQ(QZGetPrivateProfileString(u"S", u"Long", u"", big, 5000, File("long.ini").c_str()), kIniValueChars);
  EXPECT_EQ(std::u16string(big), std::u16string(kIniValueChars, u'v'));
}

TEST_F(IniTest, IntegersAndIndexedKeys) {
  // The key is prefix, decimal index and suffix joined; a null suffix counts as empty, and a
  // negative index keeps its sign.
  EXPECT_EQ(IndexedKeyName(u"Autoload_", 3, u"_FileName"), u"Autoload_3_FileName");
  EXPECT_EQ(IndexedKeyName(u"ExplorerColumn", 3, u""), u"ExplorerColumn3");
  EXPECT_EQ(IndexedKeyName(u"ExplorerColumn", -2, nullptr), u"ExplorerColumn-2");

  QZWritePrivateProfileInt(u"S", u"Negative", -5, File().c_str());
  EXPECT_EQ(QZGetPrivateProfileInt(u"S", u"Negative", 0, File().c_str()), -5);
  EXPECT_EQ(QZGetPrivateProfileInt(u"S", u"Missing", 42, File().c_str()), 42);

  // The indexed calls just build the key name, so the plain read below finds the same value under
  // "Autoload_3_Load".
  QZWriteIndexedPrivateProfileInt(u"Autoload", u"Autoload_", 3, u"_Load", 7, File().c_str());
  EXPECT_EQ(QZGetIndexedPrivateProfileInt(u"Autoload", u"Autoload_", 3, u"_Load", 0, File().c_str()), 7);
  EXPECT_EQ(QZGetPrivateProfileInt(u"Autoload", u"Autoload_3_Load", 0, File().c_str()), 7);

  sChar* text = nullptr;
  ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &text, u"C:\\Lib\\\u0141\u00F3d\u017A.ktl"), 1);
  QZWriteIndexedPrivateProfilesChar(u"Autoload", u"Autoload_", 3, u"_FileName", text, File().c_str());
  QZWriteIndexedPrivateProfilesChar(u"Autoload", u"Autoload_", 4, u"_FileName", nullptr, File().c_str());
  sChar* back = nullptr;
  // The result counts the characters after unescaping: 7 for "C:\Lib\", 4 for the name and 4 for
  // ".ktl". In the file the two escaped letters take four more each.
  EXPECT_EQ(QZGetIndexedPrivateProfilesChar(u"Autoload", u"Autoload_", 3, u"_FileName", u"", &back, File().c_str()),
            15);
  EXPECT_EQ(sCharString(back), sCharString(text));
  // Key 4 was written from a null text, so it exists with an empty value: the length is 0 and the
  // default "x" is not used.
  EXPECT_EQ(QZGetIndexedPrivateProfilesChar(u"Autoload", u"Autoload_", 4, u"_FileName", u"x", &back, File().c_str()),
            0);
  EXPECT_EQ(sCharString(back), u"");
  // Key 5 was never written, so the default is taken and its single character is counted.
  EXPECT_EQ(QZGetIndexedPrivateProfilesChar(u"Autoload", u"Autoload_", 5, u"_FileName", u"\u0141", &back,
                                            File().c_str()),
            1);
  EXPECT_EQ(sCharString(back), u"\u0141");
  ReleaseMemory(text, __FILE__, __LINE__);
  ReleaseMemory(back, __FILE__, __LINE__);
}

class IniSlotTest : public EngineTest {};

TEST_F(IniSlotTest, WriteIntIsReachableThroughItsSlot) {
  TempDir dir;
  const std::u16string file = U16((dir.path() / "slot.ini").string());
  ASSERT_NE(*SlotCell(Settings, slot::QZWritePrivateProfileInt), nullptr);
  // A slot holds an untyped pointer, and SlotTraits supplies the signature for the cast. That type
  // has to match the function stored there, as the compiler cannot check it.
  reinterpret_cast<SlotTraits<slot::QZWritePrivateProfileInt>::Fn>(*SlotCell(Settings, slot::QZWritePrivateProfileInt))(u"Window", u"X", -120, file.c_str());
  EXPECT_EQ(QZGetPrivateProfileInt(u"Window", u"X", 0, file.c_str()), -120);
}

}  // namespace
