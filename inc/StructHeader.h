#pragma once
// The header that starts every engine record, and the intrusive list head
// that records link into through it.
#include <cstddef>
#include <cstdint>

struct LinkedList;

struct StructHeader {
  int16_t StructID;        // the record kind; doubles as "ObjectType" in files
  LinkedList* Owner;       // the list the record is in, or null
  void* Next;              // next record of that list
  void* Previous;          // previous record of that list
  void* Self;              // the record's own address
  const char* SourceFile;  // static text of the allocating source
  int32_t SourceLine;
  int32_t Size;            // bytes allocated, header included (readers take the absolute value)
  void* Parent;            // the owning record, where one record belongs to another (set by the creator)
};
static_assert(sizeof(StructHeader) == 64, "records count on a 64-byte header");
static_assert(offsetof(StructHeader, Owner) == 8 && offsetof(StructHeader, Next) == 16 &&
              offsetof(StructHeader, Previous) == 24 && offsetof(StructHeader, Parent) == 56);

// Head and tail of a list of records; both null when empty. In the
// head-and-tail form of the list operations the two pointers are separate
// fields of a record that must lie next to each other in this order.
struct LinkedList {
  void* Head;
  void* Tail;
  LinkedList() : Head(nullptr), Tail(nullptr) {}
};
static_assert(sizeof(LinkedList) == 2 * sizeof(void*));

inline StructHeader* HeaderOf(void* record) { return static_cast<StructHeader*>(record); }
inline const StructHeader* HeaderOf(const void* record) { return static_cast<const StructHeader*>(record); }
