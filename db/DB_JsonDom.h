#pragma once
// orv::Dom: the in-memory JSON document, exported as part of the object
// enabler's public interface and used inside the engine as the document of the
// JSON stream backend and of JSON data files.
//
// A value is one of seven kinds. Objects and arrays own their members and
// elements; texts are owned copies. Texts of up to 15 bytes live in the value
// itself, longer ones on the heap; every operation that makes a text follows
// that rule, so equal texts always have the same representation.
//
// Using the document as a stream backend
// --------------------------------------
// The typed streams walk a document without a stack of their own; the parent
// pointer of a value is their navigation link. The operations they need:
//
//   enter an object      Dom& child = (*node)[key];  child.setParent(node);
//                        node = &child;      (creates a null member when absent)
//   enter an array item  Dom& list = (*node)[key];  list.toArray();
//                        Dom& item = list.append();  item.setParent(node);
//                        node = &item;       (the link is the holder of the
//                        array, so one leave returns to it)
//   leave                node = node->parent();
//   find a member        Dom* m = node->find(key);  (linear, byte comparison,
//                        first match; null when absent or not an object;
//                        never changes the value)
//   k-th element         m->isArray() ? &m->array()[k] : ... ; or the const
//                        (*m)[k], which gives Dom::Null() past the end
//   read a text          m->textView()  (no copy; or asString() for a copy
//                        with the conversions of the other kinds)
//   count                m->size()  (members or elements; 0 for scalars)
//   append a value       m->append(Dom(value))  (turns any non-array, null
//                        included, into an empty array first, so a list
//                        started as a null member becomes [value]; to keep a
//                        scalar as the first element, take it out first:
//                        Dom first = std::move(*m); m->append(std::move(first));)
//   store a value        (*node)[key] = Dom(value)
//
// Links stay valid as long as the navigation nests: a pointer into a
// container is invalidated when that container grows, shrinks or changes
// kind, and moving a value (which a growing vector does) does not carry its
// parent pointer along. Writing only into the current node and its members
// keeps every link on the way back to the root intact.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define ORV_API __attribute__((visibility("default")))

namespace orv {

struct DomLayoutProbe;

class ORV_API Dom {
 public:
  // The stored kind. A short string is stored under tag 0 but reported by
  // type() as kString.
  enum DomType : uint8_t {
    kShortString = 0,
    kNull = 1,
    kBool = 2,
    kInt = 3,
    kDouble = 4,
    kString = 5,
    kObject = 6,
    kArray = 7,
  };

  using Member = std::pair<std::string, Dom>;
  using Members = std::vector<Member>;
  using Elements = std::vector<Dom>;

  // Construction and assignment.
  Dom() noexcept;
  Dom(bool value) noexcept;
  Dom(int value) noexcept;
  Dom(long value) noexcept;
  Dom(long long value) noexcept;
  Dom(unsigned int value) noexcept;
  Dom(unsigned long value) noexcept;        // the bits taken as signed
  Dom(unsigned long long value) noexcept;   // the bits taken as signed
  Dom(float value) noexcept;
  Dom(double value) noexcept;
  Dom(const char* text);                    // null: a string without text (reads as "")
  Dom(const std::string& text);             // the text up to its first NUL
  Dom(const Dom& other);                    // deep copy; the copy has no parent
  Dom(Dom&& other) noexcept;                // takes the value; other becomes null
  Dom& operator=(const Dom& other);         // deep copy; keeps this value's parent
  Dom& operator=(Dom&& other) noexcept;     // exchanges the two values (not the parents)
  ~Dom();

  // Kind and tests.
  DomType type() const noexcept;
  bool isNull() const noexcept { return tag() == kNull; }
  bool isBool() const noexcept { return tag() == kBool; }
  bool isInt() const noexcept { return tag() == kInt; }
  bool isDouble() const noexcept { return tag() == kDouble; }
  bool isNumber() const noexcept { return tag() == kInt || tag() == kDouble; }
  bool isString() const noexcept { return tag() == kString || tag() == kShortString; }
  bool isObject() const noexcept { return tag() == kObject; }
  bool isArray() const noexcept { return tag() == kArray; }

  // Conversions: never change the value; the argument is what a value that
  // does not convert gives. Texts convert like strtoll / strtod (leading
  // blanks skipped, what follows the number ignored); integers out of range
  // saturate; a NaN double gives the default integer.
  bool asBool(bool def = false) const;
  int64_t asInt(int64_t def = 0) const;
  double asDouble(double def = 0.0) const;
  float asFloat(float def = 0.0f) const;
  std::string asString(const std::string& def = std::string()) const;
  // The text of a string value without a copy ("" for every other kind);
  // valid while the value is unchanged.
  std::string_view textView() const noexcept;

