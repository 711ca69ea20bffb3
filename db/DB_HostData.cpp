// The "HostData" head of drawing objects and its attached records.
#include "db/DB_HostData.h"

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_StdObject.h"
#include "db/DB_StreamJson.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_HostData";

// Version gates of the head.
constexpr int64_t kVersion89501 = 89501;    // int16 conventions and counters, flags, extended audits
constexpr int64_t kVersion90001 = 90001;    // a legacy int16 gone; control entities' Data and Options
// Tested for equality in ReadMicroStationLinkedEntitiesFromStream, whereas the other gates are
// thresholds.
constexpr int64_t kVersion92200 = 92200;    // linked entities as byte blobs (this version only)
constexpr int64_t kVersion92300 = 92300;    // surface identifiers; datum points and identifiers of controls
constexpr int64_t kVersion103000 = 103000;  // control entities' index and checksums
constexpr int64_t kVersion160008 = 160008;  // three legacy values gone
constexpr int64_t kVersion160017 = 160017;  // control entities' GUID

// Still present in the value that is filed, then removed from the structure in memory.
constexpr int16_t kLinkedFlagClearedAfterWrite = 0x4;
// Filed only: an external id follows the surfaces. Files written before it
// never have the bit and read as they did.
constexpr int16_t kLinkedFlagHasExternalID = 0x4000;

// Takes the address of the pointer so that the field itself can be reset, not just a copy of it. A
// text that is already null is skipped.
void Release(sChar** text) {
  if (*text) CopyTosChar(kSource, __LINE__, text, nullptr);
}

// Callback for ReleaseList. It gives up only the texts the record holds; the record's own memory
// is left to the list release.
int32_t ReleaseControlTexts(void* record) {
  auto* control = static_cast<ControlEntity*>(record);
  Release(&control->Options);
  Release(&control->ObjectGUID);
  return 1;
}

// The head is passed on by value, so both ends must be cleared here. Otherwise a later walk or a
// second release would follow freed records. The callback may be null for lists that need no work
// per record.
void ReleaseList(LinkedList* list, RecordReleaseFn release) {
  ReleaseListMemory(list->Head, release, kSource, __LINE__);
  list->Head = list->Tail = nullptr;
}

bool HasText(const sChar* text) { return sCharLen(text) > 0; }

// The leading number tells the reading loop which record follows, and ReadAudit starts just after
// it. The fields must keep the order of ReadAudit's branch for current versions. OwnerStructID is
// not filed; the reader gets it from its caller.
void WriteAudit(WriteStreamDetails* writer, const AuditException* a) {
  WriteLongToStream(writer, u"ObjectType", kStructIdAuditException);
  WriteLongToStream(writer, u"AuditRef", a->AuditRef);
  WriteShortToStream(writer, u"CustomID1", a->CustomID1);
  WriteShortToStream(writer, u"CustomID2", a->CustomID2);
  WriteShortToStream(writer, u"MinMax", a->MinMax);
  WriteSCharToStream(writer, u"ResultValues2", a->ResultValues2);
  WriteSCharToStream(writer, u"ResultValues3", a->ResultValues3);
  WriteSCharToStream(writer, u"ResultValues3Sub1", a->ResultValues3Sub1);
  WriteSCharToStream(writer, u"ResultValues3Sub2", a->ResultValues3Sub2);
  WriteLongToStream(writer, u"AuditTestNo", a->AuditTestNo);
  WriteLongToStream(writer, u"Flags", a->Flags);
  WriteLongToStream(writer, u"ChangedDate", a->ChangedDate);
  WriteSCharToStream(writer, u"ResultValues", a->ResultValues);
  WriteSCharToStream(writer, u"Justification", a->Justification);
  WriteSCharToStream(writer, u"JustifiedBy", a->JustifiedBy);
  WriteSCharToStream(writer, u"JustifiedDate", a->JustifiedDate);
  WriteSCharToStream(writer, u"ApprovedBy", a->ApprovedBy);
  WriteSCharToStream(writer, u"ApprovedDate", a->ApprovedDate);
  WriteSCharToStream(writer, u"Comments", a->Comments);
  WriteSCharToStream(writer, u"Computer", a->Computer);
}

