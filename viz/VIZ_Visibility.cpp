// Visibility objects of a drawing object's host data: records of struct id
// 1600 or 1601 copied by their size.
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\viz\\VIZ_Visibility";
constexpr int32_t kVisibilityKind = 1600;
constexpr int32_t kVisibilityStandardKind = 1601;
// The size of a new record made without a source.
constexpr int32_t kEmptyVisibilitySize = static_cast<int32_t>(sizeof(StructHeader));

}  // namespace

int32_t NewVisibility(void** record, int32_t structId, const void* source, const char* sourceFile, int32_t line) {
  if (!record || (structId != kVisibilityKind && structId != kVisibilityStandardKind)) return -1;
  const int32_t size = source ? HeaderOf(source)->Size : kEmptyVisibilitySize;
  if (size < kEmptyVisibilitySize) return -1;
  void* made = AllocateMemory(structId, size, sourceFile ? sourceFile : kSource, line);
  if (!made) return -1;
  if (source) CopyListStruct(made, source);
  *record = made;
  return 1;
}

int32_t DropVisibilityList(LinkedList* list) {
  if (!list) return 1;
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
  return 1;
}
