// The common filed records.
#include "db/DB_CommonRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DrawingSettings.h"
#include "LineDetails.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Password.h"
#include "db/DB_StreamJson.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_CommonRecords";

// Version gates of the common records.
constexpr int64_t kVersion302 = 302;      // record headers lose legacy values; optional texts lose their flag
// The readers test these gates against the version of the stream, while the writers here have no
// gates and file the newest layout. A new field therefore needs a gate, and a read at the same
// place in the order as its write.
constexpr int64_t kVersion303 = 303;      // display attributes: LineTypeNumber, LayerNumber
constexpr int64_t kVersion305 = 305;      // full headers carry Source, Description, Notes
constexpr int64_t kVersion504 = 504;      // short headers lose their texts
constexpr int64_t kVersion675 = 675;      // entity attribute flags; named attributes carry Type
constexpr int64_t kVersion80300 = 80300;  // SavedVersions filed; PictureFilename, WebSite
constexpr int64_t kVersion85102 = 85102;  // plan and elevation pictures
constexpr int64_t kVersion88000 = 88000;  // object attribute heights
constexpr int64_t kVersion88001 = 88001;  // AttribFlags and object attribute flags filed
constexpr int64_t kVersion89501 = 89501;  // command details
constexpr int64_t kVersion90001 = 90001;  // polyline Details bits; command SubID and Options
constexpr int64_t kVersion92300 = 92300;  // entity ReactorID
constexpr int64_t kVersion92500 = 92500;  // polyline user data
constexpr int64_t kVersion150050 = 150050;  // units filed by id; display attributes lose a legacy value
constexpr int64_t kVersion160001 = 160001;  // VersionData holds HostDetails only
constexpr int64_t kVersion180138 = 180138;  // texts keep their runs of spaces

constexpr int32_t kMaxSavedVersionsWritten = 10;

// Polyline "Details" bits.
constexpr int32_t kPLineClosed = 0x1;
constexpr int32_t kPLineBulges = 0x100;
constexpr int32_t kPLineZPerVertex = 0x200;
// Excludes kPLineZPerVertex: the writer sets one or the other, or neither when all z values are 0.
constexpr int32_t kPLineCommonZ = 0x400;
constexpr int32_t kPLineUserData1 = 0x800;
constexpr int32_t kPLineUserData2 = 0x1000;

// Display attribute flags that data below 88001 filed as separate values.
constexpr int16_t kAttribLineTypeFlag = 0x10;
constexpr int16_t kAttribScaleFlag = 0x4;
constexpr int16_t kAttribLineWeightFlag = 0x40;

int64_t Version(const ReadStreamDetails* reader) { return StreamVersion(reader); }

// Takes an obsolete value off the stream and forgets it. Leaving out such a read would put the
// reads after it out of step with what older data filed.
void ReadDropped(ReadStreamDetails* reader, const char16_t* key) {
  int32_t dropped = 0;
  ReadLongFromStream(reader, key, &dropped);
}

// The text counterpart of ReadDropped: a null buffer of no capacity takes the text off the stream
// without keeping it.
void ReadDroppedText(ReadStreamDetails* reader, const char16_t* key) {
  ReadStringFromStream(reader, key, nullptr, 0);
}

// Gives up a text by copying null over it. A null pointer or an absent text is skipped, so this
// can run on a zeroed record.
void Release(sChar** text) {
  if (text && *text) CopyTosChar(kSource, __LINE__, text, nullptr);
}

// The legacy values that record headers below 302 carry after the ID.
void ReadLegacyHeaderValues(ReadStreamDetails* reader, RecordStamp* header) {
  // The header readers call this straight after the ID, because that is where the older data has
  // these values. From 302 on nothing is read, and PreviousID and UseCount keep what they held.
  if (Version(reader) >= kVersion302) return;
  ReadDropped(reader, u"Legacy1");
  ReadDropped(reader, u"Legacy2");
  ReadDropped(reader, u"Legacy3");
  ReadLongFromStream(reader, u"PreviousID", &header->PreviousID);
  // The count goes through a local int16_t, the type the read call fills. It starts from the
  // present value, so a read that stores nothing leaves the field unchanged.
  int16_t useCount = header->UseCount;
  ReadLongAsShortFromStream(reader, u"UseCount", &useCount);
  header->UseCount = useCount;
}

// A linked line weight wins over the stored ID. The attribute readers clear the link and fill the
// ID, so attributes that were just read are filed again from LineWeightID.
int32_t LineWeightIdOf(const EntityAttribDetails* attributes) {
  return attributes->LineWeight ? attributes->LineWeight->LineWeightID : attributes->LineWeightID;
}

// The line type named by a standard id and a name read from the stream.
void ReadLineType(ReadStreamDetails* reader, const char16_t* nameKey, EntityAttribDetails* attributes,
                  DrawingSettings* settings) {
  // The stream holds no link to a line type, just its standard ID and name. They go into a
  // temporary record that is matched against the line types known to the settings.
  LineTypeDetails test{};
  ReadLongFromStream(reader, u"LineTypeStdId", &test.StandardID);
  // This value sits between the ID and the name, so it must be taken off the stream here and not
  // later.
  if (Version(reader) < kVersion150050) ReadDropped(reader, u"LineTypeDummy");
  ReadStringFromStream(reader, nameKey, test.Name, kLineTypeNameChars);
  // After a failed read the ID and name may be incomplete, so no lookup is made and the earlier
  // LineType stays.
  if (reader->Status == 1) attributes->LineType = FindMatchingLineType(settings, &test);
}

// Turns a yes/no value of older data into a bit of AttribFlags. It can set a bit but not clear
// one, so the callers zero AttribFlags first. For example, a LineTypeFlag of 1, a ScaleFlag of 1
// and a LineWeightFlag of 0 give 0x10 | 0x4 = 0x14.
void SetFlagFromLegacyValue(ReadStreamDetails* reader, const char16_t* key, EntityAttribDetails* attributes,
                            int16_t flag) {
  int32_t value = 0;
  ReadLongFromStream(reader, key, &value);
  if (reader->Status == 1 && value != 0) attributes->AttribFlags = static_cast<int16_t>(attributes->AttribFlags | flag);
}

// Shared by the plain and the named attribute writers, which differ in the key of the line type's
// name. The order here is the order both readers expect, so a change must be made in all three
// places. Without a line type, 0 and an empty name are filed to keep the layout the same.
void WriteAttributeValues(WriteStreamDetails* writer, const EntityAttribDetails* a, const char16_t* nameKey) {
  WriteShortToStream(writer, u"AttribFlags", a->AttribFlags);
  WriteColourToStream(writer, u"RGB", a->RGB);
  WriteLongToStream(writer, u"LineTypeStdId", a->LineType ? a->LineType->StandardID : 0);
  WriteStringToStream(writer, nameKey, a->LineType ? a->LineType->Name : u"");
  WriteLongToStream(writer, u"LineTypeNumber", a->LineTypeNumber);
  WriteLongToStream(writer, u"LineTypeScale", a->LineTypeScale);
  WriteLongToStream(writer, u"LineWeightID", LineWeightIdOf(a));
  WriteSCharToStream(writer, u"LayerName", a->LayerName);
  WriteLongToStream(writer, u"LayerNumber", a->LayerNumber);
}

