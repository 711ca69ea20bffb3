// The host's 3D solid (a cylinder made as a frustum of equal radii) and
// block references placed by a whole transform: their boxes, their
// graphics, and their round trips through DXF and KVXD.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/display.h"
#include "kovex/girecording.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {
namespace kovex_solid3d_test {

namespace {

using kovex_test::AddEntity;
using testing_support::TempDir;
using testing_support::U16;

// Builds solids and block references, checks their boxes and what they draw, then saves the
// drawing and compares what is read back. A test adds its entity to a fresh database and opens it
// again by id. RoundTrip then saves that database in one format and reads it into a second one,
// from which OpenFirst fetches the entity. Placements are compared entry by entry with
// ExpectSameMatrix. Objects are closed before the database holding them is saved or goes away.
constexpr double kPi = std::numbers::pi;

std::u16string PathOf(const TempDir& dir, const char* name) { return U16((dir.path() / name).string()); }

// The drawing saved in the format and read back.
std::unique_ptr<KvDbDatabase> RoundTrip(KvDbDatabase& database, const TempDir& dir, const char* name,
                                        KvDbSaveFormat format) {
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(database.saveAs(PathOf(dir, name), format), Kv::eOk);
  auto back = std::make_unique<KvDbDatabase>(false);
  EXPECT_EQ(back->readDwgFile(PathOf(dir, name)), Kv::eOk) << platform::Utf16ToUtf8(back->lastFileError());
  return back;
}

// The first entity of model space.
template <typename T>
T* OpenFirst(KvDbDatabase& database) {
  KvDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead), Kv::eOk);
  // Copied out, so that the ids can still be read once the block record is closed.
  const std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  T* entity = nullptr;
  // Null both for an empty model space and for a first entity that does not open as a T; the proxy
  // test relies on the second. A pointer that is returned is open for read, and the caller closes
  // it.
  if (ids.empty() || kvdbOpenObject(entity, ids.front(), Kv::kForRead) != Kv::eOk) return nullptr;
  return entity;
}

void ExpectSameMatrix(const KvGeMatrix3d& a, const KvGeMatrix3d& b) {
  // All sixteen entries, each within 1e-9, since sines and cosines do not come out as exact
  // numbers.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) EXPECT_NEAR(a.entry[i][j], b.entry[i][j], 1e-9) << i << "," << j;
}

TEST(Solid3dTest, OnlyAFrustumOfEqualPositiveRadiiIsMade) {
  // Each refused row departs from the good first row in one respect: no height, no radius, an x
  // radius unlike the y radius, a top unlike the base, a negative height.
  const struct {
    double height, x, y, top;
    Kv::ErrorStatus made;
  } cases[] = {
      {2.5, 0.05, 0.05, 0.05, Kv::eOk},        {0, 0.05, 0.05, 0.05, Kv::eInvalidInput},
      {2.5, 0, 0, 0, Kv::eInvalidInput},       {2.5, 0.05, 0.1, 0.05, Kv::eInvalidInput},
      {2.5, 0.05, 0.05, 0.1, Kv::eInvalidInput}, {-1, 0.05, 0.05, 0.05, Kv::eInvalidInput},
  };
  for (const auto& c : cases) {
    KvDb3dSolid solid;
    EXPECT_EQ(solid.createFrustum(c.height, c.x, c.y, c.top), c.made) << c.height << " " << c.y << " " << c.top;
    KvGePoint3d low, high;
    // Compared as two truths, so a refused solid must have no box just as surely as a made one
    // must have one.
    EXPECT_EQ(solid.getGeomExtents(low, high) == Kv::eOk, c.made == Kv::eOk);
  }
}

