// The DXF writer's BLOCKS and ENTITIES sections: the space blocks, the
// drawing's blocks and every entity, with the polyline forms of each format
// level, ellipses as polylines at level 0 and wrapped core objects as the
// primitives they draw.
#include <cmath>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Dxf.h"
#include "dwg/DWG_DxfWriter.h"
#include "lib_geom.h"

namespace {

// The model's angles are in radians. ARC, INSERT and TEXT groups take degrees and go through this
// factor, while ELLIPSE parameters are written in radians as they stand.
constexpr double kDegreesPerRadian = 180.0 / kPi;
// A level-0 ellipse is a polyline of this many vertices to the full turn.
constexpr int32_t kEllipseVerticesPerTurn = 128;
// Block names at levels 0 and 1 are upper-cased up to this length.
constexpr size_t kBlockNameChars = 511;
// Put into the CommandID of an exploded copy, so that it passes the Used test in WriteDxfEntity.
constexpr int16_t kUsedMark = 1;

// The record must begin with a DwgRecord, as the cast is unchecked. A CommandID of 0 marks a
// record that is not in use and is left out of the file.
bool Used(const void* record) { return static_cast<const DwgRecord*>(record)->CommandID != 0; }

bool NameIs(const sChar* name, const char16_t* what) { return CompareTextNoCase(sCharPtr(name), what) == 0; }

// The common form in which level-0 polylines and ellipses reach WriteDxfPolyline. The bulge
// belongs to the segment that starts at this vertex, and 0 makes that segment straight.
struct Vertex {
  double x, y, z, bulge;
};

// ---------------------------------------------------------------------------
// The common parts

void WriteDxfEntityAttribs(DxfWriteContext* c, const DwgEntityAttribs& a) {
  c->Text(8, a.Layer ? a.Layer->LayerName : nullptr, true);
  c->Real(48, a.LineTypeScale);
  // The mode decides before the record does: an entity by layer or by block gets that word even
  // when it also has a line type of its own.
  if (a.LineTypeMode == kDwgModeByLayer)
    c->Ascii(6, "BYLAYER");
  else if (a.LineTypeMode == kDwgModeByBlock)
    c->Ascii(6, "BYBLOCK");
  else
    c->Text(6, a.LineType ? a.LineType->LineTypeName : nullptr, true);
  c->Int(62, DxfColourPen(a));
  if (c->AtLeast(kDxfLevelLineWeights)) {
    // Only an explicit weight comes this far into the choice below: 25 is written as 25, but 0
    // becomes -3, the DXF value for the default weight. By layer and by block give -1 and -2
    // whatever the stored weight is.
    const int32_t weight = a.LineWeight == 0 ? -3 : a.LineWeight;
    c->Int6(370, a.LineWeightMode == kDwgModeByLayer   ? -1
                 : a.LineWeightMode == kDwgModeByBlock ? -2
                                                       : weight);
  }
}

// 0/the type name, the handle, 100/"AcDbEntity", the attributes and the
// subclass marker.
void EntityHead(DxfWriteContext* c, std::string_view type, const DwgEntityAttribs& a, std::string_view marker) {
  c->Ascii(0, type);
  // The handle count rises in the counting pass too, although nothing is written then. Both passes
  // must therefore take the same path through the entities, or the handle seed in the header no
  // longer fits the handles issued.
  WriteDxfHandle(c, 1);
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbEntity");
  WriteDxfEntityAttribs(c, a);
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, marker);
}

// DXF spaces the coordinates of one point ten codes apart, so code 11 gives groups 11, 21 and 31.
void Point3(DxfWriteContext* c, int32_t code, const sPoint& p) {
  c->Real(code, p.x);
  c->Real(code + 10, p.y);
  c->Real(code + 20, p.z);
}

// ---------------------------------------------------------------------------
// Entity types

void WriteDxfPoint(DxfWriteContext* c, const DwgEntityPoint* e) {
  EntityHead(c, "POINT", e->Attribs, "AcDbPoint");
  Point3(c, 10, e->Center);
}

void WriteDxfLine(DxfWriteContext* c, const DwgEntityLine* e) {
  EntityHead(c, "LINE", e->Attribs, "AcDbLine");
  Point3(c, 10, e->StartPt);
  Point3(c, 11, e->EndPt);
}

