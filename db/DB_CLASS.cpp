// Classifications (struct id 111): the built-in rows, their lookups and
// matching.
#include "db/DB_ReferenceRows.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_CLASS";

// ID, kind, message.
constexpr ReferenceRow kClassificationRows[] = {
    {-1, 0, 10113},    // (Unspecified)
    {-1, 105, 10340},  // Guided
    {-2, 105, 10341},  // Steered
};
// An ID can recur under another kind: -1 stands under kind 0 and again under 105, so in this table
// a row is named by its ID and kind together. A row added above must be counted here too.
static_assert(std::size(kClassificationRows) == 3);

}  // namespace

ReferenceRows BuiltInClassificationRows() {
  return {kClassificationRows, static_cast<int32_t>(std::size(kClassificationRows))};
}

// Returns -1 without a library; otherwise the shared helper's result is passed on unchanged.
int32_t AddDefaultClassifications(LibraryFileDetails* library) {
  if (!library) return -1;
  return reference_rows::AddBuiltIn<ObjectClassification>(library, &library->Classifications,
                                                          kStructIdObjectClassification,
                                                          BuiltInClassificationRows(), kSource, __LINE__);
}

ObjectClassification* FindClassificationStruct(LibraryFileDetails* library, int32_t classificationID) {
  return library ? reference_rows::Find<ObjectClassification>(library->Classifications, classificationID) : nullptr;
}

// Without a library the list pointer is null too, as a member's address can't be formed from a
// null library. The helper still runs and settles the result for that case.
int32_t GetMatchingClassificationID(LibraryFileDetails* library, const ObjectClassification* classification) {
  LinkedList* rows = library ? &library->Classifications : nullptr;
  return reference_rows::GetMatchingID(library, rows, kStructIdObjectClassification, classification, kSource, __LINE__);
}

int32_t FindMatchingClassificationID(LibraryFileDetails* library, const ObjectClassification* classification) {
  return reference_rows::FindMatchingID(library ? &library->Classifications : nullptr, classification);
}

// The two libraries are tested separately, so a null on one side doesn't keep the other side's
// list from being passed.
bool ClassificationsMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b) {
  return reference_rows::Match<ObjectClassification>(libraryA ? &libraryA->Classifications : nullptr, a,
                                                     libraryB ? &libraryB->Classifications : nullptr, b);
}
