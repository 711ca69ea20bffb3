// The field lists of the host's classes over the DWG tape and the DXF items.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal.h"

namespace {

// Files an object's fields through one KvFieldIo interface, so that a single field list serves
// reading and writing in both formats. FileFieldsDwg and FileFieldsDxf wrap the filer in a DwgIo
// or a DxfIo and run the caller's body on it. The DWG side goes by position: values come back in
// the order they were written and group codes are ignored. The DXF side loads one subclass at each
// marker, looks its fields up by code and keeps what no field took. Both remember the first
// failure, which is reported once the body returns.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The order of calls is the format here: adding, removing or moving a field changes what every
// later read finds. Results of the filer's calls are mostly not looked at, because the filer
// remembers its first failure and status() passes it on.
class DwgIo final : public KvFieldIo {
 public:
  DwgIo(KvDbDwgFiler* filer, bool reading) : filer_(filer), reading_(reading) {}
  bool reading() const override { return reading_; }
  bool dxf() const override { return false; }
  KvDbDatabase* database() const override { return filer_->database(); }
  KvDbFilerType type() const override { return filer_->filerType(); }

  void marker(std::u16string_view) override {}
  // A failed read leaves the value as it was, so the caller's default survives; the same holds for
  // the other scalars.
  void i16(int16_t, int16_t& value) override { reading_ ? filer_->readInt16(&value) : filer_->writeInt16(value); }
  void i32(int16_t, int32_t& value) override { reading_ ? filer_->readInt32(&value) : filer_->writeInt32(value); }
  void real(int16_t, double& value) override { reading_ ? filer_->readDouble(&value) : filer_->writeDouble(value); }
  void text(int16_t, std::u16string& value) override {
    reading_ ? filer_->readString(&value) : filer_->writeString(value);
  }
  void point(int16_t, KvGePoint3d& value) override {
    reading_ ? filer_->readPoint3d(&value) : filer_->writePoint3d(value);
  }
  // A 2D point has no form of its own on the tape and travels as two doubles.
  void point2(int16_t, KvGePoint2d& value) override {
    if (reading_) {
      // Both coordinates go through locals, so a failure at y does not leave a new x beside an old
      // y.
      double x = value.x, y = value.y;
      if (filer_->readDouble(&x) == Kv::eOk && filer_->readDouble(&y) == Kv::eOk) value = {x, y};
    } else {
      filer_->writeDouble(value.x);
      filer_->writeDouble(value.y);
    }
  }
  void vector(int16_t, KvGeVector3d& value) override {
    reading_ ? filer_->readVector3d(&value) : filer_->writeVector3d(value);
  }
  // Hard and soft pointers carry different tags, so a field must be read with the same `hard` it
  // was written with, or the read fails with eWrongType.
  void id(int16_t, KvDbObjectId& value, bool hard) override {
    if (reading_) {
      hard ? filer_->readHardPointerId(&value) : filer_->readSoftPointerId(&value);
    } else {
      hard ? filer_->writeHardPointerId(value) : filer_->writeSoftPointerId(value);
    }
  }
  // Files the bare number, with no lookup in the database; use id() for a reference that has to
  // resolve.
  void handle(int16_t, uint64_t& value) override {
    KvDbHandle held{value};
    if (reading_) {
      if (filer_->readHandle(&held) == Kv::eOk) value = held.value;
    } else {
      filer_->writeHandle(held);
    }
  }
  // The count sizes the caller's list, so it is checked on reading before it is handed over. The
  // codes play no part on the tape.
  void count(int16_t, int32_t& value, int16_t, int32_t limit) override {
    if (!reading_) {
      filer_->writeInt32(value);
      return;
    }
    // Read into a local: a refused count never reaches the caller's value.
    int32_t read = 0;
    if (filer_->readInt32(&read) != Kv::eOk) return;
    // Every listed value takes at least two bytes of the tape.
    const size_t left = (filer_->tape().size() - filer_->tell()) / 2;
    // With 10 bytes left at most 5 values are accepted. The negative test comes first, as the cast
    // would turn -1 into a huge size.
    if (read < 0 || read > limit || static_cast<size_t>(read) > left) {
      fail(Kv::eInvalidInput);
      return;
    }
    value = read;
  }
  void keptItems(std::vector<Item>& items) override {
    if (!reading_) {
      kovex::EncodeItems(filer_, items);
    } else if (const Kv::ErrorStatus status = kovex::DecodeItems(filer_, items); status != Kv::eOk) {
      fail(status);
    }
  }
  // Later failures are often consequences of the first one, so only the first is held.
  void fail(Kv::ErrorStatus status) override {
    if (status_ == Kv::eOk) status_ = status;
  }
  Kv::ErrorStatus status() const override { return status_ != Kv::eOk ? status_ : filer_->filerStatus(); }

