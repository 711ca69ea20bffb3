// The libraries of standards of all three kinds -- junction design standards,
// parking layout standards and boarding-bridge libraries -- read from memory
// and written back, for libraries of 10, 100 and 1,000 standards. Each
// library is made once by the engine's own calls (groups in two levels, one
// group for every ten standards, the standards spread over the groups, and
// three users with hashed passwords) and filed as a saved library is; the
// reads take those bytes through the refill of a data file in 30,720-byte
// pieces, and the writes file the library read from them (its passwords
// hashed already, so no key is derived). Only the read or the write is
// timed: the library read is dropped with the timer paused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "EngineRun.h"
#include "LibraryKinds.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_Stream.h"

namespace {

constexpr char kSource[] = "BM_StandardsLibraries";
constexpr uint32_t kPieceBytes = 30720;

void Name(sChar** text, const std::u16string& value) { CopyTosChar(kSource, __LINE__, text, value.c_str()); }
std::u16string Numbered(const char16_t* stem, int32_t n) {
  const std::string digits = std::to_string(n);
  return stem + std::u16string(digits.begin(), digits.end());
}

// One kind of library and how a standard of it is made for the bench.
struct Kind {
  const testing_support::LibraryKind& library;
  const char16_t* fileName;
  void (*NewStandard)(void* file, void* group, int32_t n);
  void* NewFile() const { return library.NewFile(fileName); }
  void* NewGroup(void* file, void* parent, const std::u16string& name) const {
    return library.NewGroup(file, parent, name.c_str());
  }
  LinkedList* Users(void* file) const { return library.Users(file); }
  int32_t Read(ReadStreamDetails* r, void* file) const { return library.Read(r, file); }
  int32_t Write(WriteStreamDetails* w, void* file) const { return library.Write(w, file); }
  void Drop(void* file) const { library.Drop(file); }
};

const Kind kJunctions = {
    testing_support::kJunctionLibrary, u"Junctions", [](void* file, void* group, int32_t n) {
      const int32_t kind = n % 2 ? kStructIdJunctionStandardIntersection : kStructIdJunctionStandardRoundabout;
      JunctionStandard* standard =
          NewJunctionStandard(static_cast<LibraryStandardFile*>(file), kind, group, nullptr, nullptr);
      if (standard) Name(&standard->Name, Numbered(u"Junction standard ", n));
    }};

const Kind kParking = {
    testing_support::kParkingLibrary, u"Parking", [](void* file, void* group, int32_t n) {
      ParkingLayoutStandard* standard =
          NewParkingLayoutStandard(static_cast<ParkingLayoutStandardFile*>(file), group, nullptr, nullptr);
      if (standard) Name(&standard->Name, Numbered(u"Parking standard ", n));
    }};

const Kind kBridges = {
    testing_support::kBridgeLibrary, u"Bridges", [](void* file, void* group, int32_t n) {
      BoardingBridgeDefinition* definition =
          NewBoardingBridgeDefinition(static_cast<BoardingBridgeLibraryFile*>(file), group, nullptr, nullptr);
      if (!definition) return;
      Name(&definition->Name, Numbered(u"Bridge ", n));
      // A rotunda leg, a tunnel and a cab, as a bridge of the apron has.
      for (int32_t leg = 0; leg < 3; ++leg) NewBoardingBridgeLeg(definition);
    }};

// A reader over bytes held in memory, refilled as a data file's reader is.
class MemoryReader {
 public:
  MemoryReader(const std::vector<uint8_t>& bytes) : bytes_(&bytes) {
    current_ = this;
    reader.Status = 1;
    reader.Refill = Refill;
  }
  ~MemoryReader() { current_ = nullptr; }
  MemoryReader(const MemoryReader&) = delete;
  MemoryReader& operator=(const MemoryReader&) = delete;
  ReadStreamDetails reader;

 private:
  static int32_t Refill(ReadStreamDetails* r) {
    MemoryReader* self = current_;
    if (self->position_ >= self->bytes_->size()) return -1;
    const size_t n = std::min<size_t>(kPieceBytes, self->bytes_->size() - self->position_);
    r->BufferStart = self->bytes_->data() + self->position_;
    r->BufferEnd = r->BufferStart + n;
    self->position_ += n;
    return 1;
  }
  static inline MemoryReader* current_ = nullptr;
  const std::vector<uint8_t>* bytes_;
  size_t position_ = 0;
};

// A writer into memory: every flush appended to the bytes.
class MemoryWriter {
 public:
  explicit MemoryWriter(std::vector<uint8_t>* bytes) {
    bytes_ = bytes;
    bytes_->clear();
    InitWriteStreamToBuffer(&writer, kPieceBytes, 1, Flush);
  }
  // Flushes what is left; the writer's status.
  int32_t Finish() {
    const int32_t status = writer.Status;
    FreeWriteStreamToBuffer(&writer);
    return status;
  }
  WriteStreamDetails writer;

