#pragma once
// Drawing settings and system defaults. The slot services
// (AllocateDrawingSettings, FindDrawingSettings, CopyDrawingSettings,
// ReleaseDrawingSettings) are declared in Slots.h.
#include <cstdint>

#include "lib_dwg.h"
#include "Slots.h"

// Gives every setting of the global record and of its default drawing
// settings its built-in value for the measurement system (1 metric, 2
// imperial), before any ini file is read; 1. Needs the unit list and the
// product data folder.
int32_t SetSystemDefaults(int32_t measurementSystem);

// Frees the records of a list of script commands, animation views (with their
// names) or animations (with their commands, and their paths with their
// delays and sub-reports), and empties the list; 1.
int32_t ReleaseScriptCommands(LinkedList* commands);
int32_t ReleaseAnimationViews(LinkedList* views);
int32_t ReleaseAnimations(LinkedList* animations);

// Frees what the settings own and their filing replaces: the vehicle pool
// and the three standard pools (pointers cleared), the script commands, the
// animations and their views, the parking layout zones, the polyline
// records, the terrain and capacity-link texts and, with `reports`, the main
// reports, the default main report's contents, the path graphics and the
// reporting styles. Line types, line weights, the object list and the
// record's identity stay. 1.
int32_t ReleaseDrawingSettingsContents(DrawingSettings* settings, bool reports);

// An entry of the settings' list of polyline records: a record that holds a
// polyline after its header. Releasing the settings frees the polyline's
// vertices with the record.
struct PolylineRecord {
  StructHeader Header;
  sPLine PLine;
};
