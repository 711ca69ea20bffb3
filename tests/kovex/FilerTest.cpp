// The host's DWG and DXF filers and its object handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"

namespace {

TEST(DwgFilerTest, ValuesComeBackInOrder) {
  KvDbDatabase database;
  const KvDbObjectId object = database.addObject();
  KvDbHandle handle;
  ASSERT_EQ(database.getHandle(handle, object), Kv::eOk);

  KvDbDwgFiler filer(&database);
  const float single = 1.25f;
  EXPECT_EQ(filer.writeInt32(-2), Kv::eOk);
  EXPECT_EQ(filer.writeInt16(-3), Kv::eOk);
  EXPECT_EQ(filer.writeDouble(2.5), Kv::eOk);
  EXPECT_EQ(filer.writeString(u"A\u4E2D\U0001F600"), Kv::eOk);
  EXPECT_EQ(filer.writeString(u""), Kv::eOk);
  EXPECT_EQ(filer.writeUInt8(200), Kv::eOk);
  EXPECT_EQ(filer.writeBytes(&single, 4), Kv::eOk);
  EXPECT_EQ(filer.writeHandle(handle), Kv::eOk);

  int32_t i32 = 0;
  int16_t i16 = 0;
  double d = 0;
  std::u16string text, empty = u"x";
  uint8_t byte = 0;
  float back = 0;
  KvDbHandle readHandle;
  EXPECT_EQ(filer.readInt32(&i32), Kv::eOk);
  EXPECT_EQ(filer.readInt16(&i16), Kv::eOk);
  EXPECT_EQ(filer.readDouble(&d), Kv::eOk);
  EXPECT_EQ(filer.readString(&text), Kv::eOk);
  EXPECT_EQ(filer.readString(&empty), Kv::eOk);
  EXPECT_EQ(filer.readUInt8(&byte), Kv::eOk);
  EXPECT_EQ(filer.readBytes(&back, 4), Kv::eOk);
  EXPECT_EQ(filer.readHandle(&readHandle), Kv::eOk);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(i16, -3);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(text, u"A\u4E2D\U0001F600");
  EXPECT_EQ(empty, u"");
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(back, single);
  EXPECT_EQ(readHandle, handle);
  EXPECT_EQ(filer.tell(), filer.tape().size());
  EXPECT_EQ(filer.filerStatus(), Kv::eOk);

  // The reference converts back to the object while it exists.
  KvDbObjectId id;
  EXPECT_EQ(database.getObjectId(id, readHandle), Kv::eOk);
  EXPECT_EQ(id, object);
}

TEST(DwgFilerTest, TapeIsTaggedLittleEndian) {
  KvDbDwgFiler filer;
  filer.writeInt32(0x01020304);
  filer.writeInt16(0x0506);
  filer.writeString(u"\u4E2D");
  const uint8_t raw[2] = {0xAA, 0xBB};
  filer.writeBytes(raw, 2);
  const std::vector<uint8_t> expected = {
      1, 0x04, 0x03, 0x02, 0x01,      // int32
      2, 0x06, 0x05,                  // int16
      4, 1, 0, 0, 0, 0x2D, 0x4E,      // string: count of units, then the units
      6, 2, 0, 0, 0, 0xAA, 0xBB,      // raw bytes: count, then the bytes
  };
  EXPECT_EQ(filer.tape(), expected);
}

TEST(DwgFilerTest, ReadingAnotherTypeOrPastTheEndIsAnError) {
  KvDbDwgFiler filer;
  filer.writeInt16(7);
  int32_t i32 = 99;
  EXPECT_EQ(filer.readInt32(&i32), Kv::eWrongType);
  EXPECT_EQ(i32, 99);
  EXPECT_EQ(filer.tell(), 0u);  // nothing consumed
  double d = 0;
  EXPECT_EQ(filer.readDouble(&d), Kv::eWrongType);
  EXPECT_EQ(filer.filerStatus(), Kv::eWrongType);  // the first error stays
  int16_t i16 = 0;
  EXPECT_EQ(filer.readInt16(&i16), Kv::eOk);
  EXPECT_EQ(i16, 7);
  EXPECT_EQ(filer.readInt16(&i16), Kv::eEndOfFile);
  EXPECT_EQ(filer.filerStatus(), Kv::eWrongType);
  filer.resetFilerStatus();
  EXPECT_EQ(filer.filerStatus(), Kv::eOk);
  EXPECT_EQ(filer.readInt16(nullptr), Kv::eInvalidInput);

  // Raw bytes must be read with the count they were written with.
  KvDbDwgFiler bytes;
  const uint8_t four[4] = {1, 2, 3, 4};
  bytes.writeBytes(four, 4);
  uint8_t three[3] = {};
  EXPECT_EQ(bytes.readBytes(three, 3), Kv::eWrongType);
  uint8_t back[4] = {};
  EXPECT_EQ(bytes.readBytes(back, 4), Kv::eOk);
  EXPECT_EQ(std::memcmp(back, four, 4), 0);
}

TEST(DwgFilerTest, CountsBeyondTheTapeAreRefusedBeforeAnythingIsTaken) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tape;
  } cases[] = {
      {"string count beyond the tape", {4, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x00}},
      {"string cut inside a unit", {4, 2, 0, 0, 0, 0x41, 0x00, 0x42}},
      {"string count cut", {4, 1, 0}},
      {"int32 cut", {1, 1, 2}},
  };
  for (const Case& c : cases) {
    KvDbDwgFiler filer;
    filer.setTape(c.tape);
    std::u16string text = u"kept";
    int32_t value = 5;
    const Kv::ErrorStatus status = c.tape[0] == 4 ? filer.readString(&text) : filer.readInt32(&value);
    EXPECT_EQ(status, Kv::eEndOfFile) << c.name;
    EXPECT_EQ(text, u"kept") << c.name;
    EXPECT_EQ(value, 5) << c.name;
    EXPECT_EQ(filer.tell(), 0u) << c.name;
  }
  KvDbDwgFiler bytes;
  bytes.setTape({6, 0xFF, 0xFF, 0xFF, 0xFF, 1});
  uint8_t one = 0;
  EXPECT_EQ(bytes.readBytes(&one, 1), Kv::eEndOfFile);
}

