// The record readers and writers beneath the drawing settings' record set.
#include "db/DB_SettingsRecords.h"

#include <array>
#include <utility>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_StreamJson.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_SettingsRecords";

int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}

// The attribute blocks of the path display record, in filed order.
using GraphicBlock = std::pair<ReportAttribDetails PathGraphicDetails::*, const char16_t*>;
constexpr std::array<GraphicBlock, 8> kGraphicBlocks = {{
    {&PathGraphicDetails::PathAttributes, u"PathAttributes"},
    {&PathGraphicDetails::ErroredPathAttributes, u"ErroredPathAttributes"},
    {&PathGraphicDetails::WarningSymbolAttributes, u"WarningSymbolAttributes"},
    {&PathGraphicDetails::PathMaximumAttributes, u"PathMaximumAttributes"},
    {&PathGraphicDetails::TowLineAttributes, u"TowLineAttributes"},
    {&PathGraphicDetails::SectionMarkerAttributes, u"SectionMarkerAttributes"},
    {&PathGraphicDetails::ModelMarkerAttributes, u"ModelMarkerAttributes"},
    {&PathGraphicDetails::NoseAttributes, u"NoseAttributes"},
}};

// ---------------------------------------------------------------------------
// Sub-reports

void WriteEnvelopes(WriteStreamDetails* writer, const SubReportEnvelopes* e) {
  WriteLongToStream(writer, u"LociFlags", e->LociFlags);
  WriteReportAttributesToStream(writer, u"LociAttributes", &e->LociAttributes);
  WriteLongToStream(writer, u"EnvelopeFlags", e->EnvelopeFlags);
  WriteAngleToStream(writer, u"EnvelopeHatchAngle", e->EnvelopeHatchAngle);
  WriteLongToStream(writer, u"EnvelopeHatchColourFactor", e->EnvelopeHatchColourFactor);
  WriteLengthToStream(writer, u"EnvelopeHatchSpacing", e->EnvelopeHatchSpacing);
  WriteReportAttributesToStream(writer, u"EnvelopeAttributes", &e->EnvelopeAttributes);
  WriteLengthToStream(writer, u"EnvelopeOffset1", e->EnvelopeOffset1);
  WriteLongToStream(writer, u"EnvelopeOffset1Flags", e->EnvelopeOffset1Flags);
  WriteAngleToStream(writer, u"EnvelopeOffset1HatchAngle", e->EnvelopeOffset1HatchAngle);
  WriteLongToStream(writer, u"EnvelopeOffset1HatchColourFactor", e->EnvelopeOffset1HatchColourFactor);
  WriteLengthToStream(writer, u"EnvelopeOffset1HatchSpacing", e->EnvelopeOffset1HatchSpacing);
  WriteReportAttributesToStream(writer, u"EnvelopeOffset1Attributes", &e->EnvelopeOffset1Attributes);
  WriteLengthToStream(writer, u"EnvelopeOffset2", e->EnvelopeOffset2);
  WriteLongToStream(writer, u"EnvelopeOffset2Flags", e->EnvelopeOffset2Flags);
  WriteAngleToStream(writer, u"EnvelopeOffset2HatchAngle", e->EnvelopeOffset2HatchAngle);
  WriteLongToStream(writer, u"EnvelopeOffset2HatchColourFactor", e->EnvelopeOffset2HatchColourFactor);
  WriteLengthToStream(writer, u"EnvelopeOffset2HatchSpacing", e->EnvelopeOffset2HatchSpacing);
  WriteReportAttributesToStream(writer, u"EnvelopeOffset2Attributes", &e->EnvelopeOffset2Attributes);
}

