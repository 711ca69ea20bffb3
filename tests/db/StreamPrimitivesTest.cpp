// The raw backend of the typed streams: encodings, version-dependent widths,
// the status rule, the buffer writer, lists and the bounds on what is read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_FileReadDwg.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_FileRecords.h"
#include "db/DB_HostData.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Library.h"
#include "db/DB_PathFiling.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "tests/db/StreamTestSupport.h"

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::Bytes;
using stream_test::RawBytes;
using testing_support::EngineTest;

namespace {

// The empty fixture takes its set-up and tear-down from EngineTest and gives the tests one suite
// name. Code below relies on that engine state, for instance the global Settings, and
// StreamEventLogTest derives from this class to add a captured log.
class StreamPrimitivesTest : public EngineTest {};

// Refill sizes, in bytes, for the readers. With 1, a refill ends inside every value wider than a
// byte; with 3, the breaks drift through four- and eight-byte values; 30720 is more than any input
// read with these sizes, so there a single refill holds it all.
constexpr size_t kPieces[] = {1, 3, 30720};

// Writes each text, compares the bytes, then reads those same bytes back. A unit up to 0xFF takes
// one byte, an ampersand is doubled, and a unit above 0xFF becomes 0x26 followed by its low and
// its high byte, so U+4E2D is filed as 26 2D 4E. A null text is filed just like an empty one, as
// the lone terminator.
TEST_F(StreamPrimitivesTest, StringsUseTheAmpersandEscape) {
  struct Case {
    const char16_t* text;
    // The expected encoding, including the zero byte that ends the text.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {u"A&B", Bytes({0x41, 0x26, 0x26, 0x42, 0x00})},
      {u"\u4E2D", Bytes({0x26, 0x2D, 0x4E, 0x00})},
      {u"\u00B0", Bytes({0xB0, 0x00})},
      {u"\u0100", Bytes({0x26, 0x00, 0x01, 0x00})},  // a low byte of 0 does not end the text
      {u"", Bytes({0x00})},
      {nullptr, Bytes({0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.text ? c.text : u"(null)"));
    BufferWriter out;
    EXPECT_EQ(WriteStringToStream(&out.writer, u"Text", c.text), 1);
    // The terminator is counted too: "A&B" counts 5, for two letters, two ampersand bytes and the
    // zero. The count is already complete here, before Finish hands over what is still in the
    // buffer.
    EXPECT_EQ(out.writer.ByteCount, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(out.Finish(), c.bytes);
    for (size_t piece : kPieces) {
      ByteReader in(c.bytes, kCurrentDataVersion, piece);
      // The buffer starts with other text, so that a read that reports success without storing
      // anything shows up, above all in the empty cases.
      char16_t text[16] = u"junk";
      EXPECT_EQ(ReadStringFromStream(&in.reader, u"Text", text, 16), 1);
      // Null and empty cannot be told apart once filed, so a null text comes back as the empty
      // one.
      EXPECT_EQ(std::u16string(text), c.text ? c.text : u"");
      EXPECT_EQ(in.reader.ByteCount, static_cast<int32_t>(c.bytes.size()));
    }
  }
}

// Each case reads from bytes of one data version; every case runs with
// refills of 1, 3 and 30,720 bytes, so that values straddle refills.
struct ReadCase {
  const char* name;
  // The whole input. Some cases put extra bytes after the value, so that the next read shows how
  // many bytes the value really took.
  std::vector<uint8_t> bytes;
  // The data version the reader is told it reads. The bytes themselves do not carry it, which is
  // why two cases can share the same bytes and expect different results.
  int32_t version;
  // Runs once for each refill size with a new reader, so a check has to set up its own targets and
  // must not depend on an earlier run.
  std::function<void(ByteReader&)> check;
};

// Most cases come in pairs on either side of a version at which the format changes: 503 and 504,
// 754 and 755, 92199 and 92200, 100499 and 100500. When a limit in the reader moves, one half of
// its pair fails and shows in which direction.
std::vector<ReadCase> ReadCases() {
  return {
      {"degree byte in old data", Bytes({0xB0, 0x00}), 700,
       [](ByteReader& in) {
         // The single degree byte grows to three units here, so a text can need more room in
         // memory than it takes in the stream.
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"%%d");
       }},
      {"degree byte in current data", Bytes({0xB0, 0x00}), 190010,
       [](ByteReader& in) {
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"\u00B0");
       }},
      {"int16 of 503 data takes four bytes", Bytes({0x01, 0x00, 0x02, 0x00, 0x7F}), 503,
       [](ByteReader& in) {
         // The value comes from the low two of the four bytes: 01 00 02 00 gives 1 and the 02 00
         // is dropped. The 0x7F read next proves that all four were consumed.
         int16_t value = 0;
         uint8_t next = 0;
         EXPECT_EQ(ReadShortFromStream(&in.reader, u"S", &value), 1);
         EXPECT_EQ(in.reader.ByteCount, 4);
         EXPECT_EQ(ReadByteFromStream(&in.reader, u"B", &next), 1);
         EXPECT_EQ(value, 1);
         EXPECT_EQ(next, 0x7F);
       }},
      {"int16 of 504 data takes two bytes", Bytes({0x01, 0x00, 0x02, 0x00, 0x7F}), 504,
       [](ByteReader& in) {
         // The same five bytes as in the 503 case, but now the short ends after 01 00, so the
         // following byte is 0x02 instead of 0x7F.
         int16_t value = 0;
         uint8_t next = 0;
         EXPECT_EQ(ReadShortFromStream(&in.reader, u"S", &value), 1);
         EXPECT_EQ(in.reader.ByteCount, 2);
         EXPECT_EQ(ReadByteFromStream(&in.reader, u"B", &next), 1);
         EXPECT_EQ(value, 1);
         EXPECT_EQ(next, 0x02);
       }},
      {"a byte of 92199 data counts two and consumes one", Bytes({0x05, 0x06}), 92199,
       [](ByteReader& in) {
         // The running count and the position in the input differ on purpose here: the count moves
         // by 2, while the second read still finds the very next byte, 6. Code that compares
         // ByteCount with a length in such data depends on this.
         uint8_t a = 0, b = 0;
         EXPECT_EQ(ReadByteFromStream(&in.reader, u"B", &a), 1);
         EXPECT_EQ(in.reader.ByteCount, 2);
         EXPECT_EQ(ReadByteFromStream(&in.reader, u"B", &b), 1);
         EXPECT_EQ(a, 5);
         EXPECT_EQ(b, 6);
       }},
      {"distance scaled from 100500", RawBytes().Double(2.5).bytes, 100500,
       [](ByteReader& in) {
         // The reader multiplies what it read by the scale: 2.5 * 1000 gives 2500.
         in.reader.DistanceScale = 1000;
         double value = 0;
         EXPECT_EQ(ReadDistanceFromStream(&in.reader, u"D", &value), 1);
         EXPECT_EQ(value, 2500);
       }},
      {"distance not scaled below 100500", RawBytes().Double(2.5).bytes, 100499,
       [](ByteReader& in) {
         // The scale is set just as in the case above, yet at version 100499 it is ignored and the
         // filed 2.5 comes back as it is.
         in.reader.DistanceScale = 1000;
         double value = 0;
         EXPECT_EQ(ReadDistanceFromStream(&in.reader, u"D", &value), 1);
         EXPECT_EQ(value, 2.5);
       }},
      {"signed bytes of data below 755", Bytes({0x41, 0xE9, 0x26, 0x00}), 754,
       [](ByteReader& in) {
         // Bytes are widened with their sign: 0xE9 is -23 as a signed byte, which becomes 0xFFE9
         // in sixteen bits. The ampersand does not start an escape at this version, so the zero
         // after it simply ends the text.
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"A\uFFE9&");
       }},
      {"two ampersands are two units below 755", Bytes({0x26, 0x26, 0x41, 0x00}), 754,
       [](ByteReader& in) {
         // Without the escape, each byte is one unit: three units and the terminator make the
         // count of 4.
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"&&A");
         EXPECT_EQ(in.reader.ByteCount, 4);
       }},
      {"two ampersands are one from 755", Bytes({0x26, 0x26, 0x41, 0x00}), 755,
       [](ByteReader& in) {
         // The pair now collapses to one ampersand, so the text is one unit shorter than below
         // 755, but the count stays at 4 because it follows the bytes and not the units.
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"&A");
         EXPECT_EQ(in.reader.ByteCount, 4);
       }},
      {"a byte of 92200 data counts one", Bytes({0x05, 0x06}), 92200,
       [](ByteReader& in) {
         // From this version on the count and the bytes consumed agree again.
         uint8_t a = 0;
         EXPECT_EQ(ReadByteFromStream(&in.reader, u"B", &a), 1);
         EXPECT_EQ(in.reader.ByteCount, 1);
         EXPECT_EQ(a, 5);
       }},
      // Data older than 190010 filed angles beyond one turn (360,000) in
      // thousandths of those units: the reader divides them by 1000.
      {"angles of older data beyond one turn", RawBytes().Long(360000).Long(360001).Long(-360000).Long(-360001).bytes,
       190009,
       [](ByteReader& in) {
         // One full turn itself is still inside the range and is kept, in both directions. One
         // unit more is divided as an integer, dropping the remainder: 360001 / 1000 gives 360,
         // and -360001 gives -360.
         int32_t a[4] = {};
         for (int32_t& angle : a) EXPECT_EQ(ReadAngleFromStream(&in.reader, u"A", &angle), 1);
         EXPECT_EQ(a[0], 360000);
         EXPECT_EQ(a[1], 360);
         EXPECT_EQ(a[2], -360000);
         EXPECT_EQ(a[3], -360);
       }},
      {"escaped units of 0xFF80 and above keep their low byte below 92200", Bytes({0x26, 0xE9, 0xFF, 0x00}), 92199,
       [](ByteReader& in) {
         // The escape 26 E9 FF stands for the unit 0xFFE9, which is what the signed byte 0xE9
         // widens to. Keeping the low byte alone turns it back into U+00E9.
         char16_t text[8];
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 8), 1);
         EXPECT_EQ(std::u16string(text), u"\u00E9");
       }},
      {"a read past the end fails and stops every later primitive", RawBytes().Long(7).Byte(1).bytes, 190010,
       [](ByteReader& in) {
         // The input is five bytes: the first long takes four, and the second finds one where it
         // needs four. That failed read sets the status that stops the reads after it.
         int32_t a = 0, b = 55;
         EXPECT_EQ(ReadLongFromStream(&in.reader, u"A", &a), 1);
         EXPECT_EQ(ReadLongFromStream(&in.reader, u"B", &b), -1);
         EXPECT_EQ(a, 7);
         // Taken after the failure, so that the sum checked at the end covers the later requests
         // alone.
         const int32_t countAfterFailure = in.reader.ByteCount;
         // Each target gets a recognisable value first, to show which reads leave their target
         // alone after a failure and which do not.
         int32_t c = 99;
         double d = 9.5;
         int16_t s = 3;
         char16_t text[4] = u"abc";
         sChar* string = nullptr;
         sPoint point{1, 2, 3};
         EXPECT_EQ(ReadLongFromStream(&in.reader, u"C", &c), -1);
         EXPECT_EQ(ReadDoubleFromStream(&in.reader, u"D", &d), -1);
         EXPECT_EQ(ReadShortFromStream(&in.reader, u"S", &s), -1);
         EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 4), -1);
         EXPECT_EQ(ReadSCharFromStream(&in.reader, u"T", &string), -1);
         EXPECT_EQ(ReadPointFromStream(&in.reader, u"P", &point), -1);
         EXPECT_EQ(c, 99);
         EXPECT_EQ(d, 9.5);
         EXPECT_EQ(s, 3);
         EXPECT_EQ(std::u16string(text), u"abc");
         EXPECT_EQ(string, nullptr);
         // The point is the exception among these targets: a failed read sets its three
         // coordinates to zero, while the numbers and texts above keep what they held. A caller
         // that wants to keep the old point has to save it first.
         EXPECT_EQ(point.x, 0);
         EXPECT_EQ(point.y, 0);
         EXPECT_EQ(point.z, 0);
         // The running count still moves by the widths of what was asked.
         EXPECT_EQ(in.reader.ByteCount, countAfterFailure + 4 + 8 + 2 + 24);
       }},
  };
}

