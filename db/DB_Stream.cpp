// The primitives of the typed value streams and the buffer writer.
#include "db/DB_Stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_StreamJson.h"

namespace {

// Moves single typed values between engine variables and a stream, in both directions. A value
// goes through the stream's callback for its type when one is set, else as raw bytes through the
// stream's buffer, which Refill fills and Flush empties. Status is shared by the calls on one
// stream: 1 lets work go on, while another value makes later transfers return without moving data,
// so a caller can chain calls and test the result at the end. ByteCount is a tally kept beside the
// transfer. Points, colours, quantities, identifiers and lists are built on the fixed-width calls,
// with a layout that depends on the Json flag and, in reading, on the data version.
constexpr char kSource[] = "..\\db\\DB_Stream";

// Version gates of the primitives.
constexpr int64_t kLastVersionWithWideShorts = 503;
// From this version on, "&" in a raw string introduces an escape; in older data it is an ordinary
// character.
constexpr int64_t kFirstVersionWithEscapedStrings = 755;
// Also the version below which ReadRawString folds units from 0xFF80 up back to one byte.
constexpr int64_t kFirstVersionWithSingleBytes = 92200;
// Distances in older data are taken as filed, even when the reader has a DistanceScale.
constexpr int64_t kFirstVersionWithScaledDistances = 100500;
// Older data has no ObjectType field after the identity count, so reading one there would shift
// the rest of the stream.
constexpr int64_t kFirstVersionWithObjectTypes = 100600;
// From this version on, angles beyond one turn are kept as filed.
constexpr int64_t kFirstVersionWithWholeAngles = 190010;

// Three characters for one, which is why ExpandDegreeCodes needs two more places for each
// replacement.
constexpr char16_t kDegreeCode[] = u"%%d";
// The byte 0xB0 widened with its sign: as a signed byte it is -80, which as a 16-bit unit is
// 0xFFB0. ReadRawString produces this unit from data without escapes.
constexpr char16_t kOldDegreeSign = 0xFFB0;
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Unit kinds and masks of the JSON quantities.
constexpr int32_t kBothSystems = kMetric | kImperial;

bool IsJson(const ReadStreamDetails* reader) { return reader->Json != 0; }
bool IsJson(const WriteStreamDetails* writer) { return writer->Json != 0; }

// Takes n bytes from the buffer, refilling it whenever the cursor has reached
// its end. A refill that hands over no bytes ends the data.
int32_t TakeBytes(ReadStreamDetails* reader, uint8_t* out, int32_t n) {
  // The status is tested before each byte, so a failure in the middle leaves the bytes already
  // copied in `out` and the rest of it untouched.
  for (int32_t i = 0; i < n; ++i) {
    if (reader->Status != 1) break;
    if (reader->Cursor >= reader->BufferEnd) {
      // Without a Refill function the end of the buffer is the end of the data.
      reader->Status = reader->Refill ? reader->Refill(reader) : -1;
      if (reader->Status != 1) break;
      // Refill sets the buffer bounds and the cursor is put back here, so a Refill function need
      // not move it.
      reader->Cursor = reader->BufferStart;
      // Guards against a refill that reports success but leaves no buffer or an empty one; the
      // read below would otherwise go past the end.
      if (!reader->Cursor || reader->Cursor >= reader->BufferEnd) {
        reader->Status = -1;
        break;
      }
    }
    out[i] = *reader->Cursor++;
  }
  return reader->Status;
}

// Reads a fixed-width value: its callback when set, else its bytes from the
// buffer, else -1. The output keeps what was transferred before a failure.
template <typename T, typename Callback>
int32_t ReadFixed(ReadStreamDetails* reader, const char16_t* key, T* value, Callback callback) {
  // Starting from the caller's value means that a read that fails before the first byte hands the
  // same value back.
  T local = value ? *value : T{};
  if (callback) {
    // The callback gets the local copy, so it has a valid place to write even when the caller
    // passed null to skip the value.
    reader->Status = callback(reader, key, &local);
  } else if (reader->Refill) {
    uint8_t bytes[sizeof(T)];
    // The bytes are preloaded with the old value, so after a partial transfer the untransferred
    // ones are still defined. Values are copied in the machine's own byte order.
    std::memcpy(bytes, &local, sizeof(T));
    TakeBytes(reader, bytes, static_cast<int32_t>(sizeof(T)));
    std::memcpy(&local, bytes, sizeof(T));
  } else {
    reader->Status = -1;
  }
  if (value) *value = local;
  return reader->Status;
}

// Writes a fixed-width value through its callback when set, else as its bytes in memory order.
// With neither a callback nor a buffer nothing is written and the status stays 1, while the
// callers have already added the size to ByteCount.
template <typename T, typename Callback>
int32_t WriteFixed(WriteStreamDetails* writer, const char16_t* key, T value, Callback callback) {
  if (callback) {
    writer->Status = callback(writer, key, value);
  } else if (writer->BufferSize != 0) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    WriteBytesToStream(writer, bytes, static_cast<int32_t>(sizeof(T)));
  }
  return writer->Status;
}

