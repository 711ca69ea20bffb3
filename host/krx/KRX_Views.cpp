#include "host/krx/KRX_Views.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "DrawingSettings.h"
#include "Paths.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kved.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// What the last view reading and setting left behind for the restore.
struct ViewState {
  double AspectRatio = 1.0;
  int32_t ImageStyle = 0;
  KvDbObjectId SavedVisualStyle;
  bool SavedVisualStyleValid = false;
  bool LabelVisibilitySaved = false;
  bool LabelsWereVisible = false;
};
ViewState state;

// The host's visual-style type of each image style 0-6.
constexpr int32_t kVisualStyleTypeOfImageStyle[] = {0, 5, 6, 2, 7, 9, 8};

double Reduced(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

bool Finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

template <typename T>
bool ReadVar(const char16_t* name, T* out) {
  KvEdValue value;
  if (kvedGetVar(name, value) != kKvNormal) return false;
  if (const T* typed = std::get_if<T>(&value)) {
    *out = *typed;
    return true;
  }
  return false;
}

// The current view as its host variables give it: the parts every view
// record built here starts from.
struct CurrentView {
  int16_t Mode = 0;
  double FrontZ = 0, BackZ = 0, Lens = 50, Size = 0, Twist = 0;
  KvGePoint3d TargetUcs, Direction, CentreUcs, Camera;
};

bool ReadCurrentView(CurrentView* view) {
  return ReadVar(u"VIEWMODE", &view->Mode) && ReadVar(u"FRONTZ", &view->FrontZ) &&
         ReadVar(u"BACKZ", &view->BackZ) && ReadVar(u"LENSLENGTH", &view->Lens) &&
         ReadVar(u"TARGET", &view->TargetUcs) && ReadVar(u"VIEWDIR", &view->Direction) &&
         ReadVar(u"VIEWSIZE", &view->Size) && ReadVar(u"VIEWCTR", &view->CentreUcs) &&
         ReadVar(u"VIEWTWIST", &view->Twist) && ReadVar(u"CAMERA", &view->Camera);
}

// A view record carrying the current view's mode, clipping and lens.
std::unique_ptr<KvDbViewTableRecord> ViewRecord(const CurrentView& current) {
  auto record = std::make_unique<KvDbViewTableRecord>();
  record->setPerspectiveEnabled((current.Mode & 1) != 0);
  record->setFrontClipEnabled((current.Mode & 2) != 0);
  record->setBackClipEnabled((current.Mode & 4) != 0);
  record->setFrontClipAtEye((current.Mode & 16) == 0);
  record->setBackClipDistance(current.BackZ);
  record->setFrontClipDistance(current.FrontZ);
  record->setLensLength(current.Lens);
  return record;
}

// A point of the user coordinate system in the display coordinates of the
// view now current.
bool DisplayCentre(const KvGePoint3d& ucs, KvGePoint2d* centre) {
  KvGePoint3d display;
  if (kvedTrans(ucs, kKvUser, kKvDisplay, false, display) != kKvNormal || !Finite(display)) return false;
  *centre = {display.x, display.y};
  return true;
}

// Sets the view with `centreUcs` at the middle of the screen: once to turn
// the display system, then again with the centre taken into the new one, so
// that the picture turns about the screen's centre.
void SetViewAbout(KvDbViewTableRecord* view, const KvGePoint3d& centreUcs) {
  KvGePoint2d centre;
  if (DisplayCentre(centreUcs, &centre)) view->setCenterPoint(centre);
  kvedSetCurrentView(view);
  if (DisplayCentre(centreUcs, &centre)) {
    view->setCenterPoint(centre);
    kvedSetCurrentView(view);
  }
}

// Where the vehicle is and where it heads, for the view that follows it.
struct VehicleBearing {
  bool Known = false;
  double Heading = 0;  // h, in [0, 2 pi)
  KvGePoint3d Reference;  // world
};

VehicleBearing BearingOf(const PathHeader* path) {
  VehicleBearing bearing;
  if (!path || !path->Points.Tail) return bearing;
  const auto* point = static_cast<const PathPoint*>(path->Points.Tail);
  if (PathPointUnitCount(point) < 0) return bearing;
  const UnitLocation& lead = UnitLocationsOf(point)[0];
  const auto* section = static_cast<const PathSection*>(path->Sections.Tail);
  const bool reversing = section && section->Direction == 1;
  const int32_t mode = Settings ? Settings->ActiveSystemSettings.ViewAutoRotateBearing : 0;
  // The unit's angle runs from its front to its rear: the vehicle heads
  // half a turn from it.
  double h = 0;
  if (mode == 2)
    h = Reduced(lead.Angle + std::numbers::pi + point->PhysicalSteeringAngle);
  else if (mode == 1)
    h = Reduced(lead.Angle + std::numbers::pi);
  if (reversing) h = Reduced(h - std::numbers::pi);
  const sPoint& reference = point->Location[reversing ? 1 : 0];
  bearing.Reference = {reference.x, reference.y, 0};
  bearing.Heading = h;
  bearing.Known = std::isfinite(h) && Finite(bearing.Reference);
  return bearing;
}

// The look-ahead centre (UCS): ahead of the vehicle by the pan distance, a
// share of half the view height.
bool LookAheadCentre(const VehicleBearing& bearing, double viewHeight, KvGePoint3d* centreUcs) {
  const double share = (Settings ? Settings->ActiveSystemSettings.ViewAutoPanDistance : 0) / 1000.0 / 100.0;
  const double ahead = share * viewHeight / 2;
  const KvGePoint3d world = {bearing.Reference.x + std::cos(bearing.Heading) * ahead,
                             bearing.Reference.y + std::sin(bearing.Heading) * ahead, bearing.Reference.z};
  KvGePoint3d ucs;
  if (!Finite(world) || kvedTrans(world, kKvWorld, kKvUser, false, ucs) != kKvNormal) return false;
  *centreUcs = ucs;
  return true;
}

}  // namespace

