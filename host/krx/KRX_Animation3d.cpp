#include "host/krx/KRX_Animation3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Animation3d.h"
#include "DrawingSettings.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "UnitBodySlices.h"
#include "db/DB_Records.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_TemplateInsert.h"
#include "kovex/kvdb.h"
#include "host/krx/KRX_Lists.h"
#include "kovex/kvdbents.h"
#include "kovex/kved.h"

namespace {

constexpr char kSource[] = "HOST\\KRX\\ANIMATION3D";
constexpr double kPi = std::numbers::pi;
// Facets round a built-in wheel.
constexpr int32_t kWheelFacets = 16;
// The most wheel groups and wheels an axle stands for.
constexpr int32_t kMostWheelGroups = kSpineSubaxleSlots - 1;
constexpr int32_t kMostWheels = 64;
constexpr int32_t kRailWheel = -1;
// A body without a height from the vehicle stands this high (metres).
constexpr double kDefaultBodyMetres = 2.5;
// The model's colour without a chassis report: green (red in the low byte).
constexpr int32_t kDefaultColour = 0x00FF00;
// Outline kinds of the outline builder and shape-group kinds of the library.
constexpr int32_t kOutlineShapes = -8;
constexpr int32_t kOutlineSideElevation = -39;
constexpr int32_t kBodyGroup = -2;
constexpr int32_t kDetailedBodyGroup = -13;
constexpr int32_t kElevationGroup = -4;
// Units whose sides carry the path's label, and the label's sizes (metres).
constexpr int32_t kLabelledUnitKinds[] = {-9, -18};
constexpr double kLabelMinUnitMetres = 8;
constexpr double kLabelHeightMetres = 0.6;
constexpr double kLabelWidthFactor = 0.7;
constexpr double kLabelTopMetres = 2.8;
constexpr double kLabelSideGapMetres = 0.002;

// The layers the animation changed, with their state before.
std::vector<ModifiedAnimationObjectData> changedLayers;

KvDbDatabase* Database() {
  const DrawingSettings* drawing = CurrentDrawingSettingsPtr();
  KvDbDatabase* database = drawing ? kvdbLiveDatabase(drawing->OwnerDatabase) : nullptr;
  return database ? database : kvdbWorkingDatabase();
}

void StoreId(CADObjectIdentifier* identifier, const KvDbObjectId& id) {
  *identifier = CADObjectIdentifier{};
  kv_name name = {0, 0};
  if (id.isNull() || kvdbGetEntityName(name, id) != Kv::eOk) return;
  static_assert(sizeof name <= sizeof identifier->Identity);
  std::memcpy(identifier->Identity, name, sizeof name);
  identifier->Present = 1;
}

KvDbObjectId IdOf(const CADObjectIdentifier& identifier) {
  return identifier.Present ? KvDbObjectIdFromCADObjectId(&identifier) : KvDbObjectId{};
}

// The axles of a unit's end, held to the record's slots (1 .. 20).
int32_t AxleCount(const SpineUnit& unit, bool front) {
  return std::clamp(front ? unit.TotalAxlesFront : unit.TotalAxlesRear, 0, kSpineAxleSlots - 1);
}
SpineAxle* AxleOf(SpineUnit& unit, bool front, int32_t index) {
  return front ? &unit.FrontAxles[index] : &unit.RearAxles[index];
}

// A point of the path's list, or null: the stored current point may have
// gone with a recalculation.
PathPoint* CurrentPoint(const PathHeader* path) {
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p))
    if (p == path->CurrentAnimationPoint) return p;
  return nullptr;
}

// A new block definition of a temporary name, open for write.
KvDbBlockTableRecord* NewBlock(KvDbDatabase* database, KvDbObjectId* id) {
  KvDbBlockTable* table = nullptr;
  if (!database || database->getBlockTable(table, Kv::kForWrite) != Kv::eOk) return nullptr;
  auto* block = new KvDbBlockTableRecord();
  block->setName(u"*U");
  if (table->add(*id, block) != Kv::eOk) {
    delete block;
    table->close();
    return nullptr;
  }
  table->close();
  return block;
}

void AddFace(KvDbBlockTableRecord* block, const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c,
             const KvGePoint3d& d, const KvCmColor& colour) {
  auto* face = new KvDbFace(a, b, c, d);
  face->setDatabaseDefaults(block->database());
  face->setColor(colour);
  if (block->appendKvDbEntity(face) == Kv::eOk)
    face->close();
  else
    delete face;
}

void AddCircle(KvDbBlockTableRecord* block, const KvGePoint3d& centre, double radius, const KvCmColor& colour) {
  auto* circle = new KvDbCircle(centre, {0, 1, 0}, radius);
  circle->setDatabaseDefaults(block->database());
  circle->setColor(colour);
  if (block->appendKvDbEntity(circle) == Kv::eOk)
    circle->close();
  else
    delete circle;
}

