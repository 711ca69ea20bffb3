// A roundabout's road-surface lines kept as road-design alignments.
#include "host/landrix/net/LANDRIX_MaintainedAlignment.h"

#include <cmath>
#include <numbers>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_Controlled.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/landrix.h"
#include "lib_dwg.h"

namespace {

constexpr char kUnitUpdate[] = "HOST\\LANDRIX\\net\\AlignmentUpdate";

// The name of the product's alignment style.
constexpr int32_t kAlignmentStyleText = 836;

// Display components of the product's alignment style that it hides.
constexpr uint32_t kHiddenComponents = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 20);

// A line without arcs is simplified before it becomes an alignment: to
// 0.1 m, arcs fitted within 0.25 m, vertices within half a degree of a
// straight line dropped, pieces of at most 15 m.
constexpr double kSimplifyPositionMetres = 0.1;
constexpr double kSimplifyArcMetres = 0.25;
constexpr double kSimplifyStraightDegrees = 0.5;
constexpr double kSimplifySegmentMetres = 15.0;

// The start direction of a fixed curve is given as a vector this long.
constexpr double kDirectionLength = 1000.0;

// One segment of the alignment from the anchor to `end`; `arcStart` is the
// vertex whose bulge gives the segment's arc.
void AddAlignmentSegment(landrix::LndcAlignment* alignment, const sPLineVertex* anchor, const sPLineVertex* arcStart,
                         const sPLineVertex* end) {
  const KvGePoint3d from{anchor->x, anchor->y, 0};
  const KvGePoint3d to{end->x, end->y, 0};
  const double bulge = arcStart->Bulge;
  if (bulge == 0.0) {
    alignment->addFixedLine(from, to);
    return;
  }
  // The arc leaves its start turned from its chord by half its angle, to
  // the right for an arc to the left.
  const double chord = std::atan2(end->y - arcStart->y, end->x - arcStart->x);
  const double start = chord - 2.0 * std::atan(bulge);
  alignment->addFixedCurve(from, to, KvGeVector3d{kDirectionLength * std::cos(start),
                                                  kDirectionLength * std::sin(start), 0});
}

}  // namespace

int32_t DoesAlignmentNeedUpdatingWithsPline(const landrix::LndcAlignment& alignment, const ControlEntity* link,
                                            const sPLine* line) {
  if (alignment.isErased() || !sPLine::IsALine(line) || !LayerUsable(alignment.layerId())) return -1;
  if (link && link->CADObjectCRC != 0 && link->ObjectCRC != 0) {
    const bool changed = static_cast<int32_t>(sPLineCRC(line)) != link->CADObjectCRC ||
                         alignment.fingerprint() != link->ObjectCRC;
    return changed ? 1 : -1;
  }
  return 1;
}

int32_t ReplaceAlignmentEntitiesWithsPline(landrix::LndcAlignment* alignment, ControlEntity* link,
                                           double ignoreVertexLength, const sPLine* line,
                                           KovexMaintainedEntityData* pass) {
  if (!alignment || alignment->isErased() || !sPLine::IsALine(line) || !LayerUsable(alignment->layerId())) return -1;
  const int32_t steps = 10 * sPLine::Vertexes(line);
  alignment->clearEntities();
  AddMaintainSteps(pass, steps / 2);
  const sPLineVertex* anchor = line->FirstVertex;
  const sPLineVertex* last = line->LastVertex;
  for (const sPLineVertex* v = anchor->Next; v && v != last; v = v->Next) {
    if (std::hypot(v->x - anchor->x, v->y - anchor->y) <= ignoreVertexLength) continue;
    try {
      AddAlignmentSegment(alignment, anchor, v->Previous, v);
      anchor = v;
    } catch (const landrix::Exception& ex) {
      // The segment is left out; the next one starts where this one did.
      HandleDotNETException(kUnitUpdate, __LINE__, 1, ex);
    }
  }
  AddAlignmentSegment(alignment, anchor, last->Previous, last);
  alignment->update();
  if (link) {
    link->CADObjectCRC = static_cast<int32_t>(sPLineCRC(line));
    link->ObjectCRC = alignment->fingerprint();
  }
  AddMaintainSteps(pass, steps - steps / 2);
  return 1;
}

