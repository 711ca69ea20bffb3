// Model-exchange records: the road-design host's record file read back as
// it was written, its refusals, and the import's check of the records it is
// handed (every string, double, lane count and the arm array).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/qmx/QMX_RecordCheck.h"
#include "host/qmx/QMX_Records.h"
#include "landrix/qmx.h"

namespace {

using namespace ORV_INTEROP;

// A string object of the host's runtime over `text`, inline when short.
void SetText(QMXWideString* s, const std::u16string& text) {
  // The clearing also supplies the zero after an inline text, because the copy below moves only
  // the characters themselves.
  std::memset(s, 0, sizeof *s);
  s->Length = text.size();
  // Strictly less, so that one inline place is left for the closing zero.
  if (text.size() < QMXWideString::kInlineCapacity) {
    s->Capacity = QMXWideString::kInlineCapacity - 1;
    std::memcpy(s->Inline, text.data(), text.size() * sizeof(char16_t));
  } else {
    s->Capacity = text.size() + 3;  // room to spare, as a grown string has
    // The string borrows the caller's buffer: `text` must outlive the record and must not be
    // changed or moved meanwhile.
    s->Pointer = text.c_str();
  }
}

// The example roundabout: four arms on four roads, texts long and short.
struct Example {
  // Owns the characters that the longer strings of `data` and `arms` point to. A copied Example
  // would still point into the texts and arms of its source, so each test builds its own in place.
  std::vector<std::u16string> texts = {u"QMX-RB-1", u"Example Roundabout", u"{5E1C0B62-9A43-4C1D-8F57-2B6C1A0D9E31}",
                                       u"EG", u"North Road", u"East Road", u"South Road", u"West Road"};
  // Value-initialised, so the doubles the constructor doesn't set are zero and pass the check for
  // finite numbers.
  ORVRoundaboutData data{};
  std::vector<QMXRoundaboutARMDetails> arms = std::vector<QMXRoundaboutARMDetails>(4);

