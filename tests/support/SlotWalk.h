#pragma once
// Walking the function table in a test: what one call of a slot gave, a
// test double of every slot's own signature, the stub of a slot called by
// its name, and the facts of the table as the system defines them (owner,
// failure result and who fills each slot), written out as ranges of slot
// numbers so that the table itself is checked against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "Slots.h"

namespace slot_walk {

// The slot numbers of a text of numbers and ranges: "0-1, 430-436, 448".
inline std::set<int32_t> Numbers(const char* ranges) {
  std::set<int32_t> numbers;
  const std::string text = ranges;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const size_t dash = part.find('-');
    const int32_t first = std::stoi(part.substr(0, dash));
    const int32_t last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    for (int32_t n = first; n <= last; ++n) numbers.insert(n);
    at = end + 1;
  }
  return numbers;
}

// Owners of the slots, by the slots each owns.
inline const char kHostKrxSlots[] =
    "0-1, 430-436, 438-439, 442-444, 448, 452-456, 459-461, 464-467, 469-470, 474, 476-492, 494-514, 516, 520-521, "
    "523-529, 531, 539-540, 547-550, 552-569, 576-581, 596-597";
inline const char kUiSlots[] = "2-4, 425-426, 1147-1223, 1225-1232, 1234-1259, 1387-1388, 1468-1469, 1471-1484";
inline const char kClaySlots[] = "5-9, 747-852, 859-877";
inline const char kHostSlots[] =
    "427-429, 437, 440-441, 445-447, 449-451, 457-458, 462-463, 468, 471-473, 475, 493, 515, 517-519, 522, 530, "
    "538, 541-546, 551, 570-575, 598, 1511-1512";
inline const char kHostLandrixSlots[] = "582-595";
inline const char kDwgSlots[] = "599-717, 719-746";
inline const char kRptSlots[] = "878-900";
inline const char kDrvSlots[] = "901-991";
inline const char kDbSlots[] = "992-1072, 1074-1146";
inline const char kPrkSlots[] = "1260-1335";
inline const char kPbbSlots[] = "1336-1367";
// 1379 frees an arm that never joined its junction; the interactive
// extension calls it.
inline const char kJtnSlots[] = "1368-1386, 1389-1467, 1485";
inline const char kVizSlots[] = "1486-1508";
inline const char kNoOwnerSlots[] = "1510";

inline const std::pair<SlotOwner, const char*> kOwners[] = {
    {SlotOwner::HOSTKRX, kHostKrxSlots}, {SlotOwner::UI, kUiSlots},     {SlotOwner::CLAY, kClaySlots},
    {SlotOwner::HOST, kHostSlots},       {SlotOwner::HOSTLANDRIX, kHostLandrixSlots},
    {SlotOwner::DWG, kDwgSlots},         {SlotOwner::RPT, kRptSlots},   {SlotOwner::DRV, kDrvSlots},
    {SlotOwner::DB, kDbSlots},           {SlotOwner::PRK, kPrkSlots},   {SlotOwner::PBB, kPbbSlots},
    {SlotOwner::JTN, kJtnSlots},         {SlotOwner::VIZ, kVizSlots},   {SlotOwner::NONE, kNoOwnerSlots}};

// The failure result of each slot, by its result: the slots that hand back a
// record, object, handle or text give null; those that answer a plain number
// or a yes/no 0; measures 0.0 (a few -11.0 or 1.0); those that give nothing
// nothing; every other slot answers a status, -11. 887 (the natural body
// height) answers the status of the profile positioning it runs, so its
// failure is -11 too; 783 writes an ini value and gives nothing; 1335 gives a
// parking standard or null.
inline const char kPointerResults[] =
    "5, 425, 437, 445, 484, 486-487, 501, 512, 521, 604-605, 607-629, 638, 640, 647, 651, 653-654, 666, 669-673, "
    "703-704, 744, 761-767, 774-775, 777, 781, 792, 796-797, 799, 805, 807-808, 815, 820, 827-828, 830, 837-838, "
    "886, 908, 910-911, 939-940, 946, 948, 1004, 1006, 1010, 1012, 1019-1020, 1023-1032, 1035-1036, 1038-1043, "
    "1045, 1057-1061, 1063, 1072, 1084, 1128, 1140, 1142, 1192, 1226, 1272-1274, 1276, 1279, 1282, 1284, 1286, "
    "1288, 1290, 1292, 1294, 1299, 1310-1311, 1319-1321, 1332, 1335, 1348, 1354-1356, 1404-1408, 1462, 1465, 1485";
inline const char kZeroResults[] =
    "489, 548, 569, 674, 716-717, 726-731, 735-736, 738-739, 741-743, 776, 826, 859, 866, 873, 912-913, "
    "1033-1034, 1037, 1047-1055, 1062, 1074, 1127, 1129, 1143-1145, 1191, 1241, 1313, 1357, 1457, 1467";
inline const char kDoubleResults[] = "701-702, 737, 959-961, 1178, 1308, 1329, 1331, 1444";
inline const char kMinus11DoubleResults[] = "664, 964, 1064-1069, 1459";
inline const char kNoResults[] = "783, 1431-1432, 1434-1435, 1492-1493, 1510";

