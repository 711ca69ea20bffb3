#include "host/krx/KRX_OpenLibraries.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "AirportStands.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "GlobalVariables.h"
#include "Slots.h"
#include "StructHeader.h"
#include "db/DB_Library.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// The UI messages that ask whether to save a modified file, by kind.
constexpr int32_t kSaveParkingStandardQuestion = 133;
constexpr int32_t kSaveVehicleLibraryQuestion = 5180;
constexpr int32_t kSaveBoardingBridgeLibraryQuestion = 40065;
constexpr int32_t kSaveJunctionStandardQuestion = 40386;
// A file's own name is asked about and filed by at most this many characters.
constexpr int32_t kNameChars = 256;

// The name a file is asked about by: its file name, else its own name.
std::u16string NameToAsk(const char16_t* path, const sChar* name) {
  if (path[0]) return platform::FileNameOf(path);
  char16_t buffer[kNameChars];
  return ExtractUsersLanguageTextFromsChar(name, buffer, kNameChars);
}

bool AskToSave(int32_t question, const std::u16string& name) {
  return DisplayMsgBox(nullptr, question, 0, static_cast<int32_t>(platform::MB_YESNO | platform::MB_ICONWARNING),
                       name.c_str(), nullptr) == platform::IDYES;
}

// A new file for a junction standard that never had one: its name made safe
// as a file name (no folders of its own), in the user's library folder, with
// a number added while the name is taken.
std::u16string NewJunctionStandardPath(const LibraryStandardFile* file) {
  char16_t buffer[kNameChars];
  std::u16string name = ExtractUsersLanguageTextFromsChar(file->Name, buffer, kNameChars);
  for (char16_t& c : name)
    if (c < u' ' || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
  while (!name.empty() && (name.front() == u'.' || name.front() == u' ')) name.erase(0, 1);
  if (name.empty()) name = u"Junction Standards";
  const std::u16string folder = Settings->MyDocumentsLibraryDir;
  std::u16string path = platform::JoinPath(folder, name + u".KTJ");
  for (int32_t n = 2; platform::PathExists(path) && n < 1000; ++n)
    path = platform::JoinPath(folder, name + u" (" + platform::Utf8ToUtf16(std::to_string(n)) + u").KTJ");
  return platform::PathExists(path) ? std::u16string() : path;
}

}  // namespace

int32_t CloseAllOpenLibraries() {
  if (!Settings) return 1;
  for (void* item = Settings->ParkingStandards.Head; item; item = HeaderOf(item)->Next) {
    auto* file = static_cast<ParkingLayoutStandardFile*>(item);
    if (!file->FilePath[0] || (!file->Modified && file->IDCounter == file->SavedIDCounter)) continue;
    if (AskToSave(kSaveParkingStandardQuestion, NameToAsk(file->FilePath, file->Name)))
      WriteOutParkingStandard(file, file->FilePath, file->FileType);
  }
  // A vehicle library keeps no saved counter: its flag alone tells.
  for (void* item = Settings->LibraryDatabases.Head; item; item = HeaderOf(item)->Next) {
    auto* library = static_cast<LibraryFileDetails*>(item);
    if (!library->FilePath[0] || !library->Modified) continue;
    if (AskToSave(kSaveVehicleLibraryQuestion, NameToAsk(library->FilePath, library->General.Name)))
      UpdateLibraryDatabase(nullptr, library);
  }
  for (void* item = Settings->BoardingBridgeLibraries.Head; item; item = HeaderOf(item)->Next) {
    auto* library = static_cast<BoardingBridgeLibraryFile*>(item);
    if (!library->FilePath[0] || (!library->Modified && library->CurrentIDCounter == library->SavedIDCounter)) continue;
    if (AskToSave(kSaveBoardingBridgeLibraryQuestion, NameToAsk(library->FilePath, library->Name)))
      WriteOutBoardingBridgeLibrary(library, library->FilePath);
  }
  for (void* item = Settings->JunctionStandards.Head; item; item = HeaderOf(item)->Next) {
    auto* file = static_cast<LibraryStandardFile*>(item);
    if (file->LoadFailed || (!file->Modified && file->IDCounter == file->SavedIDCounter)) continue;
    if (!AskToSave(kSaveJunctionStandardQuestion, NameToAsk(file->FilePath, file->Name))) continue;
    if (!file->FilePath[0]) {
      const std::u16string path = NewJunctionStandardPath(file);
      if (path.empty() || path.size() >= std::size(file->FilePath)) continue;
      if (WriteOutJunctionStandard(file, path.c_str(), file->DataUnits) == 1)
        std::copy(path.c_str(), path.c_str() + path.size() + 1, file->FilePath);
      continue;
    }
    WriteOutJunctionStandard(file, file->FilePath, file->DataUnits);
  }
  return 1;
}