// The unit of a JSON quantity and its factor; false when the unit list does
// not hold it.
bool QuantityFactor(int32_t kind, int32_t mask, double* factor) {
  // The negated comparison also turns away a factor that is not a number. On false `factor` keeps
  // its old value, which ReadAngleFromStream relies on for its default.
  const ScalingUnitDetails* unit = FindDefaultUnit(kind, mask);
  if (!unit || !(unit->Factor > 0)) return false;
  *factor = unit->Factor;
  return true;
}

// Only the imperial system files lengths in imperial units; metric with mph keeps metric lengths
// and differs in its speeds alone.
int32_t LengthMask(int32_t unitSystem) { return unitSystem == kUnitSystemImperial ? kImperial : kMetric; }
int32_t SpeedMask(int32_t unitSystem) {
  return unitSystem == kUnitSystemMetricMph || unitSystem == kUnitSystemImperial ? kImperial : kMetric;
}

// A float read for a JSON quantity: the float callback itself; without one
// the value is 0 and the status stays.
float ReadJsonFloat(ReadStreamDetails* reader, const char16_t* key) {
  float value = 0;
  // Counted here because the callback is called directly and not through ReadFloatFromStream.
  reader->ByteCount += 4;
  if (reader->FloatCallback) reader->Status = reader->FloatCallback(reader, key, &value);
  return value;
}

// A JSON quantity read as float x factor, rounded.
int32_t ReadJsonQuantity(ReadStreamDetails* reader, const char16_t* key, int32_t* value, int32_t kind, int32_t mask) {
  double factor = 0;
  // The unit is looked up before anything is read, so a missing unit fails the stream without
  // consuming the value.
  if (!QuantityFactor(kind, mask, &factor)) {
    reader->Status = -1;
    return -1;
  }
  const float read = ReadJsonFloat(reader, key);
  // The caller's value changes only after a good read. With a factor of 1000, a filed 2.5 becomes
  // 2500.
  if (reader->Status == 1) *value = RoundedToInt32(static_cast<double>(read) * factor);
  return reader->Status;
}

// Shared by lengths, speeds and percentages: JSON holds a float in the display unit, other streams
// hold the engine's integer unchanged. Unlike the fixed-width reads, a null `value` here is an
// error that stops the stream.
int32_t ReadQuantity(ReadStreamDetails* reader, const char16_t* key, int32_t* value, int32_t kind, int32_t mask) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!value) {
    reader->Status = -1;
    return -1;
  }
  if (IsJson(reader)) return ReadJsonQuantity(reader, key, value, kind, mask);
  return ReadLongFromStream(reader, key, value);
}

// The counterpart of ReadQuantity: JSON gets the value divided by the unit's factor, other streams
// get the integer itself. With a factor of 1000, 2500 is filed as 2.5.
int32_t WriteQuantity(WriteStreamDetails* writer, const char16_t* key, int32_t value, int32_t kind, int32_t mask) {
  if (!writer) return -1;
  if (!IsJson(writer)) return WriteLongToStream(writer, key, value);
  if (writer->Status != 1) return writer->Status;
  double factor = 0;
  if (!QuantityFactor(kind, mask, &factor)) {
    writer->Status = -1;
    return -1;
  }
  // Lengths are divided in single precision and the other kinds in double precision before
  // narrowing. The last digit can differ between the two, so merging them could change the numbers
  // filed.
  if (kind == kUnitLength)
    return WriteFloatToStream(writer, key, static_cast<float>(value) / static_cast<float>(factor));
  return WriteFloatToStream(writer, key, static_cast<float>(value / factor));
}

// The raw string encoding of one UTF-16 unit: "&" before a unit with a high
// byte and before "&" itself, then the unit's low byte and, with a high byte,
// that byte.
int32_t PutStringUnit(WriteStreamDetails* writer, char16_t unit) {
  // Three bytes is the longest form. "A" gives 41, "&" gives 26 26, and U+20AC gives 26 AC 20
  // (bytes in hexadecimal).
  uint8_t bytes[3];
  int32_t n = 0;
  const uint8_t low = static_cast<uint8_t>(unit & 0xFF);
  const uint8_t high = static_cast<uint8_t>(unit >> 8);
  if (high != 0 || unit == u'&') bytes[n++] = '&';
  bytes[n++] = low;
  if (high != 0) bytes[n++] = high;
  // Counts the encoded bytes, not characters, so the tally matches what enters the buffer.
  writer->ByteCount += n;
  return WriteBytesToStream(writer, bytes, n);
}

// Encodes the text unit by unit and files its terminating 0 as well, since ReadRawString finds the
// end by it. Null text is filed as an empty string.
int32_t WriteRawString(WriteStreamDetails* writer, const char16_t* key, const char16_t* text) {
  bool replaced = false;
  for (const char16_t* p = text ? text : u"";; ++p) {
    char16_t unit = *p;
    // A unit whose low byte is "&" and whose high byte is not 0 would read
    // back as "&" and another character: it is filed as U+FFFD instead.
    if ((unit >> 8) != 0 && (unit & 0xFF) == u'&') {
      // For example U+0126 would be filed as 26 26 01, which reads back as "&" followed by the
      // character 1.
      unit = kReplacementCharacter;
      replaced = true;
    }
    // The test for the end comes after the write, so the terminator is filed before the loop
    // stops. It looks at the source character, not at `unit`.
    if (PutStringUnit(writer, unit) != 1 || *p == 0) break;
  }
  // Logged once per string, however many characters were replaced.
  if (replaced)
    EventLog(kSource, __LINE__, u"A character that cannot be filed was written as U+FFFD", key, nullptr, nullptr);
  return writer->Status;
}

