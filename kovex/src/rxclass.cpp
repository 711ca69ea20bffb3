// The runtime class dictionary: the host's own classes and those modules
// register, their hierarchy, and the host's abort.
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "internal.h"
#include "kovex/kved.h"
#include "platform/text.h"

// Keeps the runtime class descriptors in one process-wide dictionary, found by name and listed in
// the order they were registered, and ties each to its parent by the parent's name. Lookups and
// registrations from outside go through Dictionary(), which adds the host's own classes on first
// use. Deleting a class only takes it off the lists, so pointers cached by the desc() methods stay
// valid. Type tests walk the parent links, which can lag behind the names until the hierarchy is
// rebuilt.
struct KvRxClassDictionary {
  std::vector<KvRxClass*> order;
  std::unordered_map<std::u16string, KvRxClass*> byName;
  // Deleted descriptors stay alive: objects may still name them.
  std::vector<std::unique_ptr<KvRxClass>> all;
  bool seeded = false;

  static KvRxClassDictionary& Get() {
    static KvRxClassDictionary dictionary;
    return dictionary;
  }

  // Does not look for an existing descriptor of the same name: a second Add would list both in
  // order while byName kept only the newer. Callers must check first, as newKvRxClass does. The
  // parent may be registered later.
  KvRxClass* Add(const std::u16string& name, const std::u16string& parent, int32_t dwg, int32_t maintenance,
                 int32_t flags, KvRxPseudoConstructor constructor, const std::u16string& dxf,
                 const std::u16string& app, bool custom, KvRxAppNameChangeFn appNameChange = nullptr) {
    auto descriptor = std::unique_ptr<KvRxClass>(new KvRxClass());
    descriptor->name_ = name;
    descriptor->parentName_ = parent;
    descriptor->dwgVersion_ = dwg;
    descriptor->maintenanceVersion_ = maintenance;
    descriptor->proxyFlags_ = flags;
    descriptor->constructor_ = constructor;
    descriptor->dxfName_ = dxf;
    descriptor->appName_ = app;
    descriptor->custom_ = custom;
    descriptor->appNameChange_ = appNameChange;
    KvRxClass* raw = descriptor.get();
    all.push_back(std::move(descriptor));
    order.push_back(raw);
    // The name goes in before Link, so a class that names itself as parent links to itself, and
    // the step limit in isDerivedFrom ends such a walk.
    byName[name] = raw;
    Link(raw);
    // Classes registered before their parent find it now.
    for (KvRxClass* other : order)
      if (!other->parent_ && other->parentName_ == name) other->parent_ = raw;
    return raw;
  }

  // Sets the parent from the name alone, overwriting any earlier link. An unknown parent leaves
  // null, which Add fills in when that parent arrives.
  void Link(KvRxClass* descriptor) {
    auto it = byName.find(descriptor->parentName_);
    descriptor->parent_ = it == byName.end() ? nullptr : it->second;
  }
};

namespace {

KvRxClassDictionary& Dictionary() {
  KvRxClassDictionary& dictionary = KvRxClassDictionary::Get();
  if (!dictionary.seeded) {
    // Set before the classes are registered, so a call that came back here during registration
    // would not start it again.
    dictionary.seeded = true;
    kovex::RegisterBuiltInClasses();
  }
  return dictionary;
}

}  // namespace

KvRxObject::~KvRxObject() = default;

KvRxClass* KvRxObject::desc() {
  // The lookup runs once and its result is kept for the rest of the process, whatever is
  // registered or deleted later.
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvRxObject");
  return descriptor;
}
KvRxClass* KvRxObject::isA() const { return desc(); }

bool KvRxObject::isKindOf(const KvRxClass* other) const {
  const KvRxClass* own = isA();
  return own && other && own->isDerivedFrom(other);
}

KvRxClass* KvRxClass::desc() {
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvRxClass");
  return descriptor;
}
KvRxClass* KvRxClass::isA() const { return desc(); }