void WriteDxfCircle(DxfWriteContext* c, const DwgEntityCircle* e) {
  EntityHead(c, "CIRCLE", e->Attribs, "AcDbCircle");
  Point3(c, 10, e->Center);
  c->Real(40, e->Radius);
}

void WriteDxfArc(DxfWriteContext* c, const DwgEntityArc* e) {
  EntityHead(c, "ARC", e->Attribs, "AcDbCircle");
  Point3(c, 10, e->Center);
  c->Real(40, e->Radius);
  // An arc is a circle with a part of its own: centre and radius stand under the AcDbCircle
  // marker, and the angles must follow this second marker.
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbArc");
  c->Real(50, e->StartAngle * kDegreesPerRadian);
  c->Real(51, e->EndAngle * kDegreesPerRadian);
}

void WriteDxfInsert(DxfWriteContext* c, const DwgEntityBlockInsert* e) {
  // The test has to come before the head, so that no handle is used up and no entity is left
  // without its block name.
  if (!e->Block) return;  // an insert of nothing
  EntityHead(c, "INSERT", e->Attribs, "AcDbBlockReference");
  c->Text(2, e->Block->BlockName, true);
  Point3(c, 10, e->InsertPoint);
  c->Real(41, e->ScaleX);
  c->Real(42, e->ScaleY);
  c->Real(43, e->ScaleZ);
  c->Real(50, e->RotationAngleXY * kDegreesPerRadian);
}

void WriteDxfText(DxfWriteContext* c, const DwgEntityText* e) {
  EntityHead(c, "TEXT", e->Attribs, "AcDbText");
  Point3(c, 10, e->InsertPoint);
  c->Real(40, e->Height);
  c->Text(1, e->Text, true);
  c->Real(50, e->Angle * kDegreesPerRadian);
  c->Real(41, e->WidthFactor);
  c->Real(51, e->ObliqueAngle * kDegreesPerRadian);
  c->Text(7, e->TextFont ? e->TextFont->FontName : nullptr, true);
  // The two flags add up: backwards alone gives 2, upside down alone 4, both together 6.
  c->Int6(71, (e->Backwards ? 2 : 0) + (e->UpsideDown ? 4 : 0));
  c->Int6(72, e->HorizontalAlignment);
  Point3(c, 11, e->JustificationPoint);
  // DXF text carries its marker twice, with the vertical alignment in the second part, so group 73
  // must stay below this line.
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbText");
  c->Int6(73, e->VerticalAlignment);
}

void WriteDxfLwPolyline(DxfWriteContext* c, const DwgEntityPLine* e) {
  EntityHead(c, "LWPOLYLINE", e->Attribs, "AcDbPolyline");
  // The vertex count stands ahead of the vertices in the file, so the list is walked once to count
  // and again to write.
  int32_t count = 0;
  for (const sPLineVertex* v = e->PLine.FirstVertex; v; v = v->Next) ++count;
  c->Int9(90, count);
  c->Int(70, e->PLine.Closed ? 1 : 0);
  c->Real(43, 0.0);
  for (const sPLineVertex* v = e->PLine.FirstVertex; v; v = v->Next) {
    c->Real(10, v->x);
    c->Real(20, v->y);
    // A bulge applies to the vertex whose groups 10 and 20 were just written, so it must stay
    // inside the loop after them. A straight segment leaves it out.
    if (v->Bulge != 0.0) c->Real(42, v->Bulge);
  }
}

// The level-0 polyline: POLYLINE, a VERTEX for each vertex (each with its
// bulge) and SEQEND.
void WriteDxfPolyline(DxfWriteContext* c, const DwgEntityAttribs& a, bool closed, const std::vector<Vertex>& vertices) {
  // Only level 0 gets here, so the polyline goes without EntityHead: it needs neither a handle nor
  // subclass markers.
  c->Ascii(0, "POLYLINE");
  WriteDxfEntityAttribs(c, a);
  // Announces that VERTEX entities follow; a reader then takes them as part of this polyline until
  // SEQEND.
  c->Int(66, 1);
  c->Real(10, 0.0);
  c->Real(20, 0.0);
  c->Real(30, 0.0);
  c->Int(70, closed ? 1 : 0);
  const int32_t pen = DxfColourPen(a);
  for (const Vertex& v : vertices) {
    c->Ascii(0, "VERTEX");
    c->Text(8, a.Layer ? a.Layer->LayerName : nullptr, true);
    c->Int6(62, pen);
    c->Real(10, v.x);
    c->Real(20, v.y);
    c->Real(30, v.z);
    c->Real(42, v.bulge);
  }
  c->Ascii(0, "SEQEND");
}

