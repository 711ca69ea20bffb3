#pragma once
// The DXF writer's working record, shared by its two halves: the file as a
// whole (header, classes, tables, objects) and the blocks and entities.
//
// The writer runs the drawing twice: the first pass writes nothing and only
// counts the handles, so that the second pass's header can give a handle
// seed above every handle in the file. Each group is a code line and a value
// line, both ending CR LF; codes are right-aligned in three characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/binaryfile.h"

struct DwgEntityDrawing;
struct DwgEntityAttribs;
struct sChar;

// The format levels: 0 plain, 1 "AC1014", 2 "AC1015" with line weights.
constexpr int32_t kDxfLevelPlain = 0;
constexpr int32_t kDxfLevelHandles = 1;
constexpr int32_t kDxfLevelLineWeights = 2;

struct DxfWriteContext {
  DwgEntityDrawing* Drawing = nullptr;
  platform::BinaryFile* File = nullptr;
  int32_t DecimalPlaces = 16;     // of every real: |DXFOutDecimalPlaces| within 3..20
  int32_t ProgressTotal = 0;      // entities handed over with counting, both passes
  int32_t FormatLevel = 0;
  int32_t HandleCount = 100;      // the last handle issued
  int32_t HandleTotal = 0;        // the first pass's count, for the handle seed
  int32_t Writing = 0;            // 0 in the counting pass
  int32_t ProgressCount = 0;      // entities handed over, both passes
  int32_t ProgressShown = -1;     // the indicator's last value
  bool Failed = false;            // a write went wrong
  std::string Pending;            // bytes not yet handed to the file

  bool AtLeast(int32_t level) const { return FormatLevel >= level; }

  // Groups, each through WriteDxfGroup: nothing in the counting pass; a
  // text group with an empty value only when forced.
  void Text(int32_t code, std::u16string_view value, bool force = false);
  void Text(int32_t code, const sChar* value, bool force = false);
  void Ascii(int32_t code, std::string_view value);
  void Real(int32_t code, double value);
  void Int(int32_t code, int32_t value);   // no padding
  void Int3(int32_t code, int32_t value);  // right-aligned in 3
  void Int6(int32_t code, int32_t value);  // right-aligned in 6
  void Int9(int32_t code, int32_t value);  // right-aligned in 9
  // Hands what is pending to the file.
  void Flush();

 private:
  void Padded(int32_t code, int32_t value, int32_t width);
};

// Writes one group, the code right-aligned in three characters and the value
// as given, each line ending CR LF; nothing in the counting pass, nothing for
// an empty value unless `force` is non-zero. 1.
int32_t WriteDxfGroup(DxfWriteContext* context, int32_t code, std::string_view value, int32_t force);
// From level 1 on: group 5 with the handle count, raised by one first when
// `advance` is non-zero (a new handle).
void WriteDxfHandle(DxfWriteContext* context, int32_t advance);

// The pen of an entity's or the drawing's colour mode: 256 by layer, 0 by
// block, else the nearest pen of the colour.
int32_t DxfColourPen(const DwgEntityAttribs& attributes);

// The sections of the blocks and entities half.
void WriteDxfBlocks(DxfWriteContext* context);
// How many entities one pass hands to WriteDxfEntity with progress counting:
// those of the model space and of the blocks WriteDxfBlocks writes (after
// the used marks are set).
int64_t CountDxfProgressEntities(const DwgEntityDrawing* drawing);
void WriteDxfEntities(DxfWriteContext* context);
