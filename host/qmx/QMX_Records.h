#pragma once
// The records the road-design host's model-exchange component hands to the
// core extension's exports, by address. Their layout is the interface
// between the two modules (which are built apart), so every offset is fixed
// here and checked. A wide string is the 32-byte string object of the other
// side's runtime: the text inline (at most 7 characters and a zero) while
// its capacity is below 8, else a pointer to it; then its length and its
// capacity, in characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace ORV_INTEROP {

struct QMXWideString {
  static constexpr uint64_t kInlineCapacity = 8;  // capacities below this hold the text inline
  union {
    char16_t Inline[kInlineCapacity];
    const char16_t* Pointer;
  };
  uint64_t Length;
  uint64_t Capacity;

  // The text; only for a string that passed the record check.
  std::u16string_view View() const {
    return {Capacity < kInlineCapacity ? Inline : Pointer, static_cast<size_t>(Length)};
  }
};

// The string object of a text that outlives it: inline when it fits.
inline QMXWideString MakeWideString(const std::u16string& text) {
  QMXWideString w{};
  w.Length = text.size();
  if (text.size() < QMXWideString::kInlineCapacity) {
    w.Capacity = QMXWideString::kInlineCapacity - 1;
    for (size_t i = 0; i < text.size(); ++i) w.Inline[i] = text[i];
    w.Inline[text.size()] = u'\0';
  } else {
    w.Pointer = text.c_str();
    w.Capacity = text.size();
  }
  return w;
}

struct QMXRoundaboutDetails {
  QMXWideString ExternalID;
  QMXWideString Name;
  QMXWideString StandardGUID;
  QMXWideString Unused1;
  QMXWideString Unused2;
  QMXWideString ExistingGroundSurface;
  double Position[3];
  double Origin[3];  // the centre is Position - Origin in x and y
  double ElevationAtCentre;
  int32_t CirculatoryLanes;
  int32_t Padding1;
  double Unused3[16];
  double CentralIslandDiameter;
  double ApronWidth;
  double Unused4;
  double CrossSlopeDirection;  // whole-circle bearing, degrees
  double CrossSlope;
  double Unused5;
  double KerbOffset;
  double Unused6[2];
};

struct QMXRoundaboutARMDetails {
  QMXWideString ExternalID;
  int32_t OrderKey;  // arms are sorted by it
  int32_t Padding1;
  QMXWideString AlignmentName;
  double Unused1;
  double BlendPoint[2];
  double ElevationAtStart;
  int32_t ApproachLanes;
  int32_t DepartureLanes;
  int32_t EntryLanes;
  int32_t ExitLanes;
  double EntryRoadLaneWidth;
  double ExitRoadLaneWidth;
  double RoadCentreGapWidth;
  double Unused2[2];
  double VerticalTransitionRadius;
};

// The details and a growable array of arms: its first element, the end of
// the elements and the end of the storage.
struct ORVRoundaboutData {
  QMXRoundaboutDetails Details;
  QMXRoundaboutARMDetails* First;
  QMXRoundaboutARMDetails* Last;
  QMXRoundaboutARMDetails* End;
};

static_assert(std::is_standard_layout_v<QMXWideString> && sizeof(QMXWideString) == 32);
static_assert(offsetof(QMXWideString, Length) == 16 && offsetof(QMXWideString, Capacity) == 24);
static_assert(std::is_standard_layout_v<QMXRoundaboutDetails> && sizeof(QMXRoundaboutDetails) == 456);
static_assert(offsetof(QMXRoundaboutDetails, ExternalID) == 0 && offsetof(QMXRoundaboutDetails, Name) == 32 &&
              offsetof(QMXRoundaboutDetails, StandardGUID) == 64 && offsetof(QMXRoundaboutDetails, Unused1) == 96 &&
              offsetof(QMXRoundaboutDetails, Unused2) == 128 &&
              offsetof(QMXRoundaboutDetails, ExistingGroundSurface) == 160 &&
              offsetof(QMXRoundaboutDetails, Position) == 192 && offsetof(QMXRoundaboutDetails, Origin) == 216 &&
              offsetof(QMXRoundaboutDetails, ElevationAtCentre) == 240 &&
              offsetof(QMXRoundaboutDetails, CirculatoryLanes) == 248 &&
              offsetof(QMXRoundaboutDetails, Unused3) == 256 &&
              offsetof(QMXRoundaboutDetails, CentralIslandDiameter) == 384 &&
              offsetof(QMXRoundaboutDetails, ApronWidth) == 392 && offsetof(QMXRoundaboutDetails, Unused4) == 400 &&
              offsetof(QMXRoundaboutDetails, CrossSlopeDirection) == 408 &&
              offsetof(QMXRoundaboutDetails, CrossSlope) == 416 && offsetof(QMXRoundaboutDetails, Unused5) == 424 &&
              offsetof(QMXRoundaboutDetails, KerbOffset) == 432 && offsetof(QMXRoundaboutDetails, Unused6) == 440);
