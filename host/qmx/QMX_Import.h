#pragma once
// The model-exchange import of the core extension: the road-design host
// hands over a roundabout (through the two exports) and the test command a
// parking row; each is created in the working drawing, or the one imported
// before (found by its external id) is updated.
#include <cstdint>

#include "QMX_Records.h"

struct DrawingSettings;
struct ParkingLayoutStandard;
struct ParkingLayoutStandardBayType;


// The model-exchange interface version the import understands, and the
// versions it reports about itself.
inline constexpr int32_t kQmxInterfaceVersion = 1;
inline constexpr int32_t kQmxOrvVersion = 1901;
inline constexpr int32_t kQmxOrvBuild = 1515;

// The road-design host's two calls, under plain names.
extern "C" __attribute__((visibility("default"))) bool orvInterOp_version(int32_t interfaceVersion,
                                                                          int32_t* orvVersion, int32_t* orvBuild,
                                                                          int32_t* orvInterfaceVersion);
extern "C" __attribute__((visibility("default"))) bool orvInterOp_handleRoundabout(
    void* database, ORV_INTEROP::ORVRoundaboutData* roundaboutData);

// Orders the arms by their order key, keeping the record's order among
// equal keys.
void SortArms(ORV_INTEROP::ORVRoundaboutData* data);

// Creates or updates the roundabout of the record in the drawing of the
// settings, with one arm per record arm whose road alignment the drawing
// holds. 1 when it was saved, else 0 (also for a record that fails its
// check, which changes nothing).
int32_t HandleQMXRoundaboutImport(DrawingSettings* settings, const ORV_INTEROP::QMXRoundaboutDetails* details,
                                  const ORV_INTEROP::QMXRoundaboutARMDetails* firstArm, int32_t armCount);

// Creates, updates or (with fewer than two vertices) deletes the parking row
// of the record. 1 when a row was saved or deleted, else 0.
int32_t HandleQMXparkingRowImport(DrawingSettings* settings, const ORV_INTEROP::QMXParkingRowDetails* row,
                                  const ORV_INTEROP::QMXParkingRowVertexDetails* firstVertex, int32_t vertexCount,
                                  const ORV_INTEROP::QMXParkingRowBayOverrides* firstOverride,
                                  int32_t overrideCount);

// The standard's bay type of that id (true), else its default bay type
// (false); false without a standard or an out argument.
bool SetBayTypePtr(ParkingLayoutStandard* standard, int32_t bayTypeId, ParkingLayoutStandardBayType** bayType);

// The fixed sample records, imported into the drawing; the import's result.
int32_t CreateDemoRoundabout(DrawingSettings* settings);
int32_t CreateDemoParkingRow(DrawingSettings* settings);

// Shows a text on the host's command line, as it stands.
void QMXDisplayCADText(const char16_t* text);

// The core extension's test command, which it never registers: inside the
// road-design host it lists the drawing's surfaces and roundabouts and
// imports both samples.
void lndcCommand_CRXTest();
