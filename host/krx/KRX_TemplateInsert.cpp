/*
 * Lets the user drag the outline of a template page and then builds a host block from the page.
 * The jig draws a polyline round the block's extents and shifts it by the cursor's movement
 * between samples; once a point is accepted, the page's entities are converted one by one, put
 * into a new definition under a free name, and a reference is added to the current space. Objects
 * belong to this code until the database accepts them, after which they are closed rather than
 * deleted.
 */
#include "host/krx/KRX_TemplateInsert.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "dwg/DWG_Drawing.h"
#include "host/krx/KRX_JigFrame.h"
#include "kovex/kvdb.h"

namespace {

constexpr char kSource[] = "HOST\\KRX\\TEMPLATEINSERT";
constexpr int32_t kPromptText = 600;
// Names tried after the block's own: the name followed by 1 .. 999.
constexpr int32_t kMaxNameSuffix = 999;
// Two points closer than this are one point for the host.
constexpr double kPointTolerance = 1e-10;

KvGePoint3d Point3(const sPoint& p) { return {p.x, p.y, p.z}; }

std::u16string TextOf(const sChar* text) {
  const char16_t* chars = sCharPtr(text);
  return chars ? std::u16string(chars) : std::u16string();
}

// The drawing of the current settings comes first, provided kvdbLiveDatabase still answers for it;
// the working database is the fallback.
KvDbDatabase* TargetDatabase() {
  const DrawingSettings* drawing = CurrentDrawingSettingsPtr();
  KvDbDatabase* database = drawing ? kvdbLiveDatabase(drawing->OwnerDatabase) : nullptr;
  return database ? database : kvdbWorkingDatabase();
}

void DebugText(const char16_t* text) { DebugEventLog(kSource, __LINE__, text, nullptr, nullptr, nullptr); }

// The first free name of the table: the name itself, else the name and a
// number up to 999; empty when all are taken.
std::u16string FreeBlockName(const KvDbBlockTable* table, const std::u16string& name) {
  if (!table->has(name)) return name;
  // With "PAGE" and "PAGE1" in the table, the result is "PAGE2".
  for (int32_t suffix = 1; suffix <= kMaxNameSuffix; ++suffix) {
    std::u16string candidate = name;
    for (char c : std::to_string(suffix)) candidate += static_cast<char16_t>(c);
    if (!table->has(candidate)) return candidate;
  }
  return {};
}

}  // namespace

