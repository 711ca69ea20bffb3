#pragma once
// The interactive and the core extension are built from the same host-layer
// sources with the same application class. What tells them apart is this
// description, which each module defines once in its identity file; the
// start-up, the host services and the command registration read it.
struct ExtensionIdentity {
  // The core extension: no commands, menus, ribbon, banner or usage
  // analytics of its own, and a reduced set of host services.
  bool Core;
  // The application name of the module's demand-load registry entry.
  const char16_t* DemandLoadName;
  // The build time that the module's system-details service reports.
  const char16_t* BuildTime;
};

const ExtensionIdentity& ThisExtension();
