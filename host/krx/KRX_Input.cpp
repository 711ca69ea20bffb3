#include "host/krx/KRX_Input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "DrawingSettings.h"
#include "Paths.h"
#include "Slots.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_CorridorExtract.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Profiles.h"
#include "landrix/corridor.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"
#include "lib_dwg.h"
#include "platform/dialogs.h"
#include "host/krx/KRX_Lists.h"

namespace {

constexpr char kSource[] = "..\\host\\krx\\KRX_Input";
constexpr int32_t kStructIdPath = 203;
constexpr int32_t kStructIdParkingRow = 1100;
constexpr int32_t kTextChars = 400;
// Texts of a profile that cannot be followed: shown in more than one
// profile view, or drawn at another scale across than along.
constexpr int32_t kProfileInSeveralViewsText = 761;
constexpr int32_t kProfileScalingText = 760;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A text of the user-interface module shown on a line of its own: a line
// feed in front, one trailing CR or LF taken off.
std::u16string LineText(const char16_t* text) {
  std::u16string line = text ? text : u"";
  if (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
  return u"\n" + line;
}

std::u16string TextOfId(int32_t id) {
  if (id == 0) return {};
  char16_t text[kTextChars + 1] = {};
  GetString(id, text, kTextChars + 1, nullptr, nullptr, nullptr, nullptr);
  return text;
}

void ShowError(const std::u16string& text) {
  if (!text.empty()) DisplayCADText(text.c_str());
}

KvGePoint3d ToUcs(const sPoint& world) {
  KvGePoint3d ucs;
  kvdbWcs2Ucs({world.x, world.y, world.z}, ucs, false);
  return ucs;
}

sPoint ToWorld(const KvGePoint3d& ucs) {
  KvGePoint3d world;
  kvdbUcs2Wcs(ucs, world, false);
  return {world.x, world.y, world.z};
}

sPoint AsPoint(const KvGePoint3d& p) { return {p.x, p.y, p.z}; }

// Registers the keywords of the next prompt when there are any.
void InitKeywords(const char16_t* options) {
  if (options && options[0]) kvedInitGet(0, options);
}

// A keyword answer located in the list: 1 or -1.
int32_t KeywordAnswer(const char16_t* options, int32_t* option) {
  std::u16string keyword;
  kvedGetInput(keyword);
  int32_t found = 0;
  const int32_t result = FindOption(options, keyword.c_str(), &found);
  if (option) *option = found;
  return result;
}

// The step a curve is sampled at, in drawing units: a tenth of the follow
// lines' sampling length, taken through the drawing's unit and its scale;
// 0 when there is none.
double SamplingStep() {
  if (!Settings) return 0;
  double factor = 1e6;  // micrometres per metre, the default drawing unit
  double scale = 1;     // drawing units per unit of the world
  if (const DrawingSettings* settings = CurrentDrawingSettingsPtr()) {
    if (settings->DrawingUnits && settings->DrawingUnits->Factor > 0) factor = settings->DrawingUnits->Factor;
    if (settings->DrawingUnitsPerMasterUnit != 0) scale = settings->DrawingUnitsPerMasterUnit;
  }
  return Settings->ActiveSystemSettings.FollowSegmentLength / 10.0 * scale / factor;
}

// How a curve is taken: as picked (arcs as one bulged segment), or for a
// conversion without prompting (arcs as chords).
enum class Mode { kPicked, kGiven };

// The follow points of one object, as its kind gives them.
class Converter {
 public:
  Converter(Mode mode, LinkedList* points) : mode_(mode), points_(points) {}

  void Add(const sPoint& point, double bulge = 0, int16_t closed = 0) {
    if (!points_) return;
    auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), kSource, __LINE__));
    if (!node) {
      failed_ = true;
      return;
    }
    node->Point = point;
    node->Bulge = bulge;
    node->Closed = closed;
    AppendToList(points_, node);
  }
  bool Failed() const { return failed_; }

  // Points along a curve every `step` from its start to its end; false when
  // the step is unusable or the curve would need too many points.
  bool Sample(const KvDbCurve& curve, double step) {
    double endParam = 0, length = 0;
    if (curve.getEndParam(endParam) != Kv::eOk || curve.getDistAtParam(endParam, length) != Kv::eOk) return false;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(length) || length < 0) return false;
    if (length / step > kMaxSampledFollowPoints) return false;
    KvGePoint3d point;
    if (curve.getStartPoint(point) != Kv::eOk) return false;
    Add(AsPoint(point));
    for (double at = step; at < length; at += step)
      if (curve.getPointAtDist(at, point) == Kv::eOk) Add(AsPoint(point));
    if (curve.getEndPoint(point) != Kv::eOk) return false;
    Add(AsPoint(point));
    return !failed_;
  }

  Mode mode() const { return mode_; }

 private:
  Mode mode_;
  LinkedList* points_;
  bool failed_ = false;
};

