// The swept-envelope engine: cache, mode, the two sides joined into one
// line, offsets, hatches and their draw order.
#include "rpt/RPT_Envelope.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "GlobalVariables.h"
#include "Paths.h"
#include "Reports.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Utilities.h"
#include "lib_geom.h"
#include "platform/clock.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_EnvelopeSides.h"
#include "rpt/RPT_Hatching.h"

namespace {

// Turns one run of path sections into a drawn outline of the area it sweeps. CalcEnvelope decides
// whether the kept lines still belong to the path and picks the mode; CalcEnvelopeSpan then looks
// up the base line or, on a miss, has the side algorithms fill two scratch lines in the draw
// context and joins them into a cached record. Offset lines and hatches are derived from that base
// record and cached beside it. The base must therefore exist before its offsets, and an offset
// line before its hatch. Colour and draw order travel through the context and are set just before
// an output is emitted.
constexpr char kSource[] = "RPT_Envelope";

// The distances are compared exactly, which works because a repeated draw reads the same stored
// path distances again. Offset, hatch angle and spacing are not part of the key, so a hit may hold
// outdated geometry; GetEnvelopeOutputLine compares those itself.
CachedEnvelopeLine* FindRecord(SubReportEnvelopes* cache, double start, double end, int32_t sides, int32_t mode,
                               int32_t outputIndex, int32_t isHatch) {
  for (void* r = cache->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next) {
    auto* line = static_cast<CachedEnvelopeLine*>(r);
    if (line->StartDistance == start && line->EndDistance == end && line->SidesSelector == sides &&
        line->CalcMode == mode && line->OutputIndex == outputIndex && line->IsHatch == isHatch)
      return line;
  }
  return nullptr;
}

// The record joins the cache before its line is computed. A caller whose computation fails has to
// take it out with FreeRecord, or the next search would find the empty line and treat it as a
// result.
CachedEnvelopeLine* NewRecord(SubReportEnvelopes* cache, PathHeader* path, double start, double end, int32_t sides,
                              int32_t mode, int32_t outputIndex, int32_t isHatch) {
  auto* record = AllocateRecord<CachedEnvelopeLine>(kStructIdCachedEnvelopeLine, kSource, __LINE__);
  if (!record) return nullptr;
  record->Line.Zap();
  record->Path = path;
  record->StartDistance = start;
  record->EndDistance = end;
  record->SidesSelector = sides;
  record->CalcMode = mode;
  record->OutputIndex = outputIndex;
  record->IsHatch = isHatch;
  AddToLList(record, &cache->CachedEnvelopeLines);
  return record;
}

// The order matters: unlinking and dropping the vertices both need the record, so its memory goes
// last.
void FreeRecord(CachedEnvelopeLine* record) {
  RemoveFromList(record);
  sPLine::Drop(&record->Line);
  ReleaseMemory(record, kSource, __LINE__);
}

const char16_t* ModeName(int32_t mode) {
  switch (mode) {
    case kEnvelopeModeOriginal: return u"CalcModeOriginal";
    case kEnvelopeModeNoTrig: return u"CalcModeNoTrig";
    case kEnvelopeModeMathematical: return u"CalcModeMathmatical";
    default: return u"";
  }
}

// The tick difference is divided by 1e9 for the seconds, so 2,500,000 ticks are formatted from
// 0.0025. A cached draw shows "Cached" instead of the mode's name but still prints the mode's
// number.
void TraceTiming(int64_t started, int32_t mode, bool cached) {
  const int64_t ticks = platform::PerformanceCounter() - started;
  char16_t seconds[128];
  FormatDouble(static_cast<double>(ticks) / 1e9, 0, 3, false, seconds);
  std::u16string text = u"Envelope Cal took ";
  for (char c : std::to_string(ticks)) text += static_cast<char16_t>(c);
  text += u" ticks (";
  text += seconds;
  text += u" seconds) Mode = ";
  for (char c : std::to_string(mode)) text += static_cast<char16_t>(c);
  text += u" ";
  text += cached ? u"Cached" : ModeName(mode);
  debugPrintf(text.c_str());
}

// Prepares the path's scratch point as the neutral pose in which outline
// points are classified: every unit at the origin facing world +x.
void PrepareNeutralPose(PathHeader* path, PathPoint* start) {
  if (!path->ScratchPoint) path->ScratchPoint = GetFreeFloatingPathPoint(path);
  PathPoint* pose = path->ScratchPoint;
  if (!pose) return;
  pose->Header.Parent = path;
  pose->Section = start->Section;
  pose->Model = start->Model;
  pose->PhysicalSteeringAngle = 0;
  const int32_t units = std::min(UnitCountOf(path), PathPointUnitCount(pose));
  UnitLocation* locations = UnitLocationsOf(pose);
  for (int32_t i = 0; i <= units; ++i) {
    locations[i].Point = sPoint{0, 0, 0};
    locations[i].Angle = kPi;
  }
  CalculateSpinePointsFromAngles(path, pose, 1);
}

// The section's own model goes before the path's first one. Without a model the result is 0, and
// so is the joining tolerance made from it: JoinEnvelopeSides then drops exact repeats and merges
// nothing.
double StepLength(const PathHeader* path, const PathPoint* start) {
  const PathModel* model = start->Section ? start->Section->Model : nullptr;
  if (!model) model = FirstModel(path);
  return model ? model->StorageIntervalInDU : 0.0;
}

// The rank of each output (base, offset 1, offset 2) by ascending offset:
// the base counts as offset 0 and goes before an offset of 0; a tie between
// the offsets puts offset 1 first.
void RankOutputs(int32_t offset1, int32_t offset2, int32_t ranks[3]) {
  // Offsets of 300 and -200 give {0, 300, -200} and so the ranks 1, 2, 0. The index comparison on
  // equal offsets keeps the three ranks distinct, so two outputs of a span cannot land on the same
  // draw order.
  const int32_t offsets[3] = {0, offset1, offset2};
  for (int32_t i = 0; i < 3; ++i) {
    ranks[i] = 0;
    for (int32_t j = 0; j < 3; ++j)
      if (offsets[j] < offsets[i] || (offsets[j] == offsets[i] && j < i)) ++ranks[i];
  }
}

}  // namespace