// ReadWarning has no version gates, so the fields here and there must match one for one. A field
// added to both without a gate would put the reading of existing files out of step.
void WriteWarning(WriteStreamDetails* writer, const WarningSymbol* w) {
  WriteLongToStream(writer, u"ObjectType", kStructIdWarningSymbol);
  WriteShortToStream(writer, u"Type", w->Type);
  WriteShortToStream(writer, u"TestID", w->TestID);
  WriteShortToStream(writer, u"CustomID1", w->CustomID1);
  WriteShortToStream(writer, u"CustomID2", w->CustomID2);
  WritePointToStream(writer, u"Location", &w->Location);
  WritePointToStream(writer, u"Associate", &w->Associate);
  WriteShortToStream(writer, u"AssociateValid", w->AssociateValid);
  WritePointToStream(writer, u"DisplayLocation", &w->DisplayLocation);
  WritePointToStream(writer, u"GripLocation", &w->GripLocation);
  WriteLongToStream(writer, u"GripGlyph", w->GripGlyph);
  WriteLongToStream(writer, u"GripColour", w->GripColour);
  WriteShortToStream(writer, u"ValueType", w->ValueType);
  WriteSCharToStream(writer, u"ShortText", w->ShortText);
  WriteSCharToStream(writer, u"DisplayText", w->DisplayText);
  WriteSCharToStream(writer, u"ActualValueText", w->ActualValueText);
  WriteSCharToStream(writer, u"StandardValueText", w->StandardValueText);
  WriteSCharToStream(writer, u"EntityName", w->EntityName);
  WriteSCharToStream(writer, u"EntitySubName1", w->EntitySubName1);
  WriteSCharToStream(writer, u"EntitySubName2", w->EntitySubName2);
  WriteShortToStream(writer, u"MinMax", w->MinMax);
  WriteLongToStream(writer, u"TextColour", w->TextColour);
  WriteDistanceToStream(writer, u"ActualValue", w->ActualValue);
  WriteDistanceToStream(writer, u"TestValue", w->TestValue);
}

// The order must agree with ReadControl when all its version gates are open.
void WriteControl(WriteStreamDetails* writer, const ControlEntity* c) {
  WriteLongToStream(writer, u"ObjectType", kStructIdControlEntity);
  WriteShortToStream(writer, u"ID", c->ID);
  // This is the entity's own type, a short, and not the record number filed as a long two lines
  // above under the same key.
  WriteShortToStream(writer, u"ObjectType", c->ObjectType);
  WriteLongToStream(writer, u"ObjectID", c->ObjectID);
  WriteShortToStream(writer, u"Flags", c->Flags);
  WriteLongToStream(writer, u"Data", c->Data);
  WriteSCharToStream(writer, u"Options", c->Options);
  WriteLongToStream(writer, u"ObjectIndex", c->ObjectIndex);
  WriteLongToStream(writer, u"ObjectCRC", c->ObjectCRC);
  WriteLongToStream(writer, u"CADObjectCRC", c->CADObjectCRC);
  // The point is filed only when its flag is set. Flags has gone out earlier, so the reader knows
  // by now whether to expect it.
  if (c->Flags & kControlEntityHasDatumPoint) WritePointToStream(writer, u"ElevationDatumPoint", &c->ElevationDatumPoint);
  WriteCADObjectIDToStream(writer, u"CADObjectID", &c->CADObjectID);
  WriteSCharToStream(writer, u"ObjectGUID", c->ObjectGUID);
}

