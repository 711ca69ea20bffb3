#pragma once
// Symbol tables and their records (blocks, layers, line types, text styles,
// applications, viewports, views, coordinate systems, dimension styles),
// layouts, visual styles and the draw-order table.
#include <string>
#include <vector>

#include "kovex/kvdb.h"

class KvDbEntity;
class KvDbSortentsTable;

// A named record of a symbol table.
class KOVEX_API KvDbSymbolTableRecord : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSymbolTableRecord)
  const std::u16string& getName() const { return name_; }
  // eInvalidName for a name the record's table refuses; eDuplicateKey when
  // another record of its table holds the name (in any letter case).
  Kv::ErrorStatus setName(const std::u16string& name);
  // A record of an attached drawing ("drawing|name").
  bool isDependent() const { return name_.find(u'|') != std::u16string::npos; }
  int16_t recordFlags() const { return flags_; }
  void setRecordFlags(int16_t flags);
  // Whether the record's table takes the name: not empty (layers also refuse
  // the 14 characters ` , : ; = ? * < > / \ | ' ").
  virtual bool isValidName(const std::u16string& name) const;
  // The record's subclass marker in DXF.
  virtual const char16_t* recordMarker() const { return u"AcDbSymbolTableRecord"; }
  KVDB_FIELD_FILING

 private:
  friend struct kovex::Symbols;
  std::u16string name_;
  int16_t flags_ = 0;
};

// A table of records whose names are unique without regard to letter case.
class KOVEX_API KvDbSymbolTable : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSymbolTable)
  // eKeyNotFound when no record has the name.
  Kv::ErrorStatus getAt(const std::u16string& name, KvDbObjectId& id, bool getErased = false) const;
  Kv::ErrorStatus getAt(const std::u16string& name, KvDbSymbolTableRecord*& record, Kv::OpenMode mode) const;
  bool has(const std::u16string& name) const;
  bool has(const KvDbObjectId& id) const;
  // Adds a record (the table open for write): to the database when it is in
  // none (it is then open for write). A block named "*U" becomes the next
  // free "*U<n>".
  Kv::ErrorStatus add(KvDbObjectId& id, KvDbSymbolTableRecord* record);
  // Adds a record of the table's kind with only a name; false for a name the
  // table refuses or holds already.
  bool add(const std::u16string& name);
  // The record names and ids in table order (erased records left out).
  std::vector<std::u16string> names() const;
  std::vector<KvDbObjectId> recordIds() const;
  // A new record of the table's kind (not in any database).
  virtual KvDbSymbolTableRecord* newRecord() const;
  // The table's name in DXF ("LAYER"); kept for tables of other programs.
  virtual std::u16string dxfTableName() const { return dxfName_; }
  void setDxfTableName(const std::u16string& name) { dxfName_ = name; }
  KVDB_FIELD_FILING

 private:
  friend struct kovex::Symbols;
  std::vector<KvDbObjectId> records_;
  std::u16string dxfName_;
  mutable std::vector<std::pair<std::u16string, KvDbObjectId>> index_;  // upper-case names, sorted
  mutable uint64_t indexGeneration_ = 0;
};

#define KVDB_DECLARE_TABLE(TABLE, RECORD, DXFNAME)                          \
  class KOVEX_API TABLE : public KvDbSymbolTable {                          \
   public:                                                                  \
    KVRX_DECLARE_MEMBERS(TABLE)                                             \
    KvDbSymbolTableRecord* newRecord() const override;                      \
    std::u16string dxfTableName() const override { return DXFNAME; }        \
  };

class KOVEX_API KvDbLayerTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayerTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbLayerTableRecord"; }
  bool isOff() const { return off_; }
  void setIsOff(bool off);
  bool isFrozen() const { return (recordFlags() & 1) != 0; }
  void setIsFrozen(bool frozen);
  bool isLocked() const { return (recordFlags() & 4) != 0; }
  void setIsLocked(bool locked);
  bool isHidden() const { return hidden_; }
  void setIsHidden(bool hidden);
  bool isPlottable() const { return plottable_; }
  void setIsPlottable(bool plottable);
  KvCmColor color() const { return color_; }
  void setColor(const KvCmColor& color);
  KvDbObjectId linetypeObjectId() const { return linetype_; }
  void setLinetypeObjectId(const KvDbObjectId& id);
  int32_t lineWeight() const { return lineWeight_; }
  void setLineWeight(int32_t weight);
  bool isValidName(const std::u16string& name) const override;
  KVDB_FIELD_FILING

 private:
  KvCmColor color_ = KvCmColor::fromIndex(7);
  KvDbObjectId linetype_;
  int32_t lineWeight_ = -3;
  bool off_ = false, hidden_ = false, plottable_ = true;
};

