#pragma once
// The reference rows of a library (types, categories, classifications,
// features) with their built-in rows, the record stamps and the header and
// attribute helpers that every library record uses. The slot services
// (FindTypeStruct, GetMatchingCategoryID, SetRowUpdateStamps,
// CopyObjectAttrib ...) are declared in Slots.h.
#include <cstdint>

#include "db/DB_Library.h"

// A built-in reference row: its ID, the kind of record it applies to (0 any)
// and the message that names it.
struct ReferenceRow {
  int32_t ID;
  int32_t Kind;
  int32_t MessageID;
};
struct ReferenceRows {
  const ReferenceRow* Rows;
  int32_t Count;
};
ReferenceRows BuiltInTypeRows();            // 68 rows
ReferenceRows BuiltInCategoryRows();        // 96 rows
ReferenceRows BuiltInClassificationRows();  // 3 rows
ReferenceRows BuiltInFeatureRows();         // 12 rows

// Appends the built-in rows of a kind in table order; 1, or -1 when a row
// could not be allocated.
int32_t AddDefaultTypes(LibraryFileDetails* library);
int32_t AddDefaultCategories(LibraryFileDetails* library);
int32_t AddDefaultClassifications(LibraryFileDetails* library);
int32_t AddDefaultFeatures(LibraryFileDetails* library);

Feature* FindFeatureStruct(LibraryFileDetails* library, int32_t featureID);

// The ID in the library of the row a record of another library names: a
// negative ID as it is; a positive one the first live row of the same kind
// and text; else (or for ID 0) a new row with the next ID. 0 for none.
int32_t GetMatchingTypeID(LibraryFileDetails* library, const ObjectType* type);
// The same without adding a row: the record's own ID when it is 0 or
// negative, the matching ID, or 0.
int32_t FindMatchingTypeID(LibraryFileDetails* library, const ObjectType* type);
int32_t FindMatchingCategoryID(LibraryFileDetails* library, const ObjectCategory* category);
int32_t FindMatchingClassificationID(LibraryFileDetails* library, const ObjectClassification* classification);
// Appends a category as GetMatchingCategoryID would, when it has none.
void AddMissingCategory(LibraryFileDetails* library, const ObjectCategory* category);

// Whether ID a of library A and ID b of library B name the same row: equal
// IDs of 0 or below at once, else two live rows of one kind and text.
bool TypesMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b, int32_t kind);
bool CategoriesMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b);
bool ClassificationsMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b);
// Category, classification and type (of the kind) of two headers, each of
// its own library.
bool ReferencesMatch(LibraryFileDetails* libraryA, const ClassifiedHeader& a, LibraryFileDetails* libraryB,
                     const ClassifiedHeader& b, int32_t kind);
// After a record was copied from the source library into another: its
// category, classification and type (of the kind) above 0 become the
// destination's IDs of the same rows (matched or added by kind and text).
void TranslateReferences(LibraryFileDetails* source, LibraryFileDetails* destination, ClassifiedHeader* header,
                         int32_t kind);

// The UTC date as YYYYMMDD and the time as HHMM x 10000 plus the process's
// time-stamp sequence (0..9900, advanced by each stamp); 0 when the clock
// cannot be converted (the sequence then stays).
int32_t GetDateStamp();
int32_t GetTimeStamp();

// Whether two texts of records are the same text, letter case aside; a
// missing text is the empty one (a text emptied by an edit keeps its record,
// one read back from a file has none).
bool SameRecordText(const sChar* a, const sChar* b);

// 1 when the eight texts of the headers are equal (letter case aside, a
// missing text empty).
int32_t ComponentHeaderTextEqual(const ComponentHeader* a, const ComponentHeader* b);

// Header refresh of the copy-on-write stores, from a working copy's header
// into the stored record's; nothing for a null header.
// The stamp: one more use, the library, the deleted flag, the current user
// and now.
int32_t UpdateRecordStamp(LibraryFileDetails* library, const RecordStamp* source, RecordStamp* destination,
                          int32_t isNew);
// The stamp without the use, and category, classification, type and status.
int32_t UpdateClassifiedHeader(LibraryFileDetails* library, const ClassifiedHeader* source,
                               ClassifiedHeader* destination, int32_t isNew);
// As UpdateClassifiedHeader, and Name, Description, Notes and Source where
// the record is new or they differ other than in letter case.
int32_t UpdateComponentHeader(LibraryFileDetails* library, const ComponentHeader* source,
                              ComponentHeader* destination, int32_t isNew);

int32_t CopyWeight(const CG* source, CG* destination);

// Attributes: equal in everything but Flags and NumHeights (texts without
// regard to case); lists equal when every attribute of B has an equal one
// in A (two empty lists are equal, an empty and another not).
int32_t ObjectAttribEqual(const ObjectAttrib* a, const ObjectAttrib* b);
int32_t ObjectAttribListsEqual(const ObjectAttrib* firstA, const ObjectAttrib* firstB);

// The attribute-type tree: what an attribute's type id means, the symbol
// drawn for it when the attribute names none, and its name message.
struct ObjectAttribType {
  int32_t TypeID;
  int32_t ParentID;
  int32_t DefaultSymbol;  // 0: a marker circle with a direction tick
  int32_t NameMessage;
};
// The rows, ended by a row of id 0, and their count without the end row.
const ObjectAttribType* ObjectAttribTypeTree();
int32_t ObjectAttribTypeCount();
// The row of a type id, or null.
const ObjectAttribType* FindObjectAttribType(int32_t typeID);

// Record-stamp modes of SetRowUpdateStamps.
constexpr int32_t kStampNew = 1;
constexpr int32_t kStampDelete = 2;
constexpr int32_t kStampChanged = 3;