// Decodes a raw string up to its terminating 0, keeping at most capacity - 1
// characters; always terminates the buffer when it has room.
int32_t ReadRawString(ReadStreamDetails* reader, char16_t* buffer, int32_t capacity) {
  const int64_t version = StreamVersion(reader);
  int32_t stored = 0;
  for (;;) {
    uint8_t b = 0;
    // Counted before the byte is taken, so an attempt that fails is in the tally too.
    ++reader->ByteCount;
    if (TakeBytes(reader, &b, 1) != 1) break;
    char16_t unit;
    if (version >= kFirstVersionWithEscapedStrings) {
      // The second byte decides the form: another "&" is the character itself, anything else is
      // the low byte of a unit whose high byte follows. So 26 AC 20 becomes 0x20AC.
      if (b == '&') {
        uint8_t next = 0;
        ++reader->ByteCount;
        if (TakeBytes(reader, &next, 1) != 1) break;
        if (next == '&') {
          unit = u'&';
        } else {
          uint8_t high = 0;
          ++reader->ByteCount;
          if (TakeBytes(reader, &high, 1) != 1) break;
          unit = static_cast<char16_t>(next | (high << 8));
          // Data of this range can hold sign-widened single bytes as escaped units; masking brings
          // 0xFFB0 back to 0x00B0.
          if (version < kFirstVersionWithSingleBytes && unit >= 0xFF80) unit &= 0xFF;
        }
      } else {
        unit = b;
      }
    } else {
      // The casts widen the byte with its sign, whatever the sign of plain char: 0x41 stays 0x41,
      // but 0xB0 becomes 0xFFB0, the unit ExpandDegreeCodes looks for.
      unit = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(b)));
    }
    if (unit == 0) break;
    // Characters beyond the capacity are dropped but still consumed, so the next value starts at
    // the right byte.
    if (stored < capacity - 1) buffer[stored++] = unit;
  }
  if (capacity > 0) buffer[stored] = 0;
  return reader->Status;
}

// Replaces each U+FFB0 by "%%d" while the buffer has room for it.
void ExpandDegreeCodes(char16_t* buffer, int32_t capacity) {
  // The length is tracked by hand from here on, as each replacement makes the text two units
  // longer.
  int32_t length = static_cast<int32_t>(TextLength(buffer));
  for (int32_t i = 0; i < length; ++i) {
    if (buffer[i] != kOldDegreeSign) continue;
    // Room is needed for the longer text and its terminator. A text of 3 units grows to 5 and so
    // needs a capacity of 6; with 5 the sign is left as it is.
    if (length + 2 >= capacity) break;
    std::memmove(buffer + i + 3, buffer + i + 1, sizeof(char16_t) * (length - i));  // with the terminator
    std::memcpy(buffer + i, kDegreeCode, sizeof(char16_t) * 3);
    length += 2;
    // Steps over the code just inserted, so the loop goes on with the character after it.
    i += 2;
  }
}

}  // namespace

// The magnitude of DataVersion, so its sign plays no part in the version gates. Widening to 64
// bits first keeps the smallest 32-bit number from overflowing in abs. A null reader gives 0.
int64_t StreamVersion(const ReadStreamDetails* reader) {
  return reader ? std::abs(static_cast<int64_t>(reader->DataVersion)) : 0;
}

// Rounds to a whole number first and then clamps to the 32-bit range; a value that is not a number
// gives 0.
int32_t RoundedToInt32(double value) {
  if (std::isnan(value)) return 0;
  return TruncatedToInt32(RoundDouble(value, 0));
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested first
// because converting an out-of-range double to an integer is undefined in C++.
int32_t TruncatedToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// The buffer writer

int32_t InitWriteStreamToBuffer(WriteStreamDetails* writer, uint32_t bufferSize, int32_t mode, StreamFlushFn flush) {
  // The assignment below clears the whole record, callbacks included: set callbacks after this
  // call, and release an earlier buffer with FreeWriteStreamToBuffer before it.
  if (!writer) return -1;
  *writer = WriteStreamDetails{};
  writer->Status = 1;
  writer->Mode = mode;
  writer->Flush = flush;
  // The block has ten bytes of slack; a size whose sum overflows cannot be
  // had.
  uint8_t* block = nullptr;
  if (bufferSize <= std::numeric_limits<uint32_t>::max() - 10)
    block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bufferSize) + 10));
  if (!block) {
    writer->Status = -1;
    return -1;
  }
  // Stays 0 when the allocation fails, and the write calls read 0 as "no buffer".
  writer->BufferSize = bufferSize;
  writer->BufferStart = writer->Cursor = block;
  // The end leaves out the slack, so a flush comes after exactly bufferSize bytes.
  writer->BufferEnd = block + bufferSize;
  return 1;
}

