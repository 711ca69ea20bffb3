#include "clay/CLAY_Messages.h"

#include <cstdint>
#include <string>

#include "clay/CLAY_Text.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"

bool MessageBoxesAllowed = false;

namespace {

// Replacements work through a scratch buffer of this many characters: a text
// whose remainder after the change point is this long or longer is left as it
// is at that point.
constexpr size_t kScratchChars = 2048;

struct MessageTableTag;
platform::CriticalSection& MessageTableSection() {
  return platform::KeptCriticalSection<MessageTableTag>();  // lives until process exit
}

// A language: its number, locale code, three-letter code and name message.
struct Language {
  int32_t Number;
  const char16_t* Locale;
  const char16_t* Code;
  int32_t NameId;
};

const Language kLanguages[] = {
    {0, u"", u"", 10044},          {1, u"en-GB", u"ENG", 10040},  {2, u"fr-FR", u"FRA", 10041},
    {3, u"es-ES", u"ESP", 10043},  {4, u"de-DE", u"DEU", 10042},  {5, u"en-US", u"ENU", 10346},
    {6, u"it-IT", u"ITA", 10433},  {7, u"ja-JP", u"JPN", 10670},  {8, u"pl-PL", u"PLK", 10736},
    {9, u"cs-CZ", u"CSY", 10738},  {10, u"pt-BR", u"PTB", 11522}, {11, u"zh-CN", u"CHS", 11517},
    {12, u"zh-TW", u"CHT", 11518}, {13, u"ko-KR", u"KOR", 11519}, {14, u"hu-HU", u"HUN", 11520},
    {15, u"ru-RU", u"RUS", 11521}, {16, u"", u"ARA", 11523},      {50, u"", u"", 10347},
};

const Language* FindLanguage(int32_t number) {
  for (const Language& language : kLanguages)
    if (language.Number == number) return &language;
  return nullptr;
}

// The code table that converts between numbers and three-letter codes, in its
// search order.
struct CodeRow {
  int32_t Number;
  const char16_t* Code;
};
const CodeRow kCodes[] = {{0, u""},     {1, u"ENG"},  {2, u"FRA"},  {3, u"ESP"},  {4, u"DEU"},  {5, u"ENU"},
                          {6, u"ITA"},  {7, u"JPN"},  {8, u"PLK"},  {9, u"CSY"},  {11, u"CHS"}, {12, u"CHT"},
                          {13, u"KOR"}, {14, u"HUN"}, {15, u"RUS"}, {10, u"PTB"}, {16, u"ARA"}, {50, u""}};

constexpr int32_t kOwnTableLanguages = 15;  // languages 1-15 have rows of their own

// Language number -> rows. Every language carries the US-English rows until
// its own are set (null: the US-English rows).
struct LanguageRows {
  const CoreStringRow* Rows;
  int32_t Count;
};
LanguageRows languageRows[kOwnTableLanguages + 1];

// The table of the language last asked for, and the US-English fallback.
// Both are shared by the whole process and guarded by the message-table
// section.
CoreStringTable currentTable;
CoreStringTable fallbackTable;

// The product caption of message boxes.
std::u16string ProductCaption() { return GetProductTitle(0); }

bool WindowsMayBeShown() {
  return MessageBoxesAllowed && Settings && Settings->UIModule && Settings->ModuleDown[kDownHOSTKRX] == 0 &&
         !Settings->CommandLinePLSwitch && !Settings->ConsoleHost;
}

}  // namespace

void FormatCoreString(char16_t* buffer, int32_t capacity, const char16_t* text1, const char16_t* text2,
                      const char16_t* text3, const char16_t* text4) {
  if (!buffer || capacity < 1) return;
  std::u16string text(buffer, TextLength(buffer));
  const size_t limit = static_cast<size_t>(capacity) - 1;  // characters that fit before the terminator

  // 1. "%%" becomes "%"; the scan goes on after the single "%".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%' || text[i + 1] != u'%') continue;
    if (text.size() - (i + 2) >= kScratchChars) {
      ++i;  // left as it is; the pair is passed over
      continue;
    }
    text.erase(i + 1, 1);
  }

  // 2. A line feed without a carriage return before it gains one, while the
  //    text still fits.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r')) continue;
    if (text.size() + 1 > limit) break;
    if (text.size() - i >= kScratchChars) continue;
    text.insert(i, 1, u'\r');
    ++i;
  }

  // 3. Placeholders: a run of an odd number of "%" followed by 1-4.
  const char16_t* arguments[4] = {text1, text2, text3, text4};
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      ++i;
      continue;
    }
    size_t run = 0;
    while (i + run < text.size() && text[i + run] == u'%') ++run;
    const size_t digitAt = i + run;
    if (run % 2 == 0 || digitAt >= text.size() || text[digitAt] < u'1' || text[digitAt] > u'4') {
      i = digitAt;
      continue;
    }
    const char16_t* argument = arguments[text[digitAt] - u'1'];
    if (!argument) break;
    const size_t at = digitAt - 1;  // the placeholder is the run's last "%" and the digit
    const std::u16string value(argument);
    const size_t remainder = text.size() - (digitAt + 1);
    if (remainder >= kScratchChars || text.size() - 2 + value.size() > limit) {
      i = digitAt + 1;
      continue;
    }
    text.replace(at, 2, value);
    i = at + value.size();  // an inserted "%1" is not expanded again
  }
  CopyText(buffer, static_cast<size_t>(capacity), text);
}

