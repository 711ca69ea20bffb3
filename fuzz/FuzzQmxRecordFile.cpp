// The road-design host's reader of model-exchange record files, and the
// import's check of the records it builds: whatever the bytes, the reader
// refuses or builds records whose texts lie in memory it owns; records the
// check passes are read whole. The same bytes also make a parking row as the
// capacity program hands one over (its strings' lengths and capacities, its
// counts and every double taken from the bytes, its arrays as long as the
// counts the check accepts): rows the check passes are read whole too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/qmx/QMX_RecordCheck.h"
#include "landrix/qmx.h"

namespace {

// Values taken from the bytes in turn; zeros once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Next() {
    T value{};
    const size_t n = std::min(sizeof value, size_ - std::min(at_, size_));
    if (n) std::memcpy(&value, data_ + at_, n);
    at_ += sizeof value;
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void FuzzParkingRow(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  ORV_INTEROP::QMXParkingRowDetails row{};
  std::u16string held[4];
  ORV_INTEROP::QMXWideString* texts[4] = {&row.ExternalID, &row.Name, &row.StandardGUID, &row.Unused1};
  for (int i = 0; i < 4; ++i) {
    ORV_INTEROP::QMXWideString& text = *texts[i];
    text.Length = in.Next<uint16_t>();
    text.Capacity = in.Next<uint16_t>();
    if (text.Capacity < ORV_INTEROP::QMXWideString::kInlineCapacity) {
      for (char16_t& c : text.Inline) c = in.Next<char16_t>();
    } else {
      // A text held elsewhere is as long as it says (the check refuses any
      // longer than a record's texts may be before it is read).
      held[i].assign(std::min<size_t>(text.Length, 2 * qmx::kMaxTextLength), u'x');
      text.Pointer = in.Next<uint8_t>() % 2 ? held[i].c_str() : nullptr;
    }
  }
  row.BayTypeID = in.Next<int32_t>();
  const int32_t vertexCount = in.Next<int16_t>();
  const bool vertexArray = in.Next<uint8_t>() % 2;
  std::vector<ORV_INTEROP::QMXParkingRowVertexDetails> vertices(std::clamp(vertexCount, 0, qmx::kMaxParkingRowItems));
  for (auto& v : vertices) v = {in.Next<double>(), in.Next<double>(), in.Next<double>()};
  const int32_t overrideCount = in.Next<int16_t>();
  const bool overrideArray = in.Next<uint8_t>() % 2;
  std::vector<ORV_INTEROP::QMXParkingRowBayOverrides> overrides(
      std::clamp(overrideCount, 0, qmx::kMaxParkingRowItems));
  for (auto& o : overrides) o.WidthMetres = in.Next<double>();
  if (!qmx::IsSoundParkingRow(&row, vertexArray ? vertices.data() : nullptr, vertexCount,
                              overrideArray ? overrides.data() : nullptr, overrideCount))
    return;
  volatile double sink = 0;
  for (const ORV_INTEROP::QMXWideString* text : texts)
    for (char16_t c : text->View()) sink = sink + c;
  for (int32_t i = 0; i < vertexCount; ++i) sink = sink + vertices[i].X + vertices[i].Y + vertices[i].Bulge;
  for (int32_t i = 0; i < overrideCount; ++i) sink = sink + overrides[i].WidthMetres;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzParkingRow(data, size);
  const std::vector<uint8_t> bytes(data, data + size);
  landrix::QmxRecord record;
  std::u16string why;
  if (!landrix::ReadQmxRecordFile(bytes, record, why)) return 0;
  const auto* roundabout = static_cast<const ORV_INTEROP::ORVRoundaboutData*>(record.data());
  if (!qmx::IsSoundRoundaboutData(roundabout)) return 0;
  volatile char16_t sink = 0;
  for (const ORV_INTEROP::QMXWideString* text : {&roundabout->Details.ExternalID, &roundabout->Details.Name,
                                                 &roundabout->Details.StandardGUID,
                                                 &roundabout->Details.ExistingGroundSurface})
    for (char16_t c : text->View()) sink = sink + c;
  for (const ORV_INTEROP::QMXRoundaboutARMDetails* arm = roundabout->First; arm != roundabout->Last; ++arm)
    for (char16_t c : arm->AlignmentName.View()) sink = sink + c;
  return 0;
}
