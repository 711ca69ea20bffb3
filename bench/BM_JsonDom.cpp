// JSON text into orv::Dom and back: 5 MB of data-file-like JSON (records of
// names, numbers, flags, point lists and nested settings), parsed and written
// with the data-file settings. Target: at least 30 MB/s each way.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "db/DB_JsonDom.h"
#include "db/DB_JsonText.h"

namespace {

const orv::DomWriterJson::Settings kDataFile{"\t", "\r"};

orv::Dom Record(int n) {
  orv::Dom record;
  record["Name"] = orv::Dom("Parking row " + std::to_string(n) + " on the north side");
  record["ObjectType"] = orv::Dom(1100);
  record["DataVersion"] = orv::Dom(190010);
  record["Width"] = orv::Dom(2.4 + n * 0.001);
  record["Angle"] = orv::Dom(90);
  record["Visible"] = orv::Dom(n % 2 == 0);
  record["Note"] = orv::Dom();
  orv::Dom& flags = record["Flags"];
  for (int i = 0; i < 4; ++i) flags.append(orv::Dom(n + i));
  orv::Dom& vertices = record["Vertices"];
  for (int i = 0; i < 6; ++i) {
    orv::Dom& vertex = vertices.append();
    vertex["Point"].append(orv::Dom(1000.0 + n + i * 1.25));
    vertex["Point"].append(orv::Dom(-250.5 + i));
    vertex["Point"].append(orv::Dom(0.0));
    vertex["Bulge"] = orv::Dom(i % 3 == 0 ? 0.414214 : 0.0);
  }
  orv::Dom& style = record["Style"];
  style["Layer"] = orv::Dom("PATHORA-PARKING-BAYS");
  style["Colour"].append(orv::Dom(255));
  style["Colour"].append(orv::Dom(128));
  style["Colour"].append(orv::Dom(0));
  return record;
}

// About 5 MB of text as a data file holds it.
const std::string& Text() {
  static const std::string text = [] {
    orv::Dom doc;
    doc["DataUnits"] = orv::Dom("Metric: Meters,Km/h,Degree");
    orv::Dom& records = doc["Records"];
    std::string written;
    for (int n = 0; written.size() < 5u * 1000 * 1000; n += 500) {
      for (int k = 0; k < 500; ++k) records.append(Record(n + k));
      std::ostringstream out;
      orv::DomWriterJson::ToStream(out, doc, kDataFile, 6);
      written = out.str();
    }
    return written;
  }();
  return text;
}

// Counts what is written and keeps nothing, so that the writer is measured
// rather than the growth of a string.
class CountingBuffer : public std::streambuf {
 public:
  size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++count;
    return traits_type::not_eof(c);
  }
};

void BM_JsonParseIntoDom(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    orv::Dom doc;
    std::string error;
    const bool ok = orv::DomReaderJson::FromString(doc, text.c_str(), &error);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseIntoDom)->Unit(benchmark::kMillisecond);

void BM_JsonWriteFromDom(benchmark::State& state) {
  orv::Dom doc;
  orv::DomReaderJson::FromString(doc, Text().c_str(), nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    orv::DomWriterJson::ToStream(out, doc, kDataFile, 6);
    bytes += buffer.count;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWriteFromDom)->Unit(benchmark::kMillisecond);

}  // namespace