// The point of an arc at an angle, in world coordinates.
sPoint ArcPoint(const KvDbArc& arc, double angle) {
  const KvGePoint3d centre = arc.center();
  KvGePoint3d world;
  const KvGePoint3d inPlane{std::cos(angle) * arc.radius(), std::sin(angle) * arc.radius(), 0};
  kvdbEcs2Wcs(inPlane, world, arc.normal(), true);
  return {centre.x + world.x, centre.y + world.y, centre.z + world.z};
}

// The arc's sweep from its start angle to its end angle, counter-clockwise,
// in (0, 2 pi].
double ArcSweep(const KvDbArc& arc) {
  double sweep = std::fmod(arc.endAngle() - arc.startAngle(), kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  return sweep;
}

// Why a conversion did not give points.
enum class Refusal { kNone, kCurved, kWrongKind, kUnusable };

// The follow points of a path: its first position, then each section's
// requested point.
void PathPoints(const PathHeader* path, Converter& converter) {
  if (const auto* first = static_cast<const PathPoint*>(path->Points.Head)) converter.Add(first->Location[0]);
  for (const auto* section = static_cast<const PathSection*>(path->Sections.Head); section;
       section = static_cast<const PathSection*>(section->Header.Next))
    converter.Add(section->RequestedPoint);
}

// The follow points of a road-design alignment, straight between its points,
// and its name; false when it gives no line.
bool AlignmentFollowPoints(const landrix::LndcAlignment& alignment, Converter& converter, std::u16string* name) {
  try {
    const std::vector<KvGePoint3d> points = AlignmentPoints(alignment);
    if (points.size() < 2) return false;
    for (const KvGePoint3d& point : points) converter.Add(AsPoint(point));
    if (name) *name = alignment.name();
    return !converter.Failed();
  } catch (const landrix::Exception& ex) {
    HandleDotNETException("HOST\\LANDRIX\\net\\AlignmentExtract", __LINE__, 1, ex);
    return false;
  }
}

// The follow points of a road-design profile as its profile view draws it,
// run from the end nearer the pick when there is one. A profile shown in
// several views, or drawn at one scale across and another along, cannot be
// followed: its text goes to a message box for a pick, to the command line
// otherwise. An empty profile gives no points and still succeeds.
bool ProfileFollowPoints(const KvDbObjectId& profileId, const sPoint* pick, Converter& converter) {
  sPLine line;
  double factor = 1;
  bool scalingError = false, severalViews = false;
  const bool read = ExtractAlignmentFromLandrixProfile(profileId, &line, &factor, &scalingError, &severalViews);
  int32_t refusal = 0;
  if (!read)
    refusal = -1;
  else if (severalViews)
    refusal = kProfileInSeveralViewsText;
  else if (scalingError)
    refusal = kProfileScalingText;
  if (refusal > 0) {
    if (pick)
      DisplayMsgBox(nullptr, refusal, 0, static_cast<int32_t>(platform::MB_ICONWARNING), nullptr, nullptr);
    else
      DisplayCADResourceIDText(refusal);
  }
  if (refusal != 0) {
    sPLine::Drop(&line);
    return false;
  }
  std::vector<const sPLineVertex*> vertices;
  for (const sPLineVertex* vertex = line.FirstVertex; vertex; vertex = vertex->Next) vertices.push_back(vertex);
  bool reversed = false;
  if (pick && vertices.size() > 1) {
    const auto distance = [&](const sPLineVertex* v) { return std::hypot(v->x - pick->x, v->y - pick->y); };
    reversed = distance(vertices.back()) < distance(vertices.front());
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    const sPLineVertex* vertex = reversed ? vertices[vertices.size() - 1 - i] : vertices[i];
    // Run backwards, a segment turns the other way and starts at its end.
    double bulge = vertex->Bulge;
    if (reversed) bulge = i + 1 < vertices.size() ? -vertices[vertices.size() - 2 - i]->Bulge : 0;
    converter.Add({vertex->x, vertex->y, vertex->z}, bulge);
  }
  sPLine::Drop(&line);
  return !converter.Failed();
}

// The follow points of a host curve; kNone when it converted.
Refusal ConvertCurve(const KvDbEntity* entity, bool refuseCurves, Converter& converter) {
  if (const KvDbSpline* spline = KvDbSpline::cast(entity)) {
    if (refuseCurves) return Refusal::kCurved;
    if (spline->isClosed() || spline->isPeriodic() || !spline->isPlanar()) return Refusal::kUnusable;
    return converter.Sample(*spline, SamplingStep()) ? Refusal::kNone : Refusal::kUnusable;
  }
  if (const KvDbLine* line = KvDbLine::cast(entity)) {
    converter.Add(AsPoint(line->startPoint()));
    converter.Add(AsPoint(line->endPoint()));
    return Refusal::kNone;
  }
  if (const KvDbArc* arc = KvDbArc::cast(entity)) {
    if (refuseCurves) return Refusal::kCurved;
    const double sweep = ArcSweep(*arc);
    if (converter.mode() == Mode::kPicked) {
      // One segment: the start with the bulge of the whole arc (negative
      // where the arc turns clockwise as seen from above), and the end.
      const double bulge = std::tan(sweep / 4) * (arc->normal().z < 0 ? -1 : 1);
      converter.Add(ArcPoint(*arc, arc->startAngle()), bulge);
      converter.Add(ArcPoint(*arc, arc->startAngle() + sweep));
      return Refusal::kNone;
    }
    const double step = SamplingStep();
    if (!(step > 0) || !std::isfinite(step)) return Refusal::kUnusable;
    const double chords = std::max(10.0, std::trunc(sweep * arc->radius() / step));
    if (!std::isfinite(chords) || chords > kMaxSampledFollowPoints) return Refusal::kUnusable;
    const auto n = static_cast<int32_t>(chords);
    for (int32_t k = 0; k < n; ++k) converter.Add(ArcPoint(*arc, arc->startAngle() + k * sweep / n));
    converter.Add(ArcPoint(*arc, arc->startAngle() + sweep));
    return Refusal::kNone;
  }
  if (const KvDbPolyline* polyline = KvDbPolyline::cast(entity)) {
    const std::vector<KvDbPolyline::Vertex>& vertices = polyline->vertices();
    if (refuseCurves)
      for (const KvDbPolyline::Vertex& vertex : vertices)
        if (vertex.bulge != 0) return Refusal::kCurved;
    // The points in the world; seen from above, a polyline whose normal
    // points down turns its arcs the other way.
    const double sense = polyline->normal().z < 0 ? -1 : 1;
    for (uint32_t i = 0; i < vertices.size(); ++i) {
      KvGePoint3d point;
      polyline->getPointAt(i, point);
      const bool last = i + 1 == vertices.size();
      converter.Add(AsPoint(point), vertices[i].bulge * sense,
                    static_cast<int16_t>(last && polyline->isClosed() ? 1 : 0));
    }
    return Refusal::kNone;
  }
  if (const KvDbVertexPolyline* polyline = KvDbVertexPolyline::cast(entity)) {
    // The vertices on the curve: a 2D polyline's spline control vertices are
    // left out; a 3D polyline has no bulges.
    std::vector<KvGePoint3d> points;
    std::vector<double> bulges;
    polyline->curvePoints(points, bulges);
    const bool flat = KvDb2dPolyline::cast(entity) != nullptr;
    if (flat && refuseCurves)
      for (double bulge : bulges)
        if (bulge != 0) return Refusal::kCurved;
    for (size_t i = 0; i < points.size(); ++i)
      converter.Add(AsPoint(points[i]), flat && i < bulges.size() ? bulges[i] : 0);
    return Refusal::kNone;
  }
  return Refusal::kWrongKind;
}

}  // namespace

