#pragma once
// What every fuzz target shares: the engine, started once per process as the
// tests' engine fixture starts it (its known folders under a scratch folder
// of its own, message boxes and the command line answered quietly), and a
// scratch file that an input is written to for the readers that take a path.
#include <cstddef>
#include <cstdint>
#include <string>

struct ReadStreamDetails;
class KvDbDatabase;

namespace fuzz_support {

// Starts the engine on the first call; later calls do nothing. The engine
// shuts down and the scratch folder goes when the process exits.
void StartEngineOnce();

// Writes the bytes to the scratch file of the given name; its path.
std::u16string PutScratchFile(const char* name, const uint8_t* data, size_t size);

// Reads the bytes as a drawing file (DXF or KVXD, told by its contents) into
// the database, with the object enabler's classes registered (once per
// process), as the host opens a drawing holding the system's objects; true
// when it reads.
bool ReadDrawingWithObjectClasses(KvDbDatabase& database, const uint8_t* data, size_t size);

// Makes the bytes the raw buffer of a reader (status 1): its refill hands
// them out a piece of the given size at a time, so that values also straddle
// refills. One feed at a time; it must outlive the reads.
class PieceFeed {
 public:
  PieceFeed(ReadStreamDetails* reader, const uint8_t* data, size_t size, size_t piece);
  ~PieceFeed();
  PieceFeed(const PieceFeed&) = delete;
  PieceFeed& operator=(const PieceFeed&) = delete;

 private:
  static int32_t Refill(ReadStreamDetails* reader);
  static PieceFeed* current_;
  const uint8_t* data_;
  size_t size_;
  size_t piece_;
  size_t at_ = 0;
};

// Reads the fuzzer's input front to back: the records' readers take what
// they need and find zeros at the end.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Long() {
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(value);
  }
  const uint8_t* Rest() const { return data_ + at_; }
  size_t RestSize() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace fuzz_support
