// Grip records and lists: making a grip with its tip, releasing a list,
// picking the grip nearest to a point, the on-screen grip size, the anchor,
// glyph and dimension items of a grip, and the end of a grip edit.
#include "dwg/DWG_Grips.h"

#include <cmath>
#include <string>

#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {
constexpr char kSource[] = "..\\dwg\\DWG_Grips";

// Grips whose squared plan distance is at most this are one place.
constexpr double kSamePlaceSquared = 1e-7;

// Grips are five pixels; without a view the pixel is 0.5 drawing units, and
// a view without a pixel height is taken as 500 pixels high.
constexpr double kGripPixels = 10.0 * 0.5;
constexpr double kDefaultUnitsPerPixel = 0.5;
constexpr double kDefaultPixelHeight = 500.0;

constexpr int32_t kTipChars = 1024;

DwgEntityGrip* NextGrip(const DwgEntityGrip* grip) { return static_cast<DwgEntityGrip*>(grip->Header.Next); }

// A grip has a fixed number of dimension items, and a DimKind of zero marks a free one. Once they
// are used up, or for id 0, the callers add nothing and still return 1.
DwgEntityGripDim* FreeDimItem(DwgEntityGrip* grip, int32_t id) {
  if (!grip || id == 0) return nullptr;
  for (DwgEntityGripDim& item : grip->Dims)
    if (item.DimKind == 0) return &item;
  return nullptr;
}

}  // namespace

void BuildDwgEntityGripTip(DwgEntityGrip* grip) {
  if (!grip || !grip->Entity || grip->TipID <= 0) return;
  char16_t name[kTipChars];
  DwgEntityName(grip->Entity, name, kTipChars);
  char16_t message[kTipChars];
  const std::u16string previous = sCharString(grip->TipText);
  GetQZCoreString(grip->TipID, message, static_cast<int32_t>(sizeof message), previous.c_str(), nullptr, nullptr,
                  nullptr);
  const std::u16string tip = std::u16string(name) + u"\n" + message + u"\n";
  CopyTosChar(kSource, __LINE__, &grip->TipText, tip.c_str());
  // The negative id makes a second call return at the first test, so the message is not wrapped
  // round its own result. The id can still be read from its size: 120 becomes -120.
  grip->TipID = -grip->TipID;
}

DwgEntityGrip* NewDwgEntityGrip(DwgEntityGripList* list, void* entity, int32_t type, int32_t number,
                                const sPoint* point, int32_t tipId, const char16_t* text) {
  if (!list || !point) return nullptr;
  // The list is marked as changed before the allocation, so the mark stays even if no grip could
  // be made.
  list->Changed = 1;
  auto* grip = AllocateRecord<DwgEntityGrip>(kStructIdDwgEntityGrip, kSource, __LINE__);
  if (!grip) return nullptr;
  grip->Entity = entity;
  grip->Type = type;
  grip->Number = number;
  grip->Point = *point;
  grip->TipID = tipId;
  grip->GripCode = -1;
  grip->Colour = -1;
  CopyTosChar(kSource, __LINE__, &grip->TipText, text);
  AddToLList(grip, &list->Grips);
  // The entity, the tip id and the given text must be in place by now, because the tip is built
  // from them. A grip made with tip id 0 keeps the given text.
  if (!list->PlacesOnly) BuildDwgEntityGripTip(grip);
  return grip;
}

// The text goes before the record that holds its pointer. The list's Changed mark is not set here,
// so a caller that drops single grips must set it, as DwgEntityDefineGrips does.
void DropDwgEntityGrip(DwgEntityGrip* grip) {
  if (!grip) return;
  RemoveFromList(grip);
  ReleaseMemory(grip->TipText, kSource, __LINE__);
  ReleaseMemory(grip, kSource, __LINE__);
}

// The loop takes the head until there is none, which works because each drop unlinks the grip it
// frees. The list record itself stays with the caller and can be filled again.
int32_t ReleaseDwgEntityGripList(DwgEntityGripList* list) {
  if (!list) return 1;
  while (list->Grips.Head) DropDwgEntityGrip(static_cast<DwgEntityGrip*>(list->Grips.Head));
  list->Changed = 1;
  return 1;
}

// Earlier selections are cleared before the search, so a search that finds nothing leaves no grip
// selected. The nearest grip is returned, and the others at its place are marked with it.
DwgEntityGrip* SelectDwgEntityGrip(DwgEntityGripList* list, const sPoint* point, double halfSize) {
  if (!list || !point) return nullptr;
  auto* first = static_cast<DwgEntityGrip*>(list->Grips.Head);
  for (DwgEntityGrip* grip = first; grip; grip = NextGrip(grip)) grip->Selected = 0;
  // With a half size only the grips strictly inside the square around the
  // point take part.
  const auto takesPart = [&](const DwgEntityGrip* grip) {
    // A half size of zero sets no limit, so the nearest grip wins however far away it is.
    return halfSize == 0.0 ||
           (std::fabs(grip->Point.x - point->x) < halfSize && std::fabs(grip->Point.y - point->y) < halfSize);
  };
  DwgEntityGrip* winner = nullptr;
  double best = 0.0;
  for (DwgEntityGrip* grip = first; grip; grip = NextGrip(grip)) {
    if (!takesPart(grip)) continue;
    const double d = Distance2DSQRD(&grip->Point, point);
    if (!winner || d < best) {  // the earlier grip wins a tie
      winner = grip;
      best = d;
    }
  }
  // The corners of the square lie farther off than the half size, so this cuts the reach down to a
  // circle. With a half size of 5, a grip at offsets (4, 4) is inside the square, but its squared
  // distance of 32 exceeds 25 and nothing is picked.
  if (!winner || (halfSize != 0.0 && best > halfSize * halfSize)) return nullptr;
  // Show is not looked at, so grips that HideCoincidentGrips hid behind the winner are selected as
  // well.
  for (DwgEntityGrip* grip = first; grip; grip = NextGrip(grip))
    if (takesPart(grip) && Distance2DSQRD(&grip->Point, &winner->Point) <= kSamePlaceSquared) grip->Selected = 1;
  return winner;
}