// ---------------------------------------------------------------------------
// Keywords

int32_t FindOption(const char16_t* options, const char16_t* value, int32_t* option) {
  if (option) *option = 0;
  const std::u16string_view list = options ? options : u"";
  const std::u16string_view word = value ? value : u"";
  if (word.empty()) return -1;
  auto isSeparator = [](char16_t c) { return c == u' ' || c == u'_'; };
  for (size_t at = list.find(word); at != std::u16string_view::npos; at = list.find(word, at + 1)) {
    const size_t end = at + word.size();
    // A whole word only: "Beta" is no keyword of "AlphaBeta".
    if ((at > 0 && !isSeparator(list[at - 1])) || (end < list.size() && list[end] != u' ')) continue;
    int32_t position = 1;
    for (size_t i = at; i > 0 && list[i - 1] != u'_'; --i)
      if (i >= 2 && list[i - 2] != u' ' && list[i - 1] == u' ') ++position;
    if (option) *option = position;
    return 1;
  }
  return -1;
}

int32_t UserSelectCommand(const char16_t* options, const char16_t* prompt, int32_t* option) {
  if (option) *option = 0;
  InitKeywords(options);
  std::u16string keyword;
  if (kvedGetKword(LineText(prompt), keyword) != kKvNormal) return 0;
  int32_t found = 0;
  const int32_t result = FindOption(options, keyword.c_str(), &found);
  if (option) *option = found;
  return result;
}

