#pragma once
// Report settings: the path display record (PathGraphicDetails), main reports
// and their sub-reports, as drawing settings and the global record hold them.
// Each drawable component carries a ReportAttribDetails block. The records
// only: the operations without a slot are clay/CLAY_Reports.h's, the slot
// services (AddMainReport, CreateSubReport, ReleaseSubReport ...) are
// declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "Styles.h"

struct DrawingSettings;
struct ObjectMapEntry;
struct PathHeader;
struct ShapeOutlines;

constexpr int32_t kStructIdReportDetails = 501;
constexpr int32_t kStructIdPathGraphicDetails = 503;
constexpr int32_t kStructIdMainReport = 504;
constexpr int32_t kStructIdSubReportDiscreteOffset = 549;

// Sub-report kinds (their struct ids).
enum SubReportKind : int16_t {
  kSubReportHeader = 505,
  kSubReportOutlineWithLoci = 506,
  kSubReportOutlineWithoutLoci = 507,
  kSubReportChassis = 508,
  kSubReportSymbols = 509,
  kSubReportText = 510,
  kSubReportProfile = 511,
  kSubReportOrigin = 512,
  kSubReportSteeringGraph = 513,
  kSubReportServiceReport = 514,
  kSubReportSafetyBox = 515,
  kSubReportSightLines = 516,
  kSubReportClearance = 517,
};

// Component codes of the attribute blocks.
enum ReportAttribType : int32_t {
  kAttribPath = 100,
  kAttribErroredPath = 101,
  kAttribSectionMarker = 102,
  kAttribModelMarker = 103,
  kAttribTowLine = 104,
  kAttribNose = 105,
  kAttribWarningSymbol = 106,
  kAttribPathMaximum = 107,
  kAttribDiscreteOutline = 300,
  kAttribSpacedOutline = 301,
  kAttribLoci = 302,
  kAttribEnvelope = 303,
  kAttribEnvelopeOffset1 = 304,
  kAttribEnvelopeOffset2 = 305,
};

// One drawable component of a report: an enable flag and the display
// attributes for forward (0) and reverse (1) travel. Each of the two carries
// the component code, its direction and the record that holds the block.
struct ReportAttribDetails {
  int32_t ReportFlags;  // bit 0 enabled; 0x2 drawn with z-order depth
  EntityAttribDetails Attributes[2];
  uint8_t OutlineDirty;  // the cached outline must be rebuilt before use
  ShapeOutlines* CachedOutline;  // owned by the block
};

struct PathGraphicDetails {  // struct id 503
  StructHeader Header;
  int32_t ZOrder;
  int32_t Flags;
  sChar* LayerName;
  ReportAttribDetails PathAttributes;
  ReportAttribDetails ErroredPathAttributes;
  ReportAttribDetails WarningSymbolAttributes;
  int32_t WarningSymbolHeight;
  ReportAttribDetails PathMaximumAttributes;
  int32_t PathMaximumTextHeight;
  int32_t PathMaximumArrowHeight;
  int32_t PathMaximumMaxRadiusLineLength;
  ReportAttribDetails TowLineAttributes;
  ReportAttribDetails SectionMarkerAttributes;
  ReportAttribDetails ModelMarkerAttributes;
  ReportAttribDetails NoseAttributes;
};

struct MainReport {  // struct id 504
  StructHeader Header;
  int32_t ReportNumber;  // unique within its list
  int32_t ZOrder;
  int32_t Flags;  // bit 0 enabled
  sChar* UserLayerName;
  sChar* Title;  // the report's name
  sChar* Notes;
  LinkedList SubReports;
};

// The outline id lists of the old single-record report hold up to 500 ids
// and its offset lists up to 100 distances, each ended by 0 when shorter.
constexpr int32_t kLegacyOutlineIds = 500;
constexpr int32_t kLegacyOffsets = 100;

