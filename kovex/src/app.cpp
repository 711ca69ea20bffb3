/*
 * Carries a module's entry-point messages to its application object: the dispatcher picks a
 * handler by number, and the base handlers here serve whatever a derived class does not override.
 * Init stores the module handle, then registers server components. Unload hands the packet's
 * module to one hook shared by all application objects.
 */
#include <functional>
#include <utility>

#include "kovex/host.h"
#include "kovex/kvrx.h"

KvRxApp::~KvRxApp() = default;

AppRetCode KvRxApp::On_kInitAppMsg(void* packet) {
  if (packet) module_ = static_cast<KvRxAppPacket*>(packet)->module;
  // Comes after the handle is stored, so an override can already call GetModuleInstance().
  RegisterServerComponents();
  return kRetOK;
}
namespace {

// A function-local static is built on first use, so the hook can be set even during static
// initialisation.
std::function<void(void*)>& UnloadHook() {
  static std::function<void(void*)> hook;
  return hook;
}

}  // namespace

void kovex::SetUnloadHook(std::function<void(void* module)> hook) { UnloadHook() = std::move(hook); }

AppRetCode KvRxApp::On_kUnloadAppMsg(void* packet) {
  // Calling an empty std::function throws, hence the test; an override that skips the base handler
  // also skips the hook.
  if (UnloadHook()) UnloadHook()(packet ? static_cast<KvRxAppPacket*>(packet)->module : nullptr);
  return kRetOK;
}
AppRetCode KvRxApp::On_kLoadDwgMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kUnloadDwgMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kInvkSubrMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kCfgMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kEndMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kQuitMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kSaveMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kDependencyMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kNoDependencyMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kOleUnloadAppMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kPreQuitMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kInitDialogMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kEndDialogMsg(void*) { return kRetOK; }
AppRetCode KvRxApp::On_kNullMsg(void*) { return kRetOK; }
void KvRxApp::RegisterServerComponents() {}

int32_t kvrxDispatchAppMessage(KvRxApp& app, int32_t message, void* packet) {
  using Handler = AppRetCode (KvRxApp::*)(void*);
  // The index is the message number, so the order must follow AppMsgCode: message 2 reaches
  // On_kUnloadAppMsg.
  static const Handler handlers[] = {
      &KvRxApp::On_kNullMsg,        &KvRxApp::On_kInitAppMsg,       &KvRxApp::On_kUnloadAppMsg,
      &KvRxApp::On_kLoadDwgMsg,     &KvRxApp::On_kUnloadDwgMsg,     &KvRxApp::On_kInvkSubrMsg,
      &KvRxApp::On_kCfgMsg,         &KvRxApp::On_kEndMsg,           &KvRxApp::On_kQuitMsg,
      &KvRxApp::On_kSaveMsg,        &KvRxApp::On_kDependencyMsg,    &KvRxApp::On_kNoDependencyMsg,
      &KvRxApp::On_kOleUnloadAppMsg, &KvRxApp::On_kPreQuitMsg,      &KvRxApp::On_kInitDialogMsg,
      &KvRxApp::On_kEndDialogMsg};
  if (message < 0 || message > kEndDialogMsg) return kRetOK;
  // Calling through a pointer to a virtual member still runs the derived override.
  return (app.*handlers[message])(packet);
}
