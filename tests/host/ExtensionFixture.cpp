/*
 * Loads the extension once per suite and gives each test a new drawing, an empty call log and the
 * record fields as they stood before it. Suite set-up prepares the host path, a temporary root and
 * the registry, loads the module, then points the global Settings at the object enabler's record,
 * through which the per-test code works. Each test's set-up copies part of that record into a
 * file-level variable, and its tear-down writes the copy back. The remaining helpers open
 * drawings, queue answers, create paths and select them.
 */
#include "ExtensionFixture.h"

#include <cstring>

#include "DrawingSettings.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
using testing_support::U16;

namespace extension_test {

namespace {

const fs::path kBin = PATHORA_BIN_DIR;
const fs::path kExampleRoot = PATHORA_EXAMPLE_ROOT;
constexpr char kLibraryFolder[] = "ProgramData/Brindel/Pathora 2019/Library";

// The fields of the record the tests change, put back after each test.
struct RecordState {
  int32_t ConsoleHost, RunMode, CommandLinePLSwitch, UIDown, SuppressCommandLineText, ShowDialogs,
      DriveShowReportAOutlinesFlags, PresetDriveBearingActive, PresetDriveBearingAdjust, DriveBearingPickState,
      UndoTransactionCount;
  uint8_t RecordBusy;
  double PresetDriveBearing;
};

// Initialisation goes by position, so this list must keep the declaration order of RecordState;
// two int32_t fields swapped would still compile. A new field needs a place here and a line in
// Restore.
RecordState StateOf(const GlobalVariables& g) {
  return {g.ConsoleHost, g.RunMode, g.CommandLinePLSwitch, g.UIDown, g.SuppressCommandLineText,
          g.ActiveSystemSettings.ShowDialogs, g.ActiveSystemSettings.DriveShowReportAOutlinesFlags,
          g.PresetDriveBearingActive, g.PresetDriveBearingAdjust, g.DriveBearingPickState, g.UndoTransactionCount,
          g.RecordBusy, g.PresetDriveBearing};
}

// Only the fields held in RecordState return; another field that a test changes is not put back
// here.
void Restore(GlobalVariables& g, const RecordState& s) {
  g.ConsoleHost = s.ConsoleHost;
  g.RunMode = s.RunMode;
  g.CommandLinePLSwitch = s.CommandLinePLSwitch;
  g.UIDown = s.UIDown;
  g.SuppressCommandLineText = s.SuppressCommandLineText;
  g.ActiveSystemSettings.ShowDialogs = s.ShowDialogs;
  g.ActiveSystemSettings.DriveShowReportAOutlinesFlags = s.DriveShowReportAOutlinesFlags;
  g.PresetDriveBearingActive = s.PresetDriveBearingActive;
  g.PresetDriveBearingAdjust = s.PresetDriveBearingAdjust;
  g.DriveBearingPickState = s.DriveBearingPickState;
  g.UndoTransactionCount = s.UndoTransactionCount;
  g.RecordBusy = s.RecordBusy;
  g.PresetDriveBearing = s.PresetDriveBearing;
}

RecordState saved{};

}  // namespace

testing_support::FakeServices* ExtensionTest::services_ = nullptr;
testing_support::TempDir* ExtensionTest::root_ = nullptr;

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// With position 0, rfind tries the very start only: "Zoom" matches "Zoom 3 0.5 none", while "0.5"
// does not. An empty text matches as soon as one call is recorded.
bool Called(const std::string& start) {
  for (const std::string& call : Calls())
    if (call.rfind(start, 0) == 0) return true;
  return false;
}

GlobalVariables* BoundRecord() {
  void* module = kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx");
  if (!module) return nullptr;
  using Bind = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**);
  auto bind = reinterpret_cast<Bind>(platform::FindExport(module, "DLLSettingsPointer"));
  GlobalVariables* record = nullptr;
  // A missing export or a result other than 1 gives null, just as an unloaded module does.
  return bind && bind(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &record) == 1 ? record : nullptr;
}