void WriteDxfPolylineEntity(DxfWriteContext* c, const DwgEntityPLine* e) {
  if (c->AtLeast(kDxfLevelHandles)) {
    WriteDxfLwPolyline(c, e);
    return;
  }
  std::vector<Vertex> vertices;
  for (const sPLineVertex* v = e->PLine.FirstVertex; v; v = v->Next) vertices.push_back({v->x, v->y, v->z, v->Bulge});
  WriteDxfPolyline(c, e->Attribs, e->PLine.Closed != 0, vertices);
}

// Level 0 has no ellipse: a polyline of 128 vertices to the full turn (an
// open one for an elliptical arc, ending at its end angle).
void WriteDxfEllipsePolyline(DxfWriteContext* c, const DwgEntityEllipse* e) {
  // The length is measured in the xy plane alone. A major axis without length there has no
  // direction to draw along, so the ellipse is dropped before anything is written.
  const double radius = Distance2D(&e->Center, &e->MajorAxisEndPt);
  if (radius == 0.0) return;
  const double sweep = ClockWiseAngleBetween(e->StartAngle, e->EndAngle);
  const bool closed = sweep == 0.0 || e->StartAngle == e->EndAngle;
  // The leading 1 keeps an open arc from having no segments and its step from exceeding that of a
  // full turn. A sweep of a quarter turn gives 1 + 32 = 33 segments.
  const int32_t n = closed ? kEllipseVerticesPerTurn
                           : 1 + static_cast<int32_t>(sweep * kEllipseVerticesPerTurn / (2.0 * kPi));
  const double step = closed ? 2.0 * kPi / kEllipseVerticesPerTurn : sweep / n;
  const double axis = std::atan2(e->MajorAxisEndPt.y - e->Center.y, e->MajorAxisEndPt.x - e->Center.x);
  const double cosAxis = std::cos(axis);
  const double sinAxis = std::sin(axis);
  std::vector<Vertex> vertices;
  // An open arc needs a vertex at both ends, so 33 segments take 34 vertices. A closed one does
  // not repeat its first vertex, as the closed flag joins the last to it.
  const int32_t count = closed ? n : n + 1;
  for (int32_t i = 0; i < count; ++i) {
    // The last vertex is taken from the whole sweep instead of adding up steps, so that rounding
    // does not move the arc's end.
    const double a = !closed && i == n ? e->StartAngle + sweep : e->StartAngle + step * i;
    // The offsets are first taken along the ellipse's own axes, then turned by the angle of the
    // major axis and moved to the centre.
    const double dx = radius * std::cos(a);
    const double dy = radius * e->MinorToMajorAxisRatio * std::sin(a);
    vertices.push_back(
        {e->Center.x + dx * cosAxis - dy * sinAxis, e->Center.y + dx * sinAxis + dy * cosAxis, e->Center.z, 0.0});
  }
  WriteDxfPolyline(c, e->Attribs, closed, vertices);
}

// An angle brought into [0, 2π).
double Turned(double angle) {
  // fmod keeps the sign of its first argument, so a negative angle needs a full turn added: -π/2
  // becomes 3π/2.
  double a = std::fmod(angle, 2.0 * kPi);
  if (a < 0) a += 2.0 * kPi;
  return a;
}

void WriteDxfEllipse(DxfWriteContext* c, const DwgEntityEllipse* e) {
  if (!c->AtLeast(kDxfLevelHandles)) {
    WriteDxfEllipsePolyline(c, e);
    return;
  }
  EntityHead(c, "ELLIPSE", e->Attribs, "AcDbEllipse");
  Point3(c, 10, e->Center);
  // The model stores the end of the major axis as a point, while DXF wants it relative to the
  // centre.
  const double dx = e->MajorAxisEndPt.x - e->Center.x;
  const double dy = e->MajorAxisEndPt.y - e->Center.y;
  const double dz = e->MajorAxisEndPt.z - e->Center.z;
  const double r = e->MinorToMajorAxisRatio;
  double start = e->StartAngle;
  double end = e->EndAngle;
  if (r <= 1.0) {
    c->Real(11, dx);
    c->Real(21, dy);
    c->Real(31, dz);
    c->Real(40, r);
  } else {
    // The model's minor axis is the longer one: the file's major axis is the
    // perpendicular one, r times as long, and its parameters run a quarter
    // turn behind.
    c->Real(11, -dy * r);
    // With dx 10, dy 0 and r 2 the file's axis is (0, 20) and its ratio 0.5. A start angle of 0
    // becomes 3π/2, which on the new axes is the same point, 10 to the right of the centre.
    c->Real(21, dx * r);
    c->Real(31, dz);
    c->Real(40, 1.0 / r);
    // Has to be tested before start is shifted, since end is compared with the unshifted value.
    const bool full = start == end;
    start = Turned(start - kPi / 2.0);
    end = full ? start : Turned(end - kPi / 2.0);
  }
  c->Real(41, start);
  c->Real(42, end);
}

