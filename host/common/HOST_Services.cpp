/*
 * Connects the engine to its host when it runs as an object enabler. InitialiseDBXCore hands
 * InitialiseCoreModules two callbacks: one stores the _imp functions into the slots of the shared
 * Settings record, the other describes product and module there. ShutdownDbx ends the engine
 * again. The services answer from that record, from the host's databases and from the registry,
 * while the line type and line weight loaders fill lists inside a drawing's own settings. Both
 * callbacks and the shutdown do nothing while Settings is null, so the record has to exist before
 * they run.
 */
#include "host/common/HOST_Services.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_ModuleDetails.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Version.h"
#include "clay/CLAY_EventLog.h"
#include "DrawingSettings.h"
#include "db/DB_StdObject.h"
#include "host/common/HOST_ChangeReactors.h"
#include "host/common/HOST_CoreEntities.h"
#include "host/common/HOST_Dimensions.h"
#include "host/common/HOST_Engine.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_PathEntities.h"
#include "host/common/HOST_SettingsObject.h"
#include "host/common/HOST_Terrain.h"
#include "kovex/kvdb.h"
#include "kovex/kvrx.h"
#include "LineDetails.h"
#include "Paths.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/registry.h"

int32_t _impHOSTSystemSize() { return kSystemSize; }
int32_t _impHOSTSystemDebug() { return 0; }

int32_t _impGetHOSTDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                           int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                           char16_t* buildTime, char16_t* location) {
  // Description and path come from fields that SetDBXProductDetails fills, so they mean something
  // only after that callback has run. The call is given size and debug too, but whatever it stores
  // there is replaced below, so the order matters.
  const int32_t result = FillModuleDetailsOf({Settings ? Settings->HostDescription : u"", 250, u"06:07:04",
                                              Settings ? Settings->ModulePath : u""},
                                             name, versionMain, versionSub, versionBuild, beta, size, debug,
                                             svnDetails, buildDate, buildTime, location);
  // Size and debug are what the host layer's services answer through their
  // slots, as every module's check hears them.
  if (size) *size = HOSTSystemSize();
  if (debug) *debug = HOSTSystemDebug();
  return result;
}

void* _impGetCurrentCADDwgDatabasePtr() {
  // GetCurrentCADDwgDatabaseFromDrawingSettings does not look at this override, so the two
  // functions can give different databases while one is set.
  if (Settings && Settings->CADDatabaseOverride) return Settings->CADDatabaseOverride;
  return kvdbWorkingDatabase();
}

// A parent that is not a live host database gives null and does not fall through to the working
// database, which would be a different drawing. Callers therefore have to test the result, as
// _impGetLoadedLineTypes does.
KvDbDatabase* GetCurrentCADDwgDatabaseFromDrawingSettings(const DrawingSettings* settings) {
  // Settings of an internal drawing name that drawing, not a host database:
  // they have no host database.
  if (settings && settings->ParentDatabase) return kvdbLiveDatabase(settings->ParentDatabase);
  return kvdbWorkingDatabase();
}

// A null object and an object without settings both pass null on, and so end at the host's working
// database.
KvDbDatabase* GetCurrentCADDwgDatabaseFromPath(const CorvaldCadEntity* object) {
  return GetCurrentCADDwgDatabaseFromDrawingSettings(object ? object->HostData.DrawingSettings : nullptr);
}

int32_t _impGetHostLanguage(char16_t* buffer, int32_t bufferBytes) {
  // One byte cannot hold even the char16_t terminator, so such a buffer is refused before the
  // first write.
  if (!buffer || bufferBytes <= 1) return -1;
  // Cleared before anything can fail, so that the early -1 returns below leave an empty text.
  buffer[0] = u'\0';
  const std::u16string product = kvrxProductKey();
  if (product.empty()) return -1;
  platform::RegistryKey key = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, product, false, &key) !=
      platform::kRegistrySuccess)
    return -1;
  // Whole characters only, the terminator among them.
  const uint32_t bytes = static_cast<uint32_t>(bufferBytes / 2) * 2;
  // An odd size is rounded down: 7 bytes give 7 / 2 * 2 = 6, room for three characters with the
  // terminator.
  const int32_t status = platform::RegistryGetString(key, u"LangAbbrev", buffer, bytes);
  // Closed before the status is looked at, so that success and failure both give the key back.
  platform::RegistryCloseKey(key);
  if (status == platform::kRegistrySuccess) return 1;
  // A failed read may have left something in the buffer; it is emptied again so that -1 never
  // comes with a partial text.
  buffer[0] = u'\0';
  return -1;
}


namespace {

constexpr char kSource[] = "..\\host\\common\\HOST_Services";

// The host's line weights after "Default" (in hundredths of a millimetre).
constexpr int32_t kLineWeightValues[24] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
constexpr int32_t kDefaultNameMessage = 20293;  // "Default"
constexpr int32_t kByLayerNameMessage = 447;    // "ByLayer"

// Links the new record into the settings' list with its id and value set but its name still to be
// filled by the caller. Null means the allocation failed and the list is unchanged.
LineWeightDetails* AppendLineWeight(DrawingSettings* settings, int32_t id, int32_t value) {
  auto* weight = AllocateRecord<LineWeightDetails>(303, kSource, __LINE__);
  if (!weight) return nullptr;
  weight->LineWeightID = id;
  weight->Value = value;
  AddToLList(weight, &settings->LineWeights);
  return weight;
}

}  // namespace