void ExtensionTest::SetUpTestSuite() {
  services_ = new testing_support::FakeServices();
  services_->hostPath = u"/opt/kovex/bin/kovex";
  root_ = new testing_support::TempDir();
  const fs::path library = root_->path() / kLibraryFolder;
  fs::create_directories(library);
  fs::copy_file(kExampleRoot / kLibraryFolder / "Example Vehicles.KTL", library / "Example Vehicles.KTL");
  // Must come before the load, because the engine starts during it and finds the copied library
  // under this root.
  platform::SetKnownFolderRoot(U16(root_->path().string()));
  kovex::ResetEditor();
  kovex::WriteInstallationRegistry(U16(kBin.string()));
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), false));
  Settings = BoundRecord();
  ASSERT_NE(Settings, nullptr);
}

void ExtensionTest::TearDownTestSuite() {
  kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false);
  Settings = nullptr;
  kovex::ResetEditor();
  platform::RegistryClear();
  delete root_;
  delete services_;
  root_ = nullptr;
  services_ = nullptr;
}

void ExtensionTest::SetUp() {
  ASSERT_NE(Settings, nullptr);
  // Taken before the new drawing is made, so changes to these fields while it opens are undone as
  // well.
  saved = StateOf(*Settings);
  kovex::ResetEditor();
  drawing_ = kovex::NewDocument();
  kovex::ClearTranscript();
  services_->boxes.clear();
  Calls().clear();
}

void ExtensionTest::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp; without a record, nothing was
  // saved and no drawing was made.
  if (!Settings) return;
  // A command called directly, without the host's command loop around it,
  // leaves its undo group open when it asks for more input; the next test
  // starts without it.
  KvTransactionManager* transactions = kvTransactionManager();
  while (transactions->numActiveTransactions() > 0) transactions->abortTransaction();
  Restore(*Settings, saved);
  kovex::ResetEditor();
  if (drawing_) kovex::CloseDocument(drawing_);
  drawing_ = nullptr;
}

void ExtensionTest::OpenExampleDrawing(const char* name) {
  if (drawing_) kovex::CloseDocument(drawing_);
  std::u16string error;
  // A failed open leaves null here instead of the drawing just closed, so TearDown does not close
  // that one again.
  drawing_ = kovex::OpenDocument(U16((kExampleRoot / "Documents/Pathora" / name).string()), &error);
  ASSERT_NE(drawing_, nullptr) << testing_support::U8(error);
}

void ExtensionTest::Answer(const std::vector<std::u16string>& lines) {
  for (const std::u16string& line : lines) kovex::ScriptLines().push_back(line);
}

// Null means failure, and the test runs on, so callers must check the result.
PathHeader* ExtensionTest::AddPath() {
  PathHeader* path = nullptr;
  if (CreatePath(0, 0, 0.0, 0, CurrentDrawingSettingsPtr(), &path) != 1 || !path) return nullptr;
  if (InsertPathIntoDrawing(path) != 1) {
    ADD_FAILURE() << "the path is not in the drawing";
    return nullptr;
  }
  return path;
}

void ExtensionTest::EntityName(const CorvaldCadEntity* record, int64_t* name) {
  // A null record, or one without an object in the drawing, yields the name {0, 0}.
  name[0] = name[1] = 0;
  if (!record || record->HostData.OwningEntityId.Present == 0) return;
  std::memcpy(name, record->HostData.OwningEntityId.Identity, 2 * sizeof(int64_t));
}

void ExtensionTest::PickFirst(const std::vector<PathHeader*>& paths) {
  kv_name set = {0, 0};
  // Called without entity or set, this starts a new set in the variable; the calls in the loop
  // pass it as both source and result.
  kvedSSAdd(nullptr, nullptr, set);
  for (PathHeader* path : paths) {
    kv_name entity;
    EntityName(reinterpret_cast<CorvaldCadEntity*>(path), entity);
    kvedSSAdd(entity, set, set);
  }
  kvedSSSetFirst(nullptr, set);
  kvedSSFree(set);
}

}  // namespace extension_test
