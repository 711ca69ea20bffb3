#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "EngineFixture.h"
#include "SlotWalk.h"
#include "Slots.h"
#include "clay/CLAY_Main.h"

using testing_support::EngineTest;

namespace {

using slot_walk::Describe;
using slot_walk::Outcome;

// Calls slot N through the stub logic with zero arguments.
template <int N, typename R, typename... A>
Outcome CallWithZeros(R (*)(A...)) {
  if constexpr (std::is_void_v<R>) {
    CallSlot<N, void, A...>(A{}...);
    return {};
  } else {
    return Describe(CallSlot<N, R, A...>(A{}...));
  }
}

template <int N>
Outcome Probe() {
  return CallWithZeros<N>(static_cast<typename SlotTraits<N>::Fn>(nullptr));
}

using ProbeFn = Outcome (*)();
const std::map<int32_t, ProbeFn>& Probes() {
  static const std::map<int32_t, ProbeFn> probes = {
#define SLOTF(n, owner, name, failure, result, params, args) {n, Probe<n>},
#define SLOTV(n, owner, name, failure, ...)
#include "SlotTable.inc"
#undef SLOTF
#undef SLOTV
  };
  return probes;
}

// The failure result each slot must give, checked against what its probe got.
void ExpectFailureResult(const SlotDescription& slot, const Outcome& got) {
  SCOPED_TRACE(slot.Name);
  slot_walk::ExpectFailureResult(slot.Number, slot.Failure, got);
}

void ExpectEveryStubFails() {
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& slot = kSlotTable[i];
    if (slot.Number == 1202) continue;  // variable arguments: its own test
    ExpectFailureResult(slot, Probes().at(slot.Number)());
  }
  // The object enabler's own stubs, by name, with the results callers see.
  EXPECT_EQ(DisplayCADText(u"text"), -11);
  EXPECT_EQ(CurrentDrawingSettingsPtr(), nullptr);
  EXPECT_EQ(CurrentDrawingUORPerMasterUnit(), 1.0);
  EXPECT_EQ(CalculateDynamicsMinRadius(nullptr, 30.0, ScalingUnitDetails{}, 0.2, 0.05, 0), 0.0);
  EXPECT_FALSE(VerifyVersionFromArcady());
}

TEST(SlotTableTest, TableHasEverySlotOnceWithItsOwner) {
  std::map<SlotOwner, int> counts;
  std::set<int32_t> numbers;
  int32_t previous = -1;
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& slot = kSlotTable[i];
    EXPECT_TRUE(IsValidSlotNumber(slot.Number)) << slot.Number;
    EXPECT_GT(slot.Number, previous) << "slots are listed in order, once each";
    previous = slot.Number;
    numbers.insert(slot.Number);
    ++counts[slot.Owner];
  }
  EXPECT_EQ(kSlotTableSize, 1080);
  const std::map<SlotOwner, int> expected = {
      {SlotOwner::HOSTKRX, 111}, {SlotOwner::UI, 134},  {SlotOwner::CLAY, 130}, {SlotOwner::HOST, 45},
      {SlotOwner::HOSTLANDRIX, 14}, {SlotOwner::DWG, 147}, {SlotOwner::RPT, 23}, {SlotOwner::DRV, 91},
      {SlotOwner::DB, 154},      {SlotOwner::PRK, 76},  {SlotOwner::PBB, 32},  {SlotOwner::JTN, 99},
      {SlotOwner::VIZ, 23},      {SlotOwner::NONE, 1}};
  EXPECT_EQ(counts, expected);
  for (int32_t unassigned : {718, 1224, 1233, 1470, 1509}) EXPECT_EQ(numbers.count(unassigned), 0u);
}

// Every row against the facts of its slot: the owner, whose module-down
// flag its stubs test, and the failure result its stubs give.
TEST(SlotTableTest, EveryRowHasItsSlotsOwnerAndFailureResult) {
  std::map<int32_t, SlotOwner> owners;
  for (const auto& [owner, ranges] : slot_walk::kOwners)
    for (int32_t n : slot_walk::Numbers(ranges)) EXPECT_TRUE(owners.emplace(n, owner).second) << n;
  std::set<int32_t> listed;
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& row = kSlotTable[i];
    SCOPED_TRACE(std::to_string(row.Number) + " " + row.Name);
    listed.insert(row.Number);
    ASSERT_EQ(owners.count(row.Number), 1u) << "not a slot";
    EXPECT_EQ(row.Owner, owners.at(row.Number));
    EXPECT_EQ(row.Failure, slot_walk::ExpectedFailure(row.Number));
  }
  EXPECT_EQ(listed.size(), owners.size());
}