// A wheel at the block's origin rolling along x, its axis along y: a tyre
// of vertical circles with a tread of rectangles and side walls of
// triangles; a rail wheel adds a flange and a hub (0.28, 0.72 and 1.06 of
// the radius). The circles take the first colour, the faces the second.
KvDbObjectId BuildWheelBlock(KvDbDatabase* database, int32_t kind, double radius, double width,
                             const KvCmColor& lines, const KvCmColor& colour) {
  KvDbObjectId id;
  KvDbBlockTableRecord* block = NewBlock(database, &id);
  if (!block) return {};
  const double half = width / 2;
  const auto rim = [](double r, int32_t i, double y) {
    const double a = 2 * kPi * i / kWheelFacets;
    return KvGePoint3d{r * std::cos(a), y, r * std::sin(a)};
  };
  const std::vector<double> radii =
      kind == kRailWheel ? std::vector<double>{0.28 * radius, 0.72 * radius, 1.06 * radius} : std::vector<double>{radius};
  for (double y : {-half, half})
    for (double r : radii) AddCircle(block, {0, y, 0}, r, lines);
  const double tread = kind == kRailWheel ? 0.72 * radius : radius;
  for (int32_t i = 0; i < kWheelFacets; ++i) {
    AddFace(block, rim(tread, i, -half), rim(tread, i + 1, -half), rim(tread, i + 1, half), rim(tread, i, half),
            colour);
    for (double y : {-half, half})
      AddFace(block, {0, y, 0}, rim(tread, i, y), rim(tread, i + 1, y), rim(tread, i + 1, y), colour);
    if (kind == kRailWheel)
      AddFace(block, rim(tread, i, -half), rim(1.06 * radius, i, -half), rim(1.06 * radius, i + 1, -half),
              rim(tread, i + 1, -half), colour);
  }
  block->close();
  return id;
}

// The first sub-report of the path's active report (else its first report)
// that the test picks, or null.
template <typename Pick>
const SubReport_Header* FindSubReport(const PathHeader* path, Pick pick) {
  const MainReport* report = path->ActiveMainReport ? path->ActiveMainReport
                                                    : static_cast<const MainReport*>(path->MainReports.Head);
  if (!report) return nullptr;
  for (const void* item = report->SubReports.Head; item; item = HeaderOf(item)->Next) {
    const auto* sub = static_cast<const SubReport_Header*>(item);
    if (pick(*sub)) return sub;
  }
  return nullptr;
}
int32_t ColourOf(const SubReport_Header* sub, int32_t fallback) {
  return sub ? sub->DiscreteOutlineAttributes.Attributes[0].RGB : fallback;
}

// Each of the three channels at half its strength.
int32_t Dimmed(int32_t rgb) { return (rgb >> 1) & 0x7F7F7F; }

// The model's colours: the chassis report's colour and that colour dimmed,
// and the body's colour from the path's detailed-body or body outline
// report, else the chassis colour.
struct ModelColours {
  int32_t Chassis, Dim, Body;
};
ModelColours ColoursOf(const PathHeader* path) {
  ModelColours c{};
  c.Chassis = ColourOf(
      FindSubReport(path, [](const SubReport_Header& s) { return s.Header.StructID == kSubReportChassis; }),
      kDefaultColour);
  c.Dim = Dimmed(c.Chassis);
  const auto outlineOf = [](int32_t group) {
    return [group](const SubReport_Header& s) {
      return (s.Header.StructID == kSubReportOutlineWithLoci || s.Header.StructID == kSubReportOutlineWithoutLoci) &&
             s.ShapeGroupTypeID == group;
    };
  };
  const SubReport_Header* body = FindSubReport(path, outlineOf(kDetailedBodyGroup));
  if (!body) body = FindSubReport(path, outlineOf(kBodyGroup));
  c.Body = ColourOf(body, c.Chassis);
  return c;
}

// The path's label: the text report's outline label, or empty.
std::u16string PathLabel(const PathHeader* path) {
  const auto* text = static_cast<const SubReport_Text*>(
      FindSubReport(path, [](const SubReport_Header& s) { return s.Header.StructID == kSubReportText; }));
  const char16_t* label = text && text->DiscreteOutlineLabel ? sCharPtr(text->DiscreteOutlineLabel) : nullptr;
  return label ? std::u16string(label) : std::u16string();
}