// The record number has already been consumed by the caller. Fields that an older file lacks keep
// the value they had before the call.
void ReadAudit(ReadStreamDetails* reader, AuditException* a) {
  const int64_t version = StreamVersion(reader);
  ReadLongFromStream(reader, u"AuditRef", &a->AuditRef);
  if (version >= kVersion89501) {
    ReadShortFromStream(reader, u"CustomID1", &a->CustomID1);
    ReadShortFromStream(reader, u"CustomID2", &a->CustomID2);
    ReadShortFromStream(reader, u"MinMax", &a->MinMax);
    ReadSCharFromStream(reader, u"ResultValues2", &a->ResultValues2);
    ReadSCharFromStream(reader, u"ResultValues3", &a->ResultValues3);
    ReadSCharFromStream(reader, u"ResultValues3Sub1", &a->ResultValues3Sub1);
    ReadSCharFromStream(reader, u"ResultValues3Sub2", &a->ResultValues3Sub2);
  } else {
    // Files before 89501 hold one more long here in place of the seven fields above. It goes into
    // the same field, so the second value read is the one that stays.
    ReadLongFromStream(reader, u"AuditRef", &a->AuditRef);
  }
  ReadLongFromStream(reader, u"AuditTestNo", &a->AuditTestNo);
  ReadLongFromStream(reader, u"Flags", &a->Flags);
  ReadLongFromStream(reader, u"ChangedDate", &a->ChangedDate);
  ReadSCharFromStream(reader, u"ResultValues", &a->ResultValues);
  ReadSCharFromStream(reader, u"Justification", &a->Justification);
  ReadSCharFromStream(reader, u"JustifiedBy", &a->JustifiedBy);
  ReadSCharFromStream(reader, u"JustifiedDate", &a->JustifiedDate);
  // In files before 89501, bit 1 is derived from the texts: it is set only when justification,
  // name and date are all filled. With an empty date, Flags stays as filed. The test has to follow
  // the reading of all three texts.
  if (version < kVersion89501 && HasText(a->Justification) && HasText(a->JustifiedBy) && HasText(a->JustifiedDate))
    a->Flags |= 1;
  ReadSCharFromStream(reader, u"ApprovedBy", &a->ApprovedBy);
  ReadSCharFromStream(reader, u"ApprovedDate", &a->ApprovedDate);
  ReadSCharFromStream(reader, u"Comments", &a->Comments);
  ReadSCharFromStream(reader, u"Computer", &a->Computer);
}

// Mirrors WriteWarning field by field, after the record number has been consumed.
void ReadWarning(ReadStreamDetails* reader, WarningSymbol* w) {
  ReadShortFromStream(reader, u"Type", &w->Type);
  ReadShortFromStream(reader, u"TestID", &w->TestID);
  ReadShortFromStream(reader, u"CustomID1", &w->CustomID1);
  ReadShortFromStream(reader, u"CustomID2", &w->CustomID2);
  ReadPointFromStream(reader, u"Location", &w->Location);
  ReadPointFromStream(reader, u"Associate", &w->Associate);
  // Unlike the datum point of a control entity, the associate point is in the file whatever this
  // value says, so it is read unconditionally.
  ReadShortFromStream(reader, u"AssociateValid", &w->AssociateValid);
  ReadPointFromStream(reader, u"DisplayLocation", &w->DisplayLocation);
  ReadPointFromStream(reader, u"GripLocation", &w->GripLocation);
  ReadLongFromStream(reader, u"GripGlyph", &w->GripGlyph);
  ReadLongFromStream(reader, u"GripColour", &w->GripColour);
  ReadShortFromStream(reader, u"ValueType", &w->ValueType);
  ReadSCharFromStream(reader, u"ShortText", &w->ShortText);
  ReadSCharFromStream(reader, u"DisplayText", &w->DisplayText);
  ReadSCharFromStream(reader, u"ActualValueText", &w->ActualValueText);
  ReadSCharFromStream(reader, u"StandardValueText", &w->StandardValueText);
  ReadSCharFromStream(reader, u"EntityName", &w->EntityName);
  ReadSCharFromStream(reader, u"EntitySubName1", &w->EntitySubName1);
  ReadSCharFromStream(reader, u"EntitySubName2", &w->EntitySubName2);
  ReadShortFromStream(reader, u"MinMax", &w->MinMax);
  ReadLongFromStream(reader, u"TextColour", &w->TextColour);
  ReadDistanceFromStream(reader, u"ActualValue", &w->ActualValue);
  ReadDistanceFromStream(reader, u"TestValue", &w->TestValue);
}