// The constants of each trailer kind, and the keys it is read under.
struct TrailerKind {
  int32_t Values[4];
  const char16_t* Keys[4];
};
// The enumerator's number is the index into the table, with no range check, so the rows must stay
// in the order of StreamTrailerKind and a new kind needs its row at the matching place. The table
// is static, which is why a reference to a row can be returned.
const TrailerKind& TrailerOf(StreamTrailerKind kind) {
  static const char16_t* const kCheckLong[4] = {u"CheckLong1", u"CheckLong2", u"CheckLong3", u"CheckLong4"};
  static const TrailerKind kKinds[] = {
      {{12345, 67890, 98765, 43210}, {kCheckLong[0], kCheckLong[1], kCheckLong[2], kCheckLong[3]}},
      {{98765, 43210, 12345, 67890}, {kCheckLong[0], kCheckLong[1], kCheckLong[2], kCheckLong[3]}},
      {{24680, 13579, 97531, 86420}, {kCheckLong[0], kCheckLong[1], kCheckLong[2], kCheckLong[3]}},
      {{11235, 81321, 3455, 89144}, {u"Check[0]", u"Check[1]", u"Check[2]", u"Check[3]"}},
      {{11235, 81321, 3455, 89144}, {u"Check[0]", u"Check[1]", u"Check[2]", u"Check[3]"}},
      {{23581, 32134, 55891, 44233}, {u"check[0]", u"check[1]", u"check[2]", u"check[3]"}},
      {{43510, 98565, 12545, 67590}, {kCheckLong[0], kCheckLong[1], kCheckLong[2], kCheckLong[3]}},
  };
  return kKinds[static_cast<int32_t>(kind)];
}

}  // namespace

// ---------------------------------------------------------------------------
// Version data

int32_t WriteVersionDataToStream(WriteStreamDetails* writer, const char16_t* key, const VersionData* data) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  BeginStreamObject(writer, key);
  // The host text comes from the global Settings, not from data, so a record read from another
  // host is filed with this host's description.
  WriteStringToStream(writer, u"HostDetails", Settings ? Settings->HostDescription : u"");
  // A version list ends at the first 0. This one holds nothing but that end mark and stands in
  // when there is no data, so the list is still filed.
  static const int32_t kNone[1] = {0};
  WriteVersionListToStream(writer, u"SavedVersions", data ? data->SavedVersions : kNone, kCurrentProgramVersion,
                           kMaxSavedVersionsWritten);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadVersionDataFromStream(ReadStreamDetails* reader, const char16_t* key, VersionData* data) {
  if (!reader) return -1;
  // With no record to fill, nothing is read and the stream does not move on; this call can't be
  // used to skip version data.
  if (reader->Status != 1 || !data) return reader->Status;
  const int64_t version = Version(reader);
  EnterStreamObject(reader, key);
  // Needed further down just for data below 80300, but filed by everything below 160001, so it has
  // to be read in either case.
  int32_t originalVersion = 0;
  if (version < kVersion160001) {
    ReadLongFromStream(reader, u"OriginalFileVersion", &originalVersion);
    ReadDroppedText(reader, u"SourceVersion");
    ReadDroppedText(reader, u"OSVersion");
  }
  ReadStringFromStream(reader, u"HostDetails", data->HostDetails, kHostDetailsChars);
  if (version >= kVersion80300) {
    ReadLongListFromStream(reader, u"SavedVersions", data->SavedVersions, kSavedVersionsEntries);
    // The serial numbers follow the versions in this range. They are read into no list with no
    // capacity, which drops them.
    if (version < kVersion160001) ReadLongListFromStream(reader, u"SavedSerialNumbers", nullptr, 0);
  } else if (reader->Status == 1) {
    // Older data names only its own version and the one it was made with.
    auto hundredfold = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v * 100, INT32_MIN, INT32_MAX)); };
    // Builds pairs of -1 and a version, with the versions multiplied by 100. Data of version 700
    // made with 650 gives -1, 70000, -1, 65000, 0; if both are 700 the second pair is left out and
    // the list is -1, 70000, 0. The product is formed in 64 bits and clamped before it is
    // narrowed, so a huge version can't wrap round.
    int32_t* list = data->SavedVersions;
    int32_t n = 0;
    list[n++] = -1;
    list[n++] = hundredfold(version);
    if (originalVersion != version) {
      list[n++] = -1;
      list[n++] = hundredfold(originalVersion);
    }
    // The end mark that readers of the list stop at. With both pairs present it is the fifth
    // entry, so the array must hold at least five.
    list[n] = 0;
  }
  LeaveStreamObject(reader);
  return reader->Status;
}

// Joins the entries with commas up to the first 0 or the end of the array, so a full list needs no
// end mark. The entries -1, 70000, 0 become "Unknown,70000". Null data gives an empty text, while
// a missing buffer or a capacity below 1 leaves everything untouched.
void FormatSavedVersionsText(const VersionData* data, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return;
  std::u16string text;
  for (int32_t i = 0; data && i < kSavedVersionsEntries && data->SavedVersions[i] != 0; ++i) {
    if (!text.empty()) text += u",";
    text += data->SavedVersions[i] == -1 ? std::u16string(u"Unknown") : DecimalText(data->SavedVersions[i]);
  }
  CopyText(buffer, static_cast<size_t>(capacity), text);
}

// ---------------------------------------------------------------------------
// Record headers

int32_t WriteDatabaseRecordHeaderToStream(WriteStreamDetails* writer, const char16_t* key,
                                          const ComponentHeader* header) {
  if (!writer) return -1;
  // A null header files nothing at all, not even an empty object, unlike the attribute writers,
  // which file default values. The reader expects a header, so the caller must not count on one
  // being there.
  if (writer->Status != 1 || !header) return writer->Status;
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ID", header->ID);
  WriteLongToStream(writer, u"UserID", header->UserID);
  WriteLongToStream(writer, u"DateStamp", header->DateStamp);
  WriteLongToStream(writer, u"TimeStamp", header->TimeStamp);
  WriteSCharToStream(writer, u"Name", header->Name);
  WriteSCharToStream(writer, u"Source", header->Source);
  WriteSCharToStream(writer, u"Description", header->Description);
  WriteSCharToStream(writer, u"Notes", header->Notes);
  WriteLongToStream(writer, u"CategoryID", header->CategoryID);
  WriteLongToStream(writer, u"ClassificationID", header->ClassificationID);
  WriteLongToStream(writer, u"TypeID", header->TypeID);
  WriteLongToStream(writer, u"Status", header->Status);
  WriteSCharToStream(writer, u"PictureFilename", header->PictureFilename);
  WriteSCharToStream(writer, u"PlanPictureFilename", header->PlanPictureFilename);
  WriteSCharToStream(writer, u"ElevationPictureFilename", header->ElevationPictureFilename);
  WriteSCharToStream(writer, u"WebSite", header->WebSite);
  EndStreamObject(writer);
  return writer->Status;
}

