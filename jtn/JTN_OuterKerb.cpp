// The outer kerbs of a roundabout arm's sides.
#include "jtn/JTN_OuterKerb.h"

#include "Slots.h"
#include "jtn/JTN_CallRecord.h"

namespace {

void AppendReversed(sPLine* to, const sPLine* from) {
  for (const sPLineVertex* v = from->LastVertex; v; v = v->Previous) {
    if (to->LastVertex && to->LastVertex->x == v->x && to->LastVertex->y == v->y) continue;
    sPLine::Add(to, v->x, v->y, v->z);
  }
}

void Join(JunctionArm* preceding, JunctionArm* arm) {
  sPLine* entry = &preceding->Entry.CalculatedLines.OuterCurbLine;
  sPLine* exit = &arm->Exit.CalculatedLines.OuterCurbLine;
  if (!sPLine::IsALine(entry) || !sPLine::IsALine(exit) || entry == exit) return;
  AppendReversed(entry, exit);
  sPLine::Drop(exit);
}

}  // namespace

void CalculateArmOuterKerb(Junction* junction, JunctionArm* arm, int32_t side) {
  RecordJunctionCall("CalculateArmOuterKerb");
  if (!junction || !arm) return;
  JunctionArmSideValues* values = side ? &arm->Entry : &arm->Exit;
  sPLine* kerb = &values->CalculatedLines.OuterCurbLine;
  sPLine::Drop(kerb);
  const sPLine* outer = &values->CalculatedLines.OuterDefinitionLine;
  if (!sPLine::IsALine(outer)) return;
  // Right of a line's direction is positive; the entry lies on the driving
  // side of the arm, so its kerb lies further that way.
  const double drivingSide = junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  const double offset = (side ? 1.0 : -1.0) * drivingSide * junction->CurbOffset;
  if (offset == 0.0 || !CreateOffsetsPline(kerb, outer, offset, true, false, true)) {
    sPLine::Drop(kerb);
    for (const sPLineVertex* v = outer->FirstVertex; v; v = v->Next) sPLine::Add(kerb, v->x, v->y, v->z, v->Bulge);
  }
}

void JoinArmOuterKerbs(Junction* junction, JunctionArm* preceding, JunctionArm* arm) {
  RecordJunctionCall("JoinArmOuterKerbs");
  if (!junction || !preceding || !arm) return;
  Join(preceding, arm);
}

void JoinSlipLaneOuterKerbs(Junction* junction, JunctionArm* owner, JunctionArm* exitArm) {
  RecordJunctionCall("JoinSlipLaneOuterKerbs");
  if (!junction || !owner || !exitArm) return;
  Join(owner, exitArm);
}
