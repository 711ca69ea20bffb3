// The host's drawing files always reopen with the same content: the input is
// read (DXF or KVXD, told by its contents) with the object enabler's classes
// registered; what reads is saved as DXF and as KVXD, and both are read
// again. A save that does not read back, or that holds another count of
// entities of some DXF type in model space, paper space or any block than
// the drawing that was saved, is a fault: the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {

// Block name, DXF type: how many entities of the type the block owns.
using Counts = std::map<std::u16string, std::map<std::u16string, int32_t>>;

// The DXF type an entity is written as: a kept entity's own, else its
// class's (a proxy of a module's class counts as the class it stands for).
std::u16string TypeOf(const KvDbEntity& entity) {
  if (const auto* proxy = KvDbProxyEntity::cast(&entity)) return proxy->proxyData().dxfName;
  return entity.isA() ? entity.isA()->dxfName() : std::u16string(u"?");
}

Counts CountsOf(const KvDbDatabase& database) {
  Counts counts;
  KvDbBlockTable* table = nullptr;
  if (database.getBlockTable(table, Kv::kForRead) != Kv::eOk) return counts;
  const std::vector<KvDbObjectId> blocks = table->recordIds();
  table->close();
  for (const KvDbObjectId& blockId : blocks) {
    KvDbBlockTableRecord* block = nullptr;
    if (kvdbOpenObject(block, blockId, Kv::kForRead) != Kv::eOk) continue;
    const std::u16string name = block->getName();
    auto& types = counts[name];
    for (const KvDbObjectId& id : block->entityIds()) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      ++types[TypeOf(*entity)];
      entity->close();
    }
    block->close();
    // An empty block holds as much as one that is not there.
    if (types.empty()) counts.erase(name);
  }
  return counts;
}

std::string Describe(const Counts& counts) {
  std::string text;
  for (const auto& [block, types] : counts) {
    text += platform::Utf16ToUtf8(block) + ":";
    for (const auto& [type, count] : types) text += " " + platform::Utf16ToUtf8(type) + "=" + std::to_string(count);
    text += "\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvDbDatabase database(false);
  if (!fuzz_support::ReadDrawingWithObjectClasses(database, data, size)) return 0;
  const Counts before = CountsOf(database);
  for (const auto& [name, format] : {std::pair{"again.dxf", KvDbSaveFormat::kDxf},
                                     std::pair{"again.kvxd", KvDbSaveFormat::kKvxd}}) {
    const std::u16string saved = fuzz_support::PutScratchFile(name, nullptr, 0);
    if (database.saveAs(saved, format) != Kv::eOk) continue;  // a full disk is no fault of the drawing
    KvDbDatabase again(false);
    if (again.readDwgFile(saved) != Kv::eOk) {
      std::fprintf(stderr, "the saved %s does not read: %s\n", name, platform::Utf16ToUtf8(again.lastFileError()).c_str());
      std::abort();
    }
    const Counts after = CountsOf(again);
    if (after != before) {
      std::fprintf(stderr, "the saved %s holds other entities:\n%sthe drawing saved:\n%s", name, Describe(after).c_str(),
                   Describe(before).c_str());
      std::abort();
    }
  }
  return 0;
}
