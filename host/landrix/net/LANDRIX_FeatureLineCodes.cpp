// The table of localised feature-line codes: loading and translations.
#include "host/landrix/net/LANDRIX_FeatureLineCodes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GlobalVariables.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "host/landrix/net/LANDRIX_FeatureLineCodeFile.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "platform/text.h"
#include "host/krx/KRX_Lists.h"

namespace {

// Keeps a table of feature-line codes in the linked list held by the global Settings and
// translates codes by searching it. A load empties the list, reads the whole file, has it parsed
// and appends one record per entry, so file order becomes search order. Both finders walk the list
// through one shared template, and the translations only unwrap what a finder returns. A found
// record still belongs to the list, so its pointer must not be used after the next load or
// emptying.
constexpr char kSource[] = "FeatureLineCodes";
constexpr int16_t kStructIdFeatureLineCode = 370;

std::u16string TextOf(const sChar* text) { return text ? std::u16string(sCharText(text)) : std::u16string(); }

// The whole file when it is there and within the size limit.
bool ReadCodeFile(const std::u16string& path, std::string* bytes) {
  // With an error code passed in, a missing file comes back as an error and not as an exception.
  std::error_code ec;
  const std::filesystem::path file(platform::Utf16ToUtf8(path));
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFeatureLineCodeFileBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The file may have grown since its size was asked for, so the limit is tested again on the
  // bytes read.
  return bytes->size() <= kMaxFeatureLineCodeFileBytes;
}

bool Append(LinkedList* list, const FeatureLineCodeEntry& entry) {
  auto* record = static_cast<FeatureLineCode*>(
      AllocateMemory(kStructIdFeatureLineCode, static_cast<int32_t>(sizeof(FeatureLineCode)), kSource, __LINE__));
  if (!record) return false;
  record->Number = entry.Number;
  CopyTosChar(kSource, __LINE__, &record->LocalizedCode, entry.LocalizedCode.c_str());
  CopyTosChar(kSource, __LINE__, &record->OriginalCode, entry.OriginalCode.c_str());
  CopyTosChar(kSource, __LINE__, &record->Description, entry.Description.c_str());
  AppendToList(list, record);
  return true;
}

template <typename Match>
FeatureLineCode* FindCode(Match match) {
  if (!Settings) return nullptr;
  // The first match wins, so of two records with the same code the one earlier in the file is
  // found.
  for (void* at = Settings->FeatureLineCodes.Head; at; at = HeaderOf(at)->Next) {
    auto* code = static_cast<FeatureLineCode*>(at);
    if (match(*code)) return code;
  }
  return nullptr;
}

}  // namespace

void EmptyFeatureLineCodes() {
  if (!Settings) return;
  LinkedList& list = Settings->FeatureLineCodes;
  void* at = list.Head;
  while (at) {
    // The link lies in the record's header, so it is read before the record is released.
    void* next = HeaderOf(at)->Next;
    auto* code = static_cast<FeatureLineCode*>(at);
    for (sChar** text : {&code->LocalizedCode, &code->OriginalCode, &code->Description})
      CopyTosChar(kSource, __LINE__, text, nullptr);
    ReleaseMemory(code, kSource, __LINE__);
    at = next;
  }
  // Without this reset the list would still point at released records.
  list = LinkedList();
}

int32_t LoadLocalizedFeatureLineCodesFrom(const std::u16string& path) {
  // A reload, or the second extension's load, replaces the table.
  EmptyFeatureLineCodes();
  if (!Settings) return 1;
  std::string bytes;
  if (path.empty() || !ReadCodeFile(path, &bytes)) return 1;
  // When a record cannot be allocated, loading stops and the table keeps the entries before it.
  for (const FeatureLineCodeEntry& entry : ParseFeatureLineCodeFile(bytes))
    if (!Append(&Settings->FeatureLineCodes, entry)) break;
  return 1;
}

int32_t LoadLocalizedFeatureLineCodes() {
  const std::u16string folder = GetKovexStringRegKeyValue(u"LNDCContent_Dir", u"");
  // An empty folder is passed on as an empty path; adding the file name would make it a relative
  // path and search the current directory.
  return LoadLocalizedFeatureLineCodesFrom(folder.empty() ? folder : folder + kFeatureLineCodeFileName);
}

FeatureLineCode* FindFeatureLineCodeBasedOnOriginalCode(const std::u16string& code) {
  // A null text compares as "", so an empty `code` matches the first record without an
  // untranslated code.
  return FindCode([&](const FeatureLineCode& record) { return TextOf(record.OriginalCode) == code; });
}

FeatureLineCode* FindFeatureLineCodeBasedOnLocalizedCode(const std::u16string& code) {
  return FindCode([&](const FeatureLineCode& record) { return TextOf(record.LocalizedCode) == code; });
}

std::u16string GetLocalizeFeatureLineCodeFromOriginalCode(const std::u16string& code) {
  const FeatureLineCode* record = FindFeatureLineCodeBasedOnOriginalCode(code);
  return record ? TextOf(record->LocalizedCode) : code;
}

std::u16string GetOriginalFeatureLineCodeFromLocalizedCode(const std::u16string& code) {
  const FeatureLineCode* record = FindFeatureLineCodeBasedOnLocalizedCode(code);
  return record ? TextOf(record->OriginalCode) : code;
}

std::u16string GetLocalizedFeatureLineDescriptionFromLocalizedCode(const std::u16string& code) {
  const FeatureLineCode* record = FindFeatureLineCodeBasedOnLocalizedCode(code);
  return record ? TextOf(record->Description) : std::u16string();
}
