// Descriptions of the internal drawing: the display names of record kinds,
// the listing of an entity on the host's command line, and packed dates.
#include <cmath>
#include <string>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "platform/clock.h"

namespace {

// Counted in characters. Where a buffer of this length goes to GetQZCoreString, its size is given
// in bytes, so 1024 characters are passed as 2048.
constexpr int32_t kMessageChars = 1024;

// Pairs a record kind with the message that names it. DwgEntityNameFromStructID searches the rows
// in turn and takes the first match, so their order carries no meaning.
struct KindName {
  int32_t Kind;
  int32_t MessageID;
};
// A kind without a row here is not an error: the lookup goes on to the registered external kinds
// and then to the message for unknown kinds.
constexpr KindName kKindNames[] = {
    {kStructIdDwgEntityBlock, 10517},       {kStructIdDwgLayer, 10516},          {kStructIdDwgLineType, 10518},
    {kStructIdDwgEntityFont, 10519},        {kStructIdDwgEntityView, 10520},     {kStructIdDwgEntityBlockInsert, 10521},
    {kStructIdDwgEntityCircle, 10522},      {kStructIdDwgEntityArc, 10524},      {kStructIdDwgEntityPoint, 10525},
    {kStructIdDwgEntityLine, 10526},        {kStructIdDwgEntityPLine, 10527},    {kStructIdDwgEntityText, 10528},
    {kStructIdDwgEntityEllipse, 10523},
};
// Takes the kind's number, in decimal, as its one argument, so that an unlisted kind can still be
// told from others.
constexpr int32_t kUnknownKindMessage = 10530;

// Listing messages.
constexpr int32_t kEntityLine = 10514;
constexpr int32_t kLayerLine = 10531;
constexpr int32_t kLineTypeLine = 10532;
constexpr int32_t kLineTypeScaleLine = 10533;
// Takes a single text with the three channels already joined by commas, not three arguments.
constexpr int32_t kColourLine = 10494;
constexpr int32_t kBlockLine = 10513;
constexpr int32_t kInsertPointLine = 10512;
constexpr int32_t kScaleXLine = 10511;
constexpr int32_t kScaleYLine = 10510;
constexpr int32_t kScaleZLine = 10509;
constexpr int32_t kCentreLine = 10506;
constexpr int32_t kRadiusLine = 10507;
constexpr int32_t kStartAngleLine = 10503;
constexpr int32_t kEndAngleLine = 10502;
constexpr int32_t kStartPointLine = 10500;
constexpr int32_t kMidPointLine = 10501;
constexpr int32_t kEndPointLine = 10499;
constexpr int32_t kAngleXYLine = 10498;  // also the insert's rotation
constexpr int32_t kPointLine = 10515;
constexpr int32_t kOpenPolylineLine = 10496;
constexpr int32_t kClosedPolylineLine = 10497;
// The one listing message with two arguments, the vertex point and then its bulge.
constexpr int32_t kVertexLine = 10495;
constexpr int32_t kTextLine = 10686;
constexpr int32_t kMajorAxisLine = 10505;
constexpr int32_t kAxisRatioLine = 10504;

// Date labels.
constexpr int32_t kBlankDateLabel = 10490;
constexpr int32_t kTodayDateLabel = 10491;
constexpr int32_t kFileDateLabel = 10492;
constexpr int32_t kUserDateLabel = 10493;

// Angles are held in radians in the records and turned into degrees only as they are printed.
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

// Returns a string that owns its characters, because the buffer the number is formatted in ends
// with the call.
std::u16string Number(double value) {
  char16_t text[kFormatStringChars];
  return FormatDouble(value, 0, -1, false, text);
}

std::u16string PointText(const sPoint& point) {
  char16_t text[kFormatStringChars];
  return FormatSPointXYZ(&point, 0, -1, false, text);
}

// Prints one line: message `id` with the texts as its arguments.
void PrintLine(int32_t id, const std::u16string& text1 = u"", const std::u16string& text2 = u"") {
  char16_t line[kMessageChars];
  // Unused arguments arrive as empty strings rather than null, since both texts default to an
  // empty string. The last two arguments are not used by any listing line.
  GetQZCoreString(id, line, static_cast<int32_t>(sizeof line), text1.c_str(), text2.c_str(), nullptr, nullptr);
  DisplayCADText((std::u16string(line) + u"\n").c_str());
}

// Lines that every entity kind shares, printed before those of its own kind. The entity must
// really be a DwgEntity, because Attribs is read without a check of the kind; ListDwgEntity makes
// that check.
void ListCommonLines(const DwgEntity* entity) {
  const DwgEntityAttribs& a = entity->Attribs;
  PrintLine(kLayerLine, DwgTableRecordName(a.Layer));
  PrintLine(kLineTypeLine, DwgTableRecordName(a.LineType));
  PrintLine(kLineTypeScaleLine, Number(a.LineTypeScale));
  // The lowest byte is printed first. A value of 0xC89664 gives 0x64, 0x96 and 0xC8, which prints
  // as 100,150,200. Bits above the lowest 24 are masked off.
  PrintLine(kColourLine, DecimalText(a.RGB & 0xFF) + u"," + DecimalText((a.RGB >> 8) & 0xFF) + u"," +
                             DecimalText((a.RGB >> 16) & 0xFF));
}

// Chooses the record's type by its kind and casts to it, so each case must name the struct that
// belongs to its kind. A kind with neither a case nor a registered handler prints nothing here.
void ListKindLines(const void* record) {
  switch (DwgKindOf(record)) {
    case kStructIdDwgEntityBlockInsert: {
      const auto* insert = static_cast<const DwgEntityBlockInsert*>(record);
      // An insert may hold only the name of its block and no pointer to it, so the stored name is
      // the fallback.
      PrintLine(kBlockLine, insert->Block ? DwgTableRecordName(insert->Block) : sCharPtr(insert->BlockName));
      PrintLine(kInsertPointLine, PointText(insert->InsertPoint));
      PrintLine(kScaleXLine, Number(insert->ScaleX));
      PrintLine(kScaleYLine, Number(insert->ScaleY));
      PrintLine(kScaleZLine, Number(insert->ScaleZ));
      PrintLine(kAngleXYLine, Number(insert->RotationAngleXY * kDegreesPerRadian));
      break;
    }
    case kStructIdDwgEntityCircle: {
      const auto* circle = static_cast<const DwgEntityCircle*>(record);
      PrintLine(kCentreLine, PointText(circle->Center));
      PrintLine(kRadiusLine, Number(circle->Radius));
      break;
    }
    case kStructIdDwgEntityArc: {
      const auto* arc = static_cast<const DwgEntityArc*>(record);
      sPoint start, mid, end;
      VectorEnd(&arc->Center, arc->Radius, arc->StartAngle, &start);
      // The middle angle can't be the plain mean of the two ends: for 350 and 10 degrees the mean
      // is 180, while the 20 degree sweep between them has its middle at 0.
      VectorEnd(&arc->Center, arc->Radius, ClockWiseMidAngle(arc->StartAngle, arc->EndAngle), &mid);
      VectorEnd(&arc->Center, arc->Radius, arc->EndAngle, &end);
      PrintLine(kCentreLine, PointText(arc->Center));
      PrintLine(kRadiusLine, Number(arc->Radius));
      PrintLine(kStartAngleLine, Number(arc->StartAngle * kDegreesPerRadian));
      PrintLine(kEndAngleLine, Number(arc->EndAngle * kDegreesPerRadian));
      PrintLine(kStartPointLine, PointText(start));
      PrintLine(kMidPointLine, PointText(mid));
      PrintLine(kEndPointLine, PointText(end));
      break;
    }
    case kStructIdDwgEntityPoint:
      PrintLine(kPointLine, PointText(static_cast<const DwgEntityPoint*>(record)->Center));
      break;
    case kStructIdDwgEntityLine: {
      const auto* line = static_cast<const DwgEntityLine*>(record);
      PrintLine(kStartPointLine, PointText(line->StartPt));
      PrintLine(kEndPointLine, PointText(line->EndPt));
      // The angle is measured in plan, so a difference in z has no effect. atan2 copes with
      // vertical lines and keeps the quadrant: from (0,0) to (-1,1) it gives 135 degrees, where a
      // plain quotient would give -45.
      const double angle = std::atan2(line->EndPt.y - line->StartPt.y, line->EndPt.x - line->StartPt.x);
      PrintLine(kAngleXYLine, Number(angle * kDegreesPerRadian));
      break;
    }
    case kStructIdDwgEntityPLine: {
      const sPLine& pline = static_cast<const DwgEntityPLine*>(record)->PLine;
      // The heading tells whether the polyline is closed; the vertices after it are listed once
      // each, and the first is not repeated at the end of a closed one.
      PrintLine(pline.IsClosed() ? kClosedPolylineLine : kOpenPolylineLine);
      for (const sPLineVertex* v = pline.FirstVertex; v; v = v->Next)
        PrintLine(kVertexLine, PointText(v->Point), Number(v->Bulge));
      break;
    }
    case kStructIdDwgEntityText:
      PrintLine(kTextLine, sCharPtr(static_cast<const DwgEntityText*>(record)->Text));
      break;
    case kStructIdDwgEntityEllipse: {
      const auto* ellipse = static_cast<const DwgEntityEllipse*>(record);
      PrintLine(kCentreLine, PointText(ellipse->Center));
      PrintLine(kMajorAxisLine, PointText(ellipse->MajorAxisEndPt));
      PrintLine(kAxisRatioLine, Number(ellipse->MinorToMajorAxisRatio));
      PrintLine(kStartAngleLine, Number(ellipse->StartAngle * kDegreesPerRadian));
      PrintLine(kEndAngleLine, Number(ellipse->EndAngle * kDegreesPerRadian));
      break;
    }
    default:
      if (IsDwgExternalKind(DwgKindOf(record))) {
        // External kinds are listed by the handler registered for them. A kind that isn't
        // registered, or has no ListFunc, is left with its common lines only.
        DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(record);
        if (kind && kind->ListFunc)
          CallEntityHandler<ListHandlerFn>(kind->ListFunc, static_cast<const DwgExternalEntity*>(record)->EngineRecord);
      }
      break;
  }
}

}  // namespace

