#pragma once
// Runtime part of the Kovex SDK: the messages a loaded module receives through
// its entry point, the application base classes, the module loader, the
// object-enabler registry key and the runtime class registration.
#include <string>
#include <vector>

#include "kovex/kovex.h"

// Messages of kvrxEntryPoint(message, packet).
enum AppMsgCode : int32_t {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
};

// Answers of the entry point: the module accepts the message, or refuses to
// load.
enum AppRetCode : int32_t { kRetOK = 0, kRetError = 3 };

// The packet that comes with kInitAppMsg and kUnloadAppMsg.
struct KvRxAppPacket {
  void* module;  // the loader's handle of the module
};

// The entry point every loadable module exports by name.
using KvRxEntryPointFn = int32_t (*)(int32_t message, void* packet);

// Application object of a loadable module. The derived class overrides what it
// handles; the base answers every message with kRetOK.
class KOVEX_API KvRxApp {
 public:
  virtual ~KvRxApp();
  virtual AppRetCode On_kInitAppMsg(void* packet);
  virtual AppRetCode On_kUnloadAppMsg(void* packet);
  virtual AppRetCode On_kLoadDwgMsg(void* packet);
  virtual AppRetCode On_kUnloadDwgMsg(void* packet);
  virtual AppRetCode On_kInvkSubrMsg(void* packet);
  virtual AppRetCode On_kCfgMsg(void* packet);
  virtual AppRetCode On_kEndMsg(void* packet);
  virtual AppRetCode On_kQuitMsg(void* packet);
  virtual AppRetCode On_kSaveMsg(void* packet);
  virtual AppRetCode On_kDependencyMsg(void* packet);
  virtual AppRetCode On_kNoDependencyMsg(void* packet);
  virtual AppRetCode On_kOleUnloadAppMsg(void* packet);
  virtual AppRetCode On_kPreQuitMsg(void* packet);
  virtual AppRetCode On_kInitDialogMsg(void* packet);
  virtual AppRetCode On_kEndDialogMsg(void* packet);
  virtual AppRetCode On_kNullMsg(void* packet);
  virtual void RegisterServerComponents();

  // The module handle the loader gave with the init message.
  void* GetModuleInstance() const { return module_; }

 protected:
  void* module_ = nullptr;
};

// Application base of an object enabler.
class KOVEX_API KvRxDbxApp : public KvRxApp {};
// Application base of a runtime extension.
class KOVEX_API KvRxKrxApp : public KvRxApp {};

// Dispatches an entry-point message to the application object: message 0 to
// On_kNullMsg, 1..15 to the handlers in the order of AppMsgCode, anything else
// answers kRetOK.
KOVEX_API int32_t kvrxDispatchAppMessage(KvRxApp& app, int32_t message, void* packet);

// The registry key under which the host keeps its object enablers (it names
// the host release).
KOVEX_API std::u16string kvrxObjectDBXRegistryKey();

// The host's module loader. Loading runs the module's entry point with
// kInitAppMsg and refuses the module when it answers kRetError; a module that
// is loaded already only gains a reference. Unloading the last reference sends
// kUnloadAppMsg and releases the module.
class KOVEX_API KvRxDynamicLinker {
 public:
  // Loads a module by full path (or a path relative to the current folder).
  bool loadModule(const std::u16string& path, bool printIt);
  // Releases one load of the module with this file name (or path).
  bool unloadModule(const std::u16string& fileName, bool printIt);
  // The handle of a loaded module found by its file name (any letter case),
  // or null.
  void* getModuleHandle(const std::u16string& fileName) const;
  void* getSymbolAddress(void* module, const char* name) const;
  // File names of the loaded modules, in load order.
  std::vector<std::u16string> loadedModules() const;
  // Unloads every module, the last loaded first (at host exit).
  void unloadAll();
};
KOVEX_API KvRxDynamicLinker* kvrxDynamicLinker();

// Runtime classes. Every class of objects that the host files or a module
// registers has one descriptor in the host's class dictionary, found by its
// exact (case-sensitive) name. A descriptor names its parent by name; the
// hierarchy links the parents by name as they become known, and `isKindOf`
// walks those links.
class KvRxClass;

class KOVEX_API KvRxObject {
 public:
  virtual ~KvRxObject();
  static KvRxClass* desc();
  virtual KvRxClass* isA() const;
  // True when the object's class is `other` or derives from it.
  bool isKindOf(const KvRxClass* other) const;
};

// Makes an object of a class (null when it cannot).
using KvRxPseudoConstructor = KvRxObject* (*)();
// Lets a class name another application for a drawing saved in an older
// format (the saved format's version): the callback may change the name.
using KvRxAppNameChangeFn = void (*)(const KvRxClass* descriptor, std::u16string& applicationName,
                                     int32_t savedVersion);

