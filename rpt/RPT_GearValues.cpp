// The library values the outline builder reads beside the spine's.
#include "rpt/RPT_GearValues.h"

#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"

double UnitHeight(LibraryFileDetails* library, const SpineUnit& u, double scale) {
  const ObjectMapEntry* entry = GetSpineUnitsOMEntry(library, const_cast<SpineUnit*>(&u));
  const auto* unit = entry ? MappedRecordAs<const Unit>(library, entry, kStructIdUnit) : nullptr;
  return unit ? unit->OverallHeight * scale : 0;
}