class KOVEX_API KvDbLinetypeTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLinetypeTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbLinetypeTableRecord"; }
  const std::u16string& comments() const { return comments_; }
  void setComments(const std::u16string& text);
  // The dashes: positive lengths draw, negative ones are gaps, 0 a dot.
  int32_t numDashes() const { return static_cast<int32_t>(dashes_.size()); }
  double dashLengthAt(int32_t index) const;
  void setDashes(const std::vector<double>& dashes);
  double patternLength() const;
  KVDB_FIELD_FILING

 private:
  std::u16string comments_;
  std::vector<double> dashes_;
  // What follows each dash in a drawing file (its shape or text), when any.
  std::vector<std::vector<KvDbDxfFiler::Item>> shapes_;
};

class KOVEX_API KvDbTextStyleTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbTextStyleTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbTextStyleTableRecord"; }
  const std::u16string& fileName() const { return font_; }
  void setFileName(const std::u16string& font);
  double textSize() const { return size_; }
  void setTextSize(double size);
  double xScale() const { return widthFactor_; }
  void setXScale(double factor);
  double obliquingAngle() const { return oblique_; }
  void setObliquingAngle(double angle);
  KVDB_FIELD_FILING

 private:
  std::u16string font_ = u"txt", bigFont_;
  double size_ = 0, widthFactor_ = 1, oblique_ = 0, lastHeight_ = 2.5;
  int16_t generation_ = 0;
};

class KOVEX_API KvDbRegAppTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbRegAppTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbRegAppTableRecord"; }
};

class KOVEX_API KvDbViewportTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbViewportTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbViewportTableRecord"; }
  KvGePoint2d centerPoint() const { return centre_; }
  void setCenterPoint(const KvGePoint2d& point);
  double height() const { return height_; }
  void setHeight(double height);
  double width() const { return height_ * aspect_; }
  void setWidth(double width);
  KvGeVector3d viewDirection() const { return direction_; }
  void setViewDirection(const KvGeVector3d& direction);
  KvGePoint3d target() const { return target_; }
  void setTarget(const KvGePoint3d& target);
  double viewTwist() const { return twist_; }
  void setViewTwist(double angle);
  double lensLength() const { return lens_; }
  void setLensLength(double length);
  KvDbObjectId visualStyle() const { return visualStyle_; }
  Kv::ErrorStatus setVisualStyle(const KvDbObjectId& id);
  // Clipping: the distances of the front and back clipping planes from the
  // target along the view direction, and whether each is on; the front
  // plane may lie at the eye.
  double frontClipDistance() const { return frontClip_; }
  void setFrontClipDistance(double distance);
  double backClipDistance() const { return backClip_; }
  void setBackClipDistance(double distance);
  bool perspectiveEnabled() const { return (viewMode_ & kPerspective) != 0; }
  void setPerspectiveEnabled(bool on);
  bool frontClipEnabled() const { return (viewMode_ & kFrontClip) != 0; }
  void setFrontClipEnabled(bool on);
  bool backClipEnabled() const { return (viewMode_ & kBackClip) != 0; }
  void setBackClipEnabled(bool on);
  bool frontClipAtEye() const { return (viewMode_ & kFrontClipNotAtEye) == 0; }
  void setFrontClipAtEye(bool atEye);
  // The view's mode bits as VIEWMODE reads them: 1 perspective, 2 front
  // clip, 4 back clip, 16 front clip not at the eye.
  int16_t viewMode() const { return viewMode_; }
  KVDB_FIELD_FILING

  static constexpr int16_t kPerspective = 1, kFrontClip = 2, kBackClip = 4, kFrontClipNotAtEye = 16;

 private:
  KvGePoint2d lowerLeft_{0, 0}, upperRight_{1, 1}, centre_{0, 0};
  KvGeVector3d direction_{0, 0, 1};
  KvGePoint3d target_;
  double height_ = 100, aspect_ = 1.5, lens_ = 50, twist_ = 0, frontClip_ = 0, backClip_ = 0;
  int16_t viewMode_ = 0;
  KvDbObjectId visualStyle_;
};

