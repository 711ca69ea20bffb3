#pragma once
// The checks that the junction and the parking suites run over the standards
// files of their global pool: the file count, the users' locks, unset and
// duplicated GUIDs and a write-read of the first "GB_" file. Each kind gives
// its texts and the operations on its records as a traits class:
//
//   struct Traits {
//     using File = ...;                      // the standards file record
//     static constexpr const char16_t* ...;  // the titles and texts below
//     static LinkedList& Pool();             // the global pool of the files
//     static bool IsStandard(const void* item);      // an item the GUID checks look at
//     static bool IsGroup(const void* item);
//     static int32_t ItemID(const void* item), ItemParentID(const void* item);
//     static const sChar* ItemGUID(const void* item), *ItemName(const void* item);
//     static int32_t Write(File* file, const char16_t* path);  // binary container
//     static int32_t Read(const char16_t* path, File** file);
//     static void Drop(File** file);
//     static const sChar* UserName(const void* user);
//     static int32_t UserAccessLevel(const void* user);
//   };
#include <cstdint>
#include <string>

#include "StructHeader.h"
#include "clay/CLAY_sChar.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "platform/files.h"

namespace standard_file_checks {

inline bool IsUnsetGUID(const sChar* guid) {
  const std::u16string text = sCharString(guid);
  return text.empty() || text.find(u"UNSET") != std::u16string::npos;
}

inline bool SameNameNoCase(const std::u16string& a, const char16_t* b) {
  const std::u16string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = other[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

template <typename Traits>
typename Traits::File* NextFile(typename Traits::File* file) {
  return static_cast<typename Traits::File*>(HeaderOf(file)->Next);
}

template <typename Traits>
typename Traits::File* FirstFile() {
  return static_cast<typename Traits::File*>(Traits::Pool().Head);
}

// Whether a standard names a parent group that its file does not hold.
template <typename Traits>
bool ParentGroupMissing(typename Traits::File* file, const void* standard) {
  const int32_t parent = Traits::ItemParentID(standard);
  if (parent == 0 || parent == file->ID) return false;
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    if (Traits::IsGroup(item) && Traits::ItemID(item) == parent) return false;
  return true;
}

template <typename Traits>
void CountTest(const UnitTestCounters& c, const char16_t* options, int32_t expected) {
  if (StartUnitTest(c.Started, Traits::kCountTitle, options) != 1) return;
  int32_t count = 0;
  for (auto* file = FirstFile<Traits>(); file; file = NextFile<Traits>(file)) ++count;
  EndUnitTestWith(c, count == expected);
}

template <typename Traits>
void LockTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, Traits::kLockTitle, options) != 1) return;
  bool pass = true;
  for (auto* file = FirstFile<Traits>(); file; file = NextFile<Traits>(file)) {
    bool open = false;
    for (void* user = file->Users.Head; user; user = HeaderOf(user)->Next)
      if (!SameNameNoCase(sCharString(Traits::UserName(user)), u"BRDL") && Traits::UserAccessLevel(user) != 1)
        open = true;
    if (!open) continue;
    PrintUnitTestMessage(Traits::kNotLockedText, file->FilePath);
    pass = false;
  }
  EndUnitTestWith(c, pass);
}

template <typename Traits>
void UnsetGUIDTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, Traits::kUnsetTitle, options) != 1) return;
  bool pass = true;
  for (auto* file = FirstFile<Traits>(); file; file = NextFile<Traits>(file)) {
    for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
      if (!Traits::IsStandard(item) || !IsUnsetGUID(Traits::ItemGUID(item))) continue;
      PrintUnitTestMessage(Traits::kUnsetText, file->FilePath);
      pass = false;
      break;
    }
  }
  EndUnitTestWith(c, pass);
}

template <typename Traits>
void DuplicatedGUIDTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, Traits::kDuplicatedTitle, options) != 1) return;
  bool pass = true;
  for (auto* file = FirstFile<Traits>(); file; file = NextFile<Traits>(file)) {
    for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
      if (!Traits::IsStandard(item) || ParentGroupMissing<Traits>(file, item)) continue;
      const std::u16string guid = sCharString(Traits::ItemGUID(item));
      if (guid.empty()) continue;
      for (auto* other = FirstFile<Traits>(); other; other = NextFile<Traits>(other)) {
        for (void* twin = other->Items.Head; twin; twin = HeaderOf(twin)->Next) {
          if (twin == item || !Traits::IsStandard(twin) || ParentGroupMissing<Traits>(other, twin)) continue;
          if (sCharString(Traits::ItemGUID(twin)) != guid) continue;
          PrintUnitTestMessage(u"Standard GUID Duplicated:- %ls - %ls\n", other->FilePath,
                               sCharString(Traits::ItemName(twin)));
          pass = false;
        }
      }
    }
  }
  EndUnitTestWith(c, pass);
}

// Writes the first "GB_" file to the output folder in the binary container,
// frees it (it leaves the pool for the rest of the run) and reads the written
// file back.
template <typename Traits>
void WriteReadTest(const UnitTestCounters& c, const char16_t* output, const char16_t* options) {
  if (StartUnitTest(c.Started, Traits::kWriteReadTitle, options) != 1) return;
  typename Traits::File* file = FirstFile<Traits>();
  while (file && std::u16string(file->FilePath).find(u"GB_") == std::u16string::npos) file = NextFile<Traits>(file);
  if (!file) {
    PrintUnitTestMessage(u"Failed to find GB standard\n");
    EndUnitTestWith(c, false);
    return;
  }
  const std::u16string path = FormatUnitTestMessage(Traits::kTestFileFormat, output, u"\\", 190010);
  PrintUnitTestMessage(u"Created Test Standard Filename:- %ls\n", path);
  platform::DeleteFile(path);
  if (platform::PathExists(path)) {
    PrintUnitTestMessage(u"Standard Failed to delete:- %ls\n", path);
    EndUnitTestWith(c, false);
    return;
  }
  if (Traits::Write(file, path.c_str()) != 1) {
    PrintUnitTestMessage(u"Standard Failed to write:- %ls\n", path);
    EndUnitTestWith(c, false);
    return;
  }
  Traits::Drop(&file);
  typename Traits::File* read = nullptr;
  const bool ok = Traits::Read(path.c_str(), &read) == 1 && read;
  if (!ok) PrintUnitTestMessage(u"Standard Failed to read:- %ls\n", path);
  if (read) Traits::Drop(&read);
  EndUnitTestWith(c, ok);
}

// The five checks in their order.
template <typename Traits>
void RunStandardFileChecks(const UnitTestCounters& c, const char16_t* output, const char16_t* options,
                           int32_t expectedFiles) {
  CountTest<Traits>(c, options, expectedFiles);
  LockTest<Traits>(c, options);
  UnsetGUIDTest<Traits>(c, options);
  DuplicatedGUIDTest<Traits>(c, options);
  WriteReadTest<Traits>(c, output, options);
}

}  // namespace standard_file_checks
