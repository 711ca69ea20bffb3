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

// The lines of one file. The one character a line reader must look at past
// a line's end, to take CR LF and LF CR as one end, is read ahead into this
// source's own buffer: each read has its own, so reads on several threads
// never hand each other a character.
class LineSource {
 public:
  explicit LineSource(platform::BinaryFile& file) : file_(file), buffer_(kReadBuffer) { ResetDxfPushBack(); }

  // Forgets whatever was read ahead of the lines handed out, so that the
  // next line starts at the file's position.
  void ResetDxfPushBack() {
    position_ = 0;
    length_ = 0;
    ended_ = false;
  }

  // The next line without its end (CR, LF, CR LF or LF CR): 1; 0 at the end
  // of the file with nothing read; -1 for a line longer than kMaxValueBytes
  // bytes, of which the first kMaxValueBytes are kept and the rest skipped.
  int32_t ReadDxfLine(std::string& line) {
    line.clear();
    if (!Fill()) return 0;
    bool cut = false;
    for (;;) {
      const char* start = buffer_.data() + position_;
      const char* end = buffer_.data() + length_;
      const char* stop = start;
      while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
      const size_t n = static_cast<size_t>(stop - start);
      const size_t room = kMaxValueBytes - line.size();
      if (n > room) cut = true;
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
        return cut ? -1 : 1;
      }
      if (!Fill()) return cut ? -1 : 1;  // the last line, without an end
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
// Attributes as groups 62 and 370 give them, for entities and for the
// drawing's current attributes alike

// A pen number, either sign: 256 by layer, 0 by block, else that pen's own
// colour.
void SetDxfColour(DwgEntityAttribs& attributes, int32_t value) {
  const int32_t pen = Magnitude(value);
  if (pen == kByLayerPen) {
    attributes.ColourMode = kDwgModeByLayer;
  } else if (pen == 0) {
    attributes.ColourMode = kDwgModeByBlock;
  } else {
    attributes.ColourMode = kDwgModeOwn;
    attributes.RGB = GetRGBFromKovexPen(pen);
  }
}

// -3 a weight of its own of 0, -2 by block, -1 by layer, any other value
// that weight of its own. Returns the weight kept: 0 for the three
// special values.
int16_t SetDxfLineWeight(DwgEntityAttribs& attributes, int32_t value) {
  if (value == -2 || value == -1) {
    attributes.LineWeightMode = value == -1 ? kDwgModeByLayer : kDwgModeByBlock;
    return 0;
  }
  attributes.LineWeightMode = kDwgModeOwn;
  attributes.LineWeight = value == -3 ? int16_t{0} : Saturated16(value);
  return attributes.LineWeight;
}

// ---------------------------------------------------------------------------
// Entities seen from below (extrusion 0, 0, -1): the coordinates of the
// entities in object coordinates are mirrored about the Y axis

void MirrorArc(DwgEntityArc* arc) {
  const sPoint oldStart{arc->Center.x + arc->Radius * std::cos(arc->StartAngle),
                        arc->Center.y + arc->Radius * std::sin(arc->StartAngle), 0};
  const sPoint oldEnd{arc->Center.x + arc->Radius * std::cos(arc->EndAngle),
                      arc->Center.y + arc->Radius * std::sin(arc->EndAngle), 0};
  arc->Center.x = -arc->Center.x;
  // Mirroring turns the sweep round: it runs from the old end to the old start.
  arc->StartAngle = std::atan2(oldEnd.y - arc->Center.y, -oldEnd.x - arc->Center.x);
  arc->EndAngle = std::atan2(oldStart.y - arc->Center.y, -oldStart.x - arc->Center.x);
}

void MirrorCircle(DwgEntityCircle* circle) { circle->Center.x = -circle->Center.x; }

void MirrorInsert(DwgEntityBlockInsert* insert) {
  insert->InsertPoint.x = -insert->InsertPoint.x;
  insert->ScaleX = -insert->ScaleX;
  insert->RotationAngleXY = -insert->RotationAngleXY;
}

void MirrorPLine(DwgEntityPLine* pline) {
  for (sPLineVertex* v = pline->PLine.FirstVertex; v; v = v->Next) {
    v->x = -v->x;
    v->Bulge = -v->Bulge;
  }
  CalcDwgPLineExtents(pline);
}

void MirrorText(DwgEntityText* text) {
  text->InsertPoint.x = -text->InsertPoint.x;
  // Left, centred and right swap ends; the other alignments keep theirs.
  if (text->HorizontalAlignment >= 0 && text->HorizontalAlignment <= 2) {
    text->HorizontalAlignment = 2 - text->HorizontalAlignment;
    text->JustificationPoint.x = -text->JustificationPoint.x;
  }
}

// ---------------------------------------------------------------------------
// The reader

// The reader's working record for one call of ReadDXF: the file's lines, the
// group in hand, the drawing being filled and the counts of the summary.
class DxfReadContext {
 public:
  DxfReadContext(platform::BinaryFile& file, int64_t size, DwgEntityDrawing* drawing)
      : lines_(file), fileSize_(size), drawing_(drawing), world_(WorldViewPtr(drawing)) {}

  bool Run() {
    if (!world_) return false;
    // A file without a single group (an empty one) is no drawing.
    if (lines_.AtEnd()) return false;
    bool more = ReadDxfGroup();
    bool sectionStarts = false;  // the group in hand names a section
    while (more && !Word("EOF")) {
      if (sectionStarts && groupCode_ == 2) {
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
      more = ReadDxfGroup();
    }
    return errorCount_ == 0;
  }

  void Finish();

 private:
  // ---- groups

  // The next group into hand; false at the end of the file, after an error
  // or once the user cancelled.
  bool ReadDxfGroup() {
    if (errorCount_ || cancelled_ || lines_.AtEnd()) return false;
    // A code line too long to be a code is no code.
    if (lines_.ReadDxfLine(codeLine_) != 1 || !ParseCode(codeLine_, &groupCode_)) {
      ++errorCount_;
      return false;
    }
    // A value line too long keeps its first bytes.
    if (lines_.ReadDxfLine(raw_) == 0) {
      ++errorCount_;  // a code without its value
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
    if (fileSize_ <= 0) return;
    const auto percent = static_cast<int32_t>(std::min<int64_t>(lines_.Consumed() * 100 / fileSize_, 100));
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    UpdatePleaseWaitDialog(percent);
    if (IsPleaseWaitDialogCancelling()) cancelled_ = true;
  }

  // The code-0 group in hand is this word.
  bool Word(std::string_view word) const { return groupCode_ == 0 && SameWord(TrimBlanks(raw_), word); }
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
      ++errorCount_;  // not a number the drawing can hold
      return 0;
    }
    return ec == std::errc() ? value : 0;
  }
  double NonNegative() { return std::max(0.0, Real()); }

  // Reads past extended data: up to the next code-0 or 1001 group.
  bool SkipDxfExtendedData() {
    bool more = ReadDxfGroup();
    while (more && groupCode_ != 0 && groupCode_ != 1001) more = ReadDxfGroup();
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
  void ListUnsupported(std::string_view type);

  // The entity readers: each makes its entity in `owner` (the world view or
  // a block) and reads it from its record's 0 group in hand to the group that
  // ends it, which it returns with in hand (the next 0 group, or for most
  // types a 1001 group).
  using DxfEntityReader = bool (DxfReadContext::*)(void* owner);
  // The reader of a record type (any case), or null for a type not read.
  static DxfEntityReader FindDxfEntityReader(std::string_view type);
  bool ReadDxfArc(void* owner);
  bool ReadDxfCircle(void* owner);
  bool ReadDxfEllipse(void* owner);
  bool ReadDxfInsert(void* owner);
  bool ReadDxfLwPolyline(void* owner);
  bool ReadDxfLineEntity(void* owner);
  bool ReadDxfPoint(void* owner);
  bool ReadDxfPolyline(void* owner);
  bool ReadDxfText(void* owner);

  // What the entity readers share. A record's groups: its own end, and
  // whether group 48 sets the line type scale.
  enum EntityGroups : uint32_t { kEndsAtExtendedData = 1, kTakesLineTypeScale = 2 };
  // Counts a new entity and gives it the attributes an entity read starts
  // with; null (an error) when it could not be made.
  template <typename T>
  T* StartEntity(T* entity);
  // Reads the record's groups up to its end: the groups every entity shares
  // into its attributes and extrusion, every other through `own`.
  template <typename Own>
  bool ReadEntityGroups(DwgEntity* entity, Extrusion& extrusion, uint32_t groups, Own&& own);
  // The groups every entity shares; true when the group was one of them.
  bool ReadCommonGroup(DwgEntity* entity, Extrusion& extrusion, bool takesScale);
  // A point of groups `code`, `code` + 10 and `code` + 20; true when the
  // group was one of them.
  bool ReadPointGroup(int32_t code, sPoint& point);
  // Keeps a plan entity, mirroring one seen from below with `mirror` (none
  // for entities in world coordinates); drops any other.
  template <typename T>
  void Place(T* entity, const Extrusion& extrusion, void (*mirror)(T*));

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
  int64_t fileSize_;
  DwgEntityDrawing* drawing_;
  DwgEntityView* world_;
  std::string codeLine_;
  std::string raw_;
  std::u16string value_;
  bool decoded_ = false;
  int32_t groupCode_ = -1;
  int32_t errorCount_ = 0;
  bool cancelled_ = false;
  bool utf8_ = false;
  int32_t shownPercent_ = -1;

  int32_t entitiesCreated_ = 0;
  int32_t extrudedEntities_ = 0;
  int32_t unsupportedEntities_ = 0;
  int32_t pathObjects_ = 0;
  int32_t modelEntitiesStarted_ = 0;
  std::u16string unsupportedTypeNames_;
  std::vector<std::string> listed_;
  std::u16string currentLayerName_;
  std::u16string currentLineTypeName_;
  // The tables by name without regard to case; the first of a name wins.
  std::unordered_map<std::u16string, DwgLayer*> layers_;
  std::unordered_map<std::u16string, DwgLineType*> lineTypes_;
  std::unordered_map<std::u16string, DwgEntityFont*> fonts_;
};

// ---------------------------------------------------------------------------
// HEADER

void DxfReadContext::ReadHeader() {
  std::string variable;
  bool first = false;
  while (ReadDxfGroup()) {
    if (SectionEnd()) return;
    if (groupCode_ == 9) {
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
void DxfReadContext::HeaderValue(std::string_view variable, bool first) {
  DwgEntityAttribs& current = drawing_->CurrentAttribs;
  const bool limitsMin = variable == "$LIMMIN";
  if (limitsMin || variable == "$LIMMAX") {
    if (groupCode_ == 10) (limitsMin ? world_->LimitsMinX : world_->LimitsMaxX) = NonNegative();
    if (groupCode_ == 20) (limitsMin ? world_->LimitsMinY : world_->LimitsMaxY) = NonNegative();
    return;
  }
  if (!first) return;
  static const std::string kVersionName(std::begin(kDxfVersionVariable), std::end(kDxfVersionVariable) - 1);
  if (variable == kVersionName && groupCode_ == 1) {
    // AC1021 and later files are UTF-8.
    const std::string_view v = TrimBlanks(raw_);
    utf8_ = v.size() == 6 && SameWord(v.substr(0, 2), "AC") && v.substr(2) >= "1021";
  } else if (variable == "$PDMODE" && groupCode_ == 70) {
    drawing_->PointSymbol = Int();
  } else if (variable == "$PDSIZE" && groupCode_ == 40) {
    drawing_->PointSize = NonNegative();
  } else if (variable == "$ORTHOMODE" && groupCode_ == 70) {
    world_->OrthoEnabled = Int() != 0 ? 1 : 0;
  } else if (variable == "$CLAYER" && groupCode_ == 8) {
    currentLayerName_ = Value();
  } else if (variable == "$CELTYPE" && groupCode_ == 6) {
    const std::u16string name = TrimmedValue();
    if (CompareTextNoCase(name.c_str(), u"BYLAYER") == 0) {
      current.LineTypeMode = kDwgModeByLayer;
    } else if (CompareTextNoCase(name.c_str(), u"BYBLOCK") == 0) {
      current.LineTypeMode = kDwgModeByBlock;
    } else {
      current.LineTypeMode = kDwgModeOwn;
      currentLineTypeName_ = name;
    }
  } else if (variable == "$CECOLOR" && groupCode_ == 62) {
    SetDxfColour(current, Int());
  } else if (variable == "$CELWEIGHT" && groupCode_ == 370) {
    SetDxfLineWeight(current, Int());
  } else if (variable == "$LTSCALE" && groupCode_ == 40) {
    drawing_->LineTypeScaleFactor = static_cast<float>(NonNegative());
  }
}

// ---------------------------------------------------------------------------
// TABLES

void DxfReadContext::ReadTables() {
  bool more = ReadDxfGroup();
  while (more) {
    if (SectionEnd()) return;
    more = Word("TABLE") ? ReadTable() : ReadDxfGroup();
  }
}

// Inside one table; returns past its ENDTAB (or with an ENDSEC in hand when
// the table was never closed).
bool DxfReadContext::ReadTable() {
  bool more = ReadDxfGroup();
  while (more) {
    if (groupCode_ != 0) {
      more = ReadDxfGroup();
    } else if (Word("ENDTAB")) {
      return ReadDxfGroup();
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
      more = ReadDxfGroup();
    }
  }
  return false;
}

bool DxfReadContext::ReadDxfLineType() {
  DwgLineType* type = NewDwgLineType(drawing_);
  if (!type) {
    ++errorCount_;
    return false;
  }
  int32_t elements = 0;
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0) {
    switch (groupCode_) {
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

bool DxfReadContext::ReadDxfTextStyle() {
  DwgEntityFont* font = NewDwgFont(drawing_);
  if (!font) {
    ++errorCount_;
    return false;
  }
  bool extended = false;
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0) {
    switch (groupCode_) {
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

bool DxfReadContext::ReadDxfLayer() {
  DwgLayer* layer = NewDwgLayer(drawing_);
  if (!layer) {
    ++errorCount_;
    return false;
  }
  layer->Flags = kDwgLayerPlotted;
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0) {
    switch (groupCode_) {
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

bool DxfReadContext::ReadDxfViewport() {
  DwgEntityView* w = world_;
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0) {
    switch (groupCode_) {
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
        if (groupCode_ == 14) w->SnapSpacingX = spacing;
        if (groupCode_ == 24) w->SnapSpacingY = spacing;
        if (groupCode_ == 15) w->GridSpacingX = spacing;
        if (groupCode_ == 25) w->GridSpacingY = spacing;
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

void DxfReadContext::ReadBlocks() {
  bool more = ReadDxfGroup();
  while (more) {
    if (SectionEnd()) return;
    more = Word("BLOCK") ? ReadDxfBlock() : ReadDxfGroup();
  }
}

// One block: its own groups, then its entities up to its ENDBLK, past which
// it returns (or with an ENDSEC in hand when the block was never closed).
bool DxfReadContext::ReadDxfBlock() {
  DwgEntityBlock* block = NewDwgBlock(drawing_);
  if (!block) {
    ++errorCount_;
    return false;
  }
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0) {
    switch (groupCode_) {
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
    if (Word("ENDBLK")) return ReadDxfGroup();
    if (SectionEnd()) return true;
    if (groupCode_ == 1001) {
      more = SkipDxfExtendedData();
      continue;
    }
    const DxfEntityReader read = groupCode_ == 0 ? FindDxfEntityReader(TrimBlanks(raw_)) : nullptr;
    more = read ? (this->*read)(block) : ReadDxfGroup();
  }
  return false;
}

// ---------------------------------------------------------------------------
// ENTITIES

void DxfReadContext::ReadEntities() {
  bool more = ReadDxfGroup();
  while (more) {
    // The first viewport record ends the model space.
    if (SectionEnd() || Word("VIEWPORT")) return;
    if (groupCode_ == 1001) {
      more = SkipDxfExtendedData();
      continue;
    }
    if (groupCode_ != 0) {
      more = ReadDxfGroup();
      continue;
    }
    const std::string_view type = TrimBlanks(raw_);
    if (const DxfEntityReader read = FindDxfEntityReader(type)) {
      ++modelEntitiesStarted_;
      more = (this->*read)(world_);
      continue;
    }
    if (!SameWord(type, "SEQEND")) {
      ++unsupportedEntities_;
      if (SameWord(type, "SWEPTONPATHDATA") || SameWord(type, "PATHORAPATHDATA"))
        ++pathObjects_;
      else
        ListUnsupported(type);
    }
    more = ReadDxfGroup();
  }
}

void DxfReadContext::ListUnsupported(std::string_view type) {
  std::string name(type);
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  if (std::find(listed_.begin(), listed_.end(), name) != listed_.end()) return;
  listed_.push_back(name);
  if (unsupportedTypeNames_.size() >= kMaxListedChars) return;
  if (!unsupportedTypeNames_.empty()) unsupportedTypeNames_ += u", ";
  unsupportedTypeNames_ += DecodeDxfBytes(type, utf8_);
}

DxfReadContext::DxfEntityReader DxfReadContext::FindDxfEntityReader(std::string_view type) {
  struct EntityType {
    const char* Name;
    DxfEntityReader Read;
  };
  static constexpr EntityType kEntityTypes[] = {
      {"POINT", &DxfReadContext::ReadDxfPoint},          {"LINE", &DxfReadContext::ReadDxfLineEntity},
      {"CIRCLE", &DxfReadContext::ReadDxfCircle},        {"ARC", &DxfReadContext::ReadDxfArc},
      {"ELLIPSE", &DxfReadContext::ReadDxfEllipse},      {"POLYLINE", &DxfReadContext::ReadDxfPolyline},
      {"LWPOLYLINE", &DxfReadContext::ReadDxfLwPolyline}, {"TEXT", &DxfReadContext::ReadDxfText},
      {"INSERT", &DxfReadContext::ReadDxfInsert},
  };
  for (const EntityType& t : kEntityTypes)
    if (SameWord(type, t.Name)) return t.Read;
  return nullptr;
}

// ---- what the entity readers share

template <typename T>
T* DxfReadContext::StartEntity(T* entity) {
  if (!entity) {
    ++errorCount_;
    return nullptr;
  }
  ++entitiesCreated_;
  DwgEntityAttribs& a = entity->Attribs;
  a.ColourMode = a.LineTypeMode = a.LineWeightMode = kDwgModeByLayer;
  a.Layer = nullptr;
  a.LineType = nullptr;
  return entity;
}

template <typename Own>
bool DxfReadContext::ReadEntityGroups(DwgEntity* entity, Extrusion& extrusion, uint32_t groups, Own&& own) {
  const bool endsAtExtendedData = (groups & kEndsAtExtendedData) != 0;
  bool more;
  while ((more = ReadDxfGroup()) && groupCode_ != 0 && !(endsAtExtendedData && groupCode_ == 1001))
    if (!ReadCommonGroup(entity, extrusion, (groups & kTakesLineTypeScale) != 0)) own();
  return more;
}

bool DxfReadContext::ReadCommonGroup(DwgEntity* entity, Extrusion& extrusion, bool takesScale) {
  DwgEntityAttribs& a = entity->Attribs;
  switch (groupCode_) {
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
    case 62: SetDxfColour(a, Int()); return true;
    case 370: SetDxfLineWeight(a, Int()); return true;
    case 210: extrusion.x = Real(); return true;
    case 220: extrusion.y = Real(); return true;
    case 230: extrusion.z = Real(); return true;
    default: return false;
  }
}

bool DxfReadContext::ReadPointGroup(int32_t code, sPoint& point) {
  if (groupCode_ == code)
    point.x = Real();
  else if (groupCode_ == code + 10)
    point.y = Real();
  else if (groupCode_ == code + 20)
    point.z = Real();
  else
    return false;
  return true;
}

template <typename T>
void DxfReadContext::Place(T* entity, const Extrusion& extrusion, void (*mirror)(T*)) {
  if (extrusion.Plan()) return;
  if (!extrusion.Mirrored()) {
    ++extrudedEntities_;
    DropDwgEntity(entity);
    return;
  }
  if (mirror) mirror(entity);
}

// ---- the entity readers

bool DxfReadContext::ReadDxfPoint(void* owner) {
  DwgEntityPoint* point = StartEntity(NewDwgPoint(owner));
  if (!point) return false;
  Extrusion extrusion;
  const bool more =
      ReadEntityGroups(point, extrusion, kEndsAtExtendedData, [&] { ReadPointGroup(10, point->Center); });
  Place<DwgEntityPoint>(point, extrusion, nullptr);  // in world coordinates
  return more;
}

bool DxfReadContext::ReadDxfLineEntity(void* owner) {
  DwgEntityLine* line = StartEntity(NewDwgLine(owner));
  if (!line) return false;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(line, extrusion, kEndsAtExtendedData | kTakesLineTypeScale, [&] {
    if (ReadPointGroup(10, line->StartPt)) return;
    // Any of the codes of the other points sets the end point.
    if (groupCode_ >= 11 && groupCode_ <= 19) line->EndPt.x = Real();
    if (groupCode_ >= 21 && groupCode_ <= 29) line->EndPt.y = Real();
    if (groupCode_ >= 31 && groupCode_ <= 39) line->EndPt.z = Real();
  });
  Place<DwgEntityLine>(line, extrusion, nullptr);  // in world coordinates
  return more;
}

bool DxfReadContext::ReadDxfCircle(void* owner) {
  DwgEntityCircle* circle = StartEntity(NewDwgCircle(owner));
  if (!circle) return false;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(circle, extrusion, kEndsAtExtendedData | kTakesLineTypeScale, [&] {
    if (!ReadPointGroup(10, circle->Center) && groupCode_ == 40) circle->Radius = Real();
  });
  Place(circle, extrusion, MirrorCircle);
  return more;
}

bool DxfReadContext::ReadDxfArc(void* owner) {
  DwgEntityArc* arc = StartEntity(NewDwgArc(owner));
  if (!arc) return false;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(arc, extrusion, kEndsAtExtendedData | kTakesLineTypeScale, [&] {
    if (ReadPointGroup(10, arc->Center)) return;
    if (groupCode_ == 40) arc->Radius = Real();
    if (groupCode_ == 50) arc->StartAngle = Real() * kRadiansPerDegree;
    if (groupCode_ == 51) arc->EndAngle = Real() * kRadiansPerDegree;
  });
  Place(arc, extrusion, MirrorArc);
  return more;
}

bool DxfReadContext::ReadDxfEllipse(void* owner) {
  DwgEntityEllipse* e = StartEntity(NewDwgEllipse(owner));
  if (!e) return false;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(e, extrusion, kEndsAtExtendedData | kTakesLineTypeScale, [&] {
    if (ReadPointGroup(10, e->Center) || ReadPointGroup(11, e->MajorAxisEndPt)) return;
    if (groupCode_ == 40) e->MinorToMajorAxisRatio = Real();
    if (groupCode_ == 41) e->StartAngle = Real();
    if (groupCode_ == 42) e->EndAngle = Real();
  });
  // The file gives the major axis relative to the centre.
  e->MajorAxisEndPt.x += e->Center.x;
  e->MajorAxisEndPt.y += e->Center.y;
  e->MajorAxisEndPt.z += e->Center.z;
  Place<DwgEntityEllipse>(e, extrusion, nullptr);  // in world coordinates
  return more;
}

bool DxfReadContext::ReadDxfInsert(void* owner) {
  DwgEntityBlockInsert* insert = StartEntity(NewDwgBlockInsert(owner));
  if (!insert) return false;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(insert, extrusion, kEndsAtExtendedData | kTakesLineTypeScale, [&] {
    if (ReadPointGroup(10, insert->InsertPoint)) return;
    if (groupCode_ == 2) CopyTosChar(kSource, __LINE__, &insert->BlockName, Value().c_str());
    if (groupCode_ >= 41 && groupCode_ <= 43) {
      const double scale = Real();
      (groupCode_ == 41 ? insert->ScaleX : groupCode_ == 42 ? insert->ScaleY : insert->ScaleZ) =
          scale == 0 ? 1.0 : scale;
    }
    if (groupCode_ == 50) insert->RotationAngleXY = Real() * kRadiansPerDegree;
  });
  Place(insert, extrusion, MirrorInsert);
  return more;
}

bool DxfReadContext::ReadDxfLwPolyline(void* owner) {
  DwgEntityPLine* p = StartEntity(NewDwgPLine(owner));
  if (!p) return false;
  Extrusion extrusion;
  sPLineVertex* vertex = nullptr;
  // Group 10 starts a vertex; the groups of a vertex before the first are
  // passed over.
  const bool more = ReadEntityGroups(p, extrusion, kTakesLineTypeScale, [&] {
    if (groupCode_ == 10) {
      vertex = p->PLine.Add(Real(), 0.0);
    } else if (vertex && groupCode_ == 20) {
      vertex->y = Real();
    } else if (vertex && groupCode_ == 30) {
      vertex->z = Real();
    } else if (vertex && groupCode_ == 42) {
      vertex->Bulge = Real();
    } else if (groupCode_ == 70) {
      p->PLine.Closed = Int() & 1;
    }
  });
  CalcDwgPLineExtents(p);
  Place(p, extrusion, MirrorPLine);
  return more;
}

bool DxfReadContext::ReadDxfPolyline(void* owner) {
  DwgEntityPLine* p = StartEntity(NewDwgPLine(owner));
  if (!p) return false;
  Extrusion extrusion;
  bool more = ReadEntityGroups(p, extrusion, kTakesLineTypeScale, [&] {
    if (groupCode_ == 70) p->PLine.Closed = Int() & 1;
  });
  // The vertices, each a record of its own, up to the first code-0 group
  // that is not a VERTEX (SEQEND, or the next entity of a file without it).
  while (more && Word("VERTEX")) {
    sPLineVertex* vertex = p->PLine.Add(0.0, 0.0);
    while ((more = ReadDxfGroup()) && groupCode_ != 0) {
      if (!vertex) continue;
      if (groupCode_ == 10) vertex->x = Real();
      if (groupCode_ == 20) vertex->y = Real();
      if (groupCode_ == 30) vertex->z = Real();
      if (groupCode_ == 42) vertex->Bulge = Real();
    }
  }
  CalcDwgPLineExtents(p);
  Place(p, extrusion, MirrorPLine);
  return more;
}

bool DxfReadContext::ReadDxfText(void* owner) {
  DwgEntityText* text = StartEntity(NewDwgText(owner));
  if (!text) return false;
  text->TextFont = nullptr;
  text->WidthFactor = 1.0;
  text->Angle = 0;
  Extrusion extrusion;
  const bool more = ReadEntityGroups(text, extrusion, kEndsAtExtendedData, [&] {
    if (ReadPointGroup(10, text->InsertPoint) || ReadPointGroup(11, text->JustificationPoint)) return;
    switch (groupCode_) {
      case 1: CopyTosChar(kSource, __LINE__, &text->Text, Value().c_str()); break;
      case 7: text->TextFont = Font(Value()); break;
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
  });
  Place(text, extrusion, MirrorText);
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

void DxfReadContext::Finish() {
  std::u16string xrefs;
  for (auto* b = static_cast<DwgEntityBlock*>(drawing_->Blocks.Head); b; b = NextDwgRecord(b)) {
    if (sCharLen(b->XrefPath) == 0 || xrefs.size() >= kMaxListedChars) continue;
    if (!xrefs.empty()) xrefs += u", ";
    xrefs += sCharString(b->XrefPath);
  }
  if (modelEntitiesStarted_ == 0) {
    MessageBoxWithText(nullptr, Message(kNothingUsableMessage).c_str(), nullptr, kExclamationIcon, 1);
  } else if (!unsupportedTypeNames_.empty() || extrudedEntities_ || pathObjects_ || !xrefs.empty()) {
    std::u16string text;
    if (!unsupportedTypeNames_.empty()) text += Message(kUnsupportedTypesMessage, unsupportedTypeNames_.c_str());
    if (extrudedEntities_) text += Message(kExtrudedMessage, DecimalText(extrudedEntities_).c_str());
    if (pathObjects_) text += Message(kPathObjectsMessage, DecimalText(pathObjects_).c_str());
    if (!xrefs.empty()) text += Message(kXrefMessage, xrefs.c_str());
    text += Message(kImportedCountMessage, DecimalText(entitiesCreated_ - extrudedEntities_).c_str(),
                    DecimalText(int64_t{unsupportedEntities_} + extrudedEntities_).c_str());
    MessageBoxWithText(nullptr, text.c_str(), nullptr, kExclamationIcon, 1);
  }

  // The current layer and line type by name; the last of a name wins.
  for (auto* l = static_cast<DwgLayer*>(drawing_->Layers.Head); l; l = NextDwgRecord(l))
    if (!currentLayerName_.empty() && CompareTextNoCase(sCharPtr(l->LayerName), currentLayerName_.c_str()) == 0)
      drawing_->CurrentLayer() = l;
  for (auto* t = static_cast<DwgLineType*>(drawing_->LineTypes.Head); t; t = NextDwgRecord(t))
    if (!currentLineTypeName_.empty() && CompareTextNoCase(sCharPtr(t->LineTypeName), currentLineTypeName_.c_str()) == 0)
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
  DxfReadContext reader(file, size, drawing);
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