// Records of the view, coordinate-system and dimension-style tables: kept
// with their name and flags.
// A named view: what a viewport shows when the view is made current. The
// centre is in display coordinates (see kvedTrans).
class KOVEX_API KvDbViewTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbViewTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbViewTableRecord"; }
  KvGePoint2d centerPoint() const { return centre_; }
  void setCenterPoint(const KvGePoint2d& point);
  double height() const { return height_; }
  void setHeight(double height);
  double width() const { return width_; }
  void setWidth(double width);
  KvGePoint3d target() const { return target_; }
  void setTarget(const KvGePoint3d& target);
  KvGeVector3d viewDirection() const { return direction_; }
  void setViewDirection(const KvGeVector3d& direction);
  double viewTwist() const { return twist_; }
  void setViewTwist(double angle);
  double lensLength() const { return lens_; }
  void setLensLength(double length);
  double frontClipDistance() const { return frontClip_; }
  void setFrontClipDistance(double distance);
  double backClipDistance() const { return backClip_; }
  void setBackClipDistance(double distance);
  bool perspectiveEnabled() const { return (viewMode_ & KvDbViewportTableRecord::kPerspective) != 0; }
  void setPerspectiveEnabled(bool on);
  bool frontClipEnabled() const { return (viewMode_ & KvDbViewportTableRecord::kFrontClip) != 0; }
  void setFrontClipEnabled(bool on);
  bool backClipEnabled() const { return (viewMode_ & KvDbViewportTableRecord::kBackClip) != 0; }
  void setBackClipEnabled(bool on);
  bool frontClipAtEye() const { return (viewMode_ & KvDbViewportTableRecord::kFrontClipNotAtEye) == 0; }
  void setFrontClipAtEye(bool atEye);
  int16_t viewMode() const { return viewMode_; }
  KvDbObjectId visualStyle() const { return visualStyle_; }
  Kv::ErrorStatus setVisualStyle(const KvDbObjectId& id);
  KVDB_FIELD_FILING

 private:
  KvGePoint2d centre_{0, 0};
  KvGeVector3d direction_{0, 0, 1};
  KvGePoint3d target_;
  double height_ = 100, width_ = 150, lens_ = 50, twist_ = 0, frontClip_ = 0, backClip_ = 0;
  int16_t viewMode_ = 0;
  KvDbObjectId visualStyle_;
};
class KOVEX_API KvDbUCSTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbUCSTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbUCSTableRecord"; }
};
class KOVEX_API KvDbDimStyleTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDimStyleTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbDimStyleTableRecord"; }
};

// A block definition: its entities in order, its origin, and for a block of
// an attached drawing the drawing's path and (once read) its database.
class KOVEX_API KvDbBlockTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockTableRecord)
  const char16_t* recordMarker() const override { return u"AcDbBlockTableRecord"; }
  KvDbBlockTableRecord();
  ~KvDbBlockTableRecord() override;

  // Adds the entity (to the database too when it is in none; it is then
  // open for write). An entity without a layer gets the database defaults.
  Kv::ErrorStatus appendKvDbEntity(KvDbObjectId& id, KvDbEntity* entity);
  Kv::ErrorStatus appendKvDbEntity(KvDbEntity* entity);
  // The entities in block order (erased ones left out unless asked).
  std::vector<KvDbObjectId> entityIds(bool withErased = false) const;
  // The block references of the database that insert this block.
  std::vector<KvDbObjectId> getBlockReferenceIds() const;

  KvGePoint3d origin() const { return origin_; }
  void setOrigin(const KvGePoint3d& origin);
  bool isAnonymous() const { return name_starts_anonymous(); }
  bool isLayout() const { return !layout_.isNull(); }
  KvDbObjectId getLayoutId() const { return layout_; }
  void setLayoutId(const KvDbObjectId& layout);
  bool isFromExternalReference() const { return (blockFlags_ & 4) != 0; }
  bool isFromOverlayReference() const { return (blockFlags_ & 8) != 0; }
  const std::u16string& pathName() const { return path_; }
  void setPathName(const std::u16string& path);
  int16_t blockFlags() const { return blockFlags_; }
  void setBlockFlags(int16_t flags);
  // The attached drawing's database once it is read (null when unresolved).
  KvDbDatabase* xrefDatabase() const { return xref_.get(); }
  // Reads the attached drawing from the path.
  Kv::ErrorStatus resolveXref();

  // The draw-order table of the block; without `createIfNecessary` a block
  // that has none keeps none and the call fails with eKeyNotFound.
  Kv::ErrorStatus getSortentsTable(KvDbSortentsTable*& table, Kv::OpenMode mode, bool createIfNecessary);

  KvDbObjectId blockBeginId() const { return begin_; }
  KvDbObjectId blockEndId() const { return end_; }
  KVDB_FIELD_FILING

 private:
  friend struct kovex::Symbols;
  bool name_starts_anonymous() const;
  std::vector<KvDbObjectId> entities_;
  KvGePoint3d origin_;
  KvDbObjectId layout_, begin_, end_;
  std::u16string path_;
  int16_t blockFlags_ = 0, explodable_ = 1, scalable_ = 0;
  std::unique_ptr<KvDbDatabase> xref_;
};

