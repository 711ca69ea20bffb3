// The interactive extension swpc230_KRX.
#include "host/krx/KRX_Module.h"

const ExtensionIdentity& ThisExtension() {
  static constexpr ExtensionIdentity identity{false, u"SWPA_Swepton", u"06:08:41"};
  return identity;
}
