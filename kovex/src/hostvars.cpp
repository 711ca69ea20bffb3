// Host variables: one table of every variable the host offers, with its
// type, whether it is read-only, its default (the host's own) or where it
// lives (the working drawing, its view, its document), and its valid
// values; and the SETVAR command over it.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "editor.h"
#include "kovex/display.h"
#include "platform/text.h"

namespace kovex {

namespace {

// The types of KvEdValue, by their index.
enum VarType : size_t { kInt16 = 0, kInt32 = 1, kReal = 2, kPoint2d = 3, kPoint3d = 4, kText = 5 };

// A row is served in one of two ways. With get set, the value is fetched afresh on each read and
// initial is null; with get null, the value sits in Stored and initial must be set, because
// StoredValue calls it unchecked. What initial or get yields has to be the alternative that type
// names, since the code below unpacks values with std::get, which throws on any other.
struct VarRow {
  const char16_t* name;
  VarType type;
  bool readOnly;
  // Only Shown and Typed look at this: kvedGetVar and kvedSetVar deal in radians throughout, so
  // code that calls them must not pass degrees.
  bool angle;  // a real in radians, typed in degrees
  // The host's own variables: the default. Others: null.
  KvEdValue (*initial)();
  // Variables kept elsewhere (null for the host's own).
  bool (*get)(KvEdValue* value);
  // It has no way to report failure, so kvedSetVar makes every check before calling it. Null in
  // the read-only rows and in the host's own.
  void (*set)(const KvEdValue& value);
  // Whether a value is one the variable takes (null: any of its type).
  bool (*valid)(const KvEdValue& value);
};

KvDbDatabase* Drawing() { return kvdbWorkingDatabase(); }

// Both bounds are included: Between<0, 50> takes 0 and 50 and refuses 51. The value must already
// hold an int16_t, which kvedSetVar ensures by comparing the index with the row's type first.
template <int16_t kLow, int16_t kHigh>
bool Between(const KvEdValue& value) {
  const int16_t v = std::get<int16_t>(value);
  return v >= kLow && v <= kHigh;
}

// Zero is refused as well as negative numbers. Infinity would pass here, so kvedSetVar has to turn
// it away beforehand.
bool Positive(const KvEdValue& value) { return std::get<double>(value) > 0; }

// The working drawing's active viewport, read.
bool ReadViewport(KvDbViewportTableRecord** viewport) {
  // On true the record is left open for read and the caller must close it; on false nothing stays
  // open.
  KvDbViewportTable* table = nullptr;
  if (!Drawing() || Drawing()->getViewportTable(table, Kv::kForRead) != Kv::eOk) return false;
  KvDbSymbolTableRecord* record = nullptr;
  const Kv::ErrorStatus status = table->getAt(u"*Active", record, Kv::kForRead);
  // The table is closed before the status is looked at, so that a failed lookup does not leave it
  // open.
  table->close();
  if (status != Kv::eOk) return false;
  *viewport = KvDbViewportTableRecord::cast(record);
  // A record of another class is closed here, because the caller gets false and a null pointer and
  // could not close it.
  if (!*viewport) record->close();
  return *viewport != nullptr;
}

// The reader runs while the record is open and its result is put in value before the close, so it
// should return a value of its own and not something that points into the record.
template <typename Read>
bool FromViewport(KvEdValue* value, Read read) {
  KvDbViewportTableRecord* viewport = nullptr;
  if (!ReadViewport(&viewport)) return false;
  *value = read(*viewport);
  viewport->close();
  return true;
}

// The current document's file: its name and its folder (with the
// separator); a new drawing is "Drawing1.dwg" in the folder the host
// started in, asked of the system once (commands ask for both every time).
bool DrawingFile(KvEdValue* value, bool folder) {
  if (!Drawing()) return false;
  std::u16string path = Drawing()->fileName();
  if (path.empty()) {
    // Set once, by the first unnamed drawing asked about; a later change of the process's current
    // folder does not show in DWGNAME or DWGPREFIX.
    static const std::u16string startFolder = [] {
      // With an error code the call does not throw: on failure the path is empty and the name
      // becomes plain "Drawing1.dwg". Joining "" puts a separator at the end of a folder, so the
      // file name can be appended directly.
      std::error_code ec;
      return platform::Utf8ToUtf16((std::filesystem::current_path(ec) / "").string());
    }();
    path = startFolder + u"Drawing1.dwg";
  }
  const size_t cut = path.find_last_of(u"\\/");
  *value = folder ? (cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1))
                  : (cut == std::u16string::npos ? path : path.substr(cut + 1));
  return true;
}

// The expression is evaluated only once a drawing is known to exist; without one the getter gives
// false, which kvedGetVar reports as kKvError.
#define DRAWING_GET(EXPR)                  \
  [](KvEdValue* value) {                   \
    if (!Drawing()) return false;          \
    *value = EXPR;                         \
    return true;                           \
  }
// The call may use the names database and value, which are the lambda's own. Without a drawing it
// does nothing and says nothing, which is why kvedSetVar tries the row's getter first.
#define DRAWING_SET(CALL)                       \
  [](const KvEdValue& value) {                  \
    if (KvDbDatabase* database = Drawing()) CALL; \
  }

// Names must be in upper case, since FindVariable folds only the name it is asked for. The braces
// of int16_t{...} turn the drawing's flags into the alternative that kInt16 stands for. The
// lambdas capture nothing, as they must to become plain function pointers.
const VarRow kVariables[] = {
    {u"ANGBASE", kReal, false, true, nullptr, DRAWING_GET(Drawing()->angbase()),
     DRAWING_SET(database->setAngbase(NormalAngle(std::get<double>(value)))), nullptr},
    {u"ANGDIR", kInt16, false, false, nullptr, DRAWING_GET(int16_t{Drawing()->angdir()}),
     DRAWING_SET(database->setAngdir(std::get<int16_t>(value) != 0)), Between<0, 1>},
    {u"ORTHOMODE", kInt16, false, false, nullptr, DRAWING_GET(int16_t{Drawing()->orthomode()}),
     DRAWING_SET(database->setOrthomode(std::get<int16_t>(value) != 0)), Between<0, 1>},
    {u"LTSCALE", kReal, false, false, nullptr, DRAWING_GET(Drawing()->ltscale()),
     DRAWING_SET(database->setLtscale(std::get<double>(value))), Positive},
    {u"CELTSCALE", kReal, false, false, nullptr, DRAWING_GET(Drawing()->celtscale()),
     DRAWING_SET(database->setCeltscale(std::get<double>(value))), Positive},
    {u"TILEMODE", kInt16, false, false, nullptr, DRAWING_GET(int16_t{Drawing()->tilemode()}),
     DRAWING_SET(database->setTilemode(std::get<int16_t>(value) != 0)), Between<0, 1>},
    {u"LASTPOINT", kPoint3d, false, false, nullptr,
     [](KvEdValue* value) {
       *value = WorldToUcs(LastPoint());
       return true;
     },
     [](const KvEdValue& value) { SetLastPoint(UcsToWorld(std::get<KvGePoint3d>(value))); }, nullptr},
    {u"PICKBOX", kInt16, false, false, [] { return KvEdValue{int16_t{3}}; }, nullptr, nullptr, Between<0, 50>},
    {u"GRIPSIZE", kInt16, false, false, [] { return KvEdValue{int16_t{5}}; }, nullptr, nullptr, Between<1, 255>},
    {u"SCREENSIZE", kPoint2d, true, false, nullptr,
     [](KvEdValue* value) {
       *value = KvGePoint2d{static_cast<double>(Screen().width), static_cast<double>(Screen().height)};
       return true;
     },
     nullptr, nullptr},
    {u"VIEWSIZE", kReal, true, false, nullptr,
     [](KvEdValue* value) { return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.height(); }); },
     nullptr, nullptr},
    // The centre is kept in display coordinates and read in the UCS.
    {u"VIEWCTR", kPoint3d, true, false, nullptr,
     [](KvEdValue* value) {
       KvGePoint3d centre;
       if (!FromViewport(value, [](const KvDbViewportTableRecord& v) {
             return KvGePoint3d{v.centerPoint().x, v.centerPoint().y, 0};
           }) ||
           kvedTrans(std::get<KvGePoint3d>(*value), kKvDisplay, kKvUser, false, centre) != kKvNormal)
         return false;
       *value = centre;
       // FromViewport left the display point in value, and the line before replaced it with the
       // UCS point. If the conversion fails, the display point is still there, so value means
       // nothing after a false.
       return true;
     },
     nullptr, nullptr},
    // The view's mode, clipping, lens, target and camera: set through views
    // only.
    {u"VIEWMODE", kInt16, true, false, nullptr,
     [](KvEdValue* value) { return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.viewMode(); }); },
     nullptr, nullptr},
    {u"FRONTZ", kReal, true, false, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.frontClipDistance(); });
     },
     nullptr, nullptr},
    {u"BACKZ", kReal, true, false, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.backClipDistance(); });
     },
     nullptr, nullptr},
    {u"LENSLENGTH", kReal, true, false, nullptr,
     [](KvEdValue* value) { return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.lensLength(); }); },
     nullptr, nullptr},
    {u"TARGET", kPoint3d, true, false, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value, [](const KvDbViewportTableRecord& v) { return WorldToUcs(v.target()); });
     },
     nullptr, nullptr},
    // The camera stands off the target along the view direction.
    {u"CAMERA", kPoint3d, true, false, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value,
                           [](const KvDbViewportTableRecord& v) { return WorldToUcs(v.target() + v.viewDirection()); });
     },
     nullptr, nullptr},
    {u"VIEWDIR", kPoint3d, true, false, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value, [](const KvDbViewportTableRecord& v) {
         const KvGeVector3d d = v.viewDirection();
         return KvGePoint3d{d.x, d.y, d.z};
       });
     },
     nullptr, nullptr},
    {u"VIEWTWIST", kReal, true, true, nullptr,
     [](KvEdValue* value) {
       return FromViewport(value, [](const KvDbViewportTableRecord& v) { return v.viewTwist(); });
     },
     nullptr, nullptr},
    {u"CMDECHO", kInt16, false, false, [] { return KvEdValue{int16_t{1}}; }, nullptr, nullptr, Between<0, 1>},
    {u"FILEDIA", kInt16, false, false, [] { return KvEdValue{int16_t{1}}; }, nullptr, nullptr, Between<0, 1>},
    {u"DWGNAME", kText, true, false, nullptr, [](KvEdValue* value) { return DrawingFile(value, false); }, nullptr,
     nullptr},
    {u"DWGPREFIX", kText, true, false, nullptr, [](KvEdValue* value) { return DrawingFile(value, true); }, nullptr,
     nullptr},
    {u"PROXYGRAPHICS", kInt16, false, false, [] { return KvEdValue{int16_t{1}}; }, nullptr, nullptr,
     Between<0, 1>},
    {u"PROXYSHOW", kInt16, false, false, [] { return KvEdValue{int16_t{1}}; }, nullptr, nullptr, Between<0, 2>},
    {u"INDEXCTL", kInt16, false, false, [] { return KvEdValue{int16_t{0}}; }, nullptr, nullptr, Between<0, 3>},
    {u"DEMANDLOAD", kInt16, false, false, [] { return KvEdValue{int16_t{3}}; }, nullptr, nullptr, Between<0, 3>},
    {u"SNAPMODE", kInt16, false, false, [] { return KvEdValue{int16_t{0}}; }, nullptr, nullptr, Between<0, 1>},
    {u"OSMODE", kInt16, false, false, [] { return KvEdValue{int16_t{0}}; }, nullptr, nullptr, Between<0, 16383>},
    {u"EXPERT", kInt16, false, false, [] { return KvEdValue{int16_t{0}}; }, nullptr, nullptr, Between<0, 5>},
    {u"ATTDIA", kInt16, false, false, [] { return KvEdValue{int16_t{0}}; }, nullptr, nullptr, Between<0, 1>},
    {u"ATTREQ", kInt16, false, false, [] { return KvEdValue{int16_t{1}}; }, nullptr, nullptr, Between<0, 1>},
    {u"KOVEXVER", kText, true, false, [] { return KvEdValue{std::u16string(u"23.0")}; }, nullptr, nullptr,
     nullptr},
};

