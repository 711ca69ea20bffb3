// The model-exchange roundabout import: the road-design host's two calls and
// the import they lead to.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "NamedCadObject.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "host/qmx/QMX_Import.h"
#include "host/qmx/QMX_ImportSupport.h"
#include "host/qmx/QMX_RecordCheck.h"
#include "kovex/kvdb.h"
#include "lib_dwg.h"
#include "lib_geom.h"

using namespace ORV_INTEROP;

namespace {

constexpr int32_t kChangeReactorArmAlignment = 3000;
constexpr int32_t kSurfaceFlagsImported = 0x1 | 0x2 | 0x4 | 0x8;
constexpr int32_t kCrownFlagsImported = 0x1 | 0x2;
constexpr int32_t kElevationFromRecord = 0x1;  // the arm's start elevation is used, not a profile

std::u16string ArmId(const JunctionArm* arm) { return qmx_import::TextOf(arm->GUID); }

JunctionArm* FindArm(Junction* junction, const std::u16string& id) {
  for (void* a = junction->Arms.Head; a; a = HeaderOf(a)->Next) {
    auto* arm = static_cast<JunctionArm*>(a);
    if (ArmId(arm) == id) return arm;
  }
  return nullptr;
}

int32_t LargestArmIndex(const Junction* junction) {
  int32_t largest = 0;
  for (void* a = junction->Arms.Head; a; a = HeaderOf(a)->Next)
    largest = std::max(largest, static_cast<const JunctionArm*>(a)->ArmIndex);
  return largest;
}

// The first roundabout of the drawing, not erased, of that external id.
JunctionRoundabout* FindImportedRoundabout(DrawingSettings* settings, const std::u16string& id) {
  for (void* record = settings->Objects.Head; record; record = HeaderOf(record)->Next) {
    if (HeaderOf(record)->StructID != kStructIdJunctionRoundabout) continue;
    auto* entity = static_cast<CorvaldCadEntity*>(record);
    if (IsCorvaldCadEntityErased(entity, 0) > 0) continue;
    if (qmx_import::TextOf(entity->HostData.ExternalID) == id) return AsRoundabout(record);
  }
  return nullptr;
}

int32_t NextObjectID(DrawingSettings* settings) {
  int64_t largest = 0;
  for (void* record = settings->Objects.Head; record; record = HeaderOf(record)->Next)
    largest = std::max<int64_t>(largest, static_cast<CorvaldCadEntity*>(record)->HostData.ID);
  return static_cast<int32_t>(std::min<int64_t>(largest + 1, INT32_MAX));
}

// The profile of an arm's alignment: the one named like the alignment, else
// the only one there is.
CADObjectIdentifier ChooseProfile(DrawingSettings* settings, const CADObjectIdentifier& alignment,
                                  const std::u16string& name) {
  CADObjectIdentifier chosen{};
  LinkedList profiles{};
  if (ListOfAlignmentsProfiles(settings, &alignment, 0, &profiles) == 1) {
    int32_t count = 0;
    const NamedCadObject* only = nullptr;
    for (void* p = profiles.Head; p; p = HeaderOf(p)->Next) {
      const auto* profile = static_cast<const NamedCadObject*>(p);
      ++count;
      only = profile;
      if (!chosen.Present && qmx_import::TextOf(profile->Name) == name) chosen = profile->CADObjectID;
    }
    if (!chosen.Present && count == 1) chosen = only->CADObjectID;
  }
  DropNamedCadObjectLList(&profiles);
  return chosen;
}

// Removes an arm through the junction module; false when the module could
// not.
bool RemoveArm(Junction* junction, JunctionArm* arm) {
  return qmx_import::CallJunctionService<int32_t, CorvaldCadEntity*, JunctionArm*, int32_t, int32_t>(
             slot::RemoveJunctionArm, junction, arm, 0, 0) == 1;
}

void AdjustBlendPoint(Junction* junction, JunctionArm* arm, const sPoint& point) {
  qmx_import::CallJunctionService<int32_t, CorvaldCadEntity*, JunctionArm*, const sPoint*>(
      slot::AdjustJunctionArmBlendPoint, junction, arm, &point);
}

constexpr int32_t kBlendPointMovedMessage = 11953;  // "The picked blend point has been moved ..."

// A new arm whose blend point did not land on the record's (1 m or more
// off in x or in y) says so, naming the arm: "<arm>: The picked blend point
// has been moved ...".
void ReportMovedBlendPoint(const Junction* junction, const JunctionArm* arm, const sPoint& record) {
  const double m = CorvaldCadEntity::_1m(junction);
  if (std::fabs(arm->BlendPoint.x - record.x) < m && std::fabs(arm->BlendPoint.y - record.y) < m) return;
  char16_t text[512] = {};
  if (GetQZCoreString(kBlendPointMovedMessage, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr,
                      nullptr) != 1)
    return;
  QMXDisplayCADText((qmx_import::TextOf(arm->Name) + u": " + text).c_str());
}

// Whether an arm's alignment is still the road's line: the same vertices
// (point and bulge), or those of the line the arm was added along, which
// runs on beyond both ends by one vertex each (the last vertex of the line
// then starts a straight run) and may have been turned to run towards the
// centre. Points agree to a micrometre.
bool ArmFollowsLine(const Junction* junction, const sPLine& held, const sPLine& line) {
  struct Vertex {
    double x, y, z, bulge;
  };
  auto vertices = [](const sPLine& polyline) {
    std::vector<Vertex> out;
    for (const sPLineVertex* v = polyline.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, v->z, v->Bulge});
    return out;
  };
  const std::vector<Vertex> h = vertices(held), l = vertices(line);
  const size_t n = l.size();
  if (n < 2) return false;
  const double tolerance = CorvaldCadEntity::_1mm(junction) / 1000;
  auto near = [&](const Vertex& a, const Vertex& b) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
  };
  // h[first + i] against l[i] (or, reversed, l[n - 1 - i]); the bulge of the
  // line's last segment belongs to the vertex before its end.
  auto matches = [&](size_t first, bool reversed, bool runOn) {
    for (size_t i = 0; i < n; ++i) {
      const Vertex& a = h[first + i];
      if (!near(a, l[reversed ? n - 1 - i : i])) return false;
      if (i + 1 < n) {
        const double bulge = reversed ? -l[n - 2 - i].bulge : l[i].bulge;
        if (a.bulge != bulge) return false;
      } else if (!runOn && a.bulge != (reversed ? 0.0 : l[i].bulge)) {
        return false;
      }
    }
    return true;
  };
  if (h.size() == n) return matches(0, false, false) || matches(0, true, false);
  if (h.size() == n + 2) return matches(1, false, true) || matches(1, true, true);
  return false;
}