double CurrentViewGripSize() {
  double viewHeight = 0.0;
  double pixelHeight = 0.0;
  // A failed call is treated as a view without height, which gives the fallback of 0.5 x 5 = 2.5
  // units.
  if (GetHostCadViewDetails(&viewHeight, &pixelHeight, nullptr, nullptr, nullptr) != 1) viewHeight = 0.0;
  // Written as a negated test so that a value that is not a number also gets the default. A view
  // 1000 units high over 800 pixels has 1.25 units to the pixel and grips of 6.25.
  if (!(pixelHeight > 0.0)) pixelHeight = kDefaultPixelHeight;
  const double unitsPerPixel = viewHeight > 0.0 ? viewHeight / pixelHeight : kDefaultUnitsPerPixel;
  return unitsPerPixel * kGripPixels;
}

// The context and the object play no part in the result, and either output may be null.
int32_t CalcCurrentViewGripSize(DoFuncData* context, void* object, double* size, double* other) {
  if (size) *size = CurrentViewGripSize();
  if (other) *other = 0.0;
  return 1;
}

int32_t SetDwgEntityGripAnchor(DwgEntityGrip* grip, int32_t flag, const sPoint* point) {
  if (!grip) return 1;
  grip->AnchorFlag = flag;
  // Without a point the earlier anchor point stays, though the flag has already changed.
  if (point) grip->AnchorPoint = *point;
  return 1;
}

int32_t SetDwgEntityGripGlyph(DwgEntityGrip* grip, int32_t type, double angle) {
  if (!grip) return 1;
  grip->GlyphType = type;
  // GetDwgEntityGripGlyph reads this angle for types above zero; for the others it uses the angle
  // its caller gives.
  grip->GlyphAngle = angle;
  return 1;
}

int32_t AddDwgEntityGripDimAngle(DwgEntityGrip* grip, int32_t id, const sPoint* centre, double angle, double minimum,
                                 double maximum, double value, int32_t flags) {
  // A null centre is refused before a free item is looked for, so the copy from it below cannot
  // meet a null.
  DwgEntityGripDim* item = centre ? FreeDimItem(grip, id) : nullptr;
  if (!item) return 1;
  *item = DwgEntityGripDim{id, kGripDimAngle, *centre, angle, minimum, maximum, flags, value};
  return 1;
}

int32_t AddDwgEntityGripDimCircleRadius(DwgEntityGrip* grip, int32_t id, const sPoint* centre) {
  DwgEntityGripDim* item = centre ? FreeDimItem(grip, id) : nullptr;
  if (!item) return 1;
  *item = DwgEntityGripDim{id, kGripDimCircleRadius, *centre, 0.0, 0.0, 0.0, 0, 0.0};
  return 1;
}

int32_t AddDwgEntityGripDimOffset(DwgEntityGrip* grip, int32_t id, const sPoint* point, double value) {
  DwgEntityGripDim* item = point ? FreeDimItem(grip, id) : nullptr;
  if (!item) return 1;
  *item = DwgEntityGripDim{id, kGripDimOffset, *point, 0.0, 0.0, 0.0, 0, value};
  return 1;
}

int32_t AddDwgEntityGripDimLineOffset(DwgEntityGrip* grip, int32_t id, const sPoint* point, const sPoint* towards,
                                      double value) {
  DwgEntityGripDim* item = point && towards ? FreeDimItem(grip, id) : nullptr;
  if (!item) return 1;
  // The second point gives a direction alone, in radians; its distance is not kept. From (0, 0)
  // towards (0, 5) it is half pi, and for two equal points it is 0.
  const double direction = std::atan2(towards->y - point->y, towards->x - point->x);
  *item = DwgEntityGripDim{id, kGripDimLineOffset, *point, direction, 0.0, 0.0, 0, value};
  return 1;
}

// No entity is passed in, so the registered kinds are gone through in list order and those with a
// handler are told, whichever object was being edited. DwgEntityGripEditFinished, by contrast,
// reaches one entity's kind.
int32_t DwgEntityGripEditStopped() {
  if (!Settings) return 1;
  for (auto* kind = static_cast<DwgExternalEntityFunctions*>(Settings->ObjectKindRegistry.Head); kind;
       kind = static_cast<DwgExternalEntityFunctions*>(kind->Header.Next))
    if (kind->GripEditStoppedFunc) CallEntityHandler<GripEditStoppedHandlerFn>(kind->GripEditStoppedFunc);
  return 1;
}
