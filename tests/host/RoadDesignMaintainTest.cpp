// The maintain pass of a junction's controlled host objects, driven by a
// stand-in of the engine that hands synthetic records over: the polylines
// of markings with their line-design data, a roundabout's lines kept as
// road-design alignments, the counting of the steps, the erasing of what a
// pass no longer wants, and a pass that fails taken back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "RoadDesignFixture.h"
#include "Styles.h"
#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kvcm.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "lib_dwg.h"

namespace {

using extension_test::SlotDouble;
using road_design_test::RoadDesignTest;

// One synthetic control record: its kind and key, its line (x, y, bulge)
// and the marking's line-design values.
struct Record {
  int32_t Kind = kControlPolyline;
  int32_t UniqueID = 0, SubPartID = 0, SubPartCount = 0, UserData = 0;
  std::vector<std::array<double, 3>> Line;
  std::vector<double> Levels;  // the z of each vertex, 0 without
  bool Closed = false;
  std::u16string Parameters;
  int32_t Version = 0;
  int32_t Flags = 0;
  std::u16string Name;
  int32_t ContainerId = 0;
  std::array<double, 3> ArrowAt{};
  double ArrowRotation = 0, ArrowLength = 0, ArrowWidth = 0;
  // A sign's: its kind of part, and values of its description by position.
  int32_t SubPartKind = 0;
  std::vector<std::pair<size_t, double>> SignDoubles;
  std::vector<std::pair<size_t, int32_t>> SignInts;
};

// What the stand-in engine sends, and what it saw.
struct Engine {
  std::vector<Record> Records;
  std::vector<std::u16string> XData;  // each record's LineDesignXData after the real pass
  std::vector<int32_t> StepsDone;     // the progress after each record of the real pass
  int32_t TotalSteps = -1;            // the total the counting pass gave
  bool ThrowInRealPass = false;
  const char16_t* Problem = nullptr;  // reported by the real pass
};
Engine& TheEngine() {
  static Engine engine;
  return engine;
}

int32_t HandOver(CorvaldCadEntity* junction, int32_t mode, void* progress) {
  Engine& engine = TheEngine();
  auto* pass = static_cast<KovexMaintainedEntityData*>(progress);
  const bool counting = pass->Progress.First == 1;
  if (!counting) {
    engine.TotalSteps = pass->Progress.TotalSteps;
    engine.XData.clear();
    engine.StepsDone.clear();
  }
  for (const Record& r : engine.Records) {
    CADAlignmentControl c;
    std::memset(&c, 0, sizeof c);
    c.Kind = r.Kind;
    c.UniqueID = r.UniqueID;
    c.SubPartID = r.SubPartID;
    c.SubPartCount = r.SubPartCount;
    c.UserData = r.UserData;
    c.Name = r.Name.c_str();
    c.ContainerId = r.ContainerId;
    for (int32_t i = 0; i < 3; ++i) c.LaneTurnArrowLocation[i] = r.ArrowAt[i];
    c.LaneTurnArrowRotation = r.ArrowRotation;
    c.LaneTurnArrowLength = r.ArrowLength;
    c.LaneTurnArrowWidth = r.ArrowWidth;
    c.SubPartKind = r.SubPartKind;
    for (const auto& [at, value] : r.SignDoubles) std::memcpy(reinterpret_cast<uint8_t*>(&c) + at, &value, sizeof value);
    for (const auto& [at, value] : r.SignInts) std::memcpy(reinterpret_cast<uint8_t*>(&c) + at, &value, sizeof value);
    sPLine line;
    for (size_t i = 0; i < r.Line.size(); ++i)
      sPLine::Add(&line, r.Line[i][0], r.Line[i][1], i < r.Levels.size() ? r.Levels[i] : 0.0, r.Line[i][2]);
    line.Closed = r.Closed ? 1 : 0;
    if (!r.Line.empty()) c.Line = &line;
    c.LineDesignVersion = r.Version;
    c.LineDesignFlags = r.Flags;
    r.Parameters.copy(c.LineDesignParameters, r.Parameters.size());
    MaintainControlledSubEntity(junction, mode, progress, &c);
    sPLine::Drop(&line);
    if (!counting) {
      engine.XData.emplace_back(c.LineDesignXData);
      engine.StepsDone.push_back(pass->Progress.StepsDone);
    }
  }
  if (!counting && engine.Problem) {
    pass->ErrorType = 1;
    CopyTosChar("RoadDesignMaintainTest", __LINE__, &pass->ErrorText, engine.Problem);
  }
  if (!counting && engine.ThrowInRealPass) throw std::runtime_error("the engine failed");
  return 1;
}

// Message boxes shown, by text id.
std::vector<int32_t>& Boxes() {
  static std::vector<int32_t> boxes;
  return boxes;
}
int32_t BoxDouble(WindowHandle, int32_t textId, int32_t, int32_t, const char16_t*, const char16_t*) {
  Boxes().push_back(textId);
  return 1;
}

// Counts the changes of the objects it is attached to, and leaves them
// when it goes.
class ChangeCounter : public KvDbObjectReactor {
 public:
  ~ChangeCounter() override {
    for (const KvDbObjectId& id : watched_) {
      KvDbObject* object = nullptr;
      if (kvdbOpenObject(object, id, Kv::kForRead, true) != Kv::eOk) continue;
      object->removeReactor(this);
      object->close();
    }
  }
  void Watch(const KvDbObjectId& id) {
    KvDbObject* object = nullptr;
    ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
    object->addReactor(this);
    object->close();
    watched_.push_back(id);
  }
  void openedForModify(const KvDbObject*) override { ++changes; }
  void modified(const KvDbObject*) override { ++changes; }
  int32_t changes = 0;

 private:
  std::vector<KvDbObjectId> watched_;
};

// A roundabout of the road-design drawing, saved once (so that it has its
// host object), whose engine is the stand-in above.
class MaintainPassTest : public RoadDesignTest {
 protected:
  void SetUp() override {
    RoadDesignTest::SetUp();
    TheEngine() = Engine{};
    Boxes().clear();
    ASSERT_EQ(CreateJunction(0, settings_, &junction_, kJunctionKindRoundabout, nullptr), 1);
    ASSERT_EQ(SaveCorvaldCadEntityToDrawing(junction_), 1);
    ASSERT_FALSE(IdOfIdentifier(&junction_->HostData.OwningEntityId).isNull());
  }

  // A pass as the editor runs it.
  int32_t Pass() { return MaintainControlledEntities(junction_, 1); }