int32_t ImageStyleOfVisualStyleType(int32_t type) {
  switch (type) {
    case 4:
    case 5: return 1;
    case 6: return 2;
    case 2:
    case 3: return 3;
    case 0:
    case 1: return 6;
    default: return 0;
  }
}

int32_t VisualStyleTypeOfImageStyle(int32_t imageStyle) {
  return imageStyle >= 0 && imageStyle < 7 ? kVisualStyleTypeOfImageStyle[imageStyle] : 0;
}

int32_t _impZoom(int32_t mode, double value, PathHeader* path) {
  MarkSubCommandForUndo(0);
  if (mode != 1 && mode != 2 && mode != 3 && mode != 5) return 1;
  // A value that is no number would carry into every coordinate of the view.
  if (!std::isfinite(value)) return 1;
  const VehicleBearing bearing = BearingOf(path);
  // A path whose position gives no bearing counts as none.
  const bool withPath = bearing.Known;
  const double h = withPath ? bearing.Heading : 0.0;

  CurrentView current;
  if (!ReadCurrentView(&current)) return 1;
  std::unique_ptr<KvDbViewTableRecord> view = ViewRecord(current);
  KvGePoint3d target, direction, centreWorld;
  if (kvedTrans(current.TargetUcs, kKvUser, kKvWorld, false, target) != kKvNormal ||
      kvedTrans(current.Direction, kKvUser, kKvWorld, true, direction) != kKvNormal ||
      kvedTrans(current.CentreUcs, kKvUser, kKvWorld, false, centreWorld) != kKvNormal)
    return 1;
  view->setViewDirection({direction.x, direction.y, direction.z});
  view->setWidth(1.0);

  if (mode == 1 || mode == 5) {
    // The view turns about the screen's centre: the target moves under it.
    view->setTarget({centreWorld.x, centreWorld.y, target.z});
    view->setHeight(current.Size);
    double twist = current.Twist + value;
    if (mode == 5)
      twist = 0;
    else if (withPath && value == 0)
      twist = std::numbers::pi / 2 - h;
    view->setViewTwist(twist);
    SetViewAbout(view.get(), current.CentreUcs);
    const bool follow = Settings && Settings->ActiveSystemSettings.ViewAutoPanFollowingAutoRotate != 0;
    KvGePoint3d ahead;
    if (follow && withPath && mode == 1 && LookAheadCentre(bearing, current.Size, &ahead))
      SetViewAbout(view.get(), ahead);
    return 1;
  }

  // Zoom and pan.
  view->setTarget(target);
  const double height = mode == 3 ? current.Size * value : current.Size;
  // A factor of 0 or less leaves no view to show.
  if (!(height > 0) || !std::isfinite(height)) return 1;
  view->setHeight(height);
  const bool rotate = Settings && Settings->ActiveSystemSettings.ViewAutoRotateFollowingAutoPan != 0;
  // Only a vehicle has a bearing to turn to: a pan before the first drive
  // (no path yet, or one without a position) keeps the twist rather than
  // turning the picture a quarter turn for a heading of 0 that nothing has.
  view->setViewTwist(mode == 2 && rotate && withPath ? std::numbers::pi / 2 - h : current.Twist);
  KvGePoint3d centre = current.CentreUcs;
  if (mode == 2 && withPath) LookAheadCentre(bearing, height, &centre);
  SetViewAbout(view.get(), centre);
  return 1;
}

