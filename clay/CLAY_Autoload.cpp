// Library autoload: the autoload list, folder scans, the shared-folder cache
// and library lock files.
#include "clay/CLAY_Autoload.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "platform/binaryfile.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_Autoload";
constexpr char16_t kSection[] = u"Autoload";
constexpr char16_t kPrefix[] = u"Autoload_";
constexpr char16_t kTypeSuffix[] = u"_LibraryType";

constexpr int32_t kLoadingLibraryMessage = 10414;  // "Loading Library"
constexpr int32_t kLegacyFormatMessage = 10769;    // "Autoload skipped Pre V9 format file (%1)."
constexpr int32_t kSharedFolderMissingMessage = 10830;
constexpr int32_t kLockedByOtherMessage = 10831;
constexpr int32_t kNoWriteAccessMessage = 10832;
constexpr int32_t kNoAccessMessage = 10833;

constexpr int32_t kTypeFlagEnabled = 0x01;
// Library types 5 to 8 are reserved: their files take the junction standards'
// extension and are never loaded.
constexpr int32_t kFirstReservedType = 5;
constexpr int32_t kLastReservedType = 8;
constexpr char16_t kReservedTypesExtension[] = u"KTJ";
constexpr int32_t kLibraryPathChars = 512;  // the path field of every library record
constexpr int32_t kHighestLibraryType = 9;
constexpr int32_t kPathChars = 512;

using Entry = AutoloadLibrary;

LinkedList& List() { return Settings->AutoloadLibraries; }
Entry* First() { return static_cast<Entry*>(List().Head); }
Entry* Next(const Entry* entry) { return static_cast<Entry*>(entry->Header.Next); }

std::u16string Text(const sChar* text) { return sCharString(text); }

void Log(const char16_t* text0, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr) {
  EventLog(kSource, __LINE__, text0, text1, text2, nullptr);
}

void FreeEntry(Entry* entry) {
  CopyTosChar(kSource, __LINE__, &entry->FileName, nullptr);
  CopyTosChar(kSource, __LINE__, &entry->Name, nullptr);
  RemoveFromList(entry);
  ReleaseMemory(entry, kSource, __LINE__);
}

bool IsReservedType(int32_t type) { return type >= kFirstReservedType && type <= kLastReservedType; }

Entry* NewEntry() {
  auto* entry = AllocateRecord<Entry>(kStructIdAutoloadLibrary, kSource, __LINE__);
  if (entry) AddToLList(entry, &List());
  return entry;
}

// The flags word of a library type (types without one have none).
int32_t TypeFlags(int32_t libraryType) {
  if (libraryType < 0 || libraryType >= kAutoloadTypeFlagCount) return 0;
  return Settings->ActiveSystemSettings.AutoLoadDataTypeFlags[libraryType];
}

// The flag bit of the place an entry was found. The files of a folder the
// user added take the bit of single files only while the folder's own entry
// is in the list and enabled: switching the folder off (or removing it)
// switches its files off.
int32_t LocationBit(const Entry* entry) {
  switch (entry->Location) {
    case kLocationProduct: return 0x02;
    case kLocationShared: return 0x04;
    case kLocationCommon: return 0x08;
    case kLocationDocuments: return 0x10;
    default: break;
  }
  if (entry->Location <= kLocationUserFolders) return 0x20;  // single files
  for (const Entry* folder = First(); folder; folder = Next(folder))
    if (folder->LibraryType == kLibraryTypeFolder && folder->Location == entry->Location)
      return folder->Load ? 0x20 : 0;
  return 0;
}

bool CachingOn() { return Settings->CachedSharedDataDirectory != 0 && Settings->CachedDataDir[0]; }

std::u16string WithoutSeparator(std::u16string folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return platform::JoinPath(WithoutSeparator(folder), name);
}