// A value of 3 gives the no-trigonometry mode for both kinds of drawing, 1 gives it for normal
// drawing and leaves fast drawing angle-based, and 0 makes both angle-based.
int32_t ChooseEnvelopeMode(int32_t useNoneTrigEnvCode, bool fastDrawing) {
  const int32_t bit = fastDrawing ? 0x2 : 0x1;
  return (useNoneTrigEnvCode & bit) ? kEnvelopeModeNoTrig : kEnvelopeModeOriginal;
}

int32_t CalcEnvelope(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after) {
  if (!context) return 1;
  if (context->Abort) return 0;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  SubReportEnvelopes* cache = EnvelopesOf(context->SubReport);
  if (!path || !cache) return 1;
  // A stamp of 0 stands for a path not stamped yet. It gets a value here, because a cache whose
  // own stamp is still 0 would otherwise pass as current.
  if (path->ChangeStamp == 0) path->ChangeStamp = platform::PerformanceCounter();
  bool keep = path->ChangeStamp == cache->EnvelopeCacheStamp;
  // An equal stamp is not enough: a single record of another path discards the whole cache, since
  // FindRecord does not compare paths and could return the other path's line for equal distances.
  if (keep)
    for (void* r = cache->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next)
      if (static_cast<CachedEnvelopeLine*>(r)->Path != path) keep = false;
  cache->EnvelopeCacheStamp = path->ChangeStamp;
  if (!keep) ReleaseCachedEnvelopeLines(&cache->CachedEnvelopeLines);
  const int32_t code = Settings ? Settings->ActiveSystemSettings.UseNoneTrigEnvCode : 3;
  return CalcEnvelopeSpan(context, model, first, after, ChooseEnvelopeMode(code, path->HostData.FastDrawing != 0));
}