// Ends a buffered stream: hands over the bytes still waiting, then frees the block. The returned
// status includes this last flush, so a caller that ignores it can miss the loss of the final
// part.
int32_t FreeWriteStreamToBuffer(WriteStreamDetails* writer) {
  if (!writer) return -1;
  // After an earlier failure the rest is not flushed, and an empty buffer causes no call with a
  // length of 0.
  if (writer->Status == 1 && writer->Cursor != writer->BufferStart && writer->Flush)
    writer->Status = writer->Flush(writer, static_cast<int32_t>(writer->Cursor - writer->BufferStart));
  std::free(writer->BufferStart);
  // With the pointers and size cleared, a second call flushes nothing and frees null, which does
  // nothing.
  writer->BufferStart = writer->Cursor = writer->BufferEnd = nullptr;
  writer->BufferSize = 0;
  return writer->Status;
}

// Copies bytes into the buffer, flushing each time it is full. ByteCount is left to the callers,
// since some count a value before it is known whether it goes through a callback or the buffer.
int32_t WriteBytesToStream(WriteStreamDetails* writer, const void* bytes, int32_t n) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  // A writer without a buffer accepts the bytes and drops them without changing the status.
  if (!writer->BufferStart || writer->BufferSize == 0 || !bytes) return writer->Status;
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    // The cursor is before the end here, because a full buffer is restarted at once below; so
    // `room` is at least 1 and the loop ends. With a buffer of 4 and 2 bytes waiting, 6 more are
    // copied as 2 and then 4, with a flush of 4 after each.
    const int32_t room = static_cast<int32_t>(std::min<int64_t>(writer->BufferEnd - writer->Cursor, n));
    std::memcpy(writer->Cursor, from, static_cast<size_t>(room));
    writer->Cursor += room;
    from += room;
    n -= room;
    if (writer->Cursor >= writer->BufferEnd) {
      // A failed flush does not stop the rest of the value: it goes to the
      // restarted buffer and is lost with it.
      if (writer->Flush) writer->Status = writer->Flush(writer, static_cast<int32_t>(writer->BufferSize));
      writer->Cursor = writer->BufferStart;
    }
  }
  return writer->Status;
}

// Reads raw bytes without touching ByteCount, which the caller must keep. A null `out` consumes
// nothing, so it cannot be used to skip data.
int32_t ReadBytesFromStream(ReadStreamDetails* reader, void* out, int32_t n) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!out || n <= 0) return reader->Status;
  return TakeBytes(reader, static_cast<uint8_t*>(out), n);
}

// ---------------------------------------------------------------------------
// Fixed-width values

int32_t ReadLongFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  if (!reader) return -1;
  // Counted before the status test, as in the other fixed-width reads, so the tally goes on after
  // a failure as if the value had been read.
  reader->ByteCount += 4;
  if (reader->Status != 1) return reader->Status;
  return ReadFixed(reader, key, value, reader->LongCallback);
}

int32_t ReadShortFromStream(ReadStreamDetails* reader, const char16_t* key, int16_t* value) {
  if (!reader) return -1;
  // Old data files shorts in four bytes. This must come before the count below, because the
  // function called adds its own 4.
  if (StreamVersion(reader) <= kLastVersionWithWideShorts) return ReadLongAsShortFromStream(reader, key, value);
  reader->ByteCount += 2;
  if (reader->Status != 1) return reader->Status;
  return ReadFixed(reader, key, value, reader->ShortCallback);
}

// Reads four bytes and keeps the low 16 bits without a range check: 65535 becomes -1 and 70000
// becomes 4464.
int32_t ReadLongAsShortFromStream(ReadStreamDetails* reader, const char16_t* key, int16_t* value) {
  if (!reader) return -1;
  if (reader->Status != 1) {
    reader->ByteCount += 4;
    return reader->Status;
  }
  // Seeded with the current value, so that a read that transfers nothing gives the same short back
  // after the narrowing.
  int32_t wide = value ? *value : 0;
  ReadLongFromStream(reader, key, &wide);
  if (value) *value = static_cast<int16_t>(static_cast<uint32_t>(wide) & 0xFFFF);
  return reader->Status;
}

int32_t ReadByteFromStream(ReadStreamDetails* reader, const char16_t* key, uint8_t* value) {
  if (!reader) return -1;
  reader->ByteCount += StreamVersion(reader) < kFirstVersionWithSingleBytes ? 2 : 1;
  if (reader->Status != 1) return reader->Status;
  return ReadFixed(reader, key, value, reader->ByteCallback);
}

int32_t ReadBoolFromStream(ReadStreamDetails* reader, const char16_t* key, bool* value) {
  if (!reader) return -1;
  if (reader->Status != 1) {
    reader->ByteCount += 4;
    return reader->Status;
  }
  // A bool is filed as a four-byte long. Going through an integer lets any number other than 0
  // read as true.
  int32_t number = value ? (*value ? 1 : 0) : 0;
  ReadLongFromStream(reader, key, &number);
  if (value) *value = number != 0;
  return reader->Status;
}

int32_t ReadFloatFromStream(ReadStreamDetails* reader, const char16_t* key, float* value) {
  if (!reader) return -1;
  reader->ByteCount += 4;
  if (reader->Status != 1) return reader->Status;
  return ReadFixed(reader, key, value, reader->FloatCallback);
}