  Example() {
    QMXRoundaboutDetails& d = data.Details;
    SetText(&d.ExternalID, texts[0]);
    SetText(&d.Name, texts[1]);
    SetText(&d.StandardGUID, texts[2]);
    SetText(&d.Unused1, u"");
    SetText(&d.Unused2, u"");
    SetText(&d.ExistingGroundSurface, texts[3]);
    d.Position[0] = d.Position[1] = 100;
    d.Origin[0] = d.Origin[1] = 100;
    d.CirculatoryLanes = 1;
    d.CentralIslandDiameter = 30;
    d.ApronWidth = 2;
    d.CrossSlopeDirection = 45;
    d.CrossSlope = 2.5;
    for (size_t i = 0; i < arms.size(); ++i) {
      QMXRoundaboutARMDetails& a = arms[i];
      // The argument is a temporary that dies with this statement, so these identifiers ("ARM-1"
      // to "ARM-4") must stay short enough to be held inline.
      SetText(&a.ExternalID, u"ARM-" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      a.OrderKey = static_cast<int32_t>(i + 1);
      SetText(&a.AlignmentName, texts[4 + i]);
      // Gives 0, 60, 120 and 180, a different value for each arm, so that arms read back in the
      // wrong order are noticed.
      a.BlendPoint[0] = 60.0 * static_cast<double>(i);
      a.ApproachLanes = a.DepartureLanes = a.EntryLanes = a.ExitLanes = 1;
      a.EntryRoadLaneWidth = a.ExitRoadLaneWidth = 3.5;
      a.VerticalTransitionRadius = 500;
    }
    data.First = arms.data();
    // Last lies one past the fourth arm, and End marks the end of the storage. Any resize of
    // `arms` makes all three pointers stale.
    data.Last = data.End = arms.data() + arms.size();
  }
  std::vector<uint8_t> File(int32_t version = 1) const { return landrix::WriteQmxRecordFile(version, &data); }
};

// Copies the bytes because `at` need not be aligned for a 64-bit read. Nothing checks the range:
// eight bytes from `at` must lie within the file.
uint64_t Word(const std::vector<uint8_t>& file, size_t at) {
  uint64_t value;
  std::memcpy(&value, file.data() + at, sizeof value);
  return value;
}
void SetWord(std::vector<uint8_t>& file, size_t at, uint64_t value) { std::memcpy(file.data() + at, &value, sizeof value); }
// For the 32-bit fields of the head, such as the format at 4 and the arm count at 12, where a
// 64-bit write would also change the four bytes that follow.
void SetWord32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  std::memcpy(file.data() + at, &value, sizeof value);
}

constexpr size_t kHead = landrix::kQmxFileHead;
// The details follow the head directly, so a field's place in the file is the head's size plus its
// offset in the record. Within a string, the first word holds the text's offset from the start of
// the file in place of a pointer, the length is at 16 and the capacity at 24.
constexpr size_t kName = kHead + offsetof(QMXRoundaboutDetails, Name);                       // held through a pointer
constexpr size_t kSurface = kHead + offsetof(QMXRoundaboutDetails, ExistingGroundSurface);  // held inline

TEST(QmxRecordFile, ReadsBackWhatWasWritten) {
  const Example example;
  for (int32_t version : {1, 2}) {
    landrix::QmxRecord record;
    std::u16string why;
    ASSERT_TRUE(landrix::ReadQmxRecordFile(example.File(version), record, why)) << std::string(why.begin(), why.end());
    EXPECT_EQ(record.interfaceVersion(), version);
    ASSERT_EQ(record.armCount(), 4u);
    const auto* read = static_cast<const ORVRoundaboutData*>(record.data());
    // Asserted before any text or arm is read, since the expectations below follow the record's
    // pointers.
    ASSERT_TRUE(qmx::IsSoundRoundaboutData(read));
    const QMXRoundaboutDetails& d = read->Details;
    EXPECT_EQ(d.ExternalID.View(), u"QMX-RB-1");
    EXPECT_EQ(d.Name.View(), u"Example Roundabout");
    EXPECT_EQ(d.StandardGUID.View(), example.texts[2]);
    EXPECT_EQ(d.ExistingGroundSurface.View(), u"EG");
    EXPECT_EQ(d.Unused1.View(), u"");
    EXPECT_EQ(d.Position[0], 100);
    EXPECT_EQ(d.CentralIslandDiameter, 30);
    EXPECT_EQ(d.CrossSlope, 2.5);
    EXPECT_EQ(d.CirculatoryLanes, 1);
    ASSERT_EQ(read->Last - read->First, 4);
    EXPECT_EQ(read->End, read->Last);
    for (int32_t i = 0; i < 4; ++i) {
      const QMXRoundaboutARMDetails& a = read->First[i];
      EXPECT_EQ(a.ExternalID.View(), example.arms[static_cast<size_t>(i)].ExternalID.View());
      EXPECT_EQ(a.AlignmentName.View(), example.texts[static_cast<size_t>(4 + i)]);
      EXPECT_EQ(a.OrderKey, i + 1);
      EXPECT_EQ(a.BlendPoint[0], 60.0 * i);
      EXPECT_EQ(a.EntryRoadLaneWidth, 3.5);
      // The texts are the record's own, not the file's.
      EXPECT_NE(a.AlignmentName.Pointer, example.arms[static_cast<size_t>(i)].AlignmentName.Pointer);
    }
  }
}

TEST(QmxRecordFile, RefusesFilesItCannotTrustNamingWhy) {
  const std::vector<uint8_t> good = Example().File();
  // The end of the fourth arm. A file one byte shorter than this cuts into the last arm.
  const size_t textsStart = kHead + landrix::kQmxDetailsBytes + 4 * landrix::kQmxArmBytes;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    std::u16string why;
  };
  // Each case is built to reach the refusal it names. The text running past the end has its
  // capacity raised along with its length, or the capacity check could refuse it first. A length
  // of 2^63 characters of two bytes each wraps to 0 bytes in 64 bits, so a bounds check on the
  // plain product would let it through. Cutting the length of "EG" to 1 leaves the G where the
  // closing zero belongs. The 17 arms must be refused for their number, although the file is also
  // too short to hold them.
  const Case cases[] = {
      {"over 1 MiB", [](auto& f) { f.resize((size_t{1} << 20) + 1); }, u"larger than 1 MiB"},
      {"no details", [](auto& f) { f.resize(kHead + 100); }, u"too short"},
      {"arms cut short", [&](auto& f) { f.resize(textsStart - 1); }, u"too short"},
      {"another magic", [](auto& f) { f[3] = 'S'; }, u"not a record file"},
      {"format 2", [](auto& f) { SetWord32(f, 4, 2); }, u"another format"},
      {"17 arms", [](auto& f) { SetWord32(f, 12, 17); }, u"more than 16 arms"},
      {"a text at an odd offset", [](auto& f) { SetWord(f, kName, Word(f, kName) + 1); }, u"odd offset"},
      {"a text among the records", [](auto& f) { SetWord(f, kName, kHead); }, u"outside the text area"},
      {"a text beyond the end", [](auto& f) { SetWord(f, kName, f.size() + 2); }, u"outside the text area"},
      {"a text running past the end", [](auto& f) { SetWord(f, kName + 16, f.size()); SetWord(f, kName + 24, f.size()); },
       u"outside the text area"},
      {"a length of 2^63", [](auto& f) { SetWord(f, kName + 16, uint64_t{1} << 63); SetWord(f, kName + 24, ~uint64_t{0}); },
       u"outside the text area"},
      {"an inline text without its zero", [](auto& f) { SetWord(f, kSurface + 16, 1); }, u"lacks its zero"},
      {"a length above the capacity", [](auto& f) { SetWord(f, kName + 16, Word(f, kName + 24) + 1); },
       u"longer than its capacity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one case's damage doesn't carry over to the next.
    std::vector<uint8_t> file = good;
    c.spoil(file);
    landrix::QmxRecord record;
    std::u16string why;
    EXPECT_FALSE(landrix::ReadQmxRecordFile(file, record, why));
    // Only a part of the reason is compared, so its wording may grow around that part.
    EXPECT_NE(why.find(c.why), std::u16string::npos) << std::string(why.begin(), why.end());
    // A refused file must leave no arms in the record, even when the fault lies in a text and the
    // arms themselves could be read.
    EXPECT_EQ(record.armCount(), 0u);
  }
}

TEST(QmxRecordCheck, RefusesRecordsThatCannotBeTrusted) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Declared outside the cases because SetText only borrows it. SetText gives it a capacity of
  // 1,028, so its length agrees with its capacity and the refusal must come from the length alone.
  const std::u16string long1025(1025, u'x');
  struct Case {
    const char* name;
    std::function<void(Example&)> spoil;
  };
  // Each case starts from a sound example and breaks one rule. In "last after the storage", for
  // instance, End is moved to two arms after First while Last stays at four.
  const Case cases[] = {
      {"first after last", [](Example& e) { std::swap(e.data.First, e.data.Last); }},
      {"last after the storage", [](Example& e) { e.data.End = e.data.First + 2; }},
      {"a part of an arm",
       [](Example& e) {
         // Eight bytes back leaves three whole arms and a fraction of the fourth. End moves along,
         // so Last still doesn't pass it and only the uneven distance is wrong.
         e.data.Last = reinterpret_cast<QMXRoundaboutARMDetails*>(reinterpret_cast<char*>(e.data.Last) - 8);
         e.data.End = e.data.Last;
       }},
      {"17 arms",
       [](Example& e) {
         // Growing the vector moves the arms, so the pointers are set again below. The added arms
         // are copies of a sound one, which leaves their number as the only fault.
         e.arms.resize(17, e.arms[0]);
         e.data.First = e.arms.data();
         e.data.Last = e.data.End = e.arms.data() + 17;
       }},
      {"no first but a last", [](Example& e) { e.data.First = nullptr; }},
      {"a length above the capacity", [](Example& e) { e.data.Details.Name.Length = e.data.Details.Name.Capacity + 1; }},
      {"a text of 1,025 characters", [&](Example& e) { SetText(&e.data.Details.Name, long1025); }},
      {"an inline text without its zero", [](Example& e) { e.data.Details.ExistingGroundSurface.Inline[2] = u'X'; }},
      {"a null text pointer", [](Example& e) { e.arms[2].AlignmentName.Pointer = nullptr; }},
      {"a position not a number", [&](Example& e) { e.data.Details.Position[1] = kNaN; }},
      {"an unused double infinite", [&](Example& e) { e.data.Details.Unused3[15] = kInfinity; }},
      {"an arm's blend point infinite", [&](Example& e) { e.arms[3].BlendPoint[1] = -kInfinity; }},
      {"17 circulatory lanes", [](Example& e) { e.data.Details.CirculatoryLanes = 17; }},
      {"negative circulatory lanes", [](Example& e) { e.data.Details.CirculatoryLanes = -1; }},
      {"17 exit lanes", [](Example& e) { e.arms[1].ExitLanes = 17; }},
  };
  {
    Example sound;
    EXPECT_TRUE(qmx::IsSoundRoundaboutData(&sound.data));
    sound.data.Details.CirculatoryLanes = 0;  // made one by the import
    // The highest lane count accepted; the cases above show 17 refused.
    sound.arms[0].EntryLanes = 16;
    EXPECT_TRUE(qmx::IsSoundRoundaboutData(&sound.data));
    // All three must be null together: a null First with Last still set is among the refused
    // cases.
    sound.data.First = sound.data.Last = sound.data.End = nullptr;  // no arms at all
    EXPECT_TRUE(qmx::IsSoundRoundaboutData(&sound.data));
  }
  EXPECT_FALSE(qmx::IsSoundRoundaboutData(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew and spoiled by reference, since its pointers lead into its own arms and texts.
    Example e;
    c.spoil(e);
    EXPECT_FALSE(qmx::IsSoundRoundaboutData(&e.data));
  }
}

}  // namespace