 private:
  KvDbDwgFiler* filer_;
  bool reading_;
  Kv::ErrorStatus status_ = Kv::eOk;
};

// Fields of a subclass may come in any order in the file, since each is searched by code; only
// items sharing a code are taken in file order. marker() must come before the fields of its
// subclass, and finish() after the last field.
class DxfIo final : public KvFieldIo {
 public:
  DxfIo(KvDbDxfFiler* filer, bool reading) : filer_(filer), reading_(reading) {}
  bool reading() const override { return reading_; }
  bool dxf() const override { return true; }
  KvDbDatabase* database() const override {
    return filer_->database() ? filer_->database() : kvdbWorkingDatabase();
  }
  KvDbFilerType type() const override { return filer_->filerType(); }

  // Ends the previous subclass and starts the next one. Writing and reading both count subclasses
  // in place_, which is how kept groups find their way back to the subclass they came from.
  void marker(std::u16string_view subclass) override {
    if (!reading_) {
      // The previous subclass's kept groups must go out before the new marker, or they would
      // belong to the wrong subclass. Before the first marker this writes nothing.
      Flush();
      filer_->writeSubclassMarker(subclass);
      ++place_;
      return;
    }
    if (status_ != Kv::eOk) return;
    if (filer_->withoutMarkers()) {
      // Without markers every item is the one subclass's.
      if (place_ >= 0) return;
      place_ = 0;
      while (filer_->peekItem()) {
        Item item;
        filer_->takeItem(&item);
        section_.push_back(std::move(item));
      }
      SplitTail();
      return;
    }
    // Must run while section_ and place_ still describe the old subclass.
    Keep();
    // A match also consumes the marker item, so the loop below starts at the first field.
    if (!filer_->atSubclassData(subclass)) {
      fail(Kv::eBadDxfSequence);
      return;
    }
    ++place_;
    section_.clear();
    tail_.clear();
    // The cursors are indexes into the section just replaced.
    cursors_.clear();
    // Stops in front of the next marker, which is left for the next call.
    while (const Item* next = filer_->peekItem()) {
      if (next->code == 100) break;
      Item item;
      filer_->takeItem(&item);
      section_.push_back(std::move(item));
    }
    SplitTail();
  }

  // The end of the object's fields: what the last subclass left unread is
  // kept (reading), or what was kept of it is written back (writing).
  void finish() {
    if (reading_) Keep();
    else Flush();
  }