int32_t UserSelectText(const char16_t* options, const char16_t* prompt, int32_t* option, std::u16string* text) {
  if (text) text->clear();
  InitKeywords(options);
  std::u16string answer;
  const int32_t result = kvedGetString(1, LineText(prompt), answer);
  if (result == kKvNormal) {
    if (text) *text = answer;
    return 1;
  }
  if (result == kKvKeyword) return KeywordAnswer(options, option);
  return 0;
}

int32_t UserSelectAngle(const char16_t* options, const char16_t* prompt, int32_t* option, double* angle,
                        const sPoint* basePoint) {
  if (option) {
    *option = 0;
    InitKeywords(options);
  }
  const KvGePoint3d base = basePoint ? ToUcs(*basePoint) : KvGePoint3d{};
  double answer = 0;
  const int32_t result = kvedGetOrient(basePoint ? &base : nullptr, LineText(prompt), answer);
  if (result == kKvNormal) {
    if (angle) *angle = answer;
    return 1;
  }
  if (result == kKvKeyword) return KeywordAnswer(options, option);
  return 0;
}

int32_t UserSelectDistance(const char16_t* options, const char16_t* prompt, int32_t* option, double* distance,
                           const sPoint* basePoint) {
  if (option) {
    *option = 0;
    InitKeywords(options);
  }
  const KvGePoint3d base = basePoint ? ToUcs(*basePoint) : KvGePoint3d{};
  double answer = 0;
  const int32_t result = kvedGetDist(basePoint ? &base : nullptr, LineText(prompt), answer);
  if (result == kKvNormal) {
    if (distance) *distance = answer;
    return 1;
  }
  if (result == kKvKeyword) return KeywordAnswer(options, option);
  return 0;
}