inline SlotFailure ExpectedFailure(int32_t n) {
  static const std::set<int32_t> pointers = Numbers(kPointerResults), zeros = Numbers(kZeroResults),
                                 doubles = Numbers(kDoubleResults), minus11 = Numbers(kMinus11DoubleResults),
                                 nothing = Numbers(kNoResults);
  if (n == 2) return SlotFailure::GETSTRING;
  if (n == 458) return SlotFailure::GETLAYERNAME;
  if (n == 876) return SlotFailure::TITLE;
  if (n == 570) return SlotFailure::DBL_ONE;
  if (n == 829 || n == 839) return SlotFailure::MINUS1;
  if (pointers.count(n)) return SlotFailure::PTR;
  if (zeros.count(n)) return SlotFailure::ZERO;
  if (doubles.count(n)) return SlotFailure::DBL;
  if (minus11.count(n)) return SlotFailure::DBL_MINUS11;
  if (nothing.count(n)) return SlotFailure::VOID;
  return SlotFailure::STATUS;
}

// Who fills what. The object enabler's host layer fills the HOST slots but
// the usage-analytics services 571-575 (the interactive extension's) and
// 570 (never filled), and 554, 562, 564, 565 and 582, 587-589 of the other
// host layers; every engine module fills its own slots but 995, 1056, 1353
// and 1359, which stay empty; the extensions fill their lists; the
// road-design surface services 583-586 and 590-595 come only inside the
// road-design edition of the host. (The core extension's list is its own
// test's.)
inline const char kFilledByObjectEnablerHost[] =
    "427-429, 437, 440-441, 445-447, 449-451, 457-458, 462-463, 468, 471-473, 475, 493, 515, 517-519, 522, 530, "
    "538, 541-546, 551, 598, 1511-1512, 554, 562, 564-565, 582, 587-589";
inline const char kNeverFilledEngineSlots[] = "995, 1056, 1353, 1359";
inline const char kFilledByInteractiveExtension[] =
    "0-1, 430-436, 438-439, 442-444, 448, 452-456, 459-461, 464-467, 474, 476-488, 490, 492, 494-514, 516, 521, "
    "523-529, 531, 539-540, 547, 549-550, 552-553, 556-561, 563, 571-581, 596-597";

inline bool IsEngineOwner(SlotOwner owner) {
  switch (owner) {
    case SlotOwner::CLAY:
    case SlotOwner::DB:
    case SlotOwner::DRV:
    case SlotOwner::RPT:
    case SlotOwner::PRK:
    case SlotOwner::PBB:
    case SlotOwner::JTN:
    case SlotOwner::DWG:
    case SlotOwner::VIZ:
      return true;
    default:
      return false;
  }
}

// What one call of a slot gave.
struct Outcome {
  enum Kind { Nothing, Integer, Pointer, Double } kind = Nothing;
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

// Calls a function with value-initialised arguments (zeros and nulls).
template <typename R, typename... A>
Outcome CallWithZeros(R (*function)(A...)) {
  if constexpr (std::is_void_v<R>) {
    function(A{}...);
    return {};
  } else {
    return Describe(function(A{}...));
  }
}

inline bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && a.integer == b.integer && a.real == b.real && a.pointer == b.pointer;
}

// Checks what a call gave against a failure result.
inline void ExpectFailureResult(int32_t number, SlotFailure failure, const Outcome& got) {
  SCOPED_TRACE("slot " + std::to_string(number));
  switch (failure) {
    case SlotFailure::STATUS:
    case SlotFailure::GETSTRING:
      EXPECT_EQ(got.kind, Outcome::Integer);
      EXPECT_EQ(got.integer, kStatusNotAvailable);
      break;
    case SlotFailure::PTR:
    case SlotFailure::GETLAYERNAME:
      EXPECT_EQ(got.kind, Outcome::Pointer);
      EXPECT_EQ(got.pointer, nullptr);
      break;
    case SlotFailure::ZERO:
      EXPECT_EQ(got.kind, Outcome::Integer);
      EXPECT_EQ(got.integer, 0);
      break;
    case SlotFailure::DBL:
      EXPECT_EQ(got.kind, Outcome::Double);
      EXPECT_EQ(got.real, 0.0);
      break;
    case SlotFailure::DBL_MINUS11:
      EXPECT_EQ(got.kind, Outcome::Double);
      EXPECT_EQ(got.real, -11.0);
      break;
    case SlotFailure::DBL_ONE:
      EXPECT_EQ(got.kind, Outcome::Double);
      EXPECT_EQ(got.real, 1.0);
      break;
    case SlotFailure::VOID:
      EXPECT_EQ(got.kind, Outcome::Nothing);
      break;
    case SlotFailure::MINUS1:
      EXPECT_EQ(got.kind, Outcome::Integer);
      EXPECT_EQ(got.integer, -1);
      break;
    case SlotFailure::TITLE:
      ASSERT_EQ(got.kind, Outcome::Pointer);
      ASSERT_NE(got.pointer, nullptr);
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(got.pointer)), u"Brindel Pathora");
      break;
  }
}

