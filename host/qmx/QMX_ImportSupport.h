#pragma once
// What the two imports share: texts of records, the drawing's unit fields
// kept round an import, the host transaction an import runs in, and calls
// of junction services that have no typed stub here.
#include <cstdint>
#include <string>
#include <string_view>

#include "DrawingSettings.h"
#include "Slots.h"

struct JunctionArm;
struct sChar;

namespace qmx_import {

// The text of a tracked string ("" for none).
std::u16string TextOf(const sChar* text);
// Replaces a tracked string with the text.
void SetText(sChar** text, std::u16string_view value);
std::u16string Decimal(int64_t value);

// The unit fields of a drawing's settings, put back when the import ends
// whichever way it ends; with `unitMode` the drawing's own units are also
// taken up for the import's length.
class SavedUnits {
 public:
  SavedUnits(DrawingSettings* settings, bool unitMode);
  ~SavedUnits();
  SavedUnits(const SavedUnits&) = delete;
  SavedUnits& operator=(const SavedUnits&) = delete;

 private:
  DrawingSettings* settings_;
  ScalingUnitDetails* drawingUnits_;
  ScalingUnitDetails* libraryUnits_;
  ScalingUnitDetails* reportingUnits_;
  ScalingUnitDetails* librarySpeedUnits_;
  ScalingUnitDetails* reportingSpeedUnits_;
  double unitsPerDrawingUnit_;
  double drawingUnitsPerMasterUnit_;
  int32_t useHostDrawingSettings_;
};

// A transaction of the host, aborted unless committed.
class HostTransaction {
 public:
  HostTransaction();
  ~HostTransaction();
  HostTransaction(const HostTransaction&) = delete;
  HostTransaction& operator=(const HostTransaction&) = delete;
  void Commit();
  void Abort();

 private:
  bool open_ = false;
};

// Calls a junction service of a slot that has no typed stub here: the
// slot's failure (-11) when the junction module or the service is missing.
template <typename R, typename... Args>
R CallJunctionService(int32_t slotNumber, Args... args) {
  SlotFn* cell = SlotCell(Settings, slotNumber);
  if (!cell || !*cell || Settings->ModuleDown[kDownJTN]) return static_cast<R>(-11);
  return reinterpret_cast<R (*)(Args...)>(*cell)(args...);
}

// Frees an arm that never joined a junction, with its texts and line.
void DropUnaddedArm(JunctionArm** arm);

}  // namespace qmx_import
