#pragma once
// The internal drawing: its layers and line types, the blocks of a data file
// that it keeps without knowing them, the attributes of its entities, its
// polyline entity, and the design-check warning symbols that drawing objects
// carry. Only the fields in use so far are declared. NewDwgProxyBlock (slot
// 608) is declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"

struct DrawingSettings;
struct sChar;

constexpr int16_t kStructIdWarningSymbol = 123;
constexpr int16_t kStructIdDwgEntityDrawing = 800;
constexpr int16_t kStructIdDwgEntityProxyBlock = 801;
constexpr int16_t kStructIdDwgEntityAttribs = 803;
constexpr int16_t kStructIdDwgLayer = 811;
constexpr int16_t kStructIdDwgLineType = 812;
constexpr int16_t kStructIdDwgEntityPLine = 834;

struct DwgLayer {  // struct id 811
  StructHeader Header;
  int16_t LoadedID;  // the number filed entities name it by
};

struct DwgLineType {  // struct id 812
  StructHeader Header;
  int16_t LoadedID;  // the number filed entities name it by
};

struct DwgEntityDrawing {  // struct id 800
  StructHeader Header;
  LinkedList Layers;       // DwgLayer records
  LinkedList LineTypes;    // DwgLineType records
  LinkedList ProxyBlocks;  // DwgEntityProxyBlock records, in the order read
  DrawingSettings* Settings;  // the drawing's settings (holding one count), or null
};

// A block of a data file that the drawing does not know, kept so that it is
// written back unchanged: its block type and its bytes, which follow the
// record in the same allocation.
struct DwgEntityProxyBlock {  // struct id 801
  StructHeader Header;
  int32_t Type;
  int32_t ByteCount;
};
inline uint8_t* ProxyBlockBytes(DwgEntityProxyBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }
inline const uint8_t* ProxyBlockBytes(const DwgEntityProxyBlock* block) {
  return reinterpret_cast<const uint8_t*>(block + 1);
}

// How an entity is drawn. The modes say where each property comes from:
// 0 the entity's own value, 1 its block, 2 its layer.
struct DwgEntityAttribs {  // struct id 803
  StructHeader Header;
  int16_t ReactorID;
  int16_t Flag;  // bit 6 of the filed flags
  int16_t ColourMode;
  int16_t LineTypeMode;
  int16_t LineWeightMode;
  DwgLayer* Layer;
  int32_t RGB;
  DwgLineType* LineType;
  int16_t LineWeight;
  float LineTypeScale;
};

// A polyline of the internal drawing.
struct DwgEntityPLine {  // struct id 834
  StructHeader Header;
  sPLine PLine;
};

// A design-check finding shown on the drawing (struct id 123).
struct WarningSymbol {
  StructHeader Header;
  int16_t Type;
  int16_t TestID;
  int16_t CustomID1;
  int16_t CustomID2;
  sPoint Location;
  sPoint Associate;
  int16_t AssociateValid;
  sPoint DisplayLocation;
  sPoint GripLocation;
  int32_t GripGlyph;
  int32_t GripColour;
  int16_t ValueType;
  sChar* ShortText;
  sChar* DisplayText;
  sChar* ActualValueText;
  sChar* StandardValueText;
  sChar* EntityName;
  sChar* EntitySubName1;
  sChar* EntitySubName2;
  int16_t MinMax;
  int32_t TextColour;
  double ActualValue;
  double TestValue;
};