std::u16string SharedFolder() { return WithoutSeparator(Settings->SharedDataDirectory); }
std::u16string CacheFolder() { return WithoutSeparator(Settings->CachedDataDir); }

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && CompareTextNoCase(text.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

// A please-wait indicator titled "Loading Library", shown unless silent.
class PleaseWait {
 public:
  PleaseWait(int32_t maximum, bool silent) : shown_(!silent && maximum > 0) {
    if (!shown_) return;
    char16_t title[256];
    GetQZCoreString(kLoadingLibraryMessage, title, sizeof title, nullptr, nullptr, nullptr, nullptr);
    ShowPleaseWaitDialog(nullptr, title, u"", maximum, 1);
  }
  ~PleaseWait() {
    if (shown_) KillPleaseWaitDialog();
  }
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;
  bool Cancelled() const { return shown_ && IsPleaseWaitDialogCancelling() == 1; }

 private:
  bool shown_;
};

// Advances a progress count and the indicator that shows it.
void Advance(int32_t* progress) {
  if (!progress) return;
  ++*progress;
  UpdatePleaseWaitDialog(*progress);
}

// ---------------------------------------------------------------------------
// The pools of the library types

// The library of a file in its kind's global pool, or null.
void* FindInPool(const LibraryKind& kind, const char16_t* path) {
  for (void* item = (Settings->*kind.Pool).Head; item; item = HeaderOf(item)->Next)
    if (IsSameLibraryFile(kind.FilePath(item), path)) return item;
  return nullptr;
}

void StoreMappedPath(const LibraryKind& kind, void* library) {
  char16_t* path = kind.FilePath(library);
  CopyText(path, kLibraryPathChars, MapCachedLibraryPath(path));
}

struct LoadOutcome {
  bool Loadable = false;
  std::u16string Title;
};

// Opens or finds the library of a file in its kind's pool; with checkOnly a
// library opened here is closed again at once. Reserved types are never
// loadable.
LoadOutcome OpenInPool(int32_t type, bool checkOnly, const char16_t* path) {
  LoadOutcome outcome;
  const LibraryKind* kind = FindLibraryKind(type);
  if (!kind) return outcome;
  void* library = FindInPool(*kind, path);
  const bool found = library != nullptr;
  if (!library) {
    int32_t legacyFormat = 0;
    if (kind->Open(path, &legacyFormat, &library) != 1) library = nullptr;
    if (!library && legacyFormat) PrintMessageById(kLegacyFormatMessage, path, nullptr);
  }
  if (!library) return outcome;
  outcome = {true, Text(kind->Title(library))};
  if (!found && checkOnly)
    kind->Drop(&library);
  else
    StoreMappedPath(*kind, library);
  return outcome;
}

// 1 when the file exists and its type is a library type (the not-loadable
// flag tells whether it could be read), else -1. The name is the library's
// title, or the file's base name.
int32_t LoadLibraryFile(int32_t type, bool checkOnly, const char16_t* path, int32_t* notLoadable,
                        std::u16string* name) {
  Log(u"LoadLibraryFile", path);
  HourGlassCursorOn();
  int32_t result = -1;
  if (path && platform::FileExists(path) && LibraryTypeIsValid(type) == 1) {
    const LoadOutcome outcome = OpenInPool(type, checkOnly, path);
    if (notLoadable) *notLoadable = outcome.Loadable ? 0 : 1;
    if (name) *name = outcome.Loadable && !outcome.Title.empty() ? outcome.Title : platform::BaseNameOf(path);
    result = 1;
  }
  HourGlassCursorOff();
  Log(u"LoadLibraryFile", path, DecimalText(result).c_str());
  return result;
}

// Loads (or, when the entry is not to be loaded, checks) the file of an
// entry. 1 when the file was there to read, also when it held no library of
// its kind (the not-loadable flag tells): the entry is then done with as the
// user wants it, so that an unreadable file is not read again and again
// until it changes.
int32_t LoadAutoloadEntry(Entry* entry) {
  int32_t notLoadable = 0;
  std::u16string name;
  const std::u16string path = Text(entry->FileName);
  if (LoadLibraryFile(entry->LibraryType, !entry->Load, path.c_str(), &notLoadable, &name) != 1) return -1;
  entry->NotLoadable = notLoadable;
  if (!notLoadable || sCharLen(entry->Name) == 0) CopyTosChar(kSource, __LINE__, &entry->Name, name.c_str());
  entry->Loaded = entry->Load;
  return 1;
}

// Takes the library of an entry out of its pool. -1 when it is open for
// editing (it stays) or the type is not a library type.
int32_t UnloadAutoloadEntry(Entry* entry) {
  if (!entry->Loaded) return 1;
  if (IsReservedType(entry->LibraryType)) return 1;
  const LibraryKind* kind = FindLibraryKind(entry->LibraryType);
  if (!kind) return -1;
  void* library = FindInPool(*kind, Text(entry->FileName).c_str());
  if (library && kind->AccessLevel(library) > 1) return -1;
  if (library) kind->Drop(&library);
  entry->Loaded = 0;
  return 1;
}

// Reloads the file of an entry whose file changed: unloaded, marked
// loadable, loaded again and, when that worked, its new checksum kept.
void ReloadChanged(Entry* entry, int32_t checkSum) {
  if (UnloadAutoloadEntry(entry) != 1) return;
  entry->NotLoadable = 0;
  if (LoadAutoloadEntry(entry) == 1) entry->CheckSum = checkSum;
}

// ---------------------------------------------------------------------------
// Scans

void ScanAutoloadFolder(int32_t type, int32_t location, const std::u16string& folder, int32_t* count,
                        int32_t* progress) {
  const std::u16string extension = AutoloadFileExtension(type);
  if (folder.empty() || extension.empty() || !platform::DirectoryExists(folder)) return;
  for (const platform::FoundFile& found : platform::FindFiles(folder, u"*." + extension)) {
    if (found.Folder) continue;
    // The listing also names longer extensions that start with this one.
    if (CompareTextNoCase(platform::ExtensionOf(found.Name).c_str(), extension.c_str()) != 0) continue;
    const std::u16string path = Join(folder, found.Name);
    const int32_t checkSum = AutoloadFileCheckSum(path.c_str());
    Entry* entry = First();
    while (entry && !(entry->LibraryType == type && entry->Location == location &&
                      CompareTextNoCase(Text(entry->FileName).c_str(), path.c_str()) == 0))
      entry = Next(entry);
    if (entry) {
      entry->Seen = 1;
      if (entry->CheckSum == checkSum) continue;
      if (count) {
        ++*count;
        continue;
      }
      ReloadChanged(entry, checkSum);
      Advance(progress);
      continue;
    }
    if (count) {
      ++*count;
      continue;
    }
    int32_t notLoadable = 0;
    std::u16string name;
    if (LoadLibraryFile(type, false, path.c_str(), &notLoadable, &name) != 1 || notLoadable) continue;
    // A file that was renamed keeps the entry of its library.
    Entry* reused = First();
    while (reused && !(reused->LibraryType == type && reused->Location == location && !reused->Seen &&
                       Text(reused->Name) == name))
      reused = Next(reused);
    if (!reused) {
      reused = NewEntry();
      if (!reused) continue;
      reused->Load = 1;
    }
    CopyTosChar(kSource, __LINE__, &reused->FileName, path.c_str());
    CopyTosChar(kSource, __LINE__, &reused->Name, name.c_str());
    reused->Seen = 1;
    reused->LibraryType = type;
    reused->CheckSum = checkSum;
    reused->Location = location;
    reused->Loaded = 1;
    reused->NotLoadable = notLoadable;
    Advance(progress);
  }
  if (count) return;
  for (Entry* entry = First(); entry;) {
    Entry* next = Next(entry);
    if (entry->LibraryType == type && entry->Location == location && !entry->Seen) FreeEntry(entry);
    entry = next;
  }
}

void RemoveEntriesOf(int32_t type, int32_t location) {
  for (Entry* entry = First(); entry;) {
    Entry* next = Next(entry);
    if (entry->LibraryType == type && entry->Location == location) FreeEntry(entry);
    entry = next;
  }
}

void SyncSharedDataCache(int32_t type);

// One pass over every place of a type: counting (count given) or updating.
// With enabledFoldersOnly the folders the user added are scanned only while
// their entries are enabled.
void UpdateAutoloadType(int32_t type, int32_t* count, int32_t* progress, bool enabledFoldersOnly = false) {
  if (!AutoloadFileExtension(type)[0]) return;
  SyncSharedDataCache(type);
  for (Entry* entry = First(); entry; entry = Next(entry))
    if (entry->LibraryType == type) entry->Seen = 0;
  ScanAutoloadFolder(type, kLocationProduct, Settings->ProductLibraryDir, count, progress);
  if (!Settings->SharedDataDirectory[0]) {
    // No shared folder any more: what was found there is forgotten, by a
    // count as well, so that autoload does not go on reading the old folder.
    RemoveEntriesOf(type, kLocationShared);
  } else if (!Settings->SharedDataUnavailable) {
    ScanAutoloadFolder(type, kLocationShared, CachingOn() ? CacheFolder() : SharedFolder(), count, progress);
  } else if (CachingOn()) {
    ScanAutoloadFolder(type, kLocationShared, CacheFolder(), count, progress);
  }
  ScanAutoloadFolder(type, kLocationCommon, Settings->ActiveSystemSettings.LibraryDirectory, count, progress);
  ScanAutoloadFolder(type, kLocationDocuments, Settings->MyDocumentsLibraryDir, count, progress);
  // Folders the user added, then files the user added.
  std::vector<std::pair<int32_t, std::u16string>> folders;
  for (Entry* entry = First(); entry; entry = Next(entry)) {
    if (entry->LibraryType != kLibraryTypeFolder || (enabledFoldersOnly && !entry->Load) ||
        !platform::DirectoryExists(Text(entry->FileName)))
      continue;
    entry->Seen = 1;
    folders.emplace_back(entry->Location, Text(entry->FileName));
  }
  for (const auto& [location, folder] : folders) ScanAutoloadFolder(type, location, folder, count, progress);
  for (Entry* entry = First(); entry; entry = Next(entry)) {
    if (entry->LibraryType != type || entry->Location != kLocationUserFile) continue;
    const std::u16string path = Text(entry->FileName);
    if (!platform::FileExists(path)) continue;
    entry->Seen = 1;
    const int32_t checkSum = AutoloadFileCheckSum(path.c_str());
    if (checkSum == entry->CheckSum) continue;
    if (count) {
      ++*count;
      continue;
    }
    ReloadChanged(entry, checkSum);
    Advance(progress);
  }
}

void UpdateAutoloadLibrariesOfType(int32_t type, bool silent) {
  int32_t changed = 0;
  UpdateAutoloadType(type, &changed, nullptr);
  if (changed == 0) return;
  PleaseWait wait(changed, silent);
  int32_t progress = 0;
  UpdateAutoloadType(type, nullptr, &progress);
}

void AutoloadLibraryType(int32_t type, bool forceLoad, bool silent) {
  if (type == 0 || !Settings->ActiveSystemSettings.EnableAutoloadLibraries || !(TypeFlags(type) & kTypeFlagEnabled))
    return;
  UpdateAutoloadLibrariesOfType(type, silent);
  if (forceLoad)
    for (Entry* entry = First(); entry; entry = Next(entry))
      if (entry->LibraryType == type) entry->Loaded = 0;
  // Libraries already in the pool: their entries are loaded.
  auto markLoaded = [type](const char16_t* path, const std::u16string& title) {
    for (Entry* entry = First(); entry; entry = Next(entry)) {
      if (entry->LibraryType != type || !IsSameLibraryFile(path, Text(entry->FileName).c_str())) continue;
      CopyTosChar(kSource, __LINE__, &entry->Name, title.c_str());
      if (entry->Loaded) continue;
      entry->Loaded = 1;
      entry->CheckSum = AutoloadFileCheckSum(Text(entry->FileName).c_str());
    }
  };
  if (const LibraryKind* kind = FindLibraryKind(type))
    for (void* item = (Settings->*kind->Pool).Head; item; item = HeaderOf(item)->Next)
      markLoaded(kind->FilePath(item), Text(kind->Title(item)));
  const int32_t flags = TypeFlags(type);
  auto wanted = [type, flags](const Entry* entry) {
    return entry->LibraryType == type && !entry->Loaded && entry->Load && (flags & LocationBit(entry));
  };
  int32_t waiting = 0;
  for (Entry* entry = First(); entry; entry = Next(entry))
    if (wanted(entry)) ++waiting;
  if (waiting > 0) {
    PleaseWait wait(waiting, silent);
    int32_t progress = 0;
    for (Entry* entry = First(); entry && !wait.Cancelled(); entry = Next(entry)) {
      if (!wanted(entry)) continue;
      LoadAutoloadEntry(entry);
      Advance(&progress);
    }
  }
  Log(u"AutoloadLibraryType", DecimalText(type).c_str());
}

// ---------------------------------------------------------------------------
// The shared folder's local cache

void SyncSharedDataCache(int32_t type) {
  const std::u16string extension = AutoloadFileExtension(type);
  if (extension.empty() || !Settings->SharedDataDirectory[0] || !CachingOn() || Settings->SharedDataUnavailable)
    return;
  const std::u16string shared = SharedFolder();
  const std::u16string cache = CacheFolder();
  Log(u"SyncSharedDataCache", shared.c_str(), cache.c_str());
  if (!platform::DirectoryExists(shared)) {
    Settings->SharedDataUnavailable = 1;
    MessageBoxById(nullptr, kSharedFolderMissingMessage, 0, platform::MB_OK | platform::MB_ICONWARNING, nullptr,
                   nullptr);
  } else if (platform::DirectoryExists(cache)) {
    const std::u16string pattern = u"*." + extension;
    for (const platform::FoundFile& cached : platform::FindFiles(cache, pattern)) {
      if (cached.Folder) continue;
      if (!platform::FileExists(Join(shared, cached.Name))) platform::DeleteFile(Join(cache, cached.Name));
    }
    for (const platform::FoundFile& original : platform::FindFiles(shared, pattern)) {
      if (original.Folder) continue;
      const std::u16string from = Join(shared, original.Name);
      const std::u16string to = Join(cache, original.Name);
      if (platform::FileExists(to) &&
          AutoloadFileCheckSum(from.c_str()) == AutoloadFileCheckSum(to.c_str()))
        continue;
      // The copy is made beside the cached file and takes its place only
      // when whole, so that a failed copy leaves the old one readable.
      const std::u16string partial = to + u".partial";
      platform::DeleteFile(partial);
      if (!platform::CopyFile(from, partial, true) || !platform::ReplaceFile(partial, to)) {
        platform::DeleteFile(partial);
        Log(u"SyncSharedDataCache copy failed", from.c_str());
      }
    }
  }
  Log(u"SyncSharedDataCache done", shared.c_str());
}

// ---------------------------------------------------------------------------
// Lock files

std::u16string LockPathOf(const char16_t* path) { return std::u16string(path) + u"Locked"; }

std::u16string CurrentUser() {
  const std::u16string login = platform::LoginName();
  return login.empty() ? u"?" : login;
}

// An ini value written by hand: escaped as the ini layer escapes values, with
// line breaks (which would change the file's structure) as blanks.
std::string IniValueBytes(const std::u16string& value) {
  std::u16string text = value;
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  const std::u16string escaped = EscapeIniText(text.c_str());
  std::string bytes;
  for (char16_t c : escaped) bytes.push_back(static_cast<char>(c <= 0xFF ? c : u'?'));
  return bytes;
}

// Asks a yes/no question; a question that could only be printed (no window
// may be shown) is answered No.
bool AskYes(WindowHandle window, int32_t message, const char16_t* text1, const char16_t* text2) {
  return MessageBoxById(window, message, 0, platform::MB_YESNO | platform::MB_ICONWARNING, text1, text2) ==
         platform::IDYES;
}

// The numbers, from 1 to count in order, of the entries whose type key the
// section holds: the others read as type 0 and are no entries, so a list
// that claims far more entries than it holds costs what it holds. A key is
// matched as the ini layer matches names (letter case and blanks around it
// aside), and the number must be written as the entry's key writes it.
std::vector<int32_t> ListedEntries(const char16_t* file, int32_t count) {
  const std::u16string_view prefix = kPrefix;
  const std::u16string_view suffix = kTypeSuffix;
  std::vector<int32_t> numbers;
  for (const std::u16string& key : QZGetPrivateProfileKeyNames(kSection, file)) {
    if (key.size() <= prefix.size() + suffix.size()) continue;
    if (CompareTextNoCase(key.substr(0, prefix.size()).c_str(), kPrefix) != 0) continue;
    const size_t digitsEnd = key.size() - suffix.size();
    if (CompareTextNoCase(key.substr(digitsEnd).c_str(), kTypeSuffix) != 0) continue;
    const std::u16string digits = key.substr(prefix.size(), digitsEnd - prefix.size());
    if (digits.size() > 5 || digits[0] == u'0') continue;
    int32_t number = 0;
    for (char16_t c : digits) number = c >= u'0' && c <= u'9' && number >= 0 ? number * 10 + (c - u'0') : -1;
    if (number >= 1 && number <= count) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

// The library types a library file can have: the four kinds and the
// reserved types after them.
int32_t LibraryTypeIsValid(int32_t libraryType) {
  return libraryType >= kLibraryTypeVehicle && libraryType <= kLastReservedType ? 1 : -1;
}

const char16_t* AutoloadFileExtension(int32_t libraryType) {
  if (IsReservedType(libraryType)) return kReservedTypesExtension;
  const LibraryKind* kind = FindLibraryKind(libraryType);
  return kind ? kind->Extension : u"";
}

int32_t AutoloadFileCheckSum(const char16_t* path) {
  const auto times = path ? platform::GetFileTimes(path) : std::nullopt;
  if (!times) return 0;
  uint32_t sum = 0;
  for (uint64_t value : {times->LastWriteTime, times->CreationTime, times->Size}) {
    sum += static_cast<uint32_t>(value & 0xFFFFFFFFu);
    sum += static_cast<uint32_t>(value >> 32);
  }
  return static_cast<int32_t>(sum);
}

std::u16string MapCachedLibraryPath(const char16_t* path) {
  const std::u16string text(path ? path : u"");
  if (!Settings || !CachingOn() || !Settings->SharedDataDirectory[0]) return text;
  const std::u16string cache = CacheFolder();
  if (!StartsWithNoCase(text, cache)) return text;
  return SharedFolder() + text.substr(cache.size());
}

bool IsSameLibraryFile(const char16_t* libraryPath, const char16_t* entryPath) {
  const std::u16string library(libraryPath ? libraryPath : u"");
  const std::u16string entry(entryPath ? entryPath : u"");
  if (CompareTextNoCase(library.c_str(), entry.c_str()) == 0) return true;
  if (!Settings || !Settings->CachedSharedDataDirectory || !Settings->SharedDataDirectory[0] ||
      !Settings->CachedDataDir[0])
    return false;
  const std::u16string cache = CacheFolder();
  const std::u16string shared = SharedFolder();
  return StartsWithNoCase(entry, cache) && StartsWithNoCase(library, shared) &&
         entry.substr(cache.size()) == library.substr(shared.size());
}

// ---------------------------------------------------------------------------
// The list and its ini section

int32_t ReleaseAutoloadLibraryList() {
  if (!Settings) return 1;
  while (Entry* entry = First()) FreeEntry(entry);
  List() = LinkedList();
  return 1;
}

int32_t LoadAutoloadLibraryListFromINIFile() {
  if (!Settings) return 1;
  ReleaseAutoloadLibraryList();
  const char16_t* file = Settings->UserINIFile;
  int32_t count = QZGetPrivateProfileInt(kSection, u"Autoload_Entries", 0, file);
  if (count < 0) count = 0;
  if (count > kMaxAutoloadEntries) count = kMaxAutoloadEntries;
  for (int32_t i : ListedEntries(file, count)) {
    // An entry without a type or a file is no entry: its other keys are not
    // looked up.
    const int32_t libraryType = QZGetIndexedPrivateProfileInt(kSection, kPrefix, i, kTypeSuffix, 0, file);
    if (libraryType == 0) continue;
    Entry* entry = NewEntry();
    if (!entry) break;
    entry->LibraryType = libraryType;
    QZGetIndexedPrivateProfilesChar(kSection, kPrefix, i, u"_FileName", u"", &entry->FileName, file);
    if (sCharLen(entry->FileName) == 0) {
      FreeEntry(entry);
      continue;
    }
    entry->CheckSum = QZGetIndexedPrivateProfileInt(kSection, kPrefix, i, u"_CheckSum", 0, file);
    entry->Load = QZGetIndexedPrivateProfileInt(kSection, kPrefix, i, u"_Load", 0, file);
    entry->Location = QZGetIndexedPrivateProfileInt(kSection, kPrefix, i, u"_Location", 0, file);
    QZGetIndexedPrivateProfilesChar(kSection, kPrefix, i, u"_Name", u"", &entry->Name, file);
  }
  return 1;
}

int32_t SaveAutoloadLibraryListToINIFile() {
  if (!Settings) return 1;
  const char16_t* file = Settings->UserINIFile;
  QZWritePrivateProfileInt(kSection, u"Autoload_Entries", CountLListElements(&List()), file);
  int32_t i = 0;
  for (Entry* entry = First(); entry; entry = Next(entry)) {
    ++i;
    QZWriteIndexedPrivateProfileInt(kSection, kPrefix, i, u"_CheckSum", entry->CheckSum, file);
    QZWriteIndexedPrivateProfileInt(kSection, kPrefix, i, u"_Load", entry->Load, file);
    QZWriteIndexedPrivateProfileInt(kSection, kPrefix, i, u"_Location", entry->Location, file);
    QZWriteIndexedPrivateProfileInt(kSection, kPrefix, i, u"_LibraryType", entry->LibraryType, file);
    QZWriteIndexedPrivateProfilesChar(kSection, kPrefix, i, u"_Name", entry->Name, file);
    QZWriteIndexedPrivateProfilesChar(kSection, kPrefix, i, u"_FileName", entry->FileName, file);
  }
  return 1;
}

AutoloadLibrary* AddAutoloadLibrary(int32_t isFolder, const char16_t* path) {
  if (!Settings || !path) return nullptr;
  char16_t trimmed[kPathChars];
  CopyText(trimmed, kPathChars, path);
  DirTrim(trimmed);
  const std::u16string text(trimmed);
  if (text.empty() || (isFolder ? !platform::DirectoryExists(text) : !platform::FileExists(text))) return nullptr;
  int32_t highestLocation = kLocationUserFolders;
  for (Entry* entry = First(); entry; entry = Next(entry)) {
    if (entry->Location > highestLocation) highestLocation = entry->Location;
    if (CompareTextNoCase(Text(entry->FileName).c_str(), trimmed) != 0) continue;
    entry->Load = 1;
    if (entry->LibraryType == kLibraryTypeFolder)
      for (Entry* other = First(); other; other = Next(other))
        if (other->Location == entry->Location) other->Load = 1;
    return nullptr;
  }
  if (!isFolder && text.size() <= 3) return nullptr;
  Entry* entry = NewEntry();
  if (!entry) return nullptr;
  CopyTosChar(kSource, __LINE__, &entry->FileName, trimmed);
  entry->Load = 1;
  entry->Seen = 1;
  if (isFolder) {
    entry->LibraryType = kLibraryTypeFolder;
    entry->Location = highestLocation + 1;
    ValidateAutoloadLibraryLists(0);
    return entry;
  }
  const std::u16string ending = text.substr(text.size() - 3);
  for (int32_t type = 1; type <= kHighestLibraryType; ++type) {
    if (CompareTextNoCase(AutoloadFileExtension(type), ending.c_str()) != 0) continue;
    entry->LibraryType = type;
    break;
  }
  if (entry->LibraryType == 0) {
    FreeEntry(entry);
    return nullptr;
  }
  entry->Location = kLocationUserFile;
  LoadAutoloadEntry(entry);
  entry->CheckSum = AutoloadFileCheckSum(trimmed);
  return entry;
}

int32_t RemoveAutoloadLibrary(AutoloadLibrary* entry) {
  if (!Settings || !entry) return 1;
  if (entry->Location >= kLocationProduct && entry->Location < kLocationUserFolders) {
    // Found in a fixed folder: kept, so that scans do not add it again.
    entry->Load = 0;
    return 1;
  }
  if (entry->LibraryType == kLibraryTypeFolder) {
    for (Entry* other = First(); other;) {
      Entry* next = Next(other);
      if (other != entry && other->Location == entry->Location) FreeEntry(other);
      other = next;
    }
  }
  FreeEntry(entry);
  return 1;
}

int32_t AutoloadLibraries(int32_t libraryType, int32_t forceLoad, int32_t silent) {
  if (!Settings || !Settings->ActiveSystemSettings.EnableAutoloadLibraries) return 1;
  HourGlassCursorOn();
  Log(u"AutoloadLibraries", DecimalText(libraryType).c_str());
  if (libraryType != 0) {
    AutoloadLibraryType(libraryType, forceLoad != 0, silent != 0);
  } else {
    for (int32_t type = kHighestLibraryType; type >= 1; --type) AutoloadLibraryType(type, forceLoad != 0, silent != 0);
  }
  Log(u"AutoloadLibraries done", DecimalText(libraryType).c_str());
  HourGlassCursorOff();
  return 1;
}

int32_t ValidateAutoloadLibraryLists(int32_t silent) {
  if (!Settings) return 1;
  int32_t total = 0;
  // A folder the user switched off changes nothing by itself.
  for (int32_t type = kHighestLibraryType; type >= 0; --type) UpdateAutoloadType(type, &total, nullptr, true);
  if (total == 0) return 1;
  PleaseWait wait(total, silent != 0);
  int32_t progress = 0;
  for (int32_t type = kHighestLibraryType; type >= 0 && !wait.Cancelled(); --type)
    UpdateAutoloadType(type, nullptr, &progress);
  return 1;
}

int32_t EnumateSweptonDirectories(int32_t* position, char16_t* output, int32_t capacity, const char16_t* subfolder) {
  if (!Settings || !position || !output || *position < 0 || *position > 2) return -1;
  if (capacity > 0) output[0] = u'\0';
  const char16_t* folders[] = {Settings->ProductLibraryDir, Settings->ActiveSystemSettings.LibraryDirectory,
                               Settings->MyDocumentsLibraryDir};
  // The subfolder follows directly; callers begin it with a separator.
  const std::u16string folder = std::u16string(folders[*position]) + (subfolder ? subfolder : u"");
  if (!folder.empty() && static_cast<int64_t>(folder.size()) < capacity)
    CopyText(output, static_cast<size_t>(capacity), folder);
  ++*position;
  return 1;
}

// ---------------------------------------------------------------------------
// Lock files

int32_t WarnIfCorvaldFileIsLocked(WindowHandle window, const char16_t* path, int32_t* readOnly) {
  if (!Settings || !path || !path[0]) return 1;
  int32_t question = kNoAccessMessage;
  if (platform::FileExists(path)) {
    const std::u16string lock = LockPathOf(path);
    const std::u16string user = CurrentUser();
    const std::u16string machine = platform::ComputerName();
    if (platform::FileExists(lock)) {
      char16_t lockUser[256], lockMachine[256], lockTime[256];
      QZGetPrivateProfileString(u"Data", u"User", u"?", lockUser, 256, lock.c_str());
      QZGetPrivateProfileString(u"Data", u"Machine", u"?", lockMachine, 256, lock.c_str());
      QZGetPrivateProfileString(u"Data", u"Time", u"?", lockTime, 256, lock.c_str());
      if (user == lockUser && machine == lockMachine) return 0;
      Log(u"Library is locked", path, lockUser);
      return AskYes(window, kLockedByOtherMessage, lockUser, lockTime) ? 1 : -1;
    }
    std::u16string time = platform::AsctimeText(platform::UtcNow());
    if (time.empty()) time = u"Unknown time";
    // Made in one step that fails when another lock appeared meanwhile.
    const std::string content = "[Data]\r\nUser=" + IniValueBytes(user) + "\r\nTime=" + IniValueBytes(time) +
                                "\r\nMachine=" + IniValueBytes(machine) + "\r\n";
    if (platform::CreateNewFile(lock, content)) return 1;
    if (platform::FileExists(lock)) {
      // Another user took the lock first.
      return WarnIfCorvaldFileIsLocked(window, path, readOnly);
    }
    question = kNoWriteAccessMessage;
  }
  Log(question == kNoWriteAccessMessage ? u"Library lock cannot be written" : u"Library cannot be accessed", path);
  if (!AskYes(window, question, nullptr, nullptr)) return -1;
  if (readOnly) *readOnly = 1;
  return 1;
}

int32_t UnlockCorvaldFile(const char16_t* path) {
  if (!Settings || !path || !path[0]) return 1;
  const std::u16string lock = LockPathOf(path);
  if (!platform::FileExists(lock)) return 1;
  // Only a lock of this user on this machine is taken away.
  char16_t lockUser[256], lockMachine[256];
  QZGetPrivateProfileString(u"Data", u"User", u"?", lockUser, 256, lock.c_str());
  QZGetPrivateProfileString(u"Data", u"Machine", u"?", lockMachine, 256, lock.c_str());
  if (CurrentUser() == lockUser && platform::ComputerName() == lockMachine) platform::DeleteFile(lock);
  return 1;
}