  // Any integer width in the file is accepted if the number fits: 40000 held as an int32 leaves
  // the value unchanged. The item counts as taken either way.
  void i16(int16_t code, int16_t& value) override {
    if (!reading_) {
      filer_->writeInt16(code, value);
    } else if (const Item* item = Take(code)) {
      int64_t wide = 0;
      if (Integer(*item, &wide) && wide >= INT16_MIN && wide <= INT16_MAX) value = static_cast<int16_t>(wide);
    }
  }
  void i32(int16_t code, int32_t& value) override {
    if (!reading_) {
      // The code decides the width written: 70 goes out as an int16, 90 as an int32.
      if (kvDxfValueKind(code) == KvDxfValueKind::kInt16) {
        filer_->writeInt16(code, static_cast<int16_t>(value));
      } else {
        filer_->writeInt32(code, value);
      }
    } else if (const Item* item = Take(code)) {
      int64_t wide = 0;
      if (Integer(*item, &wide) && wide >= INT32_MIN && wide <= INT32_MAX) value = static_cast<int32_t>(wide);
    }
  }
  void real(int16_t code, double& value) override {
    if (!reading_) {
      filer_->writeDouble(code, value);
    } else if (const Item* item = Take(code)) {
      if (const auto* held = std::get_if<double>(&item->value)) value = *held;
    }
  }
  void text(int16_t code, std::u16string& value) override {
    if (!reading_) {
      filer_->writeString(code, value);
    } else if (const Item* item = Take(code)) {
      if (const auto* held = std::get_if<std::u16string>(&item->value)) value = *held;
    }
  }
  // Reading looks up each coordinate by itself: code 10 searches 10, 20 and 30. A coordinate the
  // file leaves out keeps its present value.
  void point(int16_t code, KvGePoint3d& value) override {
    if (!reading_) {
      filer_->writePoint3d(code, value);
      return;
    }
    real(code, value.x);
    real(static_cast<int16_t>(code + 10), value.y);
    real(static_cast<int16_t>(code + 20), value.z);
  }
  void point2(int16_t code, KvGePoint2d& value) override {
    if (!reading_) {
      filer_->writePoint2d(code, value);
      return;
    }
    real(code, value.x);
    real(static_cast<int16_t>(code + 10), value.y);
  }
  void vector(int16_t code, KvGeVector3d& value) override {
    KvGePoint3d point{value.x, value.y, value.z};
    this->point(code, point);
    value = {point.x, point.y, point.z};
  }
  void id(int16_t code, KvDbObjectId& value, bool) override {
    if (!reading_) {
      filer_->writeObjectId(code, value);
    } else if (const Item* item = Take(code)) {
      if (const auto* held = std::get_if<KvDbObjectId>(&item->value)) value = *held;
    }
  }
  void handle(int16_t code, uint64_t& value) override {
    if (!reading_) {
      filer_->writeHandle(code, KvDbHandle{value});
    } else if (const Item* item = Take(code)) {
      if (const auto* held = std::get_if<KvDbHandle>(&item->value)) value = held->value;
    }
  }
  // When reading, the items themselves are counted and the file's own number is not used: a stated
  // 4 with 3 items present gives 3. Code 0 means the list has no count item. Unlike the tape, too
  // many items are cut to the limit and are no failure.
  void count(int16_t code, int32_t& value, int16_t itemCode, int32_t limit) override {
    if (!reading_) {
      if (code != 0) i32(code, value);
      return;
    }
    // Taken only so that it is not kept as unread and written a second time.
    if (code != 0) Take(code);
    // Taken items lose their code, so the count has to be asked for before the list is read.
    int32_t found = 0;
    for (const Item& item : section_)
      if (item.code == itemCode) ++found;
    value = found > limit ? limit : found;
  }
  // For callers that need the items' order across codes. What they use they must report through
  // taken() or takenAt(), or it is kept as unread.
  std::vector<Item>* sectionItems() override { return reading_ ? &section_ : nullptr; }
  void taken(std::initializer_list<int16_t> codes) override {
    for (size_t i = 0; i < section_.size(); ++i)
      for (const int16_t code : codes)
        if (section_[i].code == code) MarkTaken(i);
  }
  void takenAt(size_t index) override { MarkTaken(index); }
  std::vector<KvDbPolylineVertex>* polylineVertices() override { return reading_ ? filer_->polylineVertices() : nullptr; }
  // Nothing to do when reading: Keep() hands unread items to the filer, subclass by subclass.
  void keptItems(std::vector<Item>& items) override {
    if (!reading_)
      for (const Item& item : items) filer_->writeKeptItem(item);
  }
  bool hasKept() const override {
    const KvDbKeptGroups* kept = filer_->keptGroups();
    return !reading_ && kept && kept->subclass(place_);
  }
  void proxyGraphics() override {
    if (reading_) {
      // An entity's graphics for readers without its class: made anew
      // when the entity is written.
      taken({92, 160, 310});
      return;
    }
    const std::vector<uint8_t>* graphics = filer_->proxyGraphics();
    if (!graphics || graphics->empty()) return;
    filer_->writeInt32(92, static_cast<int32_t>(graphics->size()));
    // Cuts the bytes into runs of kProxyChunk: 300 bytes go out as 127, 127 and 46.
    for (size_t at = 0; at < graphics->size(); at += kProxyChunk) {
      const size_t end = std::min(graphics->size(), at + kProxyChunk);
      filer_->writeBytes(310, std::vector<uint8_t>(graphics->begin() + static_cast<ptrdiff_t>(at),
                                                   graphics->begin() + static_cast<ptrdiff_t>(end)));
    }
  }
  void fail(Kv::ErrorStatus status) override {
    if (status_ == Kv::eOk) status_ = status;
  }
  Kv::ErrorStatus status() const override { return status_ != Kv::eOk ? status_ : filer_->filerStatus(); }

