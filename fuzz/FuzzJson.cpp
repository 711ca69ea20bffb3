// JSON text: the push parser alone (checking only), the document reader, the
// values' conversions, and a write-read round trip. What the checking parse
// accepts the document reader accepts too; a document written out parses
// again, and read back it writes one text from then on.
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

// The text with the sign taken off every number outside the texts that
// prints as zero ("-0.000000" becomes "0.000000").
std::string WithUnsignedZeros(const std::string& text) {
  std::string out;
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inText = false;
      continue;
    }
    if (c == '"') inText = true;
    if (c == '-') {
      size_t end = i + 1;
      while (end < text.size() && (text[end] == '0' || text[end] == '.')) ++end;
      if (end > i + 1 && (end == text.size() || text[end] < '1' || text[end] > '9')) continue;
    }
    out += c;
  }
  return out;
}

// A written document parses again, and read back it writes the same text,
// but for a negative value that printed as zero: that reads back as a zero,
// which is written without its sign.
void RoundTrip(const orv::Dom& document, const char* newline, int precision) {
  const std::string text = Write(document, newline, precision);
  orv::Dom again;
  if (!Parse(again, text)) Fault("a written document does not parse");
  if (Write(again, newline, precision) != WithUnsignedZeros(text)) Fault("a document read back is written differently");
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