// The shape groups of the kind under the unit's library entry,
// null-terminated as the outline builder takes them.
std::vector<ObjectMapEntry*> UnitShapeGroups(PathHeader* path, SpineUnit& unit, int32_t kind) {
  std::vector<ObjectMapEntry*> groups;
  LibraryFileDetails* library = path->VehicleData;
  ObjectMapEntry* entry = library ? GetSpineUnitsOMEntry(library, &unit) : nullptr;
  for (ObjectMapEntry* e = entry ? GetNextOrderedChild(library, entry, 1, kStructIdShapeGroup, nullptr) : nullptr; e;
       e = GetNextOrderedChild(library, entry, 1, kStructIdShapeGroup, e)) {
    // The validated object map holds each entry's record.
    const auto* group = static_cast<const ShapeGroup*>(e->MappedRecord);
    if (group && group->Header.StructID == kStructIdShapeGroup && group->General.TypeID == kind) groups.push_back(e);
  }
  groups.push_back(nullptr);
  return groups;
}

struct BodyCollector {
  BodySlices* Slices;
  int32_t Unit;
  bool Plan;
};

// The emit callback of the body's outlines: the unit's own primitives go to
// the slices, nothing is drawn.
int32_t CollectBodyPrimitive(DoFuncData* context) {
  auto* c = static_cast<BodyCollector*>(context->SinkData);
  const int32_t kind = context->PrimitiveKind;
  context->PrimitiveKind = kPrimitiveNone;
  if (c && context->UnitNumber - 1 == c->Unit) c->Slices->AddPrimitive(*context, kind, c->Plan);
  return 1;
}

void CollectOutline(PathHeader* path, PathPoint* point, int32_t outlineKind, std::vector<ObjectMapEntry*>& groups,
                    BodyCollector* collector) {
  ShapeOutlines* model = nullptr;
  GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, outlineKind, 0, groups.data(), nullptr, &model);
  if (!model) return;
  DoFuncData context;
  context.CoreObject = path;
  context.Settings = path->HostData.DrawingSettings;
  context.EmitPrimitive = CollectBodyPrimitive;
  context.SinkData = collector;
  CalculateShapePolyLine(&context, model, point, 3, nullptr);
  ReleaseShapeOutline(&model);
}

// The unit's plan outline and side elevation into the slices. They are
// drawn at the point with every unit moved to the origin, heading 0, so that
// they land in the unit's own coordinates; the point is put back after.
void CollectBodyOutlines(PathHeader* path, PathPoint* point, int32_t unitIndex, BodySlices* slices) {
  SpineUnit& unit = *SpineUnitOf(path, unitIndex);
  std::vector<ObjectMapEntry*> plan = UnitShapeGroups(path, unit, kBodyGroup);
  if (plan.size() == 1) plan = UnitShapeGroups(path, unit, kDetailedBodyGroup);
  std::vector<ObjectMapEntry*> elevation = UnitShapeGroups(path, unit, kElevationGroup);
  UnitLocation* at = UnitLocationsOf(point);
  const std::vector<UnitLocation> saved(at, at + PathPointUnitCount(point) + 1);
  std::fill(at, at + saved.size(), UnitLocation{});
  BodyCollector planCollector{slices, unitIndex, true};
  BodyCollector elevationCollector{slices, unitIndex, false};
  CollectOutline(path, point, kOutlineShapes, plan, &planCollector);
  CollectOutline(path, point, kOutlineSideElevation, elevation, &elevationCollector);
  std::copy(saved.begin(), saved.end(), at);
}

void AddPolyline(KvDbBlockTableRecord* block, const std::vector<KvGePoint3d>& points, const KvCmColor& colour) {
  if (points.size() < 2) return;
  auto* line = new KvDb3dPolyline(points, true);
  line->setDatabaseDefaults(block->database());
  line->setColor(colour);
  if (block->appendKvDbEntity(line) == Kv::eOk)
    line->close();
  else
    delete line;
}

// The detail lines of a body: a closed line round its top following the
// width contour, and on each side one following the height contour.
void AddDetailLines(KvDbBlockTableRecord* block, const std::vector<BodySlices::Slice>& contour,
                    const KvCmColor& colour) {
  std::vector<KvGePoint3d> top;
  for (const BodySlices::Slice& s : contour) top.push_back({s.X, s.MaxY, s.MaxZ});
  for (auto s = contour.rbegin(); s != contour.rend(); ++s) top.push_back({s->X, s->MinY, s->MaxZ});
  AddPolyline(block, top, colour);
  for (bool left : {true, false}) {
    std::vector<KvGePoint3d> side;
    for (const BodySlices::Slice& s : contour) side.push_back({s.X, left ? s.MaxY : s.MinY, s.MaxZ});
    for (auto s = contour.rbegin(); s != contour.rend(); ++s) side.push_back({s->X, left ? s->MaxY : s->MinY, s->MinZ});
    AddPolyline(block, side, colour);
  }
}

