/*
 * Answers locale questions in the form Windows programs expect, using the environment variables
 * and the C library. A locale name is picked from the environment, its territory is cut out, and a
 * table or a short rule turns that into a code. The DefaultServices methods do this work, while
 * the free functions at the end forward to whichever services object is current.
 */
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/services.h"
#include "platform/text.h"

namespace platform {

namespace {

struct TerritoryCode {
  const char16_t* Territory;
  int32_t Code;
};

// What LOCALE_ICOUNTRY answers for the territory. The left-hand-traffic
// countries first, then common right-hand-traffic ones. Canada answers 2, as
// on Windows.
constexpr TerritoryCode kTerritories[] = {
    // Left-hand traffic.
    {u"GB", 44}, {u"AU", 61}, {u"HK", 852}, {u"IN", 91}, {u"ID", 62}, {u"IE", 353}, {u"JP", 81},
    {u"KE", 254}, {u"MO", 853}, {u"MY", 60}, {u"MV", 960}, {u"NZ", 64}, {u"PK", 92}, {u"SG", 65},
    {u"ZA", 27}, {u"TH", 66}, {u"ZW", 263},
    // Right-hand traffic.
    {u"US", 1}, {u"CA", 2}, {u"MX", 52}, {u"BR", 55}, {u"AR", 54}, {u"CL", 56}, {u"CO", 57},
    {u"DE", 49}, {u"FR", 33}, {u"ES", 34}, {u"IT", 39}, {u"NL", 31}, {u"BE", 32}, {u"LU", 352},
    {u"CH", 41}, {u"AT", 43}, {u"DK", 45}, {u"SE", 46}, {u"NO", 47}, {u"FI", 358}, {u"IS", 354},
    {u"PL", 48}, {u"CZ", 420}, {u"SK", 421}, {u"HU", 36}, {u"RO", 40}, {u"BG", 359}, {u"GR", 30},
    {u"PT", 351}, {u"SI", 386}, {u"HR", 385}, {u"RS", 381}, {u"UA", 380}, {u"RU", 7}, {u"TR", 90},
    {u"IL", 972}, {u"AE", 971}, {u"SA", 966}, {u"QA", 974}, {u"EG", 20}, {u"MA", 212}, {u"NG", 234},
    {u"CN", 86}, {u"TW", 886}, {u"KR", 82}, {u"PH", 63}, {u"VN", 84},
};

// The locale name of a category as the C library would choose it: LC_ALL,
// then the category's variable, then LANG.
std::string LocaleName(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    if (!name) continue;
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset and the next one is tried.
    if (value && *value) return value;
  }
  return "C";
}

}  // namespace

// Ignores ASCII case. No row holds 0, so 0 can stand for an unknown territory.
int32_t CountryCodeOfTerritory(std::u16string_view territory) {
  const std::u16string upper = AsciiUpper(territory);
  for (const TerritoryCode& row : kTerritories)
    if (upper == row.Territory) return row.Code;
  return 0;
}

std::u16string TerritoryOfLocaleName(std::u16string_view name) {
  const size_t underscore = name.find(u'_');
  if (underscore == std::u16string_view::npos) return {};
  const size_t end = name.find_first_of(u".@", underscore + 1);
  // For "de_DE.UTF-8" the underscore is at 2 and the end at 5, which gives the two characters
  // "DE". Without "." or "@" the count is npos and the rest of the name is taken.
  return std::u16string(name.substr(underscore + 1, end == std::u16string_view::npos ? end : end - underscore - 1));
}

bool DefaultServices::LocaleMeasurement(std::u16string* text) {
  const std::string name = LocaleName("LC_MEASUREMENT");
  // Only the measurement category is loaded, and the process's own locale stays as it is. The
  // langinfo item holds the number itself in its first byte, not a digit, and must be read before
  // the locale is freed.
  locale_t locale = ::newlocale(LC_MEASUREMENT_MASK, name.c_str(), static_cast<locale_t>(0));
  int32_t system = 0;
  if (locale) {
    // 1 metric, 2 US measure.
    system = static_cast<unsigned char>(::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale)[0]);
    ::freelocale(locale);
  } else {
    // A locale that is not installed: its territory tells.
    const std::u16string territory = TerritoryOfLocaleName(Utf8ToUtf16(name));
    if (territory.empty()) return false;
    system = (territory == u"US" || territory == u"LR" || territory == u"MM") ? 2 : 1;
  }
  if (system != 1 && system != 2) return false;
  // The numbering changes here: metric 1 becomes "0" and US 2 becomes "1", the values of
  // LOCALE_IMEASURE on Windows.
  if (text) *text = system == 2 ? u"1" : u"0";
  return true;
}

bool DefaultServices::LocaleCountry(int32_t* code) {
  std::u16string territory = TerritoryOfLocaleName(Utf8ToUtf16(LocaleName("LC_MEASUREMENT")));
  // LANG gets a second chance when the chosen name has no territory: LC_ALL=C with
  // LANG=sv_SE.UTF-8 finds "SE" and answers 46. A territory that is present but not in the table
  // fails without this step.
  if (territory.empty()) {
    const char* lang = std::getenv("LANG");
    territory = TerritoryOfLocaleName(Utf8ToUtf16(lang ? lang : ""));
  }
  const int32_t found = CountryCodeOfTerritory(territory);
  if (found == 0) return false;
  if (code) *code = found;
  return true;
}

std::u16string DefaultServices::ComputerName() {
  char buffer[256] = {};
  // The last byte is held back and stays zero, so the name is terminated even if it was cut.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return Utf8ToUtf16(buffer);
}

bool LocaleMeasurement(std::u16string* text) { return CurrentServices().LocaleMeasurement(text); }
bool LocaleCountry(int32_t* code) { return CurrentServices().LocaleCountry(code); }

std::u16string ComputerName() {
  const std::u16string name = CurrentServices().ComputerName();
  // Callers of this function get "?" instead of an empty name.
  return name.empty() ? u"?" : name;
}

}  // namespace platform