// Finds or computes the base line first, then draws the base, the offsets and their hatches from
// it. The change stamp is not checked here, so a direct caller must already have dropped outdated
// lines, as CalcEnvelope does.
int32_t CalcEnvelopeSpan(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after,
                         int32_t mode) {
  if (!context) return 1;
  if (context->Abort) return 0;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  SubReportEnvelopes* cache = EnvelopesOf(context->SubReport);
  PathPoint* start = first ? first->StartPoint : nullptr;
  if (!path || !cache || !model || !start) return 1;
  PathPoint* end = after && after->StartPoint ? after->StartPoint : LastPoint(path);
  const double startDistance = start->DistanceFromStartofPathInDU;
  const double endDistance = end ? end->DistanceFromStartofPathInDU : startDistance;
  const int64_t started = platform::PerformanceCounter();
  const int32_t sides = context->EnvelopeSides;
  const int32_t direction = first->Direction == kReverse ? kReverse : kForwards;

  int32_t status = 1;
  CachedEnvelopeLine* base = FindRecord(cache, startDistance, endDistance, sides, mode, 0, 0);
  // Noted before base is filled in, because the trace and the return value depend on where the
  // line came from.
  const bool cached = base != nullptr;
  if (!base) {
    base = NewRecord(cache, path, startDistance, endDistance, sides, mode, 0, 0);
    if (!base) return -1;
    // The side algorithms add to the context's scratch lines, so vertices left from an earlier
    // span would end up in this one. The pose has to be ready before they run, as the candidates
    // are chosen in it.
    ClearReportScratchLines(context);
    PrepareNeutralPose(path, start);
    try {
      if (sides == 0 && mode == kEnvelopeModeNoTrig) {
        // Both sides stepped together read each path point once.
        status = CalcEnvelopeBothSidesNoTrig(context, model, start, end, direction);
      } else {
        // EnvelopeSides of 0 asks for both sides, 2 for side 2 alone and 1 for side 3 alone. A
        // mode that neither branch handles computes nothing and leaves the status at 1, so an
        // empty line is cached.
        if (sides == 0 || sides == 2) {
          if (mode == kEnvelopeModeNoTrig)
            status = CalcEnvelopeSideNoTrig(context, model, start, end, 2, direction);
          else if (mode == kEnvelopeModeOriginal)
            status = CalcEnvelopeSideOriginal(context, model, start, end, 2);
        }
        if (status == 1 && (sides == 0 || sides == 1)) {
          if (mode == kEnvelopeModeNoTrig)
            status = CalcEnvelopeSideNoTrig(context, model, start, end, 3, direction);
          else if (mode == kEnvelopeModeOriginal)
            status = CalcEnvelopeSideOriginal(context, model, start, end, 3);
        }
      }
      // Two sides together enclose an area and give a closed line; one side alone stays open. The
      // tolerance is a third of the storage interval, so an interval of 0.3 gives 0.1.
      if (status != -1)
        JoinEnvelopeSides(base, &context->EnvelopeLine1, &context->EnvelopeLine2, sides == 0 ? 1 : 0,
                          context->KeepEnvelopePoints, StepLength(path, start) / 3.0);
    } catch (const std::exception&) {
      // A vertex that cannot be allocated, in a side algorithm or in the join, arrives as an
      // exception. As -1 it takes the same way out as a returned failure.
      status = -1;
    }
    ClearReportScratchLines(context);
    context->EnvelopeMovedPoints = nullptr;
    if (status == -1) {
      // A failure here is transient (memory): caching the empty line would
      // hide this span's envelope until the path changes.
      FreeRecord(base);
      EventLog(kSource, __LINE__, u"Envelope calculation failed", ModeName(mode), nullptr, nullptr);
      TraceTiming(started, mode, false);
      return -1;
    }
  }

  // Outputs.
  SubReportEnvelopes* settings = EnvelopesOf(context->EnvelopeSubReport);
  if (!settings) settings = cache;
  const bool reversing = first->Direction == kReverse;
  const PathSection* pathFirst = FirstSection(path);
  const int32_t hatchAdd = (settings->EnvelopeFlags & 0x40) && reversing ? 90000 : 0;
  const int32_t reverseAdd = reversing || (pathFirst && pathFirst->Direction == kReverse) ? 3 : 0;
  int32_t ranks[3];
  RankOutputs(settings->EnvelopeOffset1, settings->EnvelopeOffset2, ranks);
  ReportAttribDetails* blocks[3] = {&settings->EnvelopeAttributes, &settings->EnvelopeOffset1Attributes,
                                    &settings->EnvelopeOffset2Attributes};
  auto prepare = [&](int32_t output) {
    // The rank is 0 to 2 and reverseAdd 0 or 3, so a span uses six places at most and stays below
    // the next ZOrderIndex. Index 2, rank 1 and a reversing span give 12 + 1 + 3 = 16, while index
    // 3 starts at 18.
    context->ZOrderOverrideIndex = 6 * context->ZOrderIndex + ranks[output] + reverseAdd;
    context->Attributes = blocks[output];
    context->CurrentAttributes = &blocks[output]->Attributes[reversing ? 1 : 0];
  };
  context->ZOrderOverride = 1;
  if (context->EnvelopeOn) {
    prepare(0);
    DrawEnvelopeLine(context, base, 0);
    if (settings->EnvelopeFlags & 0x8)
      DrawEnvelopeLine(context,
                       GetEnvelopeOutputLine(context, 0, 0, 1, settings->EnvelopeHatchAngle + hatchAdd,
                                             settings->EnvelopeHatchSpacing, base),
                       settings->EnvelopeHatchColourFactor);
  }
  struct OffsetOutput {
    int32_t On;
    int32_t Offset;
    int32_t Flags;
    int32_t HatchAngle;
    int32_t HatchSpacing;
    int32_t HatchColourFactor;
  };
  const OffsetOutput offsets[2] = {
      {context->EnvelopeOffset1On, settings->EnvelopeOffset1, settings->EnvelopeOffset1Flags,
       settings->EnvelopeOffset1HatchAngle, settings->EnvelopeOffset1HatchSpacing,
       settings->EnvelopeOffset1HatchColourFactor},
      {context->EnvelopeOffset2On, settings->EnvelopeOffset2, settings->EnvelopeOffset2Flags,
       settings->EnvelopeOffset2HatchAngle, settings->EnvelopeOffset2HatchSpacing,
       settings->EnvelopeOffset2HatchColourFactor}};
  for (int32_t i = 0; i < 2; ++i) {
    const OffsetOutput& o = offsets[i];
    if (!o.On || context->Abort) continue;
    prepare(i + 1);
    DrawEnvelopeLine(context, GetEnvelopeOutputLine(context, i + 1, o.Offset, 0, 0, 0, base), 0);
    if (o.Flags & 0x8)
      DrawEnvelopeLine(context,
                       GetEnvelopeOutputLine(context, i + 1, o.Offset, 1, o.HatchAngle + hatchAdd, o.HatchSpacing,
                                             base),
                       o.HatchColourFactor);
  }
  // Left on, the override would also apply to whatever is drawn next with this context.
  context->ZOrderOverride = 0;
  TraceTiming(started, mode, cached);
  if (context->Abort) return 0;
  return cached ? 1 : status;
}