// Fields that the stream's version does not have keep the values they held before the call, so the
// caller should pass a header whose contents are already sound defaults.
int32_t ReadDatabaseRecordHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, ComponentHeader* header) {
  if (!reader) return -1;
  if (reader->Status != 1 || !header) return reader->Status;
  const int64_t version = Version(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ID", &header->ID);
  ReadLegacyHeaderValues(reader, header);
  ReadLongFromStream(reader, u"UserID", &header->UserID);
  ReadLongFromStream(reader, u"DateStamp", &header->DateStamp);
  ReadLongFromStream(reader, u"TimeStamp", &header->TimeStamp);
  ReadSCharFromStream(reader, u"Name", &header->Name);
  if (version >= kVersion305) {
    ReadSCharFromStream(reader, u"Source", &header->Source);
    ReadSCharFromStream(reader, u"Description", &header->Description);
    ReadSCharFromStream(reader, u"Notes", &header->Notes);
    // Applied to the two longer texts and not to Name or Source. It has to follow the read, as it
    // works on the stored text.
    ConvertSpaceRunsToLineBreaks(reader, &header->Description);
    ConvertSpaceRunsToLineBreaks(reader, &header->Notes);
  }
  ReadLongFromStream(reader, u"CategoryID", &header->CategoryID);
  ReadLongFromStream(reader, u"ClassificationID", &header->ClassificationID);
  ReadLongFromStream(reader, u"TypeID", &header->TypeID);
  ReadLongFromStream(reader, u"Status", &header->Status);
  // The 80300 gate is tested twice because the plan and elevation pictures, which came later, are
  // filed between this text and WebSite. Joining the two tests would change the order of reading.
  if (version >= kVersion80300) ReadSCharFromStream(reader, u"PictureFilename", &header->PictureFilename);
  if (version >= kVersion85102) {
    ReadSCharFromStream(reader, u"PlanPictureFilename", &header->PlanPictureFilename);
    ReadSCharFromStream(reader, u"ElevationPictureFilename", &header->ElevationPictureFilename);
  }
  if (version >= kVersion80300) ReadSCharFromStream(reader, u"WebSite", &header->WebSite);
  LeaveStreamObject(reader);
  return reader->Status;
}

// Unlike the full header, this one opens no object of its own: the values go straight into
// whatever object is open, and the key is not used. No texts are filed, in keeping with the layout
// from 504 on.
int32_t WriteClassifiedRecordHeaderToStream(WriteStreamDetails* writer, const char16_t* key,
                                            const ClassifiedHeader* header) {
  if (!writer) return -1;
  if (writer->Status != 1 || !header) return writer->Status;
  WriteLongToStream(writer, u"ID", header->ID);
  WriteLongToStream(writer, u"UserID", header->UserID);
  WriteLongToStream(writer, u"DateStamp", header->DateStamp);
  WriteLongToStream(writer, u"TimeStamp", header->TimeStamp);
  WriteLongToStream(writer, u"CategoryID", header->CategoryID);
  WriteLongToStream(writer, u"ClassificationID", header->ClassificationID);
  WriteLongToStream(writer, u"TypeID", header->TypeID);
  WriteLongToStream(writer, u"Status", header->Status);
  return writer->Status;
}

// The texts of a short header exist just in data below 504. The caller may pass name and
// description to keep them; from 504 on both are left as they were.
int32_t ReadClassifiedRecordHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, ClassifiedHeader* header,
                                             sChar** name, sChar** description) {
  if (!reader) return -1;
  if (reader->Status != 1 || !header) return reader->Status;
  const int64_t version = Version(reader);
  ReadLongFromStream(reader, u"ID", &header->ID);
  ReadLegacyHeaderValues(reader, header);
  ReadLongFromStream(reader, u"UserID", &header->UserID);
  ReadLongFromStream(reader, u"DateStamp", &header->DateStamp);
  ReadLongFromStream(reader, u"TimeStamp", &header->TimeStamp);
  // Which texts are present depends on two gates: version 300 has Name alone, version 400 has
  // Name, Source, Description and Notes, and version 504 has none. A text without a destination is
  // still taken off the stream, so that CategoryID is read from the right place.
  if (version < kVersion504) {
    if (name)
      ReadSCharFromStream(reader, u"Name", name);
    else
      ReadDroppedText(reader, u"Name");
    if (version >= kVersion305) {
      ReadDroppedText(reader, u"Source");
      if (description)
        ReadSCharFromStream(reader, u"Description", description);
      else
        ReadDroppedText(reader, u"Description");
      ReadDroppedText(reader, u"Notes");
    }
  }
  ReadLongFromStream(reader, u"CategoryID", &header->CategoryID);
  ReadLongFromStream(reader, u"ClassificationID", &header->ClassificationID);
  ReadLongFromStream(reader, u"TypeID", &header->TypeID);
  ReadLongFromStream(reader, u"Status", &header->Status);
  return reader->Status;
}

// Files the four values that ReadRecordStampFromStream expects, straight into the open object; the
// key is not used.
int32_t WriteRecordStampToStream(WriteStreamDetails* writer, const char16_t* key, const RecordStamp* header) {
  if (!writer) return -1;
  if (writer->Status != 1 || !header) return writer->Status;
  WriteLongToStream(writer, u"ID", header->ID);
  WriteLongToStream(writer, u"UserID", header->UserID);
  WriteLongToStream(writer, u"DateStamp", header->DateStamp);
  WriteLongToStream(writer, u"TimeStamp", header->TimeStamp);
  return writer->Status;
}

