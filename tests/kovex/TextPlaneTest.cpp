// Single-line texts standing out of the plan: the normal they take, how
// they draw in their plane and how they come back from DXF and KVXD.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/girecording.h"
#include "platform/text.h"

namespace {

using kovex_test::AddEntity;
using testing_support::TempDir;
using testing_support::U16;

std::u16string PathOf(const TempDir& dir, const char* name) { return U16((dir.path() / name).string()); }

void ExpectNear(const KvGeVector3d& a, const KvGeVector3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}
void ExpectNear(const KvGePoint3d& a, const KvGePoint3d& b) { ExpectNear(a - KvGePoint3d{}, b - KvGePoint3d{}); }

// The texts of model space, in order.
std::vector<KvDbText*> OpenTexts(KvDbDatabase& database) {
  KvDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead), Kv::eOk);
  const std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  std::vector<KvDbText*> texts;
  for (const KvDbObjectId& id : ids) {
    KvDbText* text = nullptr;
    if (kvdbOpenObject(text, id, Kv::kForRead) == Kv::eOk) texts.push_back(text);
  }
  return texts;
}

// The value of the first group `code` after `from` in DXF text.
double GroupAfter(const std::string& dxf, size_t from, const char* code) {
  const size_t at = dxf.find(std::string("\r\n") + code + "\r\n", from);
  if (at == std::string::npos) return NAN;
  return std::stod(dxf.substr(at + std::string(code).size() + 4));
}