  // The maintained link of the key, null when none.
  ControlEntity* Link(int32_t userData, int32_t uniqueId, int32_t subPartId = 0, int32_t subPartCount = 0) const {
    for (void* at = junction_->HostData.ControlEntities.Head; at; at = HeaderOf(at)->Next) {
      auto* link = static_cast<ControlEntity*>(at);
      if (link->Data == userData && link->ObjectType == uniqueId && link->ObjectID == subPartId &&
          link->ObjectIndex == subPartCount)
        return link;
    }
    return nullptr;
  }
  int32_t Links() const {
    int32_t n = 0;
    for (void* at = junction_->HostData.ControlEntities.Head; at; at = HeaderOf(at)->Next) ++n;
    return n;
  }
  KvDbObjectId LinkedId(int32_t userData, int32_t uniqueId) const {
    const ControlEntity* link = Link(userData, uniqueId);
    return link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  }
  int32_t ModelSpaceEntities() const {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    int32_t n = 0;
    for (const KvDbObjectId& id : model->entityIds()) {
      KvDbObject* object = nullptr;
      if (kvdbOpenObject(object, id, Kv::kForRead) == Kv::eOk) {
        ++n;
        object->close();
      }
    }
    model->close();
    return n;
  }
  static bool Opens(const KvDbObjectId& id) {
    KvDbObject* object = nullptr;
    if (id.isNull() || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return false;
    object->close();
    return true;
  }
  // The line-design texts attached to an object.
  static std::vector<std::u16string> LineDesignData(const KvDbObjectId& id) {
    KvDbObject* object = nullptr;
    EXPECT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
    std::vector<std::u16string> texts;
    bool ours = false;
    if (object && object->keptGroups())
      for (const auto& item : object->keptGroups()->extendedData) {
        const auto* text = std::get_if<std::u16string>(&item.value);
        if (item.code == 1001) ours = text && *text == u"TLPS";
        else if (ours && item.code == 1000 && text) texts.push_back(*text);
      }
    if (object) object->close();
    return texts;
  }

  CorvaldCadEntity* junction_ = nullptr;
  SlotDouble engine_{slot::MaintainJunctionContolledEntities, HandOver};
  SlotDouble box_{slot::DisplayMsgBox, BoxDouble};
};

Record Marking(int32_t id, std::u16string parameters, int32_t version = 0, int32_t flags = 0, bool closed = false) {
  Record r;
  r.UniqueID = id;
  r.UserData = 1;
  r.Line = {{0, 0, 0}, {10, 0, 0.5}, {20, 5, 0}};
  r.Closed = closed;
  r.Parameters = std::move(parameters);
  r.Version = version;
  r.Flags = flags;
  return r;
}

TEST_F(MaintainPassTest, SavingAJunctionDrawsItsMarkingsWithTheirLineDesignData) {
  using Texts = std::vector<std::u16string>;
  const struct {
    const char* Name;
    Record In;
    Texts Expected;
  } cases[] = {
      {"width and gap", Marking(11, u"[W=0.15][G=0.6]Edge"), {u"$Simple$Edge$Tp$0.000010$0.999990$0.150$0.600"}},
      {"the default width", Marking(12, u"Edge"), {u"$Simple$Edge$Tp$0.000010$0.999990$0.075"}},
      {"both sides", Marking(13, u"Edge", 0, 1), {u"$Simple$Edge$Bt$0.000010$0.999990$0.075"}},
      {"an end shape", Marking(14, u"[E=2]Edge"), {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$L"}},
      {"not controlled", Marking(15, u"[CTRL=0]Edge"), {u"$Simple$Edge$Tp$0.000010$0.999990$0.075$F"}},
      {"an old version", Marking(16, u"Edge", 1002),
       {u"$Edge$Tp$0.000010$0.075", u"$Edge$Tp$0.999990$0.075"}},
      {"a closed line", Marking(17, u"Edge", 0, 0, true), {}},
  };
  for (const auto& c : cases) TheEngine().Records.push_back(c.In);
  // The junction's host object is there: saving it again runs the pass.
  ASSERT_EQ(SaveCorvaldCadEntityToDrawing(junction_), 1);
  ASSERT_EQ(TheEngine().XData.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.Name);
    const KvDbObjectId id = LinkedId(1, c.In.UniqueID);
    ASSERT_TRUE(Opens(id));
    EXPECT_EQ(LineDesignData(id), c.Expected);
    EXPECT_EQ(TheEngine().XData[i], c.Expected.empty() ? u"" : c.Expected.front());
    KvDbPolyline* polyline = nullptr;
    ASSERT_EQ(kvdbOpenObject(polyline, id, Kv::kForRead), Kv::eOk);
    ASSERT_EQ(polyline->numVerts(), 3u);
    EXPECT_EQ(polyline->isClosed(), c.In.Closed);
    KvGePoint2d point;
    double bulge = 0;
    polyline->getPointAt(2, point);
    polyline->getBulgeAt(1, bulge);
    EXPECT_EQ(point.x, 20);
    EXPECT_EQ(point.y, 5);
    EXPECT_EQ(bulge, 0.5);
    polyline->close();
    const ControlEntity* link = Link(1, c.In.UniqueID);
    EXPECT_EQ(link->Flags, 13);
    EXPECT_EQ(link->Unconfirmed, 0);
  }
  // The application is registered with the drawing.
  KvDbRegAppTable* applications = nullptr;
  ASSERT_EQ(Drawing()->getRegAppTable(applications, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(applications->has(u"TLPS"));
  applications->close();
}

TEST_F(MaintainPassTest, ANewMarkingGoesOnItsStyleLayerMadeFitForTheHost) {
  StyleAttrib* component = GetReportStyleAttrib(nullptr, junction_, kLayerRulePolylines);
  ASSERT_NE(component, nullptr);
  const struct {
    const char* Name;
    const char16_t* StyleLayer;
    bool Shown;
    const char16_t* Layer;
  } cases[] = {
      {"removed characters", u"A/B:C", true, u"ABC"},
      {"a hidden component", u"Hidden<Marks>", false, u"HiddenMarks"},
      {"nothing left", u"?*|", true, u"0"},
  };
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CopyTosChar("RoadDesignMaintainTest", __LINE__, &component->LayerName, c.StyleLayer);
    component->Flags = static_cast<int16_t>(c.Shown ? component->Flags | 0x1 : component->Flags & ~0x1);
    component->AttribFlags = static_cast<int16_t>(component->AttribFlags & ~kAttribFlagsColour);
    component->RGB = 0x0000FF;  // red
    TheEngine().Records = {Marking(id, u"Edge")};
    ASSERT_EQ(Pass(), 1);
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, LinkedId(1, id++), Kv::kForRead), Kv::eOk);
    KvDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(kvdbOpenObject(layer, entity->layerId(), Kv::kForRead), Kv::eOk);
    entity->close();
    EXPECT_EQ(layer->getName(), c.Layer);
    if (std::u16string(c.Layer) != u"0") {
      EXPECT_EQ(layer->isOff(), !c.Shown);
      EXPECT_EQ(layer->isFrozen(), !c.Shown);
      const KvCmRgb rgb = kvcmRgb(layer->color());
      EXPECT_EQ(rgb.red, 255);
      EXPECT_EQ(rgb.blue, 0);
    }
    layer->close();
  }
}

// A component the style does not know puts a new object on the junction's
// own layer; without that layer there is none.
TEST_F(MaintainPassTest, WithoutAStyleLayerANewObjectTakesTheJunctionsLayer) {
  KvDbObjectId owningLayer;
  std::u16string owningName;
  {
    KvDbEntity* owner = nullptr;
    ASSERT_EQ(kvdbOpenObject(owner, IdOfIdentifier(&junction_->HostData.OwningEntityId), Kv::kForRead), Kv::eOk);
    owningLayer = owner->layerId();
    owner->close();
    KvDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(kvdbOpenObject(layer, owningLayer, Kv::kForRead), Kv::eOk);
    owningName = layer->getName();
    layer->close();
  }
  constexpr int32_t kUnknownComponent = 999;
  KvDbObjectId layerId;
  std::u16string name = u"left over";
  ASSERT_EQ(GetNewControlledEntityLayer(junction_, Drawing(), owningLayer, kUnknownComponent, &layerId, &name), 1);
  EXPECT_EQ(layerId, owningLayer);
  EXPECT_EQ(name, owningName);
  EXPECT_EQ(GetNewControlledEntityLayer(junction_, Drawing(), KvDbObjectId{}, kUnknownComponent, &layerId, &name),
            -1);
  EXPECT_EQ(GetNewControlledEntityLayer(junction_, nullptr, owningLayer, kLayerRulePolylines, &layerId, &name), -1);
}

TEST_F(MaintainPassTest, TheCountingPassTotalsTheSteps) {
  Record longLine = Marking(3, u"Edge");
  longLine.Line = {{0, 0, 0}, {2600 * CorvaldCadEntity::_1m(junction_), 0, 0}};
  Record single = Marking(4, u"Edge");
  single.Line = {{0, 0, 0}};
  Record sign;
  sign.Kind = kControlSignContainer;
  Record surface = Marking(5, u"");
  surface.Kind = kControlAlignedPolyline;
  surface.Line = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
  const struct {
    const char* Name;
    Record In;
    int32_t Steps;
  } cases[] = {
      {"a marking: its vertices", Marking(1, u"Edge"), 3},
      {"a line of another kind: ten per vertex", surface, 40},
      {"no line: two", sign, 2},
      {"a line over 2.5 km: none", longLine, 0},
      {"a single vertex: none", single, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TheEngine().Records = {c.In};
    ASSERT_EQ(Pass(), 1);
    EXPECT_EQ(TheEngine().TotalSteps, c.Steps);
  }
  // The lines skipped in both passes made nothing.
  EXPECT_EQ(Link(1, 3), nullptr);
  EXPECT_EQ(Link(1, 4), nullptr);
}

TEST_F(MaintainPassTest, AnUnchangedPassWritesNothingAndALeftOutRecordIsErased) {
  TheEngine().Records = {Marking(1, u"Edge"), Marking(2, u"Centre")};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId first = LinkedId(1, 1), second = LinkedId(1, 2);
  ASSERT_TRUE(Opens(first));
  ASSERT_TRUE(Opens(second));
  const int32_t entities = ModelSpaceEntities();
  const int32_t links = Links();
  ChangeCounter counter;
  counter.Watch(first);
  counter.Watch(second);
  // The same again, and moves under 1 mm and bulges within the angle error.
  const double mm = CorvaldCadEntity::_1mm(junction_);
  ASSERT_EQ(Pass(), 1);
  TheEngine().Records[0].Line[1] = {10 + 0.9 * mm, -0.9 * mm, 0.5 + 0.0017};
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
  EXPECT_EQ(ModelSpaceEntities(), entities);
  EXPECT_EQ(Links(), links);
  // A move of more is written into the same polyline.
  TheEngine().Records[0].Line[1] = {10 + 2 * mm, 0, 0.5};
  ASSERT_EQ(Pass(), 1);
  EXPECT_GT(counter.changes, 0);
  EXPECT_EQ(LinkedId(1, 1), first);
  KvDbPolyline* polyline = nullptr;
  ASSERT_EQ(kvdbOpenObject(polyline, first, Kv::kForRead), Kv::eOk);
  KvGePoint2d point;
  polyline->getPointAt(1, point);
  EXPECT_DOUBLE_EQ(point.x, 10 + 2 * mm);
  polyline->close();
  // The second record left out: its polyline is erased and its link freed.
  TheEngine().Records.pop_back();
  ASSERT_EQ(Pass(), 1);
  EXPECT_FALSE(Opens(second));
  EXPECT_EQ(Link(1, 2), nullptr);
  EXPECT_EQ(Links(), links - 1);
  EXPECT_TRUE(Opens(first));
  EXPECT_TRUE(Boxes().empty());
}

// A record whose line grew over 2.5 km is left out of the real pass as of
// the counting one: nothing confirms the polyline an earlier pass made, so
// it is erased at the end like any object no record asked for. Another
// record of the same pass keeps its own.
TEST_F(MaintainPassTest, ALineThatGrewTooLongIsIgnoredAndItsObjectErased) {
  TheEngine().Records = {Marking(1, u"Edge"), Marking(2, u"Edge")};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedId(1, 1), other = LinkedId(1, 2);
  ASSERT_TRUE(Opens(id));
  ASSERT_TRUE(Opens(other));
  const int32_t links = Links();
  TheEngine().Records[0].Line.back() = {2600 * CorvaldCadEntity::_1m(junction_), 0, 0};
  ASSERT_EQ(Pass(), 1);
  EXPECT_FALSE(Opens(id));
  EXPECT_EQ(Link(1, 1), nullptr);
  EXPECT_EQ(Links(), links - 1);
  EXPECT_TRUE(Opens(other));
  // Its length within bounds again, the record gets a new polyline.
  TheEngine().Records[0].Line.back() = {20, 5, 0};
  ASSERT_EQ(Pass(), 1);
  EXPECT_TRUE(Opens(LinkedId(1, 1)));
  EXPECT_NE(LinkedId(1, 1), id);
}

TEST_F(MaintainPassTest, AnObjectThatCannotBeErasedKeepsItsLinkAndIsReportedOnce) {
  TheEngine().Records = {Marking(1, u"Edge")};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedId(1, 1);
  ASSERT_TRUE(Opens(id));
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
  const KvDbObjectId layerId = entity->layerId();
  entity->close();
  const auto lock = [&](bool locked) {
    KvDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(kvdbOpenObject(layer, layerId, Kv::kForWrite), Kv::eOk);
    layer->setIsLocked(locked);
    layer->close();
  };
  lock(true);
  TheEngine().Records.clear();
  ASSERT_EQ(Pass(), 1);
  ASSERT_EQ(Pass(), 1);
  EXPECT_TRUE(Opens(id));
  ASSERT_NE(Link(1, 1), nullptr);
  EXPECT_EQ(Boxes(), std::vector<int32_t>{1084});
  // Unlocked, the next pass erases it; without a user to see messages the
  // erase still happens.
  lock(false);
  Settings->ConsoleHost = 1;
  const int32_t result = Pass();
  Settings->ConsoleHost = 0;
  ASSERT_EQ(result, 1);
  EXPECT_FALSE(Opens(id));
  EXPECT_EQ(Link(1, 1), nullptr);
  EXPECT_EQ(Boxes(), std::vector<int32_t>{1084});
}

TEST_F(MaintainPassTest, AProblemOfTheEngineIsShownUnlessThePassIsQuiet) {
  TheEngine().Problem = u"The arms overlap";
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(Boxes(), std::vector<int32_t>{1085});
  junction_->HostData.QuietMaintain = 1;
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(Boxes(), std::vector<int32_t>{1085});
  // Quiet holds for one pass.
  EXPECT_EQ(junction_->HostData.QuietMaintain, 0);
}

// Started with the "-pl" switch or as the console, the host has no user to
// see either message; what no record asked for is erased all the same.
TEST_F(MaintainPassTest, WithoutAUserNeitherMessageIsShownButTheSweepRuns) {
  const struct {
    const char* Name;
    int32_t GlobalVariables::*Switch;
  } cases[] = {{"-pl switch", &GlobalVariables::CommandLinePLSwitch}, {"console", &GlobalVariables::ConsoleHost}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TheEngine() = Engine{};
    TheEngine().Records = {Marking(1, u"Edge")};
    ASSERT_EQ(Pass(), 1);
    const KvDbObjectId id = LinkedId(1, 1);
    ASSERT_TRUE(Opens(id));
    KvDbObjectId layerId;
    {
      KvDbEntity* entity = nullptr;
      ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
      layerId = entity->layerId();
      entity->close();
    }
    const auto lock = [&](bool locked) {
      KvDbLayerTableRecord* layer = nullptr;
      ASSERT_EQ(kvdbOpenObject(layer, layerId, Kv::kForWrite), Kv::eOk);
      layer->setIsLocked(locked);
      layer->close();
    };
    lock(true);
    const int32_t saved = Settings->*c.Switch;
    Settings->*c.Switch = 1;
    TheEngine().Records.clear();
    TheEngine().Problem = u"The arms overlap";
    const int32_t locked = Pass();
    lock(false);
    const int32_t unlocked = Pass();
    Settings->*c.Switch = saved;
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(unlocked, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Opens(id));
    EXPECT_EQ(Link(1, 1), nullptr);
  }
}

TEST_F(MaintainPassTest, AFailedPassLeavesTheDrawingAsItWas) {
  TheEngine().Records = {Marking(1, u"Edge")};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedId(1, 1);
  const int32_t entities = ModelSpaceEntities();
  TheEngine().Records = {Marking(2, u"Edge")};
  TheEngine().Records[0].Line[0] = {5, 5, 0};
  TheEngine().ThrowInRealPass = true;
  EXPECT_EQ(Pass(), -1);
  EXPECT_EQ(ModelSpaceEntities(), entities);
  EXPECT_TRUE(Opens(id));
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
  EXPECT_EQ(junction_->HostData.MaintainInProgress, 0);
  // The next pass that runs through puts things right.
  TheEngine().ThrowInRealPass = false;
  ASSERT_EQ(Pass(), 1);
  EXPECT_FALSE(Opens(id));
  EXPECT_TRUE(Opens(LinkedId(1, 2)));
}

TEST_F(MaintainPassTest, TheSwitchesOfAPass) {
  const struct {
    const char* Name;
    void (*Set)(HostInterfaceData&);
    int32_t Result;
    bool Made;
  } cases[] = {
      {"plain", [](HostInterfaceData&) {}, 1, true},
      {"skip next", [](HostInterfaceData& h) { h.SkipNextMaintain = 1; }, 1, false},
      {"suspended", [](HostInterfaceData& h) { h.LinkedFlags |= kLinkedFlagMaintenanceSuspended; }, 1, false},
      {"forced while suspended",
       [](HostInterfaceData& h) {
         h.LinkedFlags |= kLinkedFlagMaintenanceSuspended;
         h.SkipNextMaintain = 1;
         h.ForceMaintain = 1;
       },
       1, true},
      {"already in a pass", [](HostInterfaceData& h) { h.MaintainInProgress = 1; }, -1, false},
  };
  TheEngine().Records = {Marking(1, u"Edge")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HostInterfaceData& host = junction_->HostData;
    c.Set(host);
    host.NeedsMaintenance = 1;
    EXPECT_EQ(Pass(), c.Result);
    EXPECT_EQ(Opens(LinkedId(1, 1)), c.Made);
    EXPECT_EQ(host.SkipNextMaintain, 0);
    EXPECT_EQ(host.ForceMaintain, 0);
    // Reset for the next case: the polyline goes with its record.
    host.LinkedFlags &= ~kLinkedFlagMaintenanceSuspended;
    host.MaintainInProgress = 0;
    TheEngine().Records.clear();
    ASSERT_EQ(Pass(), 1);
    TheEngine().Records = {Marking(1, u"Edge")};
  }
  EXPECT_EQ(MaintainControlledEntities(junction_, 0), -1);
}

TEST_F(MaintainPassTest, APathsOwnLinksAreNeverSwept) {
  // A path that follows a host object links it as a controlling object; no
  // pass ever confirms such a link, and the object is the user's.
  auto* line = new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{10, 0, 0});
  const KvDbObjectId lineId = Add(line);
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  auto* record = reinterpret_cast<CorvaldCadEntity*>(path);
  CADObjectIdentifier identifier{};
  SetIdentifier(&identifier, lineId, 0);
  ASSERT_GT(GetControllingObjectIDFromCADObjectID(record, &identifier), 0);
  EXPECT_EQ(MaintainControlledEntities(record, 1), 1);
  EXPECT_TRUE(Opens(lineId));
  EXPECT_NE(record->HostData.ControlEntities.Head, nullptr);
}

// A new link takes the next index after the largest, flags 13 (29 when it
// may be deleted unconfirmed) and its key; a given link is confirmed and
// takes the new object.
TEST_F(MaintainPassTest, ALinkIsMadeWithTheNextIndexOrConfirmedWhenGiven) {
  const KvDbObjectId first = Add(new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{1, 0, 0}));
  const KvDbObjectId second = Add(new KvDbLine(KvGePoint3d{0, 1, 0}, KvGePoint3d{1, 1, 0}));
  ControlEntity* a = nullptr;
  ASSERT_EQ(UpdateNamedControlEntity(junction_, 3, 700, 11, 4, &a, first, false), 1);
  ASSERT_NE(a, nullptr);
  a->ID = 30000;
  const int32_t links = Links();
  ControlEntity* b = nullptr;
  ASSERT_EQ(UpdateNamedControlEntity(junction_, 2, 701, 12, 5, &b, second, true), 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Links(), links + 1);
  EXPECT_EQ(b->ID, 30001);
  const struct {
    const char* Name;
    const ControlEntity* Link;
    int16_t Flags;
    int16_t UniqueID;
    int32_t SubPartID, SubPartCount, UserData;
    KvDbObjectId Object;
  } cases[] = {{"kept when unconfirmed", a, 13, 700, 11, 4, 3, first},
               {"deleted when unconfirmed", b, 29, 701, 12, 5, 2, second}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Link->Flags, c.Flags);
    EXPECT_EQ(c.Link->ObjectType, c.UniqueID);
    EXPECT_EQ(c.Link->ObjectID, c.SubPartID);
    EXPECT_EQ(c.Link->ObjectIndex, c.SubPartCount);
    EXPECT_EQ(c.Link->Data, c.UserData);
    EXPECT_EQ(c.Link->Unconfirmed, 0);
    EXPECT_EQ(IdOfIdentifier(&c.Link->CADObjectID), c.Object);
  }
  // Given, the link is confirmed and takes the object; no link is added and
  // its flags stay.
  b->Unconfirmed = 1;
  ControlEntity* given = b;
  ASSERT_EQ(UpdateNamedControlEntity(junction_, 9, 9, 9, 9, &given, first, false), 1);
  EXPECT_EQ(given, b);
  EXPECT_EQ(Links(), links + 1);
  EXPECT_EQ(b->Unconfirmed, 0);
  EXPECT_EQ(b->Flags, 29);
  EXPECT_EQ(b->ObjectType, 701);
  EXPECT_EQ(IdOfIdentifier(&b->CADObjectID), first);
}