 private:
  static bool Integer(const Item& item, int64_t* out) {
    if (const auto* v = std::get_if<int32_t>(&item.value)) *out = *v;
    else if (const auto* v16 = std::get_if<int16_t>(&item.value)) *out = *v16;
    else if (const auto* v8 = std::get_if<uint8_t>(&item.value)) *out = *v8;
    else if (const auto* v64 = std::get_if<int64_t>(&item.value)) *out = *v64;
    else return false;
    return true;
  }

  // The next item of the code not taken yet in this subclass.
  const Item* Take(int16_t code) {
    // Each code has its own cursor, so repeated calls walk a list once: with two items of code 40,
    // the first call returns the first and the second call the second.
    size_t* cursor = nullptr;
    for (auto& [own, at] : cursors_)
      if (own == code) cursor = &at;
    if (!cursor) {
      cursors_.emplace_back(code, 0);
      // Fetched after the insertion, which may move the vector's elements.
      cursor = &cursors_.back().second;
    }
    for (size_t i = *cursor; i < section_.size(); ++i) {
      if (section_[i].code == code) {
        *cursor = i + 1;
        // Only the code is overwritten; the caller still reads the value through the returned
        // pointer.
        MarkTaken(i);
        return &section_[i];
      }
    }
    *cursor = section_.size();
    return nullptr;
  }

  // A taken item's code becomes one no file has (no search finds it again).
  static constexpr int16_t kTaken = INT16_MIN;
  void MarkTaken(size_t index) {
    if (index < section_.size()) section_[index].code = kTaken;
  }

  // An embedded object (101) closes the subclass's own groups: it and what
  // follows it are kept as they came.
  void SplitTail() {
    // Codes 10, 40, 101, 70 split into a section of 10, 40 and a tail of 101, 70, so the 70 is not
    // mistaken for a field of the subclass.
    for (size_t i = 0; i < section_.size(); ++i) {
      if (section_[i].code != 101) continue;
      tail_.assign(std::make_move_iterator(section_.begin() + static_cast<ptrdiff_t>(i)),
                   std::make_move_iterator(section_.end()));
      section_.resize(i);
      break;
    }
  }

  // Keeps what the current subclass left unread.
  void Keep() {
    KvDbKeptGroups* kept = filer_->keptGroups();
    if (place_ < 0 || !kept) return;
    std::vector<Item> left;
    for (Item& item : section_)
      if (item.code != kTaken) left.push_back(std::move(item));
    // The tail goes last, so the embedded object still closes the subclass when it is written
    // back.
    left.insert(left.end(), std::make_move_iterator(tail_.begin()), std::make_move_iterator(tail_.end()));
    tail_.clear();
    // The values were moved out above; marking them all makes a second call keep nothing twice.
    for (Item& item : section_) item.code = kTaken;
    if (!left.empty()) kept->subclasses.emplace_back(place_, std::move(left));
  }

