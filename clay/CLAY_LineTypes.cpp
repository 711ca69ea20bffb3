/*
 * Finds, creates, names and frees the line-type records of a drawing settings block. A record with
 * StandardID 0 shows its own name, while other records take their text from a message chosen
 * through a small table. On one host product the restricted rows of that table do not count. The
 * start fills the default settings' list from the same table, so the list and the descriptions
 * follow one rule.
 */
#include "clay/CLAY_LineTypes.h"

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"

namespace {

constexpr char kSource[] = "CLAY_LINETYPE";
constexpr int32_t kStructIdLineType = 302;
constexpr int32_t kContinuousMessage = 10125;
// The host product whose line-type support is restricted to CONTINUOUS.
constexpr int32_t kRestrictedHost = 5;

struct StandardRow {
  bool Restricted;
  int32_t StandardID;
  int32_t MessageID;
};
constexpr StandardRow kStandardLineTypes[] = {
    {false, kLineTypeContinuous, 10125},  // "CONTINUOUS"
    {true, kLineTypeDot, 10126},          // "DOT"
    {true, kLineTypeDashed, 10576},       // "DASHED"
};

// While the record pointer is null no host code can be read, and every row counts. With
// HostProductCode 5 only the unrestricted CONTINUOUS row remains.
bool RowExists(const StandardRow& row) {
  return !row.Restricted || !Settings || Settings->HostProductCode != kRestrictedHost;
}

const StandardRow* StandardRowOf(int32_t standardId) {
  for (const StandardRow& row : kStandardLineTypes)
    if (row.StandardID == standardId && RowExists(row)) return &row;
  return nullptr;
}

// Null settings stand for the active system settings; the result is null only when the global
// record is missing too.
LinkedList* LineTypeListOf(DrawingSettings* settings) {
  if (settings) return &settings->LineTypes;
  return Settings ? &Settings->ActiveSystemSettings.LineTypes : nullptr;
}

LineTypeDetails* First(const LinkedList* list) { return static_cast<LineTypeDetails*>(list->Head); }
LineTypeDetails* Next(const LineTypeDetails* lineType) { return static_cast<LineTypeDetails*>(lineType->Header.Next); }

// A record's name, which its writer may have filled to the last character.
std::u16string_view NameOf(const LineTypeDetails* lineType) {
  size_t n = 0;
  while (n < kLineTypeNameChars && lineType->Name[n]) ++n;
  return std::u16string_view(lineType->Name, n);
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldLower(a[i]) != FoldLower(b[i])) return false;
  return true;
}

}  // namespace

LineTypeDetails* FindMatchingLineType(DrawingSettings* settings, const LineTypeDetails* test) {
  LinkedList* list = LineTypeListOf(settings);
  if (!list) return nullptr;
  // A null test skips the search, so each such call appends a new record whose ID and name are not
  // set here.
  if (test) {
    for (LineTypeDetails* lineType = First(list); lineType; lineType = Next(lineType))
      if (lineType->StandardID == test->StandardID && SameName(NameOf(lineType), NameOf(test))) return lineType;
  }
  auto* lineType = AllocateRecord<LineTypeDetails>(kStructIdLineType, kSource, 231);
  if (!lineType) return nullptr;
  AddToLList(lineType, list);
  if (test) {
    lineType->StandardID = test->StandardID;
    CopyText(lineType->Name, kLineTypeNameChars, NameOf(test));
  }
  return lineType;
}

LineTypeDetails* FindNamedLineType(DrawingSettings* settings, const char16_t* name) {
  if (!settings || !name) return nullptr;
  for (LineTypeDetails* lineType = First(&settings->LineTypes); lineType; lineType = Next(lineType)) {
    char16_t display[kLineTypeNameChars];
    // The comparison uses the displayed text, so a standard line type is found by its message text
    // and not by its Name field.
    GetLineTypeDescription(lineType, display, sizeof display);
    if (CompareTextNoCase(display, name) == 0) return lineType;
  }
  return nullptr;
}

LineTypeDetails* FindStandardLineType(DrawingSettings* settings, int32_t standardId) {
  LinkedList* list = LineTypeListOf(settings);
  if (!list) return nullptr;
  // Two passes let an exact match late in the list win over an earlier CONTINUOUS. For ID 3 in a
  // list holding 1 and 2, the first pass finds nothing and the second returns the record with ID
  // 1.
  for (LineTypeDetails* lineType = First(list); lineType; lineType = Next(lineType))
    if (lineType->StandardID == standardId) return lineType;
  for (LineTypeDetails* lineType = First(list); lineType; lineType = Next(lineType))
    if (lineType->StandardID == kLineTypeContinuous) return lineType;
  return nullptr;
}

int32_t GetLineTypeDescription(const LineTypeDetails* lineType, char16_t* text, int32_t textBytes) {
  if (!text || textBytes < 2) return -1;
  text[0] = u'\0';
  if (!lineType) return -1;
  if (lineType->StandardID == 0) {
    CopyText(text, static_cast<size_t>(textBytes / 2), NameOf(lineType));
    return 1;
  }
  // An ID without an existing row gets the CONTINUOUS text: with host code 5, ID 2 finds no row,
  // so message 10125 is used instead of 10126.
  const StandardRow* row = StandardRowOf(lineType->StandardID);
  return GetQZCoreString(row ? row->MessageID : kContinuousMessage, text, textBytes, nullptr, nullptr, nullptr,
                         nullptr);
}

int32_t BuildStandardLineTypeList() {
  if (!Settings) return 1;
  for (const StandardRow& row : kStandardLineTypes) {
    if (!RowExists(row)) continue;
    auto* lineType = AllocateRecord<LineTypeDetails>(kStructIdLineType, kSource, 65);
    // A failed allocation only leaves this line type out; the result stays 1.
    if (!lineType) continue;
    lineType->StandardID = row.StandardID;
    AddToLList(lineType, &Settings->DefaultDrawingSettings.LineTypes);
  }
  return 1;
}

int32_t ReleaseLineTypeList(DrawingSettings* settings) {
  if (!Settings || !settings) return 1;
  ReleaseListMemory(settings->LineTypes.Head, nullptr, kSource, __LINE__);
  // Both ends must be cleared, because AddToLList links a new record behind Tail and would
  // otherwise write into freed memory.
  settings->LineTypes.Head = nullptr;
  settings->LineTypes.Tail = nullptr;
  return 1;
}