static_assert(std::is_standard_layout_v<QMXRoundaboutARMDetails> && sizeof(QMXRoundaboutARMDetails) == 168);
static_assert(offsetof(QMXRoundaboutARMDetails, ExternalID) == 0 && offsetof(QMXRoundaboutARMDetails, OrderKey) == 32 &&
              offsetof(QMXRoundaboutARMDetails, AlignmentName) == 40 &&
              offsetof(QMXRoundaboutARMDetails, Unused1) == 72 &&
              offsetof(QMXRoundaboutARMDetails, BlendPoint) == 80 &&
              offsetof(QMXRoundaboutARMDetails, ElevationAtStart) == 96 &&
              offsetof(QMXRoundaboutARMDetails, ApproachLanes) == 104 &&
              offsetof(QMXRoundaboutARMDetails, DepartureLanes) == 108 &&
              offsetof(QMXRoundaboutARMDetails, EntryLanes) == 112 &&
              offsetof(QMXRoundaboutARMDetails, ExitLanes) == 116 &&
              offsetof(QMXRoundaboutARMDetails, EntryRoadLaneWidth) == 120 &&
              offsetof(QMXRoundaboutARMDetails, ExitRoadLaneWidth) == 128 &&
              offsetof(QMXRoundaboutARMDetails, RoadCentreGapWidth) == 136 &&
              offsetof(QMXRoundaboutARMDetails, Unused2) == 144 &&
              offsetof(QMXRoundaboutARMDetails, VerticalTransitionRadius) == 160);
static_assert(std::is_standard_layout_v<ORVRoundaboutData> && sizeof(ORVRoundaboutData) == 480);
static_assert(offsetof(ORVRoundaboutData, First) == 456 && offsetof(ORVRoundaboutData, Last) == 464 &&
              offsetof(ORVRoundaboutData, End) == 472);

// A parking row as the model exchange holds it (136 bytes).
struct QMXParkingRowDetails {
  QMXWideString ExternalID;
  QMXWideString Name;
  QMXWideString StandardGUID;
  QMXWideString Unused1;
  int32_t BayTypeID;  // for both sides
  int32_t Unused2;
};

// One vertex of a parking row (24 bytes): drawing units.
struct QMXParkingRowVertexDetails {
  double X;
  double Y;
  double Bulge;
};

// A run of bays of another bay type or width (32 bytes).
struct QMXParkingRowBayOverrides {
  int32_t VertexNumber;
  int32_t BayNumber;
  int32_t BayCount;
  int32_t Side;
  int32_t BayTypeID;
  int32_t Unused;
  double WidthMetres;  // 0 keeps the bay type's width
};

static_assert(sizeof(QMXParkingRowDetails) == 136 && offsetof(QMXParkingRowDetails, StandardGUID) == 64 &&
              offsetof(QMXParkingRowDetails, BayTypeID) == 128);
static_assert(sizeof(QMXParkingRowVertexDetails) == 24);
static_assert(sizeof(QMXParkingRowBayOverrides) == 32 && offsetof(QMXParkingRowBayOverrides, BayTypeID) == 16 &&
              offsetof(QMXParkingRowBayOverrides, WidthMetres) == 24);

}  // namespace ORV_INTEROP
