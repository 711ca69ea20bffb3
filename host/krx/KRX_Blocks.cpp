/*
 * Finds block definitions for a drawing, bringing them in from drawing files when the drawing
 * lacks them. ValidateBlockCADID tries a list of names; for each it looks in the block table first
 * and then lets InsertFileBlock walk the search folders, where a file is read through
 * AddBlockToDrawing, by way of a temporary copy if it is scrambled. The result travels back in the
 * caller's CADObjectIdentifier, whose Present flag decides success. Other functions list a
 * drawing's block names and tell whether a drawing is attached as an external reference.
 */
#include "host/krx/KRX_Blocks.h"

#include <cstring>
#include <memory>

#include "DrawingSettings.h"
#include "ExtractedData.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "kovex/kved.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace {

constexpr char kSource[] = "HOST\\KRX\\BLOCKS";
// Attempts at a free name for the temporary drawing before giving up.
constexpr int32_t kTemporaryNameAttempts = 64;
// The longest block name taken as a file name.
constexpr size_t kMaxBlockFileName = 255;

// Falls back to the working database when there is no drawing or no live database for its owner,
// so callers still have to test for null.
KvDbDatabase* DatabaseOf(const DrawingSettings* drawing) {
  KvDbDatabase* database = drawing ? kvdbLiveDatabase(drawing->OwnerDatabase) : nullptr;
  return database ? database : kvdbWorkingDatabase();
}

std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Links the record in at the tail. Its own Next is not written, so it must arrive null or the list
// would not end there.
void AppendRecord(LinkedList* list, void* record) {
  StructHeader* header = HeaderOf(record);
  header->Owner = list;
  header->Previous = list->Tail;
  if (list->Tail)
    HeaderOf(list->Tail)->Next = record;
  else
    list->Head = record;
  list->Tail = record;
}

// The identifier is cleared first, so a null id or a failed name lookup leaves Present at 0
// instead of an old identity.
void StoreId(CADObjectIdentifier* identifier, const KvDbObjectId& id) {
  *identifier = CADObjectIdentifier{};
  kv_name name = {0, 0};
  if (id.isNull() || kvdbGetEntityName(name, id) != Kv::eOk) return;
  std::memcpy(identifier->Identity, name, sizeof name);
  identifier->Present = 1;
}

// The id of the block definition of the name, or null.
KvDbObjectId BlockNamed(KvDbDatabase* database, const std::u16string& name) {
  KvDbObjectId id;
  KvDbBlockTable* table = nullptr;
  if (name.empty() || !database || database->getBlockTable(table, Kv::kForRead) != Kv::eOk) return id;
  // The id is reset after a failed lookup so that callers can rely on isNull alone.
  if (table->getAt(name, id) != Kv::eOk) id = KvDbObjectId{};
  table->close();
  return id;
}

// A new empty file "SWP<8 hex>.dwg" in the temporary folder, made by this
// call alone; empty when none could be made.
std::u16string NewTemporaryDrawing() {
  const std::u16string folder = platform::UserTemporaryFolder();
  if (folder.empty()) return {};
  for (int32_t attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    uint8_t bytes[4];
    platform::RandomBytes(bytes, sizeof bytes);
    std::u16string name = u"SWP";
    // Each byte gives two digits, high half first: 0x3A becomes "3A", so four bytes make the eight
    // digits.
    for (uint8_t byte : bytes)
      for (int shift : {4, 0}) name += u"0123456789ABCDEF"[(byte >> shift) & 0xF];
    const std::u16string path = platform::JoinPath(folder, name + u".dwg");
    // A file that cannot be created, for example because the name is taken, costs one attempt and
    // a new random name is drawn.
    if (platform::CreateNewFile(path, {})) return path;
  }
  return {};
}

// One folder of the search: the block file there, read (after descrambling
// a scrambled one) and inserted.
bool InsertFileBlockFromDir(DrawingSettings* drawing, const std::u16string& folder, bool scrambled,
                            const std::u16string& blockName, const std::u16string& scrambledExtension,
                            CADObjectIdentifier* cadId) {
  // Without an extension for scrambled files the request falls back to the plain .dwg name and no
  // descrambling.
  const bool useScrambled = scrambled && !scrambledExtension.empty();
  const std::u16string file =
      platform::JoinPath(folder, blockName + (useScrambled ? scrambledExtension : std::u16string(u".dwg")));
  if (!platform::FileExists(file)) return false;
  std::u16string drawingFile = file;
  std::u16string temporary;
  if (useScrambled) {
    temporary = NewTemporaryDrawing();
    if (temporary.empty()) return false;
    // The temporary file already exists at this point, so a failed copy has to remove it as well.
    if (BlockScrambleCopy(temporary, file) != 1) {
      platform::DeleteFile(temporary);
      return false;
    }
    drawingFile = temporary;
  }
  KvDbObjectId id;
  // The definition gets the requested block name, not the random name of the temporary file.
  const bool inserted = AddBlockToDrawing(drawing, &id, blockName, drawingFile) == 1;
  if (inserted && cadId) StoreId(cadId, id);
  // Removed whether or not the insertion worked; the file is no longer needed once
  // AddBlockToDrawing has returned.
  if (!temporary.empty()) platform::DeleteFile(temporary);
  return inserted;
}