 private:
  static int32_t Flush(WriteStreamDetails* w, int32_t count) {
    bytes_->insert(bytes_->end(), w->BufferStart, w->BufferStart + count);
    return 1;
  }
  static inline std::vector<uint8_t>* bytes_ = nullptr;
};

std::vector<uint8_t> Written(const Kind& kind, void* file) {
  std::vector<uint8_t> bytes;
  bytes.reserve(1 << 20);
  MemoryWriter out(&bytes);
  const int32_t status = kind.Write(&out.writer, file);
  return out.Finish() == 1 && status == 1 ? bytes : std::vector<uint8_t>{};
}

// A new library of the kind with the bytes read into it; null when the read
// failed.
void* ReadLibrary(const Kind& kind, const std::vector<uint8_t>& bytes) {
  void* file = kind.NewFile();
  MemoryReader in(bytes);
  if (kind.Read(&in.reader, file) == 1) return file;
  kind.Drop(file);
  return nullptr;
}

// The library of `standards` standards, filed: groups in two levels, one
// for every ten standards (half of them in the file, each of the others in
// one of those), the standards dealt out over the groups in turn, and three
// users.
std::vector<uint8_t> LibraryBytes(const Kind& kind, int32_t standards) {
  SetPasswordHashIterations(1000);  // the hashes are made once, for the file
  void* file = kind.NewFile();
  const int32_t groupCount = std::max(2, standards / 10);
  const int32_t topGroups = groupCount / 2;
  std::vector<void*> groups;
  for (int32_t g = 0; g < groupCount; ++g) {
    void* parent = g < topGroups ? nullptr : groups[g % topGroups];
    groups.push_back(kind.NewGroup(file, parent, Numbered(u"Group ", g)));
  }
  for (int32_t n = 0; n < standards; ++n) kind.NewStandard(file, groups[n % groupCount], n);
  for (int32_t u = 0; u < 3; ++u) {
    auto* user = AllocateRecord<User>(kStructIdUser, kSource, __LINE__);
    user->General.ID = 900000 + u;
    Name(&user->General.Name, Numbered(u"Designer ", u));
    Name(&user->Password, Numbered(u"password ", u));
    ScrambleUserPassword(user->Password);
    user->AccessLevel = u == 0 ? 3 : 1;
    user->Header.Parent = file;
    AddToLList(user, kind.Users(file));
  }
  const std::vector<uint8_t> made = Written(kind, file);
  kind.Drop(file);
  SetPasswordHashIterations(0);
  // As the file is once it was read and saved again: the access bits of its
  // items follow its users.
  void* read = made.empty() ? nullptr : ReadLibrary(kind, made);
  if (!read) return {};
  std::vector<uint8_t> bytes = Written(kind, read);
  kind.Drop(read);
  return bytes;
}

void ReadBench(benchmark::State& state, const Kind& kind) {
  testing_support::EngineRun engine;
  const std::vector<uint8_t> bytes = LibraryBytes(kind, static_cast<int32_t>(state.range(0)));
  if (bytes.empty()) {
    state.SkipWithError("not written");
    return;
  }
  for (auto _ : state) {
    void* file = ReadLibrary(kind, bytes);
    if (!file) {
      state.SkipWithError("not read");
      break;
    }
    state.PauseTiming();
    kind.Drop(file);
    state.ResumeTiming();
  }
  state.counters["file bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void WriteBench(benchmark::State& state, const Kind& kind) {
  testing_support::EngineRun engine;
  const std::vector<uint8_t> bytes = LibraryBytes(kind, static_cast<int32_t>(state.range(0)));
  void* file = bytes.empty() ? nullptr : ReadLibrary(kind, bytes);
  // The library read is filed again as it was read.
  if (!file || Written(kind, file) != bytes) {
    state.SkipWithError("not read and written again whole");
    if (file) kind.Drop(file);
    return;
  }
  std::vector<uint8_t> out;
  out.reserve(bytes.size() + kPieceBytes);
  for (auto _ : state) {
    MemoryWriter writer(&out);
    kind.Write(&writer.writer, file);
    if (writer.Finish() != 1) {
      state.SkipWithError("not written");
      break;
    }
  }
  kind.Drop(file);
  state.counters["file bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ReadJunctionStandards(benchmark::State& state) { ReadBench(state, kJunctions); }
void BM_WriteJunctionStandards(benchmark::State& state) { WriteBench(state, kJunctions); }
void BM_ReadParkingStandards(benchmark::State& state) { ReadBench(state, kParking); }
void BM_WriteParkingStandards(benchmark::State& state) { WriteBench(state, kParking); }
void BM_ReadBridgeLibrary(benchmark::State& state) { ReadBench(state, kBridges); }
void BM_WriteBridgeLibrary(benchmark::State& state) { WriteBench(state, kBridges); }

BENCHMARK(BM_ReadJunctionStandards)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteJunctionStandards)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadParkingStandards)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteParkingStandards)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBridgeLibrary)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteBridgeLibrary)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