// The record's arm as the import reads it.
struct RecordArm {
  const QMXRoundaboutARMDetails* Record;
  std::u16string Id;
  std::u16string Alignment;
};

// The usage event of an import.
void PostImportEvent(const Junction* junction, int32_t recordArms, int32_t missingRoad, int32_t withRoad) {
  std::vector<std::u16string> keys, values;
  auto add = [&](std::u16string key, std::u16string value) {
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
  };
  auto number = [](int64_t n) { return qmx_import::Decimal(n); };
  int32_t counted = 0;
  for (int32_t i = 0; i < kJunctionMaxArms && i < recordArms; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) break;
    ++counted;
    add(u"ORV.ARM" + number(counted) + u"_ENTRY_LANES", number(JunctionArm::EntryLanesValue(arm)));
    add(u"ORV.ARM" + number(counted) + u"_EXIT_LANES", number(JunctionArm::ExitLanesValue(arm)));
  }
  add(u"ORV.STANDARD", junction->Standard ? qmx_import::TextOf(junction->Standard->Name) : u"");
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  add(u"ORV.ROUNDEL_LANES", number(roundabout ? roundabout->CirculatoryLanes : 0));
  add(u"ORV.ARM_COUNT", number(counted));
  // The drive of the traffic's vehicles, as the assemblies' "-LHD" and
  // "-RHD" name it: left-hand drive in right-hand traffic (1).
  add(u"ORV.DRIVE_SIDE", junction->HostData.DrivingConvention == 1 ? u"LeftHand" : u"RightHand");
  add(u"ORV.ARMS_MISSING_ROAD", number(missingRoad));
  add(u"ORV.ARMS_WITH_ROAD", number(withRoad));
  std::vector<const char16_t*> keyTexts, valueTexts;
  for (size_t i = 0; i < keys.size(); ++i) {
    keyTexts.push_back(keys[i].c_str());
    valueTexts.push_back(values[i].c_str());
  }
  LogDesktopAnalyticsWayPoint(u"ORV.QXMIMPORT_ROUNDABOUT", u"ORV.QXMIMPORT_ROUNDABOUT_STATE", keyTexts.data(),
                              valueTexts.data(), static_cast<int32_t>(keys.size()));
}

