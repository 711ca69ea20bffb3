// Turning-template options and standards, word wrapping of page texts and
// the title block of a page.
#include "drv/DRV_Templates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "DrawingSettings.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Extents.h"

namespace {

// Message ids.
constexpr int32_t kTemplateFileMessage = 10480;
constexpr int32_t kTitleMessage = 10478;
constexpr int32_t kNotesMessage = 10479;

// clang-format off
const TemplateStandard kStandards[] = {
    {kTemplateCustom, 1, 10149, 10150},
    {kTemplateEu, 256, 10151, 10151},
    {kTemplateRdw, 256, 10152, 10152},
    {kTemplateTuv, 256, 10153, 10153},
    {0, 0, 0, 0},
};

// Scanned in this order; the first row of a kind whose range holds the
// vehicle wins.
const TemplateStandardRule kRules[] = {
    {kTemplateEu,         0,        0, 10000000, 270, 12500000, 5300000,       0},
    {kTemplateRdw,        0, 17000000, 10000000, 270, 12500000, 5300000,  800000},
    {kTemplateRdw, 17000000, 20000000, 10000000, 120, 12500000, 5300000, 1200000},
    {kTemplateRdw, 20000000, 23000000, 10000000, 120, 14500000, 6500000, 1400000},
    {kTemplateRdw, 23000000, 27000000, 10000000, 120, 16500000, 7500000, 1700000},
    {kTemplateRdw, 27000000,        0, 10000000, 120, 16500000, 7500000, 1700000},
    {kTemplateTuv,        0, 17500000, 10000000, 270, 12500000, 5300000,  800000},
    {kTemplateTuv, 17500000, 20000000, 10000000, 120, 12500000, 5300000, 1100000},
    {kTemplateTuv, 20000000, 23000000, 10000000, 120, 14000000, 6500000, 1400000},
    {kTemplateTuv, 23000000, 25000000, 10000000, 120, 14000000, 6000000, 1400000},
    {kTemplateTuv, 25000000, 27000000, 10000000, 120, 14000000, 5000000, 1400000},
    {kTemplateTuv, 27000000,        0, 10000000, 120, 14000000, 5000000, 1400000},
};
// clang-format on

std::u16string Message(int32_t id) {
  char16_t buffer[512];
  // The buffer has no initial value, so it may be read only after the service returns 1; any other
  // status gives an empty string, which the callers use like any other text. The size passed
  // counts bytes, 1024 for the 512 characters, because sizeof measures the whole array.
  if (CallService<slot::GetQZCoreString>(id, buffer, static_cast<int32_t>(sizeof buffer), nullptr, nullptr, nullptr,
                                         nullptr) != 1)
    return {};
  return buffer;
}

// Copies at most capacity - 1 characters and the terminator.
void CopyBounded(std::u16string_view text, char16_t* out, int32_t capacity) {
  // The capacity check has to come first: with a capacity of 0, capacity - 1 would turn into a
  // huge size_t below and no longer limit the copy.
  if (!out || capacity <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.data(), n, out);
  out[n] = u'\0';
}

// A length of micrometres in the unit (a missing or zero factor reads as 1).
double InUnit(double micrometres, const ScalingUnitDetails* unit) {
  const double factor = unit && unit->Factor != 0 ? unit->Factor : 1.0;
  return micrometres / factor;
}

// Points are joined in the order given. A null result means no entity could be made; the title
// block ignores it and goes on with its other lines.
DwgEntityPLine* AddLine(DwgEntityView* view, std::initializer_list<sPoint> points, bool closed) {
  DwgEntityPLine* line = NewDwgPLine(view);
  if (!line) return nullptr;
  for (const sPoint& p : points) line->PLine.Add(&p);
  line->PLine.Closed = closed ? 1 : 0;
  return line;
}

void AddText(DwgEntityView* view, std::u16string_view text, double x, double y, double height) {
  DwgEntityText* entity = NewDwgText(view);
  if (!entity) return;
  // A string_view need not end in a terminator, and the copy service gets only a pointer, so the
  // text goes through a string of its own first.
  const std::u16string copy(text);
  CallService<slot::CopyTosChar>(__FILE__, __LINE__, &entity->Text, copy.c_str());
  entity->InsertPoint = sPoint{x, y, 0};
  entity->JustificationPoint = entity->InsertPoint;
  entity->Height = height;
  entity->Angle = 0;
}

// The text wrapped into lines of the width (characters x 0.4 x height),
// line n (from 1) at `top` - n x `step`; `centre` places each line centred
// on x, else its left edge is at x.
void AddWrappedText(DwgEntityView* view, const sChar* source, double x, double top, double height, double width,
                    double step, bool centre) {
  const std::u16string text = sCharString(source);
  if (text.empty()) return;
  std::u16string line;
  // Each pass wraps the text again from its start and takes line k; the first status other than 1
  // means k is past the last line and ends the loop.
  for (int32_t k = 0;; ++k) {
    const int32_t status = WrapTemplateText(text, height, width, 0, k, &line);
    if (status != 1) break;
    // A line comes back empty when the very first word is already over the limit. Nothing is drawn
    // for it, but k still advances, so its row stays blank.
    if (!line.empty()) {
      // Uses the same 0.4 x height per character as WrapTemplateText, so the two must change
      // together. Ten characters at height 15 count as 60 wide and start 30 left of x.
      const double left = centre ? x - static_cast<double>(line.size()) * 0.4 * height / 2 : x;
      AddText(view, line, left, top - (k + 1) * step, height);
    }
  }
}

}  // namespace

