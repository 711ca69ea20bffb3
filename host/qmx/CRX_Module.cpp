// The core extension swpc230_CRX: the host layer without a user interface,
// for the road-design host, which imports roundabouts through its exports.
#include "host/krx/KRX_Module.h"

const ExtensionIdentity& ThisExtension() {
  static constexpr ExtensionIdentity identity{true, u"SWPA_Swepton_CRX", u"06:07:23"};
  return identity;
}