KvCmColor HostColourOfRgb(int32_t rgb) {
  const int32_t pen = GetKovexPenFromRGB(rgb);
  // The pen is turned back into an RGB because the nearest pen may be merely close; a pen outside
  // 1 to 255 is not used either.
  if (pen >= 1 && pen <= 255 && GetRGBFromKovexPen(pen) == rgb) return KvCmColor::fromIndex(static_cast<int16_t>(pen));
  // For example 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
  return KvCmColor::fromRgb(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                            static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

// The caller owns the result and must delete it or hand it to a database. The kind is read from
// the header at the start of the entity, so the pointer must be to a structure that begins with a
// StructHeader.
KvDbEntity* HostEntityOf(const void* internalEntity) {
  if (!internalEntity) return nullptr;
  const int16_t id = static_cast<const StructHeader*>(internalEntity)->StructID;
  KvDbEntity* made = nullptr;
  switch (id) {
    case kStructIdDwgEntityCircle: {
      const auto* circle = static_cast<const DwgEntityCircle*>(internalEntity);
      made = new KvDbCircle(Point3(circle->Center), {0, 0, 1}, circle->Radius);
      break;
    }
    case kStructIdDwgEntityArc: {
      const auto* arc = static_cast<const DwgEntityArc*>(internalEntity);
      made = new KvDbArc(Point3(arc->Center), arc->Radius, arc->StartAngle, arc->EndAngle);
      break;
    }
    case kStructIdDwgEntityPoint:
      made = new KvDbPoint(Point3(static_cast<const DwgEntityPoint*>(internalEntity)->Center));
      break;
    case kStructIdDwgEntityLine: {
      const auto* line = static_cast<const DwgEntityLine*>(internalEntity);
      made = new KvDbLine(Point3(line->StartPt), Point3(line->EndPt));
      break;
    }
    case kStructIdDwgEntityPLine: {
      const auto* pline = static_cast<const DwgEntityPLine*>(internalEntity);
      auto* polyline = new KvDbPolyline();
      uint32_t index = 0;
      // The bulge goes over with its vertex, which keeps arc segments curved; a vertex has just x
      // and y here, so heights are not carried over.
      for (const sPLineVertex* v = pline->PLine.FirstVertex; v; v = v->Next)
        polyline->addVertexAt(index++, {v->x, v->y}, v->Bulge);
      polyline->setClosed(pline->PLine.Closed != 0);
      made = polyline;
      break;
    }
    case kStructIdDwgEntityText: {
      const auto* text = static_cast<const DwgEntityText*>(internalEntity);
      const std::u16string string = TextOf(text->Text);
      // Tested before the host text is created, so nothing has to be freed on this way out.
      if (string.empty()) return nullptr;
      auto* host = new KvDbText();
      host->setPosition(Point3(text->InsertPoint));
      host->setTextString(string);
      host->setHeight(text->Height);
      host->setRotation(text->Angle);
      host->setWidthFactor(text->WidthFactor);
      made = host;
      break;
    }
    // Left out silently, unlike the kinds below, which also write a debug text.
    case kStructIdDwgEntityEllipse:
      return nullptr;
    case kStructIdDwgEntityDrawing:
    case kStructIdDwgEntityBlock:
    case kStructIdDwgLayer:
    case kStructIdDwgLineType:
    case kStructIdDwgEntityFont:
    case kStructIdDwgEntityView:
    case kStructIdDwgEntityViewInsert:
    case kStructIdDwgEntityBlockInsert:
    case kStructIdDwgEntityProxy:
    case kStructIdDwgEntityHatch:
    case kStructIdDwgEntitySweptonPath:
      DebugText(u"************************ INVALID OBJECT BEING INSERTED");
      return nullptr;
    default:
      DebugText(u"************************ UNKNONW OBJECT BEING INSERTED");
      return nullptr;
  }
  // The cases that make no entity have returned by now, so `made` is set.
  made->setColor(HostColourOfRgb(static_cast<const DwgEntity*>(internalEntity)->Attribs.RGB));
  return made;
}

swpaTemplateInsertJig::~swpaTemplateInsertJig() { DropPreview(); }

// The pointer is nulled because Prepare, Acquire and the destructor each call this, often with the
// preview already gone.
void swpaTemplateInsertJig::DropPreview() {
  delete Preview;
  Preview = nullptr;
}

KvDbEntity* swpaTemplateInsertJig::entity() const { return Preview; }

KvEdJig::DragStatus swpaTemplateInsertJig::sampler() {
  setSpecialCursorType(Cursor);
  setUserInputControls(Controls);
  KvGePoint3d point;
  DragStatus status = acquirePoint(point);
  if (status == kNormal) {
    // A pending redraw request makes an unmoved cursor count as a new point, so the preview is
    // drawn again.
    const bool redraw = Settings && Settings->RedrawRequest != 0;
    if (!redraw && std::fabs(point.x - Current.x) <= kPointTolerance &&
        std::fabs(point.y - Current.y) <= kPointTolerance && std::fabs(point.z - Current.z) <= kPointTolerance)
      status = kNoChange;
    else
      Current = point;
  }
  // Cleared whatever the status, so one request forces at most one sample.
  if (Settings) Settings->RedrawRequest = 0;
  return status;
}

bool swpaTemplateInsertJig::update() {
  // The preview is moved by the step since the last update, not to an absolute place: from Last
  // (10, 0) to Current (13, 4) it shifts by (3, 4). Height is left out of the shift, though
  // Current keeps its z for the insertion point.
  if (Preview) Preview->transformBy(KvGeMatrix3d::translation({Current.x - Last.x, Current.y - Last.y, 0}));
  // Without this the next update would apply the same step again.
  Last = Current;
  return true;
}

bool swpaTemplateInsertJig::Prepare(DwgEntityBlock* block) {
  DropPreview();
  if (!block) return false;
  // Both points start at the block's origin, where the outline is drawn, so the first step carries
  // that origin to the cursor.
  Current = Last = Point3(block->OriginPoint);
  Cursor = 0;
  Controls = 138;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  CalcBlockExtents(block, &minX, &minY, &maxX, &maxY);
  const double ox = block->OriginPoint.x, oy = block->OriginPoint.y;
  Preview = new KvDbPolyline();
  // The first five points close the rectangle; the last two run from the lower left corner to the
  // origin and on to the lower right corner, which shows where the insertion point lies relative
  // to the page.
  const KvGePoint2d corners[] = {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY},
                                 {minX, minY}, {ox, oy},     {maxX, minY}};
  uint32_t index = 0;
  for (const KvGePoint2d& corner : corners) Preview->addVertexAt(index++, corner);
  return true;
}

int32_t swpaTemplateInsertJig::Acquire(DwgEntityBlock* block, sPoint* insertPoint) {
  // A missing block gives 0, the same answer as a cancelled drag.
  if (!Prepare(block)) return 0;
  char16_t prompt[kJigTextChars] = {};
  char16_t keywords[kJigTextChars] = {};
  int32_t option = 1;
  StartJigPrompt(kPromptText, &option, keywords, prompt);
  setDispPrompt(prompt);
  setKeywordList(keywords);
  setSpecialCursorType(Cursor);
  setUserInputControls(Controls);
  const DragStatus status = drag();
  int32_t result = 0;
  if (status == kNormal) {
    // The caller's point is written for an accepted drag alone; otherwise it keeps its value.
    if (insertPoint) *insertPoint = {Current.x, Current.y, Current.z};
    result = 1;
  }
  DropPreview();
  return result;
}

int32_t _impInsertTemplateDwgBlockIntoDrawing(DwgEntityBlock* block, int32_t*) {
  if (!block) return 0;
  sPoint at{};
  {
    // The inner scope destroys the jig before the drawing is opened for writing.
    swpaTemplateInsertJig jig;
    const int32_t acquired = jig.Acquire(block, &at);
    if (acquired != 1) return acquired;
  }
  KvDbDatabase* database = TargetDatabase();
  KvDbBlockTable* table = nullptr;
  // The table stays open for writing from the name search to the add, so each return in between
  // has to close it.
  if (!database || database->getBlockTable(table, Kv::kForWrite) != Kv::eOk) return -1;
  const std::u16string name = FreeBlockName(table, TextOf(block->BlockName));
  if (name.empty()) {
    table->close();
    return -1;
  }
  // The entities are converted before the definition is made, so that an
  // entity the host cannot take leaves nothing behind but its debug text.
  std::vector<std::unique_ptr<KvDbEntity>> entities;
  // Entities without a host counterpart come back null and are skipped; the page is inserted
  // without them.
  for (void* item = block->Entities.Head; item; item = HeaderOf(item)->Next)
    if (KvDbEntity* entity = HostEntityOf(item)) entities.emplace_back(entity);
  auto* definition = new KvDbBlockTableRecord();
  definition->setName(name);
  // The same origin the drag started from, so the page lands where its outline was released.
  definition->setOrigin(Point3(block->OriginPoint));
  KvDbObjectId definitionId;
  if (table->add(definitionId, definition) != Kv::eOk) {
    // Refused: the definition never became the table's.
    delete definition;
    table->close();
    return -1;
  }
  for (auto& entity : entities) {
    // The database defaults, but the entity's own colour.
    const KvCmColor colour = entity->color();
    entity->setDatabaseDefaults(database);
    entity->setColor(colour);
    KvDbObjectId id;
    // Ownership passes on success alone: an accepted entity is released and closed, a refused one
    // stays with its unique_ptr and is deleted at the end, and the remaining entities still go in.
    if (definition->appendKvDbEntity(id, entity.get()) == Kv::eOk) entity.release()->close();
  }
  definition->close();
  table->close();

  KvDbBlockTableRecord* space = nullptr;
  // The definition is already in the table, so a -1 from here on leaves it there without a
  // reference.
  if (kvdbOpenObject(space, database->currentSpaceId(), Kv::kForWrite) != Kv::eOk) return -1;
  auto* reference = new KvDbBlockReference(Point3(at), definitionId);
  KvDbObjectId referenceId;
  if (space->appendKvDbEntity(referenceId, reference) != Kv::eOk) {
    // A refused reference still belongs to this code, so it is deleted, not closed.
    delete reference;
    space->close();
    return -1;
  }
  reference->close();
  space->close();
  return 1;
}
