// The DXF reader: an ASCII DXF file into a new internal drawing. It takes a
// few HEADER variables, the LTYPE, STYLE, LAYER and VPORT tables, every block
// and nine entity types of the model space; everything else is passed over,
// and the entities it cannot take are counted and named in one message.
//
// The file is read through a buffer, a line at a time. A group is a code
// line (blanks and decimal digits only) and a value line; a value line is
// kept to its first 745 bytes. The words that end sections, tables, blocks,
// the model space and polylines count only as the value of a code-0 group.
// Integers saturate to int32 (a value without digits reads 0); a real that
// is not finite is a malformed group, and any malformed group fails the read.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Dxf.h"
#include "lib_geom.h"
#include "platform/binaryfile.h"
#include "platform/files.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_DxfRead";
constexpr int32_t kImportingMessage = 10432;
constexpr int32_t kReadErrorMessage = 10450;
constexpr int32_t kUnsupportedTypesMessage = 10451;
constexpr int32_t kExtrudedMessage = 10452;
constexpr int32_t kPathObjectsMessage = 10453;
constexpr int32_t kImportedCountMessage = 10454;
constexpr int32_t kXrefMessage = 10665;
constexpr int32_t kNothingUsableMessage = 10667;
constexpr uint32_t kHandIcon = 16;
constexpr uint32_t kExclamationIcon = 48;
constexpr int32_t kMessageChars = 8192;

constexpr size_t kReadBuffer = size_t{1} << 16;
// A value line is kept to this many bytes.
constexpr size_t kMaxValueBytes = 745;
// The lists of names in the summary message stop growing here.
constexpr size_t kMaxListedChars = 2048;
constexpr int32_t kMaxLineTypeElements = kDwgLineTypeElements;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr int32_t kByLayerPen = 256;

// ---------------------------------------------------------------------------
// Small text helpers on the raw bytes

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Leading blanks, a sign and digits, as far as they go; saturating.
int32_t ParseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int16_t Saturated16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

int32_t Magnitude(int32_t value) {
  return value == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(value);
}

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldLower(c);
  return out;
}

// ---------------------------------------------------------------------------
// Lines of the file

class LineSource {
 public:
  explicit LineSource(platform::BinaryFile& file) : file_(file), buffer_(kReadBuffer) {}

  // The next line without its end (CR, LF, CR LF or LF CR), kept to
  // kMaxValueBytes bytes; false at the end of the file with nothing read.
  bool ReadLine(std::string& line, bool* cut) {
    line.clear();
    *cut = false;
    if (!Fill()) return false;
    for (;;) {
      const char* start = buffer_.data() + position_;
      const char* end = buffer_.data() + length_;
      const char* stop = start;
      while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
      const size_t n = static_cast<size_t>(stop - start);
      const size_t room = kMaxValueBytes - line.size();
      if (n > room) *cut = true;
      line.append(start, std::min(n, room));
      position_ += n;
      consumed_ += static_cast<int64_t>(n);
      if (stop < end) {
        const char first = *stop;
        Take();
        // CR LF and LF CR are one line end; CR CR are two.
        if (Fill()) {
          const char next = buffer_[position_];
          if ((next == '\r' || next == '\n') && next != first) Take();
        }
        return true;
      }
      if (!Fill()) return true;  // the last line, without an end
    }
  }

  int64_t Consumed() const { return consumed_; }
  bool AtEnd() { return !Fill(); }

 private:
  void Take() {
    ++position_;
    ++consumed_;
  }
  bool Fill() {
    if (position_ < length_) return true;
    if (ended_) return false;
    const int64_t n = file_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
    position_ = 0;
    length_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (n <= 0) ended_ = true;
    return length_ > 0;
  }

  platform::BinaryFile& file_;
  std::vector<char> buffer_;
  size_t position_ = 0;
  size_t length_ = 0;
  bool ended_ = false;
  int64_t consumed_ = 0;
};

// Where an entity was read from: its extrusion direction.
struct Extrusion {
  double x = 0, y = 0, z = 1;
  bool Plan() const { return x == 0 && y == 0 && z == 1; }
  bool Mirrored() const { return x == 0 && y == 0 && z == -1; }
};

// ---------------------------------------------------------------------------
// The reader

class DxfReader {
 public:
  DxfReader(platform::BinaryFile& file, int64_t size, DwgEntityDrawing* drawing)
      : lines_(file), size_(size), drawing_(drawing), world_(WorldViewPtr(drawing)) {}

  bool Run() {
    if (!world_) return false;
    // A file without a single group (an empty one) is no drawing.
    if (lines_.AtEnd()) return false;
    bool more = Next();
    bool sectionStarts = false;  // the group in hand names a section
    while (more && !Word("EOF")) {
      if (sectionStarts && code_ == 2) {
        const std::string_view name = TrimBlanks(raw_);
        if (SameWord(name, "HEADER"))
          ReadHeader();
        else if (SameWord(name, "TABLES"))
          ReadTables();
        else if (SameWord(name, "BLOCKS"))
          ReadBlocks();
        else if (SameWord(name, "ENTITIES"))
          ReadEntities();
        // A section ended by the file's end marker ends the file.
        if (Word("EOF")) break;
      }
      sectionStarts = Word("SECTION");
      more = Next();
    }
    return errors_ == 0;
  }

