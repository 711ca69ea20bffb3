#pragma once
// Filing of junctions: a roundabout or intersection with its arms, its sign
// locations, sight lines, sight-line options and road markings, as one flat
// run of typed values wherever a junction is filed (host drawings, export
// data files, internal drawings). WriteJunctionDetailsToStream (1102) and
// ReadJunctionDetailsFromStream (1103) are slot services, declared in
// Slots.h:
//
// - WriteJunctionDetailsToStream (writer, key, junction): clears the
//   junction's Flags bit 0x200000 and writes "HostData", "Type", the
//   roundabout body (roundabouts only), the lists, "0" and the four check
//   values; the writer's status.
// - ReadJunctionDetailsFromStream (reader, key, junction): reads into a
//   junction made by CreateJunction, emptied first with DropJunctionData
//   and marked as being read until it returns. Older data is completed and
//   converted by its DataVersion. 1; -1 for a refused, truncated or corrupt
//   stream (a stream whose "Type" is not the record's kind is refused before
//   any body is read), -16 for newer data. Every count read is bounded: a
//   fixed set of slots keeps what fits and reads the surplus past (a count
//   above 1,000 is refused), and every loop ends at the first failed read.
//
// The junction module sits above this one; what the reader needs of its
// geometry it reaches through the services the module registers here.
#include <cstdint>

#include "Junctions.h"
#include "db/DB_Stream.h"

struct DrawingSettings;

// What the junction reader asks of the junction geometry when it completes
// older data. A null entry is skipped (the value read stays).
struct JunctionStreamServices {
  // Fills point with the start of the slip lane's middle arc of the arm's
  // entry (side 1) or exit (side 0); its result is not used.
  bool (*RebuildSlipLaneAfterRead)(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point);
  // The deflection an arm of older data had, from its filed target angle
  // and length; false leaves the filed value.
  bool (*RebuildArmAlignmentAfterRead)(Junction* junction, JunctionArm* arm, double angle, double length,
                                       double* deflection);
  // Applies a move of the arm's deviation point to the arm.
  int32_t (*ProcessArmDeviationGrip)(Junction* junction, JunctionArm* arm, const sPoint* point);
  // The crown fraction of a point of the circulatory carriageway.
  double (*CrownFractionFromPoint)(const Junction* junction, const sPoint* point);
  // Frees an arm the junction refused, with everything it owns.
  int32_t (*DropJunctionArm)(JunctionArm** arm);
};

// Registers the services (copied); null clears them. 1.
int32_t RegisterJunctionStreamServices(const JunctionStreamServices* services);
// The services registered (all null before any registration).
const JunctionStreamServices& GetJunctionStreamServices();

// Whether reading a junction of the drawing may run the drawing-opened
// handler of the junction kind: readers of export data and internal
// drawings hold it off while they read. Gives the previous state.
uint8_t SuppressDrawingOpenedHooks(DrawingSettings* settings, uint8_t suppress);

// The junction stream of a junction as a given older DataVersion filed it:
// what that version carried, at its place and under its keys, with the
// values the current record gives (zeros where it has none). Older data for
// the reader's conversions to be checked on; not used by the product.
int32_t WriteJunctionDetailsAsVersion(WriteStreamDetails* writer, CorvaldCadEntity* junction, int32_t version);