int32_t ReadRecordStampFromStream(ReadStreamDetails* reader, const char16_t* key, RecordStamp* header) {
  if (!reader) return -1;
  if (reader->Status != 1 || !header) return reader->Status;
  ReadLongFromStream(reader, u"ID", &header->ID);
  // A stamp has the same legacy values after its ID as the larger headers, so this must stay
  // between ID and UserID.
  ReadLegacyHeaderValues(reader, header);
  ReadLongFromStream(reader, u"UserID", &header->UserID);
  ReadLongFromStream(reader, u"DateStamp", &header->DateStamp);
  ReadLongFromStream(reader, u"TimeStamp", &header->TimeStamp);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Users

int32_t WriteUserToStream(WriteStreamDetails* writer, const char16_t* key, User* user) {
  if (!writer) return -1;
  // A deleted user is passed over without a trace in the stream and without an error. The returned
  // status can't tell the caller whether a user was filed.
  if (writer->Status != 1 || !user || user->General.Deleted) return writer->Status;
  // The object type is filed in the non-JSON form alone, ahead of the header.
  if (!writer->Json) WriteLongToStream(writer, u"ObjectType", kStructIdUser);
  WriteDatabaseRecordHeaderToStream(writer, u"General", &user->General);
  if (writer->Status == 1) {
    // The text is unscrambled only for as long as it takes to hash and file
    // it; a plain password is hashed first and never filed in clear.
    ScrambleUserPassword(user->Password);
    // Gets the address of the text because hashing may replace it, which is also why the user is
    // not const. Any result but 1 fails the whole stream, so no user is filed as complete with an
    // unhashed password.
    if (HashPlainUserPassword(&user->Password) == 1)
      WriteSCharToStream(writer, u"Password", user->Password);
    else
      writer->Status = -1;
    // Calling the same function a second time undoes the first call. It stands after both branches
    // so that the password in memory is scrambled again even when hashing fails, and it uses the
    // pointer as it is after hashing.
    ScrambleUserPassword(user->Password);
  }
  WriteLongToStream(writer, u"AccessLevel", user->AccessLevel);
  return writer->Status;
}

// ---------------------------------------------------------------------------
// Units

int32_t WriteUnitToStream(WriteStreamDetails* writer, const char16_t* key, const ScalingUnitDetails* unit) {
  // No unit is filed as 0, which the reader turns back into a null unit. A null writer is left to
  // the called function.
  return WriteLongToStream(writer, key, unit ? unit->UnitID : 0);
}

int32_t ReadUnitFromStream(ReadStreamDetails* reader, const char16_t* key, ScalingUnitDetails** unit) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  int32_t unitId = 0;
  if (Version(reader) >= kVersion150050) {
    ReadLongFromStream(reader, key, &unitId);
  } else {
    // Older data describes the unit in full. Of its eight values just the name's resource ID is
    // used, to find today's unit ID; the factor and the other values are read to get past them, so
    // the unit found supplies its own factor.
    int32_t nameId = 0;
    ReadDropped(reader, u"TypeFlag");
    ReadDropped(reader, u"DefaultFlags");
    ReadLongFromStream(reader, u"CoreResourceNameID", &nameId);
    ReadDropped(reader, u"CoreResourceAbbreviationID");
    ReadDropped(reader, u"Dummy");
    ReadDroppedText(reader, u"Name");
    ReadDroppedText(reader, u"Abbreviation");
    double factor = 0;
    ReadDoubleFromStream(reader, u"UnitToDatabaseUnitFactor", &factor);
    unitId = FindUnitIDByOldUINameResourceID(nameId);
  }
  // The result is cleared first, so an ID of 0, a failed read or an ID that finds nothing does not
  // leave an earlier unit in place. If the stream had already failed on entry, the caller's
  // pointer is not touched.
  if (unit) {
    *unit = nullptr;
    if (reader->Status == 1 && unitId != 0) FindScalingUnitFromID(unitId, unit);
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Display attributes

int32_t WriteDisplayAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                       const EntityAttribDetails* attributes) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  // Null attributes are filed as default ones, so the object is present and has its full set of
  // values whatever the caller passes.
  const EntityAttribDetails none{};
  BeginStreamObject(writer, key);
  WriteAttributeValues(writer, attributes ? attributes : &none, u"LineTypeName");
  EndStreamObject(writer);
  return writer->Status;
}

// Older data files the flags as separate values, each one placed after the value it belongs to.
// That is why the 88001 test returns several times and can't be gathered into one block.
// AttribFlags is set to 0 for such data before the first of them is added.
int32_t ReadDisplayAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                        EntityAttribDetails* a, DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1 || !a) return reader->Status;
  const int64_t version = Version(reader);
  EnterStreamObject(reader, key);
  if (version >= kVersion88001)
    ReadShortFromStream(reader, u"AttribFlags", &a->AttribFlags);
  else
    a->AttribFlags = 0;
  if (version < kVersion303) ReadDropped(reader, u"Legacy");
  ReadColourFromStream(reader, u"RGB", &a->RGB);
  ReadLineType(reader, u"LineTypeName", a, settings);
  if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"LineTypeFlag", a, kAttribLineTypeFlag);
  if (version >= kVersion303)
    ReadLongFromStream(reader, u"LineTypeNumber", &a->LineTypeNumber);
  else
    a->LineTypeNumber = 0;
  ReadLongFromStream(reader, u"LineTypeScale", &a->LineTypeScale);
  if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"ScaleFlag", a, kAttribScaleFlag);
  // Below 302 there is no line weight ID: an obsolete value stands in its place and the ID becomes
  // 0. The flag needs no test of its own here, as any version below 302 is also below 88001.
  if (version < kVersion302) {
    ReadDropped(reader, u"Legacy");
    SetFlagFromLegacyValue(reader, u"LineWeightFlag", a, kAttribLineWeightFlag);
    a->LineWeightID = 0;
  } else {
    ReadLongFromStream(reader, u"LineWeightID", &a->LineWeightID);
    if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"LineWeightFlag", a, kAttribLineWeightFlag);
  }
  // An old link would win over the ID just read, because LineWeightIdOf looks at the link first.
  a->LineWeight = nullptr;
  if (version < kVersion303) {
    ReadDroppedText(reader, u"Legacy1");
    ReadDroppedText(reader, u"Legacy2");
    ReadDroppedText(reader, u"Legacy3");
  }
  ReadSCharFromStream(reader, u"LayerName", &a->LayerName);
  if (version >= kVersion303)
    ReadLongFromStream(reader, u"LayerNumber", &a->LayerNumber);
  else
    a->LayerNumber = 0;
  LeaveStreamObject(reader);
  return reader->Status;
}

// Files Type and then the same values as the plain attributes, but with the line type's name under
// "Name". Null attributes are filed as defaults.
int32_t WriteNamedDisplayAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                            const NamedEntityAttribDetails* attributes) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  const NamedEntityAttribDetails none{};
  const NamedEntityAttribDetails* a = attributes ? attributes : &none;
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"Type", a->Type);
  WriteAttributeValues(writer, &a->Attributes, u"Name");
  EndStreamObject(writer);
  return writer->Status;
}

// Close to ReadDisplayAttributesFromStream, but without its gates at 302 and 303: the line type
// number, line weight ID and layer number are read from data of any version. The two can't be
// merged without keeping that difference.
int32_t ReadNamedDisplayAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                             NamedEntityAttribDetails* attributes, DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1 || !attributes) return reader->Status;
  const int64_t version = Version(reader);
  EntityAttribDetails* a = &attributes->Attributes;
  EnterStreamObject(reader, key);
  // Below 675 no Type is filed, and the caller's value stays.
  if (version >= kVersion675) ReadLongFromStream(reader, u"Type", &attributes->Type);
  if (version >= kVersion88001)
    ReadShortFromStream(reader, u"AttribFlags", &a->AttribFlags);
  else
    a->AttribFlags = 0;
  ReadColourFromStream(reader, u"RGB", &a->RGB);
  ReadLineType(reader, u"Name", a, settings);
  if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"LineTypeFlag", a, kAttribLineTypeFlag);
  ReadLongFromStream(reader, u"LineTypeNumber", &a->LineTypeNumber);
  ReadLongFromStream(reader, u"LineTypeScale", &a->LineTypeScale);
  if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"ScaleFlag", a, kAttribScaleFlag);
  ReadLongFromStream(reader, u"LineWeightID", &a->LineWeightID);
  if (version < kVersion88001) SetFlagFromLegacyValue(reader, u"LineWeightFlag", a, kAttribLineWeightFlag);
  a->LineWeight = nullptr;
  ReadSCharFromStream(reader, u"LayerName", &a->LayerName);
  ReadLongFromStream(reader, u"LayerNumber", &a->LayerNumber);
  LeaveStreamObject(reader);
  return reader->Status;
}

