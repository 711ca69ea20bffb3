#pragma once
// The header values a drawing file carries, as one table that the DXF and
// KVXD readers and writers share.
#include <string>

#include "internal.h"

namespace kovex {

enum class HeaderKind { kLayer, kLinetype, kColor, kLineWeight, kReal, kFlag, kPoint };

struct HeaderVariable {
  const char16_t* name;  // without the "$"
  int16_t code;          // the DXF group code of its value (of x for a point)
  HeaderKind kind;
};

inline constexpr HeaderVariable kHeaderVariables[] = {
    {u"EXTMIN", 10, HeaderKind::kPoint},     {u"EXTMAX", 10, HeaderKind::kPoint},
    {u"ORTHOMODE", 70, HeaderKind::kFlag},   {u"LTSCALE", 40, HeaderKind::kReal},
    {u"CLAYER", 8, HeaderKind::kLayer},      {u"CELTYPE", 6, HeaderKind::kLinetype},
    {u"CECOLOR", 62, HeaderKind::kColor},    {u"CELTSCALE", 40, HeaderKind::kReal},
    {u"CELWEIGHT", 370, HeaderKind::kLineWeight}, {u"ANGBASE", 50, HeaderKind::kReal},
    {u"ANGDIR", 70, HeaderKind::kFlag},      {u"TILEMODE", 70, HeaderKind::kFlag},
};

// The value of a variable as numbers (a point takes three), or as the id
// of a table record.
struct HeaderValue {
  double numbers[3] = {0, 0, 0};
  KvDbObjectId id;
};

HeaderValue GetHeaderValue(const KvDbDatabase::Impl* impl, const HeaderVariable& variable);
void SetHeaderValue(KvDbDatabase::Impl* impl, const HeaderVariable& variable, const HeaderValue& value);

}  // namespace kovex