// Looks in the built-in table first, then among the registered external kinds, and last falls back
// to a message with the number. A built-in kind therefore can't be renamed by a registration. The
// buffer is returned in every case, so the call can stand as an argument.
char16_t* DwgEntityNameFromStructID(int32_t kind, char16_t* buffer, int32_t bufferChars) {
  if (!buffer || bufferChars < 1) return buffer;
  // Ended before any lookup, so the buffer is a valid string from here on.
  buffer[0] = u'\0';
  // GetQZCoreString takes the size in bytes, while callers of this function give characters.
  const int32_t bytes = bufferChars * static_cast<int32_t>(sizeof(char16_t));
  for (const KindName& row : kKindNames) {
    if (row.Kind == kind) {
      GetQZCoreString(row.MessageID, buffer, bytes, nullptr, nullptr, nullptr, nullptr);
      return buffer;
    }
  }
  if (const DwgExternalEntityFunctions* registered = FindExternalFuncFromID(kind)) {
    GetQZCoreString(registered->NameMessageID, buffer, bytes, nullptr, nullptr, nullptr, nullptr);
    return buffer;
  }
  GetQZCoreString(kUnknownKindMessage, buffer, bytes, DecimalText(kind).c_str(), nullptr, nullptr, nullptr);
  return buffer;
}