  // Members and elements.
  bool has(const char* key) const;
  bool has(const std::string& key) const;
  // The first member under the key, or null when there is none or this is no
  // object. Never changes the value.
  Dom* find(std::string_view key) noexcept;
  const Dom* find(std::string_view key) const noexcept;
  // Makes this an object and returns the member, appending a null member when
  // absent.
  Dom& operator[](const char* key);
  Dom& operator[](const std::string& key);
  // The member, or Dom::Null().
  const Dom& operator[](const char* key) const;
  const Dom& operator[](const std::string& key) const;
  // Makes this an array, grows it with nulls to index + 1 elements when
  // shorter, returns the element.
  Dom& operator[](size_t index);
  // The element, or Dom::Null().
  const Dom& operator[](size_t index) const;
  // Makes this an array and appends a null element / the value.
  Dom& append();
  Dom& append(Dom value);
  // Makes this an object and removes the first member under the key; false
  // when there was none.
  bool remove(const char* key);
  bool remove(const std::string& key);
  // Removes the element (array) or the member at that position (object); the
  // rest keep their order. False, and nothing changes, otherwise.
  bool remove(size_t index);
  // Members of an object or elements of an array; 0 for anything else.
  size_t size() const noexcept;
  Elements& array();
  const Elements& array() const;
  Members& objects();
  const Members& objects() const;
  // A value of that kind stays; anything else is released and replaced by an
  // empty array / object.
  Dom& toArray();
  Dom& toObject();

  // The navigation link (not owned; never followed by the class itself).
  Dom* parent() const noexcept { return parent_; }
  void setParent(Dom* parent) noexcept { parent_ = parent; }

  // Shared constants, made once on first use and kept to process exit.
  static const Dom& Null();
  static const Dom& True();
  static const Dom& False();
  static const Dom& Array();
  static const Dom& Object();

  // Comparison: numbers compare by value across int, double, bool and
  // numeric texts; objects compare member by member in order; a NaN double
  // equals nothing, itself included.
  bool operator==(const Dom& other) const;
  bool operator!=(const Dom& other) const { return !(*this == other); }

  // Text form (see DB_JsonText.h). Parsing failures give null and, when an
  // error string is given, the reason.
  static Dom FromJson(std::istream& in, std::string* error);
  static Dom FromJson(const char* text, std::string* error);
  bool FromJsonFile(const wchar_t* path);
  bool FromJsonFile(const char16_t* path);
  std::string ToJson(const std::string& indent, const std::string& newline) const;
  bool ToJson(std::ostream& out, const std::string& indent, const std::string& newline, int precision) const;
  bool ToJsonFile(const wchar_t* path, const std::string& indent, const std::string& newline, int precision) const;
  bool ToJsonFile(const char16_t* path, const std::string& indent, const std::string& newline,
                  int precision) const;

 private:
  friend struct DomLayoutProbe;

  DomType internalType() const noexcept { return tag(); }
  void setInternalType(DomType type) noexcept { bytes_[15] = static_cast<unsigned char>(type); }
  void clear() noexcept;

  DomType tag() const noexcept { return static_cast<DomType>(bytes_[15]); }
  void setText(const char* text, size_t length);
  const char* text() const noexcept;  // either string kind; "" when there is none
  template <typename T>
  T load() const noexcept;
  template <typename T>
  void store(T value) noexcept;
  Members* membersPointer() const noexcept { return load<Members*>(); }
  Elements* elementsPointer() const noexcept { return load<Elements*>(); }
  Dom& memberOrNew(std::string_view key);
  bool removeKey(std::string_view key);

  // The value area: up to 15 bytes of value, then the tag. A short string
  // fills bytes 0..14 and is ended by a NUL, or by the tag itself (0) when it
  // is 15 bytes long.
  alignas(8) unsigned char bytes_[16];
  Dom* parent_ = nullptr;
};

// Parses with DomReaderJson::FromStream (no error text).
ORV_API std::istream& operator>>(std::istream& in, Dom& value);
// Writes with one tab as the indent, "\r\n" as the line end and precision 17.
ORV_API std::ostream& operator<<(std::ostream& out, const Dom& value);

}  // namespace orv
