#pragma once
// Blocks of the working drawing: their names, their definitions found or
// inserted from block files of the product's and the user's folders, the
// external-reference test, and the import of vehicles of old drawings.
#include <cstdint>
#include <string>
#include <vector>

#include "Slots.h"
#include "kovex/kvdb.h"

// An ExtractedData record holding each block name of the drawing appended
// to the list. 1.
int32_t _impGetBlockNamesFromDrawing(DrawingSettings* drawing, LinkedList* list);
// Sets (or clears) the settings' external-reference flag and name: set when
// a loaded external reference of the working drawing reads the settings'
// drawing, or one is not loaded. 1.
int32_t _impIsXRefDrawing(DrawingSettings* settings);
// Vehicles of drawings of old versions: nothing is imported. 1.
int32_t _impFindOldSweptonVehicles(DrawingSettings* drawing);
int32_t _impImportOldSweptonVehicle(LibraryFileDetails* library, int32_t groupOMID, const char16_t* path);

// Makes `cadId` name a block definition of the working drawing: the one it
// names, else a definition of the block name (with the post-fix first), the
// secondary name or the secondary name without its part in parentheses,
// found in the drawing or inserted from a block file. 1 when `cadId` names
// an object afterwards; `needsScaling` becomes 1 when a definition was found
// by name.
int32_t ValidateBlockCADID(DrawingSettings* drawing, const char16_t* dir, const char16_t* subDir,
                           const char16_t* blockNamePostFix, const char16_t* blockName,
                           const char16_t* secondaryName, const char16_t* scrambledBlockExtension,
                           CADObjectIdentifier* cadId, int32_t* needsScaling);
// Inserts the block from the first folder that holds its file. 1 inserted,
// 0 not found.
int32_t InsertFileBlock(DrawingSettings* drawing, const char16_t* dir, const char16_t* subDir,
                        int32_t scrambledBlock, const char16_t* blockName, const char16_t* scrambledBlockExtension,
                        CADObjectIdentifier* cadId);
// The folders InsertFileBlock tries, in order.
std::vector<std::u16string> BlockFileFolders(const char16_t* dir, const char16_t* subDir);
// Reads the drawing file into a side database and inserts its model space
// into the working drawing as the block definition `blockName`. 1, or -1.
int32_t AddBlockToDrawing(DrawingSettings* drawing, KvDbObjectId* id, const std::u16string& blockName,
                          const std::u16string& fileName);
// The name a temporary block takes in the block table: "*U", which the
// table turns into the next free "*U<n>". 1.
int32_t GetTempBlockName(const KvDbBlockTable* table, char16_t* buffer, int32_t bufferChars);
// Whether a block name may stand as a file name inside a folder: no folder
// parts, no drive and nothing the file system reads otherwise.
bool IsPlainBlockFileName(const std::u16string& name);