// Reads the fields in file order, and each gate skips what a file of that version does not
// contain. Skipped fields keep what the record held before.
void ReadControl(ReadStreamDetails* reader, ControlEntity* c) {
  const int64_t version = StreamVersion(reader);
  ReadShortFromStream(reader, u"ID", &c->ID);
  ReadShortFromStream(reader, u"ObjectType", &c->ObjectType);
  ReadLongFromStream(reader, u"ObjectID", &c->ObjectID);
  ReadShortFromStream(reader, u"Flags", &c->Flags);
  if (version >= kVersion90001) {
    ReadLongFromStream(reader, u"Data", &c->Data);
    ReadSCharFromStream(reader, u"Options", &c->Options);
  }
  // The gates follow the layout, not the version numbers: these three values lie ahead of the
  // datum point although their gate is later. A file of version 95000 goes straight from Options
  // to the datum point.
  if (version >= kVersion103000) {
    ReadLongFromStream(reader, u"ObjectIndex", &c->ObjectIndex);
    ReadLongFromStream(reader, u"ObjectCRC", &c->ObjectCRC);
    ReadLongFromStream(reader, u"CADObjectCRC", &c->CADObjectCRC);
  }
  if (version >= kVersion92300) {
    // Depends on Flags having been read above. Reading the point without its flag would consume
    // the data of the CAD identifier that follows.
    if (c->Flags & kControlEntityHasDatumPoint)
      ReadPointFromStream(reader, u"ElevationDatumPoint", &c->ElevationDatumPoint);
    ReadCADObjectIDFromStream(reader, u"CADObjectID", &c->CADObjectID);
  }
  if (version >= kVersion160017) ReadSCharFromStream(reader, u"ObjectGUID", &c->ObjectGUID);
}

// Allocates a record of the kind and appends it to its list; null when no
// memory is left (the status then fails).
template <typename T>
T* NewAttachedRecord(ReadStreamDetails* reader, int16_t structId, LinkedList* list) {
  T* record = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!record) {
    // The failed status also ends the record loop in ReadHostDataFromStream, which could not step
    // over the fields of a record it has no place for.
    reader->Status = -1;
    return nullptr;
  }
  // The record joins its list before its fields are read, so a record left half read by a failing
  // stream is still released with the list.
  AddToLList(record, list);
  return record;
}

}  // namespace

