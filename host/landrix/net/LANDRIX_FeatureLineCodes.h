#pragma once
// The table of localised feature-line codes of the road-design host, kept in
// the engine's global list of feature-line codes, and its translations.
#include <cstdint>
#include <string>

struct FeatureLineCode;

// The file name that follows the road-design content folder.
inline constexpr char16_t kFeatureLineCodeFileName[] = u"LdxStockSubassemblyScripts.codes";

// Empties the table and loads it from the file in the folder the product
// key's "LNDCContent_Dir" names (the value ends with its separator). A
// missing or unreadable file leaves the table empty. 1.
int32_t LoadLocalizedFeatureLineCodes();
// The same from a file of that path.
int32_t LoadLocalizedFeatureLineCodesFrom(const std::u16string& path);
// Frees every record of the table.
void EmptyFeatureLineCodes();

// The first record whose untranslated (resp. localised) code is exactly
// `code`; null when none is.
FeatureLineCode* FindFeatureLineCodeBasedOnOriginalCode(const std::u16string& code);
FeatureLineCode* FindFeatureLineCodeBasedOnLocalizedCode(const std::u16string& code);
// Translations both ways; a code the table does not hold passes through.
std::u16string GetLocalizeFeatureLineCodeFromOriginalCode(const std::u16string& code);
std::u16string GetOriginalFeatureLineCodeFromLocalizedCode(const std::u16string& code);
// The description of a localised code; "" when the table does not hold it.
std::u16string GetLocalizedFeatureLineDescriptionFromLocalizedCode(const std::u16string& code);
