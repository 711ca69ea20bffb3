/*
 * Gives an import its text helpers and two scope guards, one for a drawing's unit fields and one
 * for a host transaction. Each guard finishes in its destructor, so an early return still puts the
 * units back and aborts uncommitted work. The settings object must outlive the guard that holds
 * its address.
 */
#include "host/qmx/QMX_ImportSupport.h"

#include "Junctions.h"
#include "kovex/kvdb.h"
#include "lib_dwg.h"

namespace qmx_import {

namespace {
constexpr char kSource[] = "HOST\\QMX\\QMXIMPORT";
}  // namespace

std::u16string TextOf(const sChar* text) {
  const char16_t* held = text ? sCharPtr(text) : nullptr;
  return held ? std::u16string(held) : std::u16string();
}

void SetText(sChar** text, std::u16string_view value) {
  // The view need not end in a zero, so the copy supplies one for the C-string call.
  const std::u16string copy(value);
  CopyTosChar(kSource, __LINE__, text, copy.c_str());
}

std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

SavedUnits::SavedUnits(DrawingSettings* settings, bool unitMode)
    : settings_(settings),
      drawingUnits_(settings->DrawingUnits),
      libraryUnits_(settings->LibraryUnits),
      reportingUnits_(settings->ReportingUnits),
      librarySpeedUnits_(settings->LibrarySpeedUnits),
      reportingSpeedUnits_(settings->ReportingSpeedUnits),
      unitsPerDrawingUnit_(settings->UnitsPerDrawingUnit),
      drawingUnitsPerMasterUnit_(settings->DrawingUnitsPerMasterUnit),
      useHostDrawingSettings_(settings->UseHostDrawingSettings) {
  // Set only after the initialisers have saved the old flag, or the destructor would put back 1.
  if (unitMode) settings->UseHostDrawingSettings = 1;
}

SavedUnits::~SavedUnits() {
  settings_->DrawingUnits = drawingUnits_;
  settings_->LibraryUnits = libraryUnits_;
  settings_->ReportingUnits = reportingUnits_;
  settings_->LibrarySpeedUnits = librarySpeedUnits_;
  settings_->ReportingSpeedUnits = reportingSpeedUnits_;
  settings_->UnitsPerDrawingUnit = unitsPerDrawingUnit_;
  settings_->DrawingUnitsPerMasterUnit = drawingUnitsPerMasterUnit_;
  settings_->UseHostDrawingSettings = useHostDrawingSettings_;
}

// A start that returns null leaves open_ false, and Commit and Abort then do nothing.
HostTransaction::HostTransaction() { open_ = kvTransactionManager()->startTransaction() != nullptr; }

HostTransaction::~HostTransaction() { Abort(); }

void HostTransaction::Commit() {
  if (!open_) return;
  // Cleared before the call, so the destructor's Abort leaves an ended transaction alone.
  open_ = false;
  kvTransactionManager()->endTransaction();
}

void HostTransaction::Abort() {
  if (!open_) return;
  open_ = false;
  kvTransactionManager()->abortTransaction();
}

void DropUnaddedArm(JunctionArm** arm) {
  if (!arm || !*arm) return;
  for (sChar** text : {&(*arm)->GUID, &(*arm)->Name, &(*arm)->Description, &(*arm)->Notes})
    if (*text) {
      ReleaseMemory(*text, kSource, __LINE__);
      *text = nullptr;
    }
  DropsPLineVertexList(&(*arm)->Alignment);
  // The arm goes last, since its texts and line are reached through it.
  ReleaseMemory(*arm, kSource, __LINE__);
  *arm = nullptr;
}

}  // namespace qmx_import
