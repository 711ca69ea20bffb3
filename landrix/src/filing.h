/*
 * Files objects through small adapters that give the DWG and DXF filers one set of calls, so a
 * single field list serves both directions. LANDRIX_DEFINE_FILING turns that list into the four
 * virtuals of a class; each runs the base class part first, then builds an adapter and passes the
 * list through it. The reading adapters share their state through `good`: once it is false, later
 * reads are skipped and Status() reports eUnreadableData. The order of calls in a field list is
 * the order on the DWG tape, since the DWG adapters drop the group codes.
 */
#pragma once
// One field list per road-design class, run over the four filers: the DWG
// tape and the DXF items, each read and written. A read checks every count
// and every name against the limits of landrix.h and stops at the first
// value it cannot take.
#include <algorithm>
#include <string>
#include <vector>

#include "landrix/landrix.h"

namespace landrix::filing {

// The writing adapters never clear `good`; a failed write shows through the filer's own status,
// asked for once at the end. Values come by non-const reference only so that one field list
// compiles for both directions.
struct DwgOut {
  static constexpr bool kReading = false;
  KvDbDwgFiler* filer;
  bool good = true;
  void Int(int16_t, int32_t& value) { filer->writeInt32(value); }
  void Real(int16_t, double& value) { filer->writeDouble(value); }
  void Text(int16_t, std::u16string& value) { filer->writeString(value); }
  void Point(int16_t, KvGePoint3d& value) { filer->writePoint3d(value); }
  void Id(int16_t, KvDbObjectId& value) { filer->writeSoftPointerId(value); }
  Kv::ErrorStatus Status() const { return filer->filerStatus(); }
};

struct DwgIn {
  static constexpr bool kReading = true;
  KvDbDwgFiler* filer;
  bool good = true;
  void Int(int16_t, int32_t& value) { good = good && filer->readInt32(&value) == Kv::eOk; }
  void Real(int16_t, double& value) { good = good && filer->readDouble(&value) == Kv::eOk; }
  void Text(int16_t, std::u16string& value) {
    // The length is tested after the read, so a name that is too long is already in `value` when
    // the read is refused.
    good = good && filer->readString(&value) == Kv::eOk && value.size() <= static_cast<size_t>(kMaxFiledName);
  }
  void Point(int16_t, KvGePoint3d& value) { good = good && filer->readPoint3d(&value) == Kv::eOk; }
  void Id(int16_t, KvDbObjectId& value) { good = good && filer->readSoftPointerId(&value) == Kv::eOk; }
  // Whatever error the filer gave, the caller sees eUnreadableData; only pass or fail is kept.
  Kv::ErrorStatus Status() const { return good ? Kv::eOk : Kv::eUnreadableData; }
};

struct DxfOut {
  static constexpr bool kReading = false;
  KvDbDxfFiler* filer;
  bool good = true;
  void Int(int16_t code, int32_t& value) { filer->writeInt32(code, value); }
  void Real(int16_t code, double& value) { filer->writeDouble(code, value); }
  void Text(int16_t code, std::u16string& value) { filer->writeString(code, value); }
  void Point(int16_t code, KvGePoint3d& value) { filer->writePoint3d(code, value); }
  void Id(int16_t code, KvDbObjectId& value) { filer->writeObjectId(code, value); }
  Kv::ErrorStatus Status() const { return filer->filerStatus(); }
};

struct DxfIn {
  static constexpr bool kReading = true;
  KvDbDxfFiler* filer;
  bool good = true;
  // The && skips the filer after the first failure, so the remaining fields keep the values they
  // had.
  void Int(int16_t code, int32_t& value) { good = good && filer->readInt32(code, &value) == Kv::eOk; }
  void Real(int16_t code, double& value) { good = good && filer->readDouble(code, &value) == Kv::eOk; }
  void Text(int16_t code, std::u16string& value) {
    good = good && filer->readString(code, &value) == Kv::eOk && value.size() <= static_cast<size_t>(kMaxFiledName);
  }
  void Point(int16_t code, KvGePoint3d& value) { good = good && filer->readPoint3d(code, &value) == Kv::eOk; }
  void Id(int16_t code, KvDbObjectId& value) { good = good && filer->readObjectId(code, &value) == Kv::eOk; }
  Kv::ErrorStatus Status() const { return good ? Kv::eOk : Kv::eUnreadableData; }
};

// A list: its count under `code`, then each element through `each`. A read
// refuses a count outside 0..max and grows the list only as elements
// arrive, so that a count the file cannot back costs no memory.
template <typename IO, typename T, typename Each>
void List(IO& io, int16_t code, std::vector<T>& list, int32_t max, Each each) {
  // Writing does not test `max`; a list has to be kept within it when it is built, or the reader
  // will refuse the object.
  int32_t count = static_cast<int32_t>(list.size());
  io.Int(code, count);
  if constexpr (IO::kReading) {
    list.clear();
    // The list is emptied before this test, so a refused count leaves it empty and not with its
    // former elements.
    if (!io.good || count < 0 || count > max) {
      io.good = false;
      return;
    }
    // A count of 20000 reserves 4096 places; the rest are allocated as push_back needs them.
    list.reserve(static_cast<size_t>(std::min(count, 4096)));
    for (int32_t i = 0; i < count && io.good; ++i) {
      T element{};
      each(element);
      // An element is kept only when all its fields were read. If the sixth of ten fails, the
      // first five stay in the list and `good` is false, so the caller has to look at the status.
      if (io.good) list.push_back(std::move(element));
    }
  } else {
    for (T& element : list) each(element);
  }
}

// The own part of an object after the base part, under its subclass marker
// in DXF.
template <typename Base, typename Self, typename Fields>
Kv::ErrorStatus DwgOutWith(const Self* self, KvDbDwgFiler* filer, Fields fields) {
  // The qualified call bypasses virtual dispatch; without `Base::` it would come back to the
  // override that called it and never end.
  const Kv::ErrorStatus base = self->Base::dwgOutFields(filer);
  if (base != Kv::eOk) return base;
  DwgOut io{filer};
  // The cast lets a const object use the shared field list, so a field list may change the object
  // only under `IO::kReading`.
  return fields(io, const_cast<Self&>(*self)) == Kv::eOk ? io.Status() : Kv::eUnreadableData;
}
template <typename Base, typename Self, typename Fields>
Kv::ErrorStatus DwgInWith(Self* self, KvDbDwgFiler* filer, Fields fields) {
  // Comes before the base part, because that part already changes the object.
  self->assertWriteEnabled();
  const Kv::ErrorStatus base = self->Base::dwgInFields(filer);
  if (base != Kv::eOk) return base;
  DwgIn io{filer};
  // Values go straight into the object, so a failed read leaves it partly filled. An error from
  // the field list itself takes precedence over the adapter's status.
  const Kv::ErrorStatus own = fields(io, *self);
  return own != Kv::eOk ? own : io.Status();
}
template <typename Base, typename Self, typename Fields>
Kv::ErrorStatus DxfOutWith(const Self* self, KvDbDxfFiler* filer, std::u16string_view marker, Fields fields) {
  const Kv::ErrorStatus base = self->Base::dxfOutFields(filer);
  if (base != Kv::eOk) return base;
  // The marker stands between the base part and the class's own fields, where DxfInWith looks for
  // it; both must be given the same text.
  filer->writeSubclassMarker(marker);
  DxfOut io{filer};
  return fields(io, const_cast<Self&>(*self)) == Kv::eOk ? io.Status() : Kv::eUnreadableData;
}
template <typename Base, typename Self, typename Fields>
Kv::ErrorStatus DxfInWith(Self* self, KvDbDxfFiler* filer, std::u16string_view marker, Fields fields) {
  self->assertWriteEnabled();
  const Kv::ErrorStatus base = self->Base::dxfInFields(filer);
  if (base != Kv::eOk) return base;
  if (!filer->atSubclassData(marker)) return Kv::eBadDxfSequence;
  DxfIn io{filer};
  const Kv::ErrorStatus own = fields(io, *self);
  return own != Kv::eOk ? own : io.Status();
}

}  // namespace landrix::filing

// The four filing virtuals of a class through its field list.
#define LANDRIX_DEFINE_FILING(CLASS, BASE, MARKER, FIELDS)                                      \
  Kv::ErrorStatus CLASS::dwgOutFields(KvDbDwgFiler* filer) const {                              \
    return filing::DwgOutWith<BASE>(this, filer, [](auto& io, CLASS& self) { return FIELDS(io, self); }); \
  }                                                                                             \
  Kv::ErrorStatus CLASS::dwgInFields(KvDbDwgFiler* filer) {                                     \
    return filing::DwgInWith<BASE>(this, filer, [](auto& io, CLASS& self) { return FIELDS(io, self); });  \
  }                                                                                             \
  Kv::ErrorStatus CLASS::dxfOutFields(KvDbDxfFiler* filer) const {                              \
    return filing::DxfOutWith<BASE>(this, filer, MARKER,                                        \
                                    [](auto& io, CLASS& self) { return FIELDS(io, self); });    \
  }                                                                                             \
  Kv::ErrorStatus CLASS::dxfInFields(KvDbDxfFiler* filer) {                                     \
    return filing::DxfInWith<BASE>(this, filer, MARKER,                                         \
                                   [](auto& io, CLASS& self) { return FIELDS(io, self); });     \
  }