// The path's label along both sides of a long unit, its top at the label
// height (the unit's own height when it is lower), starting one character
// behind the unit's front and running to its rear. Each stands upright on
// its side facing outwards, so that it reads from outside: on the unit's
// +y side its base line runs to the front, so there it ends at that point.
constexpr int16_t kRightJustified = 2;

void AddTextToBodySide(KvDbBlockTableRecord* block, const SpineUnit& unit, const std::u16string& label, double metre,
                       double naturalTop, const KvCmColor& colour) {
  const double length = unit.BodyMaxX - unit.BodyMinX;
  double height = kLabelHeightMetres * metre;
  const double characters = static_cast<double>(label.size());
  const double characterWidth = label.empty() ? 0.01 : height * kLabelWidthFactor;
  const double width = characters * characterWidth;
  if (width > length) height *= length / (width + metre);
  const double top = std::isfinite(naturalTop) && naturalTop > 0 ? std::min(naturalTop, kLabelTopMetres * metre)
                                                                  : kLabelTopMetres * metre;
  const double centre = (unit.BodyMinY + unit.BodyMaxY) / 2;
  const double across = (unit.BodyMaxY - unit.BodyMinY) / 2 + kLabelSideGapMetres * metre;
  for (double side : {1.0, -1.0}) {
    auto* text = new KvDbText();
    text->setDatabaseDefaults(block->database());
    text->setTextString(label);
    text->setHeight(height);
    text->setWidthFactor(kLabelWidthFactor);
    const KvGePoint3d start{unit.BodyMinX + characterWidth, centre + side * across, top - height};
    text->setPosition(start);
    text->setNormal({0, side, 0});
    if (side > 0) text->setJustification(kRightJustified, 0, start);
    text->setColor(colour);
    if (block->appendKvDbEntity(text) == Kv::eOk)
      text->close();
    else
      delete text;
  }
}

// A unit's body in its own frame (x along the unit from its front to its
// rear): the unit's outlines sliced and the slices joined by faces, with
// the detail lines and, on a long unit of a vehicle of several, the path's
// label on its sides. Null when the unit has no body length.
KvDbObjectId BuildBodyBlock(KvDbDatabase* database, PathHeader* path, PathPoint* point, int32_t unitIndex,
                            const ModelColours& colours) {
  const SpineUnit& unit = *SpineUnitOf(path, unitIndex);
  const double length = unit.BodyMaxX - unit.BodyMinX;
  if (!std::isfinite(length) || !(length > 0) || !std::isfinite(unit.BodyMinY) || !std::isfinite(unit.BodyMaxY))
    return {};
  const double metre = PathScale(path) * 1e6;
  BodySlices slices(unit.BodyMinX, unit.BodyMaxX, PathScale(path));
  CollectBodyOutlines(path, point, unitIndex, &slices);
  double top = 0, bottom = 0;
  const bool natural = CaluclateSpineVehiclesNuturalBodyHeight(path, unitIndex, &top, &bottom) == 1 &&
                       std::isfinite(top) && std::isfinite(bottom) && top > bottom;
  // A unit without a side elevation stands at its natural height.
  slices.FillMissingHeights(natural ? bottom : 0, natural ? top : kDefaultBodyMetres * metre);
  const std::vector<BodySlices::Slice> contour = slices.Contour();
  if (contour.empty()) return {};
  KvDbObjectId id;
  KvDbBlockTableRecord* block = NewBlock(database, &id);
  if (!block) return {};
  const KvCmColor colour = HostColourOfRgb(colours.Body);
  slices.WalkFaces([&](int16_t, const sPoint (&c)[4]) {
    AddFace(block, {c[0].x, c[0].y, c[0].z}, {c[1].x, c[1].y, c[1].z}, {c[2].x, c[2].y, c[2].z},
            {c[3].x, c[3].y, c[3].z}, colour);
  });
  AddDetailLines(block, contour, HostColourOfRgb(colours.Dim));
  const std::u16string label = PathLabel(path);
  const bool labelled = std::find(std::begin(kLabelledUnitKinds), std::end(kLabelledUnitKinds), unit.UnitType) !=
                        std::end(kLabelledUnitKinds);
  if (UnitCountOf(path) > 1 && !label.empty() && labelled && length > kLabelMinUnitMetres * metre)
    AddTextToBodySide(block, unit, label, metre, natural ? top : 0, HostColourOfRgb(colours.Dim));
  block->close();
  return id;
}

// An outside block of the name, when the name is a plain file name: the
// drawing's block of that name (an earlier axle or build inserted it), else
// one inserted from the "blocks" folders (".dwg", then ".3db"); null
// otherwise.
KvDbObjectId OutsideBlock(const std::u16string& name) {
  if (name.empty() || !IsPlainBlockFileName(name)) return {};
  CADObjectIdentifier found{};
  if (ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, u"blocks", nullptr, name.c_str(), nullptr, u".3db",
                         &found, nullptr) != 1)
    return {};
  return IdOf(found);
}

