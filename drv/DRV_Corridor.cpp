// The corridor model: its polylines, baselines, alignments, drive paths, the
// feature-line codes and option text, and the walk over its feature lines.
#include "drv/DRV_Corridor.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "lib_geom.h"

// The position in this table is the feature-line type, the same index as Codes. A type with an
// empty key is left out when the code text is read and when it is written, so its code can only be
// set through SetFeatureLineCode.
const char16_t* const FeatureLineCodeKey[kCorridorCodes] = {u"CL=", u"NSK=", u"OSK=", u"RE=", u"LS=",
                                                            u"",    u"",     u"",     u"",    u""};

namespace {

// The option keys of the option text.
constexpr std::u16string_view kLaneWidthKey = u"_LW_=";
constexpr std::u16string_view kRoadWidthKey = u"_RW_=";
constexpr std::u16string_view kVehicleWidthKey = u"_VW_=";
constexpr std::u16string_view kVehicleLengthKey = u"_VL_=";
constexpr std::u16string_view kOptionsKey = u"_OPT_=";

// The number written after a key, read without passing the text's end: at
// most 63 characters of sign, digits, point and exponent.
std::string NumberAfter(std::u16string_view text, size_t at) {
  // The characters are gathered without checking their order. A run such as "1-2" comes back
  // whole, and it is strtod or strtol in SetOptionValues that stops after the "1".
  std::string number;
  while (at < text.size() && number.size() < 63) {
    const char16_t c = text[at];
    const bool numeric = (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
    if (!numeric) break;
    number.push_back(static_cast<char>(c));
    ++at;
  }
  return number;
}

// True means the key was found, not that a number follows it. With nothing numeric after the key
// the result is an empty string, which SetOptionValues reads as 0.
bool FindValue(std::u16string_view text, std::u16string_view key, std::string* number) {
  const size_t at = text.find(key);
  if (at == std::u16string_view::npos) return false;
  *number = NumberAfter(text, at + key.size());
  return true;
}

std::u16string Widen(const char* text) {
  std::u16string out;
  // The step through unsigned char keeps a byte above 127 from being sign-extended into a wrong
  // 16-bit character.
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

// Takes the lines off the list without deleting them. The loop relies on RemoveFromList moving
// Head on to the next element.
void UnlinkAll(LinkedList* list) {
  while (list->Head) RemoveFromList(list->Head);
}

}  // namespace

// ------------------------------------------------- polylines

void CopyPLine(sPLine* target, const sPLine* source) {
  // Appends to whatever the target already holds, so a caller that wants a plain copy must empty
  // the target first, as Assign does. If a vertex can't be added, the copy stops there and the
  // target keeps the part made so far.
  if (!target || !source) return;
  for (const sPLineVertex* v = source->FirstVertex; v; v = v->Next) {
    sPLineVertex* copy = target->Add(v->x, v->y, v->z, v->Bulge, v->UserData1, v->UserData2, v->UserPtr);
    if (!copy) return;
    // Add takes no station, so it is carried over by hand.
    copy->Station = v->Station;
  }
}

// Appends the source's vertices in backward order. Each keeps its old Station, so stations that
// rose along the source fall along the result.
void ReversePLine(sPLine* target, const sPLine* source) {
  if (!target || !source || target == source) return;
  for (const sPLineVertex* v = source->LastVertex; v; v = v->Previous) {
    // The segment that ended at v now starts at it.
    const double bulge = v->Previous ? -v->Previous->Bulge : 0.0;
    // A bulge belongs to the segment that starts at its vertex, and an arc run backwards bends the
    // other way. With A, B, C and bulge 0.5 on A, the result is C with 0, B with -0.5 and A with
    // 0.
    sPLineVertex* copy = target->Add(v->x, v->y, v->z, bulge, v->UserData1, v->UserData2, v->UserPtr);
    if (!copy) return;
    copy->Station = v->Station;
  }
}

cCorvaldPath::cCorvaldPath() : Path{} { Path.Header.StructID = kStructIdDwgEntityPLine; }

cCorvaldPath::~cCorvaldPath() { ClearPath(); }

void cCorvaldPath::ClearPath() { Path.PLine.Drop(); }

// A null source leaves the path empty rather than unchanged.
void cCorvaldPath::Assign(const DwgEntityPLine* source) {
  ClearPath();
  if (source) CopyPLine(&Path.PLine, &source->PLine);
}

void cCorvaldPath::Assign(const sPLine* source) {
  ClearPath();
  CopyPLine(&Path.PLine, source);
}

// Joins the source on behind the present vertices. A shared end point is then held twice until
// Tidy removes the second one.
void cCorvaldPath::Add(const DwgEntityPLine* source) {
  if (source) CopyPLine(&Path.PLine, &source->PLine);
}

void cCorvaldPath::Add(const sPLine* source) { CopyPLine(&Path.PLine, source); }

void cCorvaldPath::Add(const sPoint* point) {
  if (point) Path.PLine.Add(point);
}

void cCorvaldPath::Reverse() {
  if (!Path.PLine.FirstVertex) return;
  // ReversePLine can't work in place, so the vertices go through a temporary line and are copied
  // back into the emptied path.
  sPLine reversed;
  ReversePLine(&reversed, &Path.PLine);
  ClearPath();
  CopyPLine(&Path.PLine, &reversed);
  reversed.Drop();
}

// Removes vertices that lie closer than t to the last one kept, measured as |dx| + |dy|. With t =
// 10 and vertices at x = 0, 4, 8 and 12, those at 4 and 8 go and 12 stays. The first vertex is
// kept, but the last can be removed.
void cCorvaldPath::Tidy(double t) {
  if (!(t > 0)) return;
  sPLineVertex* kept = Path.PLine.FirstVertex;
  while (kept && kept->Next) {
    sPLineVertex* next = kept->Next;
    if (std::fabs(next->x - kept->x) + std::fabs(next->y - kept->y) < t) {
      // The kept vertex does not move on here, so the next one is measured from it too and a row
      // of short steps can't slip through one by one.
      DropsPLineVertex(next);
    } else {
      kept = next;
    }
  }
}

// Tells whether the path runs towards side s of the line from p to q. It takes the vertex nearest
// p and looks at the side on which the following vertex lies.
bool cCorvaldPath::CheckDirection(const sPoint* p, const sPoint* q, int32_t s) {
  if (!p || !q || !Path.PLine.FirstVertex) return false;
  const sPLineVertex* nearest = nullptr;
  double best = 0;
  for (const sPLineVertex* v = Path.PLine.FirstVertex; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, p);
    // The strict comparison keeps the earlier of two equally near vertices.
    if (!nearest || d < best) {
      nearest = v;
      best = d;
    }
  }
  if (nearest->Next) return SideOfLine(p, q, &nearest->Next->Point) == s;
  // The nearest vertex is the last one, so nothing follows it. The test looks backwards instead,
  // two vertices back where there are that many, otherwise one.
  const sPLineVertex* back = nearest->Previous && nearest->Previous->Previous ? nearest->Previous->Previous
                                                                                : nearest->Previous;
  if (!back) return false;
  // The path comes from this earlier vertex, so the expected answer is turned round: lying on side
  // s means the path leads away from it. A path of a single vertex has no direction and has
  // already failed.
  return SideOfLine(p, q, &back->Point) != s;
}

// ------------------------------------------------- baselines

DwgEntityPLine* cBaseLine::FeatureLine(int32_t i) const {
  return VerifyLineType(i) ? static_cast<DwgEntityPLine*>(FeatureLines[i].Head) : nullptr;
}

int32_t cBaseLine::LineTypeCount(int32_t i) const { return VerifyLineType(i) ? CountLListElements(&FeatureLines[i]) : 0; }

bool cBaseLine::AddFeatureLine(int32_t i, DwgEntityPLine* line) {
  // The list links sit in the line's own header, so a line can be in one list at a time. One that
  // already has an owner is refused and stays where it is.
  if (!VerifyLineType(i) || !line || line->Header.Owner) return false;
  AddToLList(line, &FeatureLines[i]);
  return true;
}

int32_t cBaseLine::SideOfVertex(const sPLineVertex* v, const sPoint* p) {
  if (!v || !p) return 0;
  // The direction at the vertex is taken as the chord between its two neighbours. At either end of
  // the polyline the vertex itself stands in for the missing neighbour.
  const sPoint* from = v->Previous ? &v->Previous->Point : &v->Point;
  const sPoint* to = v->Next ? &v->Next->Point : &v->Point;
  return SideOfLine(from, to, p);
}

bool cBaseLine::CheckAlignmentType(int32_t mode) const {
  // A negative CodeType puts no limit on the mode. Otherwise modes 0 and 2 need code type 1, modes
  // 1 and 3 need 3, and mode 9 takes any.
  if (CodeType < 0) return true;
  switch (mode) {
    case 0:
    case 2:
      return CodeType == 1;
    case 1:
    case 3:
      return CodeType == 3;
    case 9:
      return true;
    default:
      return CodeType == -1;
  }
}

// Empties the vertices of the feature lines but leaves the lines linked in their lists. The
// alignment is only pointed at, so the pointer is cleared and nothing is deleted.
void cBaseLine::Drop() {
  AlignmentType = -1;
  Alignment = nullptr;
  for (LinkedList& list : FeatureLines)
    for (auto* line = static_cast<DwgEntityPLine*>(list.Head); line;
         line = static_cast<DwgEntityPLine*>(line->Header.Next))
      line->PLine.Drop();
}

// ------------------------------------------------- alignments

cCorridorAlignment::cCorridorAlignment() : Alignment{} { Alignment.Header.StructID = kStructIdDwgEntityPLine; }

// Drop removes the baselines, which point at Alignment, but leaves the alignment's own polyline,
// so that is released here afterwards.
cCorridorAlignment::~cCorridorAlignment() {
  Drop();
  Alignment.PLine.Drop();
}

// A null id keeps the present HostId. A null polyline returns false, but by then the id and type
// have been taken over and the old polyline has been emptied.
bool cCorridorAlignment::SetAlignment(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type) {
  if (id) HostId = *id;
  AlignmentType = type;
  Alignment.PLine.Drop();
  if (!polyline) return false;
  CopyPLine(&Alignment.PLine, &polyline->PLine);
  return true;
}

void cCorridorAlignment::SetChainage(const sPoint* point) {
  const sPLineVertex* first = Alignment.PLine.FirstVertex;
  // This is the straight distance from the first vertex to the point, not the length along the
  // polyline. Without a vertex or a point it is 0.
  Chainage = first && point ? Distance2D(&first->Point, point) : 0;
}

cBaseLine* cCorridorAlignment::AddBaseLine(double startStation, double endStation) {
  auto* baseline = new cBaseLine;
  baseline->HostId = HostId;
  // The baseline points at this object's own member, so it must not be used after the alignment is
  // gone. The list owns the baseline, and Drop deletes it.
  baseline->Alignment = &Alignment;
  baseline->AlignmentType = AlignmentType;
  baseline->StartStation = startStation;
  baseline->EndStation = endStation;
  AddToLList(baseline, &BaseLines);
  return baseline;
}

// Takes ownership of a baseline made with new, since Drop deletes it. Only HostId is overwritten:
// its Alignment, type and stations stay as the caller set them. One that is already in a list is
// refused with null.
cBaseLine* cCorridorAlignment::AddBaseLine(cBaseLine* baseline) {
  if (!baseline || baseline->Header.Owner) return nullptr;
  baseline->HostId = HostId;
  AddToLList(baseline, &BaseLines);
  return baseline;
}

cBaseLine* cCorridorAlignment::AddBaseLine(const CADObjectIdentifier* id, const DwgEntityPLine* polyline,
                                           int32_t type, double startStation, double endStation) {
  // Replaces this alignment's polyline, and baselines added earlier by station point at the same
  // member, so they see the new one too.
  if (!SetAlignment(id, polyline, type)) return nullptr;
  return AddBaseLine(startStation, endStation);
}

void cCorridorAlignment::Drop() {
  while (auto* baseline = static_cast<cBaseLine*>(BaseLines.Head)) {
    RemoveFromList(baseline);
    // The feature lines belong to whoever extracted them: unlink them only.
    baseline->Drop();
    // The lines still carry links into this baseline's lists, so they must be taken off before the
    // baseline is deleted.
    for (LinkedList& list : baseline->FeatureLines) UnlinkAll(&list);
    delete baseline;
  }
  // The stations themselves stay; only their paths are emptied.
  for (cStationData& station : Stations) station.ClearPath();
}

// ------------------------------------------------- drive paths

void cDrivePathData::Reset() {
  // BaseLine and FeatureLines are not touched here. cCorridorData::Drop clears them itself after
  // deleting what they point at.
  DrivingSide = -1;
  RoadWidth = LaneWidth = 0;
  LaneNumber = LaneCount = 0;
  Side = 0;
  Set = OffsideSet = NearsideSet = Reversed = 0;
  OffsidePath.ClearPath();
  NearsidePath.ClearPath();
  for (cCorvaldPath& path : TempPaths) path.ClearPath();
}

cCorvaldPath* cDrivePathData::TempPath(int32_t i, const DwgEntityPLine* source) {
  if (!cBaseLine::VerifyLineType(i)) return nullptr;
  // Each type has one slot that is used again, so a new call for type i overwrites the path an
  // earlier call returned. Clearing it first means a null source gives an empty path.
  TempPaths[i].ClearPath();
  if (source) TempPaths[i].Assign(source);
  return &TempPaths[i];
}

// ------------------------------------------------- line arrays

void cFeatureLineArray::Sort(int32_t order) {
  if (Count < 2) return;
  // Order 2 puts the farthest line first, and other values the nearest first. Lines at equal
  // distance keep the order they were added in. GetLineNumber needs the nearest first.
  std::stable_sort(Entries, Entries + Count, [order](const LineArrayData_t& a, const LineArrayData_t& b) {
    return order == 2 ? a.Distance > b.Distance : a.Distance < b.Distance;
  });
}

bool cFeatureLineArray::GetData(int32_t i, DwgEntityPLine** line, int32_t* code, sPoint* point, double* distance,
                                double* width) const {
  if (i < 0 || i >= Count) return false;
  const LineArrayData_t& e = Entries[i];
  if (line) *line = e.Line;
  if (code) *code = e.Code;
  if (point) *point = e.Nearest;
  if (distance) *distance = e.Distance;
  if (width) *width = e.Width;
  return true;
}

// A negative j stands for the line after i. The result is signed: with distances 2 and 5.5, (0,
// -1) gives 3.5 and (1, 0) gives -3.5.
double cFeatureLineArray::GetLineToLineWidth(int32_t i, int32_t j) const {
  if (j < 0) j = i + 1;
  return DistanceToLine(j) - DistanceToLine(i);
}

double cFeatureLineArray::GetMidLineDistance(int32_t i) const {
  return DistanceToLine(i) + (DistanceToLine(i + 1) - DistanceToLine(i)) / 2;
}

// Here i counts gaps, and gap i lies between lines i - 1 and i. With three lines, gap 0 has no
// line before it and gap 3 none after it; the missing side is returned as null.
bool cFeatureLineArray::GetLine(int32_t i, DwgEntityPLine** before, DwgEntityPLine** after) const {
  if (i > Count) return false;
  if (before) *before = i - 1 >= 0 && i - 1 < Count ? Entries[i - 1].Line : nullptr;
  if (after) *after = i >= 0 && i < Count ? Entries[i].Line : nullptr;
  return true;
}

bool cFeatureLineArray::GetLane(int32_t k, DwgEntityPLine** before, DwgEntityPLine** after) const {
  if (k == 0) return false;
  // Lanes are counted from 1 and gaps from 0. A result of GetLineNumber can be passed straight in
  // as k.
  return GetLine(k - 1, before, after);
}

int32_t cFeatureLineArray::GetLineNumber(double x) const {
  double previous = 0;
  for (int32_t i = 0; i < Count; ++i) {
    // A distance exactly on a line belongs to the gap beyond it. With lines at 3 and 7, x = 2
    // gives 1, x = 3 gives 2 and x = 9 gives 3. A negative x fits no gap and also ends at Count +
    // 1.
    if (x >= previous && x < Entries[i].Distance) return i + 1;
    previous = Entries[i].Distance;
  }
  return Count + 1;
}

double cFeatureLineArray::SummateWidths(bool addLargest) const {
  double sum = 0;
  for (int32_t i = 0; i < Count; ++i) sum += Entries[i].Width;
  // The widest entry is counted a second time on request: widths 3, 4 and 2 give 9, or 13 with
  // addLargest.
  return addLargest ? sum + GetMaxWidth() : sum;
}

double cFeatureLineArray::GetMaxWidth() const {
  double largest = 0;
  for (int32_t i = 0; i < Count; ++i) largest = std::max(largest, Entries[i].Width);
  return largest;
}

bool cFeatureLineArray::Add(const LineArrayData_t& entry) {
  // The array has a fixed size. When it is full the entry is left out and the caller learns of it
  // only through the result.
  if (Count >= kFeatureLineArrayEntries) return false;
  Entries[Count++] = entry;
  NotEmpty = 1;
  return true;
}

// ------------------------------------------------- the model

cCorridorData::~cCorridorData() { Drop(); }

// Empties the model so that it can be filled again; the destructor runs it as well. Pointers are
// nulled as their targets go, so a second run finds nothing left to delete. CodeValues, the widths
// and Options keep their values.
void cCorridorData::Drop() {
  VehiclePath.ClearPath();
  while (auto* alignment = static_cast<cCorridorAlignment*>(Alignments.Head)) {
    RemoveFromList(alignment);
    delete alignment;
  }
  for (std::u16string*& code : Codes) {
    delete code;
    code = nullptr;
  }
  // The drive paths point into the deleted baselines.
  for (cDrivePathData& path : DrivePaths) {
    path.Reset();
    path.BaseLine = nullptr;
    std::fill(std::begin(path.FeatureLines), std::end(path.FeatureLines), nullptr);
  }
  // The walk of GetFeaturePLine also holds pointers into the deleted alignments, so it is reset
  // too.
  Finder.Reset();
}

cCorridorAlignment* cCorridorData::AddAlignment(const CADObjectIdentifier* id, const DwgEntityPLine* polyline,
                                                int32_t type) {
  if (!polyline) return nullptr;
  auto* alignment = new cCorridorAlignment;
  alignment->SetAlignment(id, polyline, type);
  AddToLList(alignment, &Alignments);
  return alignment;
}

// On success the model owns the alignment and deletes it in Drop, so it must come from new. On
// false it stays with the caller.
bool cCorridorData::AddAlignment(cCorridorAlignment* alignment) {
  if (!alignment || alignment->Header.Owner) return false;
  AddToLList(alignment, &Alignments);
  return true;
}

cBaseLine* cCorridorData::AddBaseLine(const CADObjectIdentifier* id, const DwgEntityPLine* polyline, int32_t type,
                                      double startStation, double endStation) {
  cCorridorAlignment* alignment = AddAlignment(id, polyline, type);
  return alignment ? alignment->AddBaseLine(startStation, endStation) : nullptr;
}

// Appends to the target's vertices; it does not clear them first.
void cCorridorData::CopyPolyLine(DwgEntityPLine* target, const DwgEntityPLine* source) {
  if (target && source) CopyPLine(&target->PLine, &source->PLine);
}

bool cCorridorData::SetFeatureLineCode(int32_t index, const char16_t* text, int32_t value) {
  if (!cBaseLine::VerifyLineType(index)) return false;
  delete Codes[index];
  Codes[index] = nullptr;
  if (text) {
    std::u16string code(text);
    if (code.size() > static_cast<size_t>(kCorridorCodeChars)) code.resize(kCorridorCodeChars);
    Codes[index] = new std::u16string(std::move(code));
  }
  // The value is stored even when a null text has just removed the code.
  CodeValues[index] = value;
  return true;
}

// Replaces the codes of all types that have a key; one whose key is missing from the text loses
// its code. "RE=12,CL=5" sets types 3 and 0 and clears 1, 2 and 4. CodeValues are not changed.
int32_t cCorridorData::SetFeatureLineCodes(std::u16string_view text) {
  for (int32_t i = kCorridorCodes - 1; i >= 0; --i) {
    const std::u16string_view key = FeatureLineCodeKey[i];
    if (key.empty()) continue;
    delete Codes[i];
    Codes[i] = nullptr;
    const size_t at = text.find(key);
    if (at == std::u16string_view::npos) continue;
    const size_t start = at + key.size();
    size_t end = text.find(u',', start);
    // The last code has no comma behind it and runs to the end of the text.
    if (end == std::u16string_view::npos) end = text.size();
    const size_t length = std::min(end - start, static_cast<size_t>(kCorridorCodeChars));
    Codes[i] = new std::u16string(text.substr(start, length));
  }
  return 0;
}

std::u16string cCorridorData::GetFeatureLineCodes() const {
  std::u16string out;
  // Written from the highest type down, so codes "5" for type 0 and "12" for type 3 give
  // "RE=12,CL=5". A code that is present but empty is left out, just like a missing one.
  for (int32_t i = kCorridorCodes - 1; i >= 0; --i) {
    const std::u16string_view key = FeatureLineCodeKey[i];
    if (key.empty() || !Codes[i] || Codes[i]->empty()) continue;
    if (!out.empty()) out += u',';
    out += key;
    out += *Codes[i];
  }
  return out;
}

const std::u16string* cCorridorData::FeatureLineCode(int32_t index) const {
  return cBaseLine::VerifyLineType(index) ? Codes[index] : nullptr;
}

bool cCorridorData::SetOptionValues(std::u16string_view text) {
  std::string number;
  const std::pair<std::u16string_view, double*> widths[] = {{kLaneWidthKey, &LaneWidth},
                                                            {kRoadWidthKey, &RoadWidth},
                                                            {kVehicleWidthKey, &VehicleWidth},
                                                            {kVehicleLengthKey, &VehicleLength}};
  for (const auto& [key, value] : widths) {
    // A missing key leaves the present value alone, while a key without a number sets it to 0.
    if (!FindValue(text, key, &number)) continue;
    const double read = std::strtod(number.c_str(), nullptr);
    *value = std::isfinite(read) ? read : 0;
  }
  if (FindValue(text, kOptionsKey, &number)) {
    const long read = std::strtol(number.c_str(), nullptr, 10);
    // A long can be wider than 32 bits, so the number is held to the int32_t range before it is
    // narrowed.
    Options = static_cast<int32_t>(std::clamp<long>(read, INT32_MIN, INT32_MAX));
  }
  return true;
}

std::u16string cCorridorData::GetOptionValues() const {
  std::u16string out;
  // Room for "%f" of the largest double (309 digits and the decimals).
  char number[400];
  const std::pair<std::u16string_view, double> widths[] = {{kLaneWidthKey, LaneWidth},
                                                           {kRoadWidthKey, RoadWidth},
                                                           {kVehicleWidthKey, VehicleWidth},
                                                           {kVehicleLengthKey, VehicleLength}};
  for (const auto& [key, value] : widths) {
    std::snprintf(number, sizeof number, "%f", value);
    // The comma goes before each entry, the first included, so the result can be added behind
    // other text. A lane width of 3.5 begins it with ",_LW_=3.500000".
    out += u',';
    out += key;
    out += Widen(number);
  }
  // Options of 0 are not written. Reading such a text back therefore leaves the reader's own
  // Options as they were.
  if (Options != 0) {
    std::snprintf(number, sizeof number, "%d", Options);
    out += u',';
    out += kOptionsKey;
    out += Widen(number);
  }
  return out;
}

// Steps through the feature lines one call at a time, with its place kept in Finder. Start with
// more = false, then pass true until null comes back, with the same c throughout. A negative c
// visits the lists of all types, otherwise only list c. The line returned last must stay linked
// until the next call, which reads its Next.
DwgEntityPLine* cCorridorData::GetFeaturePLine(bool more, int32_t c) {
  const int32_t firstCode = std::max(c, 0);
  if (!more) {
    Finder.Reset();
    Finder.Alignment = FirstAlignment();
    Finder.BaseLine = Finder.Alignment ? Finder.Alignment->FirstBaseLine() : nullptr;
    Finder.Code = firstCode;
    Finder.Line = nullptr;
  } else if (Finder.Line) {
    Finder.Line = static_cast<DwgEntityPLine*>(Finder.Line->Header.Next);
    if (Finder.Line) return Finder.Line;
    // The end of a list: on to the next one.
    if (c < 0) {
      ++Finder.Code;
    } else {
      // This value can't equal firstCode, so the search below leaves the baseline instead of
      // starting the same list again.
      Finder.Code = kCorridorCodes;
    }
  }
  // Finder.Line is null here: find the first line from the current place.
  while (Finder.Alignment) {
    while (Finder.BaseLine) {
      if (c < 0 ? Finder.Code < kCorridorCodes : Finder.Code == firstCode) {
        Finder.Line = Finder.BaseLine->FeatureLine(Finder.Code);
        if (Finder.Line) return Finder.Line;
        if (c < 0) {
          ++Finder.Code;
          // Tries the next type on the same baseline; the baseline changes only when the types run
          // out.
          continue;
        }
      }
      Finder.BaseLine = Finder.BaseLine->GetNext();
      Finder.Code = firstCode;
    }
    Finder.Alignment = Finder.Alignment->GetNext();
    Finder.BaseLine = Finder.Alignment ? Finder.Alignment->FirstBaseLine() : nullptr;
    Finder.Code = firstCode;
  }
  return nullptr;
}

void CorridorTrace(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 255 characters. The line break is added afterwards, so a cut
  // message still ends its line.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::u16string wide;
  for (const char* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  wide += u"\n";
  CallService<slot::DisplayCADText>(wide.c_str());
}

// ---------------------------------------------------------------------------
// Inspection

namespace {

constexpr int32_t kTailPointsPen = 7;


}  // namespace

void cCorridorData::EnumerateFeatureLines(const sPoint* point, const cBaseLine* skip) const {
  int32_t number = 0;
  for (const cCorridorAlignment* a = FirstAlignment(); a; a = a->GetNext()) {
    for (const cBaseLine* b = a->FirstBaseLine(); b; b = b->GetNext()) {
      if (!b->Alignment || !b->Alignment->PLine.FirstVertex) continue;
      // Counted before the skip test, so the other baselines keep their numbers whichever one is
      // skipped. Baselines without alignment vertices get no number.
      ++number;
      if (b == skip) continue;
      CorridorTrace("Baseline %2d alignment type %d", number, b->AlignmentType);
      int32_t line = 0;
      for (int32_t code = 0; code < kCorridorCodes; ++code) {
        for (auto* f = static_cast<const DwgEntityPLine*>(b->FeatureLines[code].Head); f;
             f = static_cast<const DwgEntityPLine*>(f->Header.Next)) {
          const sPLineVertex* first = f->PLine.FirstVertex;
          if (!first) continue;
          const sPLineVertex* last = f->PLine.LastVertex;
          ++line;
          char distance[64] = "";
          sPoint nearest{};
          double apart = 0;
          // Without a point, or when no distance is found, the text stays empty and the line is
          // printed without that part.
          if (point && MinDistanceTosPLine(&f->PLine, point, &nearest, &apart, nullptr, nullptr, nullptr) == 1)
            std::snprintf(distance, sizeof distance, "  distance %.3f", std::fabs(apart));
          CorridorTrace("  FL %2d  type %d  start %.0f x %.0f  end %.0f x %.0f%s", line, code, first->x, first->y,
                      last->x, last->y, distance);
        }
      }
    }
  }
}

void cCorridorData::Explode(int32_t code, int32_t pen, double z, int32_t penStep) const {
  // A code from 0 up draws that one list, -1 draws all lists, a lower one draws all lists and the
  // alignments, and kCorridorCodes or more draws the alignments only.
  const bool lists = code < kCorridorCodes;
  const bool alignments = code < -1 || code >= kCorridorCodes;
  // Everything is drawn twice, the second time 50 higher. The pen starts again from the same
  // number, so both copies of a line match.
  for (int32_t pass = 0; pass < 2; ++pass) {
    int32_t p = pen;
    sPoint shift{0, 0, pass == 0 ? z : z + 50};
    auto draw = [&](const sPLine* line) {
      if (line && line->FirstVertex) CallService<slot::DebugExplodesPLineIntoDrawing>(line, p, &shift);
      // The pen moves on even for a line without vertices, so an empty line does not shift the
      // pens of those after it relative to their place.
      p += penStep;
    };
    for (const cCorridorAlignment* a = FirstAlignment(); a; a = a->GetNext()) {
      for (const cBaseLine* b = a->FirstBaseLine(); b; b = b->GetNext()) {
        if (lists) {
          for (int32_t c = code < 0 ? 0 : code; c < (code < 0 ? kCorridorCodes : code + 1); ++c)
            for (auto* f = static_cast<const DwgEntityPLine*>(b->FeatureLines[c].Head); f;
                 f = static_cast<const DwgEntityPLine*>(f->Header.Next))
              draw(&f->PLine);
        }
        if (alignments && b->Alignment) {
          // The rise adds up, and draw sees it because it holds shift by reference. With z = 0 the
          // first alignment is at 60, the next baseline's lists are also at 60 and its alignment
          // is at 70.
          if (pass == 1) shift.z += 10;
          draw(&b->Alignment->PLine);
        }
      }
    }
  }
}

void cCorridorData::ShowTailPoints(const sPoint* p1, const sPoint* p2, const sPoint* p3, const sPoint* p4) {
  if (!p1 || !p2 || !p3 || !p4) return;
  sPLine line;
  // The order draws the closed triangle p1, p3, p2 and then a single line from p1 to p4.
  for (const sPoint* p : {p1, p3, p2, p1, p4}) line.Add(p);
  CallService<slot::DebugExplodesPLineIntoDrawing>(&line, kTailPointsPen, nullptr);
  line.Drop();
}

// ---------------------------------------------------------------------------
// Nearest line

bool cPLineSorting::AddEntry(const DwgEntityPLine* line, const sPoint& reference, double value, int32_t end) {
  if (capacity_ <= 0 || Count() >= capacity_) return false;
  // Room is reserved once, on the first entry. The capacity test above keeps the count within it,
  // so the vector does not have to grow later.
  if (entries_.capacity() == 0) entries_.reserve(static_cast<size_t>(capacity_) + 4);
  entries_.push_back({line, reference, value, end});
  return true;
}

const DwgEntityPLine* cPLineSorting::FindObjNearestPoint(const sPoint& point) {
  auto distance = [&](const PLineSortingData& e) {
    // Only one end of each line is measured, not its whole length: the last vertex for a negative
    // End, otherwise the first.
    const sPLineVertex* v = e.Line ? (e.End < 0 ? e.Line->PLine.LastVertex : e.Line->PLine.FirstVertex) : nullptr;
    // Entries without a line or vertices sort to the back. If there are no others, the line
    // returned may be null or empty.
    if (!v) return std::numeric_limits<double>::infinity();
    return (v->x - point.x) * (v->x - point.x) + (v->y - point.y) * (v->y - point.y);
  };
  // Squared distances are enough for the order: ends at (3, 4) and (6, 0) seen from the origin
  // give 25 and 36, so the first wins. The entries stay in the new order afterwards, and equal
  // ones keep the order they had.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [&](const PLineSortingData& a, const PLineSortingData& b) { return distance(a) < distance(b); });
  return entries_.empty() ? nullptr : entries_.front().Line;
}
