#include "clay/CLAY_Messages.h"

#include <string>

#include "clay/CLAY_Text.h"
#include "platform/dialogs.h"
#include "platform/lock.h"

bool MessageBoxesAllowed = false;

namespace {

// Replacements work through a scratch buffer of this many characters: a text
// whose remainder after the change point is this long or longer is left as it
// is at that point.
constexpr size_t kScratchChars = 2048;

platform::CriticalSection& MessageTableSection() {
  static auto* section = new platform::CriticalSection;  // lives until process exit
  return *section;
}

const CoreStringRow* FindRow(const CoreStringRow* rows, int32_t count, int32_t id) {
  if (!rows || count <= 0) return nullptr;
  // Binary search over the sorted rows; a linear search when that fails, so
  // that an unsorted table still answers.
  int32_t low = 0, high = count - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    if (rows[mid].Id == id) return rows[mid].Text ? &rows[mid] : nullptr;
    if (rows[mid].Id < id)
      low = mid + 1;
    else
      high = mid - 1;
  }
  for (int32_t i = 0; i < count; ++i)
    if (rows[i].Id == id) return rows[i].Text ? &rows[i] : nullptr;
  return nullptr;
}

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
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'%' && text[i + 1] == u'%') text.erase(i + 1, 1);

  // 2. A line feed without a carriage return before it gains one, while the
  //    text still fits.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r')) continue;
    if (text.size() + 1 > limit) break;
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

int32_t GetQZCoreString(int32_t id, char16_t* buffer, int32_t bufferBytes, const char16_t* text1,
                        const char16_t* text2, const char16_t* text3, const char16_t* text4) {
  if (!buffer || bufferBytes < 2) return -1;
  buffer[0] = u'\0';
  const int32_t capacity = bufferBytes / 2;
  platform::ScopedLock lock(MessageTableSection());
  const CoreStringRow* row = FindRow(UsEnglishMessageRows(), UsEnglishMessageRowCount(), id);
  if (!row) return -1;
  CopyText(buffer, static_cast<size_t>(capacity), row->Text);
  if (buffer[0]) FormatCoreString(buffer, capacity, text1, text2, text3, text4);
  return 1;
}

const char16_t* GetProductTitle(int32_t surfaceServiceCounts) {
  if (Settings && (Settings->RunningInLandrix || (surfaceServiceCounts && *SlotCell(Settings, 594))))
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
