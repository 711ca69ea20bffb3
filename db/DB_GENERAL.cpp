// Record stamps and the header helpers that the stores of every record kind
// are built from.
#include <array>

#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Reference.h"
#include "platform/clock.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_GENERAL";
// The sequence fills the last four digits of a time stamp, so this limit must stay below 10000 to
// keep it out of the minutes.
constexpr int32_t kLastTimeStampSequence = 9900;

// The eight texts of a full header, in their order.
constexpr std::array<sChar* ComponentHeader::*, 8> kHeaderTexts = {
    &ComponentHeader::Name,  &ComponentHeader::Description,     &ComponentHeader::Source,
    &ComponentHeader::Notes, &ComponentHeader::PictureFilename, &ComponentHeader::PlanPictureFilename,
    &ComponentHeader::ElevationPictureFilename, &ComponentHeader::WebSite};

// The texts a store refreshes.
constexpr std::array<sChar* ComponentHeader::*, 4> kRefreshedTexts = {
    &ComponentHeader::Name, &ComponentHeader::Description, &ComponentHeader::Notes, &ComponentHeader::Source};

// A clock reading that names no real moment cannot be converted.
bool Convertible(const platform::SystemTime& t) {
  // The year limit keeps a date stamp within eight digits. Days are tested against 31 whatever the
  // month, and seconds are not tested because no stamp uses them.
  return t.Year >= 1 && t.Year <= 9999 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31 &&
         t.Hour >= 0 && t.Hour <= 23 && t.Minute >= 0 && t.Minute <= 59;
}

// The process-wide sequence; a fallback before the engine is up.
int32_t& Sequence() {
  // Callers get a reference, so they advance the stored counter itself. Counts made in this
  // fallback are not carried into Settings.
  static int32_t beforeStart = 0;
  return Settings ? Settings->TimeStampCounter : beforeStart;
}

// Both pointers must be valid; callers check them first.
void StampNow(LibraryFileDetails* library, RecordStamp* stamp) {
  stamp->UserID = library->CurrentUserID;
  stamp->DateStamp = GetDateStamp();
  stamp->TimeStamp = GetTimeStamp();
}

}  // namespace

// Packs the UTC date as year, month and day digits: 7 March 2024 gives 20240307. An unusable clock
// reading gives 0.
int32_t GetDateStamp() {
  const platform::SystemTime now = platform::UtcNow();
  if (!Convertible(now)) return 0;
  return now.Year * 10000 + now.Month * 100 + now.Day;
}

// Packs the UTC hour and minute ahead of a running sequence instead of seconds: 14:05 with
// sequence 37 gives 14050037. An unusable clock reading gives 0 and uses up no sequence number.
int32_t GetTimeStamp() {
  const platform::SystemTime now = platform::UtcNow();
  if (!Convertible(now)) return 0;
  int32_t& sequence = Sequence();
  // A stored counter may be out of range. Left alone, 12000 would add one to the minutes and leave
  // 2000 as the sequence.
  if (sequence < 0 || sequence > kLastTimeStampSequence) sequence = 0;
  const int32_t stamp = now.Hour * 1000000 + now.Minute * 10000 + sequence;
  if (++sequence > kLastTimeStampSequence) sequence = 0;
  return stamp;
}

// Looks no further than the record itself and its direct parent, so a record nested deeper gives
// null.
LibraryFileDetails* LibraryOfRecord(void* record) {
  if (!record) return nullptr;
  StructHeader* header = HeaderOf(record);
  if (header->StructID == kStructIdLibraryFileDetails) return static_cast<LibraryFileDetails*>(record);
  void* parent = header->Parent;
  if (parent && HeaderOf(parent)->StructID == kStructIdLibraryFileDetails)
    return static_cast<LibraryFileDetails*>(parent);
  return nullptr;
}

// Returns -1 when there is no record, no library can be found, or the record belongs to a library
// other than the one passed. A mode that is neither delete nor new only refreshes the stamp.
int32_t SetRowUpdateStamps(LibraryFileDetails* library, void* record, int32_t mode) {
  if (!record) return -1;
  RecordStamp* stamp = StampOf(record);
  LibraryFileDetails* owner = stamp->Library;
  if (owner && library && owner != library) return -1;
  if (!owner) owner = library;
  if (!owner) return -1;
  if (mode == kStampDelete) {
    // Each delete gives back one use. From a count of 3 the record drops to 2 and the call
    // succeeds without a new stamp or a Modified mark; only the last use goes on to mark it
    // deleted.
    --stamp->UseCount;
    if (stamp->UseCount > 0) return 1;
  }
  StampNow(owner, stamp);
  if (mode == kStampDelete) {
    stamp->Deleted = 1;
  } else if (mode == kStampNew) {
    // The header's parent is set along with the stamp, since LibraryOfRecord finds the library
    // through the parent.
    if (!stamp->Library) {
      stamp->Library = owner;
      HeaderOf(record)->Parent = owner;
    }
    // An ID of 0 means none assigned yet. With the counter at 41 the record becomes 42; a record
    // that already has an ID keeps it.
    if (stamp->ID == 0) stamp->ID = ++owner->CurrentIDCounter;
  }
  owner->Modified = 1;
  return 1;
}

// Returns 1 even when a header is null and nothing was copied, so the result does not tell the two
// cases apart.
int32_t CloneComponentHeaderText(ComponentHeader* destination, const ComponentHeader* source) {
  if (!destination || !source) return 1;
  for (sChar* ComponentHeader::*text : kHeaderTexts)
    CopyListStructsChars(kSource, __LINE__, &(destination->*text), source->*text);
  return 1;
}