const TemplateStandardRule* FindTemplateStandardRule(int32_t kind, double overallLength, double scale) {
  if (kind < kTemplateEu || kind > kTemplateTuv) return nullptr;
  const double s = scale != 0 ? scale : 1.0;
  for (const TemplateStandardRule& rule : kRules) {
    if (rule.Kind != kind) continue;
    // The minimum is inclusive and the maximum exclusive, with 0 meaning no limit on that side. At
    // scale 1 an RDW length of exactly 20000000 therefore skips the row ending there and takes the
    // one starting there.
    const bool aboveMinimum = rule.MinimumLength == 0 || overallLength >= rule.MinimumLength * s;
    const bool belowMaximum = rule.MaximumLength == 0 || rule.MaximumLength * s > overallLength;
    if (aboveMinimum && belowMaximum) return &rule;
  }
  return nullptr;
}

// Unlike kStandards, kRules has no closing row of zeros, so its length is taken from the array
// itself.
int32_t TemplateStandardRuleCount() { return static_cast<int32_t>(std::size(kRules)); }

// Fills lines greedily and returns 1 with the line numbered from 0, or -1 if there is no such
// line. With height 2 and width 8, ten characters fit, so "turning circle of bus" gives "turning",
// "circle of" and "bus". Past the end, out still receives the last line, so callers must go by the
// status.
int32_t WrapTemplateText(std::u16string_view text, double height, double width, int32_t maximum, int32_t line,
                         std::u16string* out) {
  std::u16string current;
  int32_t index = 0;
  bool anyWord = false;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(u' ', at);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view word = text.substr(at, end - at);
    at = end + 1;
    // Leading, trailing and repeated spaces give empty words, which are dropped, so words in a
    // line are always joined by one space.
    if (word.empty()) continue;
    anyWord = true;
    std::u16string candidate = current;
    if (!candidate.empty()) candidate += u' ';
    candidate += word;
    const double length = static_cast<double>(candidate.size());
    const bool tooWide = width == 0 || length * 0.4 * height > width;
    const bool tooLong = maximum == 0 || length > maximum;
    // A line breaks only when both tests hold. A limit of 0 makes its own test true and leaves the
    // decision to the other; with both at 0, every word starts a new line.
    if (tooWide && tooLong) {
      if (index == line) {
        if (out) *out = current;
        return 1;
      }
      ++index;
      current.assign(word);
    } else {
      current = std::move(candidate);
    }
  }
  // The last line is never closed by a following word, so it is handed out here.
  if (out) *out = anyWord ? current : std::u16string();
  return anyWord && index == line ? 1 : -1;
}

int32_t GetTemplateTextLine(const char16_t* text, double height, double width, int32_t maximum, int32_t line,
                            char16_t* out, int32_t outChars) {
  std::u16string result;
  const int32_t status =
      WrapTemplateText(text ? std::u16string_view(text) : std::u16string_view(), height, width, maximum, line, &result);
  CopyBounded(result, out, outChars);
  return status;
}

// The table is static and ends with a row of zeros; no count is returned with it.
int32_t GetTemplateStandardsPtr(const TemplateStandard** list) {
  if (list) *list = kStandards;
  return 1;
}