// Appends a reference of the block to the current space and lists it on
// the path.
InsertedAnimationObjectData* AddInsertedObject(KvDbDatabase* database, PathHeader* path,
                                               const KvDbObjectId& block, bool outside) {
  auto* reference = new KvDbBlockReference({}, block);
  KvDbObjectId id;
  if (InsertEntityIntoModelSpaceAndClose(database, reference, id) != 0 || id.isNull()) return nullptr;
  auto* record = static_cast<InsertedAnimationObjectData*>(
      AllocateMemory(kStructIdInsertedAnimationObjectData, sizeof(InsertedAnimationObjectData), kSource, __LINE__));
  if (!record) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) == Kv::eOk) {
      entity->erase();
      entity->close();
    }
    return nullptr;
  }
  StoreId(&record->ObjectID, id);
  StoreId(&record->BlockID, block);
  record->OutsideBlock = outside ? 1 : 0;
  record->Axle = -1;
  LinkedList* list = &path->AnimationObjects;
  AppendToList(list, record);
  return record;
}

// The axle of a record's numbers: front axles first, numbered from 1.
SpineAxle* RecordAxle(SpineUnit& unit, int32_t axleNumber) {
  const int32_t front = AxleCount(unit, true);
  if (axleNumber >= 1 && axleNumber <= front) return AxleOf(unit, true, axleNumber);
  const int32_t rear = axleNumber - front;
  if (rear >= 1 && rear <= AxleCount(unit, false)) return AxleOf(unit, false, rear);
  return nullptr;
}

// Ackerman, bogie, nosewheel, tandem-bogie and pendel axles.
bool TurningAxleType(int32_t type) {
  return type == -21 || type == -22 || type == -26 || type == -30 || type == -31;
}

// The turn of a wheel about the unit's up axis: the bogie's angle where the
// unit's end of that axle turns as a bogie, else the wheel's steer.
double WheelTurn(PathHeader* path, PathPoint* point, const InsertedAnimationObjectData* record) {
  SpineUnit& unit = *SpineUnitOf(path, record->Unit);
  SpineAxle* axle = RecordAxle(unit, record->Axle);
  if (!axle) return 0;
  const UnitLocation& at = UnitLocationsOf(point)[record->Unit];
  const bool front = record->Axle <= AxleCount(unit, true);
  const int32_t classification = front ? unit.AxleClassificationFront : unit.AxleClassificationRear;
  const double bogie = front ? at.FrontBogieAngle : at.RearBogieAngle;
  if (classification == -1 && std::isfinite(bogie)) return bogie;
  // Only the axles whose wheels or bogies turn take the steer: the wheels of
  // a fixed axle keep the unit's heading however the unit turns.
  if (!TurningAxleType(axle->Type)) return 0;
  sPoint points[4];
  double steer = 0;
  if (GetWheelInfo(point, path->SpineVehicle, axle, record->Unit, record->Axle, record->AxleGroup, record->Wheel,
                   &steer, points, 4, nullptr) == 1 &&
      std::isfinite(steer))
    return steer;
  return 0;
}

// The hub's height above the ground: half the wheel's diameter.
double HubHeight(PathHeader* path, const InsertedAnimationObjectData* record) {
  if (record->Axle <= 0) return 0;
  const SpineAxle* axle = RecordAxle(*SpineUnitOf(path, record->Unit), record->Axle);
  return axle && std::isfinite(axle->TyreDiameter) && axle->TyreDiameter > 0 ? axle->TyreDiameter / 2 : 0;
}