  void Finish();

 private:
  // ---- groups

  // The next group into hand; false at the end of the file, after an error
  // or once the user cancelled.
  bool Next() {
    if (errors_ || cancelled_ || lines_.AtEnd()) return false;
    bool cut = false;
    if (!lines_.ReadLine(codeLine_, &cut) || cut || !ParseCode(codeLine_, &code_)) {
      ++errors_;
      return false;
    }
    if (!lines_.ReadLine(raw_, &cut)) {
      ++errors_;  // a code without its value
      return false;
    }
    decoded_ = false;
    Progress();
    return true;
  }

  // Blanks and decimal digits, at least one digit; no sign.
  static bool ParseCode(std::string_view line, int32_t* code) {
    line = TrimBlanks(line);
    if (line.empty()) return false;
    int64_t value = 0;
    for (char c : line) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      if (value > std::numeric_limits<int32_t>::max()) return false;
    }
    *code = static_cast<int32_t>(value);
    return true;
  }

  void Progress() {
    if (size_ <= 0) return;
    const auto percent = static_cast<int32_t>(std::min<int64_t>(lines_.Consumed() * 100 / size_, 100));
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    UpdatePleaseWaitDialog(percent);
    if (IsPleaseWaitDialogCancelling()) cancelled_ = true;
  }

  // The code-0 group in hand is this word.
  bool Word(std::string_view word) const { return code_ == 0 && SameWord(TrimBlanks(raw_), word); }
  // The group in hand ends a section: its ENDSEC, or the file's end marker
  // where a section was never closed.
  bool SectionEnd() const { return Word("ENDSEC") || Word("EOF"); }

  // The value as text: the code page's (or UTF-8's) characters with the
  // escapes undone; blanks at either end stay.
  const std::u16string& Value() {
    if (!decoded_) {
      value_ = DecodeDxfText(DecodeDxfBytes(raw_, utf8_));
      decoded_ = true;
    }
    return value_;
  }
  std::u16string TrimmedValue() {
    std::u16string text = Value();
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return u"";
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
  }
  int32_t Int() const { return ParseInt(raw_); }
  double Real() {
    std::string_view text = raw_;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value))) {
      ++errors_;  // not a number the drawing can hold
      return 0;
    }
    return ec == std::errc() ? value : 0;
  }
  double NonNegative() { return std::max(0.0, Real()); }

  // Reads past extended data: up to the next code-0 or 1001 group.
  bool SkipDxfExtendedData() {
    bool more = Next();
    while (more && code_ != 0 && code_ != 1001) more = Next();
    return more;
  }

  // ---- HEADER

  void ReadHeader();
  void HeaderValue(std::string_view variable, bool first);

  // ---- TABLES

  void ReadTables();
  bool ReadTable();
  bool ReadDxfLineType();
  bool ReadDxfTextStyle();
  bool ReadDxfLayer();
  bool ReadDxfViewport();

  // ---- BLOCKS and entities

  void ReadBlocks();
  bool ReadDxfBlock();
  void ReadEntities();
  static int32_t SupportedKind(std::string_view type);
  bool ReadEntity(int32_t kind, void* owner);
  // The groups every entity shares; true when the group was one of them.
  bool Common(DwgEntity* entity, Extrusion& extrusion, bool takesScale);
  // Keeps a plan entity (mirroring one seen from below); drops any other.
  void Place(DwgEntity* entity, const Extrusion& extrusion);
  void ListUnsupported(std::string_view type);

  DwgLayer* Layer(const std::u16string& name) {
    auto found = layers_.find(Folded(name));
    return found == layers_.end() ? nullptr : found->second;
  }
  DwgLineType* LineType(const std::u16string& name) {
    auto found = lineTypes_.find(Folded(name));
    return found == lineTypes_.end() ? nullptr : found->second;
  }
  DwgEntityFont* Font(const std::u16string& name) {
    auto found = fonts_.find(Folded(name));
    return found == fonts_.end() ? nullptr : found->second;
  }

  LineSource lines_;
  int64_t size_;
  DwgEntityDrawing* drawing_;
  DwgEntityView* world_;
  std::string codeLine_;
  std::string raw_;
  std::u16string value_;
  bool decoded_ = false;
  int32_t code_ = -1;
  int32_t errors_ = 0;
  bool cancelled_ = false;
  bool utf8_ = false;
  int32_t shownPercent_ = -1;

  int32_t created_ = 0;
  int32_t extruded_ = 0;
  int32_t unsupported_ = 0;
  int32_t pathObjects_ = 0;
  int32_t modelStarted_ = 0;
  std::u16string unsupportedNames_;
  std::vector<std::string> listed_;
  std::u16string currentLayer_;
  std::u16string currentLineType_;
  // The tables by name without regard to case; the first of a name wins.
  std::unordered_map<std::u16string, DwgLayer*> layers_;
  std::unordered_map<std::u16string, DwgLineType*> lineTypes_;
  std::unordered_map<std::u16string, DwgEntityFont*> fonts_;
};

// ---------------------------------------------------------------------------
// HEADER