// ---------------------------------------------------------------------------
// Blocks

void BlockBegin(DxfWriteContext* c, bool paperSpace) {
  c->Ascii(0, "BLOCK");
  WriteDxfHandle(c, 1);
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbEntity");
  if (paperSpace) c->Int6(67, 1);
  c->Ascii(8, "0");
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbBlockBegin");
}

void BlockEnd(DxfWriteContext* c, bool paperSpace) {
  c->Ascii(0, "ENDBLK");
  WriteDxfHandle(c, 1);
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbEntity");
  if (paperSpace) c->Int6(67, 1);
  c->Ascii(8, "0");
  if (c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbBlockEnd");
}

// Writes a block with a head and an end but no entities. Those of the model space go into the
// ENTITIES section through WriteDxfEntities.
void SpaceBlock(DxfWriteContext* c, const char16_t* name, bool paperSpace) {
  BlockBegin(c, paperSpace);
  c->Text(2, name, true);
  c->Int6(70, 1);
  c->Real(10, 0.0);
  c->Real(20, 0.0);
  c->Real(30, 0.0);
  c->Text(3, name, true);
  c->Text(1, u"", true);
  BlockEnd(c, paperSpace);
}

void UserBlock(DxfWriteContext* c, DwgEntityBlock* b) {
  BlockBegin(c, false);
  // Works on a copy, so that cutting and upper-casing do not touch the drawing's record. Group 3
  // below still gets the name as stored.
  std::u16string name = sCharString(b->BlockName);
  if (!c->AtLeast(kDxfLevelLineWeights)) {
    if (name.size() > kBlockNameChars) name.resize(kBlockNameChars);
    for (char16_t& ch : name) ch = FoldUpper(ch);
  }
  c->Text(2, name, true);
  // A leading star marks an anonymous block, for which DXF sets flag 1. The size is tested first
  // because the name may be empty.
  c->Int6(70, name.size() > 0 && name[0] == u'*' ? 1 : 0);
  Point3(c, 10, b->OriginPoint);
  c->Text(3, b->BlockName, true);
  c->Text(1, b->XrefPath, true);
  if (c->AtLeast(kDxfLevelLineWeights)) c->Text(4, b->Description);
  for (auto* e = static_cast<DwgEntity*>(b->Entities.Head); e; e = NextDwgRecord(e)) WriteDxfEntity(c, b, e, 1);
  BlockEnd(c, false);
}

}  // namespace

namespace {

// The drawing's own space blocks are left out because SpaceBlock has already written them.
// CountDxfProgressEntities and WriteDxfBlocks must share this test, or the progress total no
// longer matches the entities handed over.
bool WrittenAsBlock(const DwgEntityBlock* b) {
  return Used(b) && !NameIs(b->BlockName, u"*MODEL_SPACE") && !NameIs(b->BlockName, u"*PAPER_SPACE");
}

}  // namespace

// Entities that are not in use are counted as well, because WriteDxfEntity raises its progress
// count before it tests for them.
int64_t CountDxfProgressEntities(const DwgEntityDrawing* drawing) {
  if (!drawing) return 0;
  int64_t count = 0;
  for (auto* b = static_cast<DwgEntityBlock*>(drawing->Blocks.Head); b; b = NextDwgRecord(b))
    if (WrittenAsBlock(b))
      for (void* e = b->Entities.Head; e; e = HeaderOf(e)->Next) ++count;
  if (const DwgEntityView* world = WorldViewPtr(const_cast<DwgEntityDrawing*>(drawing)))
    for (void* e = world->Entities.Head; e; e = HeaderOf(e)->Next) ++count;
  return count;
}