int32_t _impGetCADView(double aspectRatio, AnimationView* view) {
  state.AspectRatio = aspectRatio;
  if (!view) return -1;
  // The visual style of the active viewport, else the last one set.
  int32_t imageStyle = state.ImageStyle;
  if (KvDbDatabase* database = kvdbWorkingDatabase()) {
    KvDbViewportTable* table = nullptr;
    if (database->getViewportTable(table, Kv::kForRead) == Kv::eOk) {
      KvDbSymbolTableRecord* record = nullptr;
      if (table->getAt(u"*Active", record, Kv::kForRead) == Kv::eOk) {
        if (const auto* viewport = KvDbViewportTableRecord::cast(record)) {
          KvDbVisualStyle* style = nullptr;
          if (!viewport->visualStyle().isNull() &&
              kvdbOpenObject(style, viewport->visualStyle(), Kv::kForRead) == Kv::eOk) {
            imageStyle = ImageStyleOfVisualStyleType(style->type());
            style->close();
          }
        }
        record->close();
      }
      table->close();
    }
  }
  view->ImageStyle = imageStyle;
  // Each value from its own variable: one the host cannot give leaves its
  // field as it was.
  if (int16_t mode = 0; ReadVar(u"VIEWMODE", &mode)) {
    int32_t flags = 0;
    if (mode & 1) flags |= 1;
    if (mode & 2) flags |= 4;
    if (mode & 4) flags |= 2;
    if (!(mode & 16)) flags |= 8;
    view->Flags = flags;
  }
  const auto point = [](const KvGePoint3d& p) { return sPoint{p.x, p.y, p.z}; };
  ReadVar(u"FRONTZ", &view->FrontClipDistance);
  ReadVar(u"BACKZ", &view->BackClipDistance);
  if (KvGePoint3d centre; ReadVar(u"VIEWCTR", &centre)) view->Target = point(centre);
  if (KvGePoint3d camera; ReadVar(u"CAMERA", &camera)) view->Camera = point(camera);
  if (KvGePoint3d direction; ReadVar(u"VIEWDIR", &direction)) view->ViewDir = point(direction);
  ReadVar(u"LENSLENGTH", &view->LensLength);
  if (double size = 0; ReadVar(u"VIEWSIZE", &size)) {
    view->ViewHeight = size;
    view->ViewWidth = size * aspectRatio;
  }
  ReadVar(u"VIEWTWIST", &view->ViewTwist);
  return 1;
}

namespace {

// The first visual style of the working drawing of the host type, or null.
KvDbObjectId VisualStyleOfType(int32_t type) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return {};
  KvDbDictionary* dictionary = nullptr;
  if (kvdbOpenObject(dictionary, database->visualStyleDictionaryId(), Kv::kForRead) != Kv::eOk) return {};
  KvDbObjectId found;
  for (const auto& [name, id] : dictionary->entries()) {
    KvDbVisualStyle* style = nullptr;
    if (kvdbOpenObject(style, id, Kv::kForRead) != Kv::eOk) continue;
    const bool match = style->type() == type;
    style->close();
    if (match) {
      found = id;
      break;
    }
  }
  dictionary->close();
  return found;
}