#undef DRAWING_GET
#undef DRAWING_SET

// Every command reads variables by name: the rows' upper-case names are
// compared with the name's letters folded in place, with no copy made.
const VarRow* FindVariable(std::u16string_view name) {
  std::u16string_view wanted = name;
  while (!wanted.empty() && (wanted.front() == u' ' || wanted.front() == u'\t')) wanted.remove_prefix(1);
  while (!wanted.empty() && (wanted.back() == u' ' || wanted.back() == u'\t')) wanted.remove_suffix(1);
  for (const VarRow& row : kVariables) {
    const std::u16string_view own = row.name;
    // Equal lengths also make it valid to index wanted by own's positions below.
    if (own.size() != wanted.size()) continue;
    size_t i = 0;
    for (; i < own.size(); ++i) {
      const char16_t c = wanted[i];
      // Only a to z are folded, by taking away 32: 'o' (111) becomes 'O' (79). Other characters
      // must match exactly.
      if ((c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c) != own[i]) break;
    }
    // The loop reached the end without a break, so all letters matched.
    if (i == own.size()) return &row;
  }
  return nullptr;
}

// Made on first use and shared by the whole process, so these variables keep their values when the
// working drawing changes. Keys are the row names as the table spells them.
std::map<std::u16string, KvEdValue>& Stored() {
  static std::map<std::u16string, KvEdValue> stored;
  return stored;
}