char16_t* DwgEntityName(const void* record, char16_t* buffer, int32_t bufferChars) {
  return DwgEntityNameFromStructID(DwgKindOf(record), buffer, bufferChars);
}

// Prints the name, then the common lines, then those of the kind, and closes with a blank line.
// The result is 1 even for a null entity, so it can't be used to tell whether something was
// printed.
int32_t ListDwgEntity(const void* entity) {
  if (!entity) return 1;
  char16_t name[kMessageChars];
  PrintLine(kEntityLine, DwgEntityName(entity, name, kMessageChars));
  const int32_t kind = DwgKindOf(entity);
  // Table records, unlike drawn entities, are listed by name alone, and must not reach the cast to
  // DwgEntity below.
  if (!IsDwgTableKind(kind)) {
    ListCommonLines(static_cast<const DwgEntity*>(entity));
    ListKindLines(entity);
  }
  DisplayCADText(u"\n");
  return 1;
}

// ---------------------------------------------------------------------------
// Packed dates

int32_t MergeDwgDate(int32_t year, int32_t month, int32_t day) {
  // In unsigned arithmetic: a year far from 1970 wraps instead of overflowing.
  const uint32_t packed = (static_cast<uint32_t>(month) << 5) | (static_cast<uint32_t>(year - 1970) << 9) |
                          static_cast<uint32_t>(day);
  // The day takes bits 0 to 4, the month bits 5 to 8 and the years since 1970 the rest. 15 March
  // 2024 is 15 + 3 * 32 + 54 * 512 = 27759. Nothing is masked, so a day above 31 or a month above
  // 15 would run into the next field. Later dates give larger numbers, so packed dates compare in
  // order.
  return static_cast<int32_t>(packed);
}

// Undoes MergeDwgDate: 27759 gives day 15, month 3 and 54 + 1970 = 2024. A null output is skipped,
// so a caller can ask for one part alone. A date of 0 gives 1970 with month 0 and day 0, which is
// no calendar day.
int32_t SplitDwgDate(int32_t date, int32_t* year, int32_t* month, int32_t* day) {
  if (day) *day = date & 0x1F;
  if (month) *month = (date >> 5) & 0xF;
  // The shift is made on the signed value, so that a year before 1970 comes back as a negative
  // offset.
  if (year) *year = (date >> 9) + 1970;
  return 1;
}

// The day is that of UTC, so near midnight it can differ from the local calendar day.
int32_t GetTodaysDwgDate() {
  const platform::SystemTime now = platform::UtcNow();
  return MergeDwgDate(now.Year, now.Month, now.Day);
}

char16_t* GetDwgDateString(const DwgEntityDrawing* drawing, const DwgEntityPlotSettings* plotSettings,
                           int32_t withLabel, char16_t* text) {
  if (!text) return nullptr;
  // Emptied before the next test, so that a caller who wants no label, or has no plot settings,
  // gets an empty string and not old contents.
  text[0] = u'\0';
  if (!withLabel || !plotSettings) return text;
  // Stands for every Date value that the switch doesn't name.
  int32_t label = kUserDateLabel;
  switch (plotSettings->Date) {
    case kDwgDateBlank: label = kBlankDateLabel; break;
    case kDwgDateToday: label = kTodayDateLabel; break;
    case kDwgDateFile: label = kFileDateLabel; break;
    default: break;
  }
  // The caller's buffer must hold at least kDwgDateTextChars characters; its real size is not
  // known here.
  GetQZCoreString(label, text, kDwgDateTextChars * static_cast<int32_t>(sizeof(char16_t)), nullptr, nullptr, nullptr,
                  nullptr);
  return text;
}
