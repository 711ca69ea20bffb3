// orv::Dom: values, conversions, members and elements, equality.
#include "db/DB_JsonDom.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace orv {

namespace {

// Integers of any width are read like strtoll: leading blanks skipped, what
// follows the number ignored, out-of-range values saturated (sscanf's %lld
// leaves those undefined).
bool TextToInt(const char* text, int64_t* out) {
  // strtoll leaves end at text when it finds no digits, and that is the one failure here: "  42px"
  // reads as 42, while "px" fails and leaves out untouched. The base is fixed at 10, so "0x10"
  // reads as 0.
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return false;
  *out = static_cast<int64_t>(value);
  return true;
}

bool TextToDouble(const char* text, double* out) {
  char* end = nullptr;
  // Besides plain decimals strtod takes exponents, hexadecimal floats, "inf" and "nan", and it
  // expects the decimal separator of the current C locale.
  const double value = std::strtod(text, &end);
  if (end == text) return false;
  *out = value;
  return true;
}

// Truncation toward zero that stays defined for every double: NaN gives the
// default, values beyond the int64 range give its ends.
int64_t SaturatedInt(double value, int64_t def) {
  if (std::isnan(value)) return def;
  // 2^63 is exact as a double while the largest int64 is not, so the upper test is >= against
  // 2^63. The lower end, -2^63, is itself a valid int64 and goes through the cast.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (value >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (value < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Formats into a stack buffer and repeats on the heap only when snprintf reports a longer text. An
// int64 needs at most 20 characters, but "%.17f" of 1e300 needs 319. The format has to match the
// type of the value, which is not checked here.
std::string Printed(const char* format, auto value) {
  char small[64];
  const int length = std::snprintf(small, sizeof small, format, value);
  if (length < 0) return std::string();
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, static_cast<size_t>(length));
  // The extra character holds the NUL that the second snprintf writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

// Copies the bytes out instead of casting the pointer, which keeps the access within the aliasing
// rules. The caller must have looked at the tag first, because nothing ties T to the stored kind.
template <typename T>
T Dom::load() const noexcept {
  T value;
  std::memcpy(&value, bytes_, sizeof(T));
  return value;
}

// Writes from byte 0 upward. The types stored here take 8 bytes, so the tag in byte 15 is
// untouched and has to be set separately.
template <typename T>
void Dom::store(T value) noexcept {
  std::memcpy(bytes_, &value, sizeof(T));
}

// ---------------------------------------------------------------------------
// Construction, assignment, release

Dom::Dom() noexcept {
  std::memset(bytes_, 0, sizeof bytes_);
  // The zeroed tag byte alone would read as kShortString, so null has to be set explicitly.
  setInternalType(kNull);
}

Dom::Dom(bool value) noexcept : Dom() {
  bytes_[0] = value ? 1 : 0;
  setInternalType(kBool);
}

Dom::Dom(long long value) noexcept : Dom() {
  store<int64_t>(static_cast<int64_t>(value));
  setInternalType(kInt);
}

Dom::Dom(int value) noexcept : Dom(static_cast<long long>(value)) {}
Dom::Dom(long value) noexcept : Dom(static_cast<long long>(value)) {}
Dom::Dom(unsigned int value) noexcept : Dom(static_cast<long long>(value)) {}
Dom::Dom(unsigned long value) noexcept : Dom(static_cast<long long>(value)) {}
// The value is reinterpreted, not clamped: 18446744073709551615 is stored as the integer -1.
Dom::Dom(unsigned long long value) noexcept : Dom(static_cast<long long>(value)) {}

Dom::Dom(double value) noexcept : Dom() {
  store<double>(value);
  setInternalType(kDouble);
}

Dom::Dom(float value) noexcept : Dom(static_cast<double>(value)) {}

Dom::Dom(const char* text) : Dom() {
  if (text) {
    setText(text, std::strlen(text));
  } else {
    // A string kind with no buffer. text() gives an empty text for it, and the copy constructor
    // keeps the pointer null.
    store<char*>(nullptr);
    setInternalType(kString);
  }
}

Dom::Dom(const std::string& text) : Dom() { setText(text.c_str(), std::strlen(text.c_str())); }

// Delegating to Dom() means the destructor runs if an allocation below throws. Until then the tag
// is still kNull, so nothing is released by mistake; that is why each pointer is stored before its
// tag is set. Copying a container copies its elements through this constructor again, one level of
// recursion per nesting level.
Dom::Dom(const Dom& other) : Dom() {
  switch (other.tag()) {
    case kString: {
      const char* source = other.load<const char*>();
      if (source) {
        setText(source, std::strlen(source));
      } else {
        store<char*>(nullptr);
        setInternalType(kString);
      }
      break;
    }
    case kObject:
      store<Members*>(other.membersPointer() ? new Members(*other.membersPointer()) : nullptr);
      setInternalType(kObject);
      break;
    case kArray:
      store<Elements*>(other.elementsPointer() ? new Elements(*other.elementsPointer()) : nullptr);
      setInternalType(kArray);
      break;
    default:  // the value area holds the whole value
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      break;
  }
}

// Takes over the raw bytes, and with them any heap pointer, so other must be reset to null or both
// destructors would release the same buffer. Being noexcept, it lets a growing vector move its
// elements instead of copying them deeply.
Dom::Dom(Dom&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  std::memset(other.bytes_, 0, sizeof other.bytes_);
  other.setInternalType(kNull);
}

Dom& Dom::operator=(const Dom& other) {
  if (this == &other) return *this;
  // The copy is complete before anything of this value is given up, so an allocation failure
  // leaves it unchanged, and other may be a member or element inside this very value. The old
  // content leaves with the local copy.
  Dom copy(other);
  std::swap(bytes_, copy.bytes_);
  return *this;
}

Dom& Dom::operator=(Dom&& other) noexcept {
  // The previous content of this value now sits in other and lives until other is destroyed or
  // reassigned.
  std::swap(bytes_, other.bytes_);
  return *this;
}

Dom::~Dom() { clear(); }

// Releases what the tag says is owned and leaves a null value, so a second call does nothing.
// Deleting a container destroys the values in it, which brings each of them back here through its
// destructor.
void Dom::clear() noexcept {
  switch (tag()) {
    case kString:
      delete[] load<char*>();
      break;
    case kObject:
      delete membersPointer();
      break;
    case kArray:
      delete elementsPointer();
      break;
    default:
      break;
  }
  std::memset(bytes_, 0, sizeof bytes_);
  setInternalType(kNull);
}

// The text must not lie in this value's own storage, because clear() releases or zeroes that
// storage before the copy. Length excludes the NUL; up to 15 bytes stay in place, and 16 or more
// go to a heap buffer of length + 1.
void Dom::setText(const char* text, size_t length) {
  clear();
  if (length < sizeof bytes_) {
    // In place; byte 15 is the tag 0, which ends a text of 15 bytes.
    std::memcpy(bytes_, text, length);
    // clear() zeroed the whole area, so a text shorter than 15 bytes is already followed by a NUL.
    setInternalType(kShortString);
    return;
  }
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  store<char*>(copy);
  setInternalType(kString);
}

const char* Dom::text() const noexcept {
  if (tag() == kShortString) return reinterpret_cast<const char*>(bytes_);
  if (tag() == kString) {
    const char* heap = load<const char*>();
    return heap ? heap : "";
  }
  return "";
}

// ---------------------------------------------------------------------------
// Kind and conversions

std::string_view Dom::textView() const noexcept { return text(); }

Dom::DomType Dom::type() const noexcept { return tag() == kShortString ? kString : tag(); }

bool Dom::asBool(bool def) const {
  switch (tag()) {
    case kBool:
      return bytes_[0] != 0;
    case kInt:
      return load<int64_t>() != 0;
    case kDouble: {
      const double value = load<double>();
      // NaN is tested separately because it differs from 0.0 and would otherwise count as true.
      return value != 0.0 && !std::isnan(value);
    }
    case kShortString:
      // Only the exact text "false" gives false, so "0" and "no" are true. The heap case below
      // needs no such test, since "false" has 5 bytes and is stored in place.
      return std::strcmp(text(), "false") != 0;
    case kString: {
      const char* heap = load<const char*>();
      return heap && *heap;
    }
    default:
      return def;
  }
}

int64_t Dom::asInt(int64_t def) const {
  switch (tag()) {
    case kBool:
      return bytes_[0] ? 1 : 0;
    case kInt:
      return load<int64_t>();
    case kDouble:
      return SaturatedInt(load<double>(), def);
    case kShortString:
    case kString: {
      int64_t value = def;
      return TextToInt(text(), &value) ? value : def;
    }
    default:
      return def;
  }
}

double Dom::asDouble(double def) const {
  switch (tag()) {
    case kBool:
      return bytes_[0] ? 1.0 : 0.0;
    case kInt:
      return static_cast<double>(load<int64_t>());
    case kDouble:
      return load<double>();
    case kShortString:
    case kString: {
      double value = def;
      return TextToDouble(text(), &value) ? value : def;
    }
    default:
      return def;
  }
}

float Dom::asFloat(float def) const {
  const double value = asDouble(static_cast<double>(def));
  // Beyond the float range the narrowing gives the infinity of that sign.
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string Dom::asString(const std::string& def) const {
  switch (tag()) {
    case kBool:
      return bytes_[0] ? "true" : "false";
    case kInt:
      return Printed("%lld", static_cast<long long>(load<int64_t>()));
    case kDouble:
      // Fixed notation with 17 decimals, never an exponent: 1.5 gives "1.50000000000000000".
      return Printed("%.17f", load<double>());
    case kShortString:
    case kString:
      return text();
    case kObject: {
      // An object converts through a single member looked up under a fixed key. That member may be
      // an object too, in which case the lookup repeats one level down.
      const Dom* unnamed = find("");
      return unnamed ? unnamed->asString(def) : def;
    }
    default:
      return def;
  }
}

// ---------------------------------------------------------------------------
// Members and elements

bool Dom::has(const char* key) const { return find(key ? std::string_view(key) : std::string_view()) != nullptr; }
bool Dom::has(const std::string& key) const { return find(key) != nullptr; }

const Dom* Dom::find(std::string_view key) const noexcept {
  if (tag() != kObject || !membersPointer()) return nullptr;
  for (const Member& member : *membersPointer()) {
    // The sizes are compared first, so memcmp never reads past the shorter key and a key that is
    // only a prefix does not match.
    if (member.first.size() == key.size() && std::memcmp(member.first.data(), key.data(), key.size()) == 0)
      return &member.second;
  }
  return nullptr;
}

Dom* Dom::find(std::string_view key) noexcept {
  return const_cast<Dom*>(static_cast<const Dom*>(this)->find(key));
}

// Converting first releases a value of any other kind, so the key must not view text owned by this
// value. An existing member is reused, so this path adds no duplicate keys. The returned reference
// holds until the member vector grows or shrinks.
Dom& Dom::memberOrNew(std::string_view key) {
  toObject();
  if (Dom* member = find(key)) return *member;
  Members& members = objects();
  members.emplace_back(std::string(key), Dom());
  return members.back().second;
}

Dom& Dom::operator[](const char* key) { return memberOrNew(key ? std::string_view(key) : std::string_view()); }
Dom& Dom::operator[](const std::string& key) { return memberOrNew(key); }

const Dom& Dom::operator[](const char* key) const {
  const Dom* member = find(key ? std::string_view(key) : std::string_view());
  return member ? *member : Null();
}

const Dom& Dom::operator[](const std::string& key) const {
  const Dom* member = find(key);
  return member ? *member : Null();
}

Dom& Dom::operator[](size_t index) {
  // With the largest size_t, index + 1 would wrap to 0, the resize would be skipped and the access
  // would run outside the vector.
  if (index == std::numeric_limits<size_t>::max()) throw std::length_error("orv::Dom index");
  Elements& elements = array();
  // Index 4 on an array of 2 adds three nulls. Growth can relocate the elements, which invalidates
  // earlier references to them.
  if (elements.size() < index + 1) elements.resize(index + 1);
  return elements[index];
}

const Dom& Dom::operator[](size_t index) const {
  if (tag() != kArray || !elementsPointer() || index >= elementsPointer()->size()) return Null();
  return (*elementsPointer())[index];
}

Dom& Dom::append() {
  Elements& elements = array();
  elements.emplace_back();
  return elements.back();
}

// The value is taken by copy or move before array() runs, so appending a value to itself works
// even when the conversion to an array releases the old content.
Dom& Dom::append(Dom value) {
  Elements& elements = array();
  elements.push_back(std::move(value));
  return elements.back();
}

bool Dom::removeKey(std::string_view key) {
  // The conversion happens even when there is nothing to remove: a number asked to drop a key
  // becomes an empty object and the call returns false.
  toObject();
  Members* members = membersPointer();
  if (!members) return false;
  for (auto it = members->begin(); it != members->end(); ++it) {
    if (it->first == key) {
      members->erase(it);
      return true;
    }
  }
  return false;
}

bool Dom::remove(const char* key) { return removeKey(key ? std::string_view(key) : std::string_view()); }
bool Dom::remove(const std::string& key) { return removeKey(key); }

bool Dom::remove(size_t index) {
  if (tag() == kArray && elementsPointer() && index < elementsPointer()->size()) {
    // erase shifts the later elements down by move assignment, which swaps here. Removing the
    // first of A, B, C gives B, A, C, then B, C, A, and the last slot is destroyed. Parent links
    // are not swapped, so they stay with their positions.
    elementsPointer()->erase(elementsPointer()->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  if (tag() == kObject && membersPointer() && index < membersPointer()->size()) {
    membersPointer()->erase(membersPointer()->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  return false;
}

size_t Dom::size() const noexcept {
  if (tag() == kObject) return membersPointer() ? membersPointer()->size() : 0;
  if (tag() == kArray) return elementsPointer() ? elementsPointer()->size() : 0;
  return 0;
}

Dom::Elements& Dom::array() {
  toArray();
  // toArray() leaves the pointer null for a new array, so the vector is made here on first
  // writable access.
  if (!elementsPointer()) store<Elements*>(new Elements());
  return *elementsPointer();
}

const Dom::Elements& Dom::array() const {
  // A const value can't be converted, so any other kind, and an array without a vector, share this
  // one empty list.
  static const Elements empty;
  return tag() == kArray && elementsPointer() ? *elementsPointer() : empty;
}

Dom::Members& Dom::objects() {
  toObject();
  if (!membersPointer()) store<Members*>(new Members());
  return *membersPointer();
}

const Dom::Members& Dom::objects() const {
  static const Members empty;
  return tag() == kObject && membersPointer() ? *membersPointer() : empty;
}

Dom& Dom::toArray() {
  if (tag() != kArray) {
    // clear() must come before the new tag, since it uses the old tag to decide how to release the
    // content.
    clear();
    setInternalType(kArray);  // a null vector is an empty array
  }
  return *this;
}

Dom& Dom::toObject() {
  if (tag() != kObject) {
    clear();
    setInternalType(kObject);
  }
  return *this;
}

// ---------------------------------------------------------------------------
// Shared constants

const Dom& Dom::Null() {
  // Const lookups return this object for whatever they don't find, so a caller can test for
  // absence by address as well as by kind.
  static const Dom value;
  return value;
}

const Dom& Dom::True() {
  static const Dom value(true);
  return value;
}

const Dom& Dom::False() {
  static const Dom value(false);
  return value;
}

const Dom& Dom::Array() {
  // The lambda is needed because no constructor makes an empty array directly.
  static const Dom value = [] {
    Dom made;
    made.toArray();
    return made;
  }();
  return value;
}

const Dom& Dom::Object() {
  static const Dom value = [] {
    Dom made;
    made.toObject();
    return made;
  }();
  return value;
}

// ---------------------------------------------------------------------------
// Equality

namespace {

// A number against a text: equal when the text reads as that number.
bool NumberEqualsText(double number, const Dom& text) {
  // NaN as the default marks a text without a number. Trailing characters are ignored, so "12 mm"
  // equals 12, and a text reading as NaN equals nothing.
  const double read = text.asDouble(std::numeric_limits<double>::quiet_NaN());
  return !std::isnan(read) && number == read;
}

}  // namespace

bool Dom::operator==(const Dom& other) const {
  // The same object is equal without a deep walk, except when it is itself a NaN double.
  if (this == &other) return !(tag() == kDouble && std::isnan(load<double>()));
  const DomType b = other.tag();
  switch (tag()) {
    case kNull:
      return b == kNull;
    case kBool:
      switch (b) {
        case kBool:
          return bytes_[0] == other.bytes_[0];
        case kInt:
          // The bool counts as exactly 1 or 0, so true equals 1 but not 2.
          return asInt(0) == other.load<int64_t>();
        case kDouble:
          return asDouble(0) == other.load<double>();
        // Only the in-place kind can match, since "true" and "false" are both shorter than 16
        // bytes.
        case kShortString:
          return asString("") == other.text();
        default:
          return false;
      }
    case kInt:
      switch (b) {
        case kBool:
          return load<int64_t>() == other.asInt(0);
        case kInt:
          return load<int64_t>() == other.load<int64_t>();
        case kDouble:
          // The integer is converted to double first, so beyond 2^53 neighbouring integers can
          // equal the same double.
          return asDouble() == other.load<double>();
        case kShortString:
        case kString:
          return NumberEqualsText(asDouble(), other);
        default:
          return false;
      }
    case kDouble:
      switch (b) {
        case kBool:
        case kInt:
        case kDouble:
          return load<double>() == other.asDouble(0);
        case kShortString:
        case kString:
          return NumberEqualsText(load<double>(), other);
        default:
          return false;
      }
    case kShortString:
      switch (b) {
        case kBool:
          return std::strcmp(text(), other.asString("").c_str()) == 0;
        case kInt:
        case kDouble:
          return NumberEqualsText(other.asDouble(), *this);
        // Only texts of the same kind are compared: up to 15 bytes are stored in place and longer
        // ones on the heap, so texts of different kinds differ in length.
        case kShortString:
          return std::strcmp(text(), other.text()) == 0;
        default:
          return false;
      }
    case kString:
      switch (b) {
        case kInt:
        case kDouble:
          return NumberEqualsText(other.asDouble(), *this);
        case kString:
          return std::strcmp(text(), other.text()) == 0;
        default:
          return false;
      }
    case kObject: {
      if (b != kObject) return false;
      const Members& mine = objects();
      const Members& theirs = other.objects();
      if (mine.size() != theirs.size()) return false;
      // Members are compared by position, so the same members in another order make the objects
      // unequal.
      for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].first != theirs[i].first || mine[i].second != theirs[i].second) return false;
      return true;
    }
    case kArray: {
      if (b != kArray) return false;
      const Elements& mine = array();
      const Elements& theirs = other.array();
      if (mine.size() != theirs.size()) return false;
      for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] != theirs[i]) return false;
      return true;
    }
  }
  // Reached only when the tag byte holds none of the listed kinds.
  return false;
}

}  // namespace orv
