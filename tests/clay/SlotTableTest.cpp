#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "EngineFixture.h"
#include "Slots.h"
#include "clay/CLAY_Main.h"

using testing_support::EngineTest;

namespace {

// What one call of a slot through the table gave.
struct Outcome {
  enum Kind { Status, Pointer, Integer, Double, Nothing, Text } kind;
  int64_t integer = 0;
  double real = 0;
  const void* pointer = nullptr;
};

template <typename R>
Outcome Describe(R value) {
  if constexpr (std::is_pointer_v<R>) {
    return {Outcome::Pointer, 0, 0, reinterpret_cast<const void*>(value)};
  } else if constexpr (std::is_floating_point_v<R>) {
    return {Outcome::Double, 0, value, nullptr};
  } else if constexpr (std::is_same_v<R, uint32_t>) {
    // A 32-bit unsigned result carries the status in its bits.
    return {Outcome::Integer, static_cast<int32_t>(value), 0, nullptr};
  } else {
    return {Outcome::Integer, static_cast<int64_t>(value), 0, nullptr};
  }
}

// Calls slot N through the stub logic with zero arguments.
template <int N, typename R, typename... A>
Outcome CallWithZeros(R (*)(A...)) {
  if constexpr (std::is_void_v<R>) {
    CallSlot<N, void, A...>(A{}...);
    return {Outcome::Nothing};
  } else {
    return Describe(CallSlot<N, R, A...>(A{}...));
  }
}

// Slots without a signature yet: a stand-in signature by failure kind. Such a
// slot is never filled (a service cannot be stored without its signature).
template <SlotFailure F>
auto StandIn() {
  if constexpr (F == SlotFailure::PTR) return static_cast<void* (*)()>(nullptr);
  else if constexpr (F == SlotFailure::ZERO) return static_cast<int32_t (*)()>(nullptr);
  else if constexpr (F == SlotFailure::DBL || F == SlotFailure::DBL_MINUS11 || F == SlotFailure::DBL_ONE)
    return static_cast<double (*)()>(nullptr);
  else if constexpr (F == SlotFailure::VOID) return static_cast<void (*)()>(nullptr);
  else return static_cast<int32_t (*)()>(nullptr);
}

template <int N, typename = void>
struct HasSignature : std::false_type {};
template <int N>
struct HasSignature<N, std::void_t<typename SlotTraits<N>::Fn>> : std::true_type {};

template <int N>
Outcome Probe() {
  if constexpr (HasSignature<N>::value)
    return CallWithZeros<N>(static_cast<typename SlotTraits<N>::Fn>(nullptr));
  else
    return CallWithZeros<N>(StandIn<SlotTraits<N>::failure>());
}

using ProbeFn = Outcome (*)();
const std::map<int32_t, ProbeFn>& Probes() {
  static const std::map<int32_t, ProbeFn> probes = {
#define SLOT(n, owner, name, failure) {n, Probe<n>},
#define SLOTF(n, owner, name, failure, result, params, args) {n, Probe<n>},
#define SLOTV(n, owner, name, failure, ...)
#include "SlotTable.inc"
#undef SLOT
#undef SLOTF
#undef SLOTV
  };
  return probes;
}

// The failure result each slot must give, checked against what its probe got.
void ExpectFailureResult(const SlotDescription& slot, const Outcome& got) {
  SCOPED_TRACE(std::string(slot.Name) + " (" + std::to_string(slot.Number) + ")");
  switch (slot.Failure) {
    case SlotFailure::STATUS: EXPECT_EQ(got.integer, kStatusNotAvailable); break;
    case SlotFailure::PTR: EXPECT_EQ(got.pointer, nullptr); break;
    case SlotFailure::ZERO: EXPECT_EQ(got.integer, 0); break;
    case SlotFailure::DBL: EXPECT_EQ(got.real, 0.0); break;
    case SlotFailure::DBL_MINUS11: EXPECT_EQ(got.real, -11.0); break;
    case SlotFailure::DBL_ONE: EXPECT_EQ(got.real, 1.0); break;
    case SlotFailure::VOID: EXPECT_EQ(got.kind, Outcome::Nothing); break;
    case SlotFailure::MINUS1: EXPECT_EQ(got.integer, -1); break;
    case SlotFailure::GETSTRING: EXPECT_EQ(got.integer, kStatusNotAvailable); break;
    case SlotFailure::GETLAYERNAME: EXPECT_EQ(got.pointer, nullptr); break;
    case SlotFailure::TITLE:
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(got.pointer)), u"Brindel Pathora");
      break;
  }
}

void ExpectEveryStubFails() {
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& slot = kSlotTable[i];
    if (slot.Number == 1202) continue;  // variable arguments: its own test
    ExpectFailureResult(slot, Probes().at(slot.Number)());
  }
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

// After a full start of the object enabler every slot that has a signature
// and belongs to a module that is up (the engine modules and the object
// enabler's host layer) is filled, but for the slots listed here, which are
// empty on purpose. A service given its signature in the table but not stored
// by its module fails here.
TEST_F(SlotsAfterStartTest, EverySlotOfTheLoadedModulesIsFilled) {
  const std::set<SlotOwner> loaded = {SlotOwner::HOST, SlotOwner::CLAY, SlotOwner::DB,  SlotOwner::DRV,
                                      SlotOwner::RPT,  SlotOwner::PRK,  SlotOwner::PBB, SlotOwner::JTN,
                                      SlotOwner::DWG,  SlotOwner::VIZ};
  const std::map<int32_t, const char*> emptyOnPurpose = {
      {slot::LogDesktopAnalyticsWayPoint, "the interactive extension fills it"},
      {slot::StartupDesktopAnalytics, "the interactive extension fills it"},
      {slot::ShutdownDesktopAnalytics, "the interactive extension fills it"},
      {slot::LogDesktopAnalyticsCommandStart, "the interactive extension fills it"},
      {slot::LogDesktopAnalyticsCommandEnd, "the interactive extension fills it"},
      {slot::CurrentDrawingUORPerMasterUnit, "no deliverable ever fills it"},
  };
  for (int32_t i = 0; i < kSlotTableSize; ++i) {
    const SlotDescription& row = kSlotTable[i];
    if (!row.HasSignature || !loaded.count(row.Owner)) continue;
    const bool filled = *SlotCell(Settings, row.Number) != nullptr;
    const auto listed = emptyOnPurpose.find(row.Number);
    if (listed == emptyOnPurpose.end())
      EXPECT_TRUE(filled) << row.Number << " " << row.Name << " is not stored by its module";
    else
      EXPECT_FALSE(filled) << row.Number << " " << row.Name << " is filled now: take it off the list ("
                           << listed->second << ")";
  }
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