// The single-record report of old data (struct id 501), kept only to read
// it: converted into a main report with CopyOldReportToMainReport.
struct ReportDetails {  // struct id 501
  StructHeader Header;
  int32_t ReportNumber;
  int32_t Flags;  // bit 0 enabled
  sChar* UserLayerName;
  sChar* Title;
  sChar* Notes;
  // The chassis.
  int32_t ChassisUnitNumber[kLegacyOutlineIds + 1];
  int32_t ChassisCommonFlags;  // bits 0-1 are shared by the discrete and spaced outlines
  int32_t ChassisFlags;
  int32_t ChassisOffsets[kLegacyOffsets + 1];
  sChar* ChassisOffsetsText;
  ReportAttribDetails ChassisAttributes;
  int32_t SpacedChassisNominalDistance;
  ReportAttribDetails SpacedChassisAttributes;
  ReportAttribDetails TracksAttributes;
  int32_t TrackEnvelopeFlags;
  ReportAttribDetails TrackEnvelopeAttributes;
  int32_t TrackEnvelopeOffset1;
  int32_t TrackEnvelopeOffset1Flags;
  ReportAttribDetails TrackEnvelopeOffset1Attributes;
  int32_t TrackEnvelopeOffset2;
  int32_t TrackEnvelopeOffset2Flags;
  ReportAttribDetails TrackEnvelopeOffset2Attributes;
  // The body.
  int32_t BodyOutlineOMID[kLegacyOutlineIds + 1];
  int32_t BodyCommonFlags;  // bits 0-1 are shared by the discrete and spaced outlines
  int32_t BodyFlags;
  int32_t BodyOffsets[kLegacyOffsets + 1];
  sChar* BodyOffsetsText;
  ReportAttribDetails BodyAttributes;
  int32_t SpacedBodyNominalDistance;
  ReportAttribDetails SpacedBodyAttributes;
  ReportAttribDetails LociAttributes;
  int32_t EnvelopeFlags;
  ReportAttribDetails EnvelopeAttributes;
  int32_t EnvelopeOffset1;
  int32_t EnvelopeOffset1Flags;
  ReportAttribDetails EnvelopeOffset1Attributes;
  int32_t EnvelopeOffset2;
  int32_t EnvelopeOffset2Flags;
  ReportAttribDetails EnvelopeOffset2Attributes;
  // The symbols.
  int32_t SymbolOutlineOMID[kLegacyOutlineIds + 1];
  int32_t SymbolSize;
  int32_t SymbolFlags;
  int32_t SymbolOffsets[kLegacyOffsets + 1];
  sChar* SymbolOffsetsText;
  ReportAttribDetails SymbolAttributes;
  int32_t SpacedSymbolNominalDistance;
  ReportAttribDetails SpacedSymbolAttributes;
};

struct SubReportDiscreteOffset {  // struct id 549
  StructHeader Header;
  int32_t DiscreteOffset;
};

// The common start of every sub-report (kind 505 is this alone).
struct SubReport_Header {
  StructHeader Header;  // owner: the main report's sub-report list
  int32_t ShapeGroupTypeID;  // the outline group drawn (kinds 506 and 507)
  int32_t ZOrder;
  int32_t Flags;  // bit 0 enabled
  int32_t DiscreteOutlineFlags;
  LinkedList DiscreteOffsets;  // SubReportDiscreteOffset records
  ReportAttribDetails DiscreteOutlineAttributes;
  int32_t SpacedOutlineFlags;
  int32_t SpacedOutlineNominalDistance;
  ReportAttribDetails SpacedOutlineAttributes;
};

// The outline ids that a sub-report of kinds 506, 507, 508 and 511 draws:
// the plain outlines and the detailed body outlines (shape-group kind -13)
// that stand in for body outlines (-2). Each set is three parallel tables:
// the shape groups' object-map ids (0-terminated, at most 500 used, so the
// last entry always stays 0), the 0-based unit of each and its resolved map
// entry.
constexpr int32_t kOutlineTableEntries = 501;
constexpr int32_t kOutlineTableUsed = kOutlineTableEntries - 1;
// A first plain id of this value asks for no outline at all.
constexpr int32_t kOutlineIdNone = -8;
// The chassis outline of a converted old report.
constexpr int32_t kOutlineIdChassis = -7;

struct SubReportOutlineSet {
  int32_t OMID[kOutlineTableEntries];
  int32_t UnitIndex[kOutlineTableEntries];
  ObjectMapEntry* MapEntry[kOutlineTableEntries];
};

struct SubReportOutlines {
  SubReportOutlineSet Plain;     // OutlineOMID and its tables
  SubReportOutlineSet Detailed;  // DetailedOutlineOMID and its tables
};

// Loci and swept envelopes of kinds 506 and 508.
struct SubReportEnvelopes {
  int32_t LociFlags;
  ReportAttribDetails LociAttributes;
  int32_t EnvelopeFlags;
  int32_t EnvelopeHatchAngle;
  int32_t EnvelopeHatchColourFactor;
  int32_t EnvelopeHatchSpacing;
  ReportAttribDetails EnvelopeAttributes;
  int32_t EnvelopeOffset1;
  int32_t EnvelopeOffset1Flags;
  int32_t EnvelopeOffset1HatchAngle;
  int32_t EnvelopeOffset1HatchColourFactor;
  int32_t EnvelopeOffset1HatchSpacing;
  ReportAttribDetails EnvelopeOffset1Attributes;
  int32_t EnvelopeOffset2;
  int32_t EnvelopeOffset2Flags;
  int32_t EnvelopeOffset2HatchAngle;
  int32_t EnvelopeOffset2HatchColourFactor;
  int32_t EnvelopeOffset2HatchSpacing;
  ReportAttribDetails EnvelopeOffset2Attributes;
  // The envelope lines computed for this sub-report (CachedEnvelopeLine,
  // EnvelopeLines.h), valid while the path's change stamp equals
  // EnvelopeCacheStamp.
  LinkedList CachedEnvelopeLines;
  int64_t EnvelopeCacheStamp;
};