void DxfReader::ReadHeader() {
  std::string variable;
  bool first = false;
  while (Next()) {
    if (SectionEnd()) return;
    if (code_ == 9) {
      variable = TrimBlanks(raw_);
      for (char& c : variable) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      first = true;
      continue;
    }
    if (!variable.empty()) HeaderValue(variable, first);
    first = false;
  }
}

// One group after a variable's name; `first` for the group right after it,
// the only one a variable with one value takes.
void DxfReader::HeaderValue(std::string_view variable, bool first) {
  DwgEntityAttribs& current = drawing_->CurrentAttribs;
  const bool limitsMin = variable == "$LIMMIN";
  if (limitsMin || variable == "$LIMMAX") {
    if (code_ == 10) (limitsMin ? world_->LimitsMinX : world_->LimitsMaxX) = NonNegative();
    if (code_ == 20) (limitsMin ? world_->LimitsMinY : world_->LimitsMaxY) = NonNegative();
    return;
  }
  if (!first) return;
  static const std::string kVersionName(std::begin(kDxfVersionVariable), std::end(kDxfVersionVariable) - 1);
  if (variable == kVersionName && code_ == 1) {
    // AC1021 and later files are UTF-8.
    const std::string_view v = TrimBlanks(raw_);
    utf8_ = v.size() == 6 && SameWord(v.substr(0, 2), "AC") && v.substr(2) >= "1021";
  } else if (variable == "$PDMODE" && code_ == 70) {
    drawing_->PointSymbol = Int();
  } else if (variable == "$PDSIZE" && code_ == 40) {
    drawing_->PointSize = NonNegative();
  } else if (variable == "$ORTHOMODE" && code_ == 70) {
    world_->OrthoEnabled = Int() != 0 ? 1 : 0;
  } else if (variable == "$CLAYER" && code_ == 8) {
    currentLayer_ = Value();
  } else if (variable == "$CELTYPE" && code_ == 6) {
    const std::u16string name = TrimmedValue();
    if (CompareTextNoCase(name.c_str(), u"BYLAYER") == 0) {
      current.LineTypeMode = kDwgModeByLayer;
    } else if (CompareTextNoCase(name.c_str(), u"BYBLOCK") == 0) {
      current.LineTypeMode = kDwgModeByBlock;
    } else {
      current.LineTypeMode = kDwgModeOwn;
      currentLineType_ = name;
    }
  } else if (variable == "$CECOLOR" && code_ == 62) {
    const int32_t pen = Magnitude(Int());
    if (pen == kByLayerPen) {
      current.ColourMode = kDwgModeByLayer;
    } else if (pen == 0) {
      current.ColourMode = kDwgModeByBlock;
    } else {
      current.ColourMode = kDwgModeOwn;
      current.RGB = GetRGBFromKovexPen(pen);
    }
  } else if (variable == "$CELWEIGHT" && code_ == 370) {
    const int32_t weight = Int();
    if (weight == -1) {
      current.LineWeightMode = kDwgModeByLayer;
    } else if (weight == -2) {
      current.LineWeightMode = kDwgModeByBlock;
    } else {
      current.LineWeightMode = kDwgModeOwn;
      current.LineWeight = weight == -3 ? int16_t{0} : Saturated16(weight);
    }
  } else if (variable == "$LTSCALE" && code_ == 40) {
    drawing_->LineTypeScaleFactor = static_cast<float>(NonNegative());
  }
}

// ---------------------------------------------------------------------------
// TABLES

void DxfReader::ReadTables() {
  bool more = Next();
  while (more) {
    if (SectionEnd()) return;
    more = Word("TABLE") ? ReadTable() : Next();
  }
}

// Inside one table; returns past its ENDTAB (or with an ENDSEC in hand when
// the table was never closed).
bool DxfReader::ReadTable() {
  bool more = Next();
  while (more) {
    if (code_ != 0) {
      more = Next();
    } else if (Word("ENDTAB")) {
      return Next();
    } else if (SectionEnd()) {
      return true;
    } else if (Word("LTYPE")) {
      more = ReadDxfLineType();
    } else if (Word("STYLE")) {
      more = ReadDxfTextStyle();
    } else if (Word("LAYER")) {
      more = ReadDxfLayer();
    } else if (Word("VPORT")) {
      more = ReadDxfViewport();
    } else {
      more = Next();
    }
  }
  return false;
}

bool DxfReader::ReadDxfLineType() {
  DwgLineType* type = NewDwgLineType(drawing_);
  if (!type) {
    ++errors_;
    return false;
  }
  int32_t elements = 0;
  bool more;
  while ((more = Next()) && code_ != 0) {
    switch (code_) {
      case 2: CopyTosChar(kSource, __LINE__, &type->LineTypeName, Value().c_str()); break;
      case 3: CopyTosChar(kSource, __LINE__, &type->Description, Value().c_str()); break;
      case 40: type->PatternLength = static_cast<float>(Real()); break;
      case 49:
        if (elements < kMaxLineTypeElements) type->SubLength[elements++] = static_cast<float>(Real());
        break;
      case 70: type->StandardFlags = Int(); break;
      case 72: type->AlignmentCode = Int(); break;
      case 73: type->NumElements = std::clamp(Int(), 0, kMaxLineTypeElements); break;
      default: break;
    }
  }
  lineTypes_.try_emplace(Folded(sCharString(type->LineTypeName)), type);
  return more;
}