// A link is found by its whole key, the unique id compared in 16 bits, when
// it is linked and maintained; one whose object is gone is found with the
// null id.
TEST_F(MaintainPassTest, ALinkIsFoundByItsKeyWhenLinkedAndMaintained) {
  const KvDbObjectId line = Add(new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{1, 0, 0}));
  ControlEntity* link = nullptr;
  ASSERT_EQ(UpdateNamedControlEntity(junction_, 3, 700, 11, 4, &link, line, false), 1);
  const struct {
    const char* Name;
    int16_t Flags;
    int32_t UserData, UniqueID, SubPartID, SubPartCount;
    bool Found;
  } cases[] = {
      {"the key", 13, 3, 700, 11, 4, true},
      {"the unique id in 16 bits", 13, 3, 700 + 65536, 11, 4, true},
      {"linked and 0x4", 0x5, 3, 700, 11, 4, true},
      {"linked and 0x8", 0x9, 3, 700, 11, 4, true},
      {"made by a block handler only", 0x3, 3, 700, 11, 4, false},
      {"maintained, not linked", 0xC, 3, 700, 11, 4, false},
      {"another user data", 13, 4, 700, 11, 4, false},
      {"another unique id", 13, 3, 701, 11, 4, false},
      {"another sub part", 13, 3, 700, 12, 4, false},
      {"another count", 13, 3, 700, 11, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    link->Flags = c.Flags;
    KvDbObjectId found = line;
    EXPECT_EQ(FindControlEntity(junction_, c.UserData, c.UniqueID, c.SubPartID, c.SubPartCount, &found) == link,
              c.Found);
    EXPECT_EQ(found, c.Found ? line : KvDbObjectId{});
  }
  link->Flags = 13;
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, line, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(entity->erase(), Kv::eOk);
  entity->close();
  KvDbObjectId found = line;
  EXPECT_EQ(FindControlEntity(junction_, 3, 700, 11, 4, &found), link);
  EXPECT_TRUE(found.isNull());
}

// ---------------------------------------------------------------------------
// Lane turn arrows

class LaneArrowTest : public MaintainPassTest {
 protected:
  // A block definition of the drawing whose plan extents are w x h.
  void DefineBlock(const std::u16string& name, double w, double h) {
    KvDbBlockTable* table = nullptr;
    ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForWrite), Kv::eOk);
    auto* block = new KvDbBlockTableRecord();
    ASSERT_EQ(block->setName(name), Kv::eOk);
    KvDbObjectId id;
    ASSERT_EQ(table->add(id, block), Kv::eOk);
    auto* outline = new KvDbPolyline();
    outline->addVertexAt(0, {-w / 2, 0});
    outline->addVertexAt(1, {w / 2, 0});
    outline->addVertexAt(2, {0, h});
    outline->setClosed(true);
    ASSERT_EQ(block->appendKvDbEntity(outline), Kv::eOk);
    outline->close();
    block->close();
    table->close();
  }
  static Record Arrow(int32_t lane, double degrees, const char16_t* block = u"Arrow") {
    Record r;
    r.Kind = kControlLaneTurnArrow;
    r.ContainerId = 5000;
    r.UniqueID = 5000;
    r.SubPartID = lane;
    r.UserData = 2;
    r.Name = block;
    r.ArrowAt = {10.0 * lane, 5, 0};
    r.ArrowRotation = degrees * std::numbers::pi / 180;
    r.ArrowLength = 3;
    r.ArrowWidth = 1;
    return r;
  }
  KvDbObjectId ArrowId(int32_t lane) const {
    const ControlEntity* link = Link(2, 5000, lane);
    return link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  }
};

TEST_F(LaneArrowTest, ArrowsAreScaledTurnedAndLeftAloneOnceInStep) {
  DefineBlock(u"Arrow", 2, 6);
  const double degrees[] = {0, 30, 45, 90, 135, 200};
  for (int32_t lane = 0; lane < 6; ++lane) TheEngine().Records.push_back(Arrow(lane, degrees[lane]));
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId junction = IdOfIdentifier(&junction_->HostData.OwningEntityId);
  ChangeCounter counter;
  for (int32_t lane = 0; lane < 6; ++lane) {
    SCOPED_TRACE(degrees[lane]);
    const KvDbObjectId id = ArrowId(lane);
    KvDbBlockReference* reference = nullptr;
    ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
    EXPECT_NEAR(reference->scaleFactors().x, 0.5, 1e-12);
    EXPECT_NEAR(reference->scaleFactors().y, 0.5, 1e-12);
    EXPECT_EQ(reference->scaleFactors().z, 1);
    EXPECT_DOUBLE_EQ(reference->rotation(), degrees[lane] * std::numbers::pi / 180);
    EXPECT_EQ(reference->position().x, 10.0 * lane);
    EXPECT_TRUE(reference->hasPersistentReactor(junction));
    reference->close();
    const ControlEntity* link = Link(2, 5000, lane);
    EXPECT_NE(link->Flags & 0x2, 0);
    EXPECT_EQ(link->Moved, 1);
    counter.Watch(id);
  }
  // The same records again: not one arrow is touched, whatever its turn.
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
  for (int32_t lane = 0; lane < 6; ++lane) EXPECT_TRUE(Opens(ArrowId(lane)));
}

TEST_F(LaneArrowTest, AnArrowOfAnotherBlockIsReplacedAndAForeignRecordRefused) {
  DefineBlock(u"Arrow", 2, 6);
  DefineBlock(u"ArrowLeft", 4, 6);
  TheEngine().Records = {Arrow(0, 0)};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId first = ArrowId(0);
  ASSERT_TRUE(Opens(first));
  TheEngine().Records = {Arrow(0, 0, u"ArrowLeft")};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId second = ArrowId(0);
  EXPECT_FALSE(Opens(first));
  KvDbBlockReference* reference = nullptr;
  ASSERT_EQ(kvdbOpenObject(reference, second, Kv::kForRead), Kv::eOk);
  EXPECT_NEAR(reference->scaleFactors().x, 0.25, 1e-12);
  reference->close();
  // A record that is no lane arrow makes nothing and takes no step.
  Record foreign = Arrow(1, 0);
  foreign.ContainerId = 4000;
  TheEngine().Records = {Arrow(0, 0, u"ArrowLeft"), foreign};
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(Link(2, 5000, 1), nullptr);
  ASSERT_EQ(TheEngine().StepsDone.size(), 2u);
  EXPECT_EQ(TheEngine().StepsDone[1], TheEngine().StepsDone[0]);
}

// ---------------------------------------------------------------------------
// Signs: a container per location, the faces and posts in it

class SignTest : public LaneArrowTest {
 protected:
  static constexpr int32_t kLocation = 4001;
  static constexpr double kFaceTurn = 0.4, kFaceLevel = 2.0;

  static Record Container(int32_t stage, double x = 6) {
    Record r;
    r.Kind = kControlSignContainer;
    r.UniqueID = r.ContainerId = kLocation;
    r.SubPartID = r.SubPartKind = stage;
    r.UserData = 1;
    r.SignDoubles = {{cad_sign::kAtDatum, 5},        {cad_sign::kAtDatum + 8, 5},
                     {cad_sign::kAtLocation, x},     {cad_sign::kAtLocation + 8, 5},
                     {cad_sign::kAtLocation + 16, 0.25}, {cad_sign::kAtBlockRotation, 0.3}};
    return r;
  }
  // A face 0.6 high (3D) or `width` x `height` (fly-out) centred at (x, y)
  // of the container.
  static Record Face(int32_t stage, int32_t id, const char16_t* name, int32_t shape, double x, double y,
                     double width = 0.6, double height = 0.6) {
    Record r;
    r.Kind = kControlSignBlock;
    r.UniqueID = id;
    r.ContainerId = kLocation;
    r.SubPartID = stage == 10 ? 50 : 0;
    r.SubPartKind = stage;
    r.UserData = 1;
    r.Name = name;
    r.SignDoubles = {{cad_sign::kAtSignHeight, height}, {cad_sign::kAtSignWidth, width},
                     {cad_sign::kAtPlateInFrame, x},    {cad_sign::kAtPlateInFrame + 8, y},
                     {cad_sign::kAtPlateDirection, kFaceTurn}, {cad_sign::kAtMountHeight, kFaceLevel}};
    r.SignInts = {{cad_sign::kAtShape, shape}, {cad_sign::kAtSignColour, 0x0000FF}};
    return r;
  }
  static Record Post(int32_t number, double height, double radius) {
    Record r;
    r.Kind = kControlSignPost;
    r.UniqueID = r.ContainerId = kLocation;
    r.SubPartID = number;
    r.SubPartKind = 10;
    r.UserData = 1;
    r.SignDoubles = {{cad_sign::kAtPostHeight, height}, {cad_sign::kAtPostRadius, radius},
                     {cad_sign::kAtPostRowOffset, -0.3}};
    r.SignInts = {{cad_sign::kAtPostColour, 0x3080FF}};
    return r;
  }
  KvDbObjectId LinkedTo(int32_t uniqueId, int32_t subPartId) const {
    const ControlEntity* link = Link(1, uniqueId, subPartId);
    return link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  }
  // The block definition of the container of a stage.
  KvDbObjectId ContainerBlock(int32_t stage) const {
    KvDbBlockReference* reference = nullptr;
    if (kvdbOpenObject(reference, LinkedTo(kLocation, stage), Kv::kForRead) != Kv::eOk) return {};
    const KvDbObjectId block = reference->blockTableRecord();
    reference->close();
    return block;
  }
  static KvDbObjectId OwnerOf(const KvDbObjectId& id) {
    KvDbObject* object = nullptr;
    if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return {};
    const KvDbObjectId owner = object->ownerId();
    object->close();
    return owner;
  }
  // A block of one line from (-w/2, 0, 0) to (w/2, 0, h): a sign drawn in
  // 3D.
  void DefineStandingBlock(const std::u16string& name, double w, double h) {
    KvDbBlockTable* table = nullptr;
    ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForWrite), Kv::eOk);
    auto* block = new KvDbBlockTableRecord();
    ASSERT_EQ(block->setName(name), Kv::eOk);
    KvDbObjectId id;
    ASSERT_EQ(table->add(id, block), Kv::eOk);
    auto* line = new KvDbLine({-w / 2, 0, 0}, {w / 2, 0, h});
    ASSERT_EQ(block->appendKvDbEntity(line), Kv::eOk);
    line->close();
    block->close();
    table->close();
  }
  // The surface of `id` made the plane z = base + sx x + sy y over
  // (0,0)-(10,10), as an edit of it does.
  static void SetPlane(const KvDbObjectId& id, double base, double sx, double sy) {
    landrix::LndcSurface* surface = nullptr;
    ASSERT_EQ(kvdbOpenObject(surface, id, Kv::kForWrite), Kv::eOk);
    auto z = [&](double x, double y) { return base + sx * x + sy * y; };
    EXPECT_EQ(surface->setTin({{0, 0, z(0, 0)}, {10, 0, z(10, 0)}, {10, 10, z(10, 10)}, {0, 10, z(0, 10)}},
                              {{0, 1, 2}, {0, 2, 3}}),
              Kv::eOk);
    surface->close();
  }
  static double HeightOf(const KvDbObjectId& id) {
    KvDbBlockReference* reference = nullptr;
    EXPECT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
    if (!reference) return -1;
    const double z = reference->position().z;
    reference->close();
    return z;
  }
  static void ExtentsOf(const KvDbObjectId& id, KvGePoint3d* low, KvGePoint3d* high) {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    EXPECT_TRUE(kovex::EntityGeomExtents(*entity, low, high));
    entity->close();
  }
};