// A group code says which kind of value it carries, by the ranges of the
// DXF format; the rows sit at the ends of the ranges.
TEST(DxfFilerTest, EachGroupCodeRangeCarriesItsKindOfValue) {
  using K = KvDxfValueKind;
  const struct {
    int32_t code;
    K kind;
  } cases[] = {
      {5, K::kHandle},     {10, K::kReal},      {59, K::kReal},      {60, K::kInt16},     {79, K::kInt16},
      {80, K::kInvalid},   {90, K::kInt32},     {179, K::kInt16},    {239, K::kReal},     {240, K::kInvalid},
      {269, K::kInvalid},  {270, K::kInt16},    {275, K::kInt16},    {279, K::kInt16},    {280, K::kInt8},
      {290, K::kBool},     {310, K::kBinary},   {330, K::kObjectId}, {1004, K::kBinary},  {1071, K::kInt32},
  };
  for (const auto& c : cases) EXPECT_EQ(kvDxfValueKind(c.code), c.kind) << c.code;
}

TEST(DxfFilerTest, ReadsCheckTheGroupCode) {
  KvDbDxfFiler filer;
  filer.writeInt32(90, 123456);
  filer.writeInt16(70, -4);
  filer.writeDouble(140, 0.1);
  filer.writeString(300, u"Name \u00B0");
  filer.writeUInt8(280, 1);
  ASSERT_EQ(filer.items().size(), 5u);
  std::vector<int16_t> codes;
  for (const auto& item : filer.items()) codes.push_back(item.code);
  EXPECT_EQ(codes, (std::vector<int16_t>{90, 70, 140, 300, 280}));

  int32_t i32 = 0;
  EXPECT_EQ(filer.readInt32(70, &i32), Kv::eWrongGroupCode);
  EXPECT_EQ(filer.tell(), 0u);
  EXPECT_EQ(filer.readInt32(90, &i32), Kv::eOk);
  EXPECT_EQ(i32, 123456);
  int16_t i16 = 0;
  EXPECT_EQ(filer.readInt16(70, &i16), Kv::eOk);
  EXPECT_EQ(i16, -4);
  int32_t wrongType = 0;
  EXPECT_EQ(filer.readInt32(140, &wrongType), Kv::eWrongType);  // right code, other value type
  double d = 0;
  EXPECT_EQ(filer.readDouble(140, &d), Kv::eOk);
  EXPECT_EQ(d, 0.1);
  std::u16string text;
  EXPECT_EQ(filer.readString(300, &text), Kv::eOk);
  EXPECT_EQ(text, u"Name \u00B0");
  uint8_t byte = 0;
  EXPECT_EQ(filer.readUInt8(280, &byte), Kv::eOk);
  EXPECT_EQ(byte, 1);
  EXPECT_EQ(filer.readUInt8(280, &byte), Kv::eEndOfFile);
  EXPECT_EQ(filer.filerStatus(), Kv::eWrongGroupCode);

  filer.rewind();
  filer.resetFilerStatus();
  EXPECT_EQ(filer.readInt32(90, &i32), Kv::eOk);
}