KVDB_DECLARE_TABLE(KvDbBlockTable, KvDbBlockTableRecord, u"BLOCK_RECORD")
KVDB_DECLARE_TABLE(KvDbLayerTable, KvDbLayerTableRecord, u"LAYER")
KVDB_DECLARE_TABLE(KvDbLinetypeTable, KvDbLinetypeTableRecord, u"LTYPE")
KVDB_DECLARE_TABLE(KvDbTextStyleTable, KvDbTextStyleTableRecord, u"STYLE")
KVDB_DECLARE_TABLE(KvDbRegAppTable, KvDbRegAppTableRecord, u"APPID")
KVDB_DECLARE_TABLE(KvDbViewportTable, KvDbViewportTableRecord, u"VPORT")
KVDB_DECLARE_TABLE(KvDbViewTable, KvDbViewTableRecord, u"VIEW")
KVDB_DECLARE_TABLE(KvDbUCSTable, KvDbUCSTableRecord, u"UCS")
KVDB_DECLARE_TABLE(KvDbDimStyleTable, KvDbDimStyleTableRecord, u"DIMSTYLE")

// A layout (model space or a sheet) of the layout dictionary.
class KOVEX_API KvDbLayout : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayout)
  const std::u16string& getLayoutName() const { return name_; }
  void setLayoutName(const std::u16string& name);
  KvDbObjectId getBlockTableRecordId() const { return block_; }
  void setBlockTableRecordId(const KvDbObjectId& id);
  int32_t getTabOrder() const { return tabOrder_; }
  void setTabOrder(int32_t order);
  KVDB_FIELD_FILING

 private:
  std::u16string name_;
  KvDbObjectId block_;
  int32_t tabOrder_ = 0;
  int16_t layoutFlags_ = 1;
};

// A visual style of the visual-style dictionary; its type is one of the
// host's ten (0 flat ... 9 conceptual).
class KOVEX_API KvDbVisualStyle : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbVisualStyle)
  int32_t type() const { return type_; }
  void setType(int32_t type);
  const std::u16string& description() const { return description_; }
  void setDescription(const std::u16string& text);
  KVDB_FIELD_FILING

 private:
  std::u16string description_;
  int32_t type_ = 0;
};

// The draw order of a block's entities: an entity it lists draws in the
// order of its sort key, the others in the order of their handles.
class KOVEX_API KvDbSortentsTable : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSortentsTable)
  KvDbObjectId blockId() const { return block_; }
  void setBlockId(const KvDbObjectId& id);
  // Puts the entities last (first), in the order given.
  Kv::ErrorStatus moveToTop(const std::vector<KvDbObjectId>& ids);
  Kv::ErrorStatus moveToBottom(const std::vector<KvDbObjectId>& ids);
  // The block's entities in draw order.
  Kv::ErrorStatus getFullDrawOrder(std::vector<KvDbObjectId>& ids) const;
  KVDB_FIELD_FILING

 private:
  KvDbObjectId block_;
  std::vector<std::pair<KvDbObjectId, uint64_t>> keys_;
};