// Files the head in the order ReadHostDataFromStream expects, followed by the attached records.
// Returns -1 without a writer, otherwise the writer's status; a null head or an already failed
// writer files nothing.
int32_t WriteHostDataToStream(WriteStreamDetails* writer, const char16_t* key, HostInterfaceData* h) {
  if (!writer) return -1;
  if (writer->Status != 1 || !h) return writer->Status;
  const int32_t beta = Settings ? Settings->Beta : 0;
  // A nonzero beta setting turns the filed version negative. The writer keeps the signed value as
  // well.
  writer->DataVersion = beta != 0 ? -kCurrentDataVersion : kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", writer->DataVersion);
  WriteLongToStream(writer, u"SystemBetaVersion", beta);
  WriteVersionDataToStream(writer, u"VersionData", &h->Version);
  WriteLongToStream(writer, u"ID", h->ID);
  // An attached style takes precedence over the stored number, which serves only when no style is
  // attached.
  WriteLongToStream(writer, u"ReportingStyleID", h->ReportingStyle ? h->ReportingStyle->ID : h->ReportingStyleID);
  WriteSCharToStream(writer, u"Title", h->Title);
  WriteSCharToStream(writer, u"Comment", h->Comment);
  WriteSCharToStream(writer, u"Draftsman", h->Draftsman);
  WriteSCharToStream(writer, u"Description", h->Description);
  WriteSCharToStream(writer, u"StatusText", h->StatusText);
  WriteShortToStream(writer, u"DrivingConvention", h->DrivingConvention);
  WriteShortToStream(writer, u"UpdateCounter", h->UpdateCounter);
  WriteShortToStream(writer, u"LayeringConvention", h->LayeringConvention);
  WriteShortToStream(writer, u"UpdateCounterAtLastAudit", h->UpdateCounterAtLastAudit);
  WriteLongToStream(writer, u"LevelNumber", h->LevelNumber);
  WriteUnitToStream(writer, u"DrawingUnits", h->DrawingUnits);
  WriteDistanceToStream(writer, u"DBUnitToDwgDistanceFactor", h->DBUToDUFactorDistance);
  WriteDoubleToStream(writer, u"UnitToDUFactor", h->UnitToDUFactor);
  // Decided once, so that the flag bit and the text filed further down cannot disagree. An empty
  // text counts as none.
  const bool external = h->ExternalID && !sCharString(h->ExternalID).empty();
  // The external id bit goes into a local copy only. LinkedFlags of 0x5 with an external id is
  // filed as 0x4005, without one as 0x5.
  const int16_t filedFlags = static_cast<int16_t>(external ? h->LinkedFlags | kLinkedFlagHasExternalID
                                                           : h->LinkedFlags & ~kLinkedFlagHasExternalID);
  WriteShortToStream(writer, u"LinkedFlags", filedFlags);
  // Writing changes the structure: after filing 0x5, memory holds 0x1, and a second write files
  // the bit cleared. This must come after filedFlags has been computed.
  h->LinkedFlags = static_cast<int16_t>(h->LinkedFlags & ~kLinkedFlagClearedAfterWrite);
  WriteLongToStream(writer, u"SurfaceFlags", h->SurfaceFlags);
  WriteCADObjectIDToStream(writer, u"SurfaceCADObjectID", &h->SurfaceCADObjectID);
  WriteCADObjectIDToStream(writer, u"EGSurfaceCADObjectID", &h->EGSurfaceCADObjectID);
  // Has to follow the surface identifiers directly, where the reader looks for it when the bit is
  // set.
  if (external) WriteSCharToStream(writer, u"ExternalID", h->ExternalID);
  WriteAuditRecordsToStream(writer, &h->AuditResults, &h->WarningSymbols, &h->ControlEntities);
  return writer->Status;
}

// Files the three lists as a single run of records, each led by its type number. A null list
// counts as empty, and a failing writer stops the loops.
int32_t WriteAuditRecordsToStream(WriteStreamDetails* writer, const LinkedList* audits, const LinkedList* warnings,
                                  const LinkedList* controls) {
  if (!writer) return -1;
  // These records have no key in JSON documents, which carry none of them.
  if (writer->Status != 1 || writer->Json) return writer->Status;
  for (auto* a = audits ? static_cast<const AuditException*>(audits->Head) : nullptr; a && writer->Status == 1;
       a = static_cast<const AuditException*>(a->Header.Next))
    WriteAudit(writer, a);
  for (auto* w = warnings ? static_cast<const WarningSymbol*>(warnings->Head) : nullptr; w && writer->Status == 1;
       w = static_cast<const WarningSymbol*>(w->Header.Next))
    WriteWarning(writer, w);
  for (auto* c = controls ? static_cast<const ControlEntity*>(controls->Head) : nullptr; c && writer->Status == 1;
       c = static_cast<const ControlEntity*>(c->Header.Next))
    WriteControl(writer, c);
  // Type 0 closes the run and is filed even when all lists are empty. Without it the reader would
  // take whatever follows for another record number.
  WriteLongToStream(writer, u"ObjectType", 0);
  return writer->Status;
}