int32_t UserSelectPoint(const char16_t* options, const char16_t* prompt, int32_t* option, sPoint* pickedPoint,
                        const sPoint* basePoint) {
  if (option) {
    *option = 0;
    InitKeywords(options);
  }
  const KvGePoint3d base = basePoint ? ToUcs(*basePoint) : KvGePoint3d{};
  KvGePoint3d answer;
  const int32_t result = kvedGetPoint(basePoint ? &base : nullptr, LineText(prompt), answer);
  if (result == kKvNormal) {
    if (pickedPoint) *pickedPoint = ToWorld(answer);
    return 1;
  }
  if (result == kKvKeyword) return KeywordAnswer(options, option);
  return 0;
}

// ---------------------------------------------------------------------------
// Picks

int32_t UserSelectCorvaldCadEntity(int32_t entityType, const char16_t* prompt, const char16_t* errorText,
                                   CorvaldCadEntity** entity, sPoint* pickedPoint) {
  if (entity) *entity = nullptr;
  for (;;) {
    kv_name name = {0, 0};
    KvGePoint3d pick;
    if (kvedEntSel(LineText(prompt), name, pick) != kKvNormal) return 0;
    if (pickedPoint) *pickedPoint = ToWorld(pick);
    KvDbObjectId id;
    KvDbObject* object = nullptr;
    if (kvdbGetObjectId(id, name) != Kv::eOk || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) continue;
    CorvaldCadEntity* record = CoreRecordOfEntity(object);
    const KvRxClass* systemClass = kvrxClassDictionaryFind(u"swpaCorvaldGeneralEntity");
    const bool system = systemClass && object->isKindOf(systemClass);
    object->close();
    if (!system) {
      ShowError(LineText(errorText));
      continue;
    }
    if (!record || (entityType != 0 && record->Header.StructID != entityType)) continue;
    if (entity) *entity = record;
    return 1;
  }
}

int32_t UserSelectNamedDxfEntity(KvDbDatabase*, const char16_t* dxfName, CADObjectIdentifier* objectId,
                                 const char16_t* prompt, const char16_t* errorText) {
  if (!objectId) return 1;
  for (;;) {
    kv_name name = {0, 0};
    KvGePoint3d pick;
    if (kvedEntSel(LineText(prompt), name, pick) != kKvNormal) return 0;
    KvDbObjectId id;
    KvDbObject* object = nullptr;
    if (kvdbGetObjectId(id, name) != Kv::eOk || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) continue;
    const KvRxClass* type = object->isA();
    const bool wanted = type && dxfName && type->dxfName() == dxfName;
    object->close();
    if (!wanted) {
      ShowError(LineText(errorText));
      continue;
    }
    *objectId = CADObjectIdentifier{};
    objectId->Present = kCADObjectIdentityBytes;
    static_assert(sizeof(kv_name) <= kCADObjectIdentityBytes);
    std::memcpy(objectId->Identity, name, sizeof name);
    return 1;
  }
}

namespace {

// The topmost object other than `picked` under a pick point (UCS), by the
// host's selection of everything drawn within the pick box there; false
// when `picked` lies there alone.
bool OtherEntityAtPick(const KvGePoint3d& pick, const KvDbObjectId& picked, kv_name other) {
  kv_name set = {0, 0};
  if (kvedSSGetAtPoint(pick, set) != kKvNormal) return false;
  int32_t length = 0;
  kvedSSLength(set, length);
  bool found = false;
  for (int32_t i = 0; i < length && !found; ++i) {
    kv_name member = {0, 0};
    KvDbObjectId id;
    if (kvedSSName(set, i, member) != kKvNormal || kvdbGetObjectId(id, member) != Kv::eOk || id == picked) continue;
    other[0] = member[0];
    other[1] = member[1];
    found = true;
  }
  kvedSSFree(set);
  return found;
}

}  // namespace