// The default is put in the map at the first read or write, so an entry may hold a value nobody
// set. The reference stays good while other entries are added, as map nodes do not move, but not
// past ResetHostVariables.
KvEdValue& StoredValue(const VarRow& row) {
  auto it = Stored().find(row.name);
  if (it == Stored().end()) it = Stored().emplace(row.name, row.initial()).first;
  return it->second;
}

// Gives the shortest text that reads back as the same double, whatever the locale: 3.0 becomes "3"
// and 0.1 stays "0.1". Integers pass through here too, and 16 and 32 bit ones fit a double
// exactly.
std::u16string Real(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? platform::Utf8ToUtf16(std::string_view(buffer, end - buffer)) : u"?";
}

std::u16string Shown(const VarRow& row, const KvEdValue& value) {
  switch (row.type) {
    case kInt16: return Real(std::get<int16_t>(value));
    case kInt32: return Real(std::get<int32_t>(value));
    // Degrees for angles: a stored pi/2 shows as 90. Typed does the reverse.
    case kReal: return Real(row.angle ? std::get<double>(value) * 180 / std::numbers::pi : std::get<double>(value));
    case kPoint2d: {
      const KvGePoint2d p = std::get<KvGePoint2d>(value);
      return Real(p.x) + u"," + Real(p.y);
    }
    case kPoint3d: {
      const KvGePoint3d p = std::get<KvGePoint3d>(value);
      return Real(p.x) + u"," + Real(p.y) + u"," + Real(p.z);
    }
    default: return std::get<std::u16string>(value);
  }
}