bool DxfReader::ReadDxfTextStyle() {
  DwgEntityFont* font = NewDwgFont(drawing_);
  if (!font) {
    ++errors_;
    return false;
  }
  bool extended = false;
  bool more;
  while ((more = Next()) && code_ != 0) {
    switch (code_) {
      case 2: CopyTosChar(kSource, __LINE__, &font->FontName, Value().c_str()); break;
      case 3: CopyTosChar(kSource, __LINE__, &font->KovexFontFileName, Value().c_str()); break;
      case 4: CopyTosChar(kSource, __LINE__, &font->KovexBigFontFileName, Value().c_str()); break;
      case 40: font->FixedHeight = Real(); break;
      case 41: font->WidthFactor = Real(); break;
      case 50: font->ObliqueAngle = Real(); break;  // kept in degrees
      case 70: font->StandardFlags = Int(); break;
      case 71:
        font->Backwards = Int() & 2;
        font->UpsideDown = Int() & 4;
        break;
      case 1001: extended = SameWord(TrimBlanks(raw_), "KOVEX"); break;
      case 1000:
        if (extended) CopyTosChar(kSource, __LINE__, &font->Font, Value().c_str());
        break;
      case 1071:
        if (extended) {
          font->KovexExtendedDataFlags = Int();
          if (font->KovexExtendedDataFlags & 0x1000000) font->Italic = 1;
        }
        break;
      default: break;
    }
  }
  // A shape file is no font.
  if (font->StandardFlags & 1) {
    DropDwgEntity(font);
    return more;
  }
  if (sCharLen(font->FontName) == 0) CopyTosChar(kSource, __LINE__, &font->Font, u"Arial");
  fonts_.try_emplace(Folded(sCharString(font->FontName)), font);
  return more;
}

bool DxfReader::ReadDxfLayer() {
  DwgLayer* layer = NewDwgLayer(drawing_);
  if (!layer) {
    ++errors_;
    return false;
  }
  layer->Flags = kDwgLayerPlotted;
  bool more;
  while ((more = Next()) && code_ != 0) {
    switch (code_) {
      case 2: CopyTosChar(kSource, __LINE__, &layer->LayerName, Value().c_str()); break;
      case 6: layer->LineType = LineType(Value()); break;
      case 62: {
        const int32_t pen = Int();
        layer->RGB = GetRGBFromKovexPen(Magnitude(pen));
        if (pen >= 0) layer->Flags |= kDwgLayerOn;
        break;
      }
      case 70: {
        const int32_t flags = Int();
        layer->StandardFlags = flags;
        if (flags & 1) layer->Flags |= kDwgLayerFrozen;
        if (flags & 4) layer->Flags |= kDwgLayerLocked;
        break;
      }
      case 290:
        if (Int() == 0) layer->Flags ^= kDwgLayerPlotted;
        break;
      case 370: {
        const int32_t weight = Int();
        layer->LineWeight = weight >= -3 && weight <= -1 ? int16_t{0} : Saturated16(weight);
        break;
      }
      default: break;
    }
  }
  layers_.try_emplace(Folded(sCharString(layer->LayerName)), layer);
  return more;
}

bool DxfReader::ReadDxfViewport() {
  DwgEntityView* w = world_;
  bool more;
  while ((more = Next()) && code_ != 0) {
    switch (code_) {
      case 12: w->ViewCenter.x = Real(); break;
      case 22: w->ViewCenter.y = Real(); break;
      case 13: w->SnapBase.x = Real(); break;
      case 23: w->SnapBase.y = Real(); break;
      case 14:
      case 24:
      case 15:
      case 25: {
        const double spacing = Real();
        if (spacing == 0) break;
        if (code_ == 14) w->SnapSpacingX = spacing;
        if (code_ == 24) w->SnapSpacingY = spacing;
        if (code_ == 15) w->GridSpacingX = spacing;
        if (code_ == 25) w->GridSpacingY = spacing;
        break;
      }
      case 40: w->ViewHeight = Real(); break;
      case 41: w->ViewWidth = Real() * w->ViewHeight; break;
      case 51: w->ViewTwist = Real() * kRadiansPerDegree; break;
      case 75: w->SnapEnabled = Int() != 0 ? 1 : 0; break;
      case 76: w->GridEnabled = Int() != 0 ? 1 : 0; break;
      default: break;
    }
  }
  return more;
}

// ---------------------------------------------------------------------------
// BLOCKS

void DxfReader::ReadBlocks() {
  bool more = Next();
  while (more) {
    if (SectionEnd()) return;
    more = Word("BLOCK") ? ReadDxfBlock() : Next();
  }
}