// What a test double answers: a value that no failure result gives.
inline char doubleMarker[8] = "answer";
template <typename R>
R DoubleAnswer() {
  if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(doubleMarker);
  } else if constexpr (std::is_same_v<R, bool>) {
    return true;
  } else if constexpr (std::is_floating_point_v<R>) {
    return 7.5;
  } else {
    return R{7};
  }
}

// A test double of slot N's own signature that counts its calls.
template <int N, typename Fn = typename SlotTraits<N>::Fn>
struct Double;
template <int N, typename R, typename... A>
struct Double<N, R (*)(A...)> {
  static inline int32_t calls = 0;
  static R Call(A...) {
    ++calls;
    if constexpr (!std::is_void_v<R>) return DoubleAnswer<R>();
  }
  static Outcome Answer() {
    if constexpr (std::is_void_v<R>) {
      return {};
    } else {
      return Describe(DoubleAnswer<R>());
    }
  }
};

// One slot whose stub a deliverable carries, with the stub of the slot's
// name (of exactly the slot's signature, or it would not compile) and a
// test double for the slot.
struct StubRow {
  int32_t Number;
  SlotOwner Owner;
  SlotFn Stub;
  Outcome (*CallStub)(SlotFn stub);
  SlotFn DoubleService;
  int32_t* DoubleCalls;
  Outcome (*DoubleAnswer)();
};

template <int N>
Outcome CallStubAs(SlotFn stub) {
  return CallWithZeros(reinterpret_cast<typename SlotTraits<N>::Fn>(stub));
}

template <int N>
StubRow MakeStubRow(typename SlotTraits<N>::Fn stub) {
  return {N,
          SlotTraits<N>::owner,
          reinterpret_cast<SlotFn>(stub),
          &CallStubAs<N>,
          reinterpret_cast<SlotFn>(&Double<N>::Call),
          &Double<N>::calls,
          &Double<N>::Answer};
}

// The slots, module-down flags and user-interface flag of a record, put back
// when the object goes.
class SlotsKept {
 public:
  explicit SlotsKept(GlobalVariables* record) : record_(record) {
    std::copy(std::begin(record->SlotsLow), std::end(record->SlotsLow), low_.begin());
    std::copy(std::begin(record->SlotsHigh), std::end(record->SlotsHigh), high_.begin());
    std::copy(std::begin(record->ModuleDown), std::end(record->ModuleDown), down_.begin());
    uiDown_ = record->UIDown;
  }
  ~SlotsKept() {
    std::copy(low_.begin(), low_.end(), record_->SlotsLow);
    std::copy(high_.begin(), high_.end(), record_->SlotsHigh);
    std::copy(down_.begin(), down_.end(), record_->ModuleDown);
    record_->UIDown = uiDown_;
  }
  SlotsKept(const SlotsKept&) = delete;
  SlotsKept& operator=(const SlotsKept&) = delete;

 private:
  GlobalVariables* record_;
  std::array<SlotFn, kSlotsLowCount> low_;
  std::array<SlotFn, kSlotsHighCount> high_;
  std::array<int32_t, kModuleDownFlagCount> down_;
  int32_t uiDown_;
};

// Calls every row's stub by its name: with the slot empty it gives the
// slot's failure result; with the double in the slot it reaches the double
// once and hands back its answer; with the owner's module down the double is
// not reached and the failure result comes back, but for the one slot that
// tests no flag, which reaches the double with every flag set. The record's
// slots and flags are put back afterwards.
template <typename Rows>
void WalkStubs(GlobalVariables* record, const Rows& rows) {
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record, Settings) << "the stubs read the record through Settings";
  SlotsKept kept(record);
  for (const StubRow& row : rows) {
    SCOPED_TRACE("slot " + std::to_string(row.Number));
    SlotFn* cell = SlotCell(record, row.Number);
    ASSERT_NE(cell, nullptr);
    const SlotFailure failure = ExpectedFailure(row.Number);
    *cell = nullptr;
    ExpectFailureResult(row.Number, failure, row.CallStub(row.Stub));

    *cell = row.DoubleService;
    *row.DoubleCalls = 0;
    EXPECT_TRUE(SameOutcome(row.CallStub(row.Stub), row.DoubleAnswer()));
    EXPECT_EQ(*row.DoubleCalls, 1);

    if (row.Owner == SlotOwner::NONE) {
      for (int32_t& flag : record->ModuleDown) flag = 1;
      record->UIDown = 1;
      EXPECT_TRUE(SameOutcome(row.CallStub(row.Stub), row.DoubleAnswer()));
      EXPECT_EQ(*row.DoubleCalls, 2);
      for (int32_t& flag : record->ModuleDown) flag = 0;
      record->UIDown = 0;
    } else {
      int32_t* flag = const_cast<int32_t*>(OwnerDownFlag(record, row.Owner));
      *flag = 1;
      ExpectFailureResult(row.Number, failure, row.CallStub(row.Stub));
      EXPECT_EQ(*row.DoubleCalls, 1);
      *flag = 0;
    }
    *cell = nullptr;
  }
}

}  // namespace slot_walk