void InitCoreStringTable(CoreStringTable* table, const CoreStringRow* rows, int32_t count) {
  SetCoreStringTable(table, u"", rows, count);
}

void SetCoreStringTable(CoreStringTable* table, const char16_t* code, const CoreStringRow* rows, int32_t count) {
  if (!table) return;
  table->Rows = rows;
  table->Count = rows && count > 0 ? count : 0;
  CopyText(table->Code, sizeof table->Code / sizeof table->Code[0], code ? code : u"");
}

bool FindCoreString(const CoreStringTable* table, int32_t id, char16_t* buffer, int32_t capacity) {
  if (!table || !table->Rows || table->Count <= 0) return false;
  const CoreStringRow* rows = table->Rows;
  const CoreStringRow* found = nullptr;
  int32_t low = 0, high = table->Count - 1;
  while (low <= high && !found) {
    const int32_t mid = low + (high - low) / 2;
    if (rows[mid].Id == id)
      found = &rows[mid];
    else if (rows[mid].Id < id)
      low = mid + 1;
    else
      high = mid - 1;
  }
  for (int32_t i = 0; i < table->Count && !found; ++i)
    if (rows[i].Id == id) found = &rows[i];
  if (!found || !found->Text) return false;
  if (buffer && capacity >= 1) CopyText(buffer, static_cast<size_t>(capacity), found->Text);
  return true;
}

int32_t LanguageNumberFromCode(const CoreStringTable* table) {
  if (!table || !table->Code[0]) return 5;
  for (const CodeRow& row : kCodes)
    if (std::u16string_view(row.Code) == table->Code) return row.Number;
  return 5;
}

const char16_t* LanguageCodeFromNumber(int32_t number) {
  for (const CodeRow& row : kCodes)
    if (row.Number == number) return row.Code;
  return nullptr;
}

const char16_t* GetLanguageCodeByID(int32_t number) { return LanguageCodeFromNumber(number); }

int32_t GetLanguageStringTable(int32_t number, const CoreStringRow** rows) {
  const CoreStringRow* selected = UsEnglishMessageRows();
  int32_t count = UsEnglishMessageRowCount();
  if (number >= 1 && number <= kOwnTableLanguages && languageRows[number].Rows) {
    selected = languageRows[number].Rows;
    count = languageRows[number].Count;
  }
  if (rows) *rows = selected;
  return count;
}

void SetLanguageMessageRows(int32_t number, const CoreStringRow* rows, int32_t count) {
  if (number < 1 || number > kOwnTableLanguages) return;
  platform::ScopedLock lock(MessageTableSection());
  languageRows[number] = {rows, rows && count > 0 ? count : 0};
  InitCoreStringTable(&currentTable, nullptr, 0);
}

int32_t UserInterfaceLanguage() {
  if (!Settings) return 5;
  // The user's number comes from the system ini and may be any number: its
  // absolute value is taken in 64 bits, and the one number whose absolute
  // value has no 32-bit form names no language, as every other number
  // without a code.
  int64_t wanted = Settings->ActiveSystemSettings.UserUILanguageID;
  if (wanted == 0) wanted = Settings->HostLanguage;
  if (wanted < 0) wanted = -wanted;
  if (wanted == 0) return 1;
  return wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
}