// The signatures that tell callers most: result and arguments.
template <typename Fn>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  static constexpr size_t arguments = sizeof...(A);
  template <size_t I>
  using Argument = std::tuple_element_t<I, std::tuple<A...>>;
};
template <int N>
using SignatureOf = Signature<typename SlotTraits<N>::Fn>;

static_assert(std::is_same_v<SlotTraits<0>::Fn, int32_t (*)(const char16_t*)>);
static_assert(SignatureOf<2>::arguments == 7 && std::is_same_v<SignatureOf<2>::Argument<1>, char16_t*> &&
              std::is_same_v<SignatureOf<2>::Result, int32_t>);
static_assert(SignatureOf<5>::arguments == 4 && std::is_pointer_v<SignatureOf<5>::Result>);
static_assert(std::is_same_v<SlotTraits<445>::Fn, DrawingSettings* (*)()>);
static_assert(SignatureOf<458>::arguments == 6 && std::is_same_v<SignatureOf<458>::Argument<5>, char16_t*> &&
              std::is_same_v<SignatureOf<458>::Result, char16_t*>);
static_assert(std::is_same_v<SlotTraits<563>::Fn, int32_t (*)(int32_t, int32_t, double)>);
static_assert(std::is_same_v<SlotTraits<570>::Fn, double (*)()>);
static_assert(SignatureOf<862>::arguments == 7 && std::is_same_v<SignatureOf<862>::Argument<0>, int32_t> &&
              std::is_same_v<SignatureOf<862>::Argument<1>, char16_t*>);
// The product title takes the flag that asks about the road-design host's
// surface services.
static_assert(std::is_same_v<SlotTraits<876>::Fn, const char16_t* (*)(int32_t)>);
static_assert(SignatureOf<931>::arguments == 5 && std::is_same_v<SignatureOf<931>::Result, int32_t>);
static_assert(SignatureOf<1178>::arguments == 6 && std::is_same_v<SignatureOf<1178>::Result, double>);
static_assert(std::is_same_v<SlotTraits<1241>::Fn, bool (*)()>);
static_assert(SignatureOf<1510>::arguments == 6 && std::is_void_v<SignatureOf<1510>::Result>);
static_assert(SignatureOf<887>::arguments == 4 && std::is_same_v<SignatureOf<887>::Result, int32_t>);

TEST(SlotTableTest, EveryStubFailsBeforeTheCoreStart) {
  ASSERT_EQ(Settings, nullptr);
  ExpectEveryStubFails();
  char16_t buffer[8] = u"junk";
  EXPECT_EQ(GetString(1, buffer, 8, nullptr, nullptr, nullptr, nullptr), kStatusNotAvailable);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(GetString(1, nullptr, 8, nullptr, nullptr, nullptr, nullptr), kStatusNotAvailable);
  char16_t layer[8] = u"junk";
  EXPECT_EQ(GetLayerName(nullptr, nullptr, nullptr, nullptr, nullptr, layer), nullptr);
  EXPECT_EQ(layer[0], u'\0');
  EXPECT_EQ(UnnamedUIService1202(1, 2, 3), kStatusNotAvailable);
}

class SlotsAfterStartTest : public EngineTest {};

TEST_F(SlotsAfterStartTest, EveryStubFailsAfterShutDown) {
  ShutDown();
  ExpectEveryStubFails();
}