// A typed value of the variable's type; false when the text is none.
bool Typed(const VarRow& row, const std::u16string& text, KvEdValue* value) {
  // Integers are parsed in 64 bits so that the range can be tested before narrowing: 40000 for a
  // kInt16 is refused instead of wrapping to -25536.
  int64_t integer = 0;
  double real = 0;
  KvGePoint3d point;
  switch (row.type) {
    case kInt16:
      if (!ParseInteger(text, &integer) || integer < INT16_MIN || integer > INT16_MAX) return false;
      *value = static_cast<int16_t>(integer);
      return true;
    case kInt32:
      if (!ParseInteger(text, &integer) || integer < INT32_MIN || integer > INT32_MAX) return false;
      *value = static_cast<int32_t>(integer);
      return true;
    case kReal:
      if (!ParseNumber(text, &real)) return false;
      *value = row.angle ? real * std::numbers::pi / 180 : real;
      return true;
    case kPoint2d:
      // More than one comma means a third coordinate: in "1,2,3" the first comma is at 1 and the
      // last at 3, so it is refused, while in "1,2" both are at 1.
      if (!ParseCoordinates(text, &point) || text.find(u',') != text.rfind(u',')) return false;
      *value = KvGePoint2d{point.x, point.y};
      return true;
    case kPoint3d:
      if (!ParseCoordinates(text, &point)) return false;
      *value = point;
      return true;
    default: *value = text; return true;
  }
}

}  // namespace

