// Library databases: creation in memory, opening a library file (with the
// legacy formats), signing on and closing.
#include "db/DB_Library.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Records.h"
#include "db/DB_Reference.h"
#include "DrawingSettings.h"
#include "platform/binaryfile.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Builds, opens and closes vehicle library records and offers the same steps to the general
// library code through a table of callbacks. Opening first tries the data-file reader; when that
// fails on a file that looks legacy, a fresh record is made and either filled by the legacy import
// or dropped after a message. An opened library gets its path and access mode, is signed on and
// only then joins Settings->LibraryDatabases. Libraries made in memory join that list too, except
// pools. Records that fail halfway go through CloseLibraryDatabase, which copes with partly filled
// and unlisted ones.
constexpr char kSource[] = "..\\db\\DB_Library";
constexpr int32_t kAlreadyOpenMessage = 10024;      // "Library File (%1) is already open"
constexpr int32_t kUnnamedMessage = 10025;          // "(Unnamed)"
constexpr int32_t kPoolMessage = 10026;             // "Pool"
constexpr int32_t kLegacyLibraryNameMessage = 10095;  // "%1 (Pathora 2.x Vehicle Library)"
constexpr int32_t kLoadingLibraryMessage = 10414;   // "Loading Library"
constexpr int32_t kLibraryOpenedMessage = 10415;    // "Library %1 opened"
constexpr int32_t kPreVersion5Message = 10674;
constexpr int32_t kPreVersion9Message = 10768;
constexpr int32_t kAutoloadSkippedMessage = 10769;  // "Autoload skipped Pre V9 format file (%1)."
constexpr int32_t kPleaseWaitSteps = 100;

void Free(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }

// A library record with nothing in it but its defaults of every kind.
LibraryFileDetails* NewLibraryRecord() {
  auto* library = AllocateRecord<LibraryFileDetails>(kStructIdLibraryFileDetails, kSource, __LINE__);
  if (!library) return nullptr;
  library->DBFileVersion = kLibraryFileVersion;
  return library;
}

// GetQZCoreString is given the buffer size in bytes (1024 for these 512 characters), whereas
// ExtractUsersLanguageTextFromsChar further down is given a count of characters.
void StoreName(LibraryFileDetails* library, int32_t messageID, const char16_t* insert) {
  char16_t name[512];
  GetQZCoreString(messageID, name, static_cast<int32_t>(sizeof name), insert, nullptr, nullptr, nullptr);
  CopyTosChar(kSource, __LINE__, &library->General.Name, name);
}

// Frees every record of a list after releasing what each owns.
void ReleaseList(LinkedList* list, RecordReleaseFn releaseOwned) {
  // The list is reset after its records are freed, so that its head and tail do not keep pointing
  // at released memory.
  ReleaseListMemory(list->Head, releaseOwned, kSource, __LINE__);
  *list = LinkedList();
}

// Serves both the Types and the Features list: a Feature is reached through an ObjectType pointer,
// which works only while Name has the same offset in both. The assertion stops the build if either
// struct moves it.
int32_t ReleaseNamedRow(void* record) {
  // Types and features keep their name in the same place.
  static_assert(offsetof(ObjectType, Name) == offsetof(Feature, Name));
  CopyTosChar(kSource, __LINE__, &static_cast<ObjectType*>(record)->Name, nullptr);
  return 1;
}

// Whether the path names a legacy library index ("SWPLIB*.DEF").
bool IsLegacyIndexPath(std::u16string_view path) {
  if (CompareTextNoCase(platform::ExtensionOf(path).c_str(), u"DEF") != 0) return false;
  const std::u16string base = platform::BaseNameOf(path);
  // The length is checked before the prefix is compared, and case is ignored: "swplib01.def"
  // passes, "SWPLI.DEF" does not.
  return base.size() >= 6 && CompareTextNoCase(base.substr(0, 6).c_str(), u"SWPLIB") == 0;
}

