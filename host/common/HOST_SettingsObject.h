#pragma once
// The drawing's settings object: one swpaSettingsData per host drawing that
// holds objects of the system, under "CVD_PATHORA_DATA" / "DrawingSettings"
// of the named-objects dictionary. It holds one reference of the drawing's
// DrawingSettings, files them with the drawing and is how the engine finds
// the settings of the drawing it works in.
#include <cstdint>
#include <string>

#include "host/common/HOST_ObjectClasses.h"

inline constexpr char16_t kSettingsDictionaryName[] = u"CVD_PATHORA_DATA";
inline constexpr char16_t kSettingsEntryName[] = u"DrawingSettings";

class SWPA_API swpaSettingsData : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(swpaSettingsData)
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);

  swpaSettingsData();
  // Lets go of the settings (detached, so that the drawing's later settings
  // are new ones) unless they hold data of a newer version.
  ~swpaSettingsData() override;

  DrawingSettings* GetSettingsPtr();
  // Takes a reference of the settings of the object's database (made when
  // there are none) and holds it.
  DrawingSettings* SetSettingsPtr();
  // Opens for write, so that the host records undo and saves the object.
  void ForceWrite();

  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;

  DrawingSettings* Settings;
};

// The settings of a database (the working database for null), found through
// its settings object, which is made (with its dictionary, and message 101)
// when the drawing has none. The id of the settings object goes to `id`
// (null when none holds the settings). Null without a database.
DrawingSettings* GetDrawingSettingsFromDatabase(KvDbDatabase* database, KvDbObjectId* id);

// The id of the database's settings object when it has one, else the null
// id; makes nothing (for filings, during which the drawing must not grow).
KvDbObjectId FindSettingsObjectId(const KvDbDatabase* database);

// The drawing file's name without its folder, as the platform splits paths.
std::u16string DrawingFileNameOf(const std::u16string& path);

// Copies the vehicle of every path of the settings that is not erased into
// the drawing's vehicle pool when the pool lacks it; 1.
int32_t AddMissingVehiclesToPool(DrawingSettings* settings);

// The host services of the settings object (slots 445 and 462).
DrawingSettings* _impCurrentDrawingSettingsPtr();
// Marks the settings object of the settings' drawing for saving and clears
// SettingsModified; 1, or -1 when nothing was marked.
int32_t _impWriteDrawingSettingsToDrawing(DrawingSettings* settings);