// Runs `work` on the active viewport record of the working drawing, with
// its document locked and the viewports copied into their records.
template <typename Work>
void WithActiveViewport(Kv::OpenMode mode, Work work) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return;
  KvApDocManager* documents = kvDocManagerPtr();
  KvApDocument* document = documents->document(database);
  const bool locked = document && documents->lockDocument(document, KvApDocument::kWrite) == Kv::eOk;
  kvedVports2VportTableRecords();
  KvDbViewportTable* table = nullptr;
  if (database->getViewportTable(table, Kv::kForRead) == Kv::eOk) {
    KvDbSymbolTableRecord* record = nullptr;
    if (table->getAt(u"*Active", record, mode) == Kv::eOk) {
      if (auto* viewport = KvDbViewportTableRecord::cast(record)) work(viewport);
      record->close();
    }
    table->close();
  }
  if (locked) documents->unlockDocument(document);
  if (KvApDocument* active = documents->mdiActiveDocument()) documents->setCurDocument(active);
}

}  // namespace

int32_t ChangeCADView(const AnimationView* view) {
  if (!view) return -1;
  state.ImageStyle = view->ImageStyle;
  auto record = std::make_unique<KvDbViewTableRecord>();
  record->setPerspectiveEnabled((view->Flags & 1) != 0);
  record->setFrontClipEnabled((view->Flags & 4) != 0);
  record->setBackClipEnabled((view->Flags & 2) != 0);
  record->setFrontClipAtEye((view->Flags & 8) != 0);
  record->setFrontClipDistance(view->FrontClipDistance);
  record->setBackClipDistance(view->BackClipDistance);
  record->setLensLength(view->LensLength);
  record->setHeight(view->ViewHeight);
  record->setWidth(view->ViewWidth);
  record->setViewTwist(view->ViewTwist);
  record->setTarget({view->Target.x, view->Target.y, view->Target.z});
  record->setCenterPoint({0, 0});
  record->setViewDirection({view->ViewDir.x, view->ViewDir.y, view->ViewDir.z});
  const KvDbObjectId style = VisualStyleOfType(VisualStyleTypeOfImageStyle(view->ImageStyle));
  if (!style.isNull()) record->setVisualStyle(style);
  return kvedSetCurrentView(record.get()) == Kv::eOk ? 1 : -1;
}

int32_t _impSaveCADSActualViewSettings() {
  state.SavedVisualStyleValid = false;
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (database && IsDrawingALandrixDrawing(database)) {
    state.LabelsWereVisible = SetLandrixLabelVisibility(false);
    state.LabelVisibilitySaved = true;
  }
  WithActiveViewport(Kv::kForRead, [](KvDbViewportTableRecord* viewport) {
    state.SavedVisualStyle = viewport->visualStyle();
    state.SavedVisualStyleValid = true;
  });
  return 1;
}

int32_t _impRestoreCADSActualViewSettings() {
  if (!state.SavedVisualStyleValid) return 1;
  if (state.LabelVisibilitySaved) {
    SetLandrixLabelVisibility(state.LabelsWereVisible);
    state.LabelVisibilitySaved = false;
  }
  const KvDbObjectId style = state.SavedVisualStyle;
  WithActiveViewport(Kv::kForWrite, [&](KvDbViewportTableRecord* viewport) { viewport->setVisualStyle(style); });
  // The view from the current variables, with the saved style.
  CurrentView current;
  if (ReadCurrentView(&current)) {
    std::unique_ptr<KvDbViewTableRecord> view = ViewRecord(current);
    KvGePoint3d target, direction;
    if (kvedTrans(current.TargetUcs, kKvUser, kKvWorld, false, target) == kKvNormal &&
        kvedTrans(current.Direction, kKvUser, kKvWorld, true, direction) == kKvNormal) {
      view->setTarget(target);
      view->setViewDirection({direction.x, direction.y, direction.z});
      view->setHeight(current.Size);
      view->setWidth(current.Size * state.AspectRatio);
      view->setViewTwist(current.Twist);
      // The centre stays where the viewport has it.
      KvGePoint2d centre;
      if (DisplayCentre(current.CentreUcs, &centre)) view->setCenterPoint(centre);
      if (!style.isNull()) view->setVisualStyle(style);
      kvedSetCurrentView(view.get());
    }
  }
  state.SavedVisualStyleValid = false;
  return 1;
}

int32_t _impGetDrawingExtents(DrawingSettings* settings, sPoint* mins, sPoint* maxs) {
  KvDbDatabase* database = settings ? kvdbLiveDatabase(settings->OwnerDatabase) : nullptr;
  if (!database) return -1;
  const KvGePoint3d low = database->extmin(), high = database->extmax();
  if (mins) *mins = {low.x, low.y, low.z};
  if (maxs) *maxs = {high.x, high.y, high.z};
  return 1;
}