// Moves a reference to the point. The unit stands at its location there on
// the ground: raised to its elevation, pitched by its slope and rolled by
// its tilt, as the clearance analysis places its body. A body sits at the
// unit's origin; a wheel at its recorded offset in the unit's plane with
// its hub a wheel's radius above it, turned by its steer or its bogie and
// mirrored on the unit's negative side.
void MoveInsertedObject(PathHeader* path, PathPoint* point, const InsertedAnimationObjectData* record) {
  if (record->Unit < 0 || record->Unit >= std::min(UnitCountOf(path), PathPointUnitCount(point))) return;
  const UnitLocation& at = UnitLocationsOf(point)[record->Unit];
  const double turn = record->Axle > 0 ? WheelTurn(path, point, record) : 0;
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  const KvGeVector3d up = KvGeVector3d::kZAxis();
  const KvGeMatrix3d unitFrame = KvGeMatrix3d::translation({at.Point.x, at.Point.y, finite(at.Elevation)}) *
                                 KvGeMatrix3d::rotation(at.Angle, up) *
                                 KvGeMatrix3d::rotation(finite(at.Slope), KvGeVector3d::kYAxis()) *
                                 KvGeMatrix3d::rotation(finite(at.Tilt), KvGeVector3d::kXAxis());
  const KvGeVector3d offset{record->OffsetDistance * std::cos(record->OffsetBearing),
                            record->OffsetDistance * std::sin(record->OffsetBearing), HubHeight(path, record)};
  const KvGeMatrix3d transform = unitFrame * KvGeMatrix3d::translation(offset) * KvGeMatrix3d::rotation(turn, up) *
                                 KvGeMatrix3d::scaling(1, record->Mirrored ? -1.0 : 1.0, 1);
  KvDbBlockReference* reference = nullptr;
  if (kvdbOpenObject(reference, IdOf(record->ObjectID), Kv::kForWrite) != Kv::eOk) return;
  reference->setBlockTransform(transform);
  reference->close();
}

// The wheel block of an axle: an outside block when allowed, else the
// built-in one of the axle's wheel kind; kept on the axle.
KvDbObjectId WheelBlock(KvDbDatabase* database, SpineAxle* axle, bool outside, double scale,
                        const ModelColours& colours) {
  KvDbBlockTableRecord* open = nullptr;
  const KvDbObjectId kept = IdOf(axle->Animation3dBlockID);
  if (!kept.isNull() && kvdbOpenObject(open, kept, Kv::kForRead) == Kv::eOk) {
    open->close();
    return kept;
  }
  KvDbObjectId id;
  bool fromFile = false;
  // The wheel's kind is the axle's wheel category (rail, truck, car ...),
  // not its axle-group type.
  if (outside) {
    id = OutsideBlock(DefaultWheelBlockName(axle->Category));
    fromFile = !id.isNull();
  }
  if (id.isNull()) {
    const double radius = std::isfinite(axle->TyreDiameter) && axle->TyreDiameter > 0 ? axle->TyreDiameter / 2 : 0.5 * scale;
    const double width = std::isfinite(axle->TyreWidth) && axle->TyreWidth > 0 ? axle->TyreWidth : 0.3 * scale;
    id = BuildWheelBlock(database, axle->Category, radius, width, HostColourOfRgb(colours.Chassis),
                         HostColourOfRgb(colours.Dim));
  }
  StoreId(&axle->Animation3dBlockID, id);
  axle->Animation3dOutsideBlock = fromFile ? 1 : 0;
  return id;
}

// The wheels of one axle: groups of wheels as the axle's kind has them, a
// reference for each wheel the vehicle gives.
void AddAxle(KvDbDatabase* database, PathHeader* path, PathPoint* point, int32_t unitIndex, int32_t axleNumber,
             SpineAxle* axle, const KvDbObjectId& block) {
  int32_t groups = 1;
  if (axle->Type == -31) groups = axle->TotalSubaxles;
  if (axle->Type == -30) groups = axle->TotalBogieAxles;
  groups = std::clamp(groups, 1, kMostWheelGroups);
  const int32_t wheels = std::clamp(axle->TotalWheels, 0, kMostWheels);
  for (int32_t group = 1; group <= groups; ++group)
    for (int32_t wheel = 1; wheel <= wheels; ++wheel) {
      sPoint points[4];
      double steer = 0;
      if (GetWheelInfo(point, path->SpineVehicle, axle, unitIndex, axleNumber, group, wheel, &steer, points, 2,
                       nullptr) != 1)
        continue;
      const double x = points[0].x + points[1].x, y = points[0].y + points[1].y;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      InsertedAnimationObjectData* record = AddInsertedObject(database, path, block, axle->Animation3dOutsideBlock != 0);
      if (!record) return;
      record->Unit = unitIndex;
      record->Axle = axleNumber;
      record->AxleGroup = group;
      record->Wheel = wheel;
      record->OffsetDistance = std::hypot(x, y);
      record->OffsetBearing = std::atan2(y, x);
      record->WheelOffset = std::hypot(points[1].x, points[1].y);
      record->WheelBearing = std::atan2(points[1].y, points[1].x);
      record->Mirrored = y < 0 ? 1 : 0;
    }
}

