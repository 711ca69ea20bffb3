#pragma once
// What every module reports about itself through its details service: the
// engine modules, the host layers of the object enabler and the extensions,
// and the user-interface module all fill the same outputs here.
#include <cstdint>

// Sets the revision text empty; 1.
int32_t GetSVNDeatils(char16_t* text);

// The module that reports: its name (written into a buffer of nameChars
// characters), its build time and its location (null: the file of the
// deliverable that configured the record).
struct ModuleDetails {
  const char16_t* Name;
  int32_t NameChars;
  const char16_t* BuildTime;
  const char16_t* Location;
};

// Fills the optional outputs of a details service: the module's name, this
// build's version, size and debug flag, the revision, the build date and
// time, and the location. 1.
int32_t FillModuleDetailsOf(const ModuleDetails& module, char16_t* name, int32_t* versionMain, int32_t* versionSub,
                            int32_t* versionBuild, int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                            char16_t* buildDate, char16_t* buildTime, char16_t* location);

// The same for an engine module (a name of up to 50 characters, located in the
// configuring deliverable).
int32_t FillModuleDetails(const char16_t* moduleName, const char16_t* buildTime, char16_t* name,
                          int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                          int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                          char16_t* buildTime16, char16_t* location);