void ReadEnvelopes(ReadStreamDetails* reader, SubReportEnvelopes* e, DrawingSettings* settings) {
  ReadLongFromStream(reader, u"LociFlags", &e->LociFlags);
  ReadReportAttributesFromStream(reader, u"LociAttributes", &e->LociAttributes, settings);
  ReadLongFromStream(reader, u"EnvelopeFlags", &e->EnvelopeFlags);
  ReadAngleFromStream(reader, u"EnvelopeHatchAngle", &e->EnvelopeHatchAngle);
  ReadLongFromStream(reader, u"EnvelopeHatchColourFactor", &e->EnvelopeHatchColourFactor);
  ReadLengthFromStream(reader, u"EnvelopeHatchSpacing", &e->EnvelopeHatchSpacing);
  ReadReportAttributesFromStream(reader, u"EnvelopeAttributes", &e->EnvelopeAttributes, settings);
  ReadLengthFromStream(reader, u"EnvelopeOffset1", &e->EnvelopeOffset1);
  ReadLongFromStream(reader, u"EnvelopeOffset1Flags", &e->EnvelopeOffset1Flags);
  ReadAngleFromStream(reader, u"EnvelopeOffset1HatchAngle", &e->EnvelopeOffset1HatchAngle);
  ReadLongFromStream(reader, u"EnvelopeOffset1HatchColourFactor", &e->EnvelopeOffset1HatchColourFactor);
  ReadLengthFromStream(reader, u"EnvelopeOffset1HatchSpacing", &e->EnvelopeOffset1HatchSpacing);
  ReadReportAttributesFromStream(reader, u"EnvelopeOffset1Attributes", &e->EnvelopeOffset1Attributes, settings);
  ReadLengthFromStream(reader, u"EnvelopeOffset2", &e->EnvelopeOffset2);
  ReadLongFromStream(reader, u"EnvelopeOffset2Flags", &e->EnvelopeOffset2Flags);
  ReadAngleFromStream(reader, u"EnvelopeOffset2HatchAngle", &e->EnvelopeOffset2HatchAngle);
  ReadLongFromStream(reader, u"EnvelopeOffset2HatchColourFactor", &e->EnvelopeOffset2HatchColourFactor);
  ReadLengthFromStream(reader, u"EnvelopeOffset2HatchSpacing", &e->EnvelopeOffset2HatchSpacing);
  ReadReportAttributesFromStream(reader, u"EnvelopeOffset2Attributes", &e->EnvelopeOffset2Attributes, settings);
}

void WriteSubReport(WriteStreamDetails* writer, SubReport_Header* subReport) {
  WriteLongToStream(writer, u"ObjectType", subReport->Header.StructID);
  WriteLongToStream(writer, u"ShapeGroupTypeID", subReport->ShapeGroupTypeID);
  WriteLongToStream(writer, u"ZOrder", subReport->ZOrder);
  WriteLongToStream(writer, u"Flags", subReport->Flags);
  WriteLongToStream(writer, u"DiscreteOutlineFlags", subReport->DiscreteOutlineFlags);
  WriteLongToStream(writer, u"DiscreteOffsetCount", CountLListElements(&subReport->DiscreteOffsets));
  BeginStreamArrayItem(writer, u"DiscreteOffset", false);
  for (void* item = subReport->DiscreteOffsets.Head; item; item = HeaderOf(item)->Next)
    WriteLengthToStream(writer, u"DiscreteOffset", static_cast<SubReportDiscreteOffset*>(item)->DiscreteOffset);
  EndStreamArrayItem(writer, u"DiscreteOffset", false);
  WriteReportAttributesToStream(writer, u"DiscreteOutlineAttributes", &subReport->DiscreteOutlineAttributes);
  WriteLongToStream(writer, u"SpacedOutlineFlags", subReport->SpacedOutlineFlags);
  WriteLengthToStream(writer, u"SpacedOutlineNominalDistance", subReport->SpacedOutlineNominalDistance);
  WriteReportAttributesToStream(writer, u"SpacedOutlineAttributes", &subReport->SpacedOutlineAttributes);
  if (const SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) WriteEnvelopes(writer, envelopes);
  if (subReport->Header.StructID == kSubReportServiceReport) {
    const auto* service = static_cast<const SubReport_ServiceReport*>(subReport);
    WriteLongToStream(writer, u"ObjectAttribTypeID", service->ObjectAttribTypeID);
    WriteLongToStream(writer, u"AttribFlags", service->AttribFlags);
    WriteLengthToStream(writer, u"MinCircleRadius", service->MinCircleRadius);
    WriteLengthToStream(writer, u"MaxCircleRadius", service->MaxCircleRadius);
  }
}

