/*
 * Converts host database entities into internal records and appends them to a doubly linked list
 * that the caller holds through a first and a last pointer. Blocks, model space and drawing files
 * all go through ExtractBlock, which opens the entities one at a time and hands each to
 * ExtractDataFromEntity; NewItem then allocates the record and links it at the tail. The int32_t
 * `_imp` functions return 1 even when nothing was read, so a caller judges by the list. A file
 * handle must be opened first, used for any number of extractions and then closed.
 * _impReadDrawingFile runs that whole sequence itself and moves the records into a new drawing's
 * world view.
 */
#include "host/krx/KRX_Extract.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DrawingSettings.h"
#include "ExtractedData.h"
#include "dwg/DWG_Drawing.h"
#include "kovex/kvdb.h"

namespace {

constexpr char kSource[] = "HOST\\KRX\\EXTRACT";
// A multi-line text has a line for each this many text heights.
constexpr double kLineSpacing = 1.4;
// In millimetres; ExtractSpline multiplies it by `oneMmInDU` to get the step in drawing units.
constexpr double kSplineStepMm = 15.0;
// The parameter steps a spline is measured along when it is sampled.
constexpr int32_t kSplineMeasureSteps = 4096;

// Holds the addresses of the caller's two pointers, so an append is seen by the caller at once.
// Both pointers must be null for an empty list or describe an existing one, which is then
// extended: NewItem decides by *Last alone whether the list is empty.
struct ItemList {
  void** First;
  void** Last;
};

// Allocates a record and links it at the tail before the caller has filled it in. When memory runs
// out it returns null and leaves the list as it was, so callers test the result before writing to
// it.
template <typename T>
T* NewItem(int16_t structId, const ItemList& list) {
  auto* item = static_cast<T*>(AllocateMemory(structId, sizeof(T), kSource, __LINE__));
  if (!item) return nullptr;
  item->Drawing = nullptr;
  item->Owner = nullptr;
  // Decided at compile time, so record types without Attribs can use this template too.
  if constexpr (std::is_base_of_v<DwgEntity, T>) {
    item->Attribs.ColourMode = kDwgModeByLayer;
    item->Attribs.LineTypeMode = kDwgModeByLayer;
    item->Attribs.LineWeightMode = kDwgModeByLayer;
    item->Attribs.LineTypeScale = 1.0f;
  }
  // The links live in the header, not in the record. The old tail is read for Previous and Next
  // before *Last moves on to the new item.
  StructHeader* header = HeaderOf(item);
  header->Owner = nullptr;
  header->Next = nullptr;
  header->Previous = *list.Last;
  if (*list.Last)
    HeaderOf(*list.Last)->Next = item;
  else
    *list.First = item;
  *list.Last = item;
  return item;
}

sPoint Point(const KvGePoint3d& p) { return {p.x, p.y, p.z}; }

// A text of 250 characters passes whole, while one of 251 is cut to 249: the limit tested and the
// length kept are different constants.
std::u16string Cut(std::u16string text) {
  if (text.size() > kExtractedTextCutFrom) text.resize(kExtractedTextChars);
  return text;
}

void SetText(DwgEntityText* record, const std::u16string& text, const KvGePoint3d& at, double height,
             double rotation) {
  if (!text.empty()) CopyTosChar(kSource, __LINE__, &record->Text, text.c_str());
  record->InsertPoint = Point(at);
  record->Height = height;
  record->Angle = rotation;
  record->WidthFactor = 1.0;
}

// The record is in the list before its first vertex is added. A spline whose ends cannot be read
// therefore leaves a polyline without points behind, and code that walks the list must accept
// that.
DwgEntityPLine* NewPolyline(const ItemList& list) {
  auto* record = NewItem<DwgEntityPLine>(kStructIdDwgEntityPLine, list);
  if (record) record->PLine.Zap();
  return record;
}

// A bulge that is infinite or not a number becomes 0, a straight segment, so it cannot spread into
// later geometry.
void Add(DwgEntityPLine* record, const KvGePoint3d& p, double bulge = 0.0) {
  const sPoint point = Point(p);
  sPLine::Add(&record->PLine, &point, std::isfinite(bulge) ? bulge : 0.0);
}

// Approximates the spline by straight segments between its start, points at equal steps of length,
// and its end. With one unit to the millimetre, a spline 50 long gets points at 0, 15, 30 and 45
// and then its end, five in all.
void ExtractSpline(const KvDbSpline& spline, const ItemList& list, double oneMmInDU) {
  // A closed periodic spline is read only when it lies in a plane.
  if (spline.isClosed() && spline.isPeriodic() && !spline.isPlanar()) return;
  DwgEntityPLine* record = NewPolyline(list);
  if (!record) return;
  KvGePoint3d start, end;
  double startParam = 0, endParam = 0;
  if (spline.getStartPoint(start) != Kv::eOk || spline.getEndPoint(end) != Kv::eOk) return;
  Add(record, start);
  const double step = kSplineStepMm * (oneMmInDU != 0 ? oneMmInDU : 1.0);
  // The spline is measured once, along a fixed number of parameter steps,
  // and the points every step of length are taken on that measure: asking
  // the host for each point by its length measures the spline again for
  // every point, which a spline of many control points cannot afford.
  if (step > 0 && std::isfinite(step) && spline.getStartParam(startParam) == Kv::eOk &&
      spline.getEndParam(endParam) == Kv::eOk && std::isfinite(startParam) && std::isfinite(endParam)) {
    // `lengths[i]` is the length of the chords from the start up to `samples[i]`. The two vectors
    // grow together, so one index serves both.
    std::vector<KvGePoint3d> samples{start};
    std::vector<double> lengths{0.0};
    for (int32_t i = 1; i <= kSplineMeasureSteps; ++i) {
      KvGePoint3d p;
      // A failing point ends the measuring, not the extraction: the steps then cover the part
      // measured so far, and the end point is still added.
      if (spline.getPointAtParam(startParam + (endParam - startParam) * i / kSplineMeasureSteps, p) != Kv::eOk) break;
      lengths.push_back(lengths.back() + p.distanceTo(samples.back()));
      samples.push_back(p);
    }
    const double total = lengths.back();
    // Stays outside the loop because the distances only grow, so the search resumes where the last
    // step stopped and the samples are walked once in all.
    size_t at = 0;
    // The count is capped at 500 points: with steps of 15, the points reach a length of 7500 and
    // one last segment runs from there straight to the end.
    for (int32_t k = 1; k <= kExtractedSplinePoints && std::isfinite(total); ++k) {
      const double d = k * step;
      // A step that falls on the end adds no point of its own.
      if (!(d < total * (1 - 1e-9))) break;
      while (at + 1 < lengths.size() && lengths[at + 1] < d) ++at;
      if (at + 1 >= lengths.size()) break;
      const double span = lengths[at + 1] - lengths[at];
      // The share of the way from sample `at` to the next one. With lengths 14 and 16 around d =
      // 15 it is 0.5, the middle of that chord.
      const double f = span > 0 ? (d - lengths[at]) / span : 0;
      const KvGePoint3d& a = samples[at];
      const KvGePoint3d& b = samples[at + 1];
      Add(record, KvGePoint3d{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f});
    }
  }
  Add(record, end);
}

// An empty text returns before NewItem, so unlike an empty single-line text it leaves no record in
// the list.
void ExtractMText(const KvDbMText& text, const ItemList& list) {
  const std::u16string& contents = text.contents();
  if (contents.empty()) return;
  const int32_t lines = MTextLineCount(contents, text.textHeight(), text.actualHeight());
  auto* record = NewItem<DwgEntityText>(kStructIdDwgEntityText, list);
  if (!record) return;
  SetText(record, MTextRecordText(contents, lines), text.location(), text.textHeight(), text.rotation());
}

}  // namespace