// The fallback serves for an unknown name, for a drawing's variable with no drawing open, and for
// a variable that is not an integer; reals are not rounded.
int32_t HostInt(const char16_t* name, int32_t fallback) {
  KvEdValue value;
  if (kvedGetVar(name, value) != kKvNormal) return fallback;
  if (const auto* small = std::get_if<int16_t>(&value)) return *small;
  if (const auto* large = std::get_if<int32_t>(&value)) return *large;
  return fallback;
}

// Defaults come back lazily, at the next use of each variable. Variables kept in the drawing or
// its view are untouched.
void ResetHostVariables() { Stored().clear(); }

// SETVAR: a variable's name, then its new value (Enter keeps it; angles in
// degrees).
void SetVarCommand() {
  ScriptQueue::Line line;
  if (!ReadAnswer(u"Enter variable name: ", u"a variable name", true, nullptr, &line)) {
    CancelAnswer();
    return;
  }
  const std::u16string name = Trimmed(line.text);
  if (name.empty()) return;
  if (IsCancelText(name)) {
    CancelAnswer();
    return;
  }
  // The row gives the type, the angle flag and the table's spelling, and kvedGetVar the current
  // value. A known variable that cannot be read now, such as LTSCALE with no drawing, ends in the
  // same message.
  const VarRow* row = FindVariable(name);
  KvEdValue current;
  if (!row || kvedGetVar(name, current) != kKvNormal) {
    kvutPrintf(u"Unknown variable name \"" + name + u"\" " + WhereOf(line) + u".\n");
    return;
  }
  if (row->readOnly) {
    kvutPrintf(std::u16string(row->name) + u" = " + Shown(*row, current) + u" (read only)\n");
    return;
  }
  if (!ReadAnswer(u"Enter new value for " + std::u16string(row->name) + u" <" + Shown(*row, current) + u">: ",
                  u"a value", row->type == kText, nullptr, &line)) {
    CancelAnswer();
    return;
  }
  // Text keeps its outer spaces, as they may be part of the value; numbers and points do not need
  // them.
  const std::u16string text = row->type == kText ? line.text : Trimmed(line.text);
  if (text.empty()) return;
  if (IsCancelText(Trimmed(text))) {
    CancelAnswer();
    return;
  }
  KvEdValue value;
  // Typed judges only the form of the answer, and kvedSetVar its range. For PICKBOX, "abc" fails
  // here, while 51 parses and is refused below.
  if (!Typed(*row, text, &value)) {
    WrongAnswer(line, u"a value of the variable");
    return;
  }
  if (kvedSetVar(row->name, value) != kKvNormal)
    kvutPrintf(std::u16string(row->name) + u" does not take " + text + u" " + WhereOf(line) + u".\n");
}

}  // namespace kovex

int32_t kvedGetVar(const std::u16string& name, KvEdValue& value) {
  const kovex::VarRow* row = kovex::FindVariable(name);
  if (!row) return kKvError;
  // When the getter fails, value may already have been changed, so callers should use it only
  // after kKvNormal.
  if (row->get) return row->get(&value) ? kKvNormal : kKvError;
  value = kovex::StoredValue(*row);
  return kKvNormal;
}

int32_t kvedSetVar(const std::u16string& name, const KvEdValue& value) {
  const kovex::VarRow* row = kovex::FindVariable(name);
  // The type test must come first: valid and set unpack the value with std::get, which would throw
  // on a mismatch. Nothing is converted, so an int16_t given for LTSCALE is an error.
  if (!row || row->readOnly || value.index() != row->type) return kKvError;
  // Needed before valid, because infinity is greater than 0, and ANGBASE has no valid function to
  // stop it.
  if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) return kKvError;
  if (row->valid && !row->valid(value)) return kKvError;
  if (row->set) {
    // The getter runs only for its answer, and what it reads is dropped.
    KvEdValue ignored;
    // A variable of the drawing needs one open.
    if (row->get && !row->get(&ignored)) return kKvError;
    row->set(value);
  } else {
    // On a variable's first use this inserts the default and then overwrites it.
    kovex::StoredValue(*row) = value;
  }
  return kKvNormal;
}