TEST_F(SignTest, AContainerStandsOnTheGroundAtItsLocationAndFollowsIt) {
  // The junction's own surface is the ground its signs stand on.
  const KvDbObjectId ground = AddSquareSurface(u"Ground");
  SetIdentifier(&junction_->HostData.SurfaceCADObjectID, ground, 2000);
  TheEngine().Records = {Container(10)};
  ASSERT_EQ(Pass(), 1);
  const ControlEntity* link = Link(1, kLocation, 10);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Flags & 0x22, 0x22);
  EXPECT_EQ(link->ElevationDatumPoint.x, 5);
  EXPECT_EQ(link->ElevationDatumPoint.y, 5);
  const KvDbObjectId id = LinkedTo(kLocation, 10);
  const KvDbObjectId junction = IdOfIdentifier(&junction_->HostData.OwningEntityId);
  {
    KvDbBlockReference* reference = nullptr;
    ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
    // The ground at (5, 5) is 2.5; the container stands 0.25 above it.
    EXPECT_EQ(reference->position().x, 6);
    EXPECT_EQ(reference->position().y, 5);
    EXPECT_NEAR(reference->position().z, 2.75, 1e-9);
    EXPECT_EQ(reference->rotation(), 0.3);
    EXPECT_TRUE(reference->hasPersistentReactor(junction));
    KvDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(kvdbOpenObject(block, reference->blockTableRecord(), Kv::kForRead), Kv::eOk);
    EXPECT_TRUE(block->isAnonymous());
    block->close();
    reference->close();
  }
  // The same record again leaves it alone; a moved location moves it.
  ChangeCounter counter;
  counter.Watch(id);
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
  TheEngine().Records = {Container(10, 7)};
  ASSERT_EQ(Pass(), 1);
  ASSERT_EQ(LinkedTo(kLocation, 10), id);
  KvDbBlockReference* reference = nullptr;
  ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(reference->position().x, 7);
  reference->close();
}

// The design surface is the plane z = 1 + 0.1 x + 0.2 y, 2.5 under the
// location (5, 5); the existing ground lies flat at 7.0 there. The container
// stands 0.25 above the design surface: 2.75.
TEST_F(SignTest, AContainerStandsOnTheDesignSurfaceAndFollowsItsChanges) {
  const KvDbObjectId design = AddSquareSurface(u"Design");
  const KvDbObjectId ground = AddSquareSurface(u"Ground");
  SetPlane(ground, 7.0, 0, 0);
  SetIdentifier(&junction_->HostData.SurfaceCADObjectID, design, 2000);
  SetIdentifier(&junction_->HostData.EGSurfaceCADObjectID, ground, 2000);
  TheEngine().Records = {Container(10)};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedTo(kLocation, 10);
  // The pass attached the junction to the design surface, which reported a
  // change of it at once: the container was left where the pass stood it.
  {
    KvDbObject* surface = nullptr;
    ASSERT_EQ(kvdbOpenObject(surface, design, Kv::kForRead), Kv::eOk);
    EXPECT_TRUE(surface->hasPersistentReactor(IdOfIdentifier(&junction_->HostData.OwningEntityId)));
    surface->close();
  }
  EXPECT_NEAR(HeightOf(id), 2.75, 1e-9);

  // The design surface raised by 0.5 (3.0 under the location): the container
  // follows to 3.25, a move of the system's own.
  ChangeCounter counter;
  counter.Watch(id);
  SetPlane(design, 1.5, 0.1, 0.2);
  EXPECT_GT(counter.changes, 0);
  EXPECT_NEAR(HeightOf(id), 3.25, 1e-9);
  EXPECT_EQ(junction_->HostData.NeedsMaintenance, 0);
  // The next pass finds it where it wants it.
  ChangeCounter again;
  again.Watch(id);
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(again.changes, 0);
  EXPECT_NEAR(HeightOf(id), 3.25, 1e-9);
  // Raised by half a millimetre more: within the millimetre, left alone.
  SetPlane(design, 1.5005, 0.1, 0.2);
  EXPECT_EQ(again.changes, 0);
  EXPECT_NEAR(HeightOf(id), 3.25, 1e-9);
}