// Searches outwards from `ideal` in both directions, one character a turn, looking right first. In
// "ab c ef" with `ideal` 3 the blanks at 2 and 4 are equally near, and 4 is returned. A result of
// 0 can also mean that no blank was found, so the caller has to check the character there.
size_t FindClosestSpace(const std::u16string& text, size_t ideal) {
  const size_t end = text.size();
  size_t right = std::min(ideal, end), left = std::min(ideal, end);
  while (true) {
    if (right < end) {
      if (text[right] == u' ') return right;
      ++right;
    }
    if (left > 0) {
      if (left < end && text[left] == u' ') return left;
      --left;
    }
    if (right >= end && left == 0) return 0;
  }
}

int32_t MTextLineCount(const std::u16string& contents, double textHeight, double actualHeight) {
  if (!(textHeight > 0) || !std::isfinite(textHeight)) return 1;
  // For a text height of 2.5 and an actual height of 12 this is 12 / 2.5 / 1.4 = 3.43, so three
  // lines, or two when the contents hold a single blank.
  const double lines = actualHeight / textHeight / kLineSpacing;
  if (!std::isfinite(lines) || lines <= 1) return 1;
  size_t blanks = 0;
  for (char16_t c : contents) blanks += c == u' ';
  // Never more lines than the blanks can break into.
  return static_cast<int32_t>(std::floor(std::min(lines, static_cast<double>(blanks) + 1)));
}

