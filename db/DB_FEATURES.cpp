// Features (struct id 113): the built-in rows and their lookup.
#include "db/DB_ReferenceRows.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_FEATURES";

// ID, kind, message.
constexpr ReferenceRow kFeatureRows[] = {
    {-1, 103, 10096},    // Front Primary Axle 1
    {-2, 103, 10097},    // Front Coupling
    {-4, 103, 10099},    // Rear Primary Axle 1
    {-5, 103, 10100},    // Rear Coupling
    {-41, 104, 10102},   // At ends of axle
    {-42, 104, 10103},   // Evenly spaced
    {-46, 104, 10393},   // At specified spacing
    {-101, 0, 10105},    // Center of Gravity
    {-121, 109, 10111},  // Front Axles
    {-122, 109, 10108},  // Rear Axles
    {-123, 109, 10109},  // Front Coupling
    {-124, 109, 10110},  // Rear Coupling
};
static_assert(std::size(kFeatureRows) == 12);

}  // namespace

ReferenceRows BuiltInFeatureRows() { return {kFeatureRows, static_cast<int32_t>(std::size(kFeatureRows))}; }

int32_t AddDefaultFeatures(LibraryFileDetails* library) {
  if (!library) return -1;
  return reference_rows::AddBuiltIn<Feature>(library, &library->Features, kStructIdFeature, BuiltInFeatureRows(),
                                             kSource, __LINE__);
}

Feature* FindFeatureStruct(LibraryFileDetails* library, int32_t featureID) {
  return library ? reference_rows::Find<Feature>(library->Features, featureID) : nullptr;
}