// Ties the progress dialog to a scope, so that each of the many returns in OpenLibraryDatabase
// closes it. When shown is false neither end does anything. Copying is disabled because a second
// object would close the dialog again.
class PleaseWait {
 public:
  PleaseWait(WindowHandle window, bool shown) : shown_(shown) {
    if (!shown_) return;
    char16_t text[256];
    GetQZCoreString(kLoadingLibraryMessage, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr,
                    nullptr);
    ShowPleaseWaitDialog(window, text, u"", kPleaseWaitSteps, 0);
    // Object map progress is switched on only once the dialog exists, and the destructor switches
    // it off before the dialog goes, so progress is never reported without a dialog.
    SetObjectMapProgressShown(true);
  }
  ~PleaseWait() {
    if (!shown_) return;
    SetObjectMapProgressShown(false);
    KillPleaseWaitDialog();
  }
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;

 private:
  bool shown_;
};

}  // namespace

// Gives 1 and the new library, or another status with *library left null. A bare library stops
// after the id counters and the GUID; the other types also get a name, a default user and the
// default types, categories, classifications and features.
int32_t CreateLibraryDatabaseInMemory(WindowHandle window, int32_t dbType, const char16_t* name,
                                      LibraryFileDetails** library) {
  if (library) *library = nullptr;
  LibraryFileDetails* created = NewLibraryRecord();
  if (!created) return -1;
  created->AccessMode = kAccessFull;
  created->DBType = dbType;
  created->General.UserID = 1;
  created->General.DateStamp = GetDateStamp();
  created->General.TimeStamp = GetTimeStamp();
  // The counter holds the last ID handed out, so the first one taken from it is 1001.
  created->CurrentIDCounter = kFirstLibraryIDCounter;
  created->ValidatedIDCounter = kFirstLibraryIDCounter;
  GetsCharGUID(&created->GUID);
  if (dbType != kLibraryBare) {
    if (name && name[0]) {
      CopyTosChar(kSource, __LINE__, &created->General.Name, name);
    } else {
      StoreName(created, dbType == kLibraryInMemoryPool ? kPoolMessage : kUnnamedMessage, nullptr);
      created->Untitled = 1;
    }
    // Each step runs only while the status is still 1. On the first failure the half-filled record
    // is closed, which frees what the earlier steps added; it has not joined the global list yet.
    int32_t status = AddDefaultUserToUsersTable(&created->Users.Head, &created->Users.Tail, created,
                                                created->LegacyImport);
    if (status == 1) status = AddDefaultTypes(created);
    if (status == 1) status = AddDefaultCategories(created);
    if (status == 1) status = AddDefaultClassifications(created);
    if (status == 1) status = AddDefaultFeatures(created);
    if (status != 1) {
      CloseLibraryDatabase(window, &created);
      return status;
    }
  }
  if (dbType != kLibraryInMemoryPool && Settings) AddToLList(created, &Settings->LibraryDatabases);
  // The empty map counts as validated.
  created->ValidatedIDCounter = created->CurrentIDCounter;
  if (library) *library = created;
  return 1;
}