TEST_F(SignTest, ANewContainerTellsTheJunctionOfChangesOfItsDesignSurface) {
  const KvDbObjectId design = AddSquareSurface(u"Design");
  SetIdentifier(&junction_->HostData.SurfaceCADObjectID, design, 2000);
  TheEngine().Records = {Container(10)};
  ASSERT_EQ(Pass(), 1);
  ASSERT_NE(Link(1, kLocation, 10), nullptr);
  KvDbObject* surface = nullptr;
  ASSERT_EQ(kvdbOpenObject(surface, design, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(surface->hasPersistentReactor(IdOfIdentifier(&junction_->HostData.OwningEntityId)));
  surface->close();
}

TEST_F(SignTest, FacesStandInTheirContainerAndASecondPassFindsEveryOne) {
  DefineStandingBlock(u"Give-3D", 0.6, 0.9);
  DefineBlock(u"Stop-2D", 0.6, 0.6);
  DefineBlock(u"Warn-2D", 0.6, 0.6);
  DefineBlock(u"SignBackOctagon-2d", 2, 2);
  DefineBlock(u"SignBackDiamond-2d", 2, 2);
  const struct {
    int32_t id;
    const char16_t* name;
    int32_t shape;
    double x, y;
    // The blocks the references of a built 3D block insert (none: the
    // drawing's own 3D block).
    std::vector<std::u16string> parts;
  } cases[] = {
      {4100, u"Give", 6, 0.1, 0.2, {}},
      {4101, u"Stop", 6, -0.1, 0.2, {u"Stop-2D", u"SignBackOctagon-2d"}},  // the face and its back
      {4102, u"Warn", 5, 0.1, -0.2, {u"Warn-2D"}},                         // a diamond has no back
  };
  TheEngine().Records = {Container(10)};
  for (const auto& c : cases) TheEngine().Records.push_back(Face(10, c.id, c.name, c.shape, c.x, c.y));
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId container = ContainerBlock(10);
  ASSERT_FALSE(container.isNull());
  ChangeCounter counter;
  std::vector<KvDbObjectId> faces;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const KvDbObjectId id = LinkedTo(c.id, 50);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(OwnerOf(id), container);
    KvGePoint3d low, high;
    ExtentsOf(id, &low, &high);
    EXPECT_NEAR(low.z, kFaceLevel, 1e-9);
    EXPECT_NEAR(high.z - low.z, 0.6, 1e-9);
    KvDbBlockReference* reference = nullptr;
    ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(reference->rotation(), kFaceTurn);
    KvDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(kvdbOpenObject(block, reference->blockTableRecord(), Kv::kForRead), Kv::eOk);
    EXPECT_EQ(block->getName(), std::u16string(c.name) + u"-3D");
    std::vector<std::u16string> parts;
    for (const KvDbObjectId& part : c.parts.empty() ? std::vector<KvDbObjectId>{} : block->entityIds()) {
      KvDbBlockReference* inner = nullptr;
      ASSERT_EQ(kvdbOpenObject(inner, part, Kv::kForRead), Kv::eOk);
      KvDbBlockTableRecord* of = nullptr;
      ASSERT_EQ(kvdbOpenObject(of, inner->blockTableRecord(), Kv::kForRead), Kv::eOk);
      parts.push_back(of->getName());
      of->close();
      // The back in the sign's back colour.
      if (parts.size() == 2) {
        EXPECT_EQ(inner->color(), KvCmColor::fromRgb(0xFF, 0, 0));
      }
      inner->close();
    }
    if (!c.parts.empty()) {
      EXPECT_EQ(parts, c.parts);
    }
    block->close();
    reference->close();
    // The face's turn about the location is kept beside its key.
    const ControlEntity* link = Link(1, c.id, 50);
    EXPECT_EQ(link->Data, 1);
    EXPECT_EQ(link->ObjectCRC,
              static_cast<int32_t>(std::atan2(c.y, c.x) / CorvaldCadEntity::LengthScale(junction_)));
    counter.Watch(id);
    faces.push_back(id);
  }
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(LinkedTo(cases[i].id, 50), faces[i]);
  // A face turned about its location is placed again, on the same link.
  TheEngine().Records = {Container(10), Face(10, 4100, u"Give", 6, -0.2, 0.1)};
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(LinkedTo(4100, 50), faces[0]);
  KvGePoint3d low, high;
  ExtentsOf(faces[0], &low, &high);
  EXPECT_NEAR((low.x + high.x) / 2, -0.2, 1e-9);
}

TEST_F(SignTest, AFlyOutFaceIsStretchedToItsSizeAndCentred) {
  DefineBlock(u"Info-2D", 4, 2);
  TheEngine().Records = {Container(20), Face(20, 4200, u"Info", 1, 3, 4, 2, 1)};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedTo(4200, 0);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(OwnerOf(id), ContainerBlock(20));
  KvDbBlockReference* reference = nullptr;
  ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
  EXPECT_NEAR(reference->scaleFactors().x, 0.5, 1e-12);
  EXPECT_NEAR(reference->scaleFactors().y, 0.5, 1e-12);
  EXPECT_EQ(reference->rotation(), kFaceTurn);
  reference->close();
  // The middle of the block's box, (0, 1), lands on the centre.
  ASSERT_EQ(kvdbOpenObject(reference, id, Kv::kForRead), Kv::eOk);
  const KvGePoint3d middle = reference->blockTransform().apply(KvGePoint3d{0, 1, 0});
  reference->close();
  EXPECT_NEAR(middle.x, 3, 1e-9);
  EXPECT_NEAR(middle.y, 4, 1e-9);
  // Turned, its drawn box is no longer 2 x 1; it is left alone all the same.
  ChangeCounter counter;
  counter.Watch(id);
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
}

TEST_F(SignTest, PostsAreCylindersInTheContainerUnlessOfNoSize) {
  const struct {
    int32_t number;
    double height, radius;
    bool made;
  } cases[] = {{100, 2.5, 0.05, true}, {101, 0, 0.05, false}, {102, 2.5, 0, false}};
  TheEngine().Records = {Container(10)};
  for (const auto& c : cases) TheEngine().Records.push_back(Post(c.number, c.height, c.radius));
  ASSERT_EQ(Pass(), 1);
  for (const auto& c : cases) EXPECT_EQ(Link(1, kLocation, c.number) != nullptr, c.made) << c.number;
  const KvDbObjectId id = LinkedTo(kLocation, 100);
  EXPECT_EQ(OwnerOf(id), ContainerBlock(10));
  KvDb3dSolid* solid = nullptr;
  ASSERT_EQ(kvdbOpenObject(solid, id, Kv::kForRead), Kv::eOk);
  KvGePoint3d low, high;
  ASSERT_EQ(solid->getGeomExtents(low, high), Kv::eOk);
  EXPECT_NEAR((low.x + high.x) / 2, -0.3, 1e-12);
  EXPECT_NEAR(high.x - low.x, 0.1, 1e-12);
  EXPECT_NEAR((low.z + high.z) / 2, 1.25, 1e-12);
  EXPECT_NEAR(high.z - low.z, 2.5, 1e-12);
  const KvCmColor colour = solid->color();
  EXPECT_EQ(colour.method, KvCmColor::kByColor);
  EXPECT_EQ(kvcmRgb(colour), (KvCmRgb{0xFF, 0x80, 0x30}));
  solid->close();
  ChangeCounter counter;
  counter.Watch(id);
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(counter.changes, 0);
  EXPECT_EQ(LinkedTo(kLocation, 100), id);
}

TEST_F(SignTest, AContainerErasedByTheUserIsMadeAgainWithItsFaceAndPost) {
  DefineStandingBlock(u"Give-3D", 0.6, 0.9);
  TheEngine().Records = {Container(10), Face(10, 4100, u"Give", 6, 0.1, 0.2), Post(100, 2.5, 0.05)};
  ASSERT_EQ(Pass(), 1);
  KvDbObject* container = nullptr;
  ASSERT_EQ(kvdbOpenObject(container, LinkedTo(kLocation, 10), Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(container->erase(), Kv::eOk);
  container->close();
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId block = ContainerBlock(10);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(OwnerOf(LinkedTo(4100, 50)), block);
  EXPECT_EQ(OwnerOf(LinkedTo(kLocation, 100)), block);
}

// ---------------------------------------------------------------------------
// A roundabout's road-surface lines as road-design alignments

Record SurfaceLine(const char16_t* name, double bulge) {
  Record r;
  r.Kind = kControlAlignedPolyline;
  r.UniqueID = 2004;
  r.UserData = 0;
  r.Name = name;
  r.Line = {{0, 0, bulge}, {10, 10, 0}};
  return r;
}

class MaintainedAlignmentTest : public MaintainPassTest {
 protected:
  void SetUp() override {
    MaintainPassTest::SetUp();
    AsRoundabout(junction_)->Surface.LevelFlags |= 0x100;
  }
  landrix::LndcAlignment* OpenAlignment(const KvDbObjectId& id) {
    landrix::LndcAlignment* alignment = nullptr;
    EXPECT_EQ(kvdbOpenObject(alignment, id, Kv::kForRead), Kv::eOk);
    return alignment;
  }
};

TEST_F(MaintainedAlignmentTest, ALineBecomesASitelessAlignmentInTheRoundaboutsFolder) {
  const double quarter = std::tan(std::numbers::pi / 8);
  TheEngine().Records = {SurfaceLine(u"Roundel", quarter)};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedId(0, 2004);
  landrix::LndcAlignment* alignment = OpenAlignment(id);
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(alignment->name(), u"Roundel");
  EXPECT_EQ(alignment->siteName(), u"");
  EXPECT_EQ(alignment->styleName(), u"Pathora Alignment");
  EXPECT_EQ(alignment->labelSetName(), u"_No Labels");
  // A quarter circle from (0,0) to (10,10) to the left: one fixed curve
  // leaving east, about (0,10).
  ASSERT_EQ(alignment->segments().size(), 1u);
  const landrix::Segment& arc = alignment->segments()[0];
  EXPECT_TRUE(arc.arc);
  EXPECT_NEAR(arc.centre.x, 0, 1e-9);
  EXPECT_NEAR(arc.centre.y, 10, 1e-9);
  EXPECT_NEAR(alignment->length(), 5 * std::numbers::pi, 1e-9);
  const int32_t fingerprint = alignment->fingerprint();
  alignment->close();
  // The product's style: components 0-2 shown, 3-5 and 20 hidden, radius
  // snap on.
  landrix::LndcDocument* document = nullptr;
  ASSERT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
  bool styled = false;
  for (const landrix::Style& style : document->alignmentStyles()) {
    if (style.name != u"Pathora Alignment") continue;
    styled = true;
    for (const uint32_t components : {style.planComponents, style.modelComponents}) {
      EXPECT_EQ(components & 0x7u, 0x7u);
      EXPECT_EQ(components & ((1u << 3) | (1u << 4) | (1u << 5) | (1u << 20)), 0u);
    }
    EXPECT_EQ(style.radiusSnap, 1);
  }
  EXPECT_TRUE(styled);
  const std::u16string title = sCharPtr(junction_->HostData.Title);
  bool foldered = false;
  for (const landrix::Folder& folder : document->folders())
    if (folder.name == title)
      for (const KvDbObjectId& in : folder.alignments) foldered = foldered || in == id;
  EXPECT_TRUE(foldered);
  document->close();
  EXPECT_NE(Link(0, 700), nullptr);
  // An unchanged second pass leaves the alignment alone.
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(LinkedId(0, 2004), id);
  alignment = OpenAlignment(id);
  EXPECT_EQ(alignment->fingerprint(), fingerprint);
  alignment->close();
  // A changed line rewrites it.
  TheEngine().Records[0].Line[1] = {20, 0, 0};
  TheEngine().Records[0].Line[0][2] = 0;
  ASSERT_EQ(Pass(), 1);
  alignment = OpenAlignment(id);
  ASSERT_EQ(alignment->segments().size(), 1u);
  EXPECT_FALSE(alignment->segments()[0].arc);
  EXPECT_NEAR(alignment->length(), 20, 1e-9);
  alignment->close();
}

TEST_F(MaintainedAlignmentTest, TwoLinesOfOneNameInOnePassGetTwoNames) {
  Record inner = SurfaceLine(u"Roundel", 0);
  Record outer = SurfaceLine(u"Roundel", 0);
  outer.UniqueID = 2005;
  outer.Line = {{0, 0, 0}, {30, 0, 0}};
  TheEngine().Records = {inner, outer};
  ASSERT_EQ(Pass(), 1);
  std::vector<std::u16string> names;
  for (const KvDbObjectId& id : {LinkedId(0, 2004), LinkedId(0, 2005)}) {
    landrix::LndcAlignment* alignment = OpenAlignment(id);
    ASSERT_NE(alignment, nullptr);
    names.push_back(alignment->name());
    alignment->close();
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Roundel", u"Roundel (1)"}));
  EXPECT_EQ(Boxes(), std::vector<int32_t>{1078});
  // Both lie in the roundabout's folder.
  landrix::LndcDocument* document = nullptr;
  ASSERT_EQ(kvdbOpenObject(document, root_, Kv::kForRead), Kv::eOk);
  ASSERT_EQ(document->folders().size(), 1u);
  EXPECT_EQ(document->folders()[0].alignments.size(), 2u);
  document->close();
}

TEST_F(MaintainedAlignmentTest, ALockedRoundaboutKeepsItsAlignments) {
  TheEngine().Records = {SurfaceLine(u"Roundel", 0)};
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId id = LinkedId(0, 2004);
  ASSERT_TRUE(Opens(id));
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x200;
  TheEngine().Records[0].Line[1] = {30, 0, 0};
  ASSERT_EQ(Pass(), 1);
  landrix::LndcAlignment* alignment = OpenAlignment(id);
  ASSERT_NE(alignment, nullptr);
  EXPECT_NEAR(alignment->length(), std::hypot(10, 10), 1e-9);
  alignment->close();
}

// The crown-line settings are a word of their own: their Diroraduv bit has
// the value the surface-level word gives the alignments, and asks for none.
TEST_F(MaintainedAlignmentTest, OnlyARoundaboutThatAsksForThemGetsAlignments) {
  AsRoundabout(junction_)->Surface.LevelFlags &= ~0x100;
  AsRoundabout(junction_)->Surface.Flags = 0x1 | 0x100;
  TheEngine().Records = {SurfaceLine(u"Roundel", 0)};
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(Link(0, 2004), nullptr);
  EXPECT_TRUE(landrix::ObjectsOfClass(Drawing(), landrix::LndcAlignment::desc()).empty());
}

TEST_F(MaintainedAlignmentTest, ALineOfStraightPiecesIsSimplifiedFirst) {
  const double m = CorvaldCadEntity::_1m(junction_);
  Record r = SurfaceLine(u"Edge", 0);
  // Five vertices a metre apart in a row: the simplification keeps the
  // first piece (it starts at the second vertex) and joins the rest.
  r.Line = {{0, 0, 0}, {1 * m, 0, 0}, {2 * m, 0, 0}, {3 * m, 0, 0}, {4 * m, 0, 0}};
  TheEngine().Records = {r};
  ASSERT_EQ(Pass(), 1);
  landrix::LndcAlignment* alignment = OpenAlignment(LinkedId(0, 2004));
  ASSERT_NE(alignment, nullptr);
  ASSERT_EQ(alignment->segments().size(), 2u);
  EXPECT_FALSE(alignment->segments()[1].arc);
  EXPECT_NEAR(alignment->segments()[1].end.x, 4 * m, 1e-9 * m);
  EXPECT_NEAR(alignment->length(), 4 * m, 1e-9 * m);
  alignment->close();
}

TEST_F(MaintainedAlignmentTest, VerticesNearerThanAMillimetreMakeOneSegment) {
  const double m = CorvaldCadEntity::_1m(junction_), mm = CorvaldCadEntity::_1mm(junction_);
  const double quarter = std::tan(std::numbers::pi / 8);
  Record r = SurfaceLine(u"Edge", 0);
  // A line 10 m east, a vertex half a millimetre short of its end, then a
  // quarter circle to the left: the near vertex is passed over, and the arc
  // starts where the line ends.
  r.Line = {{0, 0, 0}, {10 * m - 0.5 * mm, 0, 0}, {10 * m, 0, quarter}, {20 * m, 10 * m, 0}};
  TheEngine().Records = {r};
  ASSERT_EQ(Pass(), 1);
  landrix::LndcAlignment* alignment = OpenAlignment(LinkedId(0, 2004));
  ASSERT_NE(alignment, nullptr);
  ASSERT_EQ(alignment->segments().size(), 2u);
  EXPECT_FALSE(alignment->segments()[0].arc);
  EXPECT_EQ(alignment->segments()[0].end.x, 10 * m - 0.5 * mm);
  EXPECT_TRUE(alignment->segments()[1].arc);
  EXPECT_NEAR(alignment->segments()[1].end.y, 10 * m, 1e-9 * m);
  alignment->close();
}

// ---------------------------------------------------------------------------
// A roundabout's profiles and corridor

class MaintainedCorridorTest : public MaintainedAlignmentTest {
 protected:
  void SetUp() override {
    MaintainedAlignmentTest::SetUp();
    // The product's assembly files, in a folder of the test's own.
    std::memcpy(savedProduct_, Settings->ProductLibraryDir, sizeof savedProduct_);
    const std::u16string product = testing_support::U16(dir_.path().string());
    std::memset(Settings->ProductLibraryDir, 0, sizeof Settings->ProductLibraryDir);
    std::memcpy(Settings->ProductLibraryDir, product.data(), product.size() * sizeof(char16_t));
    std::filesystem::create_directories(dir_.path() / "assemblies");
    for (const char16_t* name : {u"Pathora Lane", u"Pathora Roundel", u"Pathora Cut Fill"}) WriteAssembly(name);
    // Existing ground over the lines.
    auto* ground = new landrix::LndcSurface();
    ground->setName(u"Ground");
    ground->setTin({{-100, -100, 10}, {100, -100, 10}, {100, 100, 12}, {-100, 100, 12}}, {{0, 1, 2}, {0, 2, 3}});
    ground_ = Add(ground);
    SetIdentifier(&junction_->HostData.EGSurfaceCADObjectID, ground_, 2000);
    AsRoundabout(junction_)->Surface.LevelFlags = 0x100 | 0x400 | 0x1000;
  }
  void TearDown() override {
    std::memcpy(Settings->ProductLibraryDir, savedProduct_, sizeof savedProduct_);
    MaintainedAlignmentTest::TearDown();
  }
  void WriteAssembly(const char16_t* name, const std::string& fileSuffix = "", double width = 7) {
    KvDbDatabase file;
    auto* assembly = new landrix::LndcAssembly();
    assembly->setName(name);
    assembly->setSize(width, 1);
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, file.modelSpaceId(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(model->appendKvDbEntity(assembly), Kv::eOk);
    assembly->close();
    model->close();
    const std::string fileName = testing_support::U8(name) + fileSuffix + ".dwg";  // a plain drawing, not scrambled
    ASSERT_EQ(file.saveAs(testing_support::U16((dir_.path() / "assemblies" / fileName).string()),
                          KvDbSaveFormat::kDxf),
              Kv::eOk);
  }
  // The begin record, the roundel line and the end record.
  void RoundelRecords() {
    Record begin;
    begin.Kind = kControlBatchStart;
    Record end;
    end.Kind = kControlBatchEnd;
    Record roundel = SurfaceLine(u"Roundabout 1 Roundel Inter Arm Line", 0);
    roundel.Line = {{0, 0, 0}, {20, 0, 0}, {40, 10, 0}};
    TheEngine().Records = {begin, roundel, end};
  }
  template <typename T>
  T* Open(const KvDbObjectId& id) {
    T* object = nullptr;
    EXPECT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
    return object;
  }
  int32_t Fingerprint(const KvDbObjectId& id) {
    KvDbObject* object = nullptr;
    if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return -1;
    int32_t print = -1;
    if (auto* a = landrix::LndcAlignment::cast(object)) print = a->fingerprint();
    if (auto* p = landrix::LndcProfile::cast(object)) print = p->fingerprint();
    if (auto* c = landrix::LndcCorridor::cast(object)) print = c->fingerprint();
    if (auto* s = landrix::LndcAssembly::cast(object)) print = s->fingerprint();
    object->close();
    return print;
  }

  testing_support::TempDir dir_;
  char16_t savedProduct_[512];
  KvDbObjectId ground_;
};

TEST_F(MaintainedCorridorTest, TheRoundelLineGetsItsProfileAndABaselineOfTheRoundelAssembly) {
  RoundelRecords();
  ASSERT_EQ(Pass(), 1);
  // The surface profile of the line, from the existing ground.
  const ControlEntity* profileLink = Link(0, 2004, 10);
  ASSERT_NE(profileLink, nullptr);
  const KvDbObjectId profileId = IdOfIdentifier(&profileLink->CADObjectID);
  auto* profile = Open<landrix::LndcProfile>(profileId);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->name(), u"Roundabout 1 Roundel Inter Arm Line Ground");
  EXPECT_EQ(profile->profileType(), 0);
  EXPECT_EQ(profile->styleName(), u"Pathora Profile");
  profile->close();
  // The corridor named after the roundabout, one baseline named by its
  // line, carrying the roundel assembly's copy named by the alignment.
  const ControlEntity* corridorLink = Link(0, 500);
  ASSERT_NE(corridorLink, nullptr);
  const KvDbObjectId corridorId = IdOfIdentifier(&corridorLink->CADObjectID);
  auto* corridor = Open<landrix::LndcCorridor>(corridorId);
  ASSERT_NE(corridor, nullptr);
  EXPECT_EQ(corridor->name(), u"Roundabout 1");
  ASSERT_EQ(corridor->baselines().size(), 1u);
  const landrix::Baseline baseline = corridor->baselines()[0];
  // The end of the group rebuilt it and switched its automatic rebuild on.
  EXPECT_TRUE(corridor->autoRebuild());
  EXPECT_FALSE(corridor->isOutOfDate());
  corridor->close();
  EXPECT_EQ(baseline.name, u"Roundel Inter Arm Line");
  EXPECT_EQ(baseline.alignment, LinkedId(0, 2004));
  EXPECT_EQ(baseline.profile, profileId);
  ASSERT_EQ(baseline.regions.size(), 1u);
  const ControlEntity* assemblyLink = Link(0, 2004, 40);
  ASSERT_NE(assemblyLink, nullptr);
  EXPECT_EQ(baseline.regions[0].assembly, IdOfIdentifier(&assemblyLink->CADObjectID));
  // The roundel is applied along curves at least every thirty-second of
  // its alignment's length (here shorter than the table's 2 m).
  auto* alignment = Open<landrix::LndcAlignment>(baseline.alignment);
  ASSERT_NE(alignment, nullptr);
  EXPECT_NEAR(baseline.regions[0].settings.alongCurves, alignment->length() / 32, 1e-9);
  EXPECT_LT(baseline.regions[0].settings.alongCurves, 2.0);
  alignment->close();
  auto* assembly = Open<landrix::LndcAssembly>(baseline.regions[0].assembly);
  ASSERT_NE(assembly, nullptr);
  EXPECT_EQ(assembly->name(), u"Roundabout 1 Roundel Inter Arm Line");
  assembly->close();
  // A second identical pass changes no road-design object.
  const std::vector<KvDbObjectId> objects = {LinkedId(0, 2004), profileId, corridorId,
                                             baseline.regions[0].assembly};
  std::vector<int32_t> prints;
  for (const KvDbObjectId& id : objects) prints.push_back(Fingerprint(id));
  ASSERT_EQ(Pass(), 1);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(Fingerprint(objects[i]), prints[i]) << i;
  corridor = Open<landrix::LndcCorridor>(corridorId);
  EXPECT_EQ(corridor->baselines().size(), 1u);
  corridor->close();
}

TEST_F(MaintainedCorridorTest, TheRoundelsOffsideTargetsTakeTheIslandSideLine) {
  // No apron and no island: the roundel's island side is the centre line.
  AsRoundabout(junction_)->ApronWidth = 0;
  AsRoundabout(junction_)->CentreIslandDiameter = 0;
  RoundelRecords();
  Record centre = SurfaceLine(u"Roundabout 1 Roundel Inter Arm Centre", 0);
  centre.UniqueID = 2009;
  centre.Line = {{0, 5, 0}, {20, 5, 0}, {40, 15, 0}};
  TheEngine().Records.insert(TheEngine().Records.end() - 1, centre);
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId corridorId = IdOfIdentifier(&Link(0, 500)->CADObjectID);
  // The roundel assembly's targets, as the road-design host lists them.
  landrix::LndcCorridor* corridor = nullptr;
  ASSERT_EQ(kvdbOpenObject(corridor, corridorId, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(corridor->baselines().size(), 1u);
  ASSERT_EQ(corridor->setTargets(0, 0,
                                 {{4, u"Offside Width", u"Lane", {}},
                                  {5, u"Offside Elevation", u"Lane", {}},
                                  {4, u"Nearside Width", u"Lane", {}}}),
            Kv::eOk);
  corridor->close();
  ASSERT_EQ(Pass(), 1);
  ASSERT_EQ(kvdbOpenObject(corridor, corridorId, Kv::kForRead), Kv::eOk);
  const std::vector<landrix::Target> targets = corridor->baselines()[0].regions[0].targets;
  corridor->close();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].ids, std::vector<KvDbObjectId>{LinkedId(0, 2009)});
  const ControlEntity* profile = Link(0, 2009, 10);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(targets[1].ids, std::vector<KvDbObjectId>{IdOfIdentifier(&profile->CADObjectID)});
  // The nearside targets the inter-arm line, which this roundabout has not.
  EXPECT_TRUE(targets[2].ids.empty());
}

// The secondary crown line carries a lane baseline, and is the roundel's
// outward target, only while crown lines are on (0x1) with a secondary
// crown (0x4) and not island to island (0x8); otherwise the roundel reaches
// out to its island side, here the centre line 2009 (no apron, no island).
// The roundel baseline is the primary crown 2005 with crown lines on and not
// island to island, else the roundel line 2004.
TEST_F(MaintainedCorridorTest, TheSecondaryCrownTakesPartOnlyWithoutIslandToIsland) {
  AsRoundabout(junction_)->ApronWidth = 0;
  AsRoundabout(junction_)->CentreIslandDiameter = 0;
  Record begin;
  begin.Kind = kControlBatchStart;
  Record end;
  end.Kind = kControlBatchEnd;
  TheEngine().Records = {begin};
  double y = 0;
  for (const int32_t id : {2004, 2005, 2006, 2009}) {
    Record line = SurfaceLine(u"", 0);
    line.UniqueID = id;
    line.Name = u"Roundabout 1 L" + testing_support::U16(std::to_string(id));
    line.Line = {{0, y, 0}, {20, y, 0}, {40, y + 10, 0}};
    y += 3;
    TheEngine().Records.push_back(line);
  }
  TheEngine().Records.push_back(end);
  auto corridorId = [&] {
    const ControlEntity* link = Link(0, 500);
    return link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  };
  // The roundel baseline of a line: the one on its alignment with its
  // roundel assembly copy.
  auto roundelBaseline = [&](int32_t line) {
    const ControlEntity* assembly = Link(0, line, 40);
    auto* corridor = Open<landrix::LndcCorridor>(corridorId());
    size_t found = SIZE_MAX;
    for (size_t i = 0; corridor && assembly && i < corridor->baselines().size(); ++i)
      if (corridor->baselines()[i].alignment == LinkedId(0, line) &&
          corridor->baselines()[i].regions[0].assembly == IdOfIdentifier(&assembly->CADObjectID))
        found = i;
    if (corridor) corridor->close();
    return found;
  };
  using Names = std::vector<std::u16string>;
  // The secondary crown last: its baseline then has no earlier pass to
  // outlive.
  const struct {
    int32_t Crown;
    Names Baselines;
    int32_t Roundel, Outward;
  } cases[] = {
      {0x1, {u"L2004", u"L2005"}, 2005, 2009},
      {0x4, {u"L2004", u"L2005"}, 2004, 2009},
      {0x9, {u"L2004", u"L2005"}, 2004, 2009},
      {0x1 | 0x4 | 0x8, {u"L2004", u"L2005"}, 2004, 2009},
      {0x1 | 0x4, {u"L2004", u"L2005", u"L2006"}, 2005, 2006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "crown word 0x" << std::hex << c.Crown);
    AsRoundabout(junction_)->Surface.Flags = c.Crown;
    ASSERT_EQ(Pass(), 1);
    Names names;
    if (auto* corridor = Open<landrix::LndcCorridor>(corridorId())) {
      for (const landrix::Baseline& b : corridor->baselines()) names.push_back(b.name);
      corridor->close();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.Baselines);
    // The roundel's offside width target, as the road-design host lists it.
    const size_t index = roundelBaseline(c.Roundel);
    ASSERT_NE(index, SIZE_MAX);
    landrix::LndcCorridor* corridor = nullptr;
    ASSERT_EQ(kvdbOpenObject(corridor, corridorId(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(corridor->setTargets(index, 0, {{4, u"Offside Width", u"Lane", {}}}), Kv::eOk);
    corridor->close();
    ASSERT_EQ(Pass(), 1);
    const size_t after = roundelBaseline(c.Roundel);
    ASSERT_NE(after, SIZE_MAX);
    ASSERT_EQ(kvdbOpenObject(corridor, corridorId(), Kv::kForRead), Kv::eOk);
    const std::vector<landrix::Target> targets = corridor->baselines()[after].regions[0].targets;
    corridor->close();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].ids, std::vector<KvDbObjectId>{LinkedId(0, c.Outward)});
  }
}

// A baseline whose region no longer spans its alignment is fitted back to
// the alignment's stations, also while the alignments are locked (0x200);
// with the corridor locked (0x2000) the region keeps its stations and its
// targets, while a baseline that is missing is still added.
TEST_F(MaintainedCorridorTest, BaselinesAreFittedToTheirAlignmentsUnlessTheCorridorIsLocked) {
  // No apron and no island: the roundel's offside target is the centre line.
  AsRoundabout(junction_)->ApronWidth = 0;
  AsRoundabout(junction_)->CentreIslandDiameter = 0;
  RoundelRecords();
  Record centre = SurfaceLine(u"Roundabout 1 Roundel Inter Arm Centre", 0);
  centre.UniqueID = 2009;
  centre.Line = {{0, 5, 0}, {20, 5, 0}, {40, 15, 0}};
  TheEngine().Records.insert(TheEngine().Records.end() - 1, centre);
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId corridorId = IdOfIdentifier(&Link(0, 500)->CADObjectID);
  // The roundel line (0,0)-(20,0)-(40,10): 20 + sqrt(20^2 + 10^2) long.
  const double length = 20 + std::sqrt(500.0);
  struct Region {
    std::u16string Baseline;
    double Start, End;
    size_t Targets;
  };
  const auto regions = [&] {
    std::vector<Region> found;
    auto* corridor = Open<landrix::LndcCorridor>(corridorId);
    if (!corridor) return found;
    for (const landrix::Baseline& b : corridor->baselines())
      found.push_back({b.name, b.regions[0].startStation, b.regions[0].endStation, b.regions[0].targets.size()});
    corridor->close();
    return found;
  };
  // The roundel baseline moved to 1 .. 5, with an offside width target
  // that holds nothing.
  const auto move = [&] {
    landrix::LndcCorridor* corridor = nullptr;
    ASSERT_EQ(kvdbOpenObject(corridor, corridorId, Kv::kForWrite), Kv::eOk);
    landrix::Baseline& baseline = corridor->baselinesForWrite()[0];
    baseline.regions[0].startStation = 1;
    baseline.regions[0].endStation = 5;
    ASSERT_EQ(corridor->setTargets(0, 0, {{4, u"Offside Width", u"Lane", {}}}), Kv::eOk);
    corridor->close();
  };
  const auto targetIds = [&] {
    std::vector<KvDbObjectId> ids;
    auto* corridor = Open<landrix::LndcCorridor>(corridorId);
    if (!corridor) return ids;
    ids = corridor->baselines()[0].regions[0].targets.at(0).ids;
    corridor->close();
    return ids;
  };
  std::vector<Region> now = regions();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NEAR(now[0].Start, 0, 1e-9);
  EXPECT_NEAR(now[0].End, length, 1e-9);

  AsRoundabout(junction_)->Surface.LevelFlags |= 0x200;
  move();
  ASSERT_EQ(Pass(), 1);
  now = regions();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NEAR(now[0].Start, 0, 1e-9);
  EXPECT_NEAR(now[0].End, length, 1e-9);
  EXPECT_EQ(targetIds(), std::vector<KvDbObjectId>{LinkedId(0, 2009)});

  AsRoundabout(junction_)->Surface.LevelFlags |= 0x2000;
  move();
  ASSERT_EQ(Pass(), 1);
  now = regions();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].Start, 1);
  EXPECT_EQ(now[0].End, 5);
  EXPECT_TRUE(targetIds().empty());

  // The roundel crown comes: its baseline is added, the roundel line's
  // stays where it was.
  Record crown = SurfaceLine(u"Roundabout 1 Roundel Inter Arm Crown", 0);
  crown.UniqueID = 2005;
  crown.Line = {{0, 3, 0}, {20, 3, 0}, {40, 13, 0}};
  TheEngine().Records.insert(TheEngine().Records.end() - 1, crown);
  ASSERT_EQ(Pass(), 1);
  now = regions();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].Baseline, u"Roundel Inter Arm Line");
  EXPECT_EQ(now[0].Start, 1);
  EXPECT_EQ(now[0].End, 5);
  EXPECT_EQ(now[1].Baseline, u"Roundel Inter Arm Crown");
  EXPECT_NEAR(now[1].Start, 0, 1e-9);
  EXPECT_NEAR(now[1].End, length, 1e-9);
}

// Every corridor rule ends with one progress step: each width or elevation
// targeting, each road baseline, and the rules of the record themselves.
// The centre line 2009 of a roundabout without apron, island or crown
// lines, a straight two-vertex line in the first pass: its alignment takes
// 10 x 2 steps and 1 for its folder; its rules then target the roundel
// line 2004 at it (width and elevation, 2) or, when there is an apron (the
// roundel's outer target then), the apron's road baseline (2, and 1 for
// the baseline), and end (1). Without baselines the rules stop after the
// profiles, with their own step still.
TEST_F(MaintainedCorridorTest, EveryCorridorRuleEndsWithAProgressStep) {
  const double m = CorvaldCadEntity::_1m(junction_);
  JunctionRoundabout* roundabout = AsRoundabout(junction_);
  roundabout->CentreIslandDiameter = 0;
  roundabout->Surface.Flags = 0;
  const struct {
    const char* Name;
    double Apron;  // metres
    int32_t Flags;
    int32_t Steps;
  } cases[] = {
      {"no apron", 0, 0x100 | 0x400 | 0x1000, 21 + 2 + 1},
      {"an apron of 2 m", 2, 0x100 | 0x400 | 0x1000, 21 + 2 + 1 + 1},
      {"no baselines", 0, 0x100 | 0x400, 21 + 1},
      {"no corridor", 0, 0x100, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    roundabout->ApronWidth = c.Apron * m;
    roundabout->Surface.LevelFlags = c.Flags;
    Record centre = SurfaceLine(u"Roundabout 1 Roundel Inter Arm Centre", 0);
    centre.UniqueID = 2009;
    centre.Line = {{0, 5, 0}, {10, 5, 0}};
    TheEngine().Records = {centre};
    ASSERT_EQ(Pass(), 1);
    ASSERT_EQ(TheEngine().StepsDone.size(), 1u);
    EXPECT_EQ(TheEngine().StepsDone[0], c.Steps);
  }
}

TEST_F(MaintainedCorridorTest, TheEndOfTheGroupGivesTheCorridorItsTopSurface) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x10000;
  RoundelRecords();
  ASSERT_EQ(Pass(), 1);
  const ControlEntity* link = Link(0, 600);
  ASSERT_NE(link, nullptr);
  const KvDbObjectId top = IdOfIdentifier(&link->CADObjectID);
  auto* surface = Open<landrix::LndcSurface>(top);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->name(), u"Roundabout 1 Top");
  surface->close();
  // The roundabout had no design surface: it takes the top surface.
  EXPECT_EQ(IdOfIdentifier(&junction_->HostData.SurfaceCADObjectID), top);
  EXPECT_EQ(junction_->HostData.SurfaceFlags & 0x1, 0x1);
  // The next pass keeps it.
  ASSERT_EQ(Pass(), 1);
  ASSERT_NE(Link(0, 600), nullptr);
  EXPECT_EQ(IdOfIdentifier(&Link(0, 600)->CADObjectID), top);
  EXPECT_TRUE(Opens(top));
}