// Side 2 runs forwards and side 3 backwards, so the joined line goes round the area without
// crossing over. A failed vertex throws, which callers have to catch; CalcEnvelopeSpan does.
int32_t JoinEnvelopeSides(CachedEnvelopeLine* record, const sPLine* side2, const sPLine* side3, int32_t closed,
                          int32_t keepEveryPoint, double tolerance) {
  if (!record) return 1;
  sPLine& line = record->Line;
  sPLine::Drop(&line);
  const double skip = tolerance * tolerance;
  const double reach = 150.0 * tolerance * 150.0 * tolerance;
  const double bend = (tolerance / 15.0) * (tolerance / 15.0);
  int32_t taken = 0;
  // Later points are measured against the line from the previous vertex to this fixed place, not
  // to where the last vertex has moved since. A slow curve thus cannot be flattened by many small
  // merges.
  sPoint lastTakenAt{};  // where the last point was first taken
  auto take = [&](const sPLineVertex* v) {
    sPLineVertex* last = line.LastVertex;
    if (last) {
      const double d = Distance2DSQRD(&last->Point, &v->Point);
      if (d <= skip) return;
      // With a tolerance of 0.1, a point less than 15 from the last vertex and less than about
      // 0.0067 off the line moves that vertex instead of adding one. Two points must have been
      // taken, or there would be no previous vertex to give a direction.
      if (!keepEveryPoint && taken >= 2 && d < reach &&
          DistanceToLine2DSQRD(&last->Previous->Point, &lastTakenAt, 0, &v->Point) < bend) {
        last->x = v->x;
        last->y = v->y;
        last->z = v->z;
        return;
      }
    }
    if (!line.Add(v->x, v->y, v->z)) throw std::bad_alloc();
    lastTakenAt = v->Point;
    ++taken;
  };
  if (side2)
    for (const sPLineVertex* v = side2->FirstVertex; v; v = v->Next) take(v);
  if (side3)
    for (const sPLineVertex* v = side3->LastVertex; v; v = v->Previous) take(v);
  line.Closed = closed ? 1 : 0;
  return 1;
}