// After the object enabler's start, without an extension or the
// user-interface module, exactly the slots its host layer and its engine
// modules fill hold a service, each in its own slot; the test's registrar
// stands in for an extension in slot 0 (the command line).
TEST_F(SlotsAfterStartTest, ExactlyTheObjectEnablersSlotsAreFilledAfterTheStart) {
  const std::set<int32_t> host = slot_walk::Numbers(slot_walk::kFilledByObjectEnablerHost);
  const std::set<int32_t> never = slot_walk::Numbers(slot_walk::kNeverFilledEngineSlots);
  int32_t filledCount = 0;
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& row = kSlotTable[i];
    const bool expected = row.Number == slot::DisplayCADText || host.count(row.Number) ||
                          (slot_walk::IsEngineOwner(row.Owner) && !never.count(row.Number));
    const bool filled = *SlotCell(Settings, row.Number) != nullptr;
    EXPECT_EQ(filled, expected) << row.Number << " " << row.Name;
    filledCount += filled;
  }
  // 47 host services, the command line and 771 engine services (775 slots,
  // 4 of them left empty).
  EXPECT_EQ(filledCount, 47 + 1 + 771);
}

// The object enabler reaches the host layers and the user-interface module
// only through stubs: it carries one of every such slot's name and
// signature, which calls through the slot while the owner is up and gives
// the slot's failure result otherwise; for the engine's slots it carries
// the services themselves.
TEST_F(SlotsAfterStartTest, ObjectEnablerCarriesAStubOfEveryHostAndUserInterfaceSlot) {
  static const std::vector<slot_walk::StubRow> rows = {
#define SLOT_WALK_HOST SLOT_WALK_ROW
#define SLOT_WALK_HOSTKRX SLOT_WALK_ROW
#define SLOT_WALK_HOSTLANDRIX SLOT_WALK_ROW
#define SLOT_WALK_UI SLOT_WALK_ROW
#define SLOT_WALK_NONE SLOT_WALK_ROW
#define SLOT_WALK_CLAY SLOT_WALK_SKIP
#define SLOT_WALK_DB SLOT_WALK_SKIP
#define SLOT_WALK_DRV SLOT_WALK_SKIP
#define SLOT_WALK_RPT SLOT_WALK_SKIP
#define SLOT_WALK_PRK SLOT_WALK_SKIP
#define SLOT_WALK_PBB SLOT_WALK_SKIP
#define SLOT_WALK_JTN SLOT_WALK_SKIP
#define SLOT_WALK_DWG SLOT_WALK_SKIP
#define SLOT_WALK_VIZ SLOT_WALK_SKIP
#include "SlotStubRows.inc"
  };
  // 45 + 111 + 14 host slots, 134 of the user-interface module (one of them
  // with variable arguments, walked on its own) and the one without owner.
  EXPECT_EQ(rows.size(), 45u + 111u + 14u + 133u + 1u);
  slot_walk::WalkStubs(Settings, rows);
}

// The slots that the engine's CLAY module fills among those it had left
// empty: library types and the feature switches.
TEST_F(SlotsAfterStartTest, LibraryTypeAndFeatureServicesAnswerThroughTheirSlots) {
  EXPECT_EQ((CallSlot<slot::LibraryTypeIsValid, int32_t>(int32_t{4})), 1);
  EXPECT_EQ((CallSlot<slot::LibraryTypeIsValid, int32_t>(int32_t{9})), -1);
  EXPECT_EQ((CallSlot<slot::ResetFeatures, int32_t>()), 1);
  EXPECT_EQ((CallSlot<slot::EnableFeatures, int32_t>(int32_t{0x5})), 1);
  EXPECT_EQ((CallSlot<slot::FeaturesEnabled, int32_t>()), 0x5);
}

TEST_F(SlotsAfterStartTest, ModuleFlagSilencesOnlyItsOwnSlots) {
  EXPECT_EQ((CallSlot<slot::PRKSystemSize, int32_t>()), kSystemSize);
  Settings->ModuleDown[kDownPRK] = 1;
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& slot = kSlotTable[i];
    if (slot.Owner == SlotOwner::PRK) ExpectFailureResult(slot, Probes().at(slot.Number)());
  }
  EXPECT_EQ((CallSlot<slot::DBSystemSize, int32_t>()), kSystemSize);
  EXPECT_EQ((CallSlot<slot::PBBSystemSize, int32_t>()), kSystemSize);
  EXPECT_EQ(HOSTSystemSize(), kSystemSize);
  Settings->ModuleDown[kDownPRK] = 0;
  EXPECT_EQ((CallSlot<slot::PRKSystemSize, int32_t>()), kSystemSize);
}

