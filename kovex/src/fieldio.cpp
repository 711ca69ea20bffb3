// The field lists of the host's classes over the DWG tape and the DXF items.
#include <cmath>
#include <numbers>

#include "internal.h"

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

class DwgIo final : public KvFieldIo {
 public:
  DwgIo(KvDbDwgFiler* filer, bool reading) : filer_(filer), reading_(reading) {}
  bool reading() const override { return reading_; }
  bool dxf() const override { return false; }
  KvDbDatabase* database() const override { return filer_->database(); }
  KvDbFilerType type() const override { return filer_->filerType(); }

  void marker(std::u16string_view) override {}
  void i16(int16_t, int16_t& value) override { reading_ ? filer_->readInt16(&value) : filer_->writeInt16(value); }
  void i32(int16_t, int32_t& value) override { reading_ ? filer_->readInt32(&value) : filer_->writeInt32(value); }
  void real(int16_t, double& value) override { reading_ ? filer_->readDouble(&value) : filer_->writeDouble(value); }
  void text(int16_t, std::u16string& value) override {
    reading_ ? filer_->readString(&value) : filer_->writeString(value);
  }
  void point(int16_t, KvGePoint3d& value) override {
    reading_ ? filer_->readPoint3d(&value) : filer_->writePoint3d(value);
  }
  void point2(int16_t, KvGePoint2d& value) override {
    if (reading_) {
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
  void id(int16_t, KvDbObjectId& value, bool hard) override {
    if (reading_) {
      hard ? filer_->readHardPointerId(&value) : filer_->readSoftPointerId(&value);
    } else {
      hard ? filer_->writeHardPointerId(value) : filer_->writeSoftPointerId(value);
    }
  }
  void handle(int16_t, uint64_t& value) override {
    KvDbHandle held{value};
    if (reading_) {
      if (filer_->readHandle(&held) == Kv::eOk) value = held.value;
    } else {
      filer_->writeHandle(held);
    }
  }
  void count(int16_t, int32_t& value, int16_t, int32_t limit) override {
    if (!reading_) {
      filer_->writeInt32(value);
      return;
    }
    int32_t read = 0;
    if (filer_->readInt32(&read) != Kv::eOk) return;
    // Every listed value takes at least two bytes of the tape.
    const size_t left = (filer_->tape().size() - filer_->tell()) / 2;
    if (read < 0 || read > limit || static_cast<size_t>(read) > left) {
      fail(Kv::eInvalidInput);
      return;
    }
    value = read;
  }
  void fail(Kv::ErrorStatus status) override {
    if (status_ == Kv::eOk) status_ = status;
  }
  Kv::ErrorStatus status() const override { return status_ != Kv::eOk ? status_ : filer_->filerStatus(); }

 private:
  KvDbDwgFiler* filer_;
  bool reading_;
  Kv::ErrorStatus status_ = Kv::eOk;
};

class DxfIo final : public KvFieldIo {
 public:
  DxfIo(KvDbDxfFiler* filer, bool reading) : filer_(filer), reading_(reading) {}
  bool reading() const override { return reading_; }
  bool dxf() const override { return true; }
  KvDbDatabase* database() const override {
    return filer_->database() ? filer_->database() : kvdbWorkingDatabase();
  }
  KvDbFilerType type() const override { return filer_->filerType(); }

  void marker(std::u16string_view subclass) override {
    if (!reading_) {
      filer_->writeSubclassMarker(subclass);
      return;
    }
    if (status_ != Kv::eOk) return;
    if (!filer_->atSubclassData(subclass)) {
      fail(Kv::eBadDxfSequence);
      return;
    }
    section_.clear();
    cursors_.clear();
    while (const Item* next = filer_->peekItem()) {
      if (next->code == 100) break;
      Item item;
      filer_->readItem(&item);
      section_.push_back(std::move(item));
    }
  }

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
  void count(int16_t code, int32_t& value, int16_t itemCode, int32_t limit) override {
    if (!reading_) {
      if (code != 0) i32(code, value);
      return;
    }
    if (code != 0) Take(code);
    int32_t found = 0;
    for (const Item& item : section_)
      if (item.code == itemCode) ++found;
    value = found > limit ? limit : found;
  }
  std::vector<Item>* sectionItems() override { return reading_ ? &section_ : nullptr; }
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
    size_t* cursor = nullptr;
    for (auto& [own, at] : cursors_)
      if (own == code) cursor = &at;
    if (!cursor) {
      cursors_.emplace_back(code, 0);
      cursor = &cursors_.back().second;
    }
    for (size_t i = *cursor; i < section_.size(); ++i) {
      if (section_[i].code == code) {
        *cursor = i + 1;
        return &section_[i];
      }
    }
    *cursor = section_.size();
    return nullptr;
  }

  KvDbDxfFiler* filer_;
  bool reading_;
  std::vector<Item> section_;
  std::vector<std::pair<int16_t, size_t>> cursors_;
  Kv::ErrorStatus status_ = Kv::eOk;
};

}  // namespace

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
  int32_t stored = value ? 1 : 0;
  i32(code, stored);
  if (reading()) value = stored != 0;
}

void KvFieldIo::symbol(int16_t code, KvDbObjectId& value, kovex::SymbolKind kind) {
  if (!dxf()) {
    id(code, value, true);
    return;
  }
  KvDbDatabase* owner = database();
  if (!owner) return;
  KvDbDatabase::Impl* impl = owner->impl();
  if (!reading()) {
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
  auto* layers = impl->get<KvDbSymbolTable>(table);
  if (found.isNull() && kind == kovex::SymbolKind::kLayer && layers) {
    // An entity on a layer the file does not list gets that layer.
    auto record = std::make_unique<KvDbLayerTableRecord>();
    if (record->isValidName(name)) {
      KvDbLayerTableRecord* layer = record.release();
      impl->adopt(layer, 0);
      kovex::ObjectState::setOwner(layer, table);
      kovex::Symbols::setNameDirect(layer, name);
      kovex::Symbols::records(layers).push_back(layer->objectId());
      found = layer->objectId();
    }
  }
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
  return own != Kv::eOk ? own : io.status();
}

}  // namespace kovex
