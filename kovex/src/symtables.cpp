// Symbol tables and records, dictionaries, layouts, visual styles and the
// draw-order table.
#include <algorithm>

#include "internal.h"
#include "platform/text.h"

using Item = KvDbDxfFiler::Item;

namespace {

// Case-blind equality of two names without copies (ASCII letters).
bool SameName(std::u16string_view a, std::u16string_view b) {
  // Names of different length can't match, so the loop may index both by one counter. Two empty
  // names are equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Both sides fold to capitals by taking 32 off, 'a' (97) to 'A' (65). Letters outside ASCII
    // are compared as they stand, so "é" and "É" stay two names.
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Lists of ids are bounded by what a tape can hold.
constexpr int32_t kListLimit = 1 << 28;

// Reading a record or table changes names without going through setName, so the generation is
// raised here. KvDbSymbolTable::getAt compares it with its own and rebuilds its index; without
// this it would search the names from before the read. Writing changes no names and raises
// nothing.
void BumpNames(KvFieldIo& io) {
  if (io.reading() && io.database()) ++io.database()->impl()->nameGeneration;
}

// A list of ids: every one in an undo or copy tape; in a file only those of
// objects that are not erased.
void IdList(KvFieldIo& io, int16_t code, std::vector<KvDbObjectId>& ids, bool hard) {
  // The filter fills a copy, so writing a file leaves the caller's list whole, with its erased ids
  // still in it.
  std::vector<KvDbObjectId> kept;
  if (!io.reading()) {
    for (const KvDbObjectId& id : ids)
      if (io.type() != KvDbFilerType::kFileFiler || !id.isErased()) kept.push_back(id);
  }
  // Counted after the filter, so the number filed matches the ids that follow it: five ids with
  // two erased file a count of 3 in a file and 5 in an undo or copy tape. When reading, this
  // starts at 0 and io.count fills it in.
  int32_t count = static_cast<int32_t>(kept.size());
  io.count(0, count, code, kListLimit);
  if (io.reading()) {
    kept.assign(static_cast<size_t>(count), KvDbObjectId{});
    for (KvDbObjectId& id : kept) io.id(code, id, hard);
    // Ids that came back null are dropped, so the list read may be shorter than its count.
    std::erase_if(kept, [](const KvDbObjectId& id) { return id.isNull(); });
    ids = std::move(kept);
  } else {
    for (KvDbObjectId& id : kept) io.id(code, id, hard);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Direct access

namespace kovex {

// The accessors below hand out the private lists themselves, not copies. A caller that changes a
// table's records through them must raise nameGeneration too, or getAt goes on using its old
// index.
std::vector<KvDbObjectId>& Symbols::records(KvDbSymbolTable* table) { return table->records_; }
std::vector<KvDbObjectId>& Symbols::entities(KvDbBlockTableRecord* block) { return block->entities_; }
void Symbols::setBeginEnd(KvDbBlockTableRecord* block, const KvDbObjectId& begin, const KvDbObjectId& end) {
  block->begin_ = begin;
  block->end_ = end;
}
// Sets the name with no check for validity, duplicates or write access, so the caller settles
// those first. A record that is not yet in a database has no generation to raise;
// KvDbSymbolTable::add raises it later, when it lists the record.
void Symbols::setNameDirect(KvDbSymbolTableRecord* record, const std::u16string& name) {
  record->name_ = name;
  if (KvDbDatabase* database = record->database()) ++database->impl()->nameGeneration;
}
// Gives a null id alike for a null database, an id that is no symbol table, and a name that no
// live record has.
KvDbObjectId Symbols::find(const KvDbDatabase* database, const KvDbObjectId& tableId, const std::u16string& name) {
  const auto* table = database ? database->impl()->get<KvDbSymbolTable>(tableId) : nullptr;
  KvDbObjectId id;
  if (table) table->getAt(name, id);
  return id;
}

// Makes a record with default settings under the given name and lists it in its table. It doesn't
// look for a record that already has the name, so the caller has to do that first. A null id comes
// back when no file is being read, the name is empty or refused, or the table is not there.
KvDbObjectId MakeRecordOnRead(KvDbDatabase* database, SymbolKind kind, const std::u16string& name) {
  if (!database || name.empty()) return {};
  KvDbDatabase::Impl* impl = database->impl();
  if (!impl->replaying) return {};  // only while a file is read
  KvDbObjectId tableId;
  std::unique_ptr<KvDbSymbolTableRecord> record;
  switch (kind) {
    case SymbolKind::kLayer:
      tableId = impl->layerTable;
      record = std::make_unique<KvDbLayerTableRecord>();
      // A layer needs a line type, so it starts with the continuous one.
      static_cast<KvDbLayerTableRecord*>(record.get())->setLinetypeObjectId(database->continuousLinetype());
      break;
    case SymbolKind::kLinetype:
      tableId = impl->linetypeTable;
      record = std::make_unique<KvDbLinetypeTableRecord>();
      break;
    case SymbolKind::kTextStyle:
      tableId = impl->textStyleTable;
      record = std::make_unique<KvDbTextStyleTableRecord>();
      break;
    case SymbolKind::kBlock:
      tableId = impl->blockTable;
      record = std::make_unique<KvDbBlockTableRecord>();
      break;
  }
  auto* table = impl->get<KvDbSymbolTable>(tableId);
  // Checked while the unique_ptr still owns the record, so a refusal frees it and leaves the
  // database as it was.
  if (!table || !record->isValidName(name)) return {};
  KvDbSymbolTableRecord* made = record.release();
  // The order matters: adopt puts the record in the database, and only then does setNameDirect
  // find a generation to raise and objectId() give the id to list. Listing after the raise does no
  // harm, as no lookup comes between the two.
  impl->adopt(made, 0);
  ObjectState::setOwner(made, tableId);
  Symbols::setNameDirect(made, name);
  Symbols::records(table).push_back(made->objectId());
  // As in KvDbSymbolTable::add, a block definition gets its two markers, owned by the block and on
  // layer zero. They are held by setBeginEnd and are not among the block's entities.
  if (auto* block = KvDbBlockTableRecord::cast(made)) {
    KvDbEntity* markers[2] = {new KvDbBlockBegin(), new KvDbBlockEnd()};
    for (KvDbEntity* marker : markers) {
      impl->adopt(marker, 0);
      ObjectState::setOwner(marker, block->objectId());
      marker->setLayer(database->layerZero());
    }
    Symbols::setBeginEnd(block, markers[0]->objectId(), markers[1]->objectId());
  }
  return made->objectId();
}

}  // namespace kovex

// ---------------------------------------------------------------------------
// Records

bool KvDbSymbolTableRecord::isValidName(const std::u16string& name) const { return !name.empty(); }

// The checks come before anything changes, so a refused name leaves the record as it was.
Kv::ErrorStatus KvDbSymbolTableRecord::setName(const std::u16string& name) {
  if (!isValidName(name)) return Kv::eInvalidName;
  KvDbDatabase* database = this->database();
  if (database) {
    // Duplicates are looked for only in the table that owns the record. A record outside a
    // database, or one whose owner is not a symbol table, has no others to clash with;
    // KvDbSymbolTable::add checks it when it joins one.
    if (const auto* table = database->impl()->get<KvDbSymbolTable>(ownerId())) {
      KvDbObjectId holder;
      // The record may find itself here: renaming "walls" to "WALLS" matches its own entry, since
      // lookup is case-blind, and has to be let through.
      if (table->getAt(name, holder) == Kv::eOk && holder != objectId()) return Kv::eDuplicateKey;
    }
  }
  assertWriteEnabled();
  name_ = name;
  if (database) ++database->impl()->nameGeneration;
  return Kv::eOk;
}

void KvDbSymbolTableRecord::setRecordFlags(int16_t flags) { setField(flags_, flags); }

// One routine serves both directions: each io call files the member or fills it, according to the
// filer. Outside DXF the fields are told apart by their order, so moving, adding or dropping a
// call changes the format for tapes already written. Derived records call this first and then file
// their own fields.
Kv::ErrorStatus KvDbSymbolTableRecord::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbSymbolTableRecord");
  io.marker(recordMarker());
  io.text(2, name_);
  io.i16(70, flags_);
  BumpNames(io);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbSymbolTableRecord)

bool KvDbLayerTableRecord::isValidName(const std::u16string& name) const {
  // Stricter than the base record, which refuses just the empty name. A layer name such as "a/b"
  // or "x=1" is not valid.
  static constexpr std::u16string_view kRefused = u"`,:;=?*<>/\\|'\"";
  return !name.empty() && name.find_first_of(kRefused) == std::u16string::npos;
}

void KvDbLayerTableRecord::setIsOff(bool off) { setField(off_, off); }
void KvDbLayerTableRecord::setIsFrozen(bool frozen) {
  // Frozen is bit 1 of the record flags and the other bits are kept: thawing a layer with flags 5
  // leaves 4, so it stays locked.
  setRecordFlags(static_cast<int16_t>(frozen ? recordFlags() | 1 : recordFlags() & ~1));
}
void KvDbLayerTableRecord::setIsLocked(bool locked) {
  // Locked is bit 4: locking a layer with flags 1 gives 5. Frozen and locked travel with group 70
  // in the base record's filing, while off and hidden are members of their own.
  setRecordFlags(static_cast<int16_t>(locked ? recordFlags() | 4 : recordFlags() & ~4));
}
void KvDbLayerTableRecord::setIsHidden(bool hidden) { setField(hidden_, hidden); }
void KvDbLayerTableRecord::setIsPlottable(bool plottable) { setField(plottable_, plottable); }
void KvDbLayerTableRecord::setColor(const KvCmColor& color) { setField(color_, color); }
void KvDbLayerTableRecord::setLinetypeObjectId(const KvDbObjectId& id) { setField(linetype_, id); }
void KvDbLayerTableRecord::setLineWeight(int32_t weight) { setField(lineWeight_, weight); }

// DXF and the other tapes are filed apart. DXF packs the colour and the off state into one group,
// so its values pass through locals and are unpacked at the end; the other tapes file each member
// directly. The hidden state is filed in those tapes alone.
Kv::ErrorStatus KvDbLayerTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  if (io.dxf()) {
    // The index colour, negative while the layer is off; a true colour
    // follows in group 420.
    int16_t index = color_.method == KvCmColor::kByACI ? color_.index : 7;
    // Colour 3 on a layer that is off is written as -3; reading turns -3 back into off with colour
    // 3.
    if (off_) index = static_cast<int16_t>(-index);
    io.i16(62, index);
    int32_t rgb = static_cast<int32_t>(color_.rgb);
    // Written only for a true colour, but always asked for when reading, since the method is not
    // known until the groups are in.
    if (io.reading() || color_.method == KvCmColor::kByColor) io.i32(420, rgb);
    KvDbDatabase* database = io.database();
    if (io.writingDxf() && !(database && database->impl()->get<KvDbLinetypeTableRecord>(linetype_))) {
      // A layer has a line type: without one it is continuous.
      std::u16string continuous = u"Continuous";
      io.text(6, continuous);
    } else {
      io.symbol(6, linetype_, kovex::SymbolKind::kLinetype);
    }
    // A layer whose line type was missing from the file, or came back null, still ends up with
    // one.
    if (io.reading() && linetype_.isNull() && database) linetype_ = database->continuousLinetype();
    bool plottable = plottable_;
    // Written only for a layer that does not plot, so a layer that plots has no group 290 in DXF.
    if (io.reading() || !plottable_) io.flag(290, plottable);
    int16_t weight = static_cast<int16_t>(lineWeight_);
    io.i16(370, weight);
    if (io.reading()) {
      off_ = index < 0;
      color_ = KvCmColor::fromIndex(static_cast<int16_t>(index < 0 ? -index : index));
      // An index that does not give a plain index colour is no colour for a layer, and 7 takes its
      // place. The writer above falls back to 7 in the same way.
      if (color_.method != KvCmColor::kByACI) color_ = KvCmColor::fromIndex(7);
      plottable_ = plottable;
      lineWeight_ = weight;
      // Compared with the rgb that the index colour brings, so only a differing value makes the
      // layer a true colour. The top byte is cut off: 0x7F102030 becomes 0x102030.
      if (rgb != static_cast<int32_t>(color_.rgb)) color_ = KvCmColor{KvCmColor::kByColor, 0, static_cast<uint32_t>(rgb) & 0xFFFFFF};
    }
    return Kv::eOk;
  }
  io.i16(0, color_.method);
  io.i16(0, color_.index);
  // The filer has 32-bit signed integers, so the unsigned rgb goes through one and back. The bits
  // are the same afterwards, even when the top one is set.
  int32_t rgb = static_cast<int32_t>(color_.rgb);
  io.i32(0, rgb);
  color_.rgb = static_cast<uint32_t>(rgb);
  io.id(0, linetype_, true);
  io.i32(0, lineWeight_);
  io.flag(0, off_);
  io.flag(0, hidden_);
  io.flag(0, plottable_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbLayerTableRecord)

void KvDbLinetypeTableRecord::setComments(const std::u16string& text) { setField(comments_, text); }
// An index outside the pattern gives 0 instead of reading past the list.
double KvDbLinetypeTableRecord::dashLengthAt(int32_t index) const {
  return index >= 0 && index < numDashes() ? dashes_[static_cast<size_t>(index)] : 0;
}
void KvDbLinetypeTableRecord::setDashes(const std::vector<double>& dashes) { setField(dashes_, dashes); }
// Gaps are stored as negative lengths and count by their size: dashes 0.5, -0.25, 0, -0.25 make a
// pattern 1.0 long.
double KvDbLinetypeTableRecord::patternLength() const {
  double total = 0;
  for (double dash : dashes_) total += dash < 0 ? -dash : dash;
  return total;
}

// The dashes come in three ways: written one by one, read from DXF as a list of groups, or read
// from another tape by count. shapes_ runs beside dashes_, entry i holding the groups that belong
// to dash i, or is empty when no dash has a shape.
Kv::ErrorStatus KvDbLinetypeTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  io.text(3, comments_);
  int16_t alignment = 65;
  io.i16(72, alignment);
  int32_t count = numDashes();
  io.count(73, count, 49, 1 << 16);
  // Derived from the dashes on each call. When reading, the value from the file is taken in and
  // dropped, and patternLength() works from the dashes that were read.
  double total = patternLength();
  io.real(40, total);
  if (io.dxf() && io.reading()) {
    // Each dash (49) with what follows it: a shape or text (74 and the
    // groups of its kind), kept as it came.
    std::vector<Item>* items = io.sectionItems();
    // With no groups to walk, the dashes stay as they are.
    if (!items) return Kv::eOk;
    dashes_.clear();
    shapes_.clear();
    static constexpr int16_t kShapeCodes[] = {74, 75, 340, 46, 50, 44, 45, 9};
    for (const Item& item : *items) {
      if (item.code == 49) {
        const auto* length = std::get_if<double>(&item.value);
        dashes_.push_back(length ? *length : 0);
        // An empty entry is added for each dash, so shapes_.back() below is always the one for the
        // latest dash. Shape groups that come before the first 49 have no dash to belong to and
        // are passed over.
        shapes_.emplace_back();
      } else if (!dashes_.empty() &&
                 std::find(std::begin(kShapeCodes), std::end(kShapeCodes), item.code) != std::end(kShapeCodes)) {
        shapes_.back().push_back(item);
      }
    }
    io.taken({49, 74, 75, 340, 46, 50, 44, 45, 9});
    // A plain dash's "no shape" is not kept.
    bool any = false;
    for (std::vector<Item>& shape : shapes_) {
      // Only a lone group 74 of 0 counts as no shape. A 74 of 0 with other groups after it is kept
      // whole.
      if (shape.size() == 1 && shape[0].code == 74 && std::get_if<int16_t>(&shape[0].value) &&
          std::get<int16_t>(shape[0].value) == 0)
        shape.clear();
      any = any || !shape.empty();
    }
    // With no shape in the pattern the list is emptied, so later code meets one form for a plain
    // line type, not a row of empty entries.
    if (!any) shapes_.clear();
    return Kv::eOk;
  }
  // Makes room for the count just read, so the loop below fills the dashes with the same call that
  // writes them.
  if (io.reading()) dashes_.assign(static_cast<size_t>(count), 0.0);
  for (size_t i = 0; i < dashes_.size(); ++i) {
    io.real(49, dashes_[i]);
    if (!io.writingDxf()) continue;
    // shapes_ may be empty or shorter than dashes_, so the index is checked before it is used. A
    // dash with no entry is written with 74 set to 0, which reading from DXF clears away again.
    if (i < shapes_.size() && !shapes_[i].empty()) {
      io.keptItems(shapes_[i]);
    } else {
      int16_t shape = 0;
      io.i16(74, shape);
    }
  }
  if (!io.dxf()) {
    // Outside DXF the shapes follow all the dashes, with a count of their own, as that count may
    // be 0 while there are dashes.
    int32_t shaped = static_cast<int32_t>(shapes_.size());
    io.count(0, shaped, 0, 1 << 16);
    if (io.reading()) shapes_.assign(static_cast<size_t>(shaped), {});
    for (std::vector<Item>& shape : shapes_) io.keptItems(shape);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbLinetypeTableRecord)

void KvDbTextStyleTableRecord::setFileName(const std::u16string& font) { setField(font_, font); }
void KvDbTextStyleTableRecord::setTextSize(double size) { setField(size_, size); }
void KvDbTextStyleTableRecord::setXScale(double factor) { setField(widthFactor_, factor); }
void KvDbTextStyleTableRecord::setObliquingAngle(double angle) { setField(oblique_, angle); }

Kv::ErrorStatus KvDbTextStyleTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  io.real(40, size_);
  io.real(41, widthFactor_);
  io.angle(50, oblique_);
  io.i16(71, generation_);
  io.real(42, lastHeight_);
  io.text(3, font_);
  io.text(4, bigFont_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbTextStyleTableRecord)

void KvDbViewportTableRecord::setCenterPoint(const KvGePoint2d& point) { setField(centre_, point); }
void KvDbViewportTableRecord::setHeight(double height) { setField(height_, height); }
void KvDbViewportTableRecord::setWidth(double width) {
  // The width is not stored, only its ratio to the height, so the height must be set first. Height
  // 10 and width 20 give 2; setting the height to 5 afterwards makes the width 10. With a height
  // of 0 the ratio stays as it was.
  assertWriteEnabled();
  if (height_ != 0) aspect_ = width / height_;
}
void KvDbViewportTableRecord::setViewDirection(const KvGeVector3d& direction) { setField(direction_, direction); }
void KvDbViewportTableRecord::setTarget(const KvGePoint3d& target) { setField(target_, target); }
void KvDbViewportTableRecord::setViewTwist(double angle) { setField(twist_, angle); }
void KvDbViewportTableRecord::setLensLength(double length) { setField(lens_, length); }
Kv::ErrorStatus KvDbViewportTableRecord::setVisualStyle(const KvDbObjectId& id) { return setField(visualStyle_, id); }

void KvDbViewportTableRecord::setFrontClipDistance(double distance) { setField(frontClip_, distance); }
void KvDbViewportTableRecord::setBackClipDistance(double distance) { setField(backClip_, distance); }

namespace {
// Sets or clears one bit and leaves the others: bits 5 with bit 1 off gives 4, and bits 4 with bit
// 1 on gives 5.
int16_t WithBit(int16_t bits, int16_t bit, bool on) { return static_cast<int16_t>(on ? bits | bit : bits & ~bit); }

// KVXD drawings of format 1 were saved before viewport records filed their
// clipping distances and view mode, and before view records filed their
// fields at all; they are read without them.
bool FiledBeforeViewModes(KvFieldIo& io) {
  // True only while reading such a file. Writing always files the newer fields, and reading DXF
  // always asks for them.
  return io.reading() && !io.dxf() && io.database() && io.database()->impl()->readingKvxdFormat == 1;
}
}  // namespace

void KvDbViewportTableRecord::setPerspectiveEnabled(bool on) { setField(viewMode_, WithBit(viewMode_, kPerspective, on)); }
void KvDbViewportTableRecord::setFrontClipEnabled(bool on) { setField(viewMode_, WithBit(viewMode_, kFrontClip, on)); }
void KvDbViewportTableRecord::setBackClipEnabled(bool on) { setField(viewMode_, WithBit(viewMode_, kBackClip, on)); }
void KvDbViewportTableRecord::setFrontClipAtEye(bool atEye) {
  // The bit means "not at the eye", so the argument is turned round: true clears the bit and false
  // sets it.
  setField(viewMode_, WithBit(viewMode_, kFrontClipNotAtEye, !atEye));
}

Kv::ErrorStatus KvDbViewportTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  io.point2(10, lowerLeft_);
  io.point2(11, upperRight_);
  io.point2(12, centre_);
  io.vector(16, direction_);
  io.point(17, target_);
  io.real(40, height_);
  io.real(41, aspect_);
  io.real(42, lens_);
  // A plan view leaves its clipping out of DXF; KVXD files of format 1 have none.
  const bool modes = !FiledBeforeViewModes(io);
  // The test for format 1 skips the call altogether, because asking for a field that the file
  // never held would take the next field in its place and shift all that follow.
  if (modes && (!io.writingDxf() || frontClip_ != 0)) io.real(43, frontClip_);
  if (modes && (!io.writingDxf() || backClip_ != 0)) io.real(44, backClip_);
  io.angle(51, twist_);
  if (modes && (!io.writingDxf() || viewMode_ != 0)) io.i16(71, viewMode_);
  // DXF leaves out a null style; the other tapes file it even when null, since their reader
  // expects a value in this place.
  if (!io.writingDxf() || !visualStyle_.isNull()) io.id(348, visualStyle_, true);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbViewportTableRecord)

void KvDbViewTableRecord::setCenterPoint(const KvGePoint2d& point) { setField(centre_, point); }
void KvDbViewTableRecord::setHeight(double height) { setField(height_, height); }
// A view stores its width as it is, unlike a viewport, which keeps a ratio. Height and width can
// therefore be set in either order.
void KvDbViewTableRecord::setWidth(double width) { setField(width_, width); }
void KvDbViewTableRecord::setTarget(const KvGePoint3d& target) { setField(target_, target); }
void KvDbViewTableRecord::setViewDirection(const KvGeVector3d& direction) { setField(direction_, direction); }
void KvDbViewTableRecord::setViewTwist(double angle) { setField(twist_, angle); }
void KvDbViewTableRecord::setLensLength(double length) { setField(lens_, length); }
void KvDbViewTableRecord::setFrontClipDistance(double distance) { setField(frontClip_, distance); }
void KvDbViewTableRecord::setBackClipDistance(double distance) { setField(backClip_, distance); }
void KvDbViewTableRecord::setPerspectiveEnabled(bool on) {
  // View records use the viewport record's bits for their mode, so a mode value means the same in
  // both.
  setField(viewMode_, WithBit(viewMode_, KvDbViewportTableRecord::kPerspective, on));
}
void KvDbViewTableRecord::setFrontClipEnabled(bool on) {
  setField(viewMode_, WithBit(viewMode_, KvDbViewportTableRecord::kFrontClip, on));
}
void KvDbViewTableRecord::setBackClipEnabled(bool on) {
  setField(viewMode_, WithBit(viewMode_, KvDbViewportTableRecord::kBackClip, on));
}
void KvDbViewTableRecord::setFrontClipAtEye(bool atEye) {
  setField(viewMode_, WithBit(viewMode_, KvDbViewportTableRecord::kFrontClipNotAtEye, !atEye));
}
Kv::ErrorStatus KvDbViewTableRecord::setVisualStyle(const KvDbObjectId& id) { return setField(visualStyle_, id); }

Kv::ErrorStatus KvDbViewTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  // Format 1 filed a view by its name alone.
  if (FiledBeforeViewModes(io)) return Kv::eOk;
  // The group codes are not those of the viewport: here 10 is the centre, 11 the direction and 12
  // the target, where a viewport has 12, 16 and 17. The clipping distances and the mode are
  // written to DXF even when they are 0.
  io.real(40, height_);
  io.point2(10, centre_);
  io.real(41, width_);
  io.vector(11, direction_);
  io.point(12, target_);
  io.real(42, lens_);
  io.real(43, frontClip_);
  io.real(44, backClip_);
  io.angle(50, twist_);
  io.i16(71, viewMode_);
  if (!io.writingDxf() || !visualStyle_.isNull()) io.id(348, visualStyle_, true);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbViewTableRecord)

// ---------------------------------------------------------------------------
// Block definitions

KvDbBlockTableRecord::KvDbBlockTableRecord() = default;
KvDbBlockTableRecord::~KvDbBlockTableRecord() = default;

bool KvDbBlockTableRecord::name_starts_anonymous() const {
  const std::u16string& name = getName();
  // "*U12" and "*u" count as anonymous. "*Paper_Space" does not, and the length test keeps a lone
  // "*" from being read past its end.
  return name.size() >= 2 && name[0] == u'*' && (name[1] == u'U' || name[1] == u'u');
}

// The refusals come before anything changes, so after one the entity is still the caller's and the
// id is null. An entity that already has an id is refused, so it can't be listed in two blocks
// this way.
Kv::ErrorStatus KvDbBlockTableRecord::appendKvDbEntity(KvDbObjectId& id, KvDbEntity* entity) {
  id = KvDbObjectId{};
  if (!entity) return Kv::eInvalidInput;
  if (!entity->objectId().isNull()) return Kv::eAlreadyInDatabase;
  KvDbDatabase* database = this->database();
  if (!database) return Kv::eNotInDatabase;
  assertWriteEnabled();
  // Defaults go only to an entity without a layer; one that was given a layer beforehand keeps its
  // own settings.
  if (entity->layerId().isNull()) entity->setDatabaseDefaults(database);
  // Adding to the database comes first because it gives the id that is then listed in the block.
  database->addKvDbObject(id, entity);
  kovex::ObjectState::setOwner(entity, objectId());
  entities_.push_back(id);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbBlockTableRecord::appendKvDbEntity(KvDbEntity* entity) {
  KvDbObjectId id;
  return appendKvDbEntity(id, entity);
}

std::vector<KvDbObjectId> KvDbBlockTableRecord::entityIds(bool withErased) const {
  // Erased entities stay in entities_ at their place and are only filtered out here.
  // KvDbSortentsTable::moveToTop asks for them as well, to keep clear of their handles.
  if (withErased) return entities_;
  std::vector<KvDbObjectId> live;
  live.reserve(entities_.size());
  for (const KvDbObjectId& id : entities_)
    if (!id.isErased()) live.push_back(id);
  return live;
}

std::vector<KvDbObjectId> KvDbBlockTableRecord::getBlockReferenceIds() const {
  std::vector<KvDbObjectId> references;
  KvDbDatabase* database = this->database();
  if (!database) return references;
  // No list of references is kept, so each call walks every object of the database. Call it once
  // and hold the result rather than calling it in a loop.
  for (const auto& [handle, object] : database->impl()->objects) {
    const auto* reference = KvDbBlockReference::cast(object.get());
    if (reference && !reference->isErased() && reference->blockTableRecord() == objectId())
      references.push_back(object->objectId());
  }
  // Sorted by id, so the result does not depend on the order in which the database stores its
  // objects.
  std::sort(references.begin(), references.end());
  return references;
}

void KvDbBlockTableRecord::setOrigin(const KvGePoint3d& origin) { setField(origin_, origin); }
void KvDbBlockTableRecord::setLayoutId(const KvDbObjectId& layout) { setField(layout_, layout); }
void KvDbBlockTableRecord::setPathName(const std::u16string& path) { setField(path_, path); }
void KvDbBlockTableRecord::setBlockFlags(int16_t flags) { setField(blockFlags_, flags); }

Kv::ErrorStatus KvDbBlockTableRecord::resolveXref() {
  if (path_.empty()) return Kv::eInvalidInput;
  // The file is read into a database of its own before the block is touched. If reading fails, the
  // flags and an earlier attached drawing stay as they were.
  auto attached = std::make_unique<KvDbDatabase>(false);
  if (const Kv::ErrorStatus status = attached->readDwgFile(path_); status != Kv::eOk) return status;
  assertWriteEnabled();
  // Adds bits 4 and 32 to those already set: flags 1 become 37.
  blockFlags_ = static_cast<int16_t>(blockFlags_ | 4 | 32);
  xref_ = std::move(attached);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbBlockTableRecord::getSortentsTable(KvDbSortentsTable*& table, Kv::OpenMode mode,
                                                       bool createIfNecessary) {
  // The table hangs in the block's extension dictionary under a fixed key. Both the dictionary and
  // the table are made on demand, but only when createIfNecessary is set; otherwise a missing or
  // erased one gives eKeyNotFound.
  table = nullptr;
  KvDbDatabase* database = this->database();
  if (!database) return Kv::eNotInDatabase;
  KvDbObjectId dictionaryId = extensionDictionary();
  if (dictionaryId.isNull() || dictionaryId.isErased()) {
    if (!createIfNecessary) return Kv::eKeyNotFound;
    if (const Kv::ErrorStatus status = createExtensionDictionary(); status != Kv::eOk) return status;
    dictionaryId = extensionDictionary();
  }
  auto* dictionary = database->impl()->get<KvDbDictionary>(dictionaryId);
  if (!dictionary) return Kv::eKeyNotFound;
  KvDbObjectId tableId;
  // KvDbDictionary::getAt also returns entries whose object is erased, hence the second test. A
  // new table then takes over the old entry, as setAt replaces the id under an existing key.
  if (dictionary->getAt(u"ACAD_SORTENTS", tableId) != Kv::eOk || tableId.isErased()) {
    if (!createIfNecessary) return Kv::eKeyNotFound;
    auto* created = new KvDbSortentsTable();
    created->setBlockId(objectId());
    // The dictionary was fetched directly and not opened for writing, so its change is recorded by
    // hand, before setAt alters it.
    kovex::RecordChange(dictionary, false);
    dictionary->setAt(u"ACAD_SORTENTS", created, tableId);
    // Closed here so that the open at the end can give it to the caller in the mode asked for,
    // just like a table that was there before.
    created->close();
  }
  return kvdbOpenObject(table, tableId, mode);
}

Kv::ErrorStatus KvDbBlockTableRecord::fileFields(KvFieldIo& io) {
  KvDbSymbolTableRecord::fileFields(io);
  io.id(340, layout_, false);
  // DXF takes only the layout and these two settings from here. The origin, path, flags, markers
  // and entity list are filed by this routine in the other tapes alone.
  if (io.dxf()) {
    io.i16(280, explodable_);
    io.i16(281, scalable_);
    return Kv::eOk;
  }
  io.point(0, origin_);
  io.text(0, path_);
  io.i16(0, blockFlags_);
  io.id(0, begin_, true);
  io.id(0, end_, true);
  IdList(io, 0, entities_, true);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbBlockTableRecord)

// ---------------------------------------------------------------------------
// Tables

Kv::ErrorStatus KvDbSymbolTable::getAt(const std::u16string& name, KvDbObjectId& id, bool getErased) const {
  // There are two ways to search. With getErased the records are walked in table order and the
  // first match wins, erased or not. Otherwise a sorted index of capitalised names is used, which
  // spares a walk through the table on each lookup.
  id = KvDbObjectId{};
  const KvDbDatabase* database = this->database();
  if (!database) return Kv::eNotInDatabase;
  const KvDbDatabase::Impl* impl = database->impl();
  if (getErased) {
    for (const KvDbObjectId& recordId : records_) {
      const auto* record = impl->get<KvDbSymbolTableRecord>(recordId);
      if (record && SameName(record->getName(), name)) {
        id = recordId;
        return Kv::eOk;
      }
    }
    return Kv::eKeyNotFound;
  }
  // The index is rebuilt only when the database's name generation has moved since it was made. Any
  // code that renames or lists a record must therefore raise nameGeneration, or lookups miss the
  // change. The generation belongs to the whole database, so a rename in one table makes the
  // others rebuild too.
  if (indexGeneration_ != impl->nameGeneration) {
    index_.clear();
    for (const KvDbObjectId& recordId : records_) {
      const auto* record = impl->get<KvDbSymbolTableRecord>(recordId);
      if (record && !record->isErased()) index_.emplace_back(platform::AsciiUpper(record->getName()), recordId);
    }
    // Stable, so records whose names fold to the same capitals stay in table order and the first
    // live one is found.
    std::stable_sort(index_.begin(), index_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    indexGeneration_ = impl->nameGeneration;
  }
  const std::u16string wanted = platform::AsciiUpper(name);
  auto it = std::lower_bound(index_.begin(), index_.end(), wanted,
                             [](const auto& entry, const std::u16string& key) { return entry.first < key; });
  // lower_bound stops at the first entry not below the wanted name, which may be a different name,
  // so equality is tested here. A record erased after the index was built is still in it and is
  // stepped over.
  for (; it != index_.end() && it->first == wanted; ++it) {
    if (!it->second.isErased()) {
      id = it->second;
      return Kv::eOk;
    }
  }
  return Kv::eKeyNotFound;
}

Kv::ErrorStatus KvDbSymbolTable::getAt(const std::u16string& name, KvDbSymbolTableRecord*& record,
                                       Kv::OpenMode mode) const {
  record = nullptr;
  KvDbObjectId id;
  if (const Kv::ErrorStatus status = getAt(name, id); status != Kv::eOk) return status;
  return kvdbOpenObject(record, id, mode);
}

bool KvDbSymbolTable::has(const std::u16string& name) const {
  KvDbObjectId id;
  return getAt(name, id) == Kv::eOk;
}

bool KvDbSymbolTable::has(const KvDbObjectId& id) const {
  // The id must both be live and stand in this table's own list; a live record of another table
  // gives false.
  return !id.isErased() && std::find(records_.begin(), records_.end(), id) != records_.end();
}

// On a refusal the record still belongs to the caller, which is what add(name) below relies on
// when its unique_ptr frees it.
Kv::ErrorStatus KvDbSymbolTable::add(KvDbObjectId& id, KvDbSymbolTableRecord* record) {
  id = KvDbObjectId{};
  if (!record) return Kv::eInvalidInput;
  KvDbDatabase* database = this->database();
  if (!database) return Kv::eNotInDatabase;
  std::u16string name = record->getName();
  if (auto* block = KvDbBlockTableRecord::cast(record); block && SameName(name, u"*U")) {
    // The next free anonymous name.
    for (int32_t n = 0;; ++n) {
      name = u"*U" + platform::Utf8ToUtf16(std::to_string(n));
      if (!has(name)) break;
    }
    kovex::Symbols::setNameDirect(record, name);
  }
  if (!record->isValidName(name)) return Kv::eInvalidName;
  if (has(name)) return Kv::eDuplicateKey;
  assertWriteEnabled();
  // A record that already has an id is not added to the database again, only given this table as
  // its owner and listed.
  if (record->objectId().isNull()) {
    database->addKvDbObject(id, record);
  } else {
    id = record->objectId();
  }
  kovex::ObjectState::setOwner(record, objectId());
  // Only a block without a begin marker gets the pair, so one that brought its own markers keeps
  // them.
  if (auto* block = KvDbBlockTableRecord::cast(record); block && block->blockBeginId().isNull()) {
    // A block definition gets its begin and end markers.
    KvDbObjectId begin, end;
    auto* first = new KvDbBlockBegin();
    auto* last = new KvDbBlockEnd();
    database->addKvDbObject(begin, first);
    database->addKvDbObject(end, last);
    for (KvDbEntity* marker : {static_cast<KvDbEntity*>(first), static_cast<KvDbEntity*>(last)}) {
      kovex::ObjectState::setOwner(marker, id);
      marker->setLayer(database->layerZero());
      marker->close();
    }
    kovex::Symbols::setBeginEnd(block, begin, end);
  }
  records_.push_back(id);
  // The has() calls above may have built the index for the present generation. Raising it after
  // the record is listed makes the next lookup include the new record.
  ++database->impl()->nameGeneration;
  return Kv::eOk;
}

bool KvDbSymbolTable::add(const std::u16string& name) {
  std::unique_ptr<KvDbSymbolTableRecord> record(newRecord());
  // The new record is in no database yet, so setName can refuse only an invalid name; duplicates
  // are found by add below. A table kind without newRecord gives null and so false.
  if (!record || record->setName(name) != Kv::eOk) return false;
  KvDbObjectId id;
  if (add(id, record.get()) != Kv::eOk) return false;
  // Released only after add has succeeded; until then the unique_ptr frees the record on each
  // early return.
  record.release()->close();
  return true;
}

std::vector<std::u16string> KvDbSymbolTable::names() const {
  // Names come in table order with the case they were given, not sorted.
  std::vector<std::u16string> names;
  const KvDbDatabase* database = this->database();
  if (!database) return names;
  for (const KvDbObjectId& id : records_) {
    const auto* record = database->impl()->get<KvDbSymbolTableRecord>(id);
    if (record && !record->isErased()) names.push_back(record->getName());
  }
  return names;
}

std::vector<KvDbObjectId> KvDbSymbolTable::recordIds() const {
  std::vector<KvDbObjectId> ids;
  for (const KvDbObjectId& id : records_)
    if (!id.isErased()) ids.push_back(id);
  return ids;
}

// The plain table can't tell which kind of record it holds, so add(name) fails on it. The macro
// below gives each kind of table its own version.
KvDbSymbolTableRecord* KvDbSymbolTable::newRecord() const { return nullptr; }

Kv::ErrorStatus KvDbSymbolTable::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbSymbolTable");
  if (io.dxf()) {
    // DXF holds only the number of live records here, in 16 bits, so 40000 records are written as
    // 32767. The value is a local: a count read from a file changes nothing.
    int16_t count = static_cast<int16_t>(std::min<size_t>(recordIds().size(), INT16_MAX));
    io.i16(70, count);
    return Kv::eOk;
  }
  io.text(0, dxfName_);
  IdList(io, 0, records_, true);
  // The list has been replaced by the read, so an index made for the old one must not be used
  // again.
  BumpNames(io);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbSymbolTable)

#define KVDB_DEFINE_TABLE(TABLE, RECORD) \
  KvDbSymbolTableRecord* TABLE::newRecord() const { return new RECORD(); }
KVDB_DEFINE_TABLE(KvDbBlockTable, KvDbBlockTableRecord)
KVDB_DEFINE_TABLE(KvDbLayerTable, KvDbLayerTableRecord)
KVDB_DEFINE_TABLE(KvDbLinetypeTable, KvDbLinetypeTableRecord)
KVDB_DEFINE_TABLE(KvDbTextStyleTable, KvDbTextStyleTableRecord)
KVDB_DEFINE_TABLE(KvDbRegAppTable, KvDbRegAppTableRecord)
KVDB_DEFINE_TABLE(KvDbViewportTable, KvDbViewportTableRecord)
KVDB_DEFINE_TABLE(KvDbViewTable, KvDbViewTableRecord)
KVDB_DEFINE_TABLE(KvDbUCSTable, KvDbUCSTableRecord)
KVDB_DEFINE_TABLE(KvDbDimStyleTable, KvDbDimStyleTableRecord)

// ---------------------------------------------------------------------------
// Dictionaries

Kv::ErrorStatus KvDbDictionary::getAt(const std::u16string& key, KvDbObjectId& id) const {
  // A plain walk through the entries, blind to case. The id of an erased object is returned too,
  // with eOk, while numEntries() and entries() leave such entries out; callers that need a live
  // object test isErased() themselves.
  id = KvDbObjectId{};
  for (const auto& [own, entry] : entries_) {
    if (SameName(own, key)) {
      id = entry;
      return Kv::eOk;
    }
  }
  return Kv::eKeyNotFound;
}

Kv::ErrorStatus KvDbDictionary::getAt(const std::u16string& key, KvDbObject*& object, Kv::OpenMode mode) const {
  object = nullptr;
  KvDbObjectId id;
  if (const Kv::ErrorStatus status = getAt(key, id); status != Kv::eOk) return status;
  return kvdbOpenObject(object, id, mode);
}

bool KvDbDictionary::has(const std::u16string& key) const {
  KvDbObjectId id;
  return getAt(key, id) == Kv::eOk;
}

Kv::ErrorStatus KvDbDictionary::setAt(const std::u16string& key, KvDbObject* object, KvDbObjectId& id) {
  id = KvDbObjectId{};
  if (key.empty() || !object) return Kv::eInvalidInput;
  KvDbDatabase* database = this->database();
  // Only an object without an id needs the database; one that has an id is just given its new
  // owner and entered.
  if (object->objectId().isNull()) {
    if (!database) return Kv::eNotInDatabase;
    database->addKvDbObject(id, object);
  } else {
    id = object->objectId();
  }
  assertWriteEnabled();
  kovex::ObjectState::setOwner(object, objectId());
  // A key already present, in whatever case, keeps its place and its first spelling and gets the
  // new id. Setting "plan" over "PLAN" leaves one entry, still spelt "PLAN". The object it held
  // before is not erased here.
  for (auto& [own, entry] : entries_) {
    if (SameName(own, key)) {
      entry = id;
      return Kv::eOk;
    }
  }
  entries_.emplace_back(key, id);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDictionary::remove(const std::u16string& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (SameName(it->first, key)) {
      assertWriteEnabled();
      // Only the entry goes; the object it named is not erased. Returning at once also matters
      // because erase makes the iterator invalid.
      entries_.erase(it);
      return Kv::eOk;
    }
  }
  return Kv::eKeyNotFound;
}

int32_t KvDbDictionary::numEntries() const { return static_cast<int32_t>(entries().size()); }

std::vector<std::pair<std::u16string, KvDbObjectId>> KvDbDictionary::entries() const {
  std::vector<std::pair<std::u16string, KvDbObjectId>> live;
  for (const auto& entry : entries_)
    if (!entry.second.isErased()) live.push_back(entry);
  return live;
}

Kv::ErrorStatus KvDbDictionary::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbDictionary");
  // Filing goes one of three ways after this: writing counts and files the kept entries and
  // returns, DXF groups are paired up from a list, and the other tapes are read by count.
  io.i16(281, cloning_);
  std::vector<std::pair<std::u16string, KvDbObjectId>> kept;
  if (!io.reading()) {
    for (const auto& entry : entries_)
      if (io.type() != KvDbFilerType::kFileFiler || !entry.second.isErased()) kept.push_back(entry);
    int32_t count = static_cast<int32_t>(kept.size());
    io.count(0, count, 3, kListLimit);
    for (auto& [key, id] : kept) {
      io.text(3, key);
      io.id(350, id, false);
    }
    return Kv::eOk;
  }
  if (std::vector<Item>* items = io.sectionItems()) {
    // Entries are a key (3) and its object (350, or 360 when owned hard).
    std::u16string key;
    // A key serves one object. After 3 "A", 350, 350 only the first id is entered, and of two keys
    // in a row the later one counts. An id with no key before it is passed over.
    bool haveKey = false;
    for (const Item& item : *items) {
      if (item.code == 3) {
        if (const auto* text = std::get_if<std::u16string>(&item.value)) {
          key = *text;
          haveKey = true;
        }
      } else if ((item.code == 350 || item.code == 360) && haveKey) {
        const auto* id = std::get_if<KvDbObjectId>(&item.value);
        if (id && !id->isNull()) kept.emplace_back(key, *id);
        haveKey = false;
      }
    }
    io.taken({3, 350, 360});
    entries_ = std::move(kept);
    return Kv::eOk;
  }
  int32_t count = 0;
  io.count(0, count, 3, kListLimit);
  kept.resize(static_cast<size_t>(count));
  for (auto& [key, id] : kept) {
    io.text(3, key);
    io.id(350, id, false);
  }
  // Returning before the swap leaves the old entries in place when the read has failed, rather
  // than a half-filled list.
  if (io.status() != Kv::eOk) return io.status();
  std::erase_if(kept, [](const auto& entry) { return entry.second.isNull(); });
  entries_ = std::move(kept);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbDictionary)

// ---------------------------------------------------------------------------
// Layouts, visual styles, draw order

void KvDbLayout::setLayoutName(const std::u16string& name) { setField(name_, name); }
void KvDbLayout::setBlockTableRecordId(const KvDbObjectId& id) { setField(block_, id); }
void KvDbLayout::setTabOrder(int32_t order) { setField(tabOrder_, order); }

Kv::ErrorStatus KvDbLayout::fileFields(KvFieldIo& io) {
  if (io.dxf()) {
    // The plot settings a new layout has, unless a file gave others: those
    // are kept as they came.
    io.marker(u"AcDbPlotSettings");
    // Skipped when the layout brought its own settings from a file, as writing these too would
    // give the groups twice.
    if (io.writingDxf() && !io.hasKept()) {
      std::u16string empty, device = u"none_device", paper = u"ISO_A4_(210.00_x_297.00_MM)";
      io.text(1, empty);
      io.text(2, device);
      io.text(4, paper);
      io.text(6, empty);
      // The width and height, in groups 44 and 45, agree with the 210 x 297 mm of the paper name
      // above.
      double zero = 0, one = 1, width = 210, height = 297;
      for (int16_t code : {40, 41, 42, 43}) io.real(code, zero);
      io.real(44, width);
      io.real(45, height);
      for (int16_t code : {46, 47, 48, 49, 140, 141}) io.real(code, zero);
      io.real(142, one);
      io.real(143, one);
      int16_t flags = 688, units = 1, rotation = 0, type = 5, standard = 16;
      io.i16(70, flags);
      io.i16(72, units);
      io.i16(73, rotation);
      io.i16(74, type);
      io.text(7, empty);
      io.i16(75, standard);
      io.real(147, one);
      io.real(148, zero);
      io.real(149, zero);
    }
  }
  // Groups 1 and 70 were used under the marker before this one as well. It is the marker that
  // makes them the layout's name and flags here, so the two parts can't be merged or swapped.
  io.marker(u"AcDbLayout");
  io.text(1, name_);
  io.i16(70, layoutFlags_);
  int16_t tab = static_cast<int16_t>(tabOrder_);
  io.i16(71, tab);
  tabOrder_ = tab;
  io.id(330, block_, false);
  if (io.writingDxf() && !io.hasKept()) {
    // Like the plot settings, these are defaults for a layout that did not come with groups of its
    // own. The extents are turned inside out, with the minimum at 1e20 and the maximum at -1e20,
    // which stands for an empty box.
    KvGePoint2d limMin{0, 0}, limMax{420, 297};
    KvGePoint3d origin, extMin{1e20, 1e20, 1e20}, extMax{-1e20, -1e20, -1e20};
    KvGeVector3d xAxis{1, 0, 0}, yAxis{0, 1, 0};
    double elevation = 0;
    int16_t ucsType = 1;
    io.point2(10, limMin);
    io.point2(11, limMax);
    io.point(12, origin);
    io.point(14, extMin);
    io.point(15, extMax);
    io.real(146, elevation);
    io.point(13, origin);
    io.vector(16, xAxis);
    io.vector(17, yAxis);
    io.i16(76, ucsType);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbLayout)

void KvDbVisualStyle::setType(int32_t type) { setField(type_, type); }
void KvDbVisualStyle::setDescription(const std::u16string& text) { setField(description_, text); }

Kv::ErrorStatus KvDbVisualStyle::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbVisualStyle");
  io.text(2, description_);
  // The type is filed in 16 bits, so it goes through a local and is set again from it after the
  // call.
  int16_t type = static_cast<int16_t>(type_);
  io.i16(70, type);
  type_ = type;
  // The reference's "internal use only" flag closes the style's groups.
  bool internal = true;
  if (io.dxf()) io.flag(291, internal);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbVisualStyle)

void KvDbSortentsTable::setBlockId(const KvDbObjectId& id) { setField(block_, id); }

namespace {

// Gives a key above every sort key and every entity handle, since an entity without a key is
// sorted by its handle. With keys up to 5 and handles up to 33 the next key is 34.
uint64_t NextKey(const std::vector<std::pair<KvDbObjectId, uint64_t>>& keys, const std::vector<KvDbObjectId>& entities) {
  uint64_t top = 0;
  for (const auto& [id, key] : keys) top = std::max(top, key);
  for (const KvDbObjectId& id : entities) top = std::max(top, id.handle);
  return top + 1;
}

}  // namespace

Kv::ErrorStatus KvDbSortentsTable::moveToTop(const std::vector<KvDbObjectId>& ids) {
  KvDbDatabase* database = this->database();
  const auto* block = database ? database->impl()->get<KvDbBlockTableRecord>(block_) : nullptr;
  if (!block) return Kv::eInvalidInput;
  assertWriteEnabled();
  // Erased entities are included, so that one brought back later does not sort above those moved
  // to the top now.
  const std::vector<KvDbObjectId> entities = block->entityIds(true);
  for (const KvDbObjectId& id : ids) {
    // The old key goes first, so each id has one entry at most. The next key is worked out afresh
    // for each id, so later ids land above earlier ones: moving {A, B} leaves B topmost.
    std::erase_if(keys_, [&](const auto& entry) { return entry.first == id; });
    keys_.emplace_back(id, NextKey(keys_, entities));
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbSortentsTable::moveToBottom(const std::vector<KvDbObjectId>& ids) {
  KvDbDatabase* database = this->database();
  const auto* block = database ? database->impl()->get<KvDbBlockTableRecord>(block_) : nullptr;
  if (!block) return Kv::eInvalidInput;
  assertWriteEnabled();
  // Everything else moves up past the keys the ids take.
  std::vector<KvDbObjectId> order;
  // Taken before keys_ is cleared, because the order depends on those keys.
  getFullDrawOrder(order);
  std::erase_if(order, [&](const KvDbObjectId& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
  // The ids go to the front in the order given. With A, B, C, D drawn in that order, moving {C} to
  // the bottom gives C, A, B, D with keys 1 to 4.
  order.insert(order.begin(), ids.begin(), ids.end());
  keys_.clear();
  uint64_t key = 1;
  // Every entity in the order gets a key, not just those moved. Otherwise the rest would still
  // sort by handle, and a low handle could fall among the new keys.
  for (const KvDbObjectId& id : order) keys_.emplace_back(id, key++);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbSortentsTable::getFullDrawOrder(std::vector<KvDbObjectId>& ids) const {
  ids.clear();
  KvDbDatabase* database = this->database();
  const auto* block = database ? database->impl()->get<KvDbBlockTableRecord>(block_) : nullptr;
  if (!block) return Kv::eInvalidInput;
  std::vector<std::pair<uint64_t, KvDbObjectId>> keyed;
  // Only live entities are in the result, from the bottom of the drawing to the top.
  for (const KvDbObjectId& id : block->entityIds()) {
    // The handle is the key unless the table holds another. Handles 10, 11 and 12 with key 13
    // stored for the first give the order 11, 12, 10.
    uint64_t key = id.handle;
    for (const auto& [own, sortKey] : keys_)
      if (own == id) key = sortKey;
    keyed.emplace_back(key, id);
  }
  // Stable, so entities with equal keys stay in the order of the block's list.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : keyed) ids.push_back(entry.second);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbSortentsTable::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbSortentsTable");
  io.id(330, block_, false);
  std::vector<std::pair<KvDbObjectId, uint64_t>> kept;
  if (!io.reading()) {
    for (const auto& entry : keys_)
      if (io.type() != KvDbFilerType::kFileFiler || !entry.first.isErased()) kept.push_back(entry);
    // Counted after erased entities were left out of a file, so the count matches the pairs that
    // follow. Each pair is the entity and then its sort key, filed as a handle.
    int32_t count = static_cast<int32_t>(kept.size());
    io.count(0, count, 331, kListLimit);
    for (auto& [id, key] : kept) {
      io.id(331, id, false);
      io.handle(5, key);
    }
    return Kv::eOk;
  }
  int32_t count = 0;
  io.count(0, count, 331, kListLimit);
  kept.resize(static_cast<size_t>(count));
  for (auto& [id, key] : kept) {
    io.id(331, id, false);
    io.handle(5, key);
  }
  // A pair whose entity came back null has nothing to sort and is dropped, whatever its key.
  std::erase_if(kept, [](const auto& entry) { return entry.first.isNull(); });
  keys_ = std::move(kept);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbSortentsTable)
