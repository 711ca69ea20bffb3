#pragma once
// The JSON backend of the typed streams: a writer builds an orv::Dom, a
// reader looks values up by name in one.
//
// Navigation keeps no stack: entering a node stores the node it was entered
// from in the entered node's parent link, and leaving goes back along it. An
// array item's link is the node that holds the array, so one leave returns
// there. Every enter or begin must be matched by its leave or end. Outside
// JSON every navigation call does nothing and returns 1.
//
// Values written under a key the current object already holds are gathered
// into an array (a scalar becomes the array's first element); a list started
// with BeginStreamArrayItem(key, false) collects its values the same way. A
// reader's k-th read of a key in one object takes the k-th value: a scalar
// serves k = 0, and past the end the read fails.
//
// Records filed positionally may begin an object or a list under a key that
// already holds one: the objects then collect as the elements of an array,
// and so do the lists (an array of arrays). The reader's k-th entry of such
// an object takes element k; the items of such a list come from list k, k
// being the lists finished so far (EndStreamListRead). An object or a list
// begun once reads as before.
//
// A failed navigation (no current node, a missing key where one is needed,
// an index out of range) sets the stream status to -1, so that nothing is
// read from or written to the wrong place afterwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/DB_Stream.h"

// Capacity of a record key in wide characters, terminator included.
constexpr int32_t kJsonKeyChars = 64;

// Switches a reader whose document is loaded to JSON: status 1, the six JSON
// read callbacks, the current node at the root, the JSON flag; 1.
int32_t SetReadStreamToJson(ReadStreamDetails* reader);
// Switches a writer to building its document in the unit system (0 changes
// nothing): the six JSON write callbacks, the current node at the root, the
// JSON flag; 1.
int32_t SetWriteStreamToJson(WriteStreamDetails* writer, int32_t unitSystem);

// Reader navigation.
// current[key] becomes the current node (a missing key is created as null).
int32_t EnterStreamObject(ReadStreamDetails* reader, const char16_t* key);
// Element `index` of the array under the key, or the value itself when it
// is not an array (index 0 only); the key must exist.
int32_t EnterStreamArrayItem(ReadStreamDetails* reader, const char16_t* key, int32_t index);
int32_t LeaveStreamObject(ReadStreamDetails* reader);
int32_t LeaveStreamArrayItem(ReadStreamDetails* reader, const char16_t* key, int32_t index);
// Ends the reading of one list under the key (after its items were entered
// and left), so that a key holding several lists serves the next one; 1.
int32_t EndStreamListRead(ReadStreamDetails* reader, const char16_t* key);
// How many values under the key the current object holds that no read has
// taken yet (objects entered count as values); 0 when the key is absent and
// outside JSON.
int32_t CountStreamValuesLeft(ReadStreamDetails* reader, const char16_t* key);
// The key of the struct id into keyOut (kJsonKeyChars) and, when the current
// node has it, the size of its array (0 for a value that is not an array): 1.
// -1 when the key is absent, outside JSON or without a current node. Struct
// id 0 gives 1 and changes nothing.
int32_t GetStreamArraySize(ReadStreamDetails* reader, int32_t structId, int32_t* count, char16_t* keyOut);

// Writer navigation.
// A new empty object under the key becomes the current node: it replaces a
// value there, or, when the key holds an object already, joins it in an
// array. When the current node is an array, the key of its last element is
// entered instead.
int32_t BeginStreamObject(WriteStreamDetails* writer, const char16_t* key);
int32_t EndStreamObject(WriteStreamDetails* writer);
// item true: appends a null element to the array under the key and enters
// it. item false: starts a list that the following values under the key
// fill (the key is set to null; when it holds a list already, the new list
// is added beside it).
int32_t BeginStreamArrayItem(WriteStreamDetails* writer, const char16_t* key, bool item);
int32_t EndStreamArrayItem(WriteStreamDetails* writer, const char16_t* key, bool item);

// The value callbacks.
int32_t JsonWriteStreamLong(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t JsonWriteStreamShort(WriteStreamDetails* writer, const char16_t* key, int16_t value);
int32_t JsonWriteStreamByte(WriteStreamDetails* writer, const char16_t* key, uint8_t value);
int32_t JsonWriteStreamDouble(WriteStreamDetails* writer, const char16_t* key, double value);
int32_t JsonWriteStreamFloat(WriteStreamDetails* writer, const char16_t* key, float value);
int32_t JsonWriteStreamString(WriteStreamDetails* writer, const char16_t* key, const char16_t* text);
int32_t JsonReadStreamLong(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t JsonReadStreamShort(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
int32_t JsonReadStreamByte(ReadStreamDetails* reader, const char16_t* key, uint8_t* value);
int32_t JsonReadStreamDouble(ReadStreamDetails* reader, const char16_t* key, double* value);
int32_t JsonReadStreamFloat(ReadStreamDetails* reader, const char16_t* key, float* value);
int32_t JsonReadStreamString(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity);

// Record types and their keys.
struct JsonStructKey {
  int32_t StructID;
  const char16_t* Key;
};
const JsonStructKey* JsonStructKeyTable();
int32_t JsonStructKeyCount();
// The key of a struct id; "" for an id without one.
const char16_t* GetStructIDJsonKey(int32_t structId);

// The records of several types that a JSON object holds, grouped by type in
// the order of the candidates.
struct JsonStructIDList {
  std::vector<std::pair<int32_t, int32_t>> Entries;  // struct id, number of records
  size_t Position = 0;
  int32_t HandedOut = 0;  // records of the current entry handed out
  ReadStreamDetails* Reader = nullptr;
  char16_t Key[kJsonKeyChars] = {};
};
// Empties the list, binds it to the reader and, in JSON, lists each candidate
// whose key the current node holds (an array counts its elements, anything
// else 1); 1.
int32_t ListJsonStructIDs(JsonStructIDList* list, ReadStreamDetails* reader, const int32_t* candidates,
                          int32_t count);
// The next record: its struct id and key, and as result its index in its
// key's array (0 for a single object). Id 0 and "" when none is left.
int32_t NextJsonStructID(JsonStructIDList* list, ReadStreamDetails* reader, char16_t* keyOut, int32_t* structId);

// Strict conversions between UTF-16 (surrogate pairs joined) and UTF-8:
// false / -1 for a lone surrogate or ill-formed UTF-8. Utf8ToWide stores at
// most capacity - 1 units (never half a pair) and a terminator.
bool WideToUtf8(std::u16string_view text, std::string* out);
int32_t Utf8ToWide(std::string_view text, char16_t* buffer, int32_t capacity);
