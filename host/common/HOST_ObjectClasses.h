#pragma once
// The object enabler's six object classes. Every engine object that a user
// places in a host drawing lives in a custom host entity: the abstract base
// swpaCorvaldGeneralEntity does the host work (filing, drawing, required
// objects, and the entity operations of grips, snaps, explode and erase),
// and the four kinds (path, parking row, airport stand, junction) each wrap
// one kind of core record and supply the ten kind-specific virtual
// operations. swpaSettingsData is the drawing's settings object
// (HOST_SettingsObject.h).
//
// The extensions link against these classes: the names of the members they
// use, their argument types and the order of the ten virtual operations of
// the base are fixed.
#include <cstdint>
#include <vector>

#include "kovex/kvdb.h"
#include "kovex/kvgi.h"

struct AirportStand;
struct CorvaldCadEntity;
struct DoFuncData;
struct DrawingSettings;
struct DwgExternalEntityFunctions;
struct NamedEntityAttribDetails;
struct ParkingRowDetails;
struct PathHeader;
struct ReadStreamDetails;
struct WriteStreamDetails;

#define SWPA_API __attribute__((visibility("default")))

// The kinds of drawing object: the struct ids of their internal-drawing
// wrappers, which also select their handler tables.
inline constexpr int32_t kDwgStructIdPath = 900;
inline constexpr int32_t kDwgStructIdParkingRow = 901;
inline constexpr int32_t kDwgStructIdAirportStand = 902;
inline constexpr int32_t kDwgStructIdJunction = 904;

// Why an object is drawn (cvdDraw's mode).
inline constexpr int32_t kDrawModeDisplay = 0;
inline constexpr int32_t kDrawModeDragging = 1;
inline constexpr int32_t kDrawModeExplode = 2;
inline constexpr int32_t kDrawModeSnap = 3;

// The application that defines the classes, as their descriptors name it:
// "SWPA_Swepton" and the product, maker and web address.
extern const char16_t kDbxApplicationName[];