int32_t WriteReportAttributesToStream(WriteStreamDetails* writer, const char16_t* key,
                                      const ReportAttribDetails* attributes) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  const ReportAttribDetails none{};
  const ReportAttribDetails* a = attributes ? attributes : &none;
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ReportFlags", a->ReportFlags);
  // Each set of attributes is wrapped in an array item and an object of its own, and the reader
  // must open and close them in the same nesting.
  for (const EntityAttribDetails& item : a->Attributes) {
    BeginStreamArrayItem(writer, u"Attributes", true);
    WriteDisplayAttributesToStream(writer, u"Attribute", &item);
    EndStreamArrayItem(writer, u"Attributes", true);
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadReportAttributesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                       ReportAttribDetails* attributes, DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1 || !attributes) return reader->Status;
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ReportFlags", &attributes->ReportFlags);
  // The count is fixed and not filed. The writer goes through the whole Attributes array, so a
  // change to the array's length must be repeated here, and older data would then need a gate.
  for (int32_t i = 0; i < 2; ++i) {
    EnterStreamArrayItem(reader, u"Attributes", i);
    ReadDisplayAttributesFromStream(reader, u"Attribute", &attributes->Attributes[i], settings);
    LeaveStreamArrayItem(reader, u"Attributes", i);
  }
  LeaveStreamObject(reader);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Internal-drawing entity attributes

namespace {

// The bits of the attribute block's "Flags".
constexpr uint8_t kAttribsColourByBlockBit = 0x01;  // with it the colour group is left out
// The flag byte is full: bits 0 and 1 hold the colour mode, 2 and 3 the line type mode, 4 and 5
// the line weight mode, and the top two are these. The colour-by-block bit is thus not separate
// but the low bit of the colour mode.
constexpr uint8_t kAttribsImported = 0x40;
constexpr uint8_t kAttribsScaled = 0x80;
// A line-type scale this close to 1 is not filed.
constexpr double kUnitScaleTolerance = 1e-5;

}  // namespace

int32_t WriteDwgEntityAttribsToStream(WriteStreamDetails* writer, const char16_t*, const DwgEntityAttribs* attributes) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  // Missing attributes fail the stream here instead of being filed as defaults, so the caller must
  // have them.
  if (!attributes) {
    writer->Status = -1;
    return -1;
  }
  const DwgEntityAttribs& a = *attributes;
  // Layers and line types are filed by their LoadedID, with 0 for none. These numbers must be
  // given out before entities are filed.
  WriteShortToStream(writer, u"LoadedID", a.Layer ? a.Layer->LoadedID : int16_t{0});
  const bool scaled = std::fabs(static_cast<double>(a.LineTypeScale) - 1.0) > kUnitScaleTolerance;
  // The masks keep an out-of-range mode from spilling into its neighbour's bits. Colour mode 2,
  // line type mode 1, line weight mode 3, imported data and a scale of 1 give 2 + 4 + 48 + 64 =
  // 118, or 0x76. Its low bit is clear, so the colour group follows.
  const auto flags = static_cast<uint8_t>((a.ColourMode & 3) | (a.LineTypeMode & 3) << 2 |
                                          (a.LineWeightMode & 3) << 4 | (a.ImportedData ? kAttribsImported : 0) |
                                          (scaled ? kAttribsScaled : 0));
  WriteByteToStream(writer, u"Flags", flags);
  // The single colour bit decides over the line type and line weight as well: with it set, their
  // values are not filed, even though their modes are still in the flags.
  if ((flags & kAttribsColourByBlockBit) == 0) {
    WriteLongToStream(writer, u"RGB", a.RGB);
    WriteShortToStream(writer, u"LoadedID", a.LineType ? a.LineType->LoadedID : int16_t{0});
    WriteShortToStream(writer, u"LineWeight", a.LineWeight);
  }
  if (scaled) WriteFloatToStream(writer, u"LineTypeScale", a.LineTypeScale);
  return WriteShortToStream(writer, u"ReactorID", a.ReactorID);
}