TEST_F(StreamPrimitivesTest, ReadsByVersionWhateverTheRefillSize) {
  for (const ReadCase& c : ReadCases()) {
    for (size_t piece : kPieces) {
      SCOPED_TRACE(std::string(c.name) + ", refills of " + std::to_string(piece));
      // A reader that has failed stays failed, so each run needs one of its own.
      ByteReader in(c.bytes, c.version, piece);
      c.check(in);
    }
  }
}

TEST_F(StreamPrimitivesTest, ValuesRoundTripThroughTheBuffer) {
  BufferWriter out(7);  // values straddle the flushes too
  // Halves and quarters survive any sensible conversion; 0.1f and -0.3 further down have no exact
  // binary form, so comparing them for equality shows that their bits pass through unchanged.
  const sPoint point{1.5, -2.25, 1e9};
  // Nothing in the binary stream marks where a value begins or what it is called. The reads below
  // must therefore follow this order and these types exactly.
  WriteLongToStream(&out.writer, u"L", -123456789);
  WriteShortToStream(&out.writer, u"S", -2);
  WriteByteToStream(&out.writer, u"B", 200);
  WriteBoolToStream(&out.writer, u"Y", true);
  WriteFloatToStream(&out.writer, u"F", 0.1f);
  WriteDoubleToStream(&out.writer, u"D", -0.3);
  WritePointToStream(&out.writer, u"P", &point);
  WriteColourToStream(&out.writer, u"C", 0x123456);
  // Within one turn, and read back below at the current version, so the division for older angles
  // does not touch it.
  WriteAngleToStream(&out.writer, u"A", 45500);
  // The terms stand in the order of the writes. The fourth one is the bool, which takes four bytes
  // in the stream although it holds a single yes or no.
  EXPECT_EQ(out.writer.ByteCount, 4 + 2 + 1 + 4 + 4 + 8 + 24 + 4 + 4);
  const std::vector<uint8_t> bytes = out.Finish();
  ASSERT_EQ(bytes.size(), 55u);
  for (size_t piece : kPieces) {
    ByteReader in(bytes, kCurrentDataVersion, piece);
    int32_t l = 0, c = 0, a = 0;
    int16_t s = 0;
    uint8_t b = 0;
    bool y = false;
    float f = 0;
    double d = 0;
    sPoint p{};
    // The results of these reads are not checked one by one. A failure stays with the stream, so
    // the success of the last read below covers all the earlier ones.
    ReadLongFromStream(&in.reader, u"L", &l);
    ReadShortFromStream(&in.reader, u"S", &s);
    ReadByteFromStream(&in.reader, u"B", &b);
    ReadBoolFromStream(&in.reader, u"Y", &y);
    ReadFloatFromStream(&in.reader, u"F", &f);
    ReadDoubleFromStream(&in.reader, u"D", &d);
    ReadPointFromStream(&in.reader, u"P", &p);
    ReadColourFromStream(&in.reader, u"C", &c);
    EXPECT_EQ(ReadAngleFromStream(&in.reader, u"A", &a), 1);
    EXPECT_EQ(in.reader.ByteCount, 55);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(l, -123456789);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(b, 200);
    EXPECT_TRUE(y);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, -0.3);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.25);
    EXPECT_EQ(p.z, 1e9);
    EXPECT_EQ(c, 0x123456);
    EXPECT_EQ(a, 45500);
  }
}