class KOVEX_API KvRxClass : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;

  const std::u16string& name() const { return name_; }
  const std::u16string& parentName() const { return parentName_; }
  // The parent's descriptor once the hierarchy knows it, else null.
  KvRxClass* myParent() const { return parent_; }
  // The name the class files under in DXF, and the application that defines
  // it ("name |Product Desc: ..."; the part before " |" names the
  // application's demand-load entry).
  const std::u16string& dxfName() const { return dxfName_; }
  const std::u16string& appName() const { return appName_; }
  int32_t dwgVersion() const { return dwgVersion_; }
  int32_t maintenanceVersion() const { return maintenanceVersion_; }
  int32_t proxyFlags() const { return proxyFlags_; }
  KvRxPseudoConstructor pseudoConstructor() const { return constructor_; }
  // The application-name callback the class was registered with, or null.
  KvRxAppNameChangeFn appNameChangeFunc() const { return appNameChange_; }
  KvRxObject* create() const { return constructor_ ? constructor_() : nullptr; }
  bool isDerivedFrom(const KvRxClass* other) const;
  // False for the host's own classes, true for those that modules register.
  bool isCustom() const { return custom_; }

 private:
  friend struct KvRxClassDictionary;
  KvRxClass() = default;
  std::u16string name_, parentName_, dxfName_, appName_;
  KvRxClass* parent_ = nullptr;
  int32_t dwgVersion_ = 0, maintenanceVersion_ = 0, proxyFlags_ = 0;
  KvRxPseudoConstructor constructor_ = nullptr;
  KvRxAppNameChangeFn appNameChange_ = nullptr;
  bool custom_ = true;
};

// Registers a class. A name the dictionary already holds gives back the
// descriptor it holds, unchanged.
KOVEX_API KvRxClass* newKvRxClass(const std::u16string& className, const std::u16string& parentClassName,
                                  int32_t dwgVersion = 0, int32_t maintenanceVersion = 0, int32_t proxyFlags = 0,
                                  KvRxPseudoConstructor pseudoConstructor = nullptr,
                                  const std::u16string& dxfName = u"", const std::u16string& appName = u"",
                                  KvRxAppNameChangeFn appNameChange = nullptr);
// Takes the class out of the dictionary. Classes derived from it keep their
// registration; the descriptor itself stays valid for objects that still
// name it.
KOVEX_API void deleteKvRxClass(KvRxClass* descriptor);
KOVEX_API KvRxClass* kvrxClassDictionaryFind(const std::u16string& className);
// Links every class to its parent by name.
KOVEX_API void kvrxBuildClassHierarchy();
// The registered classes in registration order.
KOVEX_API std::vector<KvRxClass*> kvrxClasses();
// Stops the host: the text goes to the command line and to the error
// output, and the process ends with exit code 6.
[[noreturn]] KOVEX_API void kvrx_abort(const std::u16string& text);

// Names-only forms of the class dictionary.
KOVEX_API bool kvrxRegisterClass(const std::u16string& className, const std::u16string& parentName);
KOVEX_API bool kvrxDeleteClass(const std::u16string& className);
KOVEX_API bool kvrxIsClassRegistered(const std::u16string& className);

// Declares the run-time class members of a class: `desc` (its descriptor,
// looked up by name once), `isA` and `cast`.
#define KVRX_DECLARE_MEMBERS(CLASS)              \
  static KvRxClass* desc();                       \
  KvRxClass* isA() const override;                \
  static CLASS* cast(const KvRxObject* object) {  \
    return object && object->isKindOf(desc()) ? const_cast<CLASS*>(static_cast<const CLASS*>(object)) : nullptr; \
  }

// The host's product registry key (under the local machine and the current
// user) and the module loading of demand-load entries.
KOVEX_API std::u16string kvrxProductKey();

// Why the host loads an application on demand (bits of its entry).
enum KvRxLoadReason : uint32_t {
  kKvLoadOnProxyDetection = 1,     // a drawing holds objects of its classes
  kKvLoadOnStartup = 2,            // the host starts
  kKvLoadOnCommandInvocation = 4,  // one of its commands is run
  kKvLoadOnLoadRequest = 8,        // a module asks for it
};

// An application's demand-load entry: under the product key's
// "Applications\<name>" (local machine) its module ("LOADER"), description,
// load reasons ("LOADCTRLS") and managed flag, with the subkeys "Groups"
// and "Commands" (global name = local name). Each write answers whether the
// registry took it.
class KOVEX_API KvRxAppInfo {
 public:
  void setAppName(const std::u16string& name) { app_ = name; }
  void setModuleName(const std::u16string& path) { module_ = path; }
  void setAppDesc(const std::u16string& description) { description_ = description; }
  void setLoadReason(uint32_t reasons) { reasons_ = reasons; }
  void setManaged(bool managed) { managed_ = managed; }
  bool writeToRegistry() const;
  bool writeGroupNameToRegistry(const std::u16string& group) const;
  bool writeCommandNameToRegistry(const std::u16string& globalName, const std::u16string& localName) const;

 private:
  std::u16string app_, module_, description_;
  uint32_t reasons_ = 0;
  bool managed_ = false;
};

// A dictionary of runtime objects by name; the host's system registry is
// one (it holds the command stack under "KOVEX_REGISTERED_COMMANDS"). The
// dictionary does not own its objects.
class KOVEX_API KvRxDictionary : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvRxDictionary)
  // The object under the key (exact), or null.
  KvRxObject* at(const std::u16string& key) const;
  // Puts the object under the key; answers the object it replaces, or null.
  KvRxObject* atPut(const std::u16string& key, KvRxObject* object);
  // Takes the key out; answers its object, or null.
  KvRxObject* remove(const std::u16string& key);

 private:
  std::vector<std::pair<std::u16string, KvRxObject*>> entries_;
};
KOVEX_API KvRxDictionary* kvrxSysRegistry();