// Gives 1 with a signed-on, listed library, or another status with *library null. The path limit
// counts the terminator, so 511 characters is the longest path accepted.
int32_t OpenLibraryDatabase(WindowHandle window, int32_t quiet, int32_t autoload, int32_t accessMode,
                            const char16_t* path, LibraryFileDetails** library) {
  if (library) *library = nullptr;
  if (!Settings || !path || !path[0]) return -1;
  // The path must fit the library's record; it is refused, never cut.
  if (TextLength(path) >= static_cast<size_t>(kLibraryPathChars)) return -1;
  // A path already in the list is refused with -1 whatever the flags; quiet and autoload only
  // suppress the message box. The comparison ignores case.
  for (void* open = Settings->LibraryDatabases.Head; open; open = HeaderOf(open)->Next) {
    if (CompareTextNoCase(static_cast<LibraryFileDetails*>(open)->FilePath, path) != 0) continue;
    if (!quiet && !autoload) MessageBoxById(window, kAlreadyOpenMessage, 0, platform::MB_OK, path, nullptr);
    return -1;
  }
  // The file object is a temporary that is gone at the end of this statement: it only tests that
  // the file can be opened, before any dialog appears. The reader below gets the path, not this
  // object.
  if (!platform::BinaryFile::OpenForReading(path).IsOpen()) return -1;

  // During an autoload the autoload's own indicator stays: opening a second
  // one would change its texts and closing it close the autoload's.
  PleaseWait pleaseWait(window, !quiet && !autoload);
  int32_t legacyDatabase = 0;
  int32_t legacyCompression = 0;
  LibraryFileDetails* opened = nullptr;
  int32_t status = ReadInVehicleLibrary(path, autoload, &legacyDatabase, &legacyCompression, &opened);
  if (status == 1 && opened) {
    CopyText(opened->FilePath, kLibraryPathChars, path);
    opened->AccessMode = accessMode;
    opened->DBType = kLibraryFile;
    opened->Modified = 0;
    opened->Untitled = 0;
  } else {
    if (opened) CloseLibraryDatabase(window, &opened);
    // A status of 1 without a record is turned into a failure, so that the early return below
    // cannot report success with no library.
    if (status == 1) status = -1;
    // A legacy library index is a text file: the data-file reader knows it
    // by no flag, only by its name.
    const bool legacyIndex = IsLegacyIndexPath(path);
    // Nothing marks the file as legacy, so the reader's own status is the answer. Past this point
    // the record that was read has been closed, and a new one takes its place.
    if (!legacyDatabase && !legacyCompression && !legacyIndex) return status;
    opened = NewLibraryRecord();
    if (!opened) return -1;
    CopyText(opened->FilePath, kLibraryPathChars, path);
    opened->AccessMode = accessMode;
    opened->DBType = kLibraryFile;
    if (legacyIndex && CanImportLegacyLibrary() == 1) {
      StoreName(opened, kLegacyLibraryNameMessage, platform::BaseNameOf(path).c_str());
      opened->Untitled = 1;
      opened->LegacyImport = 1;
      opened->CurrentIDCounter = kFirstLibraryIDCounter;
      // Access is full only while the import adds its records, whatever mode the caller asked for,
      // and drops to read only straight afterwards.
      opened->AccessMode = kAccessFull;
      status = ImportLegacyLibraryDefinition(opened);
      // An imported legacy library is read only.
      opened->AccessMode = kAccessReadOnly;
    } else {
      // The result is a failure in each case below; only the message differs. When both flags are
      // set the compression message is the one considered. An index that cannot be imported and
      // has neither flag set fails without a message.
      status = -1;
      if (legacyDatabase && !legacyCompression) {
        MessageBoxById(window, kPreVersion5Message, 0, platform::MB_ICONSTOP, path, nullptr);
      } else if (legacyCompression && !quiet) {
        if (autoload)
          PrintMessageById(kAutoloadSkippedMessage, path, nullptr);
        else
          MessageBoxById(window, kPreVersion9Message, 0, platform::MB_ICONSTOP, path, nullptr);
      }
    }
    if (status != 1) {
      CloseLibraryDatabase(window, &opened);
      return status;
    }
  }

  // The access mode must be set before this call, because signing on can only lower it: a request
  // for 3 by a user with level 1 ends at 1.
  SignOnLibraryUser(opened);
  AddToLList(opened, &Settings->LibraryDatabases);
  if (!quiet) {
    char16_t name[512];
    ExtractUsersLanguageTextFromsChar(opened->General.Name, name, static_cast<int32_t>(std::size(name)));
    PrintMessageById(kLibraryOpenedMessage, name, nullptr);
  }
  if (library) *library = opened;
  return 1;
}

