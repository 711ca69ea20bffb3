// The registered kinds of library file and the pools they give a drawing.
#include "clay/CLAY_LibraryKinds.h"

#include <algorithm>

namespace {

// Room for the kinds of the system, and more to come.
constexpr int32_t kMostKinds = 16;

// Kept in the order of their types.
LibraryKind kinds[kMostKinds];
// Points into kinds, whose rows stay where they are, so sorting moves these pointers and not the
// rows.
const LibraryKind* order[kMostKinds];
int32_t kindCount = 0;

}  // namespace

int32_t RegisterLibraryKind(const LibraryKind& kind) {
  // Tested before the room, so a known type still gives 1 when the table is full.
  if (FindLibraryKind(kind.Type)) return 1;
  if (kindCount == kMostKinds) return -1;
  kinds[kindCount] = kind;
  order[kindCount] = &kinds[kindCount];
  ++kindCount;
  // If type 3 is registered before type 1, order holds &kinds[1], then &kinds[0].
  std::sort(order, order + kindCount, [](const LibraryKind* a, const LibraryKind* b) { return a->Type < b->Type; });
  return 1;
}

const LibraryKind* FindLibraryKind(int32_t type) {
  for (int32_t i = 0; i < kindCount; ++i)
    if (kinds[i].Type == type) return &kinds[i];
  return nullptr;
}

const LibraryKind* const* LibraryKinds(int32_t* count) {
  if (count) *count = kindCount;
  return order;
}

// The pool functions walk the registered kinds, so pools must be dropped before this; afterwards
// they find nothing to do.
void ReleaseLibraryKinds() { kindCount = 0; }

int32_t MakeDrawingPools(DrawingSettings* settings, const char16_t* name) {
  int32_t result = 1;
  for (int32_t i = 0; i < kindCount; ++i) {
    void* pool = order[i]->NewPool(settings, name);
    // The loop goes on after a failure, so every kind's pointer is set, to null where no pool was
    // made.
    if (!pool) result = -1;
    order[i]->SetDrawingPool(settings, pool);
  }
  return result;
}

void DropDrawingPools(DrawingSettings* settings) {
  for (int32_t i = 0; i < kindCount; ++i) {
    void* pool = order[i]->DrawingPool(settings);
    if (pool) order[i]->Drop(&pool);
    order[i]->SetDrawingPool(settings, nullptr);
  }
}

void MoveDrawingPools(DrawingSettings* to, DrawingSettings* from) {
  for (int32_t i = 0; i < kindCount; ++i) {
    // The old pool of the target is overwritten, not dropped, so it must be gone already.
    order[i]->SetDrawingPool(to, order[i]->DrawingPool(from));
    // Cleared so that two settings records never hold the same pool and drop it twice.
    order[i]->SetDrawingPool(from, nullptr);
  }
}

void DropSecondLibrary(DrawingSettings* settings) {
  const LibraryKind* vehicles = FindLibraryKind(kLibraryTypeVehicle);
  if (!settings || !settings->SecondLibrary || !vehicles) return;
  void* library = settings->SecondLibrary;
  vehicles->Drop(&library);
  // Stores whatever Drop left in the pointer, so a library it did not clear stays with the
  // settings.
  settings->SecondLibrary = static_cast<LibraryFileDetails*>(library);
}
