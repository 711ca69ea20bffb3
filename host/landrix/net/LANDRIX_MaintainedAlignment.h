#pragma once
// The road-design alignment a roundabout keeps for each of its road-surface
// lines: made with a unique name, the product's alignment style and an
// empty label set, placed into the roundabout's prospector folder, and
// rewritten from the line whenever the line or the alignment changed.
#include <cstdint>
#include <string>
#include <vector>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;
struct sPLine;
namespace landrix {
class LndcAlignment;
}

// The link key of a roundabout's prospector folder.
inline constexpr int32_t kProspectorFolderLinkType = 700;
// The label set a new alignment shows.
inline constexpr char16_t kNoLabelsLabelSet[] = u"_No Labels";

// 1 when the alignment must be rewritten from the polyline: the link holds
// no checksum and fingerprint yet, or the polyline's checksum or the
// alignment's fingerprint differs from them. -1 when it must not or cannot
// be (erased, a line of fewer than two vertices, a locked or missing
// layer).
int32_t DoesAlignmentNeedUpdatingWithsPline(const landrix::LndcAlignment& alignment, const ControlEntity* link,
                                            const sPLine* line);
// Rewrites the alignment's pieces from the polyline (open for write):
// vertices nearer than `ignoreVertexLength` in plan to the last kept one are
// passed over; a straight segment becomes a fixed line, an arc a fixed curve
// along the arc's start tangent. The polyline's checksum and the
// alignment's fingerprint are stored in the link. 1, or -1.
int32_t ReplaceAlignmentEntitiesWithsPline(landrix::LndcAlignment* alignment, ControlEntity* link,
                                           double ignoreVertexLength, const sPLine* line,
                                           KovexMaintainedEntityData* pass);

// The product's alignment style (named by UI text 836), added to the
// document when missing; its name, empty when it could not be had.
std::u16string GetCreateAlignmentStyleName(const KvDbObjectId& documentId);
// Of the label sets, the one of that name; without it the one of the name
// less a leading "_", else the first; empty when there is none.
std::u16string ChooseLabelSet(const std::vector<std::u16string>& sets, const std::u16string& name);
// The alignment label set of the document chosen so.
std::u16string GetAlignmentLabelSetName(const KvDbObjectId& documentId, const std::u16string& name);

// The kind-20 handler: the line's alignment brought up to date (unless
// `locked`), or made; its link confirmed; the alignment placed into the
// roundabout's folder. 1.
int32_t HandleMaintainedAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                  CorvaldCadEntity* entity, bool locked, ControlEntity* link,
                                  KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                                  const KvDbObjectId& controlledObjectId);

// Places the alignment into the prospector folder of that name (made when
// missing) and confirms or makes the folder's link (0, 700, 0, 0). The
// link's result, -1 when nothing was done.
int32_t LandrixProspectorPlaceAlignmentIntoFolder(CorvaldCadEntity* entity, const KvDbObjectId& alignmentId,
                                                  const std::u16string& folderName);