void ReadSubReport(ReadStreamDetails* reader, MainReport* report, DrawingSettings* settings) {
  int32_t kind = 0;
  int32_t group = 0;
  ReadLongFromStream(reader, u"ObjectType", &kind);
  ReadLongFromStream(reader, u"ShapeGroupTypeID", &group);
  if (reader->Status != 1) return;
  SubReport_Header* subReport = kind >= kSubReportOutlineWithLoci && kind <= kSubReportClearance
                                    ? CreateSubReport(report, static_cast<int16_t>(kind), group)
                                    : nullptr;
  if (!subReport) {
    Fail(reader);
    return;
  }
  subReport->ShapeGroupTypeID = group;
  ReadLongFromStream(reader, u"ZOrder", &subReport->ZOrder);
  ReadLongFromStream(reader, u"Flags", &subReport->Flags);
  ReadLongFromStream(reader, u"DiscreteOutlineFlags", &subReport->DiscreteOutlineFlags);
  int32_t offsets = 0;
  ReadLongFromStream(reader, u"DiscreteOffsetCount", &offsets);
  if (reader->Status == 1 && (offsets < 0 || offsets > kMaxDiscreteOffsetsRead)) Fail(reader);
  for (int32_t i = 0; i < offsets && reader->Status == 1; ++i) {
    auto* offset = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, kSource, __LINE__);
    if (!offset) {
      Fail(reader);
      break;
    }
    AddToLList(offset, &subReport->DiscreteOffsets);
    ReadLengthFromStream(reader, u"DiscreteOffset", &offset->DiscreteOffset);
  }
  ReadReportAttributesFromStream(reader, u"DiscreteOutlineAttributes", &subReport->DiscreteOutlineAttributes,
                                 settings);
  ReadLongFromStream(reader, u"SpacedOutlineFlags", &subReport->SpacedOutlineFlags);
  ReadLengthFromStream(reader, u"SpacedOutlineNominalDistance", &subReport->SpacedOutlineNominalDistance);
  ReadReportAttributesFromStream(reader, u"SpacedOutlineAttributes", &subReport->SpacedOutlineAttributes, settings);
  if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) ReadEnvelopes(reader, envelopes, settings);
  if (kind == kSubReportServiceReport) {
    auto* service = static_cast<SubReport_ServiceReport*>(subReport);
    ReadLongFromStream(reader, u"ObjectAttribTypeID", &service->ObjectAttribTypeID);
    ReadLongFromStream(reader, u"AttribFlags", &service->AttribFlags);
    ReadLengthFromStream(reader, u"MinCircleRadius", &service->MinCircleRadius);
    ReadLengthFromStream(reader, u"MaxCircleRadius", &service->MaxCircleRadius);
  }
}

// A record of a standards pool: number, parent and name.
template <typename Record>
int32_t WritePoolItem(WriteStreamDetails* writer, const char16_t* key, const Record* record) {
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ID", record->ID);
  WriteLongToStream(writer, u"ParentID", record->ParentID);
  WriteSCharToStream(writer, u"Name", record->Name);
  EndStreamObject(writer);
  return writer->Status;
}

template <typename Record>
int32_t ReadPoolItem(ReadStreamDetails* reader, const char16_t* key, Record* record) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!record) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ID", &record->ID);
  ReadLongFromStream(reader, u"ParentID", &record->ParentID);
  ReadSCharFromStream(reader, u"Name", &record->Name);
  LeaveStreamObject(reader);
  return reader->Status;
}

// The header of a pool file: its name and its number counter.
template <typename Pool>
void WritePoolHeader(WriteStreamDetails* writer, const char16_t* key, const Pool* pool) {
  BeginStreamObject(writer, key);
  WriteSCharToStream(writer, u"Name", pool->Name);
  WriteLongToStream(writer, u"IDCounter", pool->IDCounter);
  EndStreamObject(writer);
}

template <typename Pool>
int32_t ReadPoolHeader(ReadStreamDetails* reader, const char16_t* key, Pool* pool) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!pool) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadSCharFromStream(reader, u"Name", &pool->Name);
  int32_t counter = 0;
  ReadLongFromStream(reader, u"IDCounter", &counter);
  if (counter > pool->IDCounter) pool->IDCounter = counter;
  LeaveStreamObject(reader);
  return reader->Status;
}