int32_t CopyComponentHeaderText(ComponentHeader* destination, const ComponentHeader* source) {
  if (!destination || !source) return 1;
  for (sChar* ComponentHeader::*text : kHeaderTexts)
    CopysChars(kSource, __LINE__, &(destination->*text), source->*text);
  return 1;
}

// Assigns null to each of the eight texts; the header and its other fields stay.
int32_t DropComponentHeaderText(ComponentHeader* header) {
  if (!header) return 1;
  for (sChar* ComponentHeader::*text : kHeaderTexts) CopyTosChar(kSource, __LINE__, &(header->*text), nullptr);
  return 1;
}

bool SameRecordText(const sChar* a, const sChar* b) { return CompareTextNoCase(sCharPtr(a), sCharPtr(b)) == 0; }

// Two null headers count as equal, a null and a real one do not. The first differing text ends the
// comparison.
int32_t ComponentHeaderTextEqual(const ComponentHeader* a, const ComponentHeader* b) {
  if (!a || !b) return a == b ? 1 : 0;
  for (sChar* ComponentHeader::*text : kHeaderTexts)
    if (!SameRecordText(a->*text, b->*text)) return 0;
  return 1;
}

// Adds a use to the destination; the source's own count is not taken over.
int32_t UpdateRecordStamp(LibraryFileDetails* library, const RecordStamp* source, RecordStamp* destination,
                          int32_t) {
  if (!library || !source || !destination) return 1;
  ++destination->UseCount;
  destination->Library = library;
  destination->Deleted = source->Deleted;
  StampNow(library, destination);
  library->Modified = 1;
  return 1;
}

// The reference ids are copied as they stand, so ids that come from another library need
// TranslateReferences to turn them into this library's numbers. Unlike UpdateRecordStamp, this
// leaves the use count alone.
int32_t UpdateClassifiedHeader(LibraryFileDetails* library, const ClassifiedHeader* source,
                               ClassifiedHeader* destination, int32_t) {
  if (!library || !source || !destination) return 1;
  destination->Library = library;
  destination->Deleted = source->Deleted;
  StampNow(library, destination);
  destination->CategoryID = source->CategoryID;
  destination->ClassificationID = source->ClassificationID;
  destination->TypeID = source->TypeID;
  destination->Status = source->Status;
  library->Modified = 1;
  return 1;
}

int32_t UpdateComponentHeader(LibraryFileDetails* library, const ComponentHeader* source,
                              ComponentHeader* destination, int32_t isNew) {
  // The check made by UpdateClassifiedHeader would come too late, as the texts are read before
  // that call.
  if (!library || !source || !destination) return 1;
  // A change of letter case alone is not stored.
  for (sChar* ComponentHeader::*text : kRefreshedTexts)
    if (isNew || CompairsChars(source->*text, destination->*text) != 0)
      CopysChars(kSource, __LINE__, &(destination->*text), source->*text);
  // Stamps the record and marks the library modified even when no text differed.
  return UpdateClassifiedHeader(library, source, destination, isNew);
}

int32_t CopyWeight(const CG* source, CG* destination) {
  if (source && destination) *destination = *source;
  return 1;
}

// The ids returned by the matching calls are not kept; the walk is made for their effect on the
// receiving library. Rows marked deleted are passed over.
int32_t CopyLibraryGeneralData(LibraryFileDetails* library, LibraryFileDetails* source) {
  if (!library || !source) return 1;
  for (void* row = source->Categories.Head; row; row = HeaderOf(row)->Next)
    if (!static_cast<ObjectCategory*>(row)->General.Deleted)
      GetMatchingCategoryID(library, static_cast<ObjectCategory*>(row));
  for (void* row = source->Classifications.Head; row; row = HeaderOf(row)->Next)
    if (!static_cast<ObjectClassification*>(row)->General.Deleted)
      GetMatchingClassificationID(library, static_cast<ObjectClassification*>(row));
  return 1;
}

// Each id is looked up in its own library, because the same number can stand for different rows in
// two libraries. The kind matters only for the types.
bool ReferencesMatch(LibraryFileDetails* libraryA, const ClassifiedHeader& a, LibraryFileDetails* libraryB,
                     const ClassifiedHeader& b, int32_t kind) {
  return CategoriesMatch(libraryA, a.CategoryID, libraryB, b.CategoryID) &&
         ClassificationsMatch(libraryA, a.ClassificationID, libraryB, b.ClassificationID) &&
         TypesMatch(libraryA, a.TypeID, libraryB, b.TypeID, kind);
}

// Works in place and expects ids of the source library. A second call on the same header would
// take the new ids for source ids.
void TranslateReferences(LibraryFileDetails* source, LibraryFileDetails* destination, ClassifiedHeader* header,
                         int32_t kind) {
  if (!source || !destination || source == destination || !header) return;
  // If category 7 of the source matches 12 in the destination, the header ends with 12. An id of 0
  // or less, or one with no row in the source, stays unchanged; the other two references follow
  // the same rule.
  if (header->CategoryID > 0)
    if (const ObjectCategory* row = FindCategoryStruct(source, header->CategoryID))
      header->CategoryID = GetMatchingCategoryID(destination, row);
  if (header->ClassificationID > 0)
    if (const ObjectClassification* row = FindClassificationStruct(source, header->ClassificationID))
      header->ClassificationID = GetMatchingClassificationID(destination, row);
  if (header->TypeID > 0)
    if (const ObjectType* row = FindTypeStruct(source, kind, header->TypeID))
      header->TypeID = GetMatchingTypeID(destination, row);
}
