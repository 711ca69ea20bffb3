// The typed streams: 20 MB of mixed values (int32, double, strings and
// polylines) through the buffer writer and back through a 30,720-byte refill
// (target: at least 100 MB/s each way), and a stream read of a JSON object
// of 1,000 members, whose members are looked up one by one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db/DB_CommonRecords.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "EngineRun.h"

namespace {

constexpr uint32_t kChunkBytes = 30720;
constexpr size_t kTotalBytes = 20u * 1024 * 1024;

// The chunks a data file collects.
std::vector<std::vector<uint8_t>>* chunks = nullptr;
int32_t CollectChunk(WriteStreamDetails* writer, int32_t count) {
  chunks->emplace_back(writer->BufferStart, writer->BufferStart + count);
  return 1;
}

// One record of mixed values.
struct Record {
  sPLine line;
  Record() {
    for (int32_t i = 0; i < 8; ++i) {
      sPLineVertex* v = NewsPLineVertex(&line, __FILE__, __LINE__);
      v->x = 1000.0 + i * 2.5;
      v->y = -250.0 + i;
      v->z = i;
      v->Bulge = i % 3 == 0 ? 0.414214 : 0.0;
    }
  }
  ~Record() { sPLine::Drop(&line); }
};

void WriteRecord(WriteStreamDetails* writer, const Record& record, int32_t n) {
  WriteLongToStream(writer, u"ID", n);
  WriteLongToStream(writer, u"Flags", n & 0xFF);
  WriteLongToStream(writer, u"Type", 1100);
  WriteLongToStream(writer, u"Width", 2400000);
  WriteDoubleToStream(writer, u"Angle", 1.5707963);
  WriteDoubleToStream(writer, u"Scale", 1.0);
  WriteDistanceToStream(writer, u"Offset", 0.25 * n);
  WriteDoubleToStream(writer, u"Level", 12.5);
  WriteStringToStream(writer, u"Name", u"Parking row on the north side & apron");
  WritePLineToStream(writer, u"Outline", &record.line, false);
}

struct ReadBack {
  sPLine line;
  char16_t name[256];
};

void ReadRecord(ReadStreamDetails* reader, ReadBack* back) {
  int32_t l = 0;
  double d = 0;
  ReadLongFromStream(reader, u"ID", &l);
  ReadLongFromStream(reader, u"Flags", &l);
  ReadLongFromStream(reader, u"Type", &l);
  ReadLongFromStream(reader, u"Width", &l);
  ReadDoubleFromStream(reader, u"Angle", &d);
  ReadDoubleFromStream(reader, u"Scale", &d);
  ReadDistanceFromStream(reader, u"Offset", &d);
  ReadDoubleFromStream(reader, u"Level", &d);
  ReadStringFromStream(reader, u"Name", back->name, 256);
  DropsPLineVertexList(&back->line);
  ReadPLineFromStream(reader, u"Outline", &back->line);
}

// Writes records until the stream holds at least 20 MB; the record count.
int32_t WriteAll(WriteStreamDetails* writer, const Record& record) {
  int32_t n = 0;
  while (static_cast<size_t>(writer->ByteCount) < kTotalBytes) WriteRecord(writer, record, n++);
  return n;
}

void BM_BufferWriteMixedValues(benchmark::State& state) {
  testing_support::EngineRun engine;
  Record record;
  std::vector<std::vector<uint8_t>> collected;
  chunks = &collected;
  int64_t bytes = 0;
  for (auto _ : state) {
    collected.clear();
    collected.reserve(kTotalBytes / kChunkBytes + 2);
    WriteStreamDetails writer;
    InitWriteStreamToBuffer(&writer, kChunkBytes, 1, CollectChunk);
    WriteAll(&writer, record);
    bytes += writer.ByteCount;
    FreeWriteStreamToBuffer(&writer);
    benchmark::DoNotOptimize(collected.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BufferWriteMixedValues)->Unit(benchmark::kMillisecond);

// Refills the reader from the collected chunks, one chunk at a time.
size_t nextChunk = 0;
int32_t RefillFromChunks(ReadStreamDetails* reader) {
  if (nextChunk >= chunks->size()) return -1;
  const std::vector<uint8_t>& chunk = (*chunks)[nextChunk++];
  reader->BufferStart = chunk.data();
  reader->BufferEnd = chunk.data() + chunk.size();
  return 1;
}

void BM_BufferReadMixedValues(benchmark::State& state) {
  testing_support::EngineRun engine;
  Record record;
  std::vector<std::vector<uint8_t>> collected;
  chunks = &collected;
  WriteStreamDetails writer;
  InitWriteStreamToBuffer(&writer, kChunkBytes, 1, CollectChunk);
  const int32_t records = WriteAll(&writer, record);
  FreeWriteStreamToBuffer(&writer);
  ReadBack back{};
  int64_t bytes = 0;
  for (auto _ : state) {
    nextChunk = 0;
    ReadStreamDetails reader;
    reader.Status = 1;
    reader.DataVersion = kCurrentDataVersion;
    reader.Refill = RefillFromChunks;
    for (int32_t i = 0; i < records; ++i) ReadRecord(&reader, &back);
    if (reader.Status != 1) state.SkipWithError("the read failed");
    bytes += reader.ByteCount;
  }
  sPLine::Drop(&back.line);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BufferReadMixedValues)->Unit(benchmark::kMillisecond);

// A JSON object of 1,000 members read by key, each once, in the order
// written.
void BM_JsonObjectRead1000Members(benchmark::State& state) {
  testing_support::EngineRun engine;
  WriteStreamDetails writer;
  InitWriteStreamToBuffer(&writer, 0, 1, nullptr);
  SetWriteStreamToJson(&writer, kUnitSystemMetricKmh);
  std::vector<std::u16string> keys;
  for (int32_t i = 0; i < 1000; ++i) {
    const std::string key = "Member" + std::to_string(i);
    keys.emplace_back(key.begin(), key.end());
    WriteLongToStream(&writer, keys.back().c_str(), i);
  }
  ReadStreamDetails reader;
  reader.Document = writer.Document;
  for (auto _ : state) {
    SetReadStreamToJson(&reader);  // back at the root, every key unread
    int64_t sum = 0;
    for (const std::u16string& key : keys) {
      int32_t value = 0;
      ReadLongFromStream(&reader, key.c_str(), &value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  FreeWriteStreamToBuffer(&writer);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_JsonObjectRead1000Members)->Unit(benchmark::kMicrosecond);

}  // namespace