// The cut comes before the breaking, and each break turns one blank into two characters. The
// broken text can therefore be longer than the cut one, by one character for each break.
std::u16string MTextRecordText(const std::u16string& contents, int32_t lines) {
  if (lines <= 1) return Cut(contents);
  return BreakIntoLines(Cut(contents.substr(0, kExtractedMTextChars)), lines);
}

std::u16string BreakIntoLines(std::u16string text, int32_t lines) {
  if (lines < 2 || text.empty()) return text;
  const size_t perLine = text.size() / static_cast<size_t>(lines);
  // Runs from the last break to the first, because each replacement lengthens the text and shifts
  // what follows it; the targets still to come lie at smaller offsets. Twenty characters in three
  // lines give shares of 6 and targets 12, then 6.
  for (int32_t k = lines - 1; k >= 1; --k) {
    const size_t at = FindClosestSpace(text, static_cast<size_t>(k) * perLine);
    // The line count came from the blanks of the whole contents, and the cut may have removed
    // some. When no blank is left, the search gives 0 and this test keeps an ordinary first
    // character from being overwritten.
    if (at < text.size() && text[at] == u' ') text.replace(at, 1, u"\r\n");
  }
  return text;
}

// Tries the entity types in turn, and the first cast that succeeds decides the record. Lines,
// splines, points and the three polyline kinds all become DwgEntityPLine; texts, circles and arcs
// have records of their own. `missed` may be null when the caller needs no count.
int32_t ExtractDataFromEntity(const KvDbEntity* entity, int32_t* missed, void** first, void** last,
                              double oneMmInDU) {
  if (!entity || !first || !last) return 1;
  const ItemList list{first, last};
  // A block reference gives no record and does not count in `missed`; the contents of its block
  // are not followed.
  if (KvDbBlockReference::cast(entity)) return 1;
  if (const KvDbText* text = KvDbText::cast(entity)) {
    auto* record = NewItem<DwgEntityText>(kStructIdDwgEntityText, list);
    // An empty text leaves the record as it was made: no text, nor its place.
    if (record && !text->textString().empty())
      SetText(record, Cut(text->textString()), text->position(), text->height(), text->rotation());
    else if (record)
      record->WidthFactor = 1.0;
  } else if (const KvDbMText* mtext = KvDbMText::cast(entity)) {
    ExtractMText(*mtext, list);
  } else if (const KvDbLine* line = KvDbLine::cast(entity)) {
    if (DwgEntityPLine* record = NewPolyline(list)) {
      Add(record, line->startPoint());
      Add(record, line->endPoint());
    }
  } else if (const KvDbSpline* spline = KvDbSpline::cast(entity)) {
    ExtractSpline(*spline, list, oneMmInDU);
  } else if (const KvDbPolyline* polyline = KvDbPolyline::cast(entity)) {
    if (DwgEntityPLine* record = NewPolyline(list)) {
      for (uint32_t i = 0; i < polyline->numVerts(); ++i) {
        KvGePoint3d p;
        double bulge = 0;
        if (polyline->getPointAt(i, p) != Kv::eOk) continue;
        polyline->getBulgeAt(i, bulge);
        // In the world, seen from above: a normal pointing down turns the
        // arcs the other way.
        Add(record, p, polyline->normal().z < 0 ? -bulge : bulge);
      }
      record->PLine.Closed = polyline->isClosed() && polyline->numVerts() > 0 ? 1 : 0;
    }
  } else if (const KvDb2dPolyline* polyline2d = KvDb2dPolyline::cast(entity)) {
    if (DwgEntityPLine* record = NewPolyline(list)) {
      // The vertices on the curve, in the world.
      std::vector<KvGePoint3d> points;
      std::vector<double> bulges;
      polyline2d->curvePoints(points, bulges);
      // Where there are fewer bulges than points, the remaining segments are straight.
      for (size_t i = 0; i < points.size(); ++i) Add(record, points[i], i < bulges.size() ? bulges[i] : 0);
      record->PLine.Closed = polyline2d->isClosed() && !points.empty() ? 1 : 0;
    }
  } else if (const KvDb3dPolyline* polyline3d = KvDb3dPolyline::cast(entity)) {
    if (DwgEntityPLine* record = NewPolyline(list)) {
      int32_t count = 0;
      for (const KvDbObjectId& id : polyline3d->vertexIds()) {
        KvDb3dPolylineVertex* vertex = nullptr;
        if (kvdbOpenObject(vertex, id, Kv::kForRead) != Kv::eOk) continue;
        Add(record, vertex->position());
        ++count;
        vertex->close();
      }
      // Tests the vertices actually read, so a polyline none of whose vertices could be opened is
      // not marked closed.
      record->PLine.Closed = polyline3d->isClosed() && count > 0 ? 1 : 0;
    }
  } else if (const KvDbCircle* circle = KvDbCircle::cast(entity)) {
    if (auto* record = NewItem<DwgEntityCircle>(kStructIdDwgEntityCircle, list)) {
      record->Center = Point(circle->center());
      record->Radius = circle->radius();
    }
  } else if (const KvDbPoint* point = KvDbPoint::cast(entity)) {
    if (DwgEntityPLine* record = NewPolyline(list)) Add(record, point->position());
  } else if (const KvDbArc* arc = KvDbArc::cast(entity)) {
    if (auto* record = NewItem<DwgEntityArc>(kStructIdDwgEntityArc, list)) {
      record->Center = Point(arc->center());
      record->Radius = arc->radius();
      // Angles in the world, seen from above: an arc whose normal points
      // down runs the other way, from the mirror of its end.
      const bool down = arc->normal().z < 0;
      // Seen from the other side, an angle a becomes pi - a and the direction reverses, so start
      // and end also change places. An arc from 0 to 90 degrees with its normal down becomes one
      // from 90 to 180. The results are not brought into one turn: 0 to 270 gives -90 to 180.
      record->StartAngle = down ? std::numbers::pi - arc->endAngle() : arc->startAngle();
      record->EndAngle = down ? std::numbers::pi - arc->startAngle() : arc->endAngle();
    }
  } else if (missed) {
    ++*missed;
  }
  return 1;
}