// Opens an item of a pool's list: in JSON an element of the array under the
// list's key; in binary the record's "ObjectType".
void BeginPoolItem(WriteStreamDetails* writer, const char16_t* listKey, int32_t structId) {
  if (writer->Json)
    BeginStreamArrayItem(writer, listKey, true);
  else
    WriteLongToStream(writer, u"ObjectType", structId);
}
void EndPoolItem(WriteStreamDetails* writer, const char16_t* listKey) {
  if (writer->Json) EndStreamArrayItem(writer, listKey, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Path display record

int32_t WritePathGraphicDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                        const PathGraphicDetails* graphics) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!graphics) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ZOrder", graphics->ZOrder);
  WriteLongToStream(writer, u"Flags", graphics->Flags);
  WriteSCharToStream(writer, u"LayerName", graphics->LayerName);
  for (const auto& [block, name] : kGraphicBlocks) WriteReportAttributesToStream(writer, name, &(graphics->*block));
  WriteLengthToStream(writer, u"WarningSymbolHeight", graphics->WarningSymbolHeight);
  WriteLengthToStream(writer, u"PathMaximumTextHeight", graphics->PathMaximumTextHeight);
  WriteLengthToStream(writer, u"PathMaximumArrowHeight", graphics->PathMaximumArrowHeight);
  WriteLengthToStream(writer, u"PathMaximumMaxRadiusLineLength", graphics->PathMaximumMaxRadiusLineLength);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadPathGraphicDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, PathGraphicDetails* graphics,
                                         DrawingSettings* settings) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!graphics) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ZOrder", &graphics->ZOrder);
  ReadLongFromStream(reader, u"Flags", &graphics->Flags);
  ReadSCharFromStream(reader, u"LayerName", &graphics->LayerName);
  for (const auto& [block, name] : kGraphicBlocks)
    ReadReportAttributesFromStream(reader, name, &(graphics->*block), settings);
  ReadLengthFromStream(reader, u"WarningSymbolHeight", &graphics->WarningSymbolHeight);
  ReadLengthFromStream(reader, u"PathMaximumTextHeight", &graphics->PathMaximumTextHeight);
  ReadLengthFromStream(reader, u"PathMaximumArrowHeight", &graphics->PathMaximumArrowHeight);
  ReadLengthFromStream(reader, u"PathMaximumMaxRadiusLineLength", &graphics->PathMaximumMaxRadiusLineLength);
  LeaveStreamObject(reader);
  SetPathGraphicsAttribTypeFlags(graphics);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Main reports

int32_t WriteMainReportToStream(WriteStreamDetails* writer, const char16_t* key, const MainReport* report) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!report) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ReportNumber", report->ReportNumber);
  WriteLongToStream(writer, u"ZOrder", report->ZOrder);
  WriteLongToStream(writer, u"Flags", report->Flags);
  WriteSCharToStream(writer, u"UserLayerName", report->UserLayerName);
  WriteSCharToStream(writer, u"Title", report->Title);
  WriteSCharToStream(writer, u"Notes", report->Notes);
  WriteLongToStream(writer, u"SubReportCount", CountLListElements(&report->SubReports));
  for (void* item = report->SubReports.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    BeginStreamArrayItem(writer, u"SubReports", true);
    WriteSubReport(writer, static_cast<SubReport_Header*>(item));
    EndStreamArrayItem(writer, u"SubReports", true);
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadMainReportFromStream(ReadStreamDetails* reader, const char16_t* key, MainReport* report,
                                 DrawingSettings* settings, PathHeader*) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!report) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ReportNumber", &report->ReportNumber);
  ReadLongFromStream(reader, u"ZOrder", &report->ZOrder);
  ReadLongFromStream(reader, u"Flags", &report->Flags);
  ReadSCharFromStream(reader, u"UserLayerName", &report->UserLayerName);
  ReadSCharFromStream(reader, u"Title", &report->Title);
  ReadSCharFromStream(reader, u"Notes", &report->Notes);
  int32_t count = 0;
  ReadLongFromStream(reader, u"SubReportCount", &count);
  if (reader->Status == 1 && (count < 0 || count > kMaxSubReportsRead)) Fail(reader);
  for (int32_t i = 0; i < count && reader->Status == 1; ++i) {
    EnterStreamArrayItem(reader, u"SubReports", i);
    ReadSubReport(reader, report, settings);
    LeaveStreamArrayItem(reader, u"SubReports", i);
  }
  LeaveStreamObject(reader);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Path model