std::u16string GetCreateAlignmentStyleName(const KvDbObjectId& documentId) {
  const std::u16string name = UiText(kAlignmentStyleText);
  if (name.empty()) return {};
  RoadDesignOperation operation(kUnitUpdate);
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId);
    if (!document) return {};
    for (const landrix::Style& style : document->alignmentStyles())
      if (style.name == name) {
        operation.Commit();
        return name;
      }
    document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId, Kv::kForWrite);
    if (!document) return {};
    landrix::Style style;
    style.name = name;
    style.planComponents = style.modelComponents = ~kHiddenComponents;
    style.radiusSnap = 1;
    if (document->addAlignmentStyle(style) != Kv::eOk) return {};
    operation.Commit();
    return name;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

std::u16string ChooseLabelSet(const std::vector<std::u16string>& sets, const std::u16string& name) {
  for (const std::u16string& set : sets)
    if (set == name) return set;
  if (!name.empty() && name[0] == u'_')
    for (const std::u16string& set : sets)
      if (set == name.substr(1)) return set;
  return sets.empty() ? std::u16string{} : sets.front();
}

std::u16string GetAlignmentLabelSetName(const KvDbObjectId& documentId, const std::u16string& name) {
  RoadDesignOperation operation(kUnitUpdate);
  try {
    const auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId);
    if (!document) return {};
    const std::u16string found = ChooseLabelSet(document->alignmentLabelSets(), name);
    operation.Commit();
    return found;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

namespace {

// A new alignment for the line: on rule 120's layer, with the record's name
// made unique, the product's style and the empty label set, without a
// site; linked, on top and written from the line. Its id, or the null id.
KvDbObjectId MakeAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                           CorvaldCadEntity* entity, ControlEntity* link, KvDbDatabase* database,
                           const KvDbObjectId& owningEntityId, const KvDbObjectId& documentId, const sPLine* line) {
  KvDbObjectId owningLayer;
  {
    PassObject<KvDbEntity> owner(owningEntityId, Kv::kForRead);
    if (!owner) return {};
    owningLayer = owner->layerId();
  }
  KvDbObjectId layerId;
  std::u16string layerName;
  if (GetNewControlledEntityLayer(entity, database, owningLayer, kLayerRuleAlignments, &layerId, &layerName) != 1)
    return {};
  std::u16string name = data->Name ? data->Name : u"";
  if (EnsureAlignmentNameIsUnique(database, &name, true) != 1) return {};
  const std::u16string style = GetCreateAlignmentStyleName(documentId);
  const std::u16string labels = GetAlignmentLabelSetName(documentId, kNoLabelsLabelSet);
  if (style.empty() || labels.empty()) return {};
  RoadDesignOperation operation(kUnitUpdate);
  try {
    auto* alignment = new landrix::LndcAlignment();
    alignment->setDatabaseDefaults(database);
    alignment->setName(name);
    alignment->setLayer(layerId);
    alignment->setStyleName(style);
    alignment->setLabelSetName(labels);
    alignment->setSiteName(u"");
    const KvDbObjectId id = AppendToModelSpaceAndClose(database, alignment);
    if (id.isNull()) return {};
    UpdateControlEntity(data, entity, &link, id, false);
    MoveToTopOfModelSpace(database, id);
    auto* opened = OpenRoadDesignObject<landrix::LndcAlignment>(operation, id, Kv::kForWrite);
    if (opened) ReplaceAlignmentEntitiesWithsPline(opened, link, allowableError, line, pass);
    operation.Commit();
    return id;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

}  // namespace

int32_t HandleMaintainedAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                  CorvaldCadEntity* entity, bool locked, ControlEntity* link,
                                  KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                                  const KvDbObjectId& controlledObjectId) {
  if (!data || !data->Line || !entity || !database) return 1;
  const KvDbObjectId documentId = landrix::GetLandrixDocument(database);
  if (documentId.isNull()) return 1;
  // A line of straight pieces only is simplified in plan first: its arcs
  // become arcs of the alignment rather than runs of short lines.
  sPLine simplified;
  const sPLine* line = data->Line;
  if (!sPLine::HasBulges(line)) {
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) sPLine::Add(&simplified, v->x, v->y, 0.0, 0.0);
    const double metre = CorvaldCadEntity::_1m(entity);
    SimplifysPLine(&simplified, kSimplifyPositionMetres * metre, kSimplifyArcMetres * metre,
                   std::sin(kSimplifyStraightDegrees * std::numbers::pi / 180.0),
                   simplified.FirstVertex ? simplified.FirstVertex->Next : nullptr, nullptr,
                   kSimplifySegmentMetres * metre, std::numbers::pi);
    line = &simplified;
  }
  KvDbObjectId alignmentId;
  const int32_t vertices = sPLine::Vertexes(line);
  if (link && !controlledObjectId.isNull()) {
    RoadDesignOperation operation(kUnitUpdate);
    try {
      auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, controlledObjectId);
      if (alignment) {
        if (!locked && DoesAlignmentNeedUpdatingWithsPline(*alignment, link, line) == 1) {
          DisableOwnedCorridorAutoRebuildForUpdate(entity);
          auto* writable = OpenRoadDesignObject<landrix::LndcAlignment>(operation, controlledObjectId, Kv::kForWrite);
          if (writable) ReplaceAlignmentEntitiesWithsPline(writable, link, allowableError, line, pass);
        } else {
          AddMaintainSteps(pass, 10 * vertices);
        }
        UpdateControlEntity(data, entity, &link, controlledObjectId, false);
        alignmentId = controlledObjectId;
      }
      operation.Commit();
    } catch (const landrix::Exception& ex) {
      // The alignment is made anew below.
      operation.Fail(__LINE__, ex);
      alignmentId = KvDbObjectId{};
    }
  }
  if (alignmentId.isNull())
    alignmentId = MakeAlignment(data, pass, allowableError, entity, link, database, owningEntityId, documentId, line);
  sPLine::Drop(&simplified);
  if (!alignmentId.isNull()) {
    const char16_t* title = sCharPtr(entity->HostData.Title);
    LandrixProspectorPlaceAlignmentIntoFolder(entity, alignmentId, title ? title : u"");
    AddMaintainSteps(pass, 1);
  }
  return 1;
}

