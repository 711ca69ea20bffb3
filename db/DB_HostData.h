#pragma once
// The "HostData" head that every drawing object files first: its identity,
// texts, conventions and units, its links to host objects and surfaces, and
// the attached audit results (340), warning symbols (123) and control
// entities (124). ReadMicroStationLinkedEntitiesFromStream (slot 1116) and
// DropHostInterfaceData (slot 1130) are declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "db/DB_Stream.h"

// Files the head flat into the object's record set, starting with
// "DataVersion" (negative for a beta build) and "SystemBetaVersion"; the
// writer's DataVersion becomes the one filed. Clears bit 2 of LinkedFlags.
int32_t WriteHostDataToStream(WriteStreamDetails* writer, const char16_t* key, HostInterfaceData* hostData);

// Reads the head back after ReadDataVersionFromStream, with every older
// layout. The texts are replaced; attached records are appended to their
// lists (audit records get the owner's struct id). JSON data carries no
// attached records.
int32_t ReadHostDataFromStream(ReadStreamDetails* reader, const char16_t* key, HostInterfaceData* hostData,
                               int32_t ownerStructId);

// The body of one audit record (struct id 340), after its "ObjectType", in
// every older layout: data below 89501 names the reference twice (the second
// value stays) and marks a record justified (flag 0x1) when all three
// justification texts are there.
int32_t ReadAuditExceptionFromStream(ReadStreamDetails* reader, AuditException* audit);

// The attached records, each after its "ObjectType", and "ObjectType" 0; in
// JSON nothing.
int32_t WriteAuditRecordsToStream(WriteStreamDetails* writer, const LinkedList* audits, const LinkedList* warnings,
                                  const LinkedList* controls);

// Copies the head's plain values (version block, counters, number, style,
// conventions, level, units and factors, linked flags, surfaces) from one
// head to another: neither the texts nor the attached records, nor the
// owning drawing's settings, the host entity or the drag and grip state. 1;
// -1 for a missing head.
int32_t CopyHostDataValues(HostInterfaceData* destination, const HostInterfaceData* source);
