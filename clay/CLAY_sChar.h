#pragma once
// sChar: the engine's string, a tracked record (struct id 701) whose payload is
// a zero-terminated UTF-16 text. A null pointer is a valid empty string. The
// writers grow a string by allocating a larger record and freeing the old one,
// so they take the address of the owner's pointer and the caller's source file
// and line. The slot functions (CopyTosChar ... AddSpacesTosChar) are declared
// in Slots.h.
//
// A text in several languages is one sChar: the English text first, then for
// each translation "|", the language's locale code ("de-DE") and the text.
#include <cstdint>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

constexpr int32_t kStructIdsChar = 701;

struct sChar {
  StructHeader Header;
  // The text follows the header, in the rest of the record.
};

// The text area of a record.
inline char16_t* sCharText(sChar* string) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(string) + sizeof(StructHeader));
}
inline const char16_t* sCharText(const sChar* string) {
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(string) + sizeof(StructHeader));
}

// The number of characters a record holds in place: (size - header - 6) / 2,
// 0 when that is below 2 (0 for null).
int32_t sCharCapacity(const sChar* string);

// Case-insensitive comparison of the English parts (the texts up to their
// first "|"): 0 for two nulls or the same record, 1 when only the first is
// null, -1 when only the second is, else -1, 0 or 1.
int32_t CompareEnglishTextOfsChars(const sChar* string1, const sChar* string2);

// Stores message `id` in the current language, formatted with up to three
// texts, as CopyTosChar does; 1.
int32_t CoreResourceIDTosCharFormat(const char* file, int32_t line, sChar** string, int32_t id,
                                    const char16_t* text1, const char16_t* text2, const char16_t* text3);

// The text of a string as an owned copy (empty for null).
std::u16string sCharString(const sChar* string);

// A new record of type T (a record with an sChar* member Name) with its
// struct id, named when a name is given; null when the record or its name
// cannot be allocated.
template <typename T>
T* NewNamedRecord(int32_t structId, const char16_t* name, const char* file, int32_t line) {
  T* record = AllocateRecord<T>(structId, file, line);
  if (!record || !name || !name[0]) return record;
  CopyTosChar(file, line, &record->Name, name);
  if (!record->Name) {
    ReleaseMemory(record, file, line);
    return nullptr;
  }
  return record;
}

// Frees a named record's name, takes the record out of its list, frees it and
// clears the caller's pointer. What else the record owns is the caller's to
// free first.
template <typename T>
void ReleaseNamedRecord(T** record, const char* file, int32_t line) {
  if (!record || !*record) return;
  CopyTosChar(file, line, &(*record)->Name, nullptr);
  RemoveFromList(*record);
  ReleaseMemory(*record, file, line);
  *record = nullptr;
}

// The standards files (parking layout standards, junction standards) hold
// standards and groups; a group has the file's shape of a named record with
// its file, its number and its parent group.

// The number of the parent group of a new standard or group: the parent's
// number when it is a group of the file's kind, 0 for the file itself or
// anything else.
template <typename Group>
int32_t StandardsParentID(const void* file, void* parent, int32_t groupStructId) {
  if (!parent || parent == file || HeaderOf(parent)->StructID != groupStructId) return 0;
  return static_cast<Group*>(parent)->ID;
}

// A new group of a standards file, numbered after the file's last number,
// under its parent, named (or "(Unnamed)" without a name) and appended to
// the file's list of groups; null for no file or when it cannot be made.
template <typename Group, typename File>
Group* NewStandardsGroup(File* file, LinkedList* groups, int32_t groupStructId, void* parent, const char16_t* name,
                         const char* source, int32_t line) {
  constexpr int32_t kUnnamedMessage = 10420;  // "(Unnamed)"
  if (!file) return nullptr;
  auto* group = AllocateRecord<Group>(groupStructId, source, line);
  if (!group) return nullptr;
  group->File = file;
  group->ID = ++file->IDCounter;
  group->ParentID = StandardsParentID<Group>(file, parent, groupStructId);
  if (name && name[0])
    CopyTosChar(source, line, &group->Name, name);
  else
    CoreResourceIDTosChar(source, line, &group->Name, kUnnamedMessage);
  AddToLList(group, groups);
  return group;
}