// Begins after the data version, which must already have been read because the gates depend on
// StreamVersion. Reads stay in file order, and every branch has to consume exactly what its
// version filed. ownerStructId is used only for the audit records.
int32_t ReadHostDataFromStream(ReadStreamDetails* reader, const char16_t* key, HostInterfaceData* h,
                               int32_t ownerStructId) {
  if (!reader) return -1;
  if (reader->Status != 1 || !h) return reader->Status;
  const int64_t version = StreamVersion(reader);
  // Set before the first read, so it remains set when the stream fails part way.
  h->ReadFromFile = 1;
  ReadLongFromStream(reader, u"SystemBetaVersion", &h->SystemBetaVersion);
  ReadVersionDataFromStream(reader, u"VersionData", &h->Version);
  ReadLongFromStream(reader, u"ID", &h->ID);
  ReadLongFromStream(reader, u"ReportingStyleID", &h->ReportingStyleID);
  ReadSCharFromStream(reader, u"Title", &h->Title);
  ReadSCharFromStream(reader, u"Comment", &h->Comment);
  ReadSCharFromStream(reader, u"Draftsman", &h->Draftsman);
  ReadSCharFromStream(reader, u"Description", &h->Description);
  ReadSCharFromStream(reader, u"StatusText", &h->StatusText);
  ConvertSpaceRunsToLineBreaks(reader, &h->Description);
  ConvertSpaceRunsToLineBreaks(reader, &h->Comment);
  // Files before 89501 hold the two conventions as longs next to each other, with no counters
  // between them. The values are narrowed to shorts and the counters start at 0.
  if (version < kVersion89501) {
    ReadLongAsShortFromStream(reader, u"DrivingConvention", &h->DrivingConvention);
    ReadLongAsShortFromStream(reader, u"LayeringConvention", &h->LayeringConvention);
    h->UpdateCounter = 0;
    h->UpdateCounterAtLastAudit = 0;
  } else {
    ReadShortFromStream(reader, u"DrivingConvention", &h->DrivingConvention);
    // Conventions and counters alternate in the file, so these four reads cannot be regrouped.
    ReadShortFromStream(reader, u"UpdateCounter", &h->UpdateCounter);
    ReadShortFromStream(reader, u"LayeringConvention", &h->LayeringConvention);
    ReadShortFromStream(reader, u"UpdateCounterAtLastAudit", &h->UpdateCounterAtLastAudit);
  }
  ReadLongFromStream(reader, u"LevelNumber", &h->LevelNumber);
  ReadUnitFromStream(reader, u"DrawingUnits", &h->DrawingUnits);
  ReadDistanceFromStream(reader, u"DBUnitToDwgDistanceFactor", &h->DBUToDUFactorDistance);
  // A factor of 0 would reduce every distance multiplied by it to nothing, so it becomes 1, which
  // leaves distances unscaled. After a failed read the field is left alone.
  if (reader->Status == 1 && h->DBUToDUFactorDistance == 0) h->DBUToDUFactorDistance = 1;
  ReadDoubleFromStream(reader, u"UnitToDUFactor", &h->UnitToDUFactor);
  if (version < kVersion160008) {
    // Files before 160008 carry three values here that have no field any more. They are read into
    // locals only to move the stream on to the flags.
    sPoint randomized{};
    double dropped = 0;
    ReadPointFromStream(reader, u"RandomizedDistance", &randomized);
    ReadDistanceFromStream(reader, u"VerticalAngleFactor", &dropped);
    ReadDistanceFromStream(reader, u"HorozantalAngleFactor", &dropped);
  }
  // Files before 89501 have neither flags nor surface identifiers, so both flags are cleared and
  // the attached records come next.
  if (version < kVersion89501) {
    h->LinkedFlags = 0;
    h->SurfaceFlags = 0;
  } else {
    // Files from 89501 up to but not including 90001 have an extra short ahead of the flags, which
    // is read and discarded.
    if (version < kVersion90001) {
      int16_t dropped = 0;
      ReadShortFromStream(reader, key, &dropped);
    }
    ReadShortFromStream(reader, u"LinkedFlags", &h->LinkedFlags);
    // The bit is remembered and then removed, so it does not reach memory: a filed 0x4005 becomes
    // 0x5. The writer derives it afresh from the text.
    const bool external = (h->LinkedFlags & kLinkedFlagHasExternalID) != 0;
    h->LinkedFlags = static_cast<int16_t>(h->LinkedFlags & ~kLinkedFlagHasExternalID);
    ReadLongFromStream(reader, u"SurfaceFlags", &h->SurfaceFlags);
    // Earlier files leave both identifiers as they were. For version 92200 the surface identifier
    // is read by ReadMicroStationLinkedEntitiesFromStream.
    if (version >= kVersion92300) {
      ReadTypedCADObjectIDFromStream(reader, u"SurfaceCADObjectID", &h->SurfaceCADObjectID);
      ReadTypedCADObjectIDFromStream(reader, u"EGSurfaceCADObjectID", &h->EGSurfaceCADObjectID);
    }
    // Without the bit there is no text here, and reading one would consume the first record
    // number.
    if (external) ReadSCharFromStream(reader, u"ExternalID", &h->ExternalID);
  }
  // Attached records: none in JSON, where they have no key.
  if (reader->Json) return reader->Status;
  // Starting at 0 means the loop is not entered if the number cannot be read.
  int32_t type = 0;
  ReadLongFromStream(reader, u"ObjectType", &type);
  while (reader->Status == 1 && type != 0) {
    switch (type) {
      case kStructIdAuditException:
        if (auto* audit = NewAttachedRecord<AuditException>(reader, kStructIdAuditException, &h->AuditResults)) {
          // The owner's kind is not in the file, so it comes from the caller.
          audit->OwnerStructID = static_cast<int16_t>(ownerStructId);
          ReadAudit(reader, audit);
        }
        break;
      case kStructIdWarningSymbol:
        if (auto* warning = NewAttachedRecord<WarningSymbol>(reader, kStructIdWarningSymbol, &h->WarningSymbols))
          ReadWarning(reader, warning);
        break;
      case kStructIdControlEntity:
        if (auto* control = NewAttachedRecord<ControlEntity>(reader, kStructIdControlEntity, &h->ControlEntities))
          ReadControl(reader, control);
        break;
      default:
        break;  // an unknown record has no body
    }
    // Each record reader must stop exactly at the end of its record, because the next number is
    // taken from there. A 0 or a failed status ends the loop.
    ReadLongFromStream(reader, u"ObjectType", &type);
  }
  return reader->Status;
}