int32_t ReadDwgEntityAttribsFromStream(ReadStreamDetails* reader, const char16_t* key, DwgEntityAttribs* attributes,
                                       DwgEntityDrawing* drawing) {
  if (!reader) return -1;
  if (reader->Status != 1 || !attributes) return reader->Status;
  const int64_t version = Version(reader);
  int16_t layerId = 0;
  ReadShortFromStream(reader, u"LoadedID", &layerId);  // an int32 below 504
  // Finds the layer by a walk through the drawing's list, so the layers must be loaded before the
  // entities. If no layer has the number, or no drawing is given, the attributes keep the layer
  // they had; the number has been taken off the stream either way.
  if (reader->Status == 1 && drawing) {
    for (auto* layer = static_cast<DwgLayer*>(drawing->Layers.Head); layer;
         layer = static_cast<DwgLayer*>(layer->Header.Next)) {
      if (layer->LoadedID == layerId) {
        attributes->Layer = layer;
        break;
      }
    }
  }
  uint8_t flags = 0;
  ReadByteFromStream(reader, u"Flags", &flags);
  const bool byBlock = (flags & kAttribsColourByBlockBit) != 0;
  // The bit has the opposite sense in older data. With flags of 0x01, version 700 has no colour
  // group, while version 600 has one that must be read.
  const bool ownValues = version >= kVersion675 ? !byBlock : byBlock;
  if (ownValues) {
    ReadLongFromStream(reader, u"RGB", &attributes->RGB);
    int16_t lineTypeId = 0;
    ReadShortFromStream(reader, u"LoadedID", &lineTypeId);
    if (reader->Status == 1 && drawing) {
      for (auto* lineType = static_cast<DwgLineType*>(drawing->LineTypes.Head); lineType;
           lineType = static_cast<DwgLineType*>(lineType->Header.Next)) {
        if (lineType->LoadedID == lineTypeId) {
          attributes->LineType = lineType;
          break;
        }
      }
    }
    ReadShortFromStream(reader, u"LineWeight", &attributes->LineWeight);
  }
  // The scale is filed when it differs from 1 by more than the tolerance, so its absence means 1.
  // A scale such as 1.000005 therefore comes back as exactly 1.
  if (flags & kAttribsScaled)
    ReadFloatFromStream(reader, u"LineTypeScale", &attributes->LineTypeScale);
  else
    attributes->LineTypeScale = 1.0f;
  // Undoes the packing of the writer with the same shifts: 0x76 gives colour mode 2, line type
  // mode 1, line weight mode 3 and imported data 1.
  attributes->ColourMode = static_cast<int16_t>(flags & 3);
  attributes->LineTypeMode = static_cast<int16_t>((flags >> 2) & 3);
  attributes->LineWeightMode = static_cast<int16_t>((flags >> 4) & 3);
  attributes->ImportedData = static_cast<int16_t>((flags & kAttribsImported) ? 1 : 0);
  if (version >= kVersion92300)
    ReadShortFromStream(reader, u"ReactorID", &attributes->ReactorID);
  else
    attributes->ReactorID = 0;
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Polylines

int32_t WritePLineToStream(WriteStreamDetails* writer, const char16_t* key, const sPLine* pline, bool userData) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  const sPLineVertex* first = pline ? pline->FirstVertex : nullptr;
  bool sameZ = true;
  bool anyBulge = false;
  bool anyUserData1 = false;
  bool anyUserData2 = false;
  int32_t count = 0;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    ++count;
    // Compared exactly with the first vertex; the slightest difference makes the whole polyline
    // file a z for each vertex.
    if (v->z != first->z) sameZ = false;
    if (v->Bulge != 0) anyBulge = true;
    if (v->UserData1 != 0) anyUserData1 = true;
    if (v->UserData2 != 0) anyUserData2 = true;
  }
  int32_t details = pline && pline->Closed ? kPLineClosed : 0;
  if (first) {
    if (anyBulge) details |= kPLineBulges;
    if (!sameZ) details |= kPLineZPerVertex;
    // Heights 5, 5, 5 are filed once as CommonZ, and 0, 5 are filed per vertex. Heights 0, 0 set
    // neither bit, and the reader then falls back on 0.
    if (sameZ && first->z != 0) details |= kPLineCommonZ;
    // User data is filed when the caller asks for it and some vertex has a value other than 0.
    // Otherwise it is dropped and reads back as a new vertex's own value.
    if (userData && anyUserData1) details |= kPLineUserData1;
    if (userData && anyUserData2) details |= kPLineUserData2;
  }
  WriteLongToStream(writer, u"Details", details);
  if (details & kPLineCommonZ) WriteDistanceToStream(writer, u"CommonZ", first->z);
  WriteLongToStream(writer, u"Vertexes", count);
  for (const sPLineVertex* v = first; v && writer->Status == 1; v = v->Next) {
    WriteDistanceToStream(writer, u"x", v->x);
    WriteDistanceToStream(writer, u"y", v->y);
    if (details & kPLineZPerVertex) WriteDistanceToStream(writer, u"z", v->z);
    if (details & kPLineBulges) WriteDoubleToStream(writer, u"Bulge", v->Bulge);
    if (details & kPLineUserData1) WriteShortToStream(writer, u"UserData1", v->UserData1);
    if (details & kPLineUserData2) WriteShortToStream(writer, u"UserData2", v->UserData2);
  }
  return writer->Status;
}

int32_t ReadPLineFromStream(ReadStreamDetails* reader, const char16_t* key, sPLine* pline) {
  if (!reader) return -1;
  if (reader->Status != 1 || !pline) return reader->Status;
  const int64_t version = Version(reader);
  int32_t details = 0;
  // Nothing further can be made out without the details, so a failed read ends here with the
  // polyline unchanged.
  if (ReadLongFromStream(reader, u"Details", &details) != 1) return reader->Status;
  bool bulges = true;
  bool zPerVertex = true;
  bool userData1 = false;
  bool userData2 = false;
  double commonZ = 0;
  // Below 90001 the value is no bit set but simply tells whether the polyline is closed, and each
  // vertex has both z and bulge. That is what the starting values of bulges and zPerVertex stand
  // for.
  if (version < kVersion90001) {
    pline->Closed = details != 0 ? 1 : 0;
  } else {
    pline->Closed = (details & kPLineClosed) ? 1 : 0;
    bulges = (details & kPLineBulges) != 0;
    zPerVertex = (details & kPLineZPerVertex) != 0;
    if (!zPerVertex && (details & kPLineCommonZ)) ReadDistanceFromStream(reader, u"CommonZ", &commonZ);
    // Data from 90001 up to 92500 has the bit set but no user data, so these two bits are not
    // looked at there.
    if (version >= kVersion92500) {
      userData1 = (details & kPLineUserData1) != 0;
      userData2 = (details & kPLineUserData2) != 0;
    }
  }
  int32_t count = 0;
  ReadLongFromStream(reader, u"Vertexes", &count);
  // A negative count reads no vertexes. The status test ends the loop at the first failure,
  // however large the count is.
  for (int32_t i = 0; i < count && reader->Status == 1; ++i) {
    // The new vertex belongs to the polyline at once, before its values are read. After a failure
    // the polyline therefore still holds the vertexes so far, the last perhaps incomplete, and the
    // caller has to drop them.
    sPLineVertex* v = NewsPLineVertex(pline, kSource, __LINE__);
    if (!v) {
      reader->Status = -1;
      break;
    }
    ReadDistanceFromStream(reader, u"x", &v->x);
    ReadDistanceFromStream(reader, u"y", &v->y);
    if (zPerVertex)
      ReadDistanceFromStream(reader, u"z", &v->z);
    else
      v->z = commonZ;
    if (bulges) ReadDoubleFromStream(reader, u"Bulge", &v->Bulge);
    if (userData1) ReadShortFromStream(reader, u"UserData1", &v->UserData1);
    if (userData2) ReadShortFromStream(reader, u"UserData2", &v->UserData2);
  }
  return reader->Status;
}

int32_t WriteLinesToStream(WriteStreamDetails* writer, const char16_t* key, const LinkedList* lines) {
  if (!writer) return -1;
  // A null list files nothing, not even a count of 0, whereas an empty list files the 0 that the
  // reader looks for.
  if (writer->Status != 1 || !lines) return writer->Status;
  WriteLongToStream(writer, u"Lines", CountLListElements(lines));
  for (auto* line = static_cast<const DwgEntityPLine*>(lines->Head); line && writer->Status == 1;
       line = static_cast<const DwgEntityPLine*>(line->Header.Next))
    WritePLineToStream(writer, key, &line->PLine, false);
  return writer->Status;
}

