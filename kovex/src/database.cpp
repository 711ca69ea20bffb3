// The drawing database and its symbol tables.
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

namespace {
KvDbDatabase* workingDatabase = nullptr;
}  // namespace

KvDbSymbolTable::~KvDbSymbolTable() = default;

bool KvDbSymbolTable::add(const std::u16string& name) {
  if (name.empty() || has(name)) return false;
  names_.push_back(name);
  return true;
}

bool KvDbSymbolTable::has(const std::u16string& name) const {
  const std::u16string wanted = platform::AsciiUpper(name);
  for (const std::u16string& own : names_)
    if (platform::AsciiUpper(own) == wanted) return true;
  return false;
}

KvDbDatabase::KvDbDatabase() {
  for (const char16_t* name : {u"ByBlock", u"ByLayer", u"Continuous"}) linetypes_.add(name);
}

KvDbDatabase* kvdbWorkingDatabase() { return workingDatabase; }

namespace kovex {
void SetWorkingDatabase(KvDbDatabase* database) { workingDatabase = database; }
}  // namespace kovex
