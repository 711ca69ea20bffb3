#pragma once
// The version block: its text, the build date as a number, the stamping that
// every module does when it binds to the record, and the identification that
// every module reports.
#include <cstdint>

#include "clay/CLAY_ModuleDetails.h"
#include "GlobalVariables.h"

// Writes the version text ("19.01.1515(20191003)") into `out` (at least 64
// characters).
void BuildVersionNumber(int32_t versionMain, int32_t versionSub, int32_t versionBuild, int32_t beta,
                        int32_t debug, int32_t buildDate, char16_t* out);
// The date of a "Mmm dd yyyy" text as yyyymmdd.
int32_t GetBuildDate(const char* date);

// Sets the record's version block to this build's: version, beta, build
// date and the version text.
void SetVersionBlock(GlobalVariables* record);

// Stamps this build's version on the record: the record keeps the highest
// version of all parts that bound to it, and VersionDiffers tells that they
// were not all alike.
void StampVersion(GlobalVariables* record);

// The check every module registration makes of the binding triple: points
// Settings at the record, then tells the module's message and answers -1 when
// the system size or version (first message) or the check value (second) is
// wrong; otherwise stamps the version and answers 1. Message id 0 prints the
// fallback text instead.
int32_t CheckModuleBinding(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record,
                           int32_t versionMessageId, int32_t checkMessageId, const char16_t* versionFallback,
                           const char16_t* checkFallback);
