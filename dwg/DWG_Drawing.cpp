// Records of the internal drawing.
#include "dwg/DWG_Drawing.h"

#include <limits>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
constexpr char kSource[] = "..\\dwg\\DWG_Drawing";
}  // namespace

DwgEntityProxyBlock* NewDwgProxyBlock(DwgEntityDrawing* drawing, int32_t byteCount) {
  constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(DwgEntityProxyBlock));
  if (!drawing || byteCount < 0 || byteCount > std::numeric_limits<int32_t>::max() - kRecordSize) return nullptr;
  auto* block = static_cast<DwgEntityProxyBlock*>(
      AllocateMemory(kStructIdDwgEntityProxyBlock, kRecordSize + byteCount, kSource, __LINE__));
  if (!block) return nullptr;
  block->ByteCount = byteCount;
  AddToLList(block, &drawing->ProxyBlocks);
  return block;
}
