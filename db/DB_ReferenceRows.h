#pragma once
// The one implementation of the four reference kinds' lookups and matching,
// over the text each kind keeps (types and features an sChar, categories and
// classifications a fixed buffer). Used by DB_TYPES, DB_CATEGORY, DB_CLASS
// and DB_FEATURES only.
#include <iterator>

#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Reference.h"

namespace reference_rows {

inline const char16_t* TextOf(const ObjectType* row) { return sCharPtr(row->Name); }
inline const char16_t* TextOf(const Feature* row) { return sCharPtr(row->Name); }
inline const char16_t* TextOf(const ObjectCategory* row) { return row->Text; }
inline const char16_t* TextOf(const ObjectClassification* row) { return row->Text; }

// 1, or -1 when the text could not be stored.
inline int32_t SetText(ObjectType* row, const char16_t* text, const char* file, int32_t line) {
  CopyTosChar(file, line, &row->Name, text);
  return row->Name || !text ? 1 : -1;
}
inline int32_t SetText(Feature* row, const char16_t* text, const char* file, int32_t line) {
  CopyTosChar(file, line, &row->Name, text);
  return row->Name || !text ? 1 : -1;
}
inline int32_t SetText(ObjectCategory* row, const char16_t* text, const char*, int32_t) {
  CopyText(row->Text, kReferenceTextChars, text ? text : u"");
  return 1;
}
inline int32_t SetText(ObjectClassification* row, const char16_t* text, const char*, int32_t) {
  CopyText(row->Text, kReferenceTextChars, text ? text : u"");
  return 1;
}

// The first live row with the ID (and the kind, when one is given).
template <typename Row>
Row* Find(const LinkedList& list, int32_t id, const int32_t* kind = nullptr) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    auto* row = static_cast<Row*>(item);
    if (!row->General.Deleted && row->General.ID == id && (!kind || row->RelatedStructID == *kind)) return row;
  }
  return nullptr;
}

// A new row at the end of the list, owned by the library, without stamps.
template <typename Row>
Row* Append(LibraryFileDetails* library, LinkedList* list, int16_t structId, int32_t id, int32_t kind,
            const char16_t* text, const char* file, int32_t line) {
  auto* row = AllocateRecord<Row>(structId, file, line);
  if (!row) return nullptr;
  row->Header.Parent = library;
  row->General.Library = library;
  row->General.ID = id;
  row->RelatedStructID = kind;
  if (SetText(row, text, file, line) != 1) {
    ReleaseMemory(row, file, line);
    return nullptr;
  }
  AddToLList(row, list);
  return row;
}

// The built-in rows, named in the current language.
template <typename Row>
int32_t AddBuiltIn(LibraryFileDetails* library, LinkedList* list, int16_t structId, ReferenceRows rows,
                   const char* file, int32_t line) {
  constexpr int32_t kNameChars = 500;
  for (int32_t i = 0; i < rows.Count; ++i) {
    char16_t name[kNameChars];
    GetQZCoreString(rows.Rows[i].MessageID, name, static_cast<int32_t>(sizeof name), nullptr, nullptr, nullptr,
                    nullptr);
    if (!Append<Row>(library, list, structId, rows.Rows[i].ID, rows.Rows[i].Kind, name, file, line)) return -1;
  }
  return 1;
}

// The first live row of the record's kind and text (letter case aside).
template <typename Row>
Row* FindByText(const LinkedList& list, const Row* record) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    auto* row = static_cast<Row*>(item);
    if (!row->General.Deleted && row->RelatedStructID == record->RelatedStructID &&
        CompareTextNoCase(TextOf(row), TextOf(record)) == 0)
      return row;
  }
  return nullptr;
}

// The record's own ID when it is 0 or below, the ID of the matching row, or 0.
// A built-in (negative) ID needs no library, so a missing list only means
// that a positive ID finds no match.
template <typename Row>
int32_t FindMatchingID(const LinkedList* list, const Row* record) {
  if (!record) return 0;
  if (record->General.ID <= 0) return record->General.ID;
  const Row* match = list ? FindByText(*list, record) : nullptr;
  return match ? match->General.ID : 0;
}

// As FindMatchingID, but a record without a match (or with ID 0) becomes a
// new row with the next ID; a negative ID is taken as it is.
template <typename Row>
int32_t GetMatchingID(LibraryFileDetails* library, LinkedList* list, int16_t structId, const Row* record,
                      const char* file, int32_t line) {
  if (!record) return 0;
  if (record->General.ID < 0) return record->General.ID;
  if (!library) return 0;
  if (record->General.ID > 0)
    if (const Row* match = FindByText(*list, record)) return match->General.ID;
  const int32_t id = library->CurrentIDCounter + 1;
  if (!Append<Row>(library, list, structId, id, record->RelatedStructID, TextOf(record), file, line)) return 0;
  library->CurrentIDCounter = id;
  return id;
}

// Whether two IDs of two libraries name the same row.
template <typename Row>
bool Match(const LinkedList* listA, int32_t a, const LinkedList* listB, int32_t b, const int32_t* kind = nullptr) {
  if (a == b && a <= 0) return true;
  if (!listA || !listB) return false;
  const Row* rowA = Find<Row>(*listA, a, kind);
  const Row* rowB = Find<Row>(*listB, b, kind);
  return rowA && rowB && rowA->RelatedStructID == rowB->RelatedStructID &&
         CompareTextNoCase(TextOf(rowA), TextOf(rowB)) == 0;
}

}  // namespace reference_rows