// The import inside its transaction; 1 when the roundabout was saved.
int32_t ImportInTransaction(DrawingSettings* settings, const QMXRoundaboutDetails& details,
                            const std::vector<RecordArm>& arms, JunctionRoundabout* found) {
  const std::u16string standardGuid(details.StandardGUID.View());
  // Every arm's road must be there before anything changes. The road-design
  // model no longer holds the roundabout a missing road belonged to: the one
  // imported before goes (without a prompt, its erase flag is set) and none
  // is made.
  for (auto arm = arms.rbegin(); arm != arms.rend(); ++arm) {
    CADObjectIdentifier id{};
    if (GetNamedAlignmentObjectId(settings, arm->Alignment.c_str(), &id) != 1) {
      if (found) {
        CorvaldCadEntity* entity = found;
        DeleteCorvaldCadEntity(&entity);
      }
      return 0;
    }
  }

  JunctionRoundabout* roundabout = found;
  if (!roundabout) {
    JunctionStandard* standard = FindJunctionStandardFromGUID(settings, standardGuid.c_str(), 1);
    if (!standard) return 0;
    const int32_t id = NextObjectID(settings);
    CorvaldCadEntity* created = nullptr;
    if (CreateJunction(0, settings, &created, kJunctionKindRoundabout, standard) != 1 || !created) return 0;
    roundabout = AsRoundabout(created);
    if (!roundabout) return 0;
    roundabout->HostData.ID = id;
    qmx_import::SetText(&roundabout->HostData.ExternalID, details.ExternalID.View());
    qmx_import::SetText(&roundabout->HostData.Title, details.Name.View());
    roundabout->Location.x = details.Position[0] - details.Origin[0];
    roundabout->Location.y = details.Position[1] - details.Origin[1];
    RecalculateJunction(roundabout, 0);
    roundabout->HostData.EraseSilently = 1;
    if (InsertCorvaldCadEntityIntoDwgOrSaveUndoData(roundabout) != 1) return 0;
  }

  // The roundabout's values. A standard other than the record's is
  // replaced through the junction module, which puts the record's into the
  // drawing's pool and files its id with the roundabout, so that the change
  // outlives saving and reopening the drawing.
  if (roundabout->Standard && qmx_import::TextOf(roundabout->Standard->GUID) != standardGuid) {
    if (JunctionStandard* standard = FindJunctionStandardFromGUID(settings, standardGuid.c_str(), 1))
      ReplaceJunctionStandard(roundabout, standard, 0);
  }
  CADObjectIdentifier surface{};
  const std::u16string surfaceName(details.ExistingGroundSurface.View());
  if (GetNamedSurfaceObjectId(settings, surfaceName.c_str(), &surface) == 1)
    roundabout->HostData.EGSurfaceCADObjectID = surface;
  else
    roundabout->HostData.EGSurfaceCADObjectID = CADObjectIdentifier{};
  qmx_import::SetText(&roundabout->HostData.Title, details.Name.View());
  roundabout->Location.x = details.Position[0] - details.Origin[0];
  roundabout->Location.y = details.Position[1] - details.Origin[1];
  roundabout->Surface.ElevationAtCenter = details.ElevationAtCentre;
  roundabout->CentreIslandDiameter = details.CentralIslandDiameter;
  roundabout->ApronWidth = details.ApronWidth;
  roundabout->CurbOffset = details.KerbOffset;
  roundabout->CirculatoryLanes = std::max(details.CirculatoryLanes, 1);
  roundabout->Surface.CrossSlopeDirection = WCB2R(details.CrossSlopeDirection);
  roundabout->Surface.CrossSlope = details.CrossSlope;
  roundabout->Surface.LevelFlags |= kSurfaceFlagsImported;
  roundabout->Surface.Flags |= kCrownFlagsImported;

  // Arms the record no longer holds.
  for (void* a = roundabout->Arms.Head; a;) {
    auto* arm = static_cast<JunctionArm*>(a);
    a = HeaderOf(a)->Next;
    const std::u16string id = ArmId(arm);
    const bool kept = std::any_of(arms.begin(), arms.end(), [&](const RecordArm& r) { return r.Id == id; });
    if (!kept) RemoveArm(roundabout, arm);
  }
  int32_t n = LargestArmIndex(roundabout);

  int32_t missingRoad = 0, withRoad = 0;
  for (auto r = arms.rbegin(); r != arms.rend(); ++r) {
    const QMXRoundaboutARMDetails& record = *r->Record;
    CADObjectIdentifier alignmentId{};
    sPLine line{};
    bool road = GetNamedAlignmentObjectId(settings, r->Alignment.c_str(), &alignmentId) == 1 &&
                ExtractAlignmentFromLandrixAlignment(IdOfIdentifier(&alignmentId), &line, nullptr) &&
                !sPLine::IsEmpty(&line);
    CADObjectIdentifier profile{};
    if (road) {
      ++withRoad;
      profile = ChooseProfile(settings, alignmentId, r->Alignment);
    } else {
      ++missingRoad;
    }
    const sPoint blend{record.BlendPoint[0], record.BlendPoint[1], 0.0};
    JunctionArm* arm = FindArm(roundabout, r->Id);
    if (!arm && road) {
      if (CreateJunctionArm(roundabout, &arm, nullptr, r->Alignment.c_str()) != 1 || !arm) {
        sPLine::Drop(&line);
        continue;
      }
      arm->ArmIndex = ++n;
      qmx_import::SetText(&arm->GUID, r->Id);
      arm->AlignmentCADObjectID = alignmentId;
      // The first arm of a roundabout without arms is its base arm.
      if (!roundabout->Arms.Head) roundabout->BaseArmIndex = arm->ArmIndex;
      // The add places the arm on its own ring; the record's blend point
      // is put back right after, and only where that fails is a move
      // reported.
      if (AddJunctionArm(roundabout, arm, 0, &blend, &line, kAddJunctionArmPlacedByCaller) != 1) {
        // The junction module frees nothing it refused: the arm is ours.
        qmx_import::DropUnaddedArm(&arm);
        --n;
        sPLine::Drop(&line);
        continue;
      }
      AdjustBlendPoint(roundabout, arm, blend);
      ReportMovedBlendPoint(roundabout, arm, blend);
      AddCadObjectChangeReactor(roundabout, &alignmentId, kChangeReactorArmAlignment, 0, arm->ArmIndex, nullptr,
                                nullptr);
      arm->ProfileCADObjectID = profile;
    } else if (arm && !road) {
      RemoveArm(roundabout, arm);
      arm = nullptr;
    } else if (arm) {
      // An arm found again keeps its own profile: the chosen one is only a
      // new arm's. Its alignment is replaced only when its road changed: the
      // bare road in place of the alignment the arm was added along, which
      // runs on beyond the road's ends, would change the calculated arm of
      // an unchanged record.
      if (!ArmFollowsLine(roundabout, arm->Alignment, line))
        qmx_import::CallJunctionService<int32_t, CorvaldCadEntity*, int32_t, const sPLine*, int32_t, int32_t,
                                        int32_t>(slot::UpdateJunctionArmAlignment, roundabout, arm->ArmIndex,
                                                 &line, 0, 0, 0);
      AdjustBlendPoint(roundabout, arm, blend);
    }
    sPLine::Drop(&line);
    if (!arm) continue;
    arm->ElevationAtStart = record.ElevationAtStart;
    arm->VerticalTransitionRadius = record.VerticalTransitionRadius;
    if (arm->ProfileCADObjectID.Present)
      arm->ElevationFlags &= ~kElevationFromRecord;
    else
      arm->ElevationFlags |= kElevationFromRecord;
    JunctionArm::SetEntryLanesValue(arm, record.EntryLanes);
    JunctionArm::SetApproachLanesValue(arm, record.ApproachLanes);
    JunctionArm::SetExitLanesValue(arm, record.ExitLanes);
    JunctionArm::SetDepartLanesValue(arm, record.DepartureLanes);
    arm->Entry.RoadLaneWidth = record.EntryRoadLaneWidth;
    arm->Exit.RoadLaneWidth = record.ExitRoadLaneWidth;
    arm->RoadCentreGapWidth = record.RoadCentreGapWidth;
  }
  roundabout->RecalculationState = 0;
  RecalculateJunction(roundabout, 0);

  // The record's arms run in the order of the calculated arm table; a
  // record that goes round the other way drives on the other side.
  const int32_t recordArms = static_cast<int32_t>(arms.size());
  int32_t tableArms = 0;
  for (void* a = roundabout->Arms.Head; a; a = HeaderOf(a)->Next) ++tableArms;
  if (recordArms > 2 && tableArms == recordArms) {
    int32_t first = -1;
    for (int32_t i = 0; i < recordArms && i < kJunctionMaxArms; ++i)
      if (roundabout->ArmTable[i].Arm && ArmId(roundabout->ArmTable[i].Arm) == arms[0].Id) first = i;
    if (first >= 0) {
      const int32_t next = first + 1 < recordArms ? first + 1 : 0;
      const JunctionArm* after = roundabout->ArmTable[next].Arm;
      if (!after || ArmId(after) != arms[1].Id) {
        roundabout->HostData.DrivingConvention = roundabout->HostData.DrivingConvention == 2 ? 1 : 2;
        roundabout->RecalculationState = 0;
        RecalculateJunction(roundabout, 0);
      }
    }
  }

  const int32_t result = SaveCorvaldCadEntityToDrawing(roundabout) == 1 ? 1 : 0;
  PostImportEvent(roundabout, recordArms, missingRoad, withRoad);
  return result;
}

}  // namespace