TEST_F(MaintainedCorridorTest, WithoutExistingGroundWhenItIsNeededNothingIsBuilt) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x8000;
  junction_->HostData.EGSurfaceCADObjectID = CADObjectIdentifier{};
  RoundelRecords();
  ASSERT_EQ(Pass(), 1);
  EXPECT_NE(Link(0, 2004), nullptr);
  EXPECT_EQ(Link(0, 500), nullptr);
  EXPECT_EQ(Link(0, 2004, 10), nullptr);
}

TEST_F(MaintainedCorridorTest, AResetDropsTheCorridorOnceAndTheNextPassBuildsItAgain) {
  RoundelRecords();
  ASSERT_EQ(Pass(), 1);
  const KvDbObjectId first = IdOfIdentifier(&Link(0, 500)->CADObjectID);
  const KvDbObjectId assembly = IdOfIdentifier(&Link(0, 2004, 40)->CADObjectID);
  // The 3D plate of the roundabout's sign 1 on arm 1, filed as the engine
  // hands plates over: key 4001, sub-part 50, the same sub-part as a lane
  // assembly copy's.
  const KvDbObjectId plate = Add(new KvDbLine({5, 5, 0}, {6, 5, 0}));
  CADObjectIdentifier plateIdentifier{};
  SetIdentifier(&plateIdentifier, plate, 0);
  ASSERT_EQ(CallService<slot::AddCadObjectChangeReactor>(junction_, static_cast<const CADObjectIdentifier*>(
                                                                        &plateIdentifier),
                                                         4001, 50, 2, static_cast<const char16_t*>(nullptr),
                                                         static_cast<const char16_t*>(nullptr)),
            1);
  ASSERT_NE(Link(2, 4001, 50), nullptr);
  AsRoundabout(junction_)->Surface.LevelFlags |= 1 << 30;
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(AsRoundabout(junction_)->Surface.LevelFlags & (1 << 30), 0);
  EXPECT_FALSE(Opens(first));
  EXPECT_FALSE(Opens(assembly));
  // The sign's plate and its link stay.
  EXPECT_TRUE(Opens(plate));
  ASSERT_NE(Link(2, 4001, 50), nullptr);
  EXPECT_EQ(IdOfIdentifier(&Link(2, 4001, 50)->CADObjectID), plate);
  // The same pass's roundel line built the corridor anew.
  ASSERT_NE(Link(0, 500), nullptr);
  const KvDbObjectId second = IdOfIdentifier(&Link(0, 500)->CADObjectID);
  EXPECT_TRUE(Opens(second));
  EXPECT_NE(second, first);
}