int32_t _impGetLoadedLineTypes(DrawingSettings* settings) {
  const KvDbDatabase* database = GetCurrentCADDwgDatabaseFromDrawingSettings(settings);
  if (!settings || !database) return 1;
  for (const std::u16string& name : database->linetypeTable().names()) {
    // Names already known are passed over, so a repeated call does not add them twice.
    if (FindNamedLineType(settings, name.c_str())) continue;
    LineTypeDetails test{};
    test.StandardID = 0;
    CopyText(test.Name, kLineTypeNameChars, name);
    // The local record only carries the name to look for. The flag below goes on the returned
    // record, which outlives this loop.
    LineTypeDetails* lineType = FindMatchingLineType(settings, &test);
    // A name such as "Site|DASHED" is flagged external. The bar is looked for in the host's full
    // name, since the copy in test.Name is limited to kLineTypeNameChars.
    if (lineType && name.find(u'|') != std::u16string::npos) lineType->External = 1;
  }
  return 1;
}

int32_t _impGetLoadedLineWeights(DrawingSettings* settings) {
  // Any entry at all stops the fill, which keeps a second call from appending the weights again.
  if (!settings || settings->LineWeights.Head) return 1;
  if (LineWeightDetails* weight = AppendLineWeight(settings, 0, -3))
    GetString(kDefaultNameMessage, weight->Name, kLineWeightNameChars, nullptr, nullptr, nullptr, nullptr);
  for (int32_t i = 0; i < 24; ++i) {
    // The id follows the table position, not the number of records made, so a failed allocation
    // leaves a gap and the later weights keep their ids. The table takes 1 to 24, between 0 for
    // "Default" and 25 for "ByLayer".
    LineWeightDetails* weight = AppendLineWeight(settings, i + 1, kLineWeightValues[i]);
    if (!weight) continue;
    const int32_t value = kLineWeightValues[i];
    // Hundredths become a two-decimal text, with a zero put in when the remainder has one digit: 5
    // gives "0.05mm", 100 gives "1.00mm" and 211 gives "2.11mm".
    const std::u16string name = DecimalText(value / 100) + u"." + (value % 100 < 10 ? u"0" : u"") +
                                DecimalText(value % 100) + u"mm";
    CopyText(weight->Name, kLineWeightNameChars, name);
  }
  if (LineWeightDetails* weight = AppendLineWeight(settings, 25, -1))
    GetString(kByLayerNameMessage, weight->Name, kLineWeightNameChars, nullptr, nullptr, nullptr, nullptr);
  return 1;
}

// A new GUID's text into the field; always 1: callers take the field as it
// is afterwards, and a missing field has nothing to fill.
int32_t _impGetsCharGUID(sChar** guid) {
  if (guid) CopyTosChar(kSource, __LINE__, guid, platform::NewGuidText().c_str());
  return 1;
}

