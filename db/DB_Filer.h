#pragma once
// Filing a record in either direction with one function: a record's format
// is written once as a function template over a filer, and instantiated with
// StreamOut (writes every value, newest layout) and StreamIn (reads the same
// values back, and what older data holds instead). The reader and the writer
// of a record therefore cannot drift apart.
//
//   template <typename F> void FileThing(F& f, Thing* t) {
//     f.Long(u"Count", t->Count);
//     if (!f.Older(80300)) f.Long(u"Flags", t->Flags);  // older data lacks it
//     if constexpr (F::kReading) { ... repairs of older data ... }
//   }
//
// Both follow the status rule of the streams.
#include <cstdint>

#include "db/DB_CommonRecords.h"
#include "db/DB_Stream.h"

class StreamOut {
 public:
  static constexpr bool kReading = false;
  explicit StreamOut(WriteStreamDetails* writer) : s(writer) {}
  bool Good() const { return s->Status == 1; }
  // Data older than `version`: never, the writer files the newest layout.
  bool Older(int64_t) const { return false; }
  int64_t Version() const { return kCurrentDataVersion; }
  void SkipLongs(int64_t, int32_t) {}
  // An old value that is not kept: nothing to write.
  int32_t Dropped(const char16_t*) { return 0; }
  void Long(const char16_t* key, int32_t& v) { WriteLongToStream(s, key, v); }
  void Short(const char16_t* key, int16_t& v) { WriteShortToStream(s, key, v); }
  // A value held in 16 bits that the data files as an int32.
  void ShortAsLong(const char16_t* key, int16_t& v) { WriteLongToStream(s, key, v); }
  void Byte(const char16_t* key, uint8_t& v) { WriteByteToStream(s, key, v); }
  void Float(const char16_t* key, float& v) { WriteFloatToStream(s, key, v); }
  void Double(const char16_t* key, double& v) { WriteDoubleToStream(s, key, v); }
  // An old double that is not kept: nothing to write.
  double DroppedDouble(const char16_t*) { return 0; }
  // A double in internal length units, scaled by the stream's distance scale.
  void Distance(const char16_t* key, double& v) { WriteDistanceToStream(s, key, v); }
  // Quantities held as int32 that a JSON stream files in user units.
  void Length(const char16_t* key, int32_t& v) { WriteLengthToStream(s, key, v); }
  void Angle(const char16_t* key, int32_t& v) { WriteAngleToStream(s, key, v); }
  void Percent(const char16_t* key, int32_t& v) { WritePercentToStream(s, key, v); }
  void Factor(const char16_t* key, int32_t& v) { WriteFactorToStream(s, key, v); }
  void Speed(const char16_t* key, int32_t& v) { WriteSpeedToStream(s, key, v); }
  void Point(const char16_t* key, sPoint& v) { WritePointToStream(s, key, &v); }
  void Text(const char16_t* key, sChar*& v) { WriteSCharToStream(s, key, v); }
  // A text that data below 302 files after a presence flag.
  void OptionalText(const char16_t* key, sChar*& v) { WriteSCharToStream(s, key, v); }
  // A text of a fixed field.
  void Text(const char16_t* key, char16_t* buffer, int32_t) { WriteStringToStream(s, key, buffer); }
  void Unit(const char16_t* key, ScalingUnitDetails*& v) { WriteUnitToStream(s, key, v); }
  void ObjectID(const char16_t* key, CADObjectIdentifier& v) { WriteCADObjectIDToStream(s, key, &v); }
  void PLine(const char16_t* key, sPLine& v) { WritePLineToStream(s, key, &v, true); }
  void Command(const char16_t* key, CommandDetails& v) { WriteCommandDetailsToStream(s, key, &v); }
  void Fail() { s->Status = -1; }
  WriteStreamDetails* s;
};

class StreamIn {
 public:
  static constexpr bool kReading = true;
  explicit StreamIn(ReadStreamDetails* reader) : s(reader) {}
  bool Good() const { return s->Status == 1; }
  bool Older(int64_t version) const { return StreamVersion(s) < version; }
  int64_t Version() const { return StreamVersion(s); }
  // Values that data older than `version` carries here: read and dropped.
  void SkipLongs(int64_t version, int32_t count) {
    for (int32_t i = 0; i < count && Older(version) && Good(); ++i) {
      int32_t dropped = 0;
      ReadLongFromStream(s, u"Unused", &dropped);
    }
  }
  // An old value that is not kept: read and handed back.
  int32_t Dropped(const char16_t* key) {
    int32_t value = 0;
    ReadLongFromStream(s, key, &value);
    return value;
  }
  void Long(const char16_t* key, int32_t& v) { ReadLongFromStream(s, key, &v); }
  void Short(const char16_t* key, int16_t& v) { ReadShortFromStream(s, key, &v); }
  void ShortAsLong(const char16_t* key, int16_t& v) { ReadLongAsShortFromStream(s, key, &v); }
  void Byte(const char16_t* key, uint8_t& v) { ReadByteFromStream(s, key, &v); }
  void Float(const char16_t* key, float& v) { ReadFloatFromStream(s, key, &v); }
  void Double(const char16_t* key, double& v) { ReadDoubleFromStream(s, key, &v); }
  double DroppedDouble(const char16_t* key) {
    double value = 0;
    ReadDoubleFromStream(s, key, &value);
    return value;
  }
  void Distance(const char16_t* key, double& v) { ReadDistanceFromStream(s, key, &v); }
  void Length(const char16_t* key, int32_t& v) { ReadLengthFromStream(s, key, &v); }
  void Angle(const char16_t* key, int32_t& v) { ReadAngleFromStream(s, key, &v); }
  void Percent(const char16_t* key, int32_t& v) { ReadPercentFromStream(s, key, &v); }
  void Factor(const char16_t* key, int32_t& v) { ReadFactorFromStream(s, key, &v); }
  void Speed(const char16_t* key, int32_t& v) { ReadSpeedFromStream(s, key, &v); }
  void Point(const char16_t* key, sPoint& v) { ReadPointFromStream(s, key, &v); }
  void Text(const char16_t* key, sChar*& v) { ReadSCharFromStream(s, key, &v); }
  void OptionalText(const char16_t* key, sChar*& v) { ReadOptionalSCharFromStream(s, key, &v); }
  // A longer text than the field holds is cut to fit.
  void Text(const char16_t* key, char16_t* buffer, int32_t capacity) {
    ReadStringFromStream(s, key, buffer, capacity);
  }
  void Unit(const char16_t* key, ScalingUnitDetails*& v) { ReadUnitFromStream(s, key, &v); }
  void ObjectID(const char16_t* key, CADObjectIdentifier& v) { ReadTypedCADObjectIDFromStream(s, key, &v); }
  // Appends the vertices read to the polyline.
  void PLine(const char16_t* key, sPLine& v) { ReadPLineFromStream(s, key, &v); }
  void Command(const char16_t* key, CommandDetails& v) { ReadCommandDetailsFromStream(s, key, &v); }
  void Fail() { s->Status = -1; }
  ReadStreamDetails* s;
};