// A hit whose offset, angle or spacing differs is refilled in place, so the key keeps one record
// per output. The base line itself is handed straight back.
CachedEnvelopeLine* GetEnvelopeOutputLine(DoFuncData* context, int32_t outputIndex, int32_t offset, int32_t isHatch,
                                          int32_t hatchAngle, int32_t hatchSpacing, CachedEnvelopeLine* base) {
  if (!context || !base) return nullptr;
  SubReportEnvelopes* cache = EnvelopesOf(context->SubReport);
  if (!cache) return nullptr;
  if (outputIndex == 0 && !isHatch) return base;
  CachedEnvelopeLine* record = FindRecord(cache, base->StartDistance, base->EndDistance, context->EnvelopeSides,
                                          base->CalcMode, outputIndex, isHatch);
  if (record) {
    // An offset's hatch follows its offset too, or it would outlive the line
    // it shades.
    const bool offsetChanged = outputIndex > 0 && record->Offset != offset;
    const bool hatchChanged = isHatch && (record->HatchAngle != hatchAngle || record->HatchSpacing != hatchSpacing);
    if (!offsetChanged && !hatchChanged) return record;
  } else {
    record = NewRecord(cache, base->Path, base->StartDistance, base->EndDistance, context->EnvelopeSides,
                       base->CalcMode, outputIndex, isHatch);
    if (!record) return nullptr;
  }
  sPLine::Drop(&record->Line);
  record->HatchAngle = hatchAngle;
  record->HatchSpacing = hatchSpacing;
  record->Offset = offset;
  if (!isHatch) {
    const double d = PathScale(base->Path) * offset;
    // A zero offset leaves the record empty, so nothing is drawn for it, and its hatch stays empty
    // as well because it has no closed line to fill.
    if (d != 0 && sPLine::Vertexes(&base->Line) > 1) {
      CreateOffsetsPline(&record->Line, &base->Line, -d, true, false, true);
      record->Line.Closed = base->Line.Closed;
    }
    return record;
  }
  if (sPLine::IsClosed(&base->Line)) {
    // For an offset's hatch this calls the method once more for the line itself, which is then
    // found or built with the same offset. An open line, such as a single side, gets no hatch.
    CachedEnvelopeLine* source =
        outputIndex == 0 ? base : GetEnvelopeOutputLine(context, outputIndex, offset, 0, 0, 0, base);
    if (source && sPLine::IsClosed(&source->Line))
      HatchEnvelopeLine(context, record, &source->Line, hatchAngle, hatchSpacing);
  }
  return record;
}

// A null record or an empty line counts as done, so callers can pass on the result of
// GetEnvelopeOutputLine unchecked.
int32_t DrawEnvelopeLine(DoFuncData* context, CachedEnvelopeLine* record, int32_t colourFactor) {
  if (!context || !record || sPLine::IsEmpty(&record->Line)) return 1;
  EntityAttribDetails* attributes = context->CurrentAttributes;
  const int32_t colour = attributes ? attributes->RGB : 0;
  // The division is between integers: 50500 dims with 50, and a factor under 1000 with 0. The
  // colour is changed in the shared attribute block, so it has to be put back after drawing.
  if (attributes && colourFactor != 0) attributes->RGB = DimRGBColour(colour, colourFactor / 1000);
  int32_t status;
  if (record->IsHatch) {
    status = DrawHatchsPLine(context, &record->Line, 0.0);
  } else {
    context->PolyLine = &record->Line;
    context->Closed = sPLine::IsClosed(&record->Line) ? 1 : 0;
    context->PrimitiveKind = kPrimitivePolyline;
    status = EmitContextPrimitive(context);
    // The polyline belongs to the cache record, which may be released before the context is used
    // again, so the pointer is not left behind.
    context->PolyLine = nullptr;
    context->PrimitiveKind = kPrimitiveNone;
  }
  if (attributes) attributes->RGB = colour;
  return status;
}