void WriteDxfBlocks(DxfWriteContext* c) {
  c->Ascii(0, "SECTION");
  c->Ascii(2, "BLOCKS");
  SpaceBlock(c, u"*MODEL_SPACE", false);
  SpaceBlock(c, u"*PAPER_SPACE", true);
  for (auto* b = static_cast<DwgEntityBlock*>(c->Drawing->Blocks.Head); b; b = NextDwgRecord(b)) {
    if (WrittenAsBlock(b)) UserBlock(c, b);
  }
  c->Ascii(0, "ENDSEC");
}

void WriteDxfEntities(DxfWriteContext* c) {
  c->Ascii(0, "SECTION");
  c->Ascii(2, "ENTITIES");
  if (DwgEntityView* world = WorldViewPtr(c->Drawing))
    for (auto* e = static_cast<DwgEntity*>(world->Entities.Head); e; e = NextDwgRecord(e))
      WriteDxfEntity(c, world, e, 1);
  c->Ascii(0, "ENDSEC");
}

// Callers walking a drawing's lists pass a non-zero countProgress; primitives drawn by a wrapped
// object come back with 0, as their object was counted already. The result is 1 on each path.
int32_t WriteDxfEntity(DxfWriteContext* c, void* owner, DwgEntity* entity, int32_t countProgress) {
  if (!c || !entity) return 1;
  if (countProgress) {
    ++c->ProgressCount;
    if (c->ProgressTotal > 0) {
      // The product is formed in 64 bits because the count times 100 would overflow 32 bits from
      // 21,474,837 entities on. The dialog is touched only when the whole percentage changes: with
      // a total of 1000, on each tenth entity.
      const auto shown = static_cast<int32_t>(std::min<int64_t>(int64_t{c->ProgressCount} * 100 / c->ProgressTotal, 100));
      if (shown != c->ProgressShown) {
        c->ProgressShown = shown;
        UpdatePleaseWaitDialog(shown);
      }
    }
  }
  if (!Used(entity)) return 1;
  switch (DwgKindOf(entity)) {
    case kStructIdDwgEntityBlockInsert: WriteDxfInsert(c, static_cast<DwgEntityBlockInsert*>(entity)); break;
    case kStructIdDwgEntityCircle: WriteDxfCircle(c, static_cast<DwgEntityCircle*>(entity)); break;
    case kStructIdDwgEntityArc: WriteDxfArc(c, static_cast<DwgEntityArc*>(entity)); break;
    case kStructIdDwgEntityPoint: WriteDxfPoint(c, static_cast<DwgEntityPoint*>(entity)); break;
    case kStructIdDwgEntityLine: WriteDxfLine(c, static_cast<DwgEntityLine*>(entity)); break;
    case kStructIdDwgEntityPLine: WriteDxfPolylineEntity(c, static_cast<DwgEntityPLine*>(entity)); break;
    case kStructIdDwgEntityText: WriteDxfText(c, static_cast<DwgEntityText*>(entity)); break;
    case kStructIdDwgEntityEllipse: WriteDxfEllipse(c, static_cast<DwgEntityEllipse*>(entity)); break;
    default: {
      // Any other kind writes what its kind's DXF-output entry draws.
      DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(entity);
      EntityHandlerFn output = kind ? kind->DxfOutFunc : nullptr;
      // The kind's handler receives the writer's context and a callback. What it draws through
      // that callback returns to WriteDxfEntity as ordinary entities, so one object may give
      // several or none.
      if (output)
        CallEntityHandler<DxfOutHandlerFn>(output, static_cast<void*>(c), owner, static_cast<void*>(entity),
                                           &WriteDxfExplodedPrimitive);
      else if (countProgress)
        --c->ProgressCount;
      break;
    }
  }
  return 1;
}

int32_t WriteDxfExplodedPrimitive(DoFuncData* context) {
  if (!context) return 1;
  // The callback relies on SinkData being the DxfWriteContext handed to the kind's handler; the
  // cast does not check it.
  auto* c = static_cast<DxfWriteContext*>(context->SinkData);
  void* owner = context->TargetDrawing;
  DwgEntity* entity = ExplodeDwgEntityCopy(context, 0, 0);
  if (!entity) return 1;
  // A primitive without a layer or line type record is not written, but its copy still has to be
  // dropped below.
  if (c && entity->Attribs.Layer && entity->Attribs.LineType) {
    entity->CommandID = kUsedMark;
    WriteDxfEntity(c, owner, entity, 0);
  }
  DropDwgEntity(entity);
  return 1;
}
