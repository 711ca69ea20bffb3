#pragma once
// Reporting styles: how every drawable component of an airport stand or a
// junction looks (colour, line type and scale, line weight, font, hatch and
// layer). Each DrawingSettings keeps a list of ReportingStyle records, each
// with its StyleAttrib records. The records only: the built-in tables and
// the operations are clay/CLAY_Styles.h's, the slot services
// (AddMissingDefaultReportStyles, GetReportStyleAttrib,
// GetStyleLayerProperties ...) are declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"

struct DrawingSettings;
struct LineTypeDetails;
struct LineWeightDetails;
struct sChar;

constexpr int32_t kStructIdReportingStyle = 750;
constexpr int32_t kStructIdStyleAttrib = 751;
constexpr int32_t kStructIdStyleLayerProperties = 752;

// Object kinds that styles serve.
constexpr int32_t kStyleKindAirportStand = 1420;
constexpr int32_t kStyleKindJunction = 1500;

// Style flags.
constexpr int16_t kStyleFlagDefault = 0x0001;  // the default style of its kind
constexpr int16_t kStyleFlag4 = 0x0004;
constexpr int16_t kStyleFlag8 = 0x0008;        // cleared with 0x0040 when taken as a user style
constexpr int16_t kStyleFlagAddedNow = 0x0020;  // added in the current AddMissingDefaultReportStyles pass
constexpr int16_t kStyleFlagBuiltIn = 0x0040;

// User styles are numbered from here; 1-6 are the built-in ones.
constexpr int32_t kFirstUserStyleID = 1000;

// Capacity of StyleLayerProperties::LayerName in characters.
constexpr int32_t kStyleLayerNameChars = 1024;

// The display attributes with which one primitive is drawn.
struct EntityAttribDetails {
  void* OwnerRecord;    // the record whose component these attributes are, or null
  int32_t Direction;    // in a report block: 0 forward travel, 1 reverse
  int32_t AttribType;   // the component code; -1 for attributes made on the fly (grips)
  int16_t AttribFlags;  // as StyleAttrib::AttribFlags
  int32_t RGB;          // packed
  LineTypeDetails* LineType;
  int32_t LineTypeScale;  // thousandths
  int32_t LineTypeNumber;
  int32_t LineWeightID;
  LineWeightDetails* LineWeight;
  sChar* LayerName;
  int32_t LayerNumber;
  // A value that only the product variant with host product code 5 uses;
  // copies carry it only there.
  int32_t ProductSpecificValue;
};

// Display attributes of a parking component: its element number (which
// selects the component's layer), then the attributes.
struct NamedEntityAttribDetails {
  int32_t Type;
  EntityAttribDetails Attributes;
};

struct ReportingStyle {  // struct id 750
  StructHeader Header;
  int32_t TypeID;  // object kind served: 1420 airport stands, 1500 junctions
  int16_t Flags;
  int32_t ID;  // 1-6 built in, 1000 and above user styles
  sChar* Name;
  sChar* Notes;
  sChar* Description;
  int32_t NameMessageID;  // message of a built-in style's name (not filed)
  sChar* LayerNamePrefix;
  int32_t LevelNumber;
  LinkedList Attribs;  // StyleAttrib records
};

// Attribute flags: four two-bit fields; a non-zero field means the property
// is not taken from the attribute.
constexpr int32_t kAttribFlagsColour = 0x03;
constexpr int32_t kAttribFlagsLineTypeScale = 0x0C;
constexpr int32_t kAttribFlagsLineType = 0x30;
constexpr int32_t kAttribFlagsLineWeight = 0xC0;

struct StyleAttrib {  // struct id 751
  StructHeader Header;
  int32_t ID;  // component id; negative: a named attribute of the style with minus that id
  int16_t Flags;
  int16_t AttribFlags;
  int32_t Group;  // the component's group (not filed)
  int32_t RGB;    // packed, or a value <= 0 kept as it is
  LineTypeDetails* LineType;
  int32_t LineTypeScale;  // thousandths
  int32_t FontID;
  int32_t FontScale;  // thousandths
  int32_t LineWeightID;
  LineWeightDetails* LineWeight;
  sChar* LayerName;  // a leading "+" is appended to the style's layer-name prefix
  int32_t LevelNumber;
  int32_t HatchAngle;    // thousandths of a degree
  int32_t HatchSpacing;  // micrometres
};

struct StyleLayerProperties {  // struct id 752, provided by the caller
  StructHeader Header;
  int32_t Flags;
  char16_t LayerName[kStyleLayerNameChars];
  int32_t Colour;  // packed RGB, -1 when not set
  LineWeightDetails* LineWeight;
  LineTypeDetails* LineType;
  int32_t LineTypeScale;  // thousandths, 1000 when not set
};
