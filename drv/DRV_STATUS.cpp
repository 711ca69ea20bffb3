// The one-line summary of a path that the host shows on its status line:
// speed, smallest centre-line radius, length and the errors at its end.
#include <iterator>
#include <string>

#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"

namespace {

constexpr char kSource[] = "..\\drv\\DRV_STATUS";
constexpr int32_t kTextChars = 512;

// The error texts of the point bits, in the order they are joined.
struct ErrorText {
  int32_t Bit;
  int32_t Message;
};
constexpr ErrorText kErrorTexts[] = {{kPointOverSteered, 10080},    {kPointTurnedTooFast, 10081},
                                     {kPointSectionTooLong, 10083}, {kPointOverArticulated, 10082},
                                     {kPointTurnTooTight, 10086},   {kPointInternalError, 10127}};
constexpr int32_t kFailedSectionMessage = 10128;

std::u16string Message(int32_t id, const std::u16string& insert = {}) {
  char16_t text[kTextChars];
  if (GetQZCoreString(id, text, sizeof text, insert.empty() ? nullptr : insert.c_str(), nullptr, nullptr,
                      nullptr) != 1)
    return {};
  return text;
}

std::u16string Value(double value, const ScalingUnitDetails* unit) {
  char16_t abbreviation[64] = u"";
  // The capacity counts characters, not bytes.
  if (unit) GetUnitAbbreviation(unit, abbreviation, static_cast<int32_t>(std::size(abbreviation)));
  char16_t text[kTextChars];
  FormatDoubleUnits(value, abbreviation, 0, 2, false, text);
  return text;
}

std::u16string Number(double value) {
  char16_t text[kTextChars];
  FormatDouble(value, 0, 2, false, text);
  return text;
}

}  // namespace

int32_t SetPathStatusText(PathHeader* path, int32_t force) {
  if (!path || path->SuppressStatusText) return 1;
  const PathPoint* last = LastPoint(path);
  std::u16string text;
  int32_t result = 1;
  if (last) {
    std::u16string errors;
    if (last->StatusFlags & kPointErrors) {
      for (const ErrorText& entry : kErrorTexts) {
        if (!(last->StatusFlags & entry.Bit)) continue;
        if (!errors.empty()) errors += u" & ";
        errors += Message(entry.Message);
      }
    } else if (const PathSection* section = LastSection(path);
               section != last->Section || (section && (section->StatusFlags & kSectionFailed))) {
      // The path ends before its last section: that section has no points
      // (it could not be driven), or it failed. A caller that wants quiet
      // text while a section waits for its command suppresses the text.
      errors = Message(kFailedSectionMessage);
    } else {
      result = 0;
    }
    const int32_t d = last->Section && last->Section->Direction == kReverse ? kReverse : kForwards;
    const PathModel* model = LastModel(path);
    const CalculatedModelMode* mode = model ? model->Modes[d] : nullptr;
    const ScalingUnitDetails* lengthUnit = path->HostData.DrawingUnits;
    const double factor = PathScale(path) * (lengthUnit ? lengthUnit->Factor : 1.0);
    if (model) {
      const PathModelSteering& steering = model->Steering[d];
      text = Message(d == kReverse ? 10439 : 10436, Value(steering.SpeedInUnits, steering.SpeedUnits));
    }
    text += u" ";
    text += Message(10437, Value(mode ? mode->MinCenterLineRadius * factor : 0, lengthUnit));
    if (mode && mode->MaximumLockFactor != 1) text += u" (" + Number(mode->MaximumLockFactor * 100) + u"%)";
    text += u" " + Message(10438, Value(last->DistanceFromStartofPathInDU * factor, lengthUnit));
    if (!errors.empty()) text += u" - " + errors;
  }
  const bool changed = sCharString(path->HostData.StatusText) != text;
  CopyTosChar(kSource, __LINE__, &path->HostData.StatusText, text.c_str());
  if ((changed || force) && !path->HostData.IsInternal) DisplayCADStatus(-1, text.c_str());
  return result;
}