// Refuses null and records with another struct id with -1, touching nothing. Otherwise it releases
// the file, the texts, the lists, the index arrays and finally the record, and clears the caller's
// pointer. The window is not used.
int32_t CloseLibraryDatabase(WindowHandle, LibraryFileDetails** library) {
  if (!library || !*library || (*library)->Header.StructID != kStructIdLibraryFileDetails) return -1;
  LibraryFileDetails* closing = *library;
  if (closing->FilePath[0]) {
    // A pool's file is only ever a temporary file this system made for it;
    // any other file a pool names is not the pool's to delete.
    if (closing->DBType == kLibraryInMemoryPool && closing->TemporaryFileMade) {
      platform::DeleteFile(closing->FilePath);
      UnlockCorvaldFile(closing->FilePath);
    } else if (closing->AccessMode > kAccessReadOnly) {
      UnlockCorvaldFile(closing->FilePath);
    }
  }
  DropComponentHeaderText(&closing->General);
  Free(&closing->IDCode);
  Free(&closing->GUID);
  int32_t kindCount = 0;
  const ComponentKind* kinds = ComponentKinds(&kindCount);
  // The component lists are found through the ComponentKinds table, so a kind added there is
  // released here with no change. The lists outside that table are released by name below.
  for (int32_t k = 0; k < kindCount; ++k) ReleaseList(&(closing->*kinds[k].List), kinds[k].ReleaseOwned);
  ReleaseList(&closing->Types, ReleaseNamedRow);
  ReleaseList(&closing->Features, ReleaseNamedRow);
  ReleaseList(&closing->Categories, nullptr);
  ReleaseList(&closing->Classifications, nullptr);
  ReleaseList(&closing->ObjectMap, nullptr);
  ReleaseList(&closing->Vertices, nullptr);
  ReleaseUserList(static_cast<User*>(closing->Users.Head));
  closing->Users = LinkedList();
  // The index arrays hold pointers to object map entries, already freed with their list, and
  // copies of keys. Only the arrays themselves remain to be freed, and null ones are harmless to
  // delete[].
  delete[] closing->OMIDIndex;
  delete[] closing->OMIDIndexKeys;
  delete[] closing->PreviousIDIndex;
  delete[] closing->PreviousIDIndexKeys;
  // A listed library has to be unlinked before its memory goes, or the global list would keep a
  // pointer to freed memory. A library in no list, such as a pool, has no owner and skips this.
  if (closing->Header.Owner) RemoveFromList(closing);
  ReleaseMemory(closing, kSource, __LINE__);
  *library = nullptr;
  return 1;
}

namespace {

// Opens as an autoload with read-only access (quiet 0, autoload 1, mode 1), so the result is
// printed and neither the dialog nor the already-open box appears. Any status other than 1 becomes
// -1.
int32_t OpenVehicleLibrary(const char16_t* path, int32_t*, void** library) {
  LibraryFileDetails* opened = nullptr;
  const int32_t result = OpenLibraryDatabase(nullptr, 0, 1, 1, path, &opened);
  *library = result == 1 ? opened : nullptr;
  return *library ? 1 : -1;
}

// The pointer is copied back after the call: it comes back null when the library was closed and
// unchanged when the close was refused.
int32_t CloseVehicleLibrary(void** library) {
  auto* closing = static_cast<LibraryFileDetails*>(*library);
  const int32_t result = CloseLibraryDatabase(nullptr, &closing);
  *library = closing;
  return result;
}

// The callbacks work on void pointers, so each one casts back to LibraryFileDetails. The function
// that makes a pool ignores its settings and path arguments and returns null on failure; storing
// the pool in the settings is left to the setter before it.
const LibraryKind kVehicleLibraries{
    kLibraryTypeVehicle,
    u"KTL",
    &GlobalVariables::LibraryDatabases,
    [](const DrawingSettings* settings) -> void* { return settings->VehiclePool; },
    [](DrawingSettings* settings, void* library) { settings->VehiclePool = static_cast<LibraryFileDetails*>(library); },
    [](DrawingSettings*, const char16_t*) -> void* {
      LibraryFileDetails* pool = nullptr;
      return CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &pool) == 1 ? pool : nullptr;
    },
    OpenVehicleLibrary,
    CloseVehicleLibrary,
    [](void* library) { return static_cast<LibraryFileDetails*>(library)->FilePath; },
    [](const void* library) -> const sChar* { return static_cast<const LibraryFileDetails*>(library)->General.Name; },
    [](const void* library) { return static_cast<const LibraryFileDetails*>(library)->AccessMode; },
};

}  // namespace

int32_t RegisterVehicleLibraryKind() { return RegisterLibraryKind(kVehicleLibraries); }