class SWPA_API swpaCorvaldGeneralEntity : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(swpaCorvaldGeneralEntity)
  // Registers the class (once; a name the host knows under another
  // descriptor stops the host with "Class mismatch"). The second form hands
  // the host the application-name callback.
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);

  swpaCorvaldGeneralEntity();
  ~swpaCorvaldGeneralEntity() override;

  // Filing (the core record through the typed streams, then in DWG filings
  // the required object ids as hard pointers).
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;

  // Notification of an object this one depends on.
  void modified(const KvDbObject* object) override;

  // The ten operations of the kinds, in this order.
  // The layer (line type) of the element being drawn; 1.
  virtual int32_t GetLayerID(DoFuncData* context, KvDbObjectId& id);
  virtual int32_t GetLineTypeID(DoFuncData* context, KvDbObjectId& id);
  // Runs the kind's drawer; mode kDrawMode...
  virtual void cvdDraw(DoFuncData* context, int32_t mode);
  // The kind's DXF subclass marker; null for the base.
  virtual const char16_t* cvdGetDXFSubClassName() const;
  // How near a pick must come to snap (drawing units); 0 for none.
  virtual double cvdGetMinSnapDistance() const;
  // Reads (writes) the core record through the stream; the flag tells a DXF
  // filing.
  virtual void cvdFileRead(ReadStreamDetails* reader, int32_t dxf);
  virtual void cvdFileWrite(WriteStreamDetails* writer, int32_t dxf) const;
  // Gives a jig entity its own copy of the core record.
  virtual void cvdJigCloneData(swpaCorvaldGeneralEntity* target);
  // The layer name of the element in hand (a buffer of 1,024 characters).
  virtual void cvdGetLayerName(DoFuncData* context, char16_t* layerName);
  // Whether the kind's required objects are filed as hard pointers.
  virtual int32_t cvdUseHardObjectPointers() const;

  // Stores the kind's id and looks up its handler table; an id without a
  // table leaves the id 0 and no table.
  void SetDwgStructID(int32_t id);
  // Takes an existing core record of the database's drawing as its own (an
  // entity without one); ReleaseRecord gives it back without dropping it.
  void AdoptRecord(CorvaldCadEntity* record, KvDbDatabase* database);
  CorvaldCadEntity* ReleaseRecord();
  // Rebuilds the required objects of the kind.
  int32_t SetHardObjectPointers();
  // Opens for write, which makes the host record undo for the object; 0.
  int32_t SaveUndoData();
  // Explodes the object into plain entities appended to model space; 2 when
  // the host finds the explode not applicable, else 0.
  int32_t ExplodeIntoDrawing();

  // Required objects: host object ids in insertion order, no duplicates,
  // 1-based for callers; index -1 stands for the object's own layer, which
  // is never stored.
  int32_t AddRequiredObjectId(const KvDbObjectId& id);
  int32_t RemoveAllRequiredObjects();
  int32_t GetRequiredObject(int32_t index, KvDbObjectId& id) const;
  int32_t ContainsRequiredObject(const KvDbObjectId& id) const;
  int32_t GetCountOfRequiredObjects() const;
  int32_t AddStandardRequiredObjects();
  // Moves the core record to the settings of the drawing the object now
  // lives in; 1.
  int32_t CheckIfChangedDrawing();

  int32_t DwgStructID;
  DwgExternalEntityFunctions* ExternalFunctions;
  CorvaldCadEntity* CoreRecord;  // owned; dropped with the object
  std::vector<KvDbObjectId> RequiredObjectIds;
  // One reference of the settings that the core record belongs to, taken
  // when the object made or read its record: the settings outlive every
  // record that an object holds, whatever order the host deletes objects in.
  DrawingSettings* HeldSettings;

 protected:
  bool subWorldDraw(KvGiWorldDraw* draw) override;
  void subViewportDraw(KvGiViewportDraw* draw) override;
  Kv::ErrorStatus subErase(bool erasing) override;
  void subList() const override;
  Kv::ErrorStatus subTransformBy(const KvGeMatrix3d& transform) override;
  Kv::ErrorStatus subGetGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize, int32_t gripSize,
                                   const KvGeVector3d& curViewDir, int32_t bitflags) const override;
  Kv::ErrorStatus subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                   std::vector<int32_t>& geomIds) const override;
  Kv::ErrorStatus subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset) override;
  Kv::ErrorStatus subMoveGripPointsAt(const KvDbVoidPtrArray& appData, const KvGeVector3d& offset,
                                      int32_t bitflags) override;
  void subGripStatus(int32_t status) override;
  Kv::ErrorStatus subGetOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                    const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                    std::vector<KvGePoint3d>& snapPoints,
                                    std::vector<int32_t>& geomIds) const override;
  Kv::ErrorStatus subExplode(std::vector<KvDbEntity*>& entitySet) const override;

  // What the kinds share.
  // Makes a core record of the kind with a drawing's settings (`kind`: the
  // junction type where there are several); null when it cannot.
  using RecordMaker = CorvaldCadEntity* (*)(DrawingSettings* settings, int32_t kind);
  // Copies a record of the kind into another (the kind's clone routine).
  using RecordCopier = int32_t (*)(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copy,
                                   int32_t share);
  // A counted reference of the settings of a database (the working one for
  // null), for a record about to be made; null when there are none.
  static DrawingSettings* SettingsForNewRecord(KvDbDatabase* database);
  // Takes a record made with those settings (the reference goes with it);
  // without a record the reference is released again.
  void TakeRecord(CorvaldCadEntity* record, DrawingSettings* settings);
  // Makes and takes a record for a database; false when none was made.
  bool MakeRecord(KvDbDatabase* database, RecordMaker make, int32_t kind);
  // Lets go of the record and of the settings reference that came with it.
  void DropRecord();
  void ReleaseHeldSettings();
  // A new object of this object's class with its layer, line type, colour
  // and line-type scale and, when this object has a record, a copy of it made
  // in the working drawing; null when no object can be made.
  swpaCorvaldGeneralEntity* CopyWithRecord(RecordMaker make, int32_t kind, RecordCopier copyRecord, int32_t copy,
                                           int32_t share) const;
  // Gives a jig entity a private copy of the record, marked as dragged (the
  // jig's own record goes; without a record here the jig has none).
  void JigCopyInto(swpaCorvaldGeneralEntity* jig, RecordMaker make, int32_t kind, RecordCopier copyRecord) const;
  // The record that a filing reads into: the one held (moved to the
  // object's drawing), else a new one; then it names this object as the
  // entity that shows it. False (the stream failing) when none can be made.
  bool RecordForReading(ReadStreamDetails* reader, RecordMaker make, int32_t kind);
  // Draws with the record's InJig and IsDragging raised for mode 1, both
  // restored afterwards.
  template <typename Draw>
  void DrawWithDragFlags(int32_t mode, Draw draw);
};