  // Writes back what was kept of the current subclass.
  void Flush() {
    const KvDbKeptGroups* kept = filer_->keptGroups();
    if (place_ < 0 || !kept) return;
    if (const std::vector<Item>* items = kept->subclass(place_))
      for (const Item& item : *items) filer_->writeKeptItem(item);
  }

  static constexpr size_t kProxyChunk = 127;

  KvDbDxfFiler* filer_;
  bool reading_;
  std::vector<Item> section_, tail_;
  std::vector<std::pair<int16_t, size_t>> cursors_;
  int32_t place_ = -1;  // the current subclass's place (-1 before the first marker)
  Kv::ErrorStatus status_ = Kv::eOk;
};

}  // namespace

// Angles are radians in memory and on the tape but degrees in DXF: pi/2 is written as 90. When the
// item is missing, the present value makes the trip to degrees and back.
void KvFieldIo::angle(int16_t code, double& value) {
  if (!dxf()) {
    real(code, value);
    return;
  }
  double degrees = value * kDegrees;
  real(code, degrees);
  if (reading()) value = degrees / kDegrees;
}

void KvFieldIo::flag(int16_t code, bool& value) {
  if (!dxf()) {
    int16_t stored = value ? 1 : 0;
    i16(code, stored);
    if (reading()) value = stored != 0;
    return;
  }
  // Goes through i32, which picks the width written from the code. Any number but 0 reads as true.
  int32_t stored = value ? 1 : 0;
  i32(code, stored);
  if (reading()) value = stored != 0;
}

// The tape refers to a table record by hard pointer, DXF by the record's name. A missing database,
// an empty name or a record neither found nor made leaves the value as it was.
void KvFieldIo::symbol(int16_t code, KvDbObjectId& value, kovex::SymbolKind kind) {
  if (!dxf()) {
    id(code, value, true);
    return;
  }
  KvDbDatabase* owner = database();
  if (!owner) return;
  KvDbDatabase::Impl* impl = owner->impl();
  if (!reading()) {
    // An id without a record is written as an empty name, which reading takes as "no change".
    const auto* record = impl->get<KvDbSymbolTableRecord>(value);
    std::u16string name = record ? record->getName() : std::u16string();
    text(code, name);
    return;
  }
  std::u16string name;
  text(code, name);
  if (name.empty()) return;
  KvDbObjectId table;
  switch (kind) {
    case kovex::SymbolKind::kLayer: table = impl->layerTable; break;
    case kovex::SymbolKind::kLinetype: table = impl->linetypeTable; break;
    case kovex::SymbolKind::kTextStyle: table = impl->textStyleTable; break;
    case kovex::SymbolKind::kBlock: table = impl->blockTable; break;
  }
  KvDbObjectId found = kovex::Symbols::find(owner, table, name);
  // A record the file names but does not list is made, so that what names
  // it keeps it (a file of entities alone, a block without its record).
  if (found.isNull()) found = kovex::MakeRecordOnRead(owner, kind, name);
  if (!found.isNull()) value = found;
}

namespace kovex {

Kv::ErrorStatus FileFieldsDwg(KvDbDwgFiler* filer, bool reading,
                              const std::function<Kv::ErrorStatus(KvFieldIo&)>& body) {
  if (!filer) return Kv::eInvalidInput;
  DwgIo io(filer, reading);
  const Kv::ErrorStatus own = body(io);
  return own != Kv::eOk ? own : io.status();
}

Kv::ErrorStatus FileFieldsDxf(KvDbDxfFiler* filer, bool reading,
                              const std::function<Kv::ErrorStatus(KvFieldIo&)>& body) {
  if (!filer) return Kv::eInvalidInput;
  DxfIo io(filer, reading);
  const Kv::ErrorStatus own = body(io);
  // Leftover groups are filed only after full success; a failed body may have stopped halfway
  // through a subclass.
  if (own == Kv::eOk && io.status() == Kv::eOk) io.finish();
  return own != Kv::eOk ? own : io.status();
}

}  // namespace kovex