int32_t WritePathModelToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader*, const PathModel* model) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!model) {
    writer->Status = -1;
    return -1;
  }
  const PathModel& m = *model;
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"LimitSteeringMode", m.LimitSteeringMode);
  WriteLongToStream(writer, u"LimitSteeringLockRatePercent", m.LimitSteeringLockRatePercent);
  WriteLongToStream(writer, u"LimitSteeringPercent", m.LimitSteeringPercent);
  WriteLongToStream(writer, u"LimitSteeringAngle", m.LimitSteeringAngle);
  WriteLongToStream(writer, u"LimitSteeringRadius", m.LimitSteeringRadius);
  WriteLongToStream(writer, u"LimitSteeringRadiusBasis", m.LimitSteeringRadiusBasis);
  WriteLongToStream(writer, u"LimitArticMode", m.LimitArticMode);
  WriteLongToStream(writer, u"LimitArticPercent", m.LimitArticPercent);
  WriteLongToStream(writer, u"LimitArticAngle", m.LimitArticAngle);
  WriteLongToStream(writer, u"StorageInterval", m.StorageInterval);
  WriteLongToStream(writer, u"MaxDriveToError", m.MaxDriveToError);
  WriteLongToStream(writer, u"MaxPathSectionLength", m.MaxPathSectionLength);
  WriteLongToStream(writer, u"MaxOverturnAngle", m.MaxOverturnAngle);
  for (const PathModelSteering& s : m.Steering) {
    BeginStreamArrayItem(writer, u"Steering", true);
    WriteLongToStream(writer, u"SelectedMode", s.SelectedMode);
    WriteDoubleToStream(writer, u"SpeedInUnits", s.SpeedInUnits);
    WriteUnitToStream(writer, u"SpeedUnits", s.SpeedUnits);
    WriteDoubleToStream(writer, u"LtoLDistanceInUnits", s.LtoLDistanceInUnits);
    WriteUnitToStream(writer, u"LtoLUnits", s.LtoLUnits);
    EndStreamArrayItem(writer, u"Steering", true);
  }
  for (const PathModelUnitOffset& o : m.UnitOffset) {
    BeginStreamArrayItem(writer, u"PathUnitOffsets", true);
    WriteLongToStream(writer, u"PathUnitOffsetType", o.PathUnitOffsetType);
    WriteLongToStream(writer, u"PathUnitNumber", o.PathUnitNumber);
    WriteLongToStream(writer, u"PathUnitOffsetX", o.PathUnitOffsetX);
    WriteLongToStream(writer, u"PathUnitOffsetY", o.PathUnitOffsetY);
    WriteLongToStream(writer, u"PathUnitOffsetZ", o.PathUnitOffsetZ);
    WriteLongToStream(writer, u"PathUnitOffsetLeft", o.PathUnitOffsetLeft);
    WriteLongToStream(writer, u"PathUnitOffsetRight", o.PathUnitOffsetRight);
    WriteLongToStream(writer, u"PathUnitOffsetDirection", o.PathUnitOffsetDirection);
    WriteLongToStream(writer, u"PathUnitOffsetTypePosition", o.PathUnitOffsetTypePosition);
    EndStreamArrayItem(writer, u"PathUnitOffsets", true);
  }
  WriteLongToStream(writer, u"LimitForDynamics", m.LimitForDynamics);
  WriteLongToStream(writer, u"DynamicsReference", m.DynamicsReference);
  WriteLongToStream(writer, u"DynamicsContext", m.DynamicsContext);
  WriteLongToStream(writer, u"DynamicsFlags", m.DynamicsFlags);
  WriteLongToStream(writer, u"DynamicsSideFrictionFactor", m.DynamicsSideFrictionFactor);
  WriteLongToStream(writer, u"DynamicsSuperElevation", m.DynamicsSuperElevation);
  WriteLongToStream(writer, u"DynamicsMinSpeed", m.DynamicsMinSpeed);
  WriteLongToStream(writer, u"DynamicsMinRadius", m.DynamicsMinRadius);
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadPathModelFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader*, PathModel* model, void*) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!model) return Fail(reader);
  PathModel& m = *model;
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"LimitSteeringMode", &m.LimitSteeringMode);
  ReadLongFromStream(reader, u"LimitSteeringLockRatePercent", &m.LimitSteeringLockRatePercent);
  ReadLongFromStream(reader, u"LimitSteeringPercent", &m.LimitSteeringPercent);
  ReadLongFromStream(reader, u"LimitSteeringAngle", &m.LimitSteeringAngle);
  ReadLongFromStream(reader, u"LimitSteeringRadius", &m.LimitSteeringRadius);
  ReadLongFromStream(reader, u"LimitSteeringRadiusBasis", &m.LimitSteeringRadiusBasis);
  ReadLongFromStream(reader, u"LimitArticMode", &m.LimitArticMode);
  ReadLongFromStream(reader, u"LimitArticPercent", &m.LimitArticPercent);
  ReadLongFromStream(reader, u"LimitArticAngle", &m.LimitArticAngle);
  ReadLongFromStream(reader, u"StorageInterval", &m.StorageInterval);
  ReadLongFromStream(reader, u"MaxDriveToError", &m.MaxDriveToError);
  ReadLongFromStream(reader, u"MaxPathSectionLength", &m.MaxPathSectionLength);
  ReadLongFromStream(reader, u"MaxOverturnAngle", &m.MaxOverturnAngle);
  for (int32_t i = 0; i < 2; ++i) {
    PathModelSteering& s = m.Steering[i];
    EnterStreamArrayItem(reader, u"Steering", i);
    ReadLongFromStream(reader, u"SelectedMode", &s.SelectedMode);
    ReadDoubleFromStream(reader, u"SpeedInUnits", &s.SpeedInUnits);
    ReadUnitFromStream(reader, u"SpeedUnits", &s.SpeedUnits);
    ReadDoubleFromStream(reader, u"LtoLDistanceInUnits", &s.LtoLDistanceInUnits);
    ReadUnitFromStream(reader, u"LtoLUnits", &s.LtoLUnits);
    LeaveStreamArrayItem(reader, u"Steering", i);
  }
  for (int32_t i = 0; i < 2; ++i) {
    PathModelUnitOffset& o = m.UnitOffset[i];
    EnterStreamArrayItem(reader, u"PathUnitOffsets", i);
    ReadLongFromStream(reader, u"PathUnitOffsetType", &o.PathUnitOffsetType);
    ReadLongFromStream(reader, u"PathUnitNumber", &o.PathUnitNumber);
    ReadLongFromStream(reader, u"PathUnitOffsetX", &o.PathUnitOffsetX);
    ReadLongFromStream(reader, u"PathUnitOffsetY", &o.PathUnitOffsetY);
    ReadLongFromStream(reader, u"PathUnitOffsetZ", &o.PathUnitOffsetZ);
    ReadLongFromStream(reader, u"PathUnitOffsetLeft", &o.PathUnitOffsetLeft);
    ReadLongFromStream(reader, u"PathUnitOffsetRight", &o.PathUnitOffsetRight);
    ReadLongFromStream(reader, u"PathUnitOffsetDirection", &o.PathUnitOffsetDirection);
    ReadLongFromStream(reader, u"PathUnitOffsetTypePosition", &o.PathUnitOffsetTypePosition);
    LeaveStreamArrayItem(reader, u"PathUnitOffsets", i);
  }
  ReadLongFromStream(reader, u"LimitForDynamics", &m.LimitForDynamics);
  ReadLongFromStream(reader, u"DynamicsReference", &m.DynamicsReference);
  ReadLongFromStream(reader, u"DynamicsContext", &m.DynamicsContext);
  ReadLongFromStream(reader, u"DynamicsFlags", &m.DynamicsFlags);
  ReadLongFromStream(reader, u"DynamicsSideFrictionFactor", &m.DynamicsSideFrictionFactor);
  ReadLongFromStream(reader, u"DynamicsSuperElevation", &m.DynamicsSuperElevation);
  ReadLongFromStream(reader, u"DynamicsMinSpeed", &m.DynamicsMinSpeed);
  ReadLongFromStream(reader, u"DynamicsMinRadius", &m.DynamicsMinRadius);
  LeaveStreamObject(reader);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// The legacy report

