#pragma once
// Reporting styles: the six built-in styles come from the constant tables
// below; the records are in Styles.h and the slot services
// (AddMissingDefaultReportStyles, GetReportStyleAttrib,
// GetStyleLayerProperties ...) are declared in Slots.h.
#include <cstdint>

#include "Styles.h"

struct DrawingSettings;

// Built-in tables.

struct StyleTableRow {
  int32_t TypeID;
  int32_t ID;
  int16_t Flags;
  int32_t NameMessage;
  int32_t PrefixMessage;
  int32_t NameMessageID;  // stored with the style
};

struct StyleComponentRow {
  int32_t TypeID;
  int32_t ComponentID;
  int32_t Group;
  int32_t HostMask;
  int32_t CreateLayer;
  int32_t NameMessage;    // 0 where the name has no message of its own
  const char16_t* Name;  // the English name
};

struct StyleAttribDefault {
  int32_t StyleID;
  int32_t ComponentID;  // minus the style id for a named attribute
  uint16_t Flags;
  int32_t LayerNameMessage;       // 0: the literal text below
  const char16_t* LayerNameText;  // null: no layer name
  int32_t ColourNumber;           // a value <= 0 is kept as it is
  int32_t LineTypeID;             // standard line type
  int32_t LineTypeScale;
  int32_t LineWeightID;       // other hosts
  int32_t LineWeightIDHost5;  // HostProductCode 5
  int32_t FontID;
  int32_t FontScale;
  int32_t HatchAngle;
  int32_t HatchSpacing;
  uint16_t AttribFlags;
};

struct StyleGroupNameRow {
  int32_t Group;
  int32_t TypeID;
  int32_t NameMessage;        // 0 where the name has no message of its own
  const char16_t* FixedText;  // used when the message gives no text
};

const StyleTableRow* StyleTableRows();
int32_t StyleTableRowCount();
const StyleComponentRow* StyleComponentRows();
int32_t StyleComponentRowCount();
const StyleAttribDefault* StyleAttribDefaultRows();
int32_t StyleAttribDefaultRowCount();
const StyleGroupNameRow* StyleGroupNameRows();
int32_t StyleGroupNameRowCount();

// A new attribute made from a default row and appended to the style; null
// when any argument is missing or the record cannot be made.
StyleAttrib* NewStyleAttrib(DrawingSettings* settings, ReportingStyle* style, const StyleAttribDefault* row);

// The layer-name text of a default row (its message text, or its literal).
const char16_t* StyleAttribDefaultLayerName(const StyleAttribDefault* row, char16_t* buffer, int32_t capacity);
