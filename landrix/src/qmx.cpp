// Model-exchange record files: the reader beside the writer.
#include "landrix/qmx.h"

#include <bit>
#include <cstring>

namespace landrix {

namespace {

static_assert(std::endian::native == std::endian::little, "records are laid out as the file holds them");

// Where the wide strings lie in the details and in an arm.
constexpr size_t kDetailsTexts[] = {0, 32, 64, 96, 128, 160};
constexpr size_t kArmTexts[] = {0, 40};
// A string takes 32 bytes: 16 for the text or a pointer to it, then the length at 16 and the
// capacity at 24. A capacity below 8 means the text lies inline, up to seven units and a zero.
constexpr size_t kInlineCapacity = 8;

// Copied with memcpy because `at` need not be aligned for a 64-bit read.
uint64_t Word(const unsigned char* at) {
  uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint32_t Word32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

bool ReadQmxRecordFile(const std::vector<uint8_t>& bytes, QmxRecord& record, std::u16string& why) {
  // The record is emptied first, so a refusal leaves nothing of an earlier one. Version and arm
  // count are filled in only after the last check, which is why `refuse` need not reset them.
  record.interfaceVersion_ = 0;
  record.armCount_ = 0;
  std::memset(record.data_, 0, sizeof record.data_);
  record.arms_.clear();
  record.texts_.clear();
  auto refuse = [&](const char16_t* reason) {
    why = reason;
    record.arms_.clear();
    record.texts_.clear();
    std::memset(record.data_, 0, sizeof record.data_);
    return false;
  };
  if (bytes.size() > kQmxMaxFileBytes) return refuse(u"the file is larger than 1 MiB");
  // Covers the head and the details, so the reads of the head fields below stay in bounds.
  if (bytes.size() < kQmxFileHead + kQmxDetailsBytes) return refuse(u"the file is too short");
  if (std::memcmp(bytes.data(), "QMXR", 4) != 0) return refuse(u"the file is not a record file");
  if (Word32(bytes.data() + 4) != kQmxFormat) return refuse(u"the file is of another format");
  const uint32_t arms = Word32(bytes.data() + 12);
  // Bounds the count before it is multiplied into sizes and offsets.
  if (arms > kQmxMaxArms) return refuse(u"the file holds more than 16 arms");
  const size_t textsStart = kQmxFileHead + kQmxDetailsBytes + arms * kQmxArmBytes;
  if (bytes.size() < textsStart) return refuse(u"the file is too short");

  std::memcpy(record.data_, bytes.data() + kQmxFileHead, kQmxDetailsBytes);
  // Held as 64-bit words so that the arms, which contain pointers, are suitably aligned.
  record.arms_.assign(arms * kQmxArmBytes / sizeof(uint64_t), 0);
  auto* armBytes = reinterpret_cast<unsigned char*>(record.arms_.data());
  if (arms) std::memcpy(armBytes, bytes.data() + kQmxFileHead + kQmxDetailsBytes, arms * kQmxArmBytes);

  // Each string: in bounds, and its text copied where the pointer will lead.
  auto fix = [&](unsigned char* text) -> const char16_t* {
    // With length <= capacity and capacity < 8, the length is at most 7, so `held[length]` stays
    // inside the array.
    const uint64_t length = Word(text + 16), capacity = Word(text + 24);
    if (length > capacity) return u"a text is longer than its capacity";
    if (capacity < kInlineCapacity) {
      char16_t held[kInlineCapacity];
      std::memcpy(held, text, sizeof held);
      return held[length] == 0 ? nullptr : u"an inline text lacks its zero";
    }
    const uint64_t offset = Word(text);
    if (offset % 2 != 0) return u"a text lies at an odd offset";
    // The offset is tested before the subtraction, which would otherwise wrap, and the room is
    // halved instead of the length doubled, which could overflow. In a file of 1000 bytes, offset
    // 990 leaves room for five units; a length of six is refused.
    if (offset < textsStart || offset > bytes.size() || length > (bytes.size() - offset) / 2)
      return u"a text lies outside the text area";
    // The record will point into this copy, so `texts_` must not move its strings when more are
    // added.
    std::u16string& copy = record.texts_.emplace_back(static_cast<size_t>(length), u'\0');
    std::memcpy(copy.data(), bytes.data() + offset, static_cast<size_t>(length) * 2);
    const char16_t* pointer = copy.c_str();
    // The file's offset gives way to a real address, and the unused rest of the 16 bytes is
    // cleared.
    std::memcpy(text, &pointer, sizeof pointer);
    std::memset(text + sizeof pointer, 0, 16 - sizeof pointer);
    return nullptr;
  };
  for (size_t at : kDetailsTexts)
    if (const char16_t* fault = fix(record.data_ + at)) return refuse(fault);
  for (uint32_t i = 0; i < arms; ++i)
    for (size_t at : kArmTexts)
      if (const char16_t* fault = fix(armBytes + i * kQmxArmBytes + at)) return refuse(fault);

  unsigned char* first = arms ? armBytes : nullptr;
  unsigned char* last = arms ? armBytes + arms * kQmxArmBytes : nullptr;
  // Behind the details go three pointers: the start of the arms and their end twice. All are null
  // without arms.
  std::memcpy(record.data_ + kQmxDetailsBytes, &first, sizeof first);
  std::memcpy(record.data_ + kQmxDetailsBytes + 8, &last, sizeof last);
  std::memcpy(record.data_ + kQmxDetailsBytes + 16, &last, sizeof last);
  std::memcpy(&record.interfaceVersion_, bytes.data() + 8, sizeof record.interfaceVersion_);
  record.armCount_ = arms;
  return true;
}

// `roundaboutData` must be readable through the first two arm pointers behind the details. Those
// pointers are not written; the arm count in the head replaces them.
std::vector<uint8_t> WriteQmxRecordFile(int32_t interfaceVersion, const void* roundaboutData) {
  const auto* data = static_cast<const unsigned char*>(roundaboutData);
  const unsigned char* first = nullptr;
  const unsigned char* last = nullptr;
  std::memcpy(&first, data + kQmxDetailsBytes, sizeof first);
  std::memcpy(&last, data + kQmxDetailsBytes + 8, sizeof last);
  const size_t arms = first && last > first ? static_cast<size_t>(last - first) / kQmxArmBytes : 0;
  std::vector<uint8_t> file(kQmxFileHead + kQmxDetailsBytes + arms * kQmxArmBytes);
  std::memcpy(file.data(), "QMXR", 4);
  std::memcpy(file.data() + 4, &kQmxFormat, 4);
  std::memcpy(file.data() + 8, &interfaceVersion, 4);
  const auto count = static_cast<uint32_t>(arms);
  std::memcpy(file.data() + 12, &count, 4);
  std::memcpy(file.data() + kQmxFileHead, data, kQmxDetailsBytes);
  if (arms) std::memcpy(file.data() + kQmxFileHead + kQmxDetailsBytes, first, arms * kQmxArmBytes);
  // Texts held through a pointer go after the records, each with a zero;
  // the string keeps the text's offset in its pointer's place.
  auto put = [&](size_t at) {
    unsigned char* text = file.data() + at;
    const uint64_t length = Word(text + 16), capacity = Word(text + 24);
    // Inline text was already copied with its record.
    if (capacity < kInlineCapacity) return;
    const char16_t* pointer = nullptr;
    std::memcpy(&pointer, text, sizeof pointer);
    const uint64_t offset = file.size();
    // Makes room for the text and its zero; the fill supplies the zero, also when the text is
    // empty or has no pointer. Three units take eight bytes, always an even number, as the reader
    // refuses odd offsets.
    file.resize(file.size() + static_cast<size_t>(length + 1) * 2, 0);
    text = file.data() + at;  // the file grew
    if (pointer && length) std::memcpy(file.data() + offset, pointer, static_cast<size_t>(length) * 2);
    std::memcpy(text, &offset, sizeof offset);
  };
  for (size_t at : kDetailsTexts) put(kQmxFileHead + at);
  for (size_t i = 0; i < arms; ++i)
    for (size_t at : kArmTexts) put(kQmxFileHead + kQmxDetailsBytes + i * kQmxArmBytes + at);
  return file;
}

}  // namespace landrix