struct SubReport_OutlineWithLoci : SubReport_Header {  // 506
  SubReportOutlines Outlines;
  SubReportEnvelopes Envelopes;
};
struct SubReport_OutlineWithoutLoci : SubReport_Header {  // 507
  SubReportOutlines Outlines;
};
struct SubReport_Chassis : SubReport_Header {  // 508
  SubReportOutlines Outlines;
  SubReportEnvelopes Envelopes;
};
struct SubReport_Symbols : SubReport_Header {};  // 509
struct SubReport_Text : SubReport_Header {       // 510
  sChar* DiscreteOutlineLabel;
  sChar* SpacedOutlineLabel;
};
struct SubReport_Profile : SubReport_Header {  // 511
  SubReportOutlines Outlines;
  double BasePoint[3];
  double Rotation;
  double Scale;
  int32_t DetailsTextHeight;
  int32_t DimentionTextHeight;
  int32_t DisplayFlags;
};
struct SubReport_Origin : SubReport_Header {};  // 512
struct SubReport_SteeringGraph : SubReport_Header {  // 513
  int32_t DisplayFlags;
  double BasePoint[3];
  double Rotation;
  double ScaleX;
  double ScaleY;
  double Height;
  double Width;
  double FrameHeight;
  double FrameWidth;
  int32_t DetailsTextHeight;
  int32_t DimentionTextHeight;
  int32_t GraphDataFlags;
  int32_t AngleGridSpacing;
  int32_t DistanceGridSpacing;
  sChar* Title;
  sChar* Footer;
  sChar* Notes;
  EntityAttribDetails GridAttribs;
  EntityAttribDetails AxisAttribs;
  EntityAttribDetails OuterBoxAttribs;
  EntityAttribDetails BalloonLineAttribs;
  EntityAttribDetails SteeringAttribs;
  EntityAttribDetails SecondarySteeringAttribs;
  EntityAttribDetails LinkedSteeringAttribs;
  EntityAttribDetails SectionLineAttribs;
  EntityAttribDetails ArticulationAttribs;
  EntityAttribDetails SpeedAttribs;
  EntityAttribDetails TitleAttribs;
  EntityAttribDetails BodyLocationAttribs;
};
struct SubReport_ServiceReport : SubReport_Header {  // 514
  int32_t ObjectAttribTypeID;
  int32_t AttribFlags;
  int32_t MinCircleRadius;
  int32_t MaxCircleRadius;
  void* MatchedAttribs;  // exists only while the sub-report is drawn
};
struct SubReport_SafetyBox : SubReport_Header {  // 515
  int32_t NoseOffest;
  int32_t TailOffest;
  int32_t CabinOffest;
  int32_t WingOffest;
  int32_t WingTipOffest;
};
// The five clearances of a safety box around a vehicle (micrometres), in the
// order the safety-box sub-report keeps them; a vehicle's defaults come from
// GetDefaultSafetyReportOffsets.
struct SafetyReportOffsets {
  int32_t NoseOffset;
  int32_t TailOffset;
  int32_t CabinOffset;
  int32_t WingOffset;
  int32_t WingTipOffset;
};

struct SubReport_SightLines : SubReport_Header {  // 516
  int32_t DisplayFlags;
  int32_t AdditionalOffset;
  int32_t ForwardsTravelDistance;
  int32_t ReverseTravelDistance;
  int32_t ReactionTime;
  int32_t StopRate;
};
struct SubReport_Clearance : SubReport_Header {  // 517
  int64_t Value;
  void* WorkArea;  // neither copied nor filed
};

// Sub-reports of the global record's internal report, by what each draws.
enum InternalSubReport : int32_t {
  kInternalOutline2,   // 506, group -2
  kInternalOutline11,  // 506, group -11
  kInternalOutline4,   // 506, group -4
  kInternalChassis,
  kInternalSymbols,
  kInternalOrigin,
  kInternalProfile,
  kInternalSteeringGraph,
  kInternalSafetyBox,
  kInternalOutline5,   // 506, group -5
  kInternalOutline7,   // 506, group -7
  kInternalOutline6,   // 506, group -6
  kInternalOutline21,  // 506, group -21
  kInternalOutline22,  // 506, group -22
  kInternalOutline23,  // 506, group -23
  kInternalOutline8,   // 507, group -8
  kInternalOutline9,   // 507, group -9
  kInternalOutline12,  // 507, group -12
  kInternalSightLines,
  kInternalText,
  kInternalSubReportCount
};