namespace {

// Null for a null drawing; BlockNamed and ExtractBlock accept a null database and then find
// nothing.
KvDbDatabase* DatabaseOf(const DrawingSettings* drawing) {
  return drawing ? kvdbLiveDatabase(drawing->OwnerDatabase) : nullptr;
}

// Every entity of a block of the database, filtered to a layer when one is
// given.
void ExtractBlock(KvDbDatabase* database, const KvDbObjectId& blockId, const KvDbObjectId* layer, int32_t* missed,
                  void** first, void** last, double oneMmInDU) {
  KvDbBlockTableRecord* block = nullptr;
  if (!database || kvdbOpenObject(block, blockId, Kv::kForRead) != Kv::eOk) return;
  // The ids are copied so that the block can be closed before its entities are opened. Each entity
  // is closed in turn before the next, and one that cannot be opened is skipped without counting
  // in `missed`.
  const std::vector<KvDbObjectId> ids = block->entityIds();
  block->close();
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    // Entities on other layers are passed over before conversion, so they do not count in `missed`
    // either.
    if (!layer || entity->layerId() == *layer) ExtractDataFromEntity(entity, missed, first, last, oneMmInDU);
    entity->close();
  }
}

KvDbObjectId BlockNamed(KvDbDatabase* database, const std::u16string& name) {
  KvDbObjectId id;
  KvDbBlockTable* table = nullptr;
  if (!database || database->getBlockTable(table, Kv::kForRead) != Kv::eOk) return id;
  // A failed look-up resets the id, so callers can rely on isNull() alone to tell that the block
  // was not found.
  if (table->getAt(name, id) != Kv::eOk) id = KvDbObjectId{};
  table->close();
  return id;
}

