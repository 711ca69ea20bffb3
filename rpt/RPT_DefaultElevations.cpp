// The built-in default elevation tables and their lookup.
#include "rpt/RPT_DefaultElevations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "platform/binaryfile.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// The generated rows, then the end rows. The library the drawings come from
// is not part of this system, so the generated files hold no rows yet: every
// unit without elevation groups then gets its chassis line.
const DefaultElevationRow RPT_defelv[] = {
#include "rpt/RPT_defelv.h"
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
const DefaultElevationVertex RPT_defelvvx[] = {
#include "rpt/RPT_defelvvx.h"
    {0, 0, 0, 0},
};

constexpr DefaultElevationTables kBuiltIn{RPT_defelv, RPT_defelvvx};
const DefaultElevationTables* g_installed = nullptr;  // tests install their own drawings

}  // namespace

const DefaultElevationTables& CurrentDefaultElevations() { return g_installed ? *g_installed : kBuiltIn; }

const DefaultElevationTables* UseDefaultElevations(const DefaultElevationTables* tables) {
  const DefaultElevationTables* previous = g_installed;
  g_installed = tables;
  return previous;
}

const DefaultElevationRow* FindDefaultElevation(const DefaultElevationTables& tables, int32_t elevationID) {
  if (elevationID == 0 || !tables.Shapes) return nullptr;
  for (const DefaultElevationRow* r = tables.Shapes; r->ElevationID != 0; ++r)
    if (r->ElevationID == elevationID) return r;
  return nullptr;
}

const DefaultElevationVertex* FindDefaultElevationVertices(const DefaultElevationTables& tables, int32_t shapeID) {
  if (shapeID == 0 || !tables.Vertices) return nullptr;
  for (const DefaultElevationVertex* v = tables.Vertices; v->ShapeID != 0 || v->X != 0 || v->Y != 0 || v->Z != 0;
       ++v)
    if (v->ShapeID == shapeID) return v;
  return nullptr;
}

// ---------------------------------------------------------------- writer

namespace {

constexpr char kGeneratedBanner[] = "//Auto Generated file Do Not Edit\n";
constexpr char16_t kBodiesSkipped[] =
    u"Some profile outlines contained SH_TYPE_TractorUnitBody, SH_TYPE_TramBody or SH_TYPE_AircraftBody these were "
    u"skipped";
constexpr int32_t kElevationGroup = -4;

const char* TypeName(int32_t type) {
  switch (type) {
    case SH_TYPE_CutlineLower: return "CutlineLower";
    case SH_TYPE_CutlineUpper: return "CutlineUpper";
    case SH_TYPE_CutlineRear: return "CutlineRear";
    case SH_TYPE_CutlineMiddle: return "CutlineMiddle";
    case SH_TYPE_CutlineFront: return "CutlineFront";
    case SH_TYPE_ArcSegment: return "ArcSegment";
    case SH_TYPE_Arc: return "Arc";
    case SH_TYPE_Circle: return "Circle";
    case SH_TYPE_Polyline: return "Polyline";
    case SH_TYPE_Rectangle: return "Rectangle";
    default: return nullptr;
  }
}

void AppendShapeRow(std::string& out, const char* name, const std::array<long, 11>& v) {
  char row[256];
  std::snprintf(row, sizeof row,
                "{ %10li, SH_TYPE_%-14s, %10li, %10li, %10li, %10li, %10li, %10li, %10li, %10li, %10li, %10li, },\n",
                v[0], name, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  out += row;
}

void AppendVertexRow(std::string& out, long id, long x, long y, long z) {
  char row[96];
  std::snprintf(row, sizeof row, "{ %10li, %10li, %10li, %10li },\n", id, x, y, z);
  out += row;
}

// One output file: a temporary file beside the target, renamed over it
// only once everything was written.
struct PendingFile {
  std::u16string Target;
  std::u16string Temporary;
  std::string Text = kGeneratedBanner;
  bool Create(const std::u16string& folder, const char16_t* name) {
    Target = folder;
    if (!Target.empty() && Target.back() != u'/' && Target.back() != u'\\') Target += u'/';
    Target += name;
    Temporary = platform::CreateTemporaryFileBeside(Target);
    return !Temporary.empty();
  }
  bool Write() const {
    platform::BinaryFile file = platform::BinaryFile::CreateForWriting(Temporary);
    if (!file.IsOpen()) return false;
    const bool written = file.Write(Text.data(), static_cast<int64_t>(Text.size()));
    return file.Close() && written;
  }
  void Discard() const {
    if (!Temporary.empty()) platform::DeleteFile(Temporary);
  }
};

long Truncated(double v) { return static_cast<long>(std::trunc(v)); }

// The shapes of one unit's elevation groups into the two texts; the count
// of body shapes that cannot be written.
int32_t WriteUnitShapes(LibraryFileDetails* library, ObjectMapEntry* unitEntry, int32_t typeID, std::string& shapes,
                        std::string& vertices) {
  int32_t skipped = 0;
  const sPoint zero{0, 0, 0};
  for (ObjectMapEntry* g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); g;
       g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, g)) {
    const auto* group = MappedRecordAs<const ShapeGroup>(library, g, kStructIdShapeGroup);
    if (g->ObjectStatus != -1 || !group || group->General.TypeID != kElevationGroup) continue;
    for (ObjectMapEntry* e = GetNextOrderedChild(library, g, 1, kStructIdShape, nullptr); e;
         e = GetNextOrderedChild(library, g, 1, kStructIdShape, e)) {
      const auto* shape = MappedRecordAs<const Shape>(library, e, kStructIdShape);
      if (e->ObjectStatus != -1 || !shape) continue;
      const int32_t type = shape->General.TypeID;
      if (type == -59 || type == -55 || type == -46) {
        ++skipped;
        continue;
      }
      const char* name = TypeName(type);
      if (!name) continue;
      sPoint p{0, 0, 0};
      CalcOffsetFromSpineDatum(library, unitEntry->General.ID, e, &p, 1, &zero);
      const long id = e->General.ID;
      long count = 0;
      if (type == SH_TYPE_Polyline) {
        // The shape's own vertex lists, as many points as it holds.
        const int32_t wanted = std::max<int32_t>(shape->PointCount, 0);
        int32_t lists = 0;
        for (const VertexList* list = shape->FirstVertexList; list && count < wanted && lists < wanted;
             list = list->NextInShape, ++lists) {
          for (int32_t i = 0; i < 1 + std::max<int32_t>(list->FurtherPoints, 0) && count < wanted; ++i, ++count) {
            const VertexPoint& v = PointsOf(list)[i];
            AppendVertexRow(vertices, id, v.x, v.y, v.z);
          }
        }
        if (count == 0) continue;
      }
      AppendShapeRow(shapes, name,
                     {typeID, id, Truncated(p.x), Truncated(p.y), Truncated(p.z), count, shape->Dim1, shape->Dim2,
                      shape->Dim3, shape->Dim4, shape->Dim5});
      if (type == SH_TYPE_Polyline) vertices += "\n";
    }
  }
  return skipped;
}

}  // namespace