void RegisterHostServices() {
  if (!Settings) return;
  // Each line pairs a slot with the function of the same name behind the _imp prefix; a service
  // added to this layer needs its own line here to be reached through the table.
  STORE_SLOT_AS(Settings, HOSTSystemSize, _imp);
  STORE_SLOT_AS(Settings, HOSTSystemDebug, _imp);
  STORE_SLOT_AS(Settings, GetHOSTDetails, _imp);
  STORE_SLOT_AS(Settings, GetCurrentCADDwgDatabasePtr, _imp);
  STORE_SLOT_AS(Settings, CurrentDrawingSettingsPtr, _imp);
  STORE_SLOT_AS(Settings, WriteDrawingSettingsToDrawing, _imp);
  STORE_SLOT_AS(Settings, GetHostLanguage, _imp);
  STORE_SLOT_AS(Settings, GetLoadedLineTypes, _imp);
  STORE_SLOT_AS(Settings, GetLoadedLineWeights, _imp);
  STORE_SLOT_AS(Settings, GetLoadedLayers, _imp);
  STORE_SLOT_AS(Settings, ValidateCorvaldCadEntityLayers, _imp);
  STORE_SLOT_AS(Settings, CreateReportLayers, _imp);
  STORE_SLOT_AS(Settings, GetLayerName, _imp);
  STORE_SLOT_AS(Settings, IsCorvaldCadEntityErased, _imp);
  STORE_SLOT_AS(Settings, ClearCADObjectId, _imp);
  STORE_SLOT_AS(Settings, CopyCADObjectId, _imp);
  STORE_SLOT_AS(Settings, CompairCADObjectIds, _imp);
  STORE_SLOT_AS(Settings, CloneAuditExceptionList, _imp);
  STORE_SLOT_AS(Settings, DropAuditExceptionList, _imp);
  STORE_SLOT_AS(Settings, DropAuditException, _imp);
  STORE_SLOT_AS(Settings, GetsCharGUID, _imp);
  STORE_SLOT_AS(Settings, SavePathUndoData, _imp);
  STORE_SLOT_AS(Settings, CreatePathInDrawing, _imp);
  STORE_SLOT_AS(Settings, WritePathToDrawing, _imp);
  STORE_SLOT_AS(Settings, InsertPathIntoDrawing, _imp);
  STORE_SLOT_AS(Settings, OpenPathForEdit, _imp);
  STORE_SLOT_AS(Settings, ClosePathAfterEdit, _imp);
  STORE_SLOT_AS(Settings, RedrawPath, _imp);
  STORE_SLOT_AS(Settings, HighlightPath, _imp);
  STORE_SLOT_AS(Settings, RecoverPathLayersAndLinetypes, _imp);
  STORE_SLOT_AS(Settings, RecoverAllPathsLayersAndLinetypes, _imp);
  STORE_SLOT_AS(Settings, SaveCorvaldCadEntityToDrawing, _imp);
  STORE_SLOT_AS(Settings, OpenCorvaldCadEntityForEdit, _imp);
  STORE_SLOT_AS(Settings, InsertCorvaldCadEntityIntoDwgOrSaveUndoData, _imp);
  STORE_SLOT_AS(Settings, AddCadObjectChangeReactor, _imp);
  STORE_SLOT_AS(Settings, DrawDimensionArray, _imp);
  STORE_SLOT_AS(Settings, DrawDimension, _imp);
  STORE_SLOT_AS(Settings, SetDimension, _imp);
  STORE_SLOT_AS(Settings, ClearDimension, _imp);
  STORE_SLOT_AS(Settings, SetDimensionArray, _imp);
  STORE_SLOT_AS(Settings, ClearDimensionArray, _imp);
  STORE_SLOT_AS(Settings, CloneDimension, _imp);
  STORE_SLOT_AS(Settings, CloneDimensionArray, _imp);
  STORE_SLOT_AS(Settings, GetGroundElevationAtPoint, _imp);
  STORE_SLOT_AS(Settings, GetElevationProfileFromSurface, _imp);
  STORE_SLOT_AS(Settings, GetElevationProfilesFromSurface, _imp);
  STORE_SLOT_AS(Settings, GetGroundElevationsAtsPline, _imp);
  // Set after the last slot is stored, and with |= so that the other bits of HostFlags keep their
  // values.
  Settings->HostFlags |= 1;
}

void SetDBXProductDetails() {
  if (!Settings) return;
  Settings->EventLogEnabled = 0;
  Settings->CadInstance = nullptr;
  Settings->CadWindow = nullptr;
  // The function's own address identifies the module that contains this code, which need not be
  // the program that loaded it. The path below is found the same way.
  Settings->HostDLLInstance = platform::ModuleOfAddress(reinterpret_cast<const void*>(&SetDBXProductDetails));
  StampVersion(Settings);
  Settings->HostProductCode = 1;
  Settings->HostVersionMain = 23;
  Settings->HostVersionSub = 0;
  Settings->HostSDK = 3;
  Settings->HostSupports3DAnimation = 1;
  CopyText(Settings->HostProduct, 250, u"Brindel Pathora Object Enabler For Kovex");
  CopyText(Settings->ModuleName, 50, u"swpa230_DBX.dbx");
  CopyText(Settings->HostDescription, 250, u"Kovex DBX");
  CopyText(Settings->ModuleStub, 50, u"swpa230");
  const std::u16string path = platform::ModulePathOfAddress(reinterpret_cast<const void*>(&SetDBXProductDetails));
  CopyText(Settings->ModulePath, 512, path);
  // The folder is taken from the full path, not from the ModulePath field, so the limit on that
  // copy does not affect it.
  CopyText(Settings->ModuleFolder, 512, platform::FolderOf(path));
  Settings->NamedLayersOrLevelsSupported = 1;
  Settings->DragEditSupported = 1;
}

bool InitialiseDBXCore() {
  // Both switches are set ahead of the core start, so they already hold while the modules come up.
  MessageBoxesAllowed = true;
  WaitCursorEnabled = true;
  const int32_t result = InitialiseCoreModules(1, u"", RegisterHostServices, SetDBXProductDetails);
  // A result of 1 is not enough alone: the record must exist too, because the services and the
  // shutdown work through it.
  return result == 1 && Settings != nullptr;
}

namespace {
CoreStartFn coreStart = nullptr;
}  // namespace

void SetObjectEnablerCoreStart(CoreStartFn start) { coreStart = start; }
// Null is turned into the default here and not in the setter, so the default also applies when
// nothing was ever set.
CoreStartFn ObjectEnablerCoreStart() { return coreStart ? coreStart : InitialiseDBXCore; }

int32_t ShutdownDbx() {
  // With no record there is nothing to stop, and the answer is 1 all the same, so callers cannot
  // tell the two cases apart.
  if (!Settings) return 1;
  debugPrintf(u"**************************************************************");
  debugPrintf(u"**************************************************************");
  debugPrintf(u"Pathora Shutting Down...");
  ShutDown();
  debugPrintf(u"Pathora Shutdown...");
  return 1;
}