int32_t LandrixProspectorPlaceAlignmentIntoFolder(CorvaldCadEntity* entity, const KvDbObjectId& alignmentId,
                                                  const std::u16string& folderName) {
  if (!entity || alignmentId.isNull() || folderName.empty()) return -1;
  KvDbDatabase* database = nullptr;
  {
    PassObject<KvDbObject> alignment(alignmentId, Kv::kForRead);
    if (!alignment) return -1;
    database = alignment->database();
  }
  const KvDbObjectId documentId = landrix::GetLandrixDocument(database);
  if (documentId.isNull()) return -1;
  // The folders are the document's own: the link names no object of its
  // own, so that a pass that no longer wants the folder never erases the
  // document.
  ControlEntity* link = FindControlEntity(entity, 0, kProspectorFolderLinkType, 0, 0, nullptr);
  RoadDesignOperation operation(kUnitUpdate);
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId);
    if (!document) return -1;
    bool placed = false;
    for (const landrix::Folder& folder : document->folders())
      if (folder.name == folderName)
        for (const KvDbObjectId& id : folder.alignments) placed = placed || id == alignmentId;
    if (!placed) {
      document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId, Kv::kForWrite);
      if (!document) return -1;
      const int32_t folder = document->folderIndex(folderName, true);
      if (folder < 0 || document->addToFolder(folder, alignmentId) != Kv::eOk) return -1;
    }
    operation.Commit();
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
  return UpdateNamedControlEntity(entity, 0, kProspectorFolderLinkType, 0, 0, &link, KvDbObjectId{}, true);
}