int32_t ReadReportDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, ReportDetails* legacy,
                                    DrawingSettings*) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!legacy) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ReportNumber", &legacy->ReportNumber);
  ReadLongFromStream(reader, u"Flags", &legacy->Flags);
  ReadSCharFromStream(reader, u"UserLayerName", &legacy->UserLayerName);
  ReadSCharFromStream(reader, u"Title", &legacy->Title);
  ReadSCharFromStream(reader, u"Notes", &legacy->Notes);
  ReadLongFromStream(reader, u"BodyCommonFlags", &legacy->BodyCommonFlags);
  ReadLongFromStream(reader, u"BodyFlags", &legacy->BodyFlags);
  ReadLongFromStream(reader, u"ChassisCommonFlags", &legacy->ChassisCommonFlags);
  ReadLongFromStream(reader, u"ChassisFlags", &legacy->ChassisFlags);
  ReadLongFromStream(reader, u"SymbolFlags", &legacy->SymbolFlags);
  LeaveStreamObject(reader);
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Parking standard pools

int32_t WriteParkingLayoutStandardFileToStream(WriteStreamDetails* writer, const char16_t* key,
                                               ParkingLayoutStandardFile* pool) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!pool) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  const char16_t* fileKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardFile);
  BeginPoolItem(writer, fileKey, kStructIdParkingLayoutStandardFile);
  WritePoolHeader(writer, u"StandardHeader", pool);
  EndPoolItem(writer, fileKey);
  const char16_t* groupsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandardGroup);
  for (void* item = pool->Groups.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    BeginPoolItem(writer, groupsKey, kStructIdParkingLayoutStandardGroup);
    WritePoolItem(writer, u"StandardGroup", static_cast<ParkingLayoutStandardGroup*>(item));
    EndPoolItem(writer, groupsKey);
  }
  const char16_t* standardsKey = GetStructIDJsonKey(kStructIdParkingLayoutStandard);
  for (void* item = pool->Standards.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    BeginPoolItem(writer, standardsKey, kStructIdParkingLayoutStandard);
    WritePoolItem(writer, u"ParkingLayoutStandard", static_cast<ParkingLayoutStandard*>(item));
    EndPoolItem(writer, standardsKey);
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadParkingLayoutStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                ParkingLayoutStandardFile* pool) {
  return ReadPoolHeader(reader, key, pool);
}

int32_t ReadParkingLayoutStandardFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            ParkingLayoutStandard* standard, DrawingSettings*) {
  return ReadPoolItem(reader, key, standard);
}

int32_t ReadParkingLayoutStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                 ParkingLayoutStandardGroup* group) {
  return ReadPoolItem(reader, key, group);
}

// ---------------------------------------------------------------------------
// Junction standard pools

int32_t WriteJunctionStandardFileToStream(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile* pool) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!pool) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  const char16_t* fileKey = GetStructIDJsonKey(kStructIdJunctionStandardFile);
  BeginPoolItem(writer, fileKey, kStructIdJunctionStandardFile);
  WritePoolHeader(writer, u"JunctionStandardPool", pool);
  EndPoolItem(writer, fileKey);
  for (void* item = pool->Items.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    const int32_t kind = HeaderOf(item)->StructID;
    if (kind == kStructIdJunctionStandardGroup) {
      const char16_t* groupsKey = GetStructIDJsonKey(kind);
      BeginPoolItem(writer, groupsKey, kind);
      WritePoolItem(writer, u"JunctionStandardGroup", static_cast<JunctionStandardGroup*>(item));
      EndPoolItem(writer, groupsKey);
    } else {
      const char16_t* standardsKey = GetStructIDJsonKey(kind);
      BeginPoolItem(writer, standardsKey, kind);
      // Both kinds of standard share one JSON array; each item tells its own.
      if (writer->Json) WriteLongToStream(writer, u"StandardKind", kind);
      WritePoolItem(writer, u"JunctionStandard", static_cast<JunctionStandard*>(item));
      EndPoolItem(writer, standardsKey);
    }
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadLibraryStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key, LibraryStandardFile* pool) {
  return ReadPoolHeader(reader, key, pool);
}

int32_t ReadJunctionStandardFromStream(ReadStreamDetails* reader, const char16_t* key, JunctionStandard* standard) {
  return ReadPoolItem(reader, key, standard);
}

int32_t ReadJunctionStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            JunctionStandardGroup* group) {
  return ReadPoolItem(reader, key, group);
}