bool KvRxClass::isDerivedFrom(const KvRxClass* other) const {
  // A cycle of parents (a module naming its own descendant) cannot hang.
  const KvRxClass* at = this;
  // At most 256 descriptors are compared, the class itself being the first, so a class counts as
  // derived from itself.
  for (int32_t depth = 0; at && depth < 256; ++depth, at = at->parent_)
    if (at == other) return true;
  return false;
}

// A name already registered gives back its existing descriptor and the other arguments are
// ignored, so registering twice yields the same pointer. An empty name gives null.
KvRxClass* newKvRxClass(const std::u16string& className, const std::u16string& parentClassName, int32_t dwgVersion,
                        int32_t maintenanceVersion, int32_t proxyFlags, KvRxPseudoConstructor pseudoConstructor,
                        const std::u16string& dxfName, const std::u16string& appName,
                        KvRxAppNameChangeFn appNameChange) {
  KvRxClassDictionary& dictionary = Dictionary();
  if (KvRxClass* known = kvrxClassDictionaryFind(className)) return known;
  if (className.empty()) return nullptr;
  return dictionary.Add(className, parentClassName, dwgVersion, maintenanceVersion, proxyFlags, pseudoConstructor,
                        dxfName, appName, true, appNameChange);
}

void deleteKvRxClass(KvRxClass* descriptor) {
  KvRxClassDictionary& dictionary = Dictionary();
  if (!descriptor) return;
  auto it = dictionary.byName.find(descriptor->name());
  // The name may belong to a newer descriptor by now: delete a class, register the name again, and
  // a second delete through the old pointer must leave the new one alone.
  if (it == dictionary.byName.end() || it->second != descriptor) return;
  dictionary.byName.erase(it);
  // Children still point to the deleted descriptor after this; kvrxBuildClassHierarchy clears or
  // renews those links.
  std::erase(dictionary.order, descriptor);
}

KvRxClass* kvrxClassDictionaryFind(const std::u16string& className) {
  KvRxClassDictionary& dictionary = Dictionary();
  auto it = dictionary.byName.find(className);
  return it == dictionary.byName.end() ? nullptr : it->second;
}

// Needed after a parent was deleted and registered anew: Add fills only null parents, so children
// linked to the old descriptor move to the new one here.
void kvrxBuildClassHierarchy() {
  KvRxClassDictionary& dictionary = Dictionary();
  for (KvRxClass* descriptor : dictionary.order) dictionary.Link(descriptor);
}

// Returns a copy, so a caller may register or delete classes while going through it.
std::vector<KvRxClass*> kvrxClasses() { return Dictionary().order; }

void kvrx_abort(const std::u16string& text) {
  kvutPrintf(u"\n" + text + u"\n");
  std::fflush(stdout);
  std::fprintf(stderr, "kovex: %s\n", platform::Utf16ToUtf8(text).c_str());
  std::fflush(stderr);
  // Ends the process without destructors or exit handlers and need not flush streams, hence the
  // explicit flushes above.
  std::_Exit(6);
}

bool kvrxRegisterClass(const std::u16string& className, const std::u16string& parentName) {
  // Checked here because newKvRxClass would return the known descriptor, which would read as a new
  // registration.
  if (kvrxClassDictionaryFind(className)) return false;
  return newKvRxClass(className, parentName) != nullptr;
}

bool kvrxDeleteClass(const std::u16string& className) {
  KvRxClass* descriptor = kvrxClassDictionaryFind(className);
  if (!descriptor) return false;
  deleteKvRxClass(descriptor);
  return true;
}

bool kvrxIsClassRegistered(const std::u16string& className) { return kvrxClassDictionaryFind(className) != nullptr; }

// ---------------------------------------------------------------------------
// The host's own classes