void BuildModel(KvDbDatabase* database, PathHeader* path, PathPoint* point, bool outside, bool showBody) {
  SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t units = std::min(UnitCountOf(path), PathPointUnitCount(point));
  const int32_t steered = vehicle->SteeredSpineUnit;
  const double scale = PathScale(path) * 1e6;  // drawing units per metre
  const ModelColours colours = ColoursOf(path);
  for (int32_t u = 0; u < units; ++u) {
    // A driver's-eye camera would sit inside the steered unit's body.
    if (showBody && u == steered) continue;
    SpineUnit& unit = *SpineUnitOf(path, u);
    int32_t axleNumber = 0;
    for (bool front : {true, false})
      for (int32_t a = 1; a <= AxleCount(unit, front); ++a) {
        ++axleNumber;
        SpineAxle* axle = AxleOf(unit, front, a);
        const KvDbObjectId block = WheelBlock(database, axle, outside, scale, colours);
        if (!block.isNull()) AddAxle(database, path, point, u, axleNumber, axle, block);
      }
    KvDbObjectId body;
    bool fromFile = false;
    if (outside) {
      body = OutsideBlock(sCharPtr(unit.Animation3dBlockName) ? sCharPtr(unit.Animation3dBlockName) : u"");
      fromFile = !body.isNull();
    }
    if (body.isNull()) body = BuildBodyBlock(database, path, point, u, colours);
    StoreId(&unit.Animation3dBlockID, body);
    unit.Animation3dOutsideBlock = fromFile ? 1 : 0;
    if (body.isNull()) continue;
    if (InsertedAnimationObjectData* record = AddInsertedObject(database, path, body, fromFile)) record->Unit = u;
  }
}

// The layer's state into a record, and the layer shown and open.
void ShowLayer(const KvDbObjectId& id) {
  if (id.isNull()) return;
  KvDbLayerTableRecord* layer = nullptr;
  if (kvdbOpenObject(layer, id, Kv::kForWrite) != Kv::eOk) return;
  if (layer->isOff() || layer->isFrozen() || layer->isHidden() || layer->isLocked()) {
    CADObjectIdentifier identifier{};
    StoreId(&identifier, id);
    // A layer hidden a second time keeps the state from before the first.
    const bool known = std::any_of(changedLayers.begin(), changedLayers.end(), [&](const auto& record) {
      return std::memcmp(record.LayerID.Identity, identifier.Identity, sizeof identifier.Identity) == 0;
    });
    if (!known) {
      ModifiedAnimationObjectData record{};
      record.LayerID = identifier;
      record.WasOff = layer->isOff();
      record.WasFrozen = layer->isFrozen();
      record.WasHidden = layer->isHidden();
      record.WasLocked = layer->isLocked();
      changedLayers.push_back(record);
    }
    layer->setIsOff(false);
    layer->setIsFrozen(false);
    layer->setIsHidden(false);
    layer->setIsLocked(false);
  }
  layer->close();
}

KvDbObjectId LayerOfObject(const CorvaldCadEntity* record) {
  const KvDbObjectId id = record ? HostObjectIdOf(record) : KvDbObjectId{};
  KvDbEntity* entity = nullptr;
  if (id.isNull() || kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) return {};
  const KvDbObjectId layer = entity->layerId();
  entity->close();
  return layer;
}

}  // namespace

const char16_t* DefaultWheelBlockName(int32_t wheelKind) {
  switch (wheelKind) {
    case -1: return u"SWPDetailedRailWheel";
    case -3: return u"SWPDetailedTruckWheel";
    case -4: return u"SWPDetailedCarWheel";
    case -5: return u"SWPDetailedAircraftWheel";
    case -6: return u"SWPDetailedGoKartWheel";
    default: return u"SWPDetailedWheel";
  }
}

std::u16string AnimationLayerNameOf(const char16_t* name) {
  if (!name) return {};
  const std::u16string text(name, std::find(name, name + kDrawingSettingsNameChars, u'\0'));
  std::u16string kept;
  for (char16_t c : text)
    if (c >= 0x20 && std::u16string_view(u"<>/\\\":;?*|,=`").find(c) == std::u16string_view::npos) kept += c;
  return kept;
}

int32_t _impDrop3dAnimatedPath(PathHeader* path) {
  if (!path) return -1;
  for (void* item = path->AnimationObjects.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* record = static_cast<InsertedAnimationObjectData*>(item);
    KvDbEntity* reference = nullptr;
    if (kvdbOpenObject(reference, IdOf(record->ObjectID), Kv::kForWrite) == Kv::eOk) {
      reference->erase();
      reference->close();
    }
    ReleaseMemory(record, kSource, __LINE__);
    item = next;
  }
  path->AnimationObjects = LinkedList{};
  path->AnimationBuilt = 0;
  if (SpineVehicle* vehicle = path->SpineVehicle) {
    for (int32_t u = 0; u < UnitCountOf(path); ++u) {
      SpineUnit& unit = SpineUnitsOf(vehicle)[u];
      unit.Animation3dBlockID = CADObjectIdentifier{};
      unit.Animation3dOutsideBlock = 0;
      for (int32_t a = 0; a < kSpineAxleSlots; ++a) {
        unit.FrontAxles[a].Animation3dBlockID = unit.RearAxles[a].Animation3dBlockID = CADObjectIdentifier{};
        unit.FrontAxles[a].Animation3dOutsideBlock = unit.RearAxles[a].Animation3dOutsideBlock = 0;
      }
    }
  }
  return 1;
}