// A binary record is its values one after another: the calls that shape a
// record in JSON answer success and write nothing.
TEST_F(StreamPrimitivesTest, RecordShapeCallsOfABinaryWriterWriteNothing) {
  // The buffer size of 7 has no effect on the result here, as the four bytes written never fill
  // it.
  BufferWriter out(7);
  // The calls are nested as a JSON writer would need them, object around array around item, so
  // code that writes a record can make the same calls for either format.
  EXPECT_EQ(BeginStreamObject(&out.writer, u"Record"), 1);
  EXPECT_EQ(BeginStreamArrayItem(&out.writer, u"List", false), 1);
  EXPECT_EQ(BeginStreamArrayItem(&out.writer, u"List", true), 1);
  WriteLongToStream(&out.writer, u"L", -5);
  EXPECT_EQ(EndStreamArrayItem(&out.writer, u"List", true), 1);
  EXPECT_EQ(EndStreamArrayItem(&out.writer, u"List", false), 1);
  EXPECT_EQ(EndStreamObject(&out.writer), 1);
  // The long alone makes up the count, so the shape calls do not move it either.
  EXPECT_EQ(out.writer.ByteCount, 4);
  // The value -5 in two's complement is 0xFFFFFFFB, filed with its low byte first.
  EXPECT_EQ(out.Finish(), (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
}

TEST_F(StreamPrimitivesTest, FlushesHandOverWholeBuffersAndTheRestAtTheEnd) {
  BufferWriter out(8);
  // Five longs make 20 bytes. The buffer of 8 fills twice, which takes the first four longs, and
  // the fifth stays in the buffer until the writer is finished.
  for (int32_t i = 0; i < 5; ++i) WriteLongToStream(&out.writer, u"L", i);
  EXPECT_EQ(out.flushes, (std::vector<int32_t>{8, 8}));
  // Finish hands over the last 4 bytes; the total of 20 shows that nothing is lost or repeated
  // between flushes.
  EXPECT_EQ(out.Finish().size(), 20u);
  EXPECT_EQ(out.flushes, (std::vector<int32_t>{8, 8, 4}));

  // A writer that received nothing must end without calling the callback, so a receiver never sees
  // a flush of zero bytes from it.
  BufferWriter empty(8);
  EXPECT_EQ(FreeWriteStreamToBuffer(&empty.writer), 1);
  EXPECT_TRUE(empty.flushes.empty());

  // A failed flush fails the stream; the rest of the value still goes
  // through the restarted buffer, and nothing more is written after it.
  BufferWriter failing(2);
  // The value the flush callback answers with; -1 stands for a receiver that could not take the
  // bytes.
  failing.flushResult = -1;
  // A long of four bytes fills the buffer of 2 twice, and both flushes happen within this one
  // call: a buffer is handed over as soon as it is full, without waiting for the next byte.
  EXPECT_EQ(WriteLongToStream(&failing.writer, u"L", 1), -1);
  EXPECT_EQ(failing.flushes, (std::vector<int32_t>{2, 2}));
  // The stream has failed before this call begins, so the callback is not called again and the
  // number of flushes stays at 2.
  EXPECT_EQ(WriteLongToStream(&failing.writer, u"L", 2), -1);
  EXPECT_EQ(failing.flushes.size(), 2u);
  // Both longs are counted, 4 + 4, although the second never reached the buffer. The count follows
  // what was asked for, so it says nothing about success.
  EXPECT_EQ(failing.writer.ByteCount, 8);
  // Freeing reports the failure of the stream once more, so a caller that checks nothing but this
  // last call still learns of it. Nothing further is flushed.
  EXPECT_EQ(FreeWriteStreamToBuffer(&failing.writer), -1);
  EXPECT_EQ(failing.flushes.size(), 2u);
  EXPECT_EQ(FreeWriteStreamToBuffer(nullptr), -1);
}

TEST_F(StreamPrimitivesTest, WriterWithoutBufferOrCallbacksOnlyMeasures) {
  // All members start at zero, so there is neither a buffer nor a callback. The status has to be
  // set to 1 by hand, because the write calls fail unless the stream is in a good state.
  WriteStreamDetails measure{};
  measure.Status = 1;
  EXPECT_EQ(WriteLongToStream(&measure, u"L", 1), 1);
  EXPECT_EQ(WriteDoubleToStream(&measure, u"D", 1), 1);
  EXPECT_EQ(WriteBytesToStream(&measure, "abc", 3), 1);
  // The count is 4 for the long and 8 for the double. The three raw bytes succeed but add nothing
  // to it, so code that measures a record with raw bytes in it must not expect them in ByteCount.
  EXPECT_EQ(measure.ByteCount, 12);
  // Reading has no counterpart to measuring: even with a good status, a reader that has nowhere to
  // take bytes from fails at the first value.
  ReadStreamDetails noBackend{};
  noBackend.Status = 1;
  int32_t value = 5;
  EXPECT_EQ(ReadLongFromStream(&noBackend, u"L", &value), -1);
}

// A reader without a backend fails the text it is asked for, and the text
// still takes what was read: nothing, so the empty text.
TEST_F(StreamPrimitivesTest, TextsAskedOfAReaderWithoutABackendBecomeEmpty) {
  ReadStreamDetails noBackend{};
  noBackend.Status = 1;
  sChar* text = nullptr;
  // The text holds something beforehand, so the empty text found below must have been put there by
  // the read.
  CopyTosChar(__FILE__, __LINE__, &text, u"kept before");
  // The status is still 1 when this call starts, so the failure happens inside it and the text is
  // replaced. A stream that had failed before the call leaves its target as it was, as the
  // past-the-end case in ReadCases shows for a fixed buffer.
  EXPECT_EQ(ReadSCharFromStream(&noBackend, u"T", &text), -1);
  EXPECT_EQ(noBackend.Status, -1);
  EXPECT_EQ(sCharString(text), u"");
  // The text allocated for the pointer belongs to the test even after a failed read, and has to be
  // released here.
  ReleaseMemory(text, __FILE__, __LINE__);
}

// Without a stream there is no status to return but failure: every reader
// gives -1, never a code a caller could take for another outcome.
TEST_F(StreamPrimitivesTest, ReadersGivenNoStreamFail) {
  // The first five cases pass real targets, so the missing stream is the one thing wrong with
  // them. They capture these locals by reference and run in the loop at the end, while the locals
  // are still alive.
  float number = 2.5f;
  CADObjectIdentifier identifier{};
  ComponentHeader header{};
  LibraryFileDetails library{};
  auto standard = std::make_unique<JunctionStandard>();
  // Wrapping each call in a function without arguments lets readers with quite different
  // parameters share one table. Most cases pass null for the target as well, so a reader has to
  // check its stream before it touches anything else. The table is kept by hand: a reader that is
  // not entered here is not covered by this test.
  const struct {
    const char* name;
    std::function<int32_t()> read;
  } cases[] = {
      {"a float", [&] { return ReadFloatFromStream(nullptr, u"F", &number); }},
      {"an identifier's bytes", [&] { return ReadMicroStationCADObjectIDFromStream(nullptr, u"ID", &identifier); }},
      {"a record header", [&] { return ReadDatabaseRecordHeaderFromStream(nullptr, u"General", &header); }},
      {"a library header", [&] { return ReadLibraryHeaderFromStream(nullptr, u"Library", 0, &library); }},
      {"a roundabout standard's body",
       [&] { return ReadRoundaboutStandardFromStream(nullptr, u"RoundaboutStandard", standard.get()); }},
      {"ReadVersionDataFromStream", [] { return ReadVersionDataFromStream(nullptr, u"K", nullptr); }},
      {"ReadClassifiedRecordHeaderFromStream",
       [] { return ReadClassifiedRecordHeaderFromStream(nullptr, u"K", nullptr, nullptr, nullptr); }},
      {"ReadRecordStampFromStream", [] { return ReadRecordStampFromStream(nullptr, u"K", nullptr); }},
      {"ReadUnitFromStream", [] { return ReadUnitFromStream(nullptr, u"K", nullptr); }},
      {"ReadDisplayAttributesFromStream",
       [] { return ReadDisplayAttributesFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadNamedDisplayAttributesFromStream",
       [] { return ReadNamedDisplayAttributesFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadReportAttributesFromStream",
       [] { return ReadReportAttributesFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadDwgEntityAttribsFromStream",
       [] { return ReadDwgEntityAttribsFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadPLineFromStream", [] { return ReadPLineFromStream(nullptr, u"K", nullptr); }},
      {"ReadLinesFromStream", [] { return ReadLinesFromStream(nullptr, u"K", nullptr, 0); }},
      {"ReadWeightFromStream", [] { return ReadWeightFromStream(nullptr, u"K", nullptr); }},
      {"ReadCommandDetailsFromStream", [] { return ReadCommandDetailsFromStream(nullptr, u"K", nullptr); }},
      {"ReadObjectAttribFromStream", [] { return ReadObjectAttribFromStream(nullptr, u"K", nullptr); }},
      {"ReadOptionalSCharFromStream", [] { return ReadOptionalSCharFromStream(nullptr, u"K", nullptr); }},
      {"ReadStreamTrailer", [] { return ReadStreamTrailer(nullptr, StreamTrailerKind{}, nullptr); }},
      {"SelectReadStreamFormat", [] { return SelectReadStreamFormat(nullptr, nullptr, nullptr, nullptr); }},
      {"RefillStreamFromChunks", [] { return RefillStreamFromChunks(nullptr); }},
      {"ReadDataVersionFromStream", [] { return ReadDataVersionFromStream(nullptr, nullptr); }},
      {"CheckObjectDataVersion", [] { return CheckObjectDataVersion(nullptr, nullptr); }},
      {"ReadDrawingSettingsFromStream", [] { return ReadDrawingSettingsFromStream(nullptr, u"K", nullptr, 0); }},
      {"ReadAirportStandFromStream", [] { return ReadAirportStandFromStream(nullptr, u"K", nullptr); }},
      {"ReadBoardingBridgeLibraryDetailsFromStream",
       [] { return ReadBoardingBridgeLibraryDetailsFromStream(nullptr, u"K", 0, nullptr); }},
      {"ReadBoardingBridgeDefinitionFromStream",
       [] { return ReadBoardingBridgeDefinitionFromStream(nullptr, u"K", nullptr); }},
      {"ReadStandItemHeadFromStream", [] { return ReadStandItemHeadFromStream(nullptr, u"K", nullptr); }},
      {"ReadBoardingBridgeLimitFromStream", [] { return ReadBoardingBridgeLimitFromStream(nullptr, u"K", nullptr); }},
      {"ReadApronMarkingFromStream", [] { return ReadApronMarkingFromStream(nullptr, u"K", nullptr); }},
      {"ReadBoardingBridgeGroupFromStream", [] { return ReadBoardingBridgeGroupFromStream(nullptr, u"K", nullptr); }},
      {"ReadPoseListFromStream", [] { return ReadPoseListFromStream(nullptr, u"K", nullptr); }},
      {"ReadEntityDrawingFromStream", [] { return ReadEntityDrawingFromStream(nullptr, u"K", nullptr); }},
      {"ReadJunctionDetailsFromStream", [] { return ReadJunctionDetailsFromStream(nullptr, u"K", nullptr); }},
      {"ReadParkingLayoutStandardFileFromStream",
       [] { return ReadParkingLayoutStandardFileFromStream(nullptr, u"K", nullptr); }},
      {"ReadParkingLayoutStandardGroupFromStream",
       [] { return ReadParkingLayoutStandardGroupFromStream(nullptr, u"K", nullptr); }},
      {"ReadParkingLayoutStandardFromStream",
       [] { return ReadParkingLayoutStandardFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadParkingStandardDetailsFromStream",
       [] { return ReadParkingStandardDetailsFromStream(nullptr, u"K", 0, nullptr); }},
      {"ReadParkingRowDetailsFromStream", [] { return ReadParkingRowDetailsFromStream(nullptr, u"K", nullptr); }},
      {"ReadLibraryDetailsFromStream", [] { return ReadLibraryDetailsFromStream(nullptr, u"K", 0, nullptr); }},
      {"ReadLibraryObjectFromStream", [] { return ReadLibraryObjectFromStream(nullptr, u"K", 0, nullptr, nullptr); }},
      {"ValidateLibrary", [] { return ValidateLibrary(nullptr, nullptr); }},
      {"ReadLibraryDataVersionFromStream", [] { return ReadLibraryDataVersionFromStream(nullptr); }},
      {"CheckLibraryDataVersion", [] { return CheckLibraryDataVersion(nullptr); }},
      {"ReadHostDataFromStream", [] { return ReadHostDataFromStream(nullptr, u"K", nullptr, 0); }},
      {"ReadMicroStationLinkedEntitiesFromStream",
       [] { return ReadMicroStationLinkedEntitiesFromStream(nullptr, u"K", nullptr); }},
      {"ReadAuditExceptionFromStream", [] { return ReadAuditExceptionFromStream(nullptr, nullptr); }},
      {"ReadJunctionStandardFromStream", [] { return ReadJunctionStandardFromStream(nullptr, u"K", nullptr); }},
      {"ReadJunctionStandardGroupFromStream",
       [] { return ReadJunctionStandardGroupFromStream(nullptr, u"K", nullptr); }},
      {"ReadLibraryStandardFileFromStream", [] { return ReadLibraryStandardFileFromStream(nullptr, u"K", nullptr); }},
      {"ReadJunctionStandardDetailsFromStream",
       [] { return ReadJunctionStandardDetailsFromStream(nullptr, u"K", 0, nullptr); }},
      {"ReadLibraryStandardDetailsFromStream", [] { return ReadLibraryStandardDetailsFromStream(nullptr, nullptr); }},
      {"ReadPathGraphicDetailsFromStream",
       [] { return ReadPathGraphicDetailsFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadPathDetailsFromStream", [] { return ReadPathDetailsFromStream(nullptr, u"K", nullptr); }},
      {"ReadPathModelFromStream", [] { return ReadPathModelFromStream(nullptr, u"K", nullptr, nullptr, nullptr); }},
      {"ReadSubReportFromStream", [] { return ReadSubReportFromStream(nullptr, u"K", nullptr, nullptr, nullptr); }},
      {"ReadMainReportFromStream", [] { return ReadMainReportFromStream(nullptr, u"K", nullptr, nullptr, nullptr); }},
      {"ReadReportDetailsFromStream", [] { return ReadReportDetailsFromStream(nullptr, u"K", nullptr, nullptr); }},
      {"ReadSpineVehicleFromStream", [] { return ReadSpineVehicleFromStream(nullptr, u"K", nullptr); }},
      {"ReadBytesFromStream", [] { return ReadBytesFromStream(nullptr, nullptr, 0); }},
      {"ReadLongFromStream", [] { return ReadLongFromStream(nullptr, u"K", nullptr); }},
      {"ReadShortFromStream", [] { return ReadShortFromStream(nullptr, u"K", nullptr); }},
      {"ReadLongAsShortFromStream", [] { return ReadLongAsShortFromStream(nullptr, u"K", nullptr); }},
      {"ReadByteFromStream", [] { return ReadByteFromStream(nullptr, u"K", nullptr); }},
      {"ReadBoolFromStream", [] { return ReadBoolFromStream(nullptr, u"K", nullptr); }},
      {"ReadDoubleFromStream", [] { return ReadDoubleFromStream(nullptr, u"K", nullptr); }},
      {"ReadDistanceFromStream", [] { return ReadDistanceFromStream(nullptr, u"K", nullptr); }},
      {"ReadColourFromStream", [] { return ReadColourFromStream(nullptr, u"K", nullptr); }},
      {"ReadAngleFromStream", [] { return ReadAngleFromStream(nullptr, u"K", nullptr); }},
      {"ReadDataUnitsFromStream", [] { return ReadDataUnitsFromStream(nullptr, u"K", nullptr); }},
      {"ReadStringFromStream", [] { return ReadStringFromStream(nullptr, u"K", nullptr, 0); }},
      {"ReadSCharFromStream", [] { return ReadSCharFromStream(nullptr, u"K", nullptr); }},
      {"ReadCADObjectIDFromStream", [] { return ReadCADObjectIDFromStream(nullptr, u"K", nullptr); }},
      {"ReadTypedCADObjectIDFromStream", [] { return ReadTypedCADObjectIDFromStream(nullptr, u"K", nullptr); }},
      {"ReadLongListFromStream", [] { return ReadLongListFromStream(nullptr, u"K", nullptr, 0); }},
      {"SetReadStreamToJson", [] { return SetReadStreamToJson(nullptr); }},
      {"EnterStreamObject", [] { return EnterStreamObject(nullptr, u"K"); }},
      {"EnterStreamArrayItem", [] { return EnterStreamArrayItem(nullptr, u"K", 0); }},
      {"EndStreamListRead", [] { return EndStreamListRead(nullptr, u"K"); }},
      {"ReadLengthFromStream", [] { return ReadLengthFromStream(nullptr, u"K", nullptr); }},
  };
  // The name is added to the message because the calls all fail on this same line and could not be
  // told apart otherwise.
  for (const auto& c : cases) EXPECT_EQ(c.read(), -1) << c.name;
  // The float passed in the first case must still hold its starting value: a read without a stream
  // does not clear its target.
  EXPECT_EQ(number, 2.5f);
}

// Nor does a writer without a stream: -1 from every record writer, the
// primitives, the buffer, the blocks and the JSON frame alike.
TEST_F(StreamPrimitivesTest, WritersGivenNoStreamFail) {
  // Built like the table of readers above and kept by hand in the same way. The records to write
  // are null too, so each writer must return on the missing stream before it looks at its record.
  const struct {
    const char* name;
    std::function<int32_t()> write;
  } cases[] = {
      {"WriteVersionDataToStream", [] { return WriteVersionDataToStream(nullptr, u"K", nullptr); }},
      {"WriteDatabaseRecordHeaderToStream", [] { return WriteDatabaseRecordHeaderToStream(nullptr, u"K", nullptr); }},
      {"WriteClassifiedRecordHeaderToStream",
       [] { return WriteClassifiedRecordHeaderToStream(nullptr, u"K", nullptr); }},
      {"WriteRecordStampToStream", [] { return WriteRecordStampToStream(nullptr, u"K", nullptr); }},
      {"WriteUserToStream", [] { return WriteUserToStream(nullptr, u"K", nullptr); }},
      {"WriteDisplayAttributesToStream", [] { return WriteDisplayAttributesToStream(nullptr, u"K", nullptr); }},
      {"WriteNamedDisplayAttributesToStream",
       [] { return WriteNamedDisplayAttributesToStream(nullptr, u"K", nullptr); }},
      {"WriteReportAttributesToStream", [] { return WriteReportAttributesToStream(nullptr, u"K", nullptr); }},
      {"WriteDwgEntityAttribsToStream", [] { return WriteDwgEntityAttribsToStream(nullptr, u"K", nullptr); }},
      {"WritePLineToStream", [] { return WritePLineToStream(nullptr, u"K", nullptr, false); }},
      {"WriteLinesToStream", [] { return WriteLinesToStream(nullptr, u"K", nullptr); }},
      {"WriteWeightToStream", [] { return WriteWeightToStream(nullptr, u"K", nullptr); }},
      {"WriteCommandDetailsToStream", [] { return WriteCommandDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteObjectAttribToStream", [] { return WriteObjectAttribToStream(nullptr, u"K", nullptr); }},
      {"WriteStreamTrailer", [] { return WriteStreamTrailer(nullptr, StreamTrailerKind{}); }},
      {"AppendStreamChunk", [] { return AppendStreamChunk(nullptr, 0); }},
      {"BeginStreamBlock", [] { return BeginStreamBlock(nullptr, 0); }},
      {"BeginStreamBlockNoID", [] { return BeginStreamBlockNoID(nullptr); }},
      {"EndStreamBlock", [] { return EndStreamBlock(nullptr); }},
      {"WriteDataFile", [] { return WriteDataFile(nullptr, u"K", nullptr, 0); }},
      {"WriteDrawingSettingsToStream", [] { return WriteDrawingSettingsToStream(nullptr, u"K", nullptr, 0); }},
      {"WriteAirportStandToStream", [] { return WriteAirportStandToStream(nullptr, u"K", nullptr); }},
      {"WriteBoardingBridgeLibraryDetailsToStream",
       [] { return WriteBoardingBridgeLibraryDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteBoardingBridgeDefinitionToStream",
       [] { return WriteBoardingBridgeDefinitionToStream(nullptr, u"K", nullptr); }},
      {"WriteStandItemHeadToStream", [] { return WriteStandItemHeadToStream(nullptr, u"K", nullptr); }},
      {"WriteBoardingBridgeLimitToStream", [] { return WriteBoardingBridgeLimitToStream(nullptr, u"K", nullptr); }},
      {"WriteApronMarkingToStream", [] { return WriteApronMarkingToStream(nullptr, u"K", nullptr); }},
      {"WriteBoardingBridgeGroupToStream", [] { return WriteBoardingBridgeGroupToStream(nullptr, u"K", nullptr); }},
      {"WritePoseListToStream", [] { return WritePoseListToStream(nullptr, u"K", nullptr); }},
      {"WriteDwgEntitiesToStream", [] { return WriteDwgEntitiesToStream(nullptr, u"K", nullptr); }},
      {"WriteEntityDrawingToStream", [] { return WriteEntityDrawingToStream(nullptr, u"K", nullptr); }},
      {"WriteJunctionDetailsToStream", [] { return WriteJunctionDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingLayoutStandardFileRecordToStream",
       [] { return WriteParkingLayoutStandardFileRecordToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingLayoutStandardGroupToStream",
       [] { return WriteParkingLayoutStandardGroupToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingLayoutStandardToStream", [] { return WriteParkingLayoutStandardToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingStandardDetailsToStream",
       [] { return WriteParkingStandardDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingLayoutStandardFileToStream",
       [] { return WriteParkingLayoutStandardFileToStream(nullptr, u"K", nullptr); }},
      {"WriteParkingRowDetailsToStream", [] { return WriteParkingRowDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteLibraryDetailsToStream", [] { return WriteLibraryDetailsToStream(nullptr, u"K", nullptr); }},
      {"WriteLibraryDataToStream", [] { return WriteLibraryDataToStream(nullptr, u"K", nullptr); }},
      {"WriteObjectMapEntryToStream", [] { return WriteObjectMapEntryToStream(nullptr, u"K", nullptr); }},
      {"WriteHostDataToStream", [] { return WriteHostDataToStream(nullptr, u"K", nullptr); }},
      {"WriteAuditRecordsToStream", [] { return WriteAuditRecordsToStream(nullptr, nullptr, nullptr, nullptr); }},
      {"WriteRoundaboutStandardToStream", [] { return WriteRoundaboutStandardToStream(nullptr, u"K", nullptr); }},
      {"WriteJunctionStandardToStream", [] { return WriteJunctionStandardToStream(nullptr, u"K", nullptr); }},
      {"WriteJunctionStandardGroupToStream", [] { return WriteJunctionStandardGroupToStream(nullptr, u"K", nullptr); }},
      {"WriteJunctionStandardFileToStream", [] { return WriteJunctionStandardFileToStream(nullptr, u"K", nullptr); }},
      {"WriteJunctionStandardDetailsToStream",
       [] { return WriteJunctionStandardDetailsToStream(nullptr, u"K", nullptr); }},
      {"WritePathGraphicDetailsToStream", [] { return WritePathGraphicDetailsToStream(nullptr, u"K", nullptr); }},
      {"WritePathPointsToStream", [] { return WritePathPointsToStream(nullptr, u"K", nullptr, nullptr); }},
      {"WritePathDetailsToStream", [] { return WritePathDetailsToStream(nullptr, u"K", nullptr); }},
      {"WritePathModelToStream", [] { return WritePathModelToStream(nullptr, u"K", nullptr, nullptr); }},
      {"WriteSubReportToStream", [] { return WriteSubReportToStream(nullptr, u"K", nullptr); }},
      {"WriteMainReportToStream", [] { return WriteMainReportToStream(nullptr, u"K", nullptr); }},
      {"WriteSpineVehicleToStream", [] { return WriteSpineVehicleToStream(nullptr, u"K", nullptr); }},
      {"InitWriteStreamToBuffer", [] { return InitWriteStreamToBuffer(nullptr, 0, 0, nullptr); }},
      {"FreeWriteStreamToBuffer", [] { return FreeWriteStreamToBuffer(nullptr); }},
      {"WriteBytesToStream", [] { return WriteBytesToStream(nullptr, nullptr, 0); }},
      {"WriteLongToStream", [] { return WriteLongToStream(nullptr, u"K", 0); }},
      {"WriteShortToStream", [] { return WriteShortToStream(nullptr, u"K", 0); }},
      {"WriteByteToStream", [] { return WriteByteToStream(nullptr, u"K", 0); }},
      {"WriteFloatToStream", [] { return WriteFloatToStream(nullptr, u"K", 0); }},
      {"WriteDoubleToStream", [] { return WriteDoubleToStream(nullptr, u"K", 0); }},
      {"WriteDistanceToStream", [] { return WriteDistanceToStream(nullptr, u"K", 0); }},
      {"WritePointToStream", [] { return WritePointToStream(nullptr, u"K", nullptr); }},
      {"WriteColourToStream", [] { return WriteColourToStream(nullptr, u"K", 0); }},
      {"WriteAngleToStream", [] { return WriteAngleToStream(nullptr, u"K", 0); }},
      {"WriteDataUnitsToStream", [] { return WriteDataUnitsToStream(nullptr, u"K"); }},
      {"WriteStringToStream", [] { return WriteStringToStream(nullptr, u"K", u"K"); }},
      {"WriteCADObjectIDToStream", [] { return WriteCADObjectIDToStream(nullptr, u"K", nullptr); }},
      {"WriteVersionListToStream", [] { return WriteVersionListToStream(nullptr, u"K", nullptr, 0, 0); }},
      {"SetWriteStreamToJson", [] { return SetWriteStreamToJson(nullptr, 0); }},
      {"BeginStreamObject", [] { return BeginStreamObject(nullptr, u"K"); }},
      {"EndStreamObject", [] { return EndStreamObject(nullptr); }},
      {"BeginStreamArrayItem", [] { return BeginStreamArrayItem(nullptr, u"K", false); }},
      {"EndStreamArrayItem", [] { return EndStreamArrayItem(nullptr, u"K", false); }},
      {"WriteLengthToStream", [] { return WriteLengthToStream(nullptr, u"K", 0); }},
  };
  // A crash instead of a -1 here means that a writer used its stream or its record before checking
  // the stream.
  for (const auto& c : cases) EXPECT_EQ(c.write(), -1) << c.name;
}

// The block is ten bytes longer than the buffer; from 2^32 - 10 on that sum
// overflows 32 bits and no such block can be had.
TEST_F(StreamPrimitivesTest, BufferThatCannotBeHadFailsTheWriter) {
  // The two ends of the range that overflows. In 32 bits, 0xFFFFFFF6 + 10 wraps to 0 and
  // 0xFFFFFFFF + 10 wraps to 9, so an unchecked sum would ask for a tiny block and then treat it
  // as a huge buffer.
  for (uint32_t size : {0xFFFFFFF6u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    WriteStreamDetails writer{};
    EXPECT_EQ(InitWriteStreamToBuffer(&writer, size, 1, nullptr), -1);
    // The failure is left in the writer as well as returned, so a caller that ignores the result
    // is stopped by its next write.
    EXPECT_EQ(writer.Status, -1);
    EXPECT_EQ(writer.BufferStart, nullptr);
    // The status is what makes this fail. A writer without a buffer whose status is 1 would accept
    // the long and just count it, as the measuring test shows.
    EXPECT_EQ(WriteLongToStream(&writer, u"L", 1), -1);
    EXPECT_EQ(FreeWriteStreamToBuffer(&writer), -1);
  }
}

TEST_F(StreamPrimitivesTest, ObjectIdentifiersByWriterMode) {
  CADObjectIdentifier id{};
  // An identifier with all 72 identity bytes in use. They are numbered 1 to 72 below, so a shifted
  // or shortened copy cannot compare equal.
  id.Present = 72;
  id.ObjectType = 2000;
  for (int32_t i = 0; i < kCADObjectIdentityBytes; ++i) id.Identity[i] = static_cast<uint8_t>(i + 1);

  // The second argument selects the mode. In mode 1 the identifier is not filed: a count of zero
  // takes its place, with no type and no identity after it, although the identifier given is
  // present.
  BufferWriter dataFile(30720, 1);
  WriteCADObjectIDToStream(&dataFile.writer, u"ID", &id);
  EXPECT_EQ(dataFile.Finish(), Bytes({0x00, 0x00}));
  ByteReader absent(dataFile.bytes, kCurrentDataVersion);
  // Starts as a copy of the full identifier, so the zeros expected below show that reading an
  // absent one clears the count and the type. The input is just two bytes long, so success also
  // means that no type was looked for.
  CADObjectIdentifier read = id;
  EXPECT_EQ(ReadCADObjectIDFromStream(&absent.reader, u"ID", &read), 1);
  EXPECT_EQ(read.Present, 0);
  EXPECT_EQ(read.ObjectType, 0);

  // In mode 0 the identifier is filed whole: a short for the count, a short for the type, and then
  // the identity bytes.
  BufferWriter drawing(30720, 0);
  WriteCADObjectIDToStream(&drawing.writer, u"ID", &id);
  EXPECT_EQ(drawing.writer.ByteCount, 2 + 2 + 72);
  // Both shorts have their low byte first: 72 is 0x0048 and 2000 is 0x07D0.
  std::vector<uint8_t> expected = Bytes({0x48, 0x00, 0xD0, 0x07});
  expected.insert(expected.end(), id.Identity, id.Identity + 72);
  EXPECT_EQ(drawing.Finish(), expected);
  for (size_t piece : kPieces) {
    ByteReader in(drawing.bytes, kCurrentDataVersion, piece);
    CADObjectIdentifier back{};
    EXPECT_EQ(ReadCADObjectIDFromStream(&in.reader, u"ID", &back), 1);
    EXPECT_NE(back.Present, 0);
    EXPECT_EQ(back.ObjectType, 2000);
    EXPECT_EQ(std::memcmp(back.Identity, id.Identity, 72), 0);
  }
  // Before 100600 no type was filed: the identity follows the count.
  std::vector<uint8_t> old = Bytes({0x48, 0x00});
  // Two bytes of count and then the identity. If the reader looked for a type here, it would take
  // the first two identity bytes for it and run out of input at the end.
  old.insert(old.end(), id.Identity, id.Identity + 72);
  ByteReader in(old, 100599);
  CADObjectIdentifier back{};
  EXPECT_EQ(ReadCADObjectIDFromStream(&in.reader, u"ID", &back), 1);
  // This reader leaves the type of older data at 0. Supplying one for the CAD host is the work of
  // ReadTypedCADObjectIDFromStream, tested next.
  EXPECT_EQ(back.ObjectType, 0);
  EXPECT_EQ(std::memcmp(back.Identity, id.Identity, 72), 0);
}

// Data before 100600 filed no type: the CAD host takes a present, untyped
// identifier of such data as one of type 2000; other hosts, absent
// identifiers and data that files its type keep what was read.
TEST_F(StreamPrimitivesTest, UntypedIdentifiersOfOlderDataTakeTheCadHostsType) {
  struct Case {
    const char* name;
    // The value put into Settings for the case: 1 is the CAD host of the case names, and 5 serves
    // as another host.
    int32_t host;
    int32_t version;
    std::vector<uint8_t> head;  // "ID" and, from 100600, "ObjectType"
    int16_t present;
    int16_t type;
  } cases[] = {
      {"CAD host, 100599", 1, 100599, RawBytes().Short(72).bytes, 72, 2000},
      {"CAD host, 100600, type 0 filed", 1, 100600, RawBytes().Short(72).Short(0).bytes, 72, 0},
      {"CAD host, 100600, type 44 filed", 1, 100600, RawBytes().Short(72).Short(44).bytes, 72, 44},
      {"other host, 100599", 5, 100599, RawBytes().Short(72).bytes, 72, 0},
      {"CAD host, 100599, absent", 1, 100599, RawBytes().Short(0).bytes, 0, 0},
  };
  // The host code is shared by the whole engine and the reader consults it while reading. It is
  // therefore saved here and put back after the loop. The checks in between are EXPECTs, which
  // carry on after a failure, so the restore is still reached.
  const int32_t savedHost = Settings->HostProductCode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings->HostProductCode = c.host;
    std::vector<uint8_t> bytes = c.head;
    // The identity bytes follow when the count is not zero; an absent identifier is the count
    // alone.
    if (c.present) bytes.resize(bytes.size() + kCADObjectIdentityBytes, 0x11);
    // One byte that does not belong to the identifier. It must be the single unread byte at the
    // end, which shows that neither the type nor the identity was read too short or too long.
    bytes.push_back(0x2A);
    ByteReader in(bytes, c.version);
    CADObjectIdentifier id{};
    // A type that no case expects, so a reader that leaves the member untouched is noticed, also
    // for the absent identifier.
    id.ObjectType = 9;
    EXPECT_EQ(ReadTypedCADObjectIDFromStream(&in.reader, u"SurfaceCADObjectID", &id), 1);
    EXPECT_EQ(id.Present, c.present);
    EXPECT_EQ(id.ObjectType, c.type);
    EXPECT_EQ(in.Unread(), 1u);
  }
  Settings->HostProductCode = savedHost;
}

TEST_F(StreamPrimitivesTest, IdentifierCountsBeyondTheIdentityAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Chooses the reader: true for the one that reads a count and raw bytes, false for the one
    // that reads a count, a type and the identity.
    bool blob;
  } cases[] = {
      {"ID 73", RawBytes().Short(73).Short(0).bytes, false},
      {"ID -1", RawBytes().Short(-1).bytes, false},
      {"Bytes 73", RawBytes().Short(73).bytes, true},
      {"Bytes -2", RawBytes().Short(-2).bytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    // Pads the input beyond what a count of 73 would need. The refusal must then come from the
    // count itself, and not from the input running out.
    bytes.resize(bytes.size() + 100, 0x11);
    ByteReader in(bytes, kCurrentDataVersion);
    CADObjectIdentifier id{};
    const int32_t status = c.blob ? ReadMicroStationCADObjectIDFromStream(&in.reader, u"K", &id)
                                  : ReadCADObjectIDFromStream(&in.reader, u"K", &id);
    // A count above 72 would write past the end of Identity, and a negative one is no length at
    // all, so both fail the read instead of being cut to fit.
    EXPECT_EQ(status, -1);
  }
  // A blob of 92200 data: its count, then that many bytes.
  ByteReader blob(RawBytes().Short(3).Byte(9).Byte(8).Byte(7).Long(42).bytes, 92200);
  CADObjectIdentifier id{};
  EXPECT_EQ(ReadMicroStationCADObjectIDFromStream(&blob.reader, u"K", &id), 1);
  // Present holds the number of bytes filed, and not just a yes or no; the identity beyond that
  // number is zero.
  EXPECT_EQ(id.Present, 3);
  EXPECT_EQ(id.Identity[0], 9);
  EXPECT_EQ(id.Identity[2], 7);
  EXPECT_EQ(id.Identity[3], 0);
  int32_t next = 0;
  ReadLongFromStream(&blob.reader, u"N", &next);
  // The long after the three bytes is read correctly, so a short blob is not padded to the full 72
  // bytes in the stream.
  EXPECT_EQ(next, 42);
  // A count of 0 is an identifier that is not there: nothing more is read.
  ByteReader empty(RawBytes().Short(0).Long(42).bytes, 92200);
  // The count is set to a wrong value, and Identity still holds the 9, 8 and 7 of the blob read
  // above. The zeros expected next therefore show that an absent identifier clears what was there.
  id.Present = 5;
  EXPECT_EQ(ReadMicroStationCADObjectIDFromStream(&empty.reader, u"K", &id), 1);
  EXPECT_EQ(id.Present, 0);
  EXPECT_EQ(id.Identity[0], 0);
  ReadLongFromStream(&empty.reader, u"N", &next);
  EXPECT_EQ(next, 42);
  // Older data has no blob.
  ByteReader none(RawBytes().Long(42).bytes, 92199);
  // The call succeeds without a blob in the data, so code reading a record can make it for any
  // version without testing the version first.
  EXPECT_EQ(ReadMicroStationCADObjectIDFromStream(&none.reader, u"K", &id), 1);
  ReadLongFromStream(&none.reader, u"N", &next);
  EXPECT_EQ(next, 42);
}

// The current version goes first and is left out where it stands later in the list, so 1800, 1901,
// 1700 becomes 1901, 1800, 1700. The others keep their order, and a zero closes the list.
TEST_F(StreamPrimitivesTest, VersionListsFileTheCurrentVersionFirst) {
  struct Case {
    // The list as the caller holds it; a zero marks its end.
    std::vector<int32_t> list;
    // The longs expected in the stream, with the closing zero.
    std::vector<int32_t> filed;
  } cases[] = {
      {{1800, 1901, 1700, 0}, {1901, 1800, 1700, 0}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}, {1901, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
      {{0}, {1901, 0}},
  };
  for (const Case& c : cases) {
    BufferWriter out;
    // The last argument limits how many versions are filed, without counting the closing zero. In
    // the second case 1901 takes one of the ten places, so 1 to 9 follow, and 10 and 11 are
    // dropped from the end.
    WriteVersionListToStream(&out.writer, u"SavedVersions", c.list.data(), 1901, 10);
    ByteReader in(out.Finish(), kCurrentDataVersion);
    std::vector<int32_t> filed;
    for (size_t i = 0; i < c.filed.size(); ++i) {
      // A value that occurs in no list, so a read that stores nothing gives a mismatch instead of
      // passing for the closing zero.
      int32_t v = -5;
      ReadLongFromStream(&in.reader, u"V", &v);
      filed.push_back(v);
    }
    EXPECT_EQ(filed, c.filed);
    // The loop reads exactly as many longs as expected, so this check is the one that notices a
    // list filed too long.
    EXPECT_EQ(in.Unread(), 0u);
  }
}

// The stream holds 5, 6, 7, 8 and a closing zero, but the caller has room for three longs. The
// first two are kept, the third place is needed for the zero, and 7 and 8 are read and dropped so
// that the 42 behind the list is found.
TEST_F(StreamPrimitivesTest, LongListsKeepWhatFitsAndStayAligned) {
  ByteReader in(RawBytes().Long(5).Long(6).Long(7).Long(8).Long(0).Long(42).bytes, kCurrentDataVersion);
  // Filled with -1, so the zero expected in the last place must have been written by the reader.
  int32_t list[3] = {-1, -1, -1};
  EXPECT_EQ(ReadLongListFromStream(&in.reader, u"L", list, 3), 1);
  EXPECT_EQ(list[0], 5);
  EXPECT_EQ(list[1], 6);
  EXPECT_EQ(list[2], 0);
  int32_t next = 0;
  ReadLongFromStream(&in.reader, u"N", &next);
  EXPECT_EQ(next, 42);
}

TEST_F(StreamPrimitivesTest, LongTextsAreCutToTheBufferAndConsumedWhole) {
  // A text longer than the buffer: cut, and the stream stays aligned.
  BufferWriter out;
  WriteStringToStream(&out.writer, u"T", u"ABCDEFG");
  WriteLongToStream(&out.writer, u"N", 42);
  // Longer than the 4095 units that ReadSCharFromStream keeps, so the second text is cut as well
  // although its target is allocated and has no fixed capacity.
  const std::u16string longText(5000, u'x');
  WriteStringToStream(&out.writer, u"T", longText.c_str());
  WriteLongToStream(&out.writer, u"N", 43);
  // With refills of 3 bytes, the 5000 bytes of the second text arrive in well over a thousand
  // pieces, and the part beyond the cut has to be skipped across refills too.
  ByteReader in(out.Finish(), kCurrentDataVersion, 3);
  char16_t text[4];
  int32_t next = 0;
  // The capacity includes the terminator: room for 4 units keeps "ABC", and D to G are read and
  // dropped.
  EXPECT_EQ(ReadStringFromStream(&in.reader, u"T", text, 4), 1);
  EXPECT_EQ(std::u16string(text), u"ABC");
  ReadLongFromStream(&in.reader, u"N", &next);
  EXPECT_EQ(next, 42);
  sChar* string = nullptr;
  EXPECT_EQ(ReadSCharFromStream(&in.reader, u"T", &string), 1);
  // The cut gives no sign in the result, which is 1 as for a text that fits. A caller that must
  // know about lost text cannot learn it from the status.
  EXPECT_EQ(sCharString(string), std::u16string(4095, u'x'));
  ReadLongFromStream(&in.reader, u"N", &next);
  EXPECT_EQ(next, 43);
  ReleaseMemory(string, __FILE__, __LINE__);

  // The degree code expands only while there is room for it.
  struct Case {
    // The capacity passed to the reader, in units and with the terminator included. The buffer
    // below has 8 units, enough for the largest case.
    int32_t capacity;
    // A degree byte that is not expanded is kept as 0xFFB0, because bytes of version 700 are
    // widened with their sign. With 6 units the first one expands and leaves 3 free, too few for
    // the second. With 8 units the second still finds 5 free and expands. With 4 units neither
    // does, although three units and a terminator would just fill the buffer.
    std::u16string text;
  } cases[] = {{4, u"\uFFB0\uFFB0"}, {6, u"%%d\uFFB0"}, {8, u"%%d%%d"}};
  for (const Case& c : cases) {
    ByteReader degrees(Bytes({0xB0, 0xB0, 0x00}), 700);
    char16_t buffer[8];
    EXPECT_EQ(ReadStringFromStream(&degrees.reader, u"T", buffer, c.capacity), 1);
    EXPECT_EQ(std::u16string(buffer), c.text);
  }
}

// Adds a capture of the event log to the stream tests, for behaviour that shows in a logged
// message as well as in the bytes.
class StreamEventLogTest : public StreamPrimitivesTest {
 protected:
  void SetUp() override {
    StreamPrimitivesTest::SetUp();
    // Made after the set-up of the base class, so the capture starts on an engine that is ready,
    // and what the set-up itself logs comes before it.
    log_ = std::make_unique<testing_support::EventLogCapture>();
  }
  void TearDown() override {
    // The capture goes before the engine is taken down, in the reverse order of SetUp. Left to the
    // destructor of the fixture, it would outlive the engine state.
    log_.reset();
    StreamPrimitivesTest::TearDown();
  }
  std::string Log() const { return log_->Text(); }
  // Empty outside the span from SetUp to TearDown, so Log may be called from the body of a test
  // but not from a constructor.
  std::unique_ptr<testing_support::EventLogCapture> log_;
};

// The escape of U+2026 would be 26 26 20, and a reader takes 26 26 for a doubled ampersand, so the
// text would come back as an ampersand and a space. U+0426 has the same low byte. The writer files
// U+FFFD for such units, which loses the character but keeps the rest of the text readable.
TEST_F(StreamEventLogTest, UnitsWhoseLowByteIsAnAmpersandAreFiledAsReplacementCharacters) {
  BufferWriter out;
  WriteStringToStream(&out.writer, u"Comment", u"a\u2026b\u0426");
  EXPECT_EQ(out.Finish(), Bytes({0x61, 0x26, 0xFD, 0xFF, 0x62, 0x26, 0xFD, 0xFF, 0x00}));
  ByteReader in(out.bytes, kCurrentDataVersion);
  char16_t text[8];
  EXPECT_EQ(ReadStringFromStream(&in.reader, u"Comment", text, 8), 1);
  // At the current version the unit 0xFFFD comes back whole. Below 92200 the rule for escaped
  // units of 0xFF80 and above would reduce it to its low byte, 0xFD.
  EXPECT_EQ(std::u16string(text), u"a\uFFFDb\uFFFD");
  // The loss is not visible in any status, so the log is where it can be noticed: the message has
  // to name the field, here "Comment", and the character put in its place.
  const std::string log = Log();
  EXPECT_NE(log.find("Comment"), std::string::npos);
  EXPECT_NE(log.find("U+FFFD"), std::string::npos);
}

}  // namespace