KvDbDatabase* FileDatabase(void* drawingFile) { return kvdbLiveDatabase(drawingFile); }

// The layers of a database in table order: names and ids.
std::vector<std::pair<std::u16string, KvDbObjectId>> Layers(KvDbDatabase* database) {
  std::vector<std::pair<std::u16string, KvDbObjectId>> layers;
  KvDbLayerTable* table = nullptr;
  if (!database || database->getLayerTable(table, Kv::kForRead) != Kv::eOk) return layers;
  const std::vector<std::u16string> names = table->names();
  const std::vector<KvDbObjectId> ids = table->recordIds();
  table->close();
  for (size_t i = 0; i < names.size() && i < ids.size(); ++i) layers.emplace_back(names[i], ids[i]);
  return layers;
}

// Frees the memory a record owns, then the record itself. A new record type that owns memory needs
// a case here, or that memory is lost; types without one are released as a single piece.
void ReleaseItem(void* item) {
  switch (HeaderOf(item)->StructID) {
    case kStructIdDwgEntityPLine: sPLine::Drop(&static_cast<DwgEntityPLine*>(item)->PLine); break;
    case kStructIdDwgEntityText: {
      auto* text = static_cast<DwgEntityText*>(item);
      if (text->Text) ReleaseMemory(text->Text, kSource, __LINE__);
      break;
    }
    case kStructIdExtractedData: {
      auto* data = static_cast<ExtractedData*>(item);
      if (data->Text) ReleaseMemory(data->Text, kSource, __LINE__);
      break;
    }
    case kStructIdDwgLayer: {
      auto* layer = static_cast<DwgLayer*>(item);
      if (layer->LayerName) ReleaseMemory(layer->LayerName, kSource, __LINE__);
      break;
    }
    default: break;
  }
  ReleaseMemory(item, kSource, __LINE__);
}

}  // namespace

int32_t _impExtractDataFromBlock(DrawingSettings* drawing, const char16_t* blockName, void** first, void** last,
                                 double oneMmInDU) {
  if (!first || !last || !blockName) return 1;
  KvDbDatabase* database = DatabaseOf(drawing);
  const KvDbObjectId block = BlockNamed(database, blockName);
  // No count of missed entities is kept on this path, and an unknown block name leaves the list
  // unchanged.
  if (!block.isNull()) ExtractBlock(database, block, nullptr, nullptr, first, last, oneMmInDU);
  return 1;
}

int32_t _impExtractDataFromDrawing(DrawingSettings* drawing, void** first, void** last, double oneMmInDU) {
  return _impExtractDataFromBlock(drawing, u"*Model_Space", first, last, oneMmInDU);
}

int32_t _impReleaseExtractedData(void** first, void** last) {
  if (!first) return 1;
  for (void* item = *first; item;) {
    // Must be read before ReleaseItem, which frees the record that the link belongs to.
    void* next = HeaderOf(item)->Next;
    ReleaseItem(item);
    item = next;
  }
  *first = nullptr;
  if (last) *last = nullptr;
  return 1;
}

void* _impOpenDrawingFileForDataExtraction(const char16_t* fileName) {
  if (!fileName) return nullptr;
  // The unique_ptr deletes the database when the file cannot be read. On success ownership passes
  // to the caller, who gives it back through _impCloseDrawingFileAfterDataExtraction.
  auto database = std::make_unique<KvDbDatabase>(false, true);
  if (database->readDwgFile(fileName) != Kv::eOk) return nullptr;
  return database.release();
}

int32_t _impCloseDrawingFileAfterDataExtraction(void* drawingFile) {
  delete FileDatabase(drawingFile);
  return 1;
}