// Applies to version 92200 alone; for other versions it returns the status without reading. The
// control entities must already be in the object's list, since this only fills in their
// identifiers.
int32_t ReadMicroStationLinkedEntitiesFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                 CorvaldCadEntity* object) {
  if (!reader) return -1;
  if (reader->Status != 1 || StreamVersion(reader) != kVersion92200) return reader->Status;
  HostInterfaceData* h = object ? &object->HostData : nullptr;
  // Takes identifiers that have no target, so the stream still advances when there is no object or
  // no matching entity.
  CADObjectIdentifier scratch{};
  ReadMicroStationCADObjectIDFromStream(reader, u"SurfaceCADObjectID", h ? &h->SurfaceCADObjectID : &scratch);
  int32_t n = 0;
  ReadLongFromStream(reader, u"loop", &n);
  while (n != 0 && reader->Status == 1) {
    ControlEntity* control = nullptr;
    if (h && n > 0) {
      control = static_cast<ControlEntity*>(h->ControlEntities.Head);
      // The filed number is a position counted from 1: 3 takes two steps from the head. A position
      // beyond the end gives null, and a negative number skips the search, so in both cases the
      // identifier goes to scratch.
      for (int32_t i = 1; control && i < n; ++i) control = static_cast<ControlEntity*>(control->Header.Next);
    }
    if (control)
      ReadMicroStationCADObjectIDFromStream(reader, u"CADObjectID", &control->CADObjectID);
    else
      ReadMicroStationCADObjectIDFromStream(reader, key, &scratch);
    // Entries are pairs of position and identifier, and a position of 0 ends them.
    ReadLongFromStream(reader, u"loop", &n);
  }
  return reader->Status;
}