// One block: its own groups, then its entities up to its ENDBLK, past which
// it returns (or with an ENDSEC in hand when the block was never closed).
bool DxfReader::ReadDxfBlock() {
  DwgEntityBlock* block = NewDwgBlock(drawing_);
  if (!block) {
    ++errors_;
    return false;
  }
  bool more;
  while ((more = Next()) && code_ != 0) {
    switch (code_) {
      case 1: CopyTosChar(kSource, __LINE__, &block->XrefPath, Value().c_str()); break;
      case 2: CopyTosChar(kSource, __LINE__, &block->BlockName, Value().c_str()); break;
      case 4: CopyTosChar(kSource, __LINE__, &block->Description, Value().c_str()); break;
      case 10: block->OriginPoint.x = Real(); break;
      case 20: block->OriginPoint.y = Real(); break;
      case 30: block->OriginPoint.z = Real(); break;
      default: break;
    }
  }
  while (more) {
    if (Word("ENDBLK")) return Next();
    if (SectionEnd()) return true;
    if (code_ == 1001) {
      more = SkipDxfExtendedData();
      continue;
    }
    const int32_t kind = code_ == 0 ? SupportedKind(TrimBlanks(raw_)) : 0;
    more = kind ? ReadEntity(kind, block) : Next();
  }
  return false;
}

// ---------------------------------------------------------------------------
// ENTITIES

void DxfReader::ReadEntities() {
  bool more = Next();
  while (more) {
    // The first viewport record ends the model space.
    if (SectionEnd() || Word("VIEWPORT")) return;
    if (code_ == 1001) {
      more = SkipDxfExtendedData();
      continue;
    }
    if (code_ != 0) {
      more = Next();
      continue;
    }
    const std::string_view type = TrimBlanks(raw_);
    if (const int32_t kind = SupportedKind(type)) {
      ++modelStarted_;
      more = ReadEntity(kind, world_);
      continue;
    }
    if (!SameWord(type, "SEQEND")) {
      ++unsupported_;
      if (SameWord(type, "SWEPTONPATHDATA") || SameWord(type, "PATHORAPATHDATA"))
        ++pathObjects_;
      else
        ListUnsupported(type);
    }
    more = Next();
  }
}

void DxfReader::ListUnsupported(std::string_view type) {
  std::string name(type);
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  if (std::find(listed_.begin(), listed_.end(), name) != listed_.end()) return;
  listed_.push_back(name);
  if (unsupportedNames_.size() >= kMaxListedChars) return;
  if (!unsupportedNames_.empty()) unsupportedNames_ += u", ";
  unsupportedNames_ += DecodeDxfBytes(type, utf8_);
}

int32_t DxfReader::SupportedKind(std::string_view type) {
  static constexpr std::pair<const char*, int32_t> kKinds[] = {
      {"POINT", kStructIdDwgEntityPoint},        {"LINE", kStructIdDwgEntityLine},
      {"CIRCLE", kStructIdDwgEntityCircle},      {"ARC", kStructIdDwgEntityArc},
      {"ELLIPSE", kStructIdDwgEntityEllipse},    {"POLYLINE", kStructIdDwgEntityPLine},
      {"LWPOLYLINE", -kStructIdDwgEntityPLine},  {"TEXT", kStructIdDwgEntityText},
      {"INSERT", kStructIdDwgEntityBlockInsert},
  };
  for (const auto& [name, kind] : kKinds)
    if (SameWord(type, name)) return kind;
  return 0;
}

bool DxfReader::Common(DwgEntity* entity, Extrusion& extrusion, bool takesScale) {
  DwgEntityAttribs& a = entity->Attribs;
  switch (code_) {
    case 6: {
      const std::u16string name = TrimmedValue();
      if (CompareTextNoCase(name.c_str(), u"BYBLOCK") == 0) {
        a.LineTypeMode = kDwgModeByBlock;
      } else if (CompareTextNoCase(name.c_str(), u"BYLAYER") == 0) {
        a.LineTypeMode = kDwgModeByLayer;
      } else {
        a.LineTypeMode = kDwgModeOwn;
        a.LineType = LineType(Value());
      }
      return true;
    }
    case 8: a.Layer = Layer(Value()); return true;
    case 48:
      if (takesScale) a.LineTypeScale = static_cast<float>(Real());
      return true;
    case 62: {
      const int32_t pen = Magnitude(Int());
      if (pen == kByLayerPen) {
        a.ColourMode = kDwgModeByLayer;
      } else if (pen == 0) {
        a.ColourMode = kDwgModeByBlock;
      } else {
        a.ColourMode = kDwgModeOwn;
        a.RGB = GetRGBFromKovexPen(pen);
      }
      return true;
    }
    case 370: {
      const int32_t weight = Int();
      if (weight == -3) {
        a.LineWeightMode = kDwgModeOwn;
        a.LineWeight = 0;
      } else if (weight == -2) {
        a.LineWeightMode = kDwgModeByBlock;
      } else if (weight == -1) {
        a.LineWeightMode = kDwgModeByLayer;
      } else {
        a.LineWeightMode = kDwgModeOwn;
        a.LineWeight = Saturated16(weight);
      }
      return true;
    }
    case 210: extrusion.x = Real(); return true;
    case 220: extrusion.y = Real(); return true;
    case 230: extrusion.z = Real(); return true;
    default: return false;
  }
}

