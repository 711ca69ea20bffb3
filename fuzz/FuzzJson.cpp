// JSON text: the push parser alone (checking only), the document reader, the
// values' conversions, and a write-read round trip. What the checking parse
// accepts the document reader accepts too; a document written out parses
// again, and its text, written once more, is the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "db/DB_JsonDom.h"
#include "db/DB_JsonText.h"

namespace {

void Fault(const char* what) {
  std::fprintf(stderr, "FuzzJson: %s\n", what);
  std::abort();
}

bool Parse(orv::Dom& target, std::string_view text) {
  std::unique_ptr<orv::IJsonDeserializer> sink(orv::DomReaderJson::CreateDeserializer(target));
  std::string error;
  return orv::JsonParser::FromBytes(sink.get(), text, &error);
}

std::string Write(const orv::Dom& value, const char* newline, int precision) {
  std::ostringstream out;
  if (!orv::DomWriterJson::ToStream(out, value, {"\t", newline}, precision)) Fault("a document was not written");
  return out.str();
}

// Every value converted every way, and every member looked up by its key.
void Visit(const orv::Dom& value) {
  (void)value.asBool();
  (void)value.asInt(-1);
  (void)value.asDouble(-1.0);
  (void)value.asFloat();
  (void)value.asString();
  if (value.isArray()) {
    for (const orv::Dom& element : value.array()) Visit(element);
  } else if (value.isObject()) {
    for (const orv::Dom::Member& member : value.objects()) {
      if (!value.find(member.first)) Fault("a member is not found by its key");
      Visit(member.second);
    }
  }
}

void RoundTrip(const orv::Dom& document, const char* newline, int precision) {
  const std::string text = Write(document, newline, precision);
  orv::Dom again;
  if (!Parse(again, text)) Fault("a written document does not parse");
  if (Write(again, newline, precision) != text) Fault("a document read back is written differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const bool checked = orv::JsonParser::FromBytes(nullptr, text, &error);
  orv::Dom document;
  const bool read = Parse(document, text);
  if (checked != read) Fault("the checking parse and the document reader disagree");
  if (!read) return 0;
  Visit(document);
  RoundTrip(document, "\r\n", 17);  // as a document prints
  RoundTrip(document, "\r", 6);     // as a data file holds it
  return 0;
}
