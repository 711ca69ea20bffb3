#pragma once
// The user's locale, as the engine asks Windows for it: the measurement
// system and the country code. Both go through the installed services.
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

// LOCALE_IMEASURE: "0" metric, "1" US measure; false when the query fails.
PLATFORM_API bool LocaleMeasurement(std::u16string* text);
// LOCALE_ICOUNTRY: the international calling code of the user's country;
// false when the query fails.
PLATFORM_API bool LocaleCountry(int32_t* code);

// The country code that LOCALE_ICOUNTRY gives for a two-letter territory
// ("GB" 44); 0 for a territory the table does not know.
PLATFORM_API int32_t CountryCodeOfTerritory(std::u16string_view territory);
// The territory of a POSIX locale name ("en_GB.UTF-8@euro" gives "GB");
// empty when it names none.
PLATFORM_API std::u16string TerritoryOfLocaleName(std::u16string_view name);

// The machine's name; "?" stands for a name that cannot be obtained.
PLATFORM_API std::u16string ComputerName();

}  // namespace platform