int32_t UserSelectObject(int32_t forVerticalClearance, int32_t forBodyImport, const char16_t* options,
                         int32_t promptId, int32_t errorTextId, int32_t curvedObjectErrorTextId,
                         const CorvaldCadEntity* ignoreObject, const SelectObjectOutputs& out) {
  if (out.PickedObject) *out.PickedObject = CADObjectIdentifier{};
  if (out.PickedObjectName) out.PickedObjectName->clear();
  if (out.PickedObjectHasProfiles) *out.PickedObjectHasProfiles = 0;
  ReleaseFollowPoints(out.FollowPoints);
  const std::u16string prompt = LineText(TextOfId(promptId).c_str());
  const std::u16string error = LineText(TextOfId(errorTextId).c_str());
  const std::u16string curved =
      curvedObjectErrorTextId ? LineText(TextOfId(curvedObjectErrorTextId).c_str()) : std::u16string();
  const bool withOptions = options && options[0];
  for (;;) {
    if (out.PickedPath) *out.PickedPath = nullptr;
    if (out.PickedRow) *out.PickedRow = nullptr;
    if (out.PickedObject) *out.PickedObject = CADObjectIdentifier{};
    if (out.Option) *out.Option = 0;
    ReleaseFollowPoints(out.FollowPoints);
    if (withOptions) kvedInitGet(0, options);
    kv_name name = {0, 0};
    KvGePoint3d pick;
    const int32_t result = kvedEntSel(prompt, name, pick);
    if (result == kKvKeyword && withOptions) {
      int32_t found = 0;
      if (KeywordAnswer(options, &found) != 1) continue;
      if (out.Option) *out.Option = found;
      return 1;
    }
    if (result != kKvNormal) return 0;
    if (out.PickedPoint) *out.PickedPoint = ToWorld(pick);
    KvDbObjectId id;
    KvDbEntity* entity = nullptr;
    if (kvdbGetObjectId(id, name) != Kv::eOk || kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (const CorvaldCadEntity* hit = CoreRecordOfEntity(entity); hit && hit == ignoreObject) {
      // The object being edited lies over the pick: what lies beneath it
      // there is meant. Only the object alone asks again.
      entity->close();
      entity = nullptr;
      if (!OtherEntityAtPick(pick, id, name) || kvdbGetObjectId(id, name) != Kv::eOk ||
          kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) {
        ShowError(error);
        continue;
      }
    }
    if (out.PickedObject) {
      out.PickedObject->Present = kCADObjectIdentityBytes;
      std::memcpy(out.PickedObject->Identity, name, sizeof name);
    }
    const CorvaldCadEntity* record = CoreRecordOfEntity(entity);
    Converter converter(Mode::kPicked, out.FollowPoints);
    bool converted = false;
    if (record && record->Header.StructID == kStructIdPath && !forVerticalClearance) {
      if (out.PickedPath) {
        *out.PickedPath = reinterpret_cast<PathHeader*>(const_cast<CorvaldCadEntity*>(record));
        PathPoints(*out.PickedPath, converter);
        converted = true;
      } else {
        ShowError(error);
      }
    } else if (record && record->Header.StructID == kStructIdParkingRow && !forVerticalClearance) {
      if (out.PickedRow) {
        *out.PickedRow = reinterpret_cast<ParkingRowDetails*>(const_cast<CorvaldCadEntity*>(record));
        converted = true;
      } else {
        ShowError(error);
      }
    } else if (const KvDbBlockReference* block = KvDbBlockReference::cast(entity)) {
      char16_t blockName[kTextChars] = {};
      if (forBodyImport && out.PickedObjectName && GetBlockReferenceName(block, blockName, kTextChars)) {
        *out.PickedObjectName = blockName;
        converted = true;
      } else {
        ShowError(error);
      }
    } else if (const auto* alignment = landrix::LndcAlignment::cast(entity); alignment && !forVerticalClearance) {
      // A road-design alignment: its line and its name; it has profiles.
      std::u16string alignmentName;
      if (AlignmentFollowPoints(*alignment, converter, &alignmentName)) {
        if (out.PickedObjectHasProfiles) *out.PickedObjectHasProfiles = 1;
        if (out.PickedObjectName) *out.PickedObjectName = alignmentName;
        converted = true;
      } else {
        ShowError(error);
      }
    } else if (landrix::LndcProfile::cast(entity) && forVerticalClearance) {
      const sPoint at = ToWorld(pick);
      converted = ProfileFollowPoints(id, &at, converter);
    } else if (landrix::LndcCorridor::cast(entity) && !forVerticalClearance) {
      // A road-design corridor: the centre line of its baselines nearest to
      // the picked point, straight between its points.
      FeatureLine3d points;
      const sPoint at = ToWorld(pick);
      if (ExtractNearestCentreLineAlignmentFromLandrixCorridor(id, KvGePoint3d{at.x, at.y, at.z}, nullptr, &points) &&
          points.size() >= 2) {
        for (const KvGePoint3d& point : points) converter.Add(AsPoint(point));
        converted = !converter.Failed();
      } else {
        ShowError(error);
      }
    } else {
      switch (ConvertCurve(entity, !curved.empty(), converter)) {
        case Refusal::kNone: converted = !converter.Failed(); break;
        case Refusal::kCurved: ShowError(curved); break;
        default: ShowError(error); break;
      }
    }
    entity->close();
    if (converted) return 1;
  }
}

int32_t ExtractSelectedObjectData(const KvDbObjectId& objectId, int32_t forVerticalClearance,
                                  int32_t failOnCurvedEntities, int32_t* isCurved, LinkedList* followPoints,
                                  double) {
  if (isCurved) *isCurved = 0;
  KvDbEntity* entity = nullptr;
  if (kvdbOpenObject(entity, objectId, Kv::kForRead) != Kv::eOk) return -1;
  Converter converter(Mode::kGiven, followPoints);
  int32_t result = -1;
  if (const CorvaldCadEntity* record = CoreRecordOfEntity(entity)) {
    if (!forVerticalClearance && record->Header.StructID == kStructIdPath) {
      PathPoints(reinterpret_cast<const PathHeader*>(record), converter);
      result = 1;
    } else if (!forVerticalClearance && record->Header.StructID == kStructIdParkingRow) {
      result = 1;
    }
  } else if (const auto* alignment = landrix::LndcAlignment::cast(entity)) {
    if (!forVerticalClearance && AlignmentFollowPoints(*alignment, converter, nullptr)) result = 1;
  } else if (landrix::LndcProfile::cast(entity)) {
    if (forVerticalClearance && ProfileFollowPoints(objectId, nullptr, converter)) result = 1;
  } else {
    switch (ConvertCurve(entity, failOnCurvedEntities != 0, converter)) {
      case Refusal::kNone: result = 1; break;
      case Refusal::kCurved:
        if (isCurved) *isCurved = 1;
        break;
      default: break;
    }
  }
  entity->close();
  return result == 1 && !converter.Failed() ? 1 : -1;
}

int32_t MovesPLineToFollowPts(sPLine* polyline, LinkedList* followPoints) {
  if (!polyline) return 1;
  Converter converter(Mode::kGiven, followPoints);
  for (const sPLineVertex* vertex = polyline->FirstVertex; vertex; vertex = vertex->Next) {
    const bool last = vertex->Next == nullptr;
    converter.Add(vertex->Point, vertex->Bulge, static_cast<int16_t>(last && polyline->Closed ? 1 : 0));
  }
  sPLine::Drop(polyline);
  return 1;
}

void ReleaseFollowPoints(LinkedList* followPoints) {
  if (!followPoints) return;
  if (followPoints->Head) ReleaseListMemory(followPoints->Head, nullptr, kSource, __LINE__);
  followPoints->Head = followPoints->Tail = nullptr;
}

int32_t CountFollowPoints(const LinkedList* followPoints) {
  int32_t count = 0;
  for (const void* node = followPoints ? followPoints->Head : nullptr; node; node = HeaderOf(node)->Next) ++count;
  return count;
}