int32_t ReadDoubleFromStream(ReadStreamDetails* reader, const char16_t* key, double* value) {
  if (!reader) return -1;
  reader->ByteCount += 8;
  if (reader->Status != 1) return reader->Status;
  return ReadFixed(reader, key, value, reader->DoubleCallback);
}

// Reader and writer both multiply by their own DistanceScale, so undoing a writer's scale takes
// the reciprocal in the reader: 1000 on one side, 0.001 on the other. A scale of 0 means none.
int32_t ReadDistanceFromStream(ReadStreamDetails* reader, const char16_t* key, double* value) {
  if (!reader) return -1;
  if (ReadDoubleFromStream(reader, key, value) != 1) return reader->Status;
  if (reader->DistanceScale != 0 && value && StreamVersion(reader) >= kFirstVersionWithScaledDistances)
    *value *= reader->DistanceScale;
  return reader->Status;
}

// Reads x, y and z as three distances, so each one is scaled. `point` is overwritten in every
// case: a null or already failed reader leaves it at 0, 0, 0.
int32_t ReadPointFromStream(ReadStreamDetails* reader, const char16_t* key, sPoint* point) {
  double c[3] = {0, 0, 0};
  if (reader && reader->Status == 1) {
    for (int32_t i = 0; i < 3; ++i) {
      // In JSON the coordinates are items of one array, so each read must stand between entering
      // and leaving its item.
      if (IsJson(reader)) EnterStreamArrayItem(reader, key, i);
      ReadDistanceFromStream(reader, key, &c[i]);
      if (IsJson(reader)) LeaveStreamArrayItem(reader, key, i);
    }
    EndStreamListRead(reader, key);
  } else if (reader) {
    // Three doubles of 8 bytes, the same amount the loop would have counted.
    reader->ByteCount += 24;
  }
  if (point) *point = sPoint{c[0], c[1], c[2]};
  return reader ? reader->Status : -1;
}

// JSON holds a colour as an array of red, green and blue; other streams hold the packed number. So
// the tally grows by 12 in JSON and by 4 elsewhere.
int32_t ReadColourFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* rgb) {
  if (!reader) return -1;
  if (!IsJson(reader)) {
    if (reader->Status != 1) {
      reader->ByteCount += 4;
      return reader->Status;
    }
    return ReadLongFromStream(reader, key, rgb);
  }
  int32_t c[3] = {0, 0, 0};
  if (reader->Status == 1) {
    for (int32_t i = 0; i < 3; ++i) {
      EnterStreamArrayItem(reader, key, i);
      ReadLongFromStream(reader, key, &c[i]);
      LeaveStreamArrayItem(reader, key, i);
    }
    EndStreamListRead(reader, key);
  } else {
    reader->ByteCount += 12;
  }
  // In JSON the colour is set even after a failure, with 0 for each part that was not read.
  if (rgb) *rgb = GetRGBfromRedGreenBlue(c[0], c[1], c[2]);
  return reader->Status;
}

int32_t WriteLongToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  if (!writer) return -1;
  writer->ByteCount += 4;
  if (writer->Status != 1) return writer->Status;
  return WriteFixed(writer, key, value, writer->LongCallback);
}

int32_t WriteShortToStream(WriteStreamDetails* writer, const char16_t* key, int16_t value) {
  if (!writer) return -1;
  writer->ByteCount += 2;
  if (writer->Status != 1) return writer->Status;
  return WriteFixed(writer, key, value, writer->ShortCallback);
}

int32_t WriteByteToStream(WriteStreamDetails* writer, const char16_t* key, uint8_t value) {
  if (!writer) return -1;
  writer->ByteCount += 1;
  if (writer->Status != 1) return writer->Status;
  return WriteFixed(writer, key, value, writer->ByteCallback);
}

// Filed as a long of 1 or 0, four bytes wide, to match ReadBoolFromStream.
int32_t WriteBoolToStream(WriteStreamDetails* writer, const char16_t* key, bool value) {
  return WriteLongToStream(writer, key, value ? 1 : 0);
}

int32_t WriteFloatToStream(WriteStreamDetails* writer, const char16_t* key, float value) {
  if (!writer) return -1;
  writer->ByteCount += 4;
  if (writer->Status != 1) return writer->Status;
  return WriteFixed(writer, key, value, writer->FloatCallback);
}

int32_t WriteDoubleToStream(WriteStreamDetails* writer, const char16_t* key, double value) {
  if (!writer) return -1;
  writer->ByteCount += 8;
  if (writer->Status != 1) return writer->Status;
  return WriteFixed(writer, key, value, writer->DoubleCallback);
}

int32_t WriteDistanceToStream(WriteStreamDetails* writer, const char16_t* key, double value) {
  if (!writer) return -1;
  // Scaled on the way out for any non-zero DistanceScale; the writer has no version gate like the
  // one in the reader.
  return WriteDoubleToStream(writer, key, writer->DistanceScale != 0 ? writer->DistanceScale * value : value);
}