int32_t GetDefaultTemplateOptions(TemplatePrinterOptions* options, DrawingSettings* settings) {
  if (!options || !settings) return -1;
  // Clears first, so any field not set below stays zero or null; moving this down would wipe the
  // defaults.
  std::memset(static_cast<void*>(options), 0, sizeof *options);
  ScalingUnitDetails* length = settings->DrawingUnits;
  ScalingUnitDetails* second = settings->ReportingUnits;
  options->TemplateStandard = kTemplateCustom;
  options->DrawingSettings = settings;
  options->Selection = -1;

  std::u16string file;
  // Folder and file name are joined as they are, with no separator added. Without a folder the
  // name stands alone.
  if (const char16_t* folder = CallService<slot::GetMySweptonDataFolder>()) file = folder;
  file += Message(kTemplateFileMessage);
  CopyBounded(file, options->OutputFile, kTemplateOutputFileChars);

  // These unit pointers are borrowed from settings, as is the settings pointer itself, so settings
  // must outlive the options.
  options->UnitRefs[0] = options->UnitRefs[2] = length;
  options->UnitRefs[1] = options->UnitRefs[3] = second;
  options->LimitRadiusUnit = length;
  options->LimitRadiusValue = InUnit(10000000, length);
  options->LimitRadiusBasis = settings->DefaultModelSettings.LimitSteeringRadiusBasis;
  options->AngleMask = 63;
  options->AngleColumns = 4;
  for (int32_t i = 0; i < kTemplateAngles; ++i) options->TurnAngles[i] = 30.0 * (i + 1);
  const PathModelSteering& forward = settings->DefaultModelSettings.Steering[0];
  options->TransitionMode = forward.SelectedMode;
  // Already expressed in their own units, so each value is copied together with its unit and not
  // converted by InUnit.
  options->DesignSpeed = forward.SpeedInUnits;
  options->DesignSpeedUnit = forward.SpeedUnits;
  options->LockToLockDistance = forward.LtoLDistanceInUnits;
  options->LockToLockUnit = forward.LtoLUnits;
  options->DisplayFlags = kTemplateWheelPaths | kTemplateBodyOutline | kTemplateStandardSet | kTemplateKerb;
  options->EnvelopeOffsetUnit = options->KerbUnit = options->ApproachUnit = length;
  options->OuterCircleUnit = options->InnerCircleUnit = length;
  options->SideOverturnUnit = options->ExitOverturnUnit = length;
  // With a unit Factor of 1000, 300000 becomes 300; without a drawing unit it stays in
  // micrometres.
  options->EnvelopeOffset = InUnit(300000, length);
  options->KerbDistance = InUnit(300000, length);
  options->ApproachLength = InUnit(10000000, length);
  options->OuterCircleRadius = InUnit(12500000, length);
  options->InnerCircleRadius = InUnit(5300000, length);
  options->EndViewScale = 0.5;
  options->SideOverturnDistance = InUnit(-1000000, length);
  options->ExitOverturnDistance = InUnit(-1000000, length);
  options->MaxOverturnAngle = 45;
  return 1;
}

// Measures the block if given, else the whole view, but always draws into the view. Measuring
// comes before any drawing, so the frame does not count towards its own size.
int32_t CreateTemplateTitleBlock(DwgEntityView* view, DwgEntityBlock* block) {
  if (!view) return -1;
  double x0 = kEmptyExtentsMin, y0 = kEmptyExtentsMin, x1 = kEmptyExtentsMax, y1 = kEmptyExtentsMax;
  const int32_t status = block ? CalcBlockExtents(block, &x0, &y0, &x1, &y1) : CalcViewExtents(view, &x0, &y0, &x1, &y1);
  // One percent of the longer side is the module for all margins and text heights. A 1000 x 500
  // drawing at the origin gives a = 10, a frame from (-10, -15) to (1010, 510), a strip down to
  // -115 and the divider at 806.
  const double a = 0.01 * std::max(x1 - x0, y1 - y0);
  // Nothing to frame: an empty page gets no title block.
  if (status != 1 || !(x0 <= x1) || !(y0 <= y1) || !(a > 0) || !std::isfinite(a)) return -1;
  x0 -= a;
  x1 += a;
  y1 += a;
  y0 -= 1.5 * a;
  const double width = x1 - x0;
  const double bottom = y0 - 10 * a;
  const double divider = x0 + 0.8 * width;
  AddLine(view, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, true);
  AddLine(view, {{x0, y0, 0}, {x0, bottom, 0}, {x1, bottom, 0}, {x1, y0, 0}}, true);
  AddLine(view, {{divider, y0, 0}, {divider, bottom, 0}}, true);

  const double top = y0 - 1.2 * a;
  AddText(view, Message(kTitleMessage), divider + 0.2 * a, top, a);
  // Centred in the right-hand fifth, shifted by the same 0.2 x a as the caption. In the example
  // above, a width of 204 at height 15 holds 34 characters a line.
  AddWrappedText(view, view->PlotSettings.TitleLine1, x0 + 0.9 * width + 0.2 * a, top, 1.5 * a, width / 5, 1.8 * a,
                 true);
  AddText(view, Message(kNotesMessage), x0 + 0.2 * a, top, a);
  AddWrappedText(view, view->PlotSettings.Notes, x0 + 0.2 * a, top, 1.5 * a, 0.8 * width, 1.8 * a, false);
  return 1;
}