TEST(Solid3dTest, ACylinderDrawsItsEndsAndSidesAndFilesWhole) {
  KvDbDatabase database;
  auto* solid = new KvDb3dSolid();
  // The frustum is centred on the origin, its z running from -1.25 to 1.25. That is why the move
  // below adds 1.25 to 3: the base comes to z = 3 and the top to 5.5.
  ASSERT_EQ(solid->createFrustum(2.5, 0.05, 0.05, 0.05), Kv::eOk);
  // Standing on (1, 2, 3).
  solid->transformBy(KvGeMatrix3d::translation({1, 2, 3 + 1.25}));
  // (An entity given a layer keeps its own colour when it is added.)
  solid->setLayer(database.layerZero());
  solid->setColor(KvCmColor::fromRgb(255, 128, 48));
  const KvDbObjectId id = AddEntity(database, solid);

  KvDb3dSolid* open = nullptr;
  ASSERT_EQ(kvdbOpenObject(open, id, Kv::kForWrite), Kv::eOk);
  KvGePoint3d low, high;
  ASSERT_EQ(open->getGeomExtents(low, high), Kv::eOk);
  // The axis stands at x = 1, y = 2 and the radius is 0.05, so x runs from 0.95 to 1.05 and y from
  // 1.95 to 2.05.
  EXPECT_NEAR(low.x, 0.95, 1e-12);
  EXPECT_NEAR(high.y, 2.05, 1e-12);
  EXPECT_NEAR(low.z, 3, 1e-12);
  EXPECT_NEAR(high.z, 5.5, 1e-12);
  // Two end circles and four side lines, the box of what it draws.
  kovex::GiRecording recording;
  recording.drawEntity(*open);
  // ASSERT, since the lines below index up to 5 and must not run with fewer primitives.
  ASSERT_EQ(recording.primitives().size(), 6u);
  EXPECT_EQ(recording.primitives()[0].kind, kovex::GiKind::kCircle);
  EXPECT_EQ(recording.primitives()[1].kind, kovex::GiKind::kCircle);
  EXPECT_EQ(recording.primitives()[5].kind, kovex::GiKind::kPolyline);
  KvGePoint3d drawnLow, drawnHigh;
  // This box is taken from the graphics, while getGeomExtents above answers for the solid itself;
  // the two have to agree.
  ASSERT_TRUE(kovex::EntityGeomExtents(*open, &drawnLow, &drawnHigh));
  EXPECT_NEAR(drawnLow.z, 3, 1e-9);
  EXPECT_NEAR(drawnHigh.x, 1.05, 1e-9);
  // A turn moves its box with it.
  open->transformBy(KvGeMatrix3d::rotation(kPi / 2, {0, 1, 0}, {1, 2, 3}));
  ASSERT_EQ(open->getGeomExtents(low, high), Kv::eOk);
  // A quarter turn about y through the centre of the base lays the axis along x: the height of 2.5
  // becomes the x extent, and z is left with the diameter, 2 * 0.05 = 0.1.
  EXPECT_NEAR(high.x - low.x, 2.5, 1e-9);
  EXPECT_NEAR(high.z - low.z, 0.1, 1e-9);
  // Kept by value before the close, as the placement both formats must give back.
  const KvGeMatrix3d placed = open->transform();
  open->close();

  TempDir dir;
  for (const auto& [name, format] :
       {std::pair{"solid.dxf", KvDbSaveFormat::kDxf}, std::pair{"solid.kvxd", KvDbSaveFormat::kKvxd}}) {
    SCOPED_TRACE(name);
    auto back = RoundTrip(database, dir, name, format);
    KvDb3dSolid* read = OpenFirst<KvDb3dSolid>(*back);
    ASSERT_NE(read, nullptr);
    // The sizes must come back exactly, and unchanged by the move and the turn, which are held in
    // the transform alone.
    EXPECT_EQ(read->height(), 2.5);
    EXPECT_EQ(read->radius(), 0.05);
    ExpectSameMatrix(read->transform(), placed);
    EXPECT_EQ(read->color(), KvCmColor::fromRgb(255, 128, 48));
    read->close();
  }
  // In DXF it is the host's own entity, under its class's name and marker.
  const std::string text = kovex_test::ReadText(dir.path() / "solid.dxf");
  EXPECT_NE(text.find("KOVEX3DSOLID"), std::string::npos);
  EXPECT_NE(text.find("KvDb3dSolid"), std::string::npos);
}