// Files three distances in the order x, y, z, which ReadPointFromStream depends on. A null point
// is filed as the origin, so the layout stays the same.
int32_t WritePointToStream(WriteStreamDetails* writer, const char16_t* key, const sPoint* point) {
  if (!writer) return -1;
  const sPoint p = point ? *point : sPoint{0, 0, 0};
  BeginStreamArrayItem(writer, key, false);
  WriteDistanceToStream(writer, key, p.x);
  WriteDistanceToStream(writer, key, p.y);
  WriteDistanceToStream(writer, key, p.z);
  EndStreamArrayItem(writer, key, false);
  return writer->Status;
}

int32_t WriteColourToStream(WriteStreamDetails* writer, const char16_t* key, int32_t rgb) {
  if (!writer) return -1;
  // The packed number and the three parts are different layouts; a change to this choice must be
  // made in ReadColourFromStream as well.
  if (!IsJson(writer)) return WriteLongToStream(writer, key, rgb);
  BeginStreamArrayItem(writer, key, false);
  WriteLongToStream(writer, key, GetRedfromRGB(rgb));
  WriteLongToStream(writer, key, GetGreenfromRGB(rgb));
  WriteLongToStream(writer, key, GetBluefromRGB(rgb));
  EndStreamArrayItem(writer, key, false);
  return writer->Status;
}

// ---------------------------------------------------------------------------
// Quantities

int32_t ReadAngleFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!value) {
    reader->Status = -1;
    return -1;
  }
  // The default stands when the unit list has no angle unit; streams other than JSON can go on
  // with it, JSON cannot.
  double factor = 1000;
  const bool haveUnit = QuantityFactor(kUnitAngle, kBothSystems, &factor);
  if (IsJson(reader) && !haveUnit) {
    reader->Status = -1;
    return -1;
  }
  int32_t read = 0;
  if (ReadLongFromStream(reader, key, &read) != 1) return reader->Status;
  // JSON angles are whole numbers in the display unit, so with a factor of 1000 a filed 90 becomes
  // 90000.
  const double stored = IsJson(reader) ? read * factor : read;
  if (StreamVersion(reader) >= kFirstVersionWithWholeAngles) {
    *value = RoundedToInt32(stored);
    return reader->Status;
  }
  // Older data divided angles beyond one turn by 1000 when it read them.
  float v = static_cast<float>(stored);
  // With a factor of 1000 the limit is 360: 400000 gives 400, which is beyond it, and is read as
  // 400, while 360000 gives exactly 360 and stays 360000.
  const double turn = 360000.0 / factor;
  if (v / 1000.0 > turn || v / 1000.0 < -turn) v = static_cast<float>(v / 1000.0);
  *value = TruncatedToInt32(v);
  return reader->Status;
}

// JSON gets the angle divided by the unit's factor and filed as a long, so 90000 with a factor of
// 1000 is filed as 90. Other streams get the number unchanged.
int32_t WriteAngleToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  if (!writer) return -1;
  if (!IsJson(writer)) return WriteLongToStream(writer, key, value);
  if (writer->Status != 1) return writer->Status;
  double factor = 0;
  if (!QuantityFactor(kUnitAngle, kBothSystems, &factor)) {
    writer->Status = -1;
    return -1;
  }
  // The number of decimals follows from how far the factor is from 1000 in powers of ten; for 1000
  // itself it is 0.
  const int32_t decimals = static_cast<int32_t>(std::ceil(std::abs(std::log10(factor / 1000.0))));
  return WriteLongToStream(writer, key, RoundedToInt32(RoundDouble(value / factor, decimals)));
}

// The unit depends on the reader's UnitSystem, so in JSON ReadDataUnitsFromStream has to run
// before the first length or speed.
int32_t ReadLengthFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  return ReadQuantity(reader, key, value, kUnitLength, reader ? LengthMask(reader->UnitSystem) : kMetric);
}

int32_t ReadSpeedFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  return ReadQuantity(reader, key, value, kUnitSpeed, reader ? SpeedMask(reader->UnitSystem) : kMetric);
}

int32_t ReadFactorFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  return ReadQuantity(reader, key, value, kUnitPercentage, kBothSystems);
}

int32_t ReadPercentFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  return ReadQuantity(reader, key, value, kUnitPercentage, kBothSystems);
}

int32_t WriteLengthToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  return WriteQuantity(writer, key, value, kUnitLength, writer ? LengthMask(writer->UnitSystem) : kMetric);
}

int32_t WriteSpeedToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  return WriteQuantity(writer, key, value, kUnitSpeed, writer ? SpeedMask(writer->UnitSystem) : kMetric);
}

int32_t WriteFactorToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  return WriteQuantity(writer, key, value, kUnitPercentage, kBothSystems);
}

int32_t WritePercentToStream(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  return WriteQuantity(writer, key, value, kUnitPercentage, kBothSystems);
}

// Names the writer's unit system in JSON, under the fixed key "DataUnits" whatever `key` holds;
// other streams get nothing. The words must stay recognizable to ReadDataUnitsFromStream, which
// searches for parts of them.
int32_t WriteDataUnitsToStream(WriteStreamDetails* writer, const char16_t* key) {
  if (!writer) return -1;
  if (!IsJson(writer)) return 1;
  const char16_t* text = u"";
  switch (writer->UnitSystem) {
    case kUnitSystemMetricKmh: text = u"Metric: Meters,Km/h,Degree"; break;
    case kUnitSystemMetricMph: text = u"Metric: Meters,Mph,Degree"; break;
    case kUnitSystemImperial: text = u"Imperial: Feet,Mph,Degree"; break;
    default: break;
  }
  return WriteStringToStream(writer, u"DataUnits", text);
}