void SortArms(ORVRoundaboutData* data) {
  if (!data || !data->First || data->Last <= data->First) return;
  std::stable_sort(data->First, data->Last, [](const QMXRoundaboutARMDetails& a, const QMXRoundaboutARMDetails& b) {
    return a.OrderKey < b.OrderKey;
  });
}

int32_t HandleQMXRoundaboutImport(DrawingSettings* settings, const QMXRoundaboutDetails* details,
                                  const QMXRoundaboutARMDetails* firstArm, int32_t armCount) {
  if (!settings) {
    QMXDisplayCADText(u"NO Drawing No Roundabout !");
    return 0;
  }
  if (!details || !qmx::IsSoundRoundaboutDetails(*details) || armCount < 0 || armCount > qmx::kMaxArms ||
      (armCount && !firstArm))
    return 0;
  std::vector<RecordArm> arms;
  for (int32_t i = 0; i < armCount; ++i) {
    if (!qmx::IsSoundArmDetails(firstArm[i])) return 0;
    arms.push_back({&firstArm[i], std::u16string(firstArm[i].ExternalID.View()),
                    std::u16string(firstArm[i].AlignmentName.View())});
  }

  const qmx_import::SavedUnits units(settings, false);
  ExtractDrawingDetailsFromDrawing(settings, 1, 1);
  JunctionRoundabout* found = FindImportedRoundabout(settings, std::u16string(details->ExternalID.View()));
  if (found) found->HostData.EraseSilently = 1;

  qmx_import::HostTransaction transaction;
  int32_t result = 0;
  try {
    result = ImportInTransaction(settings, *details, arms, found);
    transaction.Commit();
  } catch (const std::exception&) {
    // The road-design host's failures arrive as exceptions: nothing of the
    // import is kept.
    transaction.Abort();
    result = 0;
  }
  return result;
}

bool orvInterOp_version(int32_t interfaceVersion, int32_t* orvVersion, int32_t* orvBuild,
                        int32_t* orvInterfaceVersion) {
  if (orvVersion) *orvVersion = kQmxOrvVersion;
  if (orvBuild) *orvBuild = kQmxOrvBuild;
  if (orvInterfaceVersion) *orvInterfaceVersion = kQmxInterfaceVersion;
  if (Settings) Settings->ModelExchangeInterfaceVersion = interfaceVersion;
  return interfaceVersion <= kQmxInterfaceVersion;
}

bool orvInterOp_handleRoundabout(void* database, ORVRoundaboutData* roundaboutData) {
  if (!database || !roundaboutData) return false;
  // The records come from another module: nothing is read, nor sorted,
  // before they are known to be whole.
  if (!qmx::IsSoundRoundaboutData(roundaboutData)) return false;
  SortArms(roundaboutData);
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return false;
  const int32_t arms = roundaboutData->First
                           ? static_cast<int32_t>(roundaboutData->Last - roundaboutData->First)
                           : 0;
  return HandleQMXRoundaboutImport(settings, &roundaboutData->Details, roundaboutData->First, arms) == 1;
}