int32_t ReadLinesFromStream(ReadStreamDetails* reader, const char16_t* key, LinkedList* lines, int32_t kind) {
  if (!reader) return -1;
  if (reader->Status != 1 || !lines) return reader->Status;
  int32_t count = 0;
  ReadLongFromStream(reader, u"Lines", &count);
  for (int32_t i = 0; i < count && reader->Status == 1; ++i) {
    auto* line = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kSource, __LINE__);
    if (!line) {
      reader->Status = -1;
      break;
    }
    ReadPLineFromStream(reader, key, &line->PLine);
    // A line joins the list once it has been read in full, so after a failure the list holds
    // complete lines and no partial one.
    if (reader->Status == 1) {
      AddToLList(line, lines);
    } else {
      // The vertexes hang from the line's polyline, so they go first; releasing the line before
      // them would lose the way to them.
      sPLine::Drop(&line->PLine);
      ReleaseMemory(line, kSource, __LINE__);
    }
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Weights, command details, object attributes

int32_t WriteWeightToStream(WriteStreamDetails* writer, const char16_t* key, const CG* weight) {
  if (!writer) return -1;
  // No weight is filed as a default one, so the same six values follow in either case. They carry
  // no object or count of their own, and the reader relies on their order.
  const CG w = weight ? *weight : CG{};
  WriteLongToStream(writer, u"Weight", w.Weight);
  WriteLongToStream(writer, u"DistanceX", w.DistanceX);
  WriteLongToStream(writer, u"DistanceY", w.DistanceY);
  WriteLongToStream(writer, u"DistanceZ", w.DistanceZ);
  WriteLongToStream(writer, u"Direction", w.Direction);
  WriteLongToStream(writer, u"FromFeatureID", w.FromFeatureID);
  return writer->Status;
}

int32_t ReadWeightFromStream(ReadStreamDetails* reader, const char16_t* key, CG* weight) {
  if (!reader) return -1;
  if (reader->Status != 1 || !weight) return reader->Status;
  ReadLongFromStream(reader, u"Weight", &weight->Weight);
  ReadLongFromStream(reader, u"DistanceX", &weight->DistanceX);
  ReadLongFromStream(reader, u"DistanceY", &weight->DistanceY);
  ReadLongFromStream(reader, u"DistanceZ", &weight->DistanceZ);
  ReadLongFromStream(reader, u"Direction", &weight->Direction);
  ReadLongFromStream(reader, u"FromFeatureID", &weight->FromFeatureID);
  return reader->Status;
}

int32_t WriteCommandDetailsToStream(WriteStreamDetails* writer, const char16_t* key, const CommandDetails* details) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  const int16_t id = details ? details->ID : 0;
  WriteShortToStream(writer, u"ID", id);
  // An ID of 0 stands for no command and ends the record. This is also what allows details to be
  // null, as it is not dereferenced beyond this point.
  if (id == 0) return writer->Status;
  WriteShortToStream(writer, u"Flags", details->Flags);
  WriteShortToStream(writer, u"Command", details->Command);
  WriteShortToStream(writer, u"Section", details->Section);
  WriteShortToStream(writer, u"SubSection", details->SubSection);
  WriteDistanceToStream(writer, u"Value", details->Value);
  WritePointToStream(writer, u"Point", &details->Point);
  WriteShortToStream(writer, u"SubID", details->SubID);
  WriteSCharToStream(writer, u"Options", details->Options);
  return writer->Status;
}

int32_t ReadCommandDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, CommandDetails* details) {
  if (!reader) return -1;
  if (reader->Status != 1 || !details) return reader->Status;
  const int64_t version = Version(reader);
  // Data this old has no command details at all, so not even the ID may be read.
  if (version < kVersion89501) return reader->Status;
  ReadShortFromStream(reader, u"ID", &details->ID);
  // For an ID of 0 nothing else was filed. The other fields keep their values, so the ID must be
  // tested before they are used.
  if (reader->Status != 1 || details->ID == 0) return reader->Status;
  ReadShortFromStream(reader, u"Flags", &details->Flags);
  ReadShortFromStream(reader, u"Command", &details->Command);
  ReadShortFromStream(reader, u"Section", &details->Section);
  ReadShortFromStream(reader, u"SubSection", &details->SubSection);
  ReadDistanceFromStream(reader, u"Value", &details->Value);
  ReadPointFromStream(reader, u"Point", &details->Point);
  if (version >= kVersion90001) {
    ReadShortFromStream(reader, u"SubID", &details->SubID);
    ReadSCharFromStream(reader, u"Options", &details->Options);
  }
  return reader->Status;
}

int32_t WriteObjectAttribToStream(WriteStreamDetails* writer, const char16_t* key, const ObjectAttribData* data) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  const ObjectAttribData none{};
  const ObjectAttribData* d = data ? data : &none;
  WriteLongToStream(writer, u"Flags", d->Flags);
  WriteLongToStream(writer, u"ObjectAttribTypeID", d->ObjectAttribTypeID);
  WriteLongToStream(writer, u"ObjectAttribSymbolID", d->ObjectAttribSymbolID);
  WriteSCharToStream(writer, u"Name", d->Name);
  WriteSCharToStream(writer, u"SubName", d->SubName);
  WriteSCharToStream(writer, u"Value", d->Value);
  WriteLongToStream(writer, u"x", d->x);
  WriteLongToStream(writer, u"y", d->y);
  WriteLongToStream(writer, u"z", d->z);
  WriteLongToStream(writer, u"Angle", d->Angle);
  // The count filed is the clamped one, so it agrees with the number of entries that follow: 12 is
  // filed as 8 with eight entries, and -1 as 0 with none.
  const int32_t heights = std::clamp(d->NumHeights, 0, kObjectAttribHeights);
  WriteLongToStream(writer, u"NumHeights", heights);
  for (int32_t i = 0; i < heights; ++i) {
    WriteSCharToStream(writer, u"Name", d->Heights[i].Name);
    WriteLongToStream(writer, u"Value", d->Heights[i].Value);
  }
  WriteSCharToStream(writer, u"Text", d->Text);
  // The keys x, y and z come a second time, now for the position of the text. Likewise "Name" and
  // "Value" recur for the heights, so the values are told apart by their order and not by key
  // alone.
  WriteLongToStream(writer, u"x", d->TextX);
  WriteLongToStream(writer, u"y", d->TextY);
  WriteLongToStream(writer, u"z", d->TextZ);
  WriteLongToStream(writer, u"TextAngle", d->TextAngle);
  WriteLongToStream(writer, u"TextHeight", d->TextHeight);
  WriteLongToStream(writer, u"TextWidth", d->TextWidth);
  WriteLongToStream(writer, u"TextFlags", d->TextFlags);
  return writer->Status;
}