TEST(TextPlaneTest, ANormalIsKeptOfLengthOneAndANullOneRefused) {
  const struct {
    const char* Name;
    KvGeVector3d Given;
    Kv::ErrorStatus Status;
    KvGeVector3d Kept;
  } cases[] = {
      {"upright", {0, 3, 0}, Kv::eOk, {0, 1, 0}},
      {"leaning", {0, -3, 4}, Kv::eOk, {0, -0.6, 0.8}},
      {"zero", {0, 0, 0}, Kv::eInvalidInput, {0, 0, 1}},
      {"not a number", {NAN, 0, 1}, Kv::eInvalidInput, {0, 0, 1}},
      {"infinite", {INFINITY, 0, 0}, Kv::eInvalidInput, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KvDbText text;
    EXPECT_EQ(text.setNormal(c.Given), c.Status);
    ExpectNear(text.normal(), c.Kept);
  }
}

// Two texts on the sides of an upright plane, one left-justified at its
// position, one ending at its alignment point: each draws in its plane,
// reading outwards, and comes back whole from both formats. A drawing file
// holds their points in the system of their normal.
TEST(TextPlaneTest, AnUprightTextDrawsInItsPlaneAndFilesWhole) {
  KvDbDatabase database;
  const struct {
    KvGeVector3d Normal;
    int16_t Horizontal;
    KvGeVector3d Along;  // its base line drawn
  } sides[] = {
      {{0, -1, 0}, 0, {1, 0, 0}},
      {{0, 1, 0}, 2, {-1, 0, 0}},
  };
  const KvGePoint3d at{10, 20, 3};
  for (const auto& side : sides) {
    auto* text = new KvDbText();
    text->setTextString(u"BRINDEL");
    text->setHeight(0.6);
    text->setPosition(at);
    ASSERT_EQ(text->setNormal(side.Normal), Kv::eOk);
    if (side.Horizontal) {
      ASSERT_EQ(text->setJustification(side.Horizontal, 0, at), Kv::eOk);
    }
    const KvDbObjectId id = AddEntity(database, text);
    KvDbEntity* open = nullptr;
    ASSERT_EQ(kvdbOpenObject(open, id, Kv::kForRead), Kv::eOk);
    kovex::GiRecording recording;
    recording.drawEntity(*open);
    open->close();
    ASSERT_EQ(recording.texts().size(), 1u);
    const kovex::GiText& drawn = recording.texts().front();
    ExpectNear(drawn.normal, side.Normal);
    ExpectNear(drawn.direction, side.Along);
    ASSERT_EQ(recording.primitives().size(), 1u);
    const KvGePoint3d start = recording.points()[recording.primitives().front().first];
    // Upright: the text starts at its height, and a right-justified one
    // ends at its alignment point, so it starts further along x.
    EXPECT_NEAR(start.y, at.y, 1e-9);
    EXPECT_NEAR(start.z, at.z, 1e-9);
    if (side.Horizontal) {
      EXPECT_GT(start.x, at.x);
    } else {
      EXPECT_NEAR(start.x, at.x, 1e-9);
    }
  }

  TempDir dir;
  for (const auto& [name, format] :
       {std::pair{"upright.dxf", KvDbSaveFormat::kDxf}, std::pair{"upright.kvxd", KvDbSaveFormat::kKvxd}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(database.saveAs(PathOf(dir, name), format), Kv::eOk);
    KvDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(PathOf(dir, name)), Kv::eOk) << platform::Utf16ToUtf8(back.lastFileError());
    const std::vector<KvDbText*> texts = OpenTexts(back);
    ASSERT_EQ(texts.size(), 2u);
    for (size_t i = 0; i < texts.size(); ++i) {
      ExpectNear(texts[i]->normal(), sides[i].Normal);
      ExpectNear(texts[i]->position(), at);
      EXPECT_EQ(texts[i]->horizontalMode(), sides[i].Horizontal);
      if (sides[i].Horizontal) ExpectNear(texts[i]->alignmentPoint(), at);
      texts[i]->close();
    }
  }
  // Facing -y, the plane's x is the world's x and its y the world's z.
  const std::string dxf = kovex_test::ReadText(dir.path() / "upright.dxf");
  const size_t first = dxf.find("AcDbText", dxf.find("ENTITIES"));
  ASSERT_NE(first, std::string::npos);
  EXPECT_NEAR(GroupAfter(dxf, first, " 10"), 10, 1e-9);
  EXPECT_NEAR(GroupAfter(dxf, first, " 20"), 3, 1e-9);
  EXPECT_NEAR(GroupAfter(dxf, first, " 30"), -20, 1e-9);
}

TEST(TextPlaneTest, ATextOfNoNormalInAFileIsNotRead) {
  KvDbDatabase database;
  auto* text = new KvDbText();
  text->setTextString(u"A");
  text->setHeight(1);
  ASSERT_EQ(text->setNormal({0, 1, 0}), Kv::eOk);
  AddEntity(database, text);
  TempDir dir;
  ASSERT_EQ(database.saveAs(PathOf(dir, "good.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  std::string dxf = kovex_test::ReadText(dir.path() / "good.dxf");
  const size_t normal = dxf.find("\r\n220\r\n", dxf.find("AcDbText"));
  ASSERT_NE(normal, std::string::npos);
  const size_t value = normal + 7, end = dxf.find('\r', value);
  dxf.replace(value, end - value, "0.0");
  kovex_test::WriteText(dir.path() / "bad.dxf", dxf);
  KvDbDatabase back(false);
  back.readDwgFile(PathOf(dir, "bad.dxf"));
  const std::vector<KvDbText*> texts = OpenTexts(back);
  EXPECT_TRUE(texts.empty());
  for (KvDbText* t : texts) t->close();
}

}  // namespace

namespace {

// A KVXD drawing of format 2 held a text's points in the world; read now,
// they stand where they stood. The drawing is made from one of format 3 (the
// points in the system of the normal (0, -0.6, 0.8), whose axes are
// (1, 0, 0), (0, 0.8, 0.6) and the normal) by putting the world's numbers in
// place of the plane's: (1.1, 2.3, -0.7) of the plane is (1.1, 2.26, 0.82)
// of the world.
TEST(TextPlaneTest, AKvxdDrawingOfFormatTwoHeldTheWorldsPoints) {
  TempDir dir;
  kovex_test::WriteText(
      dir.path() / "in.dxf",
      kovex_test::DxfWithEntities("  0\r\nTEXT\r\n  5\r\nB0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n"
                                  " 10\r\n1.1\r\n 20\r\n2.3\r\n 30\r\n-0.7\r\n 40\r\n0.3\r\n  1\r\nOLD\r\n"
                                  "210\r\n0\r\n220\r\n-0.6\r\n230\r\n0.8\r\n100\r\nAcDbText\r\n"));
  {
    KvDbDatabase database(false);
    ASSERT_EQ(database.readDwgFile(PathOf(dir, "in.dxf")), Kv::eOk);
    ASSERT_EQ(database.saveAs(PathOf(dir, "new.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  }
  std::vector<uint8_t> bytes = kovex_test::ReadBytes(dir.path() / "new.kvxd");
  ASSERT_EQ(bytes[8], 3);
  bytes[8] = 2;
  for (const auto& [plane, world] : {std::pair{2.3, 2.26}, std::pair{-0.7, 0.82}}) {
    // A double on the tape: its eight bytes, least significant first.
    uint8_t from[8], to[8];
    for (int32_t i = 0; i < 8; ++i) {
      from[i] = static_cast<uint8_t>(std::bit_cast<uint64_t>(plane) >> (8 * i));
      to[i] = static_cast<uint8_t>(std::bit_cast<uint64_t>(world) >> (8 * i));
    }
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(from), std::end(from));
    ASSERT_NE(at, bytes.end()) << plane;
    ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(from), std::end(from)), bytes.end()) << plane;
    std::copy(std::begin(to), std::end(to), at);
  }
  kovex_test::WriteBytes(dir.path() / "old.kvxd", bytes);
  KvDbDatabase old(false);
  ASSERT_EQ(old.readDwgFile(PathOf(dir, "old.kvxd")), Kv::eOk) << platform::Utf16ToUtf8(old.lastFileError());
  const std::vector<KvDbText*> texts = OpenTexts(old);
  ASSERT_EQ(texts.size(), 1u);
  ExpectNear(texts[0]->position(), {1.1, 2.26, 0.82});
  texts[0]->close();
  ASSERT_EQ(old.saveAs(PathOf(dir, "old.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string dxf = kovex_test::ReadText(dir.path() / "old.dxf");
  const size_t text = dxf.find("AcDbText", dxf.find("ENTITIES"));
  EXPECT_NEAR(GroupAfter(dxf, text, " 20"), 2.3, 1e-9);
  EXPECT_NEAR(GroupAfter(dxf, text, " 30"), -0.7, 1e-9);
}

}  // namespace
