#pragma once
// Access to the road-design edition of the host: detection, the road-design
// document of a drawing, the one road-design operation (document, own
// transaction, commit or abort, exceptions logged and never passed on), and
// the small services the other road-design files share.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"
#include "platform/registry.h"
#include "sPoint.h"

struct CADObjectIdentifier;
struct DrawingSettings;
struct LinkedList;

// Kinds of host objects that the type services know.
inline constexpr int32_t kCadObjectSurface = 100;
inline constexpr int32_t kCadObjectAlignment = 200;
inline constexpr int32_t kCadObjectProfile = 300;
inline constexpr int32_t kCadObjectCorridor = 400;
inline constexpr int32_t kCadObjectAssembly = 500;
// The kind words of identifiers of surfaces: the host's own, the road-design
// host's.
inline constexpr int16_t kHostSurfaceKind = 1000;
inline constexpr int16_t kRoadDesignSurfaceKind = 2000;
// The host-capability bits of the road-design edition, and the one every
// road-design operation tests.
inline constexpr int32_t kRoadDesignHostFlags = 0x401;
inline constexpr int32_t kRoadDesignAvailable = 0x400;

// Whether the extension runs inside the road-design edition of the host:
// its product key holds "kovex-2000" in any letter case.
bool AmIRunningLandrix();
// Whether the road-design services are there (the host-capability bit).
bool LandrixAvailable();
// A drawing is a road-design drawing when its named-objects dictionary
// holds "Root" (null: the working drawing).
bool IsDrawingALandrixDrawing(KvDbDatabase* database);
// At unload: the road-design services are marked down. 1.
int32_t ShutDownLandrixAPIInterface();

// One event-log line ".Net Exception called" with the exception's full
// text, message and source, under the unit and line. -1; nothing is shown.
int32_t HandleDotNETException(const char* unit, int32_t line, int32_t noMessageBox, const landrix::Exception& ex);
// The same, then the transaction is aborted (an exception of the abort is
// logged too). -1.
int32_t HandleDotNETExceptionAndAbortTransaction(const char* unit, int32_t line, int32_t noMessageBox,
                                                 const landrix::Exception& ex, KvTransactionManager* transactions);

// A string value of the registry (at most 2,048 bytes of it), or the
// default ("" for null) when the key or the value is missing.
inline constexpr uint32_t kRegistryValueBytes = 2048;
std::u16string ReadRegistryValue(platform::RegistryRoot root, const std::u16string& keyName,
                                 const std::u16string& value, const char16_t* defaultValue);
// A value under the host's product key of the local machine.
std::u16string GetKovexStringRegKeyValue(const std::u16string& valueName, const char16_t* defaultValue);
// The working drawing's file, its folder with a stub file name after it,
// and its name without folder and extension with a stub after it.
// A text of the user interface's message table (at most 511 characters).
std::u16string UiText(int32_t id);

std::u16string GetDrawingFilePath();
std::u16string GetDrawingDir(const std::u16string& stubFileName);
std::u16string GetDrawingFileName(const std::u16string& stubFileName);
// The same pieces of a given path.
std::u16string DrawingDirOf(const std::u16string& path, const std::u16string& stubFileName);
std::u16string DrawingFileNameOf(const std::u16string& path, const std::u16string& stubFileName);

sPoint KvGePoint3dTosPoint(const KvGePoint3d& point);
KvGePoint3d sPointToKvGePoint3d(const sPoint& point);
// True when x, y and z each differ by less than the tolerance.
bool sPointToleranceCheck(const sPoint* a, const sPoint* b, double tolerance);

// Shows (true) or hides the default label style of the working drawing's
// road-design document; whether it was shown before (false without one).
bool SetLandrixLabelVisibility(bool visible);
// Switches the event viewer of the document off; true when it was on.
bool DisableLandrixEventViewer(const KvDbObjectId& document);

// The database whose settings these are; null settings: the working one.
KvDbDatabase* DatabaseOfSettings(const DrawingSettings* settings);
// An identifier of a host id (cleared for a null id) and the id of an
// identifier (null when it names nothing).
void SetIdentifier(CADObjectIdentifier* identifier, const KvDbObjectId& id, int16_t kind);
KvDbObjectId IdOfIdentifier(const CADObjectIdentifier* identifier);
// Appends a named-object record (name and host id) to a list; false when
// it cannot be made.
bool AppendNamedCadObject(LinkedList* list, const std::u16string& name, const KvDbObjectId& id, int16_t kind,
                          const char* unit, int32_t line);

// The road-design services of the function table.
int32_t _impListCadObjectsOfType(DrawingSettings* settings, int32_t type, LinkedList* list);
int32_t _impPickCadObjectOfType(DrawingSettings* settings, int32_t type, CADObjectIdentifier* objectId);
int32_t _impNameCadObjectOfType(DrawingSettings* settings, int32_t type, CADObjectIdentifier* objectId,
                                char16_t* name);
int32_t _impExtractDrawingDetailsFromDrawing(DrawingSettings* settings, int32_t commandWorksInPaperSpace,
                                             int32_t force);
// 1 for the kinds the type services know, -11 otherwise.
int32_t HostSupportsCadObjectsOfType(int32_t type);
// The dispatcher's reading of the road-design drawing settings before a
// command: the slot-595 service for the current drawing, paper space
// allowed and the reading forced.
int32_t ReadLandrixDrawingDetails(DrawingSettings* settings);

// Stores the road-design services: those every edition has, and in the
// road-design edition the rest with the capability bits.
void RegisterLandrixHostServices();

// The frame of one road-design operation: a transaction of its own, ended
// on every path (committed by `Commit`, aborted otherwise), and the log of
// an exception under the operation's unit.
class RoadDesignOperation {
 public:
  explicit RoadDesignOperation(const char* unit);
  ~RoadDesignOperation();
  RoadDesignOperation(const RoadDesignOperation&) = delete;
  RoadDesignOperation& operator=(const RoadDesignOperation&) = delete;
  KvTransaction* transaction() const { return transaction_; }
  void Commit();
  // Logs the exception, aborts the transaction; -1.
  int32_t Fail(int32_t line, const landrix::Exception& ex);
  // Logs an exception that an inner guard caught; the operation carries on.
  void Note(int32_t line, const landrix::Exception& ex) const;
  const char* unit() const { return unit_; }

 private:
  const char* unit_;
  KvTransaction* transaction_ = nullptr;
  bool open_ = false;
};

// Opens an object open for read for write as well: one that an enclosing
// change already holds for write is writable as it is.
inline bool OpenForWrite(KvDbObject* object) {
  return object && (object->isWriteEnabled() || object->upgradeOpen() == Kv::eOk);
}

// Opens a road-design object of class T through the operation's
// transaction; null when it does not open, is erased or is of another class.
template <typename T>
T* OpenRoadDesignObject(const RoadDesignOperation& operation, const KvDbObjectId& id,
                        Kv::OpenMode mode = Kv::kForRead) {
  if (id.isNull() || !operation.transaction()) return nullptr;
  KvDbObject* object = nullptr;
  if (operation.transaction()->getObject(object, id, mode) != Kv::eOk || !object || object->isErased())
    return nullptr;
  return T::cast(object);
}

// The performance-counter ticks since the stamp, in their low 32 bits; the
// stamp becomes now. Road-design operations time themselves with it.
int32_t GetTicks(int64_t* timeStamp);
// The display of such a time on the command line: it shows nothing.
void DisplayCADTicks(const char16_t* name, const char16_t* units, int64_t total, int64_t value);