void DxfReader::Place(DwgEntity* entity, const Extrusion& extrusion) {
  if (extrusion.Plan()) return;
  if (!extrusion.Mirrored()) {
    ++extruded_;
    DropDwgEntity(entity);
    return;
  }
  // Seen from below: the coordinates of the object-coordinate entities are
  // mirrored about the Y axis; ellipses, lines and points are in world
  // coordinates already.
  switch (DwgKindOf(entity)) {
    case kStructIdDwgEntityArc: {
      auto* arc = static_cast<DwgEntityArc*>(entity);
      const sPoint oldStart{arc->Center.x + arc->Radius * std::cos(arc->StartAngle),
                            arc->Center.y + arc->Radius * std::sin(arc->StartAngle), 0};
      const sPoint oldEnd{arc->Center.x + arc->Radius * std::cos(arc->EndAngle),
                          arc->Center.y + arc->Radius * std::sin(arc->EndAngle), 0};
      arc->Center.x = -arc->Center.x;
      arc->StartAngle = std::atan2(oldEnd.y - arc->Center.y, -oldEnd.x - arc->Center.x);
      arc->EndAngle = std::atan2(oldStart.y - arc->Center.y, -oldStart.x - arc->Center.x);
      break;
    }
    case kStructIdDwgEntityCircle: {
      auto* circle = static_cast<DwgEntityCircle*>(entity);
      circle->Center.x = -circle->Center.x;
      break;
    }
    case kStructIdDwgEntityBlockInsert: {
      auto* insert = static_cast<DwgEntityBlockInsert*>(entity);
      insert->InsertPoint.x = -insert->InsertPoint.x;
      insert->ScaleX = -insert->ScaleX;
      insert->RotationAngleXY = -insert->RotationAngleXY;
      break;
    }
    case kStructIdDwgEntityPLine: {
      auto* pline = static_cast<DwgEntityPLine*>(entity);
      for (sPLineVertex* v = pline->PLine.FirstVertex; v; v = v->Next) {
        v->x = -v->x;
        v->Bulge = -v->Bulge;
      }
      CalcDwgPLineExtents(pline);
      break;
    }
    case kStructIdDwgEntityText: {
      auto* text = static_cast<DwgEntityText*>(entity);
      text->InsertPoint.x = -text->InsertPoint.x;
      // Left, centred and right swap ends; the other alignments keep theirs.
      if (text->HorizontalAlignment >= 0 && text->HorizontalAlignment <= 2) {
        text->HorizontalAlignment = 2 - text->HorizontalAlignment;
        text->JustificationPoint.x = -text->JustificationPoint.x;
      }
      break;
    }
    default: break;
  }
}