TEST_F(MaintainedCorridorTest, DesignProfilesFollowTheLinesLevelsUnlessLocked) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x1;
  Record centre = SurfaceLine(u"Roundabout 1 Center Alignment", 0);
  centre.UniqueID = 2001;
  centre.UserData = 0;
  centre.Line = {{0, 0, 0}, {50, 0, 0}};
  centre.Levels = {100, 101};
  TheEngine().Records = {centre};
  const auto levelsOf = [&]() {
    std::vector<KvGePoint2d> levels;
    const ControlEntity* link = Link(0, 2001, 20);
    if (!link) return levels;
    auto* profile = Open<landrix::LndcProfile>(IdOfIdentifier(&link->CADObjectID));
    if (profile) {
      levels = profile->levels();
      EXPECT_EQ(profile->name(), u"Roundabout 1 Center Alignment Design");
      profile->close();
    }
    return levels;
  };
  ASSERT_EQ(Pass(), 1);
  std::vector<KvGePoint2d> levels = levelsOf();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].y, 100);
  EXPECT_NEAR(levels[1].x, 50, 1e-9);
  EXPECT_EQ(levels[1].y, 101);
  // Raised at its end: rewritten.
  TheEngine().Records[0].Levels = {100, 103};
  ASSERT_EQ(Pass(), 1);
  levels = levelsOf();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].y, 103);
  // Locked profiles keep their levels, and their links.
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x800;
  TheEngine().Records[0].Levels = {100, 90};
  ASSERT_EQ(Pass(), 1);
  levels = levelsOf();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].y, 103);
}

TEST_F(MaintainedCorridorTest, LongVerticalArcsAreSplitIntoLevels) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x1;
  const double m = CorvaldCadEntity::_1m(junction_);
  const struct {
    const char* Name;
    double Length;  // of the arc, in metres
    size_t Levels;
  } cases[] = {{"an arc of 2 m is not split", 2, 2}, {"an arc of 6 m gets two levels inside", 6, 4}};
  int32_t line = 2010;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A sag curve of radius equal to its length (one radian), sampled every
    // 0.2 m along a straight line in plan.
    Record r = SurfaceLine(u"Roundabout 1 Sag", 0);
    r.UniqueID = line;
    r.Line.clear();
    const double radius = c.Length * m;
    const int32_t steps = static_cast<int32_t>(c.Length / 0.2 + 0.5);
    for (int32_t i = 0; i <= steps; ++i) {
      const double a = -0.5 + static_cast<double>(i) / steps;  // -0.5 .. 0.5 rad
      r.Line.push_back({radius * std::sin(a) + radius, 0, 0});
      r.Levels.push_back(radius * (1 - std::cos(a)));
    }
    TheEngine().Records = {r};
    ASSERT_EQ(Pass(), 1);
    const ControlEntity* link = Link(0, line++, 20);
    ASSERT_NE(link, nullptr);
    auto* profile = Open<landrix::LndcProfile>(IdOfIdentifier(&link->CADObjectID));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->levels().size(), c.Levels);
    profile->close();
  }
}

TEST_F(MaintainedCorridorTest, ARoundelLineOfAFlatRoundaboutHasTwoLevels) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x1;
  AsRoundabout(junction_)->Surface.CrossSlope = 0;
  Record line = SurfaceLine(u"Roundabout 1 Roundel", 0);
  line.UniqueID = 1000;
  line.Line = {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 15, 0}};
  TheEngine().Records = {line};
  ASSERT_EQ(Pass(), 1);
  const ControlEntity* link = Link(0, 1000, 20);
  ASSERT_NE(link, nullptr);
  auto* profile = Open<landrix::LndcProfile>(IdOfIdentifier(&link->CADObjectID));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->levels().size(), 2u);
  profile->close();
}

// A cross-sloped roundabout levels a roundel line every half metre from its
// start while a quarter metre short of its end, then at its end; a flat one,
// or one whose cross slope is not switched on, at its start and end only.
TEST_F(MaintainedCorridorTest, ACrossSlopedRoundelLineIsLevelledEveryHalfMetre) {
  const double m = CorvaldCadEntity::_1m(junction_);
  const struct {
    const char* Name;
    int32_t Flags;
    double Slope, Length;  // the line's length in metres
    std::vector<double> Stations;  // in metres
  } cases[] = {
      {"two metres", 0x4, 2.5, 2.0, {0, 0.5, 1.0, 1.5, 2.0}},
      {"1.7 m: 1.5 lies within a quarter metre of the end", 0x4, 2.5, 1.7, {0, 0.5, 1.0, 1.7}},
      {"no cross slope", 0x4, 0, 2.0, {0, 2.0}},
      {"cross slope not switched on", 0, 2.5, 2.0, {0, 2.0}},
  };
  int32_t id = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    JunctionRoundabout* roundabout = AsRoundabout(junction_);
    roundabout->Surface.LevelFlags = (roundabout->Surface.LevelFlags & ~0x4) | 0x1 | c.Flags;
    roundabout->Surface.CrossSlope = c.Slope;
    Record line = SurfaceLine(u"Roundabout 1 Roundel", 0);
    line.UniqueID = id;
    line.Line = {{0, 0, 0}, {c.Length * m, 0, 0}};
    TheEngine().Records = {line};
    ASSERT_EQ(Pass(), 1);
    const ControlEntity* link = Link(0, id++, 20);
    ASSERT_NE(link, nullptr);
    auto* profile = Open<landrix::LndcProfile>(IdOfIdentifier(&link->CADObjectID));
    ASSERT_NE(profile, nullptr);
    std::vector<double> stations;
    for (const KvGePoint2d& level : profile->levels()) stations.push_back(level.x / m);
    profile->close();
    ASSERT_EQ(stations.size(), c.Stations.size());
    for (size_t i = 0; i < stations.size(); ++i) EXPECT_NEAR(stations[i], c.Stations[i], 1e-9) << i;
  }
}

// ---------------------------------------------------------------------------
// The corridor rules of an arm's lines