// One try of ValidateBlockCADID with one block name.
int32_t ValidateBlockCADIDInternal(DrawingSettings* drawing, const char16_t* dir, const char16_t* subDir,
                                   const std::u16string& blockName, const std::u16string& secondaryName,
                                   const char16_t* scrambledBlockExtension, CADObjectIdentifier* cadId,
                                   int32_t* needsScaling) {
  // A definition the id still names is kept as it is.
  if (cadId->Present) {
    // The identity is tested by opening the record. One that no longer opens is cleared, so that
    // Present at the end speaks for this search alone. The early return leaves needsScaling as it
    // was.
    const KvDbObjectId id = KvDbObjectIdFromCADObjectId(cadId);
    KvDbBlockTableRecord* block = nullptr;
    if (!id.isNull() && kvdbOpenObject(block, id, Kv::kForRead) == Kv::eOk) {
      block->close();
      return 1;
    }
    *cadId = CADObjectIdentifier{};
  }
  std::vector<std::u16string> names = {blockName};
  if (!secondaryName.empty()) {
    names.push_back(secondaryName);
    // The last bracket counts: "Van (long) (2)" is tried in full and then as "Van (long)". Blanks
    // around the shortened name are trimmed, and an empty remainder is not tried.
    const size_t bracket = secondaryName.rfind(u'(');
    if (bracket != std::u16string::npos) {
      std::u16string bare = secondaryName.substr(0, bracket);
      while (!bare.empty() && bare.back() == u' ') bare.pop_back();
      size_t start = 0;
      while (start < bare.size() && bare[start] == u' ') ++start;
      bare = bare.substr(start);
      if (!bare.empty()) names.push_back(bare);
    }
  }
  KvDbDatabase* database = DatabaseOf(drawing);
  for (const std::u16string& name : names) {
    bool found = false;
    // A definition already in the drawing wins over any file of that name.
    if (const KvDbObjectId id = BlockNamed(database, name); !id.isNull()) {
      StoreId(cadId, id);
      found = cadId->Present != 0;
    } else {
      // The plain file is sought through all folders before the scrambled one is tried in any.
      found = InsertFileBlock(drawing, dir, subDir, 0, name.c_str(), scrambledBlockExtension, cadId) == 1 ||
              InsertFileBlock(drawing, dir, subDir, 1, name.c_str(), scrambledBlockExtension, cadId) == 1;
    }
    if (found) {
      // Set for a definition found by name as well as for one just inserted; it is not set to 0 on
      // failure, so the caller must initialise it.
      if (needsScaling) *needsScaling = 1;
      break;
    }
  }
  return cadId->Present ? 1 : -1;
}

}  // namespace

int32_t _impGetBlockNamesFromDrawing(DrawingSettings* drawing, LinkedList* list) {
  KvDbDatabase* database = DatabaseOf(drawing);
  KvDbBlockTable* table = nullptr;
  if (!list || !database || database->getBlockTable(table, Kv::kForRead) != Kv::eOk) return 1;
  // The names are copied out so that the table is closed before records are allocated.
  const std::vector<std::u16string> names = table->names();
  table->close();
  for (const std::u16string& name : names) {
    auto* record =
        static_cast<ExtractedData*>(AllocateMemory(kStructIdExtractedData, sizeof(ExtractedData), kSource, __LINE__));
    // Running out of memory keeps the records appended so far, and the function still returns 1.
    if (!record) break;
    record->Text = nullptr;
    CopyTosChar(kSource, __LINE__, &record->Text, name.c_str());
    AppendRecord(list, record);
  }
  return 1;
}

// The answer is in settings->XRefLayerNames, not in the return value, which is 1 on every path. A
// drawing whose owner and parent database are the same is not a reference.
int32_t _impIsXRefDrawing(DrawingSettings* settings) {
  if (!settings) return 1;
  settings->XRefLayerNames = 0;
  if (settings->OwnerDatabase == settings->ParentDatabase) return 1;
  KvDbDatabase* current = kvdbWorkingDatabase();
  KvDbBlockTable* table = nullptr;
  // The search runs over the block table of the working database, not that of the drawing asked
  // about.
  if (!current || current->getBlockTable(table, Kv::kForRead) != Kv::eOk) return 1;
  const std::vector<KvDbObjectId> ids = table->recordIds();
  table->close();
  for (const KvDbObjectId& id : ids) {
    KvDbBlockTableRecord* block = nullptr;
    if (kvdbOpenObject(block, id, Kv::kForRead) != Kv::eOk) continue;
    const bool reference = block->isFromExternalReference() || block->isFromOverlayReference();
    const KvDbDatabase* referenced = block->xrefDatabase();
    // A reference block without a database also matches, so the first such block in table order
    // ends the search.
    const bool match = reference && (!referenced || referenced == settings->OwnerDatabase);
    const std::u16string name = block->getName();
    block->close();
    if (match) {
      CopyText(settings->XRefName, kDrawingSettingsPathChars, name);
      settings->XRefLayerNames = 1;
      break;
    }
  }
  return 1;
}