int32_t GetQZCoreString(int32_t id, char16_t* buffer, int32_t bufferBytes, const char16_t* text1,
                        const char16_t* text2, const char16_t* text3, const char16_t* text4) {
  if (!buffer || bufferBytes < 2) return -1;
  buffer[0] = u'\0';
  const int32_t capacity = bufferBytes / 2;
  platform::ScopedLock lock(MessageTableSection());

  const int32_t wanted = UserInterfaceLanguage();
  if (wanted != LanguageNumberFromCode(&currentTable)) {
    // A number without a row in the code table leaves the table as it is;
    // one whose code is the empty one (the test language) still selects its
    // rows.
    const char16_t* code = LanguageCodeFromNumber(wanted);
    if (code) {
      const CoreStringRow* rows = nullptr;
      const int32_t count = GetLanguageStringTable(wanted, &rows);
      SetCoreStringTable(&currentTable, code, rows, count);
    }
  }
  if (!fallbackTable.Rows) SetCoreStringTable(&fallbackTable, u"ENU", UsEnglishMessageRows(), UsEnglishMessageRowCount());

  const bool found = FindCoreString(&currentTable, id, buffer, capacity) ||
                     FindCoreString(&fallbackTable, id, buffer, capacity);
  if (!found) {
    buffer[0] = u'\0';
    return -1;
  }
  if (buffer[0]) FormatCoreString(buffer, capacity, text1, text2, text3, text4);
  return 1;
}

int32_t GetLanguageCode(int32_t languageId, char16_t* languageCode) {
  if (!languageCode) return 1;
  const Language* language = FindLanguage(languageId);
  // Locale codes are five characters: the caller's buffer holds at least six.
  CopyText(languageCode, 6, language ? language->Locale : u"");
  return 1;
}

int32_t GetLanguageCodeForHelp(int32_t languageId, char16_t* languageCode) {
  if (!languageCode) return 1;
  const char16_t* code = languageId >= 1 && languageId <= 16 ? GetLanguageCodeByID(languageId) : nullptr;
  // Three-letter codes: the caller's buffer holds at least four characters.
  CopyText(languageCode, 4, code ? code : u"");
  return 1;
}

int32_t GetLanguageCodeForToolbars(int32_t languageId, char16_t* languageCode) {
  return GetLanguageCodeForHelp(languageId, languageCode);
}

int32_t GetLanguageDescription(int32_t languageId, char16_t* text, int32_t textBytes) {
  if (!text || textBytes < 2) return 1;
  text[0] = u'\0';
  if (languageId != 0) {
    if (const Language* language = FindLanguage(languageId))
      GetQZCoreString(language->NameId, text, textBytes, nullptr, nullptr, nullptr, nullptr);
    return 1;
  }
  // Auto detect: the host's language when its resources are installed, else
  // US English.
  int32_t nameId = FindLanguage(5)->NameId;
  if (Settings) {
    const Language* host = FindLanguage(Settings->HostLanguage);
    if (host && host->Locale[0] &&
        platform::FileExists(platform::JoinPath(std::u16string(Settings->ModuleFolder) + host->Locale, u"ORVResources.dll")))
      nameId = host->NameId;
  }
  char16_t name[256];
  GetQZCoreString(nameId, name, sizeof name, nullptr, nullptr, nullptr, nullptr);
  GetQZCoreString(FindLanguage(0)->NameId, text, textBytes, name, nullptr, nullptr, nullptr);
  return 1;
}

const char16_t* GetProductTitle(int32_t surfaceServiceCounts) {
  if (Settings && (Settings->RunningInLandrix || (surfaceServiceCounts && *SlotCell(Settings, slot::ListOfSurfacesLandrix))))
    return u"Landrix";
  return kFixedProductTitle;
}

int32_t PrintMessageById(int32_t id, const char16_t* text1, const char16_t* text2) {
  char16_t message[2048];
  GetQZCoreString(id, message, sizeof message, text1, text2, nullptr, nullptr);
  return DisplayCADText(message);
}

int32_t MessageBoxWithText(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t boxType,
                           int32_t resultWhenPrinted) {
  const std::u16string body = text ? text : u"";
  if (!WindowsMayBeShown()) {
    DisplayCADText((body.empty() || body.back() == u'\n' ? body : body + u"\n").c_str());
    return resultWhenPrinted;
  }
  const std::u16string title = caption && caption[0] ? std::u16string(caption) : ProductCaption();
  return platform::ShowMessageBox(owner ? owner : Settings->CadWindow, body, title, boxType);
}

int32_t MessageBoxById(WindowHandle owner, int32_t textId, int32_t captionId, uint32_t boxType,
                       const char16_t* text1, const char16_t* text2) {
  char16_t text[2048];
  char16_t caption[256] = u"";
  GetQZCoreString(textId, text, sizeof text, text1, text2, nullptr, nullptr);
  if (captionId) GetQZCoreString(captionId, caption, sizeof caption, nullptr, nullptr, nullptr, nullptr);
  if (!WindowsMayBeShown()) {
    const std::u16string body(text);
    DisplayCADText((body.empty() || body.back() == u'\n' ? body : body + u"\n").c_str());
    return 1;
  }
  return MessageBoxWithText(owner, text, caption, boxType, 1);
}
