// Product assemblies in the road-design drawing: one already there is
// taken as it is, else the assembly file of the driving side and units (or
// the plain one) is loaded, renamed and moved clear of the drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "GlobalVariables.h"
#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_Assemblies.h"
#include "kovex/kvdbents.h"
#include "landrix/corridor.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using road_design_test::RoadDesignTest;

class RoadDesignAssemblyTest : public RoadDesignTest {
 protected:
  // The product's folder is one of the test's own, with its "assemblies".
  void SetUp() override {
    RoadDesignTest::SetUp();
    std::memcpy(savedProduct_, Settings->ProductLibraryDir, sizeof savedProduct_);
    const std::u16string product = testing_support::U16(dir_.path().string());
    std::memset(Settings->ProductLibraryDir, 0, sizeof Settings->ProductLibraryDir);
    std::memcpy(Settings->ProductLibraryDir, product.data(), product.size() * sizeof(char16_t));
    folder_ = dir_.path() / "assemblies";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::memcpy(Settings->ProductLibraryDir, savedProduct_, sizeof savedProduct_);
    RoadDesignTest::TearDown();
  }

  // An assembly file: a drawing holding one assembly 7 wide and 1 high at
  // the origin.
  void WriteAssemblyFile(const std::string& fileName) {
    KvDbDatabase file;
    auto* lane = new landrix::LndcAssembly();
    lane->setName(u"Pathora Lane");
    lane->setSize(7, 1);
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, file.modelSpaceId(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(model->appendKvDbEntity(lane), Kv::eOk);
    lane->close();
    model->close();
    ASSERT_EQ(file.saveAs(testing_support::U16((folder_ / fileName).string()), KvDbSaveFormat::kDxf), Kv::eOk);
  }

  landrix::LndcAssembly* OpenAssembly(const KvDbObjectId& id) {
    landrix::LndcAssembly* assembly = nullptr;
    EXPECT_EQ(kvdbOpenObject(assembly, id, Kv::kForRead), Kv::eOk);
    return assembly;
  }

  size_t Assemblies() { return landrix::AssembliesOf(Drawing()).size(); }

  testing_support::TempDir dir_;
  fs::path folder_;
  char16_t savedProduct_[512];
};

TEST_F(RoadDesignAssemblyTest, AnAssemblyOfTheNameIsTakenWhereItIs) {
  ASSERT_EQ(CreateKovexLayer(u"Users"), 1);
  auto* lane = new landrix::LndcAssembly();
  lane->setName(u"PATHORA LANE");
  lane->setPosition({40, 50, 0});
  const KvDbObjectId id = Add(lane);
  ASSERT_EQ(kvdbOpenObject(lane, id, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(lane->setLayer(u"Users"), Kv::eOk);
  lane->close();
  KvDbObjectId found;
  std::u16string name;
  ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"Pathora Lane", u"pathora lane", u"0", nullptr, &found,
                                        &name),
            1);
  EXPECT_EQ(found, id);
  EXPECT_EQ(name, u"PATHORA LANE");
  landrix::LndcAssembly* kept = OpenAssembly(id);
  EXPECT_EQ(kept->position(), (KvGePoint3d{40, 50, 0}));
  EXPECT_EQ(kept->layer(), u"Users");
  kept->close();
  EXPECT_EQ(Assemblies(), 1u);
}

TEST_F(RoadDesignAssemblyTest, TheFileOfTheSideAndUnitsThenThePlainOne) {
  ASSERT_EQ(CreateKovexLayer(u"Assemblies"), 1);
  const struct {
    const char* name;
    const char* file;
    int32_t driving;
    bool metric;
  } cases[] = {
      {"right-hand, metric", "Pathora Lane-RHD-Metric.dwg", 2, true},
      {"left-hand, imperial", "Pathora Lane-LHD-Imperial.dwg", 1, false},
      {"the plain file", "Pathora Lane.dwg", 2, false},
  };
  int32_t loaded = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteAssemblyFile(c.file);
    const std::u16string wanted = u"Roundabout 1 Arm " + platform::Utf8ToUtf16(std::to_string(++loaded)) + u" Lane";
    const double beyondTheRoundabout = 1000;
    KvDbObjectId id;
    std::u16string name;
    ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, c.metric, c.driving, u"Pathora Lane", wanted, u"Assemblies",
                                          &beyondTheRoundabout, &id, &name),
              1);
    EXPECT_EQ(name, wanted);
    EXPECT_EQ(Assemblies(), static_cast<size_t>(loaded));
    landrix::LndcAssembly* made = OpenAssembly(id);
    EXPECT_EQ(made->name(), wanted);
    EXPECT_EQ(made->layer(), u"Assemblies");
    EXPECT_EQ(made->width(), 7);
    if (loaded == 1) {
      // No other assembly: beside the drawing, which holds only the loaded
      // frame (0,0)-(7,1) at the origin, so at its top y 1; the x is pushed
      // on to where it is far enough.
      EXPECT_EQ(made->position().x, 1000);
      EXPECT_NEAR(made->position().y, 1, 1e-9);
    }
    made->close();
  }
}