TEST(Solid3dTest, ASolidOfNoSizeInAFileIsKeptAsAProxy) {
  KvDbDatabase database;
  auto* solid = new KvDb3dSolid();
  ASSERT_EQ(solid->createFrustum(2.5, 0.05, 0.05, 0.05), Kv::eOk);
  AddEntity(database, solid);
  TempDir dir;
  ASSERT_EQ(database.saveAs(PathOf(dir, "good.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  std::string text = kovex_test::ReadText(dir.path() / "good.dxf");
  // The search for the height starts at the solid's own marker, because a 40 group may also stand
  // earlier in the text.
  const size_t marker = text.find("100\r\nKvDb3dSolid\r\n");
  ASSERT_NE(marker, std::string::npos);
  const size_t height = text.find("\r\n 40\r\n", marker);
  ASSERT_NE(height, std::string::npos);
  // The pattern is 7 characters long (two line ends of 2 and the group code of 3), so this is the
  // first character of the value. Only the value is replaced; its line end stays, and the groups
  // after it still pair up.
  const size_t value = height + 7, end = text.find('\r', value);
  text.replace(value, end - value, "-2.5");
  kovex_test::WriteText(dir.path() / "bad.dxf", text);
  // It stays as it came, a proxy, and nothing of it is drawn or boxed.
  KvDbDatabase back(false);
  // One solid with a height of -2.5 does not make the whole read fail.
  ASSERT_EQ(back.readDwgFile(PathOf(dir, "bad.dxf")), Kv::eOk);
  // Null here means that the entity is not a solid; the next open shows that model space does hold
  // something.
  EXPECT_EQ(OpenFirst<KvDb3dSolid>(back), nullptr);
  KvDbProxyEntity* proxy = OpenFirst<KvDbProxyEntity>(back);
  ASSERT_NE(proxy, nullptr);
  proxy->close();
}

TEST(BlockTransformTest, AWholeTransformStandsAReferenceUprightAndFilesWhole) {
  KvDbDatabase database;
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(database.getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
  auto* record = new KvDbBlockTableRecord();
  record->setName(u"Plate");
  KvDbObjectId blockId;
  ASSERT_EQ(blocks->add(blockId, record), Kv::eOk);
  record->close();
  blocks->close();
  // Goes into the block, not model space, so the reference added later is the first entity
  // OpenFirst finds.
  AddEntity(database, new KvDbLine({0, 0, 0}, {0, 1, 0}), blockId);
  // Stood up (its y along z), turned a little about z, doubled, moved.
  const KvGeMatrix3d wanted = KvGeMatrix3d::translation({5, 6, 7}) * KvGeMatrix3d::rotation(0.3, {0, 0, 1}) *
                              KvGeMatrix3d::rotation(kPi / 2, {1, 0, 0}) * KvGeMatrix3d::scaling(2);
  auto* reference = new KvDbBlockReference({}, blockId);
  // Replaces the placement the reference was built with, an insertion at the origin.
  ASSERT_EQ(reference->setBlockTransform(wanted), Kv::eOk);
  ExpectSameMatrix(reference->blockTransform(), wanted);
  EXPECT_NEAR(reference->scaleFactors().x, 2, 1e-12);
  const KvDbObjectId id = AddEntity(database, reference);
  KvDbEntity* open = nullptr;
  ASSERT_EQ(kvdbOpenObject(open, id, Kv::kForRead), Kv::eOk);
  KvGePoint3d low, high;
  ASSERT_TRUE(kovex::EntityGeomExtents(*open, &low, &high));
  open->close();
  // The product works from right to left. The line's end (0, 1, 0) is doubled to (0, 2, 0), stood
  // up to (0, 0, 2), left there by the turn about z, and moved to (5, 6, 9); its start lands on
  // (5, 6, 7).
  EXPECT_NEAR(low.z, 7, 1e-9);
  EXPECT_NEAR(high.z, 9, 1e-9);

  // A transform that shears, or flattens an axis, cannot be a reference's.
  KvGeMatrix3d shear;
  // Tips the y axis towards x, so the two are no longer at right angles, which no mix of turning,
  // scaling and moving a reference can give.
  shear.entry[0][1] = 0.5;
  KvDbBlockReference refused({}, blockId);
  EXPECT_EQ(refused.setBlockTransform(shear), Kv::eInvalidInput);
  EXPECT_EQ(refused.setBlockTransform(KvGeMatrix3d::scaling(1, 0, 1)), Kv::eInvalidInput);

  TempDir dir;
  for (const auto& [name, format] :
       {std::pair{"upright.dxf", KvDbSaveFormat::kDxf}, std::pair{"upright.kvxd", KvDbSaveFormat::kKvxd}}) {
    SCOPED_TRACE(name);
    auto back = RoundTrip(database, dir, name, format);
    KvDbBlockReference* read = OpenFirst<KvDbBlockReference>(*back);
    ASSERT_NE(read, nullptr);
    ExpectSameMatrix(read->blockTransform(), wanted);
    read->close();
  }
}

}  // namespace

}  // namespace kovex_solid3d_test
}  // namespace