int32_t ReadObjectAttribFromStream(ReadStreamDetails* reader, const char16_t* key, ObjectAttribData* data) {
  if (!reader) return -1;
  if (reader->Status != 1 || !data) return reader->Status;
  const int64_t version = Version(reader);
  // The texts must go before the record is zeroed, or the pointers to them would be lost. Every
  // one of them is covered, including the names of all heights.
  Release(&data->Name);
  Release(&data->SubName);
  Release(&data->Value);
  Release(&data->Text);
  for (ObjectAttribHeight& height : data->Heights) Release(&height.Name);
  // Fields that older data lacks, such as Flags below 88001 and the heights below 88000, thereby
  // end up as 0 and not as leftovers of an earlier read. Zeroing bytes like this suits the record
  // only as long as its members are plain values and pointers.
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  if (version >= kVersion88001) ReadLongFromStream(reader, u"Flags", &data->Flags);
  ReadLongFromStream(reader, u"ObjectAttribTypeID", &data->ObjectAttribTypeID);
  ReadLongFromStream(reader, u"ObjectAttribSymbolID", &data->ObjectAttribSymbolID);
  ReadSCharFromStream(reader, u"Name", &data->Name);
  ReadSCharFromStream(reader, u"SubName", &data->SubName);
  ReadSCharFromStream(reader, u"Value", &data->Value);
  ReadLongFromStream(reader, u"x", &data->x);
  ReadLongFromStream(reader, u"y", &data->y);
  ReadLongFromStream(reader, u"z", &data->z);
  ReadLongFromStream(reader, u"Angle", &data->Angle);
  if (version >= kVersion88000) {
    // The count is kept in a local until it has been clamped, since the loop needs the number
    // filed while the record must hold the number stored.
    int32_t heights = 0;
    ReadLongFromStream(reader, u"NumHeights", &heights);
    // Only eight heights fit; further ones are read and dropped, and a
    // negative count reads none.
    for (int32_t i = 0; i < heights && reader->Status == 1; ++i) {
      if (i < kObjectAttribHeights) {
        ReadSCharFromStream(reader, u"Name", &data->Heights[i].Name);
        ReadLongFromStream(reader, u"Value", &data->Heights[i].Value);
      } else {
        ReadDroppedText(reader, u"Name");
        ReadDropped(reader, u"Value");
      }
    }
    // With 10 heights filed, ten are taken off the stream, eight are kept and this becomes 8; a
    // count of -3 becomes 0. Code that walks Heights up to NumHeights thus stays within the array.
    data->NumHeights = std::clamp(heights, 0, kObjectAttribHeights);
  }
  ReadSCharFromStream(reader, u"Text", &data->Text);
  ReadLongFromStream(reader, u"x", &data->TextX);
  ReadLongFromStream(reader, u"y", &data->TextY);
  ReadLongFromStream(reader, u"z", &data->TextZ);
  ReadLongFromStream(reader, u"TextAngle", &data->TextAngle);
  ReadLongFromStream(reader, u"TextHeight", &data->TextHeight);
  ReadLongFromStream(reader, u"TextWidth", &data->TextWidth);
  ReadLongFromStream(reader, u"TextFlags", &data->TextFlags);
  return reader->Status;
}

// Data below 302 puts a flag in front of the text, under the same key, and leaves the text out
// when the flag is 0. From 302 on there is no flag and the text is read directly.
int32_t ReadOptionalSCharFromStream(ReadStreamDetails* reader, const char16_t* key, sChar** text) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (Version(reader) < kVersion302) {
    int32_t present = 0;
    if (ReadLongFromStream(reader, key, &present) != 1) return reader->Status;
    if (present == 0) {
      // An absent text also replaces an earlier one: it is released and the pointer set to null,
      // so the caller does not go on with an old value.
      if (text && *text) {
        ReleaseMemory(*text, kSource, __LINE__);
        *text = nullptr;
      }
      return reader->Status;
    }
  }
  return ReadSCharFromStream(reader, key, text);
}

// ---------------------------------------------------------------------------
// Trailers

int32_t WriteStreamTrailer(WriteStreamDetails* writer, StreamTrailerKind kind) {
  if (!writer) return -1;
  // JSON streams have no trailer, and the reader makes the same test, so the two forms stay in
  // step.
  if (writer->Status != 1 || writer->Json) return writer->Status;
  const TrailerKind& trailer = TrailerOf(kind);
  for (int32_t i = 0; i < 4; ++i) {
    // This kind files each constant under its own decimal digits as the key, in place of the keys
    // in the table.
    if (kind == StreamTrailerKind::InternalDrawing) {
      const std::u16string name = DecimalText(trailer.Values[i]);
      WriteLongToStream(writer, name.c_str(), trailer.Values[i]);
    } else {
      WriteLongToStream(writer, trailer.Keys[i], trailer.Values[i]);
    }
  }
  return writer->Status;
}

// Checks that the stream is still in step: if anything before the trailer was cut short or read in
// the wrong layout, the four constants are unlikely to match. The caller passes the same kind as
// was written, and may give its own source name for the log.
int32_t ReadStreamTrailer(ReadStreamDetails* reader, StreamTrailerKind kind, const char* source) {
  if (!reader) return -1;
  if (reader->Status != 1 || reader->Json) return reader->Status;
  const TrailerKind& trailer = TrailerOf(kind);
  bool same = true;
  // All four values are read even after a mismatch. Each starts as 0, which is none of the
  // constants, so a read that stores nothing counts as a mismatch too.
  for (int32_t i = 0; i < 4; ++i) {
    int32_t value = 0;
    ReadLongFromStream(reader, trailer.Keys[i], &value);
    if (value != trailer.Values[i]) same = false;
  }
  if (!same) {
    EventLog(source ? source : kSource, __LINE__, u"Data is truncated", nullptr, nullptr, nullptr);
    reader->Status = -1;
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Text helpers

int32_t ConvertSpaceRunsToLineBreaks(ReadStreamDetails* reader, sChar** text) {
  if (!reader || !text || !*text || Version(reader) >= kVersion180138) return 1;
  std::u16string value = sCharString(*text);
  if (value.empty()) return 1;
  bool changed = false;
  // A run of three or more spaces becomes a single line break, whatever its length, while one or
  // two spaces stay: "A     B  C" becomes A, a break, then "B  C". The search goes on from the
  // break just put in, which holds no spaces, so the same place can't be found again.
  for (size_t at = value.find(u"   "); at != std::u16string::npos; at = value.find(u"   ", at)) {
    size_t end = at;
    while (end < value.size() && value[end] == u' ') ++end;
    value.replace(at, end - at, u"\r\n");
    changed = true;
  }
  // The text is copied back just when something was replaced, which spares unchanged texts a new
  // copy.
  if (changed) CopyTosChar(kSource, __LINE__, text, value.c_str());
  return 1;
}

// Reduces a free-form name to one of a few fixed group names, ignoring case. Text beyond the first
// 255 characters is not looked at, and a null name is treated as an empty one.
void NormaliseThrustLevelName(sChar** target, const char16_t* name) {
  constexpr size_t kExamined = 255;
  std::u16string lower(name ? name : u"");
  if (lower.size() > kExamined) lower.resize(kExamined);
  for (char16_t& c : lower) c = FoldLower(c);
  auto has = [&lower](std::u16string_view part) { return lower.find(part) != std::u16string::npos; };
  const char16_t* group = u"";
  // The two longer phrases must be tested before plain "breakaway", which both contain. "HIGH
  // BREAKAWAY 40%" gives "High Breakaway", and "Max take off" gives "Takeoff". The first match
  // wins, so a name with both "breakaway" and "idle" counts as breakaway.
  if (has(u"low breakaway"))
    group = u"Low Breakaway";
  else if (has(u"high breakaway"))
    group = u"High Breakaway";
  else if (has(u"breakaway"))
    group = u"Breakaway";
  else if (has(u"idle"))
    group = u"Idle";
  else if (has(u"takeoff") || has(u"take off"))
    group = u"Takeoff";
  // A name that fits no group, such as "Taxi", sets the target to an empty text; the original name
  // is not kept.
  CopyTosChar(kSource, __LINE__, target, group);
}