// Releases what the head holds but not the structure itself. The reporting style is left alone,
// because CopyHostDataValues lets several heads point to the same one.
int32_t DropHostInterfaceData(HostInterfaceData* h) {
  if (!h) return 1;
  _impDropAuditExceptionList(&h->AuditResults);
  DropWarningSymbolList(&h->WarningSymbols);
  CallService<slot::DropVisibilityList>(&h->Visibilities);
  ReleaseList(&h->VisibilityOptions, nullptr);
  ReleaseList(&h->FurtherRecords, nullptr);
  ReleaseDwgEntityGripList(&h->GripList);
  // Cleared together with the grips so that it cannot go on pointing at one that has been
  // released.
  h->CurrentGrip = nullptr;
  // These records hold texts of their own, hence the callback, which the two lists released above
  // do without.
  ReleaseList(&h->ControlEntities, ReleaseControlTexts);
  // Goes through the addresses so that each field ends up null. Notes is included although the
  // stream functions do not file it; a new text field has to be added here as well.
  for (sChar** text :
       {&h->Title, &h->Comment, &h->Draftsman, &h->Description, &h->Notes, &h->StatusText, &h->ExternalID})
    Release(text);
  DropDwgDrawing(&h->InternalDrawing);
  return 1;
}

// Copies plain values only. Texts, attached lists and the internal drawing are left out, so the
// two heads do not end up releasing the same memory. The reporting style pointer is shared, not
// duplicated. Returns -1 if either side is null.
int32_t CopyHostDataValues(HostInterfaceData* to, const HostInterfaceData* from) {
  if (!to || !from) return -1;
  to->Version = from->Version;
  to->UpdateCounter = from->UpdateCounter;
  to->UpdateCounterAtLastAudit = from->UpdateCounterAtLastAudit;
  to->ID = from->ID;
  to->ReportingStyle = from->ReportingStyle;
  to->ReportingStyleID = from->ReportingStyleID;
  to->DrivingConvention = from->DrivingConvention;
  to->LayeringConvention = from->LayeringConvention;
  to->LevelNumber = from->LevelNumber;
  to->DrawingUnits = from->DrawingUnits;
  to->UnitToDUFactor = from->UnitToDUFactor;
  to->DBUToDUFactorDistance = from->DBUToDUFactorDistance;
  to->LinkedFlags = from->LinkedFlags;
  to->SurfaceCADObjectID = from->SurfaceCADObjectID;
  to->SurfaceFlags = from->SurfaceFlags;
  to->EGSurfaceCADObjectID = from->EGSurfaceCADObjectID;
  to->SystemBetaVersion = from->SystemBetaVersion;
  return 1;
}

// Reads the body of a single audit into a record the caller provides. The record number must
// already be consumed, and setting OwnerStructID and adding the record to a list are left to the
// caller.
int32_t ReadAuditExceptionFromStream(ReadStreamDetails* reader, AuditException* audit) {
  if (!reader) return -1;
  if (reader->Status != 1 || !audit) return reader->Status;
  ReadAudit(reader, audit);
  return reader->Status;
}