// Finds the unit system from words in the text, ignoring case, and stores it in the reader for the
// lengths and speeds that follow.
int32_t ReadDataUnitsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* unitSystem) {
  if (!reader) return -1;
  if (!IsJson(reader)) return 1;
  if (reader->Status != 1) return reader->Status;
  char16_t text[kDataUnitsChars] = {};
  if (ReadStringFromStream(reader, u"DataUnits", text, kDataUnitsChars) != 1) return reader->Status;
  std::u16string lower(text);
  for (char16_t& c : lower) c = FoldLower(c);
  auto has = [&lower](std::u16string_view part) { return lower.find(part) != std::u16string::npos; };
  // The value kept when no words match: the caller's if given, else the reader's own.
  int32_t system = unitSystem ? *unitSystem : reader->UnitSystem;
  if (has(u"metric") && has(u"km/h"))
    system = kUnitSystemMetricKmh;
  else if (has(u"metric") && has(u"mph"))
    system = kUnitSystemMetricMph;
  else if (has(u"imperial"))
    system = kUnitSystemImperial;
  // Caller and reader get the same system, so an unmatched text can still change the reader to the
  // caller's value.
  if (unitSystem) *unitSystem = system;
  reader->UnitSystem = system;
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Strings

int32_t WriteStringToStream(WriteStreamDetails* writer, const char16_t* key, const char16_t* text) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (writer->StringCallback) {
    // Characters plus the terminator. The raw path does its own counting in PutStringUnit, since
    // escapes make its length differ.
    writer->ByteCount += static_cast<int32_t>(TextLength(text)) + 1;
    writer->Status = writer->StringCallback(writer, key, text ? text : u"");
    return writer->Status;
  }
  // Without a callback or a buffer the text is skipped and the status stays 1.
  if (writer->BufferSize != 0) return WriteRawString(writer, key, text);
  return writer->Status;
}

int32_t ReadStringFromStream(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  // Without a buffer the text is still consumed, so the stream stays aligned.
  char16_t scratch[1];
  if (!buffer || capacity < 1) {
    buffer = scratch;
    capacity = 1;
  }
  // Gives the caller an empty string when the read fails before the first character.
  buffer[0] = 0;
  if (reader->StringCallback) {
    reader->Status = reader->StringCallback(reader, key, buffer, capacity);
    // Forces a terminator in case the callback filled the whole buffer; TextLength below needs
    // one.
    buffer[capacity - 1] = 0;
    reader->ByteCount += static_cast<int32_t>(TextLength(buffer)) + 1;
  } else if (reader->Refill) {
    ReadRawString(reader, buffer, capacity);
  } else {
    reader->Status = -1;
  }
  // Done after the counting, so the longer degree codes do not enter ByteCount.
  if (reader->Status == 1) ExpandDegreeCodes(buffer, capacity);
  return reader->Status;
}

// Reads through a fixed buffer, so a text longer than kSCharReadChars - 1 characters is cut. If
// the read itself fails, `text` still receives what the buffer holds; if the stream had failed
// before, it is left alone.
int32_t ReadSCharFromStream(ReadStreamDetails* reader, const char16_t* key, sChar** text) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  char16_t buffer[kSCharReadChars];
  buffer[0] = 0;
  ReadStringFromStream(reader, key, buffer, kSCharReadChars);
  if (text) CopyTosChar(kSource, __LINE__, text, buffer);
  return reader->Status;
}

int32_t WriteSCharToStream(WriteStreamDetails* writer, const char16_t* key, const sChar* text) {
  return WriteStringToStream(writer, key, sCharPtr(text));
}

// ---------------------------------------------------------------------------
// Object identifiers

