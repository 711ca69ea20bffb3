/*
 * Formats version numbers as text and turns a month-day-year text into a sortable number.
 * SetVersionBlock ties the two together: it converts the build date first, then builds the text
 * from the fields it has just stored in the record.
 */
#include "clay/CLAY_Version.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "clay/CLAY_Text.h"

void BuildVersionNumber(int32_t versionMain, int32_t versionSub, int32_t versionBuild, int32_t beta,
                        int32_t debug, int32_t buildDate, char16_t* out) {
  if (!out) return;
  // Even with every number at full int32 width the pieces come to 58 characters, so n stays inside
  // this buffer and the text fits the 64 characters of out.
  char text[96];
  int n = std::snprintf(text, sizeof text, "%i.%02i.%02i", versionMain, versionSub, versionBuild);
  if (beta) n += std::snprintf(text + n, sizeof text - n, "Beta");
  if (buildDate) n += std::snprintf(text + n, sizeof text - n, "(%.6i)", buildDate);
  if (debug)
    std::snprintf(text + n, sizeof text - n, " Debug");
  else if (versionBuild == 0)
    std::snprintf(text + n, sizeof text - n, " Dev");
  CopyText(out, 64, WidenBytes(text));
}

int32_t GetBuildDate(const char* date) {
  if (!date) return 0;
  const size_t length = std::strlen(date);
  auto numberAt = [&](size_t at) {
    // Skips the space that pads a one-digit day; a position past the end gives 0.
    int32_t value = 0;
    while (at < length && date[at] == ' ') ++at;
    while (at < length && std::isdigit(static_cast<unsigned char>(date[at])) && value < 100000)
      value = value * 10 + (date[at++] - '0');
    return value;
  };
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int32_t month = 0;
  for (int32_t m = 0; m < 12 && length >= 3; ++m)
    if (std::strncmp(date, months + 3 * m, 3) == 0) month = m + 1;
  // "Oct  3 2019" gives 2019, then 201910, then 20191003; an unknown month counts as 00.
  return (numberAt(7) * 100 + month) * 100 + numberAt(4);
}

void SetVersionBlock(GlobalVariables* g) {
  if (!g) return;
  g->VersionMain = kVersionMain;
  g->VersionSub = kVersionSub;
  g->VersionBuild = kVersionBuild;
  g->Beta = kVersionBeta;
  g->BuildDate = GetBuildDate(kBuildDateText);
  BuildVersionNumber(g->VersionMain, g->VersionSub, g->VersionBuild, g->Beta, 0, g->BuildDate, g->VersionText);
}