// A lightweight polyline filed to DXF items and read back from them (as a
// copy through the filer, or a polyline of a drawing whose vertices were not
// gathered by the file reader) takes each vertex from its group 10 and the
// 20, 40, 41 and 42 groups after it: a group left out keeps its default.
TEST(DxfFilerTest, APolylineReadFromItsItemsKeepsEachVertexWithItsWidthsAndBulge) {
  KvDbPolyline written;
  ASSERT_EQ(written.addVertexAt(0, {0, 0}, 0, 0.5, 0.25), Kv::eOk);
  ASSERT_EQ(written.addVertexAt(1, {4, 0}, 1), Kv::eOk);
  ASSERT_EQ(written.addVertexAt(2, {4, 4}), Kv::eOk);
  ASSERT_EQ(written.addVertexAt(3, {0, 4}, -0.5, 1, 1), Kv::eOk);
  ASSERT_EQ(written.setClosed(true), Kv::eOk);
  KvDbDxfFiler filer;
  ASSERT_EQ(written.dxfOutFields(&filer), Kv::eOk);
  // The polyline's own groups: 90 and 70, then per vertex 10 and 20 with
  // 40 and 41 for the widths and 42 for the bulge when they are not 0.
  std::vector<int16_t> codes;
  bool own = false;
  for (const auto& item : filer.items()) {
    if (item.code == 100) own = std::get<std::u16string>(item.value) == u"AcDbPolyline";
    else if (own) codes.push_back(item.code);
  }
  EXPECT_EQ(codes, (std::vector<int16_t>{90, 70, 10, 20, 40, 41, 10, 20, 42, 10, 20, 10, 20, 40, 41, 42}));

  filer.rewind();
  KvDbPolyline read;
  ASSERT_EQ(read.dxfInFields(&filer), Kv::eOk);
  EXPECT_TRUE(read.isClosed());
  const struct {
    double x, y, bulge, startWidth, endWidth;
  } expected[] = {{0, 0, 0, 0.5, 0.25}, {4, 0, 1, 0, 0}, {4, 4, 0, 0, 0}, {0, 4, -0.5, 1, 1}};
  ASSERT_EQ(read.numVerts(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const KvDbPolylineVertex& vertex = read.vertices()[i];
    EXPECT_EQ(vertex.point.x, expected[i].x) << i;
    EXPECT_EQ(vertex.point.y, expected[i].y) << i;
    EXPECT_EQ(vertex.bulge, expected[i].bulge) << i;
    EXPECT_EQ(vertex.startWidth, expected[i].startWidth) << i;
    EXPECT_EQ(vertex.endWidth, expected[i].endWidth) << i;
  }
}

TEST(DatabaseTest, HandlesResolveOnlyWhileTheirObjectExists) {
  KvDbDatabase database, other;
  const KvDbObjectId a = database.addObject();
  const KvDbObjectId b = database.addObject();
  EXPECT_NE(a.handle, b.handle);
  EXPECT_FALSE(a.isNull());

  KvDbHandle handle;
  ASSERT_EQ(database.getHandle(handle, b), Kv::eOk);
  KvDbObjectId id;
  ASSERT_EQ(database.getObjectId(id, handle), Kv::eOk);
  EXPECT_EQ(id, b);

  // A handle of no object, a null id, and an id of another database do not
  // convert.
  EXPECT_EQ(database.getObjectId(id, KvDbHandle{999}), Kv::eUnknownHandle);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(database.getObjectId(id, KvDbHandle{}), Kv::eUnknownHandle);
  EXPECT_EQ(database.getHandle(handle, KvDbObjectId{}), Kv::eInvalidObjectId);
  EXPECT_EQ(other.getHandle(handle, a), Kv::eInvalidObjectId);
  EXPECT_TRUE(handle.isNull());
  EXPECT_FALSE(other.eraseObject(a));

  // Once erased, neither direction converts.
  KvDbHandle erased;
  ASSERT_EQ(database.getHandle(erased, a), Kv::eOk);
  EXPECT_TRUE(database.eraseObject(a));
  EXPECT_EQ(database.getHandle(handle, a), Kv::eInvalidObjectId);
  EXPECT_EQ(database.getObjectId(id, erased), Kv::eUnknownHandle);
  EXPECT_FALSE(database.eraseObject(a));
}

}  // namespace