// Reads one entity of a supported kind into `owner`; returns with the group
// that ended it in hand (a code-0 group, or for most kinds a 1001 group).
bool DxfReader::ReadEntity(int32_t kind, void* owner) {
  DwgEntity* entity = nullptr;
  switch (kind) {
    case kStructIdDwgEntityPoint: entity = NewDwgPoint(owner); break;
    case kStructIdDwgEntityLine: entity = NewDwgLine(owner); break;
    case kStructIdDwgEntityCircle: entity = NewDwgCircle(owner); break;
    case kStructIdDwgEntityArc: entity = NewDwgArc(owner); break;
    case kStructIdDwgEntityEllipse: entity = NewDwgEllipse(owner); break;
    case kStructIdDwgEntityPLine:
    case -kStructIdDwgEntityPLine: entity = NewDwgPLine(owner); break;
    case kStructIdDwgEntityText: entity = NewDwgText(owner); break;
    case kStructIdDwgEntityBlockInsert: entity = NewDwgBlockInsert(owner); break;
    default: break;
  }
  if (!entity) {
    ++errors_;
    return false;
  }
  ++created_;
  DwgEntityAttribs& a = entity->Attribs;
  a.ColourMode = a.LineTypeMode = a.LineWeightMode = kDwgModeByLayer;
  a.Layer = nullptr;
  a.LineType = nullptr;
  Extrusion extrusion;
  const bool stopsAtExtendedData = kind != kStructIdDwgEntityPLine && kind != -kStructIdDwgEntityPLine;
  const bool takesScale = kind != kStructIdDwgEntityPoint && kind != kStructIdDwgEntityText;
  auto* text = kind == kStructIdDwgEntityText ? static_cast<DwgEntityText*>(entity) : nullptr;
  if (text) {
    text->TextFont = nullptr;
    text->WidthFactor = 1.0;
    text->Angle = 0;
  }

  bool more;
  sPLineVertex* vertex = nullptr;
  while ((more = Next()) && code_ != 0 && !(stopsAtExtendedData && code_ == 1001)) {
    if (Common(entity, extrusion, takesScale)) continue;
    switch (kind) {
      case kStructIdDwgEntityPoint: {
        sPoint& p = static_cast<DwgEntityPoint*>(entity)->Center;
        if (code_ == 10) p.x = Real();
        if (code_ == 20) p.y = Real();
        if (code_ == 30) p.z = Real();
        break;
      }
      case kStructIdDwgEntityLine: {
        auto* line = static_cast<DwgEntityLine*>(entity);
        if (code_ == 10) line->StartPt.x = Real();
        if (code_ == 20) line->StartPt.y = Real();
        if (code_ == 30) line->StartPt.z = Real();
        if (code_ >= 11 && code_ <= 19) line->EndPt.x = Real();
        if (code_ >= 21 && code_ <= 29) line->EndPt.y = Real();
        if (code_ >= 31 && code_ <= 39) line->EndPt.z = Real();
        break;
      }
      case kStructIdDwgEntityCircle:
      case kStructIdDwgEntityArc: {
        auto* circle = static_cast<DwgEntityCircle*>(entity);
        if (code_ == 10) circle->Center.x = Real();
        if (code_ == 20) circle->Center.y = Real();
        if (code_ == 30) circle->Center.z = Real();
        if (code_ == 40) circle->Radius = Real();
        if (kind == kStructIdDwgEntityArc) {
          auto* arc = static_cast<DwgEntityArc*>(entity);
          if (code_ == 50) arc->StartAngle = Real() * kRadiansPerDegree;
          if (code_ == 51) arc->EndAngle = Real() * kRadiansPerDegree;
        }
        break;
      }
      case kStructIdDwgEntityEllipse: {
        auto* e = static_cast<DwgEntityEllipse*>(entity);
        if (code_ == 10) e->Center.x = Real();
        if (code_ == 20) e->Center.y = Real();
        if (code_ == 30) e->Center.z = Real();
        if (code_ == 11) e->MajorAxisEndPt.x = Real();
        if (code_ == 21) e->MajorAxisEndPt.y = Real();
        if (code_ == 31) e->MajorAxisEndPt.z = Real();
        if (code_ == 40) e->MinorToMajorAxisRatio = Real();
        if (code_ == 41) e->StartAngle = Real();
        if (code_ == 42) e->EndAngle = Real();
        break;
      }
      case kStructIdDwgEntityBlockInsert: {
        auto* i = static_cast<DwgEntityBlockInsert*>(entity);
        if (code_ == 2) CopyTosChar(kSource, __LINE__, &i->BlockName, Value().c_str());
        if (code_ == 10) i->InsertPoint.x = Real();
        if (code_ == 20) i->InsertPoint.y = Real();
        if (code_ == 30) i->InsertPoint.z = Real();
        if (code_ >= 41 && code_ <= 43) {
          const double scale = Real();
          (code_ == 41 ? i->ScaleX : code_ == 42 ? i->ScaleY : i->ScaleZ) = scale == 0 ? 1.0 : scale;
        }
        if (code_ == 50) i->RotationAngleXY = Real() * kRadiansPerDegree;
        break;
      }
      case -kStructIdDwgEntityPLine: {
        auto* p = static_cast<DwgEntityPLine*>(entity);
        if (code_ == 10) {
          vertex = p->PLine.Add(Real(), 0.0);
        } else if (vertex && code_ == 20) {
          vertex->y = Real();
        } else if (vertex && code_ == 30) {
          vertex->z = Real();
        } else if (vertex && code_ == 42) {
          vertex->Bulge = Real();
        } else if (code_ == 70) {
          p->PLine.Closed = Int() & 1;
        }
        break;
      }
      case kStructIdDwgEntityPLine:
        if (code_ == 70) static_cast<DwgEntityPLine*>(entity)->PLine.Closed = Int() & 1;
        break;
      case kStructIdDwgEntityText: {
        switch (code_) {
          case 1: CopyTosChar(kSource, __LINE__, &text->Text, Value().c_str()); break;
          case 7: text->TextFont = Font(Value()); break;
          case 10: text->InsertPoint.x = Real(); break;
          case 20: text->InsertPoint.y = Real(); break;
          case 30: text->InsertPoint.z = Real(); break;
          case 11: text->JustificationPoint.x = Real(); break;
          case 21: text->JustificationPoint.y = Real(); break;
          case 31: text->JustificationPoint.z = Real(); break;
          case 40: text->Height = Real(); break;
          case 41: text->WidthFactor = Real(); break;
          case 50: text->Angle = Real() * kRadiansPerDegree; break;
          case 51: text->ObliqueAngle = Real() * kRadiansPerDegree; break;
          case 70: text->StandardFlags = Int(); break;
          case 71:
            text->Backwards = Int() & 2;
            text->UpsideDown = Int() & 4;
            break;
          case 72: text->HorizontalAlignment = Int(); break;
          case 73: text->VerticalAlignment = Int(); break;
          default: break;
        }
        break;
      }
      default: break;
    }
  }
  if (kind == kStructIdDwgEntityPLine) {
    // The vertices, each a record of its own, up to the first code-0 group
    // that is not a VERTEX (SEQEND, or the next entity of a file without it).
    auto* p = static_cast<DwgEntityPLine*>(entity);
    while (more && Word("VERTEX")) {
      vertex = p->PLine.Add(0.0, 0.0);
      while ((more = Next()) && code_ != 0) {
        if (!vertex) continue;
        if (code_ == 10) vertex->x = Real();
        if (code_ == 20) vertex->y = Real();
        if (code_ == 30) vertex->z = Real();
        if (code_ == 42) vertex->Bulge = Real();
      }
    }
  }
  if (DwgKindOf(entity) == kStructIdDwgEntityEllipse) {
    auto* e = static_cast<DwgEntityEllipse*>(entity);
    e->MajorAxisEndPt.x += e->Center.x;
    e->MajorAxisEndPt.y += e->Center.y;
    e->MajorAxisEndPt.z += e->Center.z;
  }
  if (DwgKindOf(entity) == kStructIdDwgEntityPLine) CalcDwgPLineExtents(static_cast<DwgEntityPLine*>(entity));
  Place(entity, extrusion);
  return more;
}

