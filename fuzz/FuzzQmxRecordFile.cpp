// The road-design host's reader of model-exchange record files, and the
// import's check of the records it builds: whatever the bytes, the reader
// refuses or builds records whose texts lie in memory it owns; records the
// check passes are read whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/qmx/QMX_RecordCheck.h"
#include "landrix/qmx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