int32_t WriteCADObjectIDToStream(WriteStreamDetails* writer, const char16_t* key,
                                 const CADObjectIdentifier* identifier) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  BeginStreamObject(writer, key);
  // The identity is filed only in mode 0 and for a present identifier. Otherwise a count of 0
  // stands in its place, which tells the reader that nothing follows.
  if (identifier && identifier->Present != 0 && writer->Mode == 0) {
    WriteShortToStream(writer, u"ID", static_cast<int16_t>(kCADObjectIdentityBytes));
    if (!IsJson(writer)) WriteShortToStream(writer, u"ObjectType", identifier->ObjectType);
    // Added by hand because neither the callback nor WriteBytesToStream counts these bytes here.
    writer->ByteCount += kCADObjectIdentityBytes;
    if (writer->Status == 1) {
      if (writer->ObjectIDCallback)
        writer->Status = writer->ObjectIDCallback(writer, key, identifier);
      else if (!IsJson(writer))  // JSON holds no host identity
        WriteBytesToStream(writer, identifier->Identity, kCADObjectIdentityBytes);
    }
  } else {
    WriteShortToStream(writer, u"ID", 0);
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadCADObjectIDFromStream(ReadStreamDetails* reader, const char16_t* key, CADObjectIdentifier* identifier) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  // Read into a cleared local, so the caller's record never mixes old and new fields. After a
  // failed read it is overwritten with whatever had arrived.
  CADObjectIdentifier read{};
  EnterStreamObject(reader, key);
  int16_t count = 0;
  ReadShortFromStream(reader, u"ID", &count);
  if (reader->Status == 1 && count != 0) {
    // The count comes from the data and sets how many bytes go into the fixed Identity array, so
    // it must be checked before they are read.
    if (count < 0 || count > kCADObjectIdentityBytes) {
      reader->Status = -1;
    } else {
      int16_t type = 0;
      if (StreamVersion(reader) >= kFirstVersionWithObjectTypes && !IsJson(reader))
        ReadShortFromStream(reader, u"ObjectType", &type);
      read.Present = count;
      reader->ByteCount += kCADObjectIdentityBytes;
      if (reader->Status == 1) {
        if (reader->ObjectIDCallback)
          reader->Status = reader->ObjectIDCallback(reader, &read);
        else if (IsJson(reader))  // JSON holds no host identity: the identifier stays absent
          read.Present = 0;
        else
          ReadBytesFromStream(reader, read.Identity, count);
      }
      // Set after the callback, so the filed type replaces one the callback may have put there; it
      // is 0 when the data has no type.
      read.ObjectType = type;
    }
  }
  LeaveStreamObject(reader);
  if (identifier) *identifier = read;
  return reader->Status;
}

int32_t ReadTypedCADObjectIDFromStream(ReadStreamDetails* reader, const char16_t* key,
                                       CADObjectIdentifier* identifier) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  ReadCADObjectIDFromStream(reader, key, identifier);
  constexpr int32_t kCADHost = 1;
  constexpr int16_t kUntypedCADObject = 2000;
  if (identifier && Settings && Settings->HostProductCode == kCADHost &&
      StreamVersion(reader) < kFirstVersionWithObjectTypes && identifier->Present != 0 &&
      identifier->ObjectType == 0)
    identifier->ObjectType = kUntypedCADObject;
  return reader->Status;
}

int32_t ReadMicroStationCADObjectIDFromStream(ReadStreamDetails* reader, const char16_t* key,
                                              CADObjectIdentifier* identifier) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  // Older data holds no such identifier: nothing is consumed and the caller's record stays as it
  // was.
  if (StreamVersion(reader) < kFirstVersionWithSingleBytes) return reader->Status;
  CADObjectIdentifier scratch{};
  // With a null `identifier` the bytes still go somewhere, so the stream moves past them.
  CADObjectIdentifier* target = identifier ? identifier : &scratch;
  std::memset(target->Identity, 0, sizeof target->Identity);
  int16_t count = 0;
  if (ReadShortFromStream(reader, u"Bytes", &count) != 1) return reader->Status;
  target->Present = count;
  if (count < 0 || count > kCADObjectIdentityBytes) {
    reader->Status = -1;
    return -1;
  }
  // Read one at a time through the byte primitive, so a ByteCallback is honoured and each byte is
  // counted.
  for (int32_t i = 0; i < count && reader->Status == 1; ++i) ReadByteFromStream(reader, key, &target->Identity[i]);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Lists

int32_t WriteVersionListToStream(WriteStreamDetails* writer, const char16_t* key, const int32_t* list,
                                 int32_t current, int32_t max) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  BeginStreamArrayItem(writer, key, false);
  int32_t written = 0;
  // The current version goes first and uses one of the `max` places; 0 cannot be filed, as it
  // marks the end of the list.
  if (current != 0 && max != 0) {
    WriteLongToStream(writer, key, current);
    ++written;
  }
  for (const int32_t* entry = list; entry && *entry != 0 && written < max; ++entry) {
    // Already filed at the front, so it is not repeated. With the list 7, 5, 9, 0, current 5 and
    // max 3, the stream gets 5, 7, 9, 0.
    if (*entry == current) continue;
    WriteLongToStream(writer, key, *entry);
    ++written;
  }
  // The end mark is not counted in `max`, so a full list takes max + 1 numbers.
  WriteLongToStream(writer, key, 0);
  EndStreamArrayItem(writer, key, false);
  return writer->Status;
}

// Reads numbers up to the closing 0, the form WriteVersionListToStream files. To keep a full list,
// `out` needs one place more than its entries.
int32_t ReadLongListFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t* out, int32_t capacity) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  int32_t stored = 0;
  for (int32_t i = 0; reader->Status == 1; ++i) {
    int32_t value = 0;
    EnterStreamArrayItem(reader, key, i);
    ReadLongFromStream(reader, key, &value);
    LeaveStreamArrayItem(reader, key, i);
    if (reader->Status != 1 || value == 0) break;
    // Entries that do not fit are read and dropped, so the stream still ends up past the list: 5,
    // 7, 9, 0 with a capacity of 3 gives 5, 7, 0.
    if (out && stored < capacity - 1) out[stored++] = value;
  }
  EndStreamListRead(reader, key);
  // Closes the list after a failure too, so the caller can walk it up to the 0 in either case.
  if (out && capacity > 0) out[stored] = 0;
  return reader->Status;
}
