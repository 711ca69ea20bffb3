#pragma once
// The road-design host's model-exchange records as a file (.qmxr) and as the
// host hands them to a module's import: a roundabout's details (456 bytes)
// followed by a growable array of arms (168 bytes each; first, end of the
// elements, end of the storage), 480 bytes in all. A wide string of a
// record is the 32-byte string object of the host's runtime: its text inline
// while its capacity is below 8 (at most 7 characters and a zero), else a
// pointer to it; then its length and its capacity.
//
// The file, little-endian: "QMXR", uint32 format 1, int32 the interface
// version to announce, uint32 the arm count n; the details; n arms; then the
// UTF-16 texts. A string of capacity 8 or more holds, where memory holds the
// pointer, its text's byte offset from the file's start.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#define LANDRIX_API __attribute__((visibility("default")))

namespace landrix {

inline constexpr size_t kQmxDetailsBytes = 456;
inline constexpr size_t kQmxArmBytes = 168;
inline constexpr size_t kQmxDataBytes = 480;
inline constexpr size_t kQmxFileHead = 16;
inline constexpr uint32_t kQmxFormat = 1;
inline constexpr uint32_t kQmxMaxArms = 16;
inline constexpr size_t kQmxMaxFileBytes = size_t{1} << 20;

// A record read from a file, laid out in memory as the import takes it. It
// holds pointers into itself and is neither copied nor moved.
class LANDRIX_API QmxRecord {
 public:
  QmxRecord() = default;
  QmxRecord(const QmxRecord&) = delete;
  QmxRecord& operator=(const QmxRecord&) = delete;

  int32_t interfaceVersion() const { return interfaceVersion_; }
  uint32_t armCount() const { return armCount_; }
  // The 480-byte roundabout data.
  void* data() { return data_; }
  const void* data() const { return data_; }

 private:
  friend LANDRIX_API bool ReadQmxRecordFile(const std::vector<uint8_t>& bytes, QmxRecord& record,
                                            std::u16string& why);
  int32_t interfaceVersion_ = 0;
  uint32_t armCount_ = 0;
  alignas(8) unsigned char data_[kQmxDataBytes] = {};
  std::vector<uint64_t> arms_;      // the arms' bytes, eight-byte aligned
  std::deque<std::u16string> texts_;  // the texts the strings point to
};

// Reads a record file into `record`; false naming the reason in `why` (and
// the record left empty) for a file over 1 MiB, too short, of another magic
// or format, of more than 16 arms, with a text outside the text area or at
// an odd offset, an inline text without its zero, or a length above its
// string's capacity.
LANDRIX_API bool ReadQmxRecordFile(const std::vector<uint8_t>& bytes, QmxRecord& record, std::u16string& why);
// The file of a roundabout's data (480 bytes as the import takes it, with
// sound strings and at most 16 arms) announcing the interface version.
LANDRIX_API std::vector<uint8_t> WriteQmxRecordFile(int32_t interfaceVersion, const void* roundaboutData);

}  // namespace landrix