int32_t _impDrawOrMove3dAnimatedPath(PathHeader* path, int32_t outsideBlocks, int32_t showBody) {
  KvDbDatabase* database = Database();
  const DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!database || !path || !settings) return -1;
  PathPoint* point = CurrentPoint(path);
  if (!point || UnitCountOf(path) == 0) {
    _impDrop3dAnimatedPath(path);
    return -1;
  }
  CalculatePathPointsElevationSlopeAndTilts(path, 0, point);
  if (path->AnimationFlags & kAnimationMirrorInUse) showBody = 0;
  const int32_t detail = settings->Animation3DBlocks;
  // A path changed since the build (a new drive, a new vehicle) is out of
  // date.
  if (path->AnimationBuilt && path->ChangeStamp != path->AnimationBuildStamp) path->AnimationOutOfDate = 1;
  const bool rebuild = !path->AnimationBuilt || path->AnimationOutOfDate ||
                       (outsideBlocks != path->AnimationBuildOutside && detail == 1) ||
                       showBody != path->AnimationBuildShowBody || detail != path->AnimationBuildDetail;
  if (rebuild) {
    _impDrop3dAnimatedPath(path);
    const bool outside = detail == 2 || (detail == 1 && outsideBlocks != 0);
    BuildModel(database, path, point, outside, showBody != 0);
    path->AnimationBuilt = 1;
    path->AnimationOutOfDate = 0;
    path->AnimationBuildOutside = outsideBlocks;
    path->AnimationBuildShowBody = showBody;
    path->AnimationBuildDetail = detail;
    path->AnimationBuildStamp = path->ChangeStamp;
  }
  for (void* item = path->AnimationObjects.Head; item; item = HeaderOf(item)->Next)
    MoveInsertedObject(path, point, static_cast<InsertedAnimationObjectData*>(item));
  path->AnimationFlags &= ~kAnimationMirrorInUse;
  return 1;
}

int32_t _impHideAnimatedPathLayers(PathHeader* path) {
  if (!path) return -1;
  ShowLayer(LayerOfObject(reinterpret_cast<const CorvaldCadEntity*>(path)));
  ShowLayer(LayerOfObject(path->CurrentController));
  return 1;
}

int32_t _impRestoreAnimatedPathLayers() {
  KvTransactionManager* transactions = kvTransactionManager();
  if (transactions) transactions->startTransaction();
  for (const ModifiedAnimationObjectData& record : changedLayers) {
    KvDbLayerTableRecord* layer = nullptr;
    if (kvdbOpenObject(layer, IdOf(record.LayerID), Kv::kForWrite) != Kv::eOk) continue;
    layer->setIsOff(record.WasOff != 0);
    layer->setIsFrozen(record.WasFrozen != 0);
    layer->setIsHidden(record.WasHidden != 0);
    layer->setIsLocked(record.WasLocked != 0);
    layer->close();
  }
  if (transactions) transactions->endTransaction();
  changedLayers.clear();
  return 1;
}

int32_t _impStartAnimationFrame() {
  KvTransactionManager* transactions = kvTransactionManager();
  return transactions && transactions->startTransaction() ? 1 : -1;
}

int32_t _impFinishAnimationFrame() {
  KvTransactionManager* transactions = kvTransactionManager();
  if (!transactions || transactions->numActiveTransactions() == 0) return -1;
  const bool ended = transactions->endTransaction() == Kv::eOk;
  kvedUpdateDisplay();
  return ended ? 1 : -1;
}

int32_t _impCreateRestoreAnimationLayer(DrawingSettings* settings) {
  if (!settings) settings = CurrentDrawingSettingsPtr();
  KvDbDatabase* database = Database();
  if (!settings || !database) return -1;
  const std::u16string name = AnimationLayerNameOf(settings->AnimationLayerName);
  if (name.empty()) return -1;
  KvDbLayerTable* table = nullptr;
  if (database->getLayerTable(table, Kv::kForRead) != Kv::eOk) return -1;
  KvDbObjectId id;
  const bool present = table->getAt(name, id) == Kv::eOk;
  table->close();
  if (!present) return CreateKovexLayer(name) == 1 ? 1 : -1;
  KvDbLayerTableRecord* layer = nullptr;
  if (kvdbOpenObject(layer, id, Kv::kForWrite) != Kv::eOk) return -1;
  layer->setIsOff(false);
  layer->setIsFrozen(false);
  layer->close();
  return 1;
}