int32_t boxesShown = 0;
int32_t CountingBox(WindowHandle, int32_t, int32_t, int32_t, const char16_t*, const char16_t*) { return ++boxesShown; }

// Slot 570 is filled by no deliverable: its stub always answers 1.0.
TEST_F(SlotsAfterStartTest, UnitsPerMasterUnitIsAlwaysOne) {
  EXPECT_EQ(*SlotCell(Settings, slot::CurrentDrawingUORPerMasterUnit), nullptr);
  EXPECT_EQ(CurrentDrawingUORPerMasterUnit(), 1.0);
}

// While the user-interface module is down a text asked of it is the empty
// text, and nothing is written without a buffer.
TEST_F(SlotsAfterStartTest, TextsOfTheUserInterfaceAreEmptyWhileItIsDown) {
  slot_walk::SlotsKept kept(Settings);
  StoreSlot<slot::GetString>(Settings, +[](int32_t, char16_t* buffer, int32_t, const char16_t*, const char16_t*,
                                           const char16_t*, const char16_t*) {
    if (buffer) buffer[0] = u'x';
    return 1;
  });
  Settings->UIDown = 1;
  char16_t buffer[8] = u"junk";
  EXPECT_EQ(GetString(5, buffer, 8, nullptr, nullptr, nullptr, nullptr), -11);
  EXPECT_EQ(std::u16string(buffer), u"");
  EXPECT_EQ(GetString(5, nullptr, 8, nullptr, nullptr, nullptr, nullptr), -11);
  Settings->UIDown = 0;
  EXPECT_EQ(GetString(5, buffer, 8, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(buffer[0], u'x');
}

TEST_F(SlotsAfterStartTest, UserInterfaceFlagSilencesItsSlotsUntilCleared) {
  StoreSlot<slot::DisplayMsgBox>(Settings, CountingBox);
  Settings->UIDown = 7;
  EXPECT_EQ(DisplayMsgBox(nullptr, 1, 0, 0, nullptr, nullptr), kStatusNotAvailable);
  EXPECT_EQ(boxesShown, 0);
  Settings->UIDown = 0;
  EXPECT_EQ(DisplayMsgBox(nullptr, 1, 0, 0, nullptr, nullptr), 1);
}

int32_t extentsCalls = 0;
void CountExtents(TextBox*, const char16_t*, double*, double*, double*, double*) { ++extentsCalls; }

TEST_F(SlotsAfterStartTest, TextExtentsSlotTestsNoFlag) {
  double x = 5;
  CalcTextLocalExtents(nullptr, u"t", &x, &x, &x, &x);
  EXPECT_EQ(x, 5);  // empty slot: outputs untouched
  StoreSlot<slot::CalcTextLocalExtents>(Settings, CountExtents);
  for (int32_t& flag : Settings->ModuleDown) flag = 1;
  Settings->UIDown = 1;
  CalcTextLocalExtents(nullptr, u"t", &x, &x, &x, &x);
  EXPECT_EQ(extentsCalls, 1);
  for (int32_t& flag : Settings->ModuleDown) flag = 0;
  Settings->UIDown = 0;
}

int32_t SumVariable(int32_t first, int32_t second, std::va_list rest) { return first + second + va_arg(rest, int); }

TEST_F(SlotsAfterStartTest, VariableArgumentSlotPassesItsList) {
  EXPECT_EQ(UnnamedUIService1202(1, 2, 40), kStatusNotAvailable);
  StoreSlot<slot::UnnamedUIService1202>(Settings, SumVariable);
  EXPECT_EQ(UnnamedUIService1202(1, 2, 40), 43);
}

TEST_F(SlotsAfterStartTest, ProductTitleFallsBackWhileTheSlotIsEmpty) {
  EXPECT_EQ((CallSlot<slot::GetProductTitle, const char16_t*>(0)), std::u16string(u"Brindel Pathora"));
  *SlotCell(Settings, slot::GetProductTitle) = nullptr;
  EXPECT_EQ((CallSlot<slot::GetProductTitle, const char16_t*>(0)), std::u16string(u"Brindel Pathora"));
}

}  // namespace