// ---------------------------------------------------------------------------
// Finishing

std::u16string Message(int32_t id, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr) {
  std::u16string buffer(kMessageChars, u'\0');
  GetQZCoreString(id, buffer.data(), kMessageChars * 2, text1, text2, nullptr, nullptr);
  buffer.resize(TextLength(buffer.c_str()));
  return buffer;
}

void DxfReader::Finish() {
  std::u16string xrefs;
  for (auto* b = static_cast<DwgEntityBlock*>(drawing_->Blocks.Head); b; b = NextDwgRecord(b)) {
    if (sCharLen(b->XrefPath) == 0 || xrefs.size() >= kMaxListedChars) continue;
    if (!xrefs.empty()) xrefs += u", ";
    xrefs += sCharString(b->XrefPath);
  }
  if (modelStarted_ == 0) {
    MessageBoxWithText(nullptr, Message(kNothingUsableMessage).c_str(), nullptr, kExclamationIcon, 1);
  } else if (!unsupportedNames_.empty() || extruded_ || pathObjects_ || !xrefs.empty()) {
    std::u16string text;
    if (!unsupportedNames_.empty()) text += Message(kUnsupportedTypesMessage, unsupportedNames_.c_str());
    if (extruded_) text += Message(kExtrudedMessage, DecimalText(extruded_).c_str());
    if (pathObjects_) text += Message(kPathObjectsMessage, DecimalText(pathObjects_).c_str());
    if (!xrefs.empty()) text += Message(kXrefMessage, xrefs.c_str());
    text += Message(kImportedCountMessage, DecimalText(created_ - extruded_).c_str(),
                    DecimalText(int64_t{unsupported_} + extruded_).c_str());
    MessageBoxWithText(nullptr, text.c_str(), nullptr, kExclamationIcon, 1);
  }

  // The current layer and line type by name; the last of a name wins.
  for (auto* l = static_cast<DwgLayer*>(drawing_->Layers.Head); l; l = NextDwgRecord(l))
    if (!currentLayer_.empty() && CompareTextNoCase(sCharPtr(l->LayerName), currentLayer_.c_str()) == 0)
      drawing_->CurrentLayer() = l;
  for (auto* t = static_cast<DwgLineType*>(drawing_->LineTypes.Head); t; t = NextDwgRecord(t))
    if (!currentLineType_.empty() && CompareTextNoCase(sCharPtr(t->LineTypeName), currentLineType_.c_str()) == 0)
      drawing_->CurrentLineType() = t;

  // Inserts find their blocks by name (the first of a name), in one pass.
  std::unordered_map<std::u16string, DwgEntityBlock*> blocks;
  for (auto* b = static_cast<DwgEntityBlock*>(drawing_->Blocks.Head); b; b = NextDwgRecord(b))
    blocks.try_emplace(Folded(sCharString(b->BlockName)), b);
  auto resolve = [&](const LinkedList& entities) {
    for (auto* e = static_cast<DwgEntity*>(entities.Head); e; e = NextDwgRecord(e)) {
      if (DwgKindOf(e) != kStructIdDwgEntityBlockInsert) continue;
      auto* insert = static_cast<DwgEntityBlockInsert*>(e);
      auto found = blocks.find(Folded(sCharString(insert->BlockName)));
      if (found != blocks.end()) insert->Block = found->second;
    }
  };
  for (auto* b = static_cast<DwgEntityBlock*>(drawing_->Blocks.Head); b; b = NextDwgRecord(b)) resolve(b->Entities);
  resolve(world_->Entities);
}

}  // namespace

DwgEntityDrawing* ReadDXF(const char16_t* fileName) {
  if (!fileName) return nullptr;
  platform::BinaryFile file = platform::BinaryFile::OpenForReading(fileName);
  if (!file.IsOpen()) {
    KillPleaseWaitDialog();
    return nullptr;
  }
  const std::u16string title = Message(kImportingMessage);
  ShowPleaseWaitDialog(nullptr, title.c_str(), fileName, 100, 1);
  DwgEntityDrawing* drawing = NewDwgDrawing(0);
  if (!drawing) {
    KillPleaseWaitDialog();
    return nullptr;
  }
  const int64_t size = platform::FileSizeBytes(fileName).value_or(0);
  DxfReader reader(file, size, drawing);
  if (!reader.Run()) {
    KillPleaseWaitDialog();
    MessageBoxWithText(nullptr, Message(kReadErrorMessage, fileName).c_str(), nullptr, kHandIcon, 1);
    DropDwgDrawing(&drawing);
    return nullptr;
  }
  reader.Finish();
  file.Close();
  ResetDWGAttribPointers(drawing);
  KillPleaseWaitDialog();
  return drawing;
}