int32_t WriteDefaultElevationHeaderFiles(LibraryFileDetails* library, const char16_t* folder) {
  if (!library || !folder) return -1;
  PendingFile files[2];
  if (!files[0].Create(folder, kDefaultElevationShapeFile) || !files[1].Create(folder, kDefaultElevationVertexFile)) {
    for (const PendingFile& f : files) f.Discard();
    return -1;
  }
  HourGlassCursorOn();
  int32_t n = 0;
  for (void* e = library->ObjectMap.Head; e; e = HeaderOf(e)->Next) ++n;
  ShowPleaseWaitDialog(nullptr, u"Please Wait", u"Creating Files", n, 1);
  RemoveObjectMapCaches(library);
  ValidateObjectMap(library);
  // Units of a type that more than one unit has are left out.
  std::map<int32_t, int32_t> unitsOfType;
  for (void* e = library->ObjectMap.Head; e; e = HeaderOf(e)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(e);
    if (entry->ObjectStructID != kStructIdUnit) continue;
    if (const auto* unit = MappedRecordAs<const Unit>(library, entry, kStructIdUnit)) ++unitsOfType[unit->General.TypeID];
  }
  int32_t skipped = 0;
  int32_t position = 0;
  for (void* e = library->ObjectMap.Head; e && IsPleaseWaitDialogCancelling() != 1; e = HeaderOf(e)->Next) {
    ++position;
    auto* entry = static_cast<ObjectMapEntry*>(e);
    if (entry->ObjectStructID != kStructIdUnit) continue;
    const auto* unit = MappedRecordAs<const Unit>(library, entry, kStructIdUnit);
    if (!unit || unit->General.TypeID >= -1) continue;
    UpdatePleaseWaitDialog(position);
    if (unitsOfType[unit->General.TypeID] > 1) continue;
    skipped += WriteUnitShapes(library, entry, unit->General.TypeID, files[0].Text, files[1].Text);
  }
  // Also after a cancel: what was written so far is kept.
  bool ok = files[0].Write() && files[1].Write();
  ok = ok && platform::ReplaceFile(files[0].Temporary, files[0].Target);
  ok = ok && platform::ReplaceFile(files[1].Temporary, files[1].Target);
  for (const PendingFile& f : files) f.Discard();
  KillPleaseWaitDialog();
  HourGlassCursorOff();
  if (skipped > 0) MessageBoxWithText(nullptr, kBodiesSkipped, nullptr, platform::MB_OK, platform::IDOK);
  return ok ? 1 : -1;
}