// A roundabout with two arms: arm 0 (the one whose lines are handed over)
// and arm 1, which precedes it round the junction.
class CorridorArmRulesTest : public MaintainedCorridorTest {
 protected:
  void SetUp() override {
    MaintainedCorridorTest::SetUp();
    AsRoundabout(junction_)->Surface.Flags = 0;
    Junction* junction = AsJunction(junction_);
    ASSERT_NE(junction, nullptr);
    const double ends[2][2] = {{60, 0}, {0, 60}};
    for (int32_t i = 0; i < 2; ++i) {
      JunctionArm* arm = nullptr;
      ASSERT_EQ(CallService<slot::CreateJunctionArm>(junction_, &arm, static_cast<const char16_t*>(nullptr),
                                                     static_cast<const char16_t*>(nullptr)),
                1);
      sPLine alignment;
      sPLine::Add(&alignment, ends[i][0], ends[i][1]);
      sPLine::Add(&alignment, 0, 0);
      ASSERT_EQ(CallService<slot::AddJunctionArm>(junction_, arm, 0, static_cast<const sPoint*>(nullptr),
                                                  static_cast<const sPLine*>(&alignment), 0),
                1);
      sPLine::Drop(&alignment);
      arms_[i] = arm;
      junction->ArmTable[i].Arm = arm;
    }
    ASSERT_EQ(JunctionArm::GetPrecedingEntryArm(arms_[0], junction), arms_[1]);
  }
  void SlipLanes(bool first, bool second) {
    JunctionArm::SetHasSlipLanes(arms_[0], first);
    JunctionArm::SetHasSlipLanes(arms_[1], second);
  }
  int32_t Key() const { return arms_[0]->ArmIndex + 1; }
  // The begin record, a line of arm 0 for each id (named "L<id>", each
  // along its own y) and the end record.
  void ArmLines(const std::vector<int32_t>& ids, int32_t key = -1) {
    Record begin;
    begin.Kind = kControlBatchStart;
    Record end;
    end.Kind = kControlBatchEnd;
    TheEngine().Records = {begin};
    double y = -40;
    for (const int32_t id : ids) {
      Record line = SurfaceLine(u"", 0);
      line.UniqueID = id;
      line.UserData = key < 0 ? Key() : key;
      line.Name = u"Roundabout 1 L" + testing_support::U16(std::to_string(id));
      line.Line = {{-50, y, 0}, {50, y, 0}};
      y += 5;
      TheEngine().Records.push_back(line);
    }
    TheEngine().Records.push_back(end);
  }
  KvDbObjectId Corridor() const {
    const ControlEntity* link = Link(0, 500);
    return link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  }
  std::vector<std::u16string> BaselineNames() {
    std::vector<std::u16string> names;
    auto* corridor = Open<landrix::LndcCorridor>(Corridor());
    if (!corridor) return names;
    for (const landrix::Baseline& b : corridor->baselines()) names.push_back(b.name);
    corridor->close();
    std::sort(names.begin(), names.end());
    return names;
  }
  // The index of the baseline of the line's alignment and assembly copy.
  size_t BaselineOf(int32_t line, int32_t part) {
    const KvDbObjectId alignment = LinkedId(Key(), line);
    const ControlEntity* assembly = Link(Key(), line, part);
    auto* corridor = Open<landrix::LndcCorridor>(Corridor());
    size_t found = SIZE_MAX;
    for (size_t i = 0; corridor && assembly && i < corridor->baselines().size(); ++i)
      if (corridor->baselines()[i].alignment == alignment &&
          corridor->baselines()[i].regions[0].assembly == IdOfIdentifier(&assembly->CADObjectID))
        found = i;
    if (corridor) corridor->close();
    return found;
  }
  void SetTargets(int32_t line, int32_t part, std::vector<landrix::Target> targets) {
    const size_t index = BaselineOf(line, part);
    ASSERT_NE(index, SIZE_MAX) << line;
    landrix::LndcCorridor* corridor = nullptr;
    ASSERT_EQ(kvdbOpenObject(corridor, Corridor(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(corridor->setTargets(index, 0, std::move(targets)), Kv::eOk);
    corridor->close();
  }
  std::vector<landrix::Target> Targets(int32_t line, int32_t part) {
    const size_t index = BaselineOf(line, part);
    auto* corridor = Open<landrix::LndcCorridor>(Corridor());
    std::vector<landrix::Target> targets;
    if (corridor && index != SIZE_MAX) targets = corridor->baselines()[index].regions[0].targets;
    if (corridor) corridor->close();
    return targets;
  }
  // A width and an elevation target on the lane baseline of each line.
  void WidthAndElevationTargets(const std::vector<int32_t>& lines) {
    for (const int32_t line : lines)
      SetTargets(line, 50, {{4, u"Lane Width", u"Lane", {}}, {5, u"Lane Elevation", u"Lane", {}}});
  }
  // The width target of the lane baseline holds the alignment of `target`,
  // and its elevation target that line's surface profile.
  void ExpectTargets(int32_t line, int32_t target) {
    const std::vector<landrix::Target> targets = Targets(line, 50);
    ASSERT_EQ(targets.size(), 2u) << line;
    EXPECT_EQ(targets[0].ids, std::vector<KvDbObjectId>{LinkedId(Key(), target)}) << line << " -> " << target;
    const ControlEntity* profile = Link(Key(), target, 10);
    ASSERT_NE(profile, nullptr) << target;
    EXPECT_EQ(targets[1].ids, std::vector<KvDbObjectId>{IdOfIdentifier(&profile->CADObjectID)})
        << line << " -> " << target;
  }

  JunctionArm* arms_[2] = {};
};

using Names = std::vector<std::u16string>;

TEST_F(CorridorArmRulesTest, WithoutSlipLanesTheKerbsCarryTheLanesToTheCentreAndInterArmLines) {
  SlipLanes(false, false);
  ArmLines({2001, 2002, 2012, 2013, 2014, 2015, 2016, 2017, 2020, 2030});
  ASSERT_EQ(Pass(), 1);
  // The entry, inter-arm and exit kerbs; the edges of the slip lanes the
  // arm has not carry nothing, nor do the centre and inter-arm lines.
  EXPECT_EQ(BaselineNames(), (Names{u"L2015", u"L2016", u"L2017"}));
  for (const int32_t line : {2015, 2016, 2017}) EXPECT_NE(Link(Key(), line, 50), nullptr) << line;
  for (const int32_t line : {2001, 2002, 2012, 2013, 2014, 2020, 2030}) EXPECT_EQ(Link(Key(), line, 50), nullptr);
  WidthAndElevationTargets({2015, 2016, 2017});
  ASSERT_EQ(Pass(), 1);
  ExpectTargets(2015, 2001);
  ExpectTargets(2016, 2002);
  ExpectTargets(2017, 2001);
}

TEST_F(CorridorArmRulesTest, TheExitKerbTakesTheLaneAssemblyOfTheOtherDrivingSide) {
  // The exit kerb's lanes run outwards from the centre line, the other way
  // from the entry's: its assembly is the one made for the other driving
  // side. The two sides' files differ by their width here.
  for (const char* units : {"Metric", "Imperial"}) {
    WriteAssembly(u"Pathora Lane", std::string("-RHD-") + units, 7);
    WriteAssembly(u"Pathora Lane", std::string("-LHD-") + units, 5);
  }
  SlipLanes(false, false);
  ArmLines({2001, 2002, 2015, 2016, 2017});
  ASSERT_EQ(Pass(), 1);
  auto widthOf = [&](int32_t line) {
    const ControlEntity* link = Link(Key(), line, 50);
    EXPECT_NE(link, nullptr) << line;
    if (!link) return 0.0;
    auto* assembly = Open<landrix::LndcAssembly>(IdOfIdentifier(&link->CADObjectID));
    if (!assembly) return 0.0;
    const double width = assembly->width();
    assembly->close();
    return width;
  };
  const bool rightHand = junction_->HostData.DrivingConvention == 2;
  const double own = rightHand ? 7 : 5, other = rightHand ? 5 : 7;
  EXPECT_EQ(widthOf(2015), own);
  EXPECT_EQ(widthOf(2016), own);
  EXPECT_EQ(widthOf(2017), other);
}

TEST_F(CorridorArmRulesTest, SlipLanesMoveTheEntryAndInterArmBaselinesToTheCarriagewayEdge) {
  // Arm 0 has slip lanes, the arm before it not: the exit keeps its kerb.
  SlipLanes(true, false);
  ArmLines({2001, 2002, 2012, 2013, 2014, 2015, 2016, 2017, 2020, 2030});
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(BaselineNames(), (Names{u"L2012", u"L2013", u"L2017", u"L2030"}));
  WidthAndElevationTargets({2012, 2013, 2017, 2030});
  ASSERT_EQ(Pass(), 1);
  ExpectTargets(2012, 2001);
  ExpectTargets(2013, 2002);
  ExpectTargets(2017, 2001);
  // The slip lane's inner edge reaches out to its outer kerb.
  ExpectTargets(2030, 2020);
}

TEST_F(CorridorArmRulesTest, TheSlipLanesOfThePrecedingArmMoveTheExitBaselineToTheCarriagewayEdge) {
  SlipLanes(false, true);
  ArmLines({2001, 2002, 2012, 2013, 2014, 2015, 2016, 2017, 2020, 2030});
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(BaselineNames(), (Names{u"L2014", u"L2015", u"L2016"}));
  WidthAndElevationTargets({2014});
  ASSERT_EQ(Pass(), 1);
  ExpectTargets(2014, 2001);
}

TEST_F(CorridorArmRulesTest, DiroraduvCrownLinesStandBetweenTheEdgesAndTheCentre) {
  SlipLanes(false, false);
  AsRoundabout(junction_)->Surface.Flags = 0x1 | 0x100;
  ArmLines({2001, 2002, 2015, 2016, 2017, 2051, 2052, 2053});
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(BaselineNames(), (Names{u"L2015", u"L2016", u"L2017", u"L2051", u"L2052", u"L2053"}));
  WidthAndElevationTargets({2015, 2016, 2017, 2051, 2052, 2053});
  ASSERT_EQ(Pass(), 1);
  ExpectTargets(2051, 2001);
  ExpectTargets(2052, 2002);
  ExpectTargets(2053, 2001);
  ExpectTargets(2015, 2051);
  ExpectTargets(2016, 2052);
  ExpectTargets(2017, 2053);
}

TEST_F(CorridorArmRulesTest, CutAndFillBaselinesOnTheKerbsTakeTheExistingGround) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x400000;
  SlipLanes(false, false);
  ArmLines({2001, 2002, 2015, 2016, 2017});
  ASSERT_EQ(Pass(), 1);
  // Each kerb carries its lane and a verge of the cut-and-fill assembly.
  EXPECT_EQ(BaselineNames(), (Names{u"L2015", u"L2015 Verge", u"L2016", u"L2016 Verge", u"L2017", u"L2017 Verge"}));
  for (const int32_t line : {2015, 2016, 2017}) {
    const ControlEntity* link = Link(Key(), line, 60);
    ASSERT_NE(link, nullptr) << line;
    auto* assembly = Open<landrix::LndcAssembly>(IdOfIdentifier(&link->CADObjectID));
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->name(), u"Roundabout 1 L" + testing_support::U16(std::to_string(line)) + u" Verge");
    assembly->close();
  }
  // Two surface targets, none holding the ground: the last takes it; the
  // width target beside them is left alone.
  SetTargets(2015, 60, {{1, u"Cut", u"Daylight", {}}, {1, u"Fill", u"Daylight", {}}, {4, u"Width", u"Daylight", {}}});
  ASSERT_EQ(Pass(), 1);
  const std::vector<landrix::Target> targets = Targets(2015, 60);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_TRUE(targets[0].ids.empty());
  EXPECT_EQ(targets[1].ids, std::vector<KvDbObjectId>{ground_});
  EXPECT_TRUE(targets[2].ids.empty());
}

TEST_F(CorridorArmRulesTest, SlipLaneKerbsTakeTheCutAndFillInsteadOfTheArmKerbs) {
  AsRoundabout(junction_)->Surface.LevelFlags |= 0x400000;
  // Both arms have slip lanes: neither the entry, the inter-arm nor the
  // exit kerb of arm 0 gets a verge; the slip lane's outer kerb does.
  SlipLanes(true, true);
  ArmLines({2001, 2002, 2012, 2013, 2014, 2015, 2016, 2017, 2020, 2030});
  ASSERT_EQ(Pass(), 1);
  EXPECT_EQ(BaselineNames(), (Names{u"L2012", u"L2013", u"L2014", u"L2020 Verge", u"L2030"}));
  EXPECT_NE(Link(Key(), 2020, 60), nullptr);
  for (const int32_t line : {2015, 2016, 2017}) EXPECT_EQ(Link(Key(), line, 60), nullptr) << line;
}

TEST_F(CorridorArmRulesTest, LinesOfAnArmTheRoundaboutHasNotMakeNoBaseline) {
  ArmLines({2001, 2002, 2015, 2016, 2017}, 9);
  ASSERT_EQ(Pass(), 1);
  // The lines have their alignments, but no arm 8 is there to build on.
  EXPECT_NE(LinkedId(9, 2015), KvDbObjectId{});
  EXPECT_EQ(Link(9, 2015, 50), nullptr);
  EXPECT_EQ(Link(0, 500), nullptr);
}

}  // namespace
