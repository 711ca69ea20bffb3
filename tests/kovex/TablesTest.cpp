// Dictionaries, symbol tables, line-type files, the draw-order table and
// the grid surface's projection.
#include <gtest/gtest.h>

#include <cmath>

#include "KovexTestSupport.h"

namespace {

using namespace kovex_test;

// Exercises the drawing's named containers and its grid surface against small databases made
// afresh in each test. Tables and dictionaries are opened from the database, changed through the
// open pointer and closed again. A new record is handed over by add or setAt, after which it is
// closed, not deleted; one that was refused still belongs to the caller. Failures are checked by
// their exact status, and often also by what they leave untouched, such as a count of objects or
// names.
TEST(TablesTest, DictionaryKeysAreCaseBlindAndAMissingOneIs22) {
  KvDbDatabase database;
  KvDbDictionary* names = nullptr;
  ASSERT_EQ(database.getNamedObjectsDictionary(names, Kv::kForWrite), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(names->getAt(u"NO_SUCH_KEY", id), Kv::eKeyNotFound);
  EXPECT_EQ(static_cast<int32_t>(Kv::eKeyNotFound), 22);
  auto* folder = new KvDbDictionary();
  KvDbObjectId folderId;
  ASSERT_EQ(names->setAt(u"CVD_PATHORA_DATA", folder, folderId), Kv::eOk);
  folder->close();
  EXPECT_EQ(names->getAt(u"cvd_pathora_data", id), Kv::eOk);
  EXPECT_EQ(id, folderId);
  // Removal ignores case as lookup does: this is a third spelling of the one key.
  EXPECT_EQ(names->remove(u"Cvd_Pathora_Data"), Kv::eOk);
  EXPECT_EQ(names->getAt(u"CVD_PATHORA_DATA", id), Kv::eKeyNotFound);
  // A new database comes with this entry, and removing another key leaves it alone.
  EXPECT_TRUE(names->has(u"ACAD_LAYOUT"));
  names->close();
}

TEST(TablesTest, LayerNamesTheTableRefuses) {
  KvDbDatabase database;
  KvDbLayerTable* layers = nullptr;
  ASSERT_EQ(database.getLayerTable(layers, Kv::kForWrite), Kv::eOk);
  const std::u16string refused[] = {u"",     u"a`b", u"a,b", u"a:b", u"a;b", u"a=b", u"a?b", u"a*b",
                                    u"a<b",  u"a>b", u"a/b", u"a\\b", u"a|b", u"a'b", u"a\"b"};
  // Both ways in are tried: naming a record, and adding a layer straight to the table by name.
  for (const std::u16string& name : refused) {
    KvDbLayerTableRecord record;
    EXPECT_EQ(record.setName(name), Kv::eInvalidName) << platform::Utf16ToUtf8(name);
    EXPECT_FALSE(layers->add(name)) << platform::Utf16ToUtf8(name);
  }
  EXPECT_TRUE(layers->add(u"Kerbs - 2 (new)"));
  EXPECT_FALSE(layers->add(u"KERBS - 2 (NEW)"));  // the same name in other letters
  // The name is valid in itself, so setName takes it; the clash shows only when the record meets
  // the table.
  auto* record = new KvDbLayerTableRecord();
  ASSERT_EQ(record->setName(u"kerbs - 2 (new)"), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(layers->add(id, record), Kv::eDuplicateKey);
  // The table did not take the record, so it is still ours to free.
  delete record;
  // Only layer 0 and the first spelling are there: the refused names and the duplicates left
  // nothing behind.
  EXPECT_EQ(layers->names(), (std::vector<std::u16string>{u"0", u"Kerbs - 2 (new)"}));
  layers->close();
}

TEST(TablesTest, LineTypesLoadFromTheHostsFile) {
  KvDbDatabase database;
  // Asked for in small letters, yet stored under the name in capitals, as getName shows below.
  EXPECT_EQ(database.loadLineTypeFile(u"dashed", u"kovex.lin"), Kv::eOk);
  KvDbLinetypeTable* table = nullptr;
  ASSERT_EQ(database.getLinetypeTable(table, Kv::kForRead), Kv::eOk);
  KvDbSymbolTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(u"DASHED", record, Kv::kForRead), Kv::eOk);
  const auto* dashed = KvDbLinetypeTableRecord::cast(record);
  ASSERT_NE(dashed, nullptr);
  EXPECT_EQ(dashed->getName(), u"DASHED");
  EXPECT_EQ(dashed->numDashes(), 2);
  EXPECT_DOUBLE_EQ(dashed->patternLength(), 0.75);
  record->close();
  // Taken before the three loads that fail, so that the count below can show none of them added a
  // line type.
  const size_t count = table->names().size();
  table->close();
  EXPECT_EQ(database.loadLineTypeFile(u"NO_SUCH_TYPE", u"kovex.lin"), Kv::eKeyNotFound);
  // Loading a type the table already has is an error and does not count as a quiet success.
  EXPECT_EQ(database.loadLineTypeFile(u"DASHED", u"kovex.lin"), Kv::eDuplicateKey);
  EXPECT_EQ(database.loadLineTypeFile(u"HIDDEN", u"/no/such/folder/kovex.lin"), Kv::eFileAccessError);
  EXPECT_EQ(database.linetypeTable().names().size(), count);
  for (const char16_t* name : {u"HIDDEN", u"CENTER", u"DASHDOT", u"DOT"})
    EXPECT_EQ(database.loadLineTypeFile(name, u"kovex.lin"), Kv::eOk) << platform::Utf16ToUtf8(name);
}

TEST(TablesTest, AnonymousBlocksGetTheNextFreeNumber) {
  KvDbDatabase database;
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(database.getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < 2; ++i) {
    auto* block = new KvDbBlockTableRecord();
    block->setName(u"*U");
    KvDbObjectId id;
    ASSERT_EQ(blocks->add(id, block), Kv::eOk);
    // Read after add, because it is add that turns the bare *U into a numbered name: *U0 for the
    // first block, *U1 for the second.
    names.push_back(block->getName());
    EXPECT_TRUE(block->isAnonymous());
    EXPECT_FALSE(block->blockBeginId().isNull());
    block->close();
  }
  blocks->close();
  EXPECT_EQ(names, (std::vector<std::u16string>{u"*U0", u"*U1"}));
}

TEST(TablesTest, TheDrawOrderTableIsMadeOnlyWhenAskedFor) {
  KvDbDatabase database;
  const KvDbObjectId first = AddLine(database, {0, 0, 0}, {1, 0, 0});
  const KvDbObjectId second = AddLine(database, {0, 1, 0}, {1, 1, 0});
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  // The count before asking. A lookup that may not create must leave it as it is, and must not
  // give the block an extension dictionary either.
  const size_t objects = database.objectIds().size();
  KvDbSortentsTable* order = nullptr;
  EXPECT_EQ(model->getSortentsTable(order, Kv::kForWrite, false), Kv::eKeyNotFound);
  EXPECT_EQ(order, nullptr);
  EXPECT_TRUE(model->extensionDictionary().isNull());
  EXPECT_EQ(database.objectIds().size(), objects);

  ASSERT_EQ(model->getSortentsTable(order, Kv::kForWrite, true), Kv::eOk);
  std::vector<KvDbObjectId> drawn;
  ASSERT_EQ(order->getFullDrawOrder(drawn), Kv::eOk);
  // With nothing moved yet, the draw order is the order in which the lines were added.
  EXPECT_EQ(drawn, (std::vector<KvDbObjectId>{first, second}));
  ASSERT_EQ(order->moveToTop({first}), Kv::eOk);
  ASSERT_EQ(order->getFullDrawOrder(drawn), Kv::eOk);
  // The last in the list is drawn on top, so moving the first line to the top puts it at the end.
  EXPECT_EQ(drawn, (std::vector<KvDbObjectId>{second, first}));
  ASSERT_EQ(order->moveToBottom({first}), Kv::eOk);
  ASSERT_EQ(order->getFullDrawOrder(drawn), Kv::eOk);
  EXPECT_EQ(drawn.front(), first);
  order->close();
  // Found again without making another.
  ASSERT_EQ(model->getSortentsTable(order, Kv::kForRead, false), Kv::eOk);
  order->close();
  model->close();
}

TEST(TablesTest, AnErasedDrawOrderTableCountsAsNoneAndIsReplacedWhenAskedFor) {
  KvDbDatabase database;
  const KvDbObjectId first = AddLine(database, {0, 0, 0}, {1, 0, 0});
  const KvDbObjectId second = AddLine(database, {0, 1, 0}, {1, 1, 0});
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  KvDbSortentsTable* order = nullptr;
  ASSERT_EQ(model->getSortentsTable(order, Kv::kForWrite, true), Kv::eOk);
  // Makes the order differ from the block's own, so that a fresh table can be told from the old
  // one further down.
  ASSERT_EQ(order->moveToTop({first}), Kv::eOk);
  // Kept now, since the table must be closed before it is erased and is known only by its id after
  // that.
  const KvDbObjectId erased = order->objectId();
  order->close();
  ASSERT_TRUE(database.eraseObject(erased));
  // The dictionary still names the erased table.
  KvDbDictionary* dictionary = nullptr;
  ASSERT_EQ(kvdbOpenObject(dictionary, model->extensionDictionary(), Kv::kForRead), Kv::eOk);
  KvDbObjectId named;
  EXPECT_EQ(dictionary->getAt(u"ACAD_SORTENTS", named), Kv::eOk);
  EXPECT_EQ(named, erased);
  dictionary->close();

  // The dictionary entry alone is not enough: the table it names must also be alive. The pointer,
  // which held the closed table until now, is set to null.
  EXPECT_EQ(model->getSortentsTable(order, Kv::kForRead, false), Kv::eKeyNotFound);
  EXPECT_EQ(order, nullptr);
  ASSERT_EQ(model->getSortentsTable(order, Kv::kForWrite, true), Kv::eOk);
  ASSERT_NE(order, nullptr);
  EXPECT_NE(order->objectId(), erased);
  EXPECT_FALSE(order->objectId().isErased());
  // A new table: the block's own order, the move to the top forgotten.
  std::vector<KvDbObjectId> drawn;
  ASSERT_EQ(order->getFullDrawOrder(drawn), Kv::eOk);
  EXPECT_EQ(drawn, (std::vector<KvDbObjectId>{first, second}));
  order->close();
  model->close();
}

TEST(TablesTest, ProjectionOntoTheGridSurface) {
  // z = 0.1 x + 0.2 y + 3 over [0, 100] x [0, 100].
  KvDbGridSurface surface;
  std::vector<double> z;
  // Row by row, with x running fastest. Column 1 of row 2 is the point (25, 50), with the
  // elevation 2.5 + 10 + 3 = 15.5.
  for (int32_t row = 0; row < 5; ++row)
    for (int32_t column = 0; column < 5; ++column) z.push_back(0.1 * 25 * column + 0.2 * 25 * row + 3);
  ASSERT_EQ(surface.setGrid({0, 0, 0}, 25, 25, 5, 5, z), Kv::eOk);

  // The point (10, 20) gives 1 + 4 + 3 = 8. The far corner (100, 100) gives 10 + 20 + 3 = 33, so
  // the edge belongs to the grid, and the point's own z of 7 plays no part. Just outside, at x =
  // -0.5, there is no hit.
  struct PointCase {
    KvGePoint3d point;
    bool hits;
    double z;
  } points[] = {{{10, 20, 0}, true, 8}, {{150, 20, 0}, false, 0}, {{100, 100, 7}, true, 33}, {{-0.5, 50, 0}, false, 0},
                  // A point that is not a number lies nowhere on the grid.
                  {{std::nan(""), 50, 0}, false, 0}, {{50, std::nan(""), 0}, false, 0}};
  for (const PointCase& c : points) {
    KvDbPoint point(c.point);
    std::vector<KvDbEntity*> projected;
    // A miss is not an error: the call still answers eOk, with an empty list.
    ASSERT_EQ(surface.projectOnToSurface(&point, {0, 0, 1}, projected), Kv::eOk);
    ASSERT_EQ(projected.size(), c.hits ? 1u : 0u) << c.point.x;
    if (c.hits) {
      const auto* result = KvDbPoint::cast(projected[0]);
      ASSERT_NE(result, nullptr);
      EXPECT_NEAR(result->position().z, c.z, 1e-9);
      EXPECT_EQ(result->position().x, c.point.x);
    }
    // The projected entities were never added to a database, so the caller frees them.
    for (KvDbEntity* entity : projected) delete entity;
  }

  // Half of the line lies off the grid, which begins at x = 0. Only the part from x = 0 to x = 50
  // is projected, rising from z = 13 to z = 18.
  KvDbLine line({-50, 50, 0}, {50, 50, 0});
  std::vector<KvDbEntity*> projected;
  ASSERT_EQ(surface.projectOnToSurface(&line, {0, 0, 1}, projected), Kv::eOk);
  ASSERT_EQ(projected.size(), 1u);
  auto* path = KvDb3dPolyline::cast(projected[0]);
  ASSERT_NE(path, nullptr);
  double start = 0, end = 0;
  ASSERT_EQ(path->getStartParam(start), Kv::eOk);
  ASSERT_EQ(path->getEndParam(end), Kv::eOk);
  // A hundred samples, both ends included because i runs from 0 to 99 over 99. Each must lie on
  // the plane, between the path's vertices as well as at them.
  for (int32_t i = 0; i <= 99; ++i) {
    KvGePoint3d at;
    ASSERT_EQ(path->getPointAtParam(start + i * (end - start) / 99, at), Kv::eOk);
    EXPECT_NEAR(at.z, 0.1 * at.x + 0.2 * at.y + 3, 1e-9);
  }
  KvGePoint3d first, last;
  path->getStartPoint(first);
  path->getEndPoint(last);
  EXPECT_NEAR(first.x, 0, 1e-9);
  EXPECT_NEAR(last.x, 50, 1e-9);
  for (KvDbEntity* entity : projected) delete entity;

  // Not along the z axis: the grid does not take it.
  EXPECT_EQ(surface.projectOnToSurface(&line, {1, 0, 0}, projected), Kv::eNotApplicable);
  // A grid that does not fit its elevations is refused.
  EXPECT_EQ(surface.setGrid({0, 0, 0}, 25, 25, 5, 4, z), Kv::eInvalidInput);
}

}  // namespace
