// Typed reads from a raw byte stream. The input is
//   data version (int32) | piece size (byte) | distance scale (byte) |
//   count of operations (byte) | the operations (a byte each) | the stream,
// and the stream's bytes reach the reader in pieces of the chosen size, so
// that every value also straddles a refill. Each operation byte chooses a
// primitive (and, in its high bits, a capacity); all of them run, also after
// the stream failed, when they must read nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Stream.h"
#include "fuzz/FuzzSupport.h"
#include "CorvaldCadEntity.h"

namespace {

constexpr char kSource[] = "FuzzStream";

using Operation = std::function<void(ReadStreamDetails*, uint8_t high)>;

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadLongFromStream(r, u"Long", &v); },
      [](ReadStreamDetails* r, uint8_t) { int16_t v = 0; ReadShortFromStream(r, u"Short", &v); },
      [](ReadStreamDetails* r, uint8_t) { int16_t v = 0; ReadLongAsShortFromStream(r, u"Short", &v); },
      [](ReadStreamDetails* r, uint8_t) { uint8_t v = 0; ReadByteFromStream(r, u"Byte", &v); },
      [](ReadStreamDetails* r, uint8_t) { bool v = false; ReadBoolFromStream(r, u"Bool", &v); },
      [](ReadStreamDetails* r, uint8_t) { float v = 0; ReadFloatFromStream(r, u"Float", &v); },
      [](ReadStreamDetails* r, uint8_t) { double v = 0; ReadDoubleFromStream(r, u"Double", &v); },
      [](ReadStreamDetails* r, uint8_t) { double v = 0; ReadDistanceFromStream(r, u"Distance", &v); },
      [](ReadStreamDetails* r, uint8_t) { sPoint v{}; ReadPointFromStream(r, u"Point", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadColourFromStream(r, u"RGB", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadAngleFromStream(r, u"Angle", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadLengthFromStream(r, u"Length", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadSpeedFromStream(r, u"Speed", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadFactorFromStream(r, u"Factor", &v); },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadPercentFromStream(r, u"Percent", &v); },
      [](ReadStreamDetails* r, uint8_t high) {
        std::vector<char16_t> text(static_cast<size_t>(high) + 1);
        ReadStringFromStream(r, u"Text", text.data(), static_cast<int32_t>(text.size()));
      },
      [](ReadStreamDetails* r, uint8_t) {
        sChar* text = nullptr;
        ReadSCharFromStream(r, u"Text", &text);
        CopyTosChar(kSource, __LINE__, &text, nullptr);
      },
      [](ReadStreamDetails* r, uint8_t high) {
        std::vector<uint8_t> bytes(static_cast<size_t>(high) * 9);
        ReadBytesFromStream(r, bytes.data(), static_cast<int32_t>(bytes.size()));
      },
      [](ReadStreamDetails* r, uint8_t) { CADObjectIdentifier v{}; ReadCADObjectIDFromStream(r, u"ID", &v); },
      [](ReadStreamDetails* r, uint8_t) { CADObjectIdentifier v{}; ReadTypedCADObjectIDFromStream(r, u"ID", &v); },
      [](ReadStreamDetails* r, uint8_t) {
        CADObjectIdentifier v{};
        ReadMicroStationCADObjectIDFromStream(r, u"ID", &v);
      },
      [](ReadStreamDetails* r, uint8_t high) {
        std::vector<int32_t> list(static_cast<size_t>(high) + 1);
        ReadLongListFromStream(r, u"List", list.data(), static_cast<int32_t>(list.size()));
      },
      [](ReadStreamDetails* r, uint8_t) { int32_t v = 0; ReadDataUnitsFromStream(r, u"DataUnits", &v); },
  };
  return operations;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  fuzz_support::InputBytes input(data, size);
  ReadStreamDetails reader;
  reader.DataVersion = input.Long();
  const size_t piece = 1 + input.Byte() % 64;
  reader.DistanceScale = input.Byte() / 16.0;
  std::vector<uint8_t> operations(input.Byte());
  for (uint8_t& operation : operations) operation = input.Byte();
  fuzz_support::PieceFeed feed(&reader, input.Rest(), input.RestSize(), piece);
  const std::vector<Operation>& table = Operations();
  for (uint8_t operation : operations) {
    const size_t which = operation % table.size();
    table[which](&reader, static_cast<uint8_t>(operation / table.size()));
  }
  return 0;
}