class SWPA_API swpaPathData : public swpaCorvaldGeneralEntity {
 public:
  KVRX_DECLARE_MEMBERS(swpaPathData)
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);
  swpaPathData();
  ~swpaPathData() override;

  KvRxObject* clone() const override;
  // mode 0 makes a jig copy (its record InJig), any other a new path of the
  // drawing; copy and share go to the path's clone routine, and with share
  // the copy also takes the required objects.
  KvRxObject* clone(int32_t mode, int32_t copy, int32_t share) const;
  // Makes the core record for a database when there is none (the requested
  // path number, 0 for the lowest free one, and the vertical clearance go to
  // the path's creation); 1, or -1 when no record could be made.
  int32_t CreatePathDataInDrawing(int32_t number, int32_t verticalClearance, KvDbDatabase* database);

  int32_t GetLayerID(DoFuncData* context, KvDbObjectId& id) override;
  int32_t GetLineTypeID(DoFuncData* context, KvDbObjectId& id) override;
  void cvdDraw(DoFuncData* context, int32_t mode) override;
  const char16_t* cvdGetDXFSubClassName() const override;
  double cvdGetMinSnapDistance() const override;
  void cvdFileRead(ReadStreamDetails* reader, int32_t dxf) override;
  void cvdFileWrite(WriteStreamDetails* writer, int32_t dxf) const override;
  void cvdJigCloneData(swpaCorvaldGeneralEntity* target) override;

  PathHeader* Path() const { return reinterpret_cast<PathHeader*>(CoreRecord); }
};

// The path's entity opened in the mode (the caller closes it); null when it
// has none or it does not open as a path entity.
swpaPathData* OpenPathEntity(const PathHeader* path, Kv::OpenMode mode);

class SWPA_API swpaParkingData : public swpaCorvaldGeneralEntity {
 public:
  KVRX_DECLARE_MEMBERS(swpaParkingData)
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);
  swpaParkingData();
  ~swpaParkingData() override;

  KvRxObject* clone() const override;
  KvRxObject* clone(int32_t mode, int32_t copy, int32_t share) const;
  // The standard required objects and the layers and line types of the row's
  // parking standard.
  int32_t SetHardObjectPointers();
  // Requires the layer (named by the row's layering) and the line type of
  // the element that the attribute block draws, each made with only its
  // name when the drawing lacks it. 1.
  int32_t SetLayerAndLineTypeHardObjectPoiuters(DoFuncData* context, const NamedEntityAttribDetails* block);

  void cvdDraw(DoFuncData* context, int32_t mode) override;
  const char16_t* cvdGetDXFSubClassName() const override;
  void cvdFileRead(ReadStreamDetails* reader, int32_t dxf) override;
  void cvdFileWrite(WriteStreamDetails* writer, int32_t dxf) const override;
  void cvdJigCloneData(swpaCorvaldGeneralEntity* target) override;
  void cvdGetLayerName(DoFuncData* context, char16_t* layerName) override;
  int32_t cvdUseHardObjectPointers() const override;

  ParkingRowDetails* Row() const { return reinterpret_cast<ParkingRowDetails*>(CoreRecord); }
};

class SWPA_API swpaAirportStand : public swpaCorvaldGeneralEntity {
 public:
  KVRX_DECLARE_MEMBERS(swpaAirportStand)
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);
  swpaAirportStand();
  ~swpaAirportStand() override;

  KvRxObject* clone() const override;
  KvRxObject* clone(int32_t mode, int32_t copy, int32_t share) const;

  void cvdDraw(DoFuncData* context, int32_t mode) override;
  const char16_t* cvdGetDXFSubClassName() const override;
  void cvdFileRead(ReadStreamDetails* reader, int32_t dxf) override;
  void cvdFileWrite(WriteStreamDetails* writer, int32_t dxf) const override;
  void cvdJigCloneData(swpaCorvaldGeneralEntity* target) override;
  void cvdGetLayerName(DoFuncData* context, char16_t* layerName) override;
  int32_t cvdUseHardObjectPointers() const override;

  AirportStand* Stand() const { return reinterpret_cast<AirportStand*>(CoreRecord); }
};

class SWPA_API swpaJunction : public swpaCorvaldGeneralEntity {
 public:
  KVRX_DECLARE_MEMBERS(swpaJunction)
  static void rxInit();
  static void rxInit(KvRxAppNameChangeFn appNameChange);
  swpaJunction();
  ~swpaJunction() override;

  KvRxObject* clone() const override;
  KvRxObject* clone(int32_t mode, int32_t copy, int32_t share) const;

  void cvdDraw(DoFuncData* context, int32_t mode) override;
  const char16_t* cvdGetDXFSubClassName() const override;
  void cvdFileRead(ReadStreamDetails* reader, int32_t dxf) override;
  void cvdFileWrite(WriteStreamDetails* writer, int32_t dxf) const override;
  void cvdJigCloneData(swpaCorvaldGeneralEntity* target) override;
  void cvdGetLayerName(DoFuncData* context, char16_t* layerName) override;
  int32_t cvdUseHardObjectPointers() const override;
};