int32_t _impExtractDataFromDrawingFile(void* drawingFile, const char16_t* layerName, int32_t* missed, void** first,
                                       void** last, double oneMmInDU) {
  KvDbDatabase* database = FileDatabase(drawingFile);
  if (!database || !first || !last) return 1;
  // A null id stands for no filter. That is why a named layer that is not found has to return
  // below: going on with a null id would extract every layer.
  KvDbObjectId layer;
  if (layerName && *layerName) {
    // The host's own look-up: a layer's name is matched as the host matches
    // it, regardless of case.
    KvDbLayerTable* table = nullptr;
    if (database->getLayerTable(table, Kv::kForRead) != Kv::eOk) return 1;
    if (table->getAt(layerName, layer) != Kv::eOk) layer = KvDbObjectId{};
    table->close();
    if (layer.isNull()) return 1;
  }
  ExtractBlock(database, database->modelSpaceId(), layer.isNull() ? nullptr : &layer, missed, first, last,
               oneMmInDU);
  return 1;
}

int32_t _impExtractLayersFromDrawingFile(void* drawingFile, void** first, void** last) {
  KvDbDatabase* database = FileDatabase(drawingFile);
  if (!database || !first || !last) return 1;
  const ItemList list{first, last};
  for (const auto& layer : Layers(database)) {
    auto* record = NewItem<DwgLayer>(kStructIdDwgLayer, list);
    // When memory runs out the layers listed so far stay in the list, and the result is still 1.
    if (!record) break;
    // Set alike for every layer; the layer's own state in the file is not read.
    record->Flags = kDwgLayerOn | kDwgLayerPlotted;
    CopyTosChar(kSource, __LINE__, &record->LayerName, layer.first.c_str());
  }
  return 1;
}

// Reads the model space once for each layer, so each batch of records is known to belong to one
// layer. The file is closed on both ways out after it was opened, and the finished drawing goes to
// the caller.
DwgEntityDrawing* _impReadDrawingFile(const char16_t* fileName, double oneMmInDU) {
  void* file = _impOpenDrawingFileForDataExtraction(fileName);
  if (!file) return nullptr;
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityView* view = drawing ? WorldViewPtr(drawing) : nullptr;
  if (!view) {
    DropDwgDrawing(&drawing);
    _impCloseDrawingFileAfterDataExtraction(file);
    return nullptr;
  }
  KvDbDatabase* database = FileDatabase(file);
  for (const auto& [name, id] : Layers(database)) {
    // A layer the new drawing already has under that name is used again instead of being added
    // twice. If a missing one cannot be made, its entities are left out.
    DwgLayer* layer = FindDwgLayer(drawing, name.c_str());
    if (!layer && (layer = NewDwgLayer(drawing)) != nullptr)
      CopyTosChar(kSource, __LINE__, &layer->LayerName, name.c_str());
    if (!layer) continue;
    // Fresh for each layer, so the loop below meets only this layer's records. They are moved, not
    // copied: afterwards the view's list holds them, and they must not go to
    // _impReleaseExtractedData.
    void* first = nullptr;
    void* last = nullptr;
    ExtractBlock(database, database->modelSpaceId(), &id, nullptr, &first, &last, oneMmInDU);
    // The records join the world view on their layer.
    for (void* item = first; item;) {
      // Saved first because header->Next is cleared below, when the record becomes the view's new
      // tail.
      void* next = HeaderOf(item)->Next;
      auto* entity = static_cast<DwgEntity*>(item);
      entity->Drawing = drawing;
      entity->Owner = view;
      // Replaces the by-layer defaults that NewItem set. The layer is assigned after this line,
      // since copying the whole structure would overwrite it.
      entity->Attribs = drawing->CurrentAttribs;
      entity->Attribs.Layer = layer;
      StructHeader* header = HeaderOf(item);
      header->Owner = &view->Entities;
      header->Next = nullptr;
      header->Previous = view->Entities.Tail;
      if (view->Entities.Tail)
        HeaderOf(view->Entities.Tail)->Next = item;
      else
        view->Entities.Head = item;
      view->Entities.Tail = item;
      item = next;
    }
  }
  _impCloseDrawingFileAfterDataExtraction(file);
  return drawing;
}