#define KVCLASS(CLASS, PARENT, DXF, MAKE)                              \
  KvRxClass* CLASS::desc() {                                           \
    static KvRxClass* descriptor = kvrxClassDictionaryFind(u## #CLASS); \
    return descriptor;                                                 \
  }                                                                    \
  KvRxClass* CLASS::isA() const { return desc(); }
#include "classes.inc"
#undef KVCLASS

KvRxClass* KvDbGridSurface::desc() {
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvDbGridSurface");
  return descriptor;
}
KvRxClass* KvDbGridSurface::isA() const { return desc(); }
KvRxClass* KvDb3dSolid::desc() {
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvDb3dSolid");
  return descriptor;
}
KvRxClass* KvDb3dSolid::isA() const { return desc(); }

namespace kovex {

namespace {

template <typename T, bool kMake>
KvRxObject* Make() {
  // The branch not taken is not instantiated, so a class that cannot be constructed still compiles
  // with kMake false.
  if constexpr (kMake) {
    return new T();
  } else {
    return nullptr;
  }
}

struct BuiltIn {
  const char16_t* name;
  const char16_t* parent;
  const char16_t* dxfName;
  KvRxPseudoConstructor make;
};

const BuiltIn kBuiltIns[] = {
#define KVCLASS(CLASS, PARENT, DXF, MAKE) {u## #CLASS, u## #PARENT, DXF, MAKE ? &Make<CLASS, MAKE> : nullptr},
#include "classes.inc"
#undef KVCLASS
};

}  // namespace

// Uses Get() rather than Dictionary(), which is what calls it. It must run once only, since Add
// would list every class again.
void RegisterBuiltInClasses() {
  KvRxClassDictionary& dictionary = KvRxClassDictionary::Get();
  dictionary.Add(u"KvRxObject", u"", 0, 0, 0, nullptr, u"", u"", false);
  dictionary.Add(u"KvRxClass", u"KvRxObject", 0, 0, 0, nullptr, u"", u"", false);
  // The system registry and what it holds.
  dictionary.Add(u"KvRxDictionary", u"KvRxObject", 0, 0, 0, nullptr, u"", u"", false);
  dictionary.Add(u"KvEdCommandStack", u"KvRxObject", 0, 0, 0, nullptr, u"", u"", false);
  for (const BuiltIn& row : kBuiltIns)
    dictionary.Add(row.name, row.parent, 0, 0, 0, row.make, row.dxfName, u"", false);
  // The grid surface files as a class of its own, as a module's would.
  dictionary.Add(u"KvDbGridSurface", u"KvDbSurface", 33, 55, 0, &Make<KvDbGridSurface, true>, u"KOVEXGRIDSURFACE",
                 u"KOVEX_Surfaces |Product Desc: Kovex grid surfaces |Company: Kovex", true);
  // So does the 3D solid.
  dictionary.Add(u"KvDb3dSolid", u"KvDbEntity", 33, 55, 0, &Make<KvDb3dSolid, true>, u"KOVEX3DSOLID",
                 u"KOVEX_Solids |Product Desc: Kovex 3D solids |Company: Kovex", true);
}

// The table is built on the first call and keeps the first row for a DXF name that several share;
// the names skipped below give null. It holds class names, not descriptors, so a class deleted
// since also gives null.
const KvRxClass* BuiltInClassOfDxfName(std::u16string_view dxfName) {
  static const std::unordered_map<std::u16string, const char16_t*> byDxf = [] {
    std::unordered_map<std::u16string, const char16_t*> map;
    for (const BuiltIn& row : kBuiltIns) {
      const std::u16string dxf = row.dxfName;
      if (dxf.empty() || dxf == u"TABLE" || dxf == u"POLYLINE" || dxf == u"VERTEX") continue;
      map.emplace(dxf, row.name);
    }
    return map;
  }();
  auto it = byDxf.find(std::u16string(dxfName));
  return it == byDxf.end() ? nullptr : kvrxClassDictionaryFind(it->second);
}

std::u16string DxfNameOf(const KvRxClass* descriptor) { return descriptor ? descriptor->dxfName() : std::u16string(); }

}  // namespace kovex