TEST_F(RoadDesignAssemblyTest, ANewAssemblyGoesAboveTheOthers) {
  WriteAssemblyFile("Pathora Lane-RHD-Metric.dwg");
  auto* other = new landrix::LndcAssembly();
  other->setName(u"Other");
  other->setPosition({100, 50, 0});
  other->setSize(7, 1);
  Add(other);
  KvDbObjectId id;
  std::u16string name;
  ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"Pathora Lane", u"New", u"", nullptr, &id, &name), 1);
  landrix::LndcAssembly* made = OpenAssembly(id);
  // The bottom centre of the loaded frame (3.5, 0) moved by the others'
  // largest centre x (103.5) and top y (51) and a tenth of its height
  // clear.
  EXPECT_NEAR(made->position().x, 3.5 + 103.5, 1e-9);
  EXPECT_NEAR(made->position().y, 51 + 1.1, 1e-9);
  made->close();
}

TEST_F(RoadDesignAssemblyTest, ANewAssemblyGoesBesideAnotherNearTheOrigin) {
  WriteAssemblyFile("Pathora Lane-RHD-Metric.dwg");
  auto* other = new landrix::LndcAssembly();
  other->setName(u"Other");
  other->setSize(7, 1);
  Add(other);
  KvDbObjectId id;
  std::u16string name;
  ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"Pathora Lane", u"New", u"", nullptr, &id, &name), 1);
  landrix::LndcAssembly* made = OpenAssembly(id);
  // The other's centre x 3.5 and top y 1 are too near the origin to stack
  // on: the drawing reaches (7, 1), and the loaded frame's bottom centre
  // (3.5, 0) goes right of that by half its width 7 and a tenth.
  EXPECT_NEAR(made->position().x, 7 + 3.5 + 3.85, 1e-9);
  EXPECT_NEAR(made->position().y, 1 + 0, 1e-9);
  made->close();
}

TEST_F(RoadDesignAssemblyTest, TheFirstAssemblyGoesBesideWhatTheDrawingHoldsNow) {
  WriteAssemblyFile("Pathora Lane-RHD-Metric.dwg");
  Add(new KvDbLine({-5, -5, 0}, {40, 20, 0}));
  // What the drawing last said of its extents is not where it reaches now.
  Drawing()->setExtmin({0, 0, 0});
  Drawing()->setExtmax({2, 2, 0});
  KvDbObjectId id;
  std::u16string name;
  ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"Pathora Lane", u"New", u"", nullptr, &id, &name), 1);
  landrix::LndcAssembly* made = OpenAssembly(id);
  // The line reaches (40, 20); the loaded frame's bottom centre (3.5, 0)
  // goes right of that by half its width 7 and a tenth.
  EXPECT_NEAR(made->position().x, 40 + 3.5 + 3.85, 1e-9);
  EXPECT_NEAR(made->position().y, 20 + 0, 1e-9);
  made->close();
}

TEST_F(RoadDesignAssemblyTest, TheProductsScrambledAssemblyFilesLoad) {
  const fs::path product =
      fs::path(PATHORA_EXAMPLE_ROOT) / "ProgramData" / "Brindel" / "Pathora 2019" / "Library" / "assemblies";
  fs::copy(product, folder_, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  const struct {
    const char16_t* block;
    int32_t driving;
    bool metric;
    double width;
  } cases[] = {
      {u"Pathora Lane", 2, true, 3.5},
      {u"Pathora Roundel", 1, false, 4.0 / 0.3048},
      {u"Pathora Cut Fill", 2, false, 6.0 / 0.3048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.block));
    const std::u16string wanted = std::u16string(c.block) + u" Copy";
    KvDbObjectId id;
    std::u16string name;
    ASSERT_EQ(ValidateAssemblyIsInDrawing(settings_, c.metric, c.driving, c.block, wanted, u"", nullptr, &id, &name),
              1);
    landrix::LndcAssembly* made = OpenAssembly(id);
    EXPECT_EQ(made->name(), wanted);
    EXPECT_NEAR(made->width(), c.width, 1e-9);
    made->close();
  }
}

TEST_F(RoadDesignAssemblyTest, NoFileInAnyFormLoadsNothing) {
  KvDbObjectId id;
  std::u16string name = u"left over";
  EXPECT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"Pathora Lane", u"New", u"", nullptr, &id, &name), -1);
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(Assemblies(), 0u);
  EXPECT_EQ(ValidateAssemblyIsInDrawing(settings_, true, 2, u"", u"New", u"", nullptr, &id, &name), -1);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

}  // namespace