int32_t _impFindOldSweptonVehicles(DrawingSettings*) { return 1; }

int32_t _impImportOldSweptonVehicle(LibraryFileDetails*, int32_t, const char16_t*) { return 1; }

// The table is not consulted: the answer is the fixed DWG prefix for anonymous blocks, which is
// not a unique name in itself.
int32_t GetTempBlockName(const KvDbBlockTable*, char16_t* buffer, int32_t bufferChars) {
  if (buffer && bufferChars > 0) CopyText(buffer, static_cast<size_t>(bufferChars), u"*U");
  return 1;
}

// Rejects separators, the colon, wildcards and control characters, so the name can only be a
// single path component. Dots inside a name are allowed; only "." and ".." as a whole are refused.
bool IsPlainBlockFileName(const std::u16string& name) {
  if (name.empty() || name.size() > kMaxBlockFileName || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  return true;
}

// The order is the search priority: the caller's folder, the product library, the public library,
// then the folder of each library file. Each folder comes directly before its subfolder, so "A"
// with "S" gives A, then A\S. Repeated folders are kept, and without Settings only the caller's
// folder is used.
std::vector<std::u16string> BlockFileFolders(const char16_t* dir, const char16_t* subDir) {
  std::vector<std::u16string> folders;
  const std::u16string sub = Text(subDir);
  const auto both = [&](const std::u16string& folder) {
    if (folder.empty()) return;
    folders.push_back(folder);
    if (!sub.empty()) folders.push_back(platform::JoinPath(folder, sub));
  };
  both(Text(dir));
  if (Settings) {
    both(Settings->ProductLibraryDir);
    both(Settings->PublicLibraryDir);
    for (auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head); library;
         library = static_cast<LibraryFileDetails*>(library->Header.Next)) {
      std::u16string folder = platform::FolderOf(library->FilePath);
      while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
      both(folder);
    }
  }
  return folders;
}

int32_t InsertFileBlock(DrawingSettings* drawing, const char16_t* dir, const char16_t* subDir,
                        int32_t scrambledBlock, const char16_t* blockName, const char16_t* scrambledBlockExtension,
                        CADObjectIdentifier* cadId) {
  // The name becomes part of a path: it must not lead out of the folder.
  const std::u16string name = Text(blockName);
  if (!IsPlainBlockFileName(name)) return 0;
  const std::u16string extension = Text(scrambledBlockExtension);
  // The first folder that yields an inserted block ends the search; a file that is there but fails
  // to read does not stop it.
  for (const std::u16string& folder : BlockFileFolders(dir, subDir))
    if (InsertFileBlockFromDir(drawing, folder, scrambledBlock != 0, name, extension, cadId)) return 1;
  return 0;
}

int32_t AddBlockToDrawing(DrawingSettings* drawing, KvDbObjectId* id, const std::u16string& blockName,
                          const std::u16string& fileName) {
  KvDbDatabase* database = DatabaseOf(drawing);
  if (!database || blockName.empty()) return -1;
  // The file is read into a database of its own, which the unique_ptr frees on every return; the
  // drawing is touched only once the read has succeeded.
  auto side = std::make_unique<KvDbDatabase>(false, true);
  if (side->readDwgFile(fileName) != Kv::eOk) return -1;
  KvDbObjectId block;
  if (database->insert(block, blockName, side.get()) != Kv::eOk) return -1;
  // Written only on success, so a failed call leaves the caller's id alone.
  if (id) *id = block;
  return 1;
}

int32_t ValidateBlockCADID(DrawingSettings* drawing, const char16_t* dir, const char16_t* subDir,
                           const char16_t* blockNamePostFix, const char16_t* blockName,
                           const char16_t* secondaryName, const char16_t* scrambledBlockExtension,
                           CADObjectIdentifier* cadId, int32_t* needsScaling) {
  if (!cadId) return -1;
  const std::u16string name = Text(blockName), secondary = Text(secondaryName), postFix = Text(blockNamePostFix);
  // The postfixed round includes the secondary names, so they come before the plain name: "A" with
  // postfix "_X" and secondary "B" is tried as A_X, B, A and B again.
  if (!postFix.empty() && ValidateBlockCADIDInternal(drawing, dir, subDir, name + postFix, secondary,
                                                     scrambledBlockExtension, cadId, needsScaling) == 1)
    return 1;
  return ValidateBlockCADIDInternal(drawing, dir, subDir, name, secondary, scrambledBlockExtension, cadId,
                                    needsScaling);
}
