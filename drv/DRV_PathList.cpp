// Two plain reports of a path: its listing on the host's command line (the
// list entry of the path kind) and the step dump, a text file of comma- or
// tab-separated columns with every computed step, its steering and each
// unit's angle and position.
#include "drv/DRV_PathList.h"

#include <cmath>
#include <string>

#include "DrawingSettings.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"
#include "platform/binaryfile.h"
#include "platform/text.h"

namespace {

// Message passes its buffer's size in bytes (sizeof), while the calls that fill the other buffers
// pass a count of characters.
constexpr int32_t kMessageChars = 512;
constexpr size_t kLabelWidth = 34;
constexpr size_t kMostSpeedUnitChars = 11;

// Gives an empty string when the lookup does not return 1. The callers add their separators
// regardless, so a text that cannot be fetched leaves an empty label or column heading and shifts
// nothing.
std::u16string Message(int32_t id, const char16_t* insert = nullptr) {
  char16_t text[kMessageChars];
  if (GetQZCoreString(id, text, sizeof text, insert, nullptr, nullptr, nullptr) != 1) return {};
  return text;
}

// A value per drawing unit of the path; a factor of 0 leaves the value as it
// is rather than making it infinite.
double PerDrawingUnit(double value, const PathHeader* path) {
  const double factor = path->HostData.UnitToDUFactor;
  return factor != 0 ? value / factor : value;
}

std::u16string UnitValue(const ScalingUnitDetails* unit, double value) {
  char16_t text[kFormatStringChars];
  // Ends the buffer at its start, so that the result is an empty string if the formatting writes
  // nothing.
  text[0] = u'\0';
  FormatUnitValue(unit, value, text, kFormatStringChars);
  return text;
}

// One listing row: the label right-aligned in its column, a blank, the value.
void PrintRow(int32_t label, const std::u16string& value) {
  std::u16string row = Message(label);
  // The test keeps the unsigned subtraction from wrapping. A label of 20 characters gets 14 blanks
  // in front; one longer than 34 is kept whole and pushes its value to the right.
  if (row.size() < kLabelWidth) row.insert(0, kLabelWidth - row.size(), u' ');
  row += u' ';
  row += value;
  row += u'\n';
  DisplayCADText(row.c_str());
}

std::u16string Number(double value) {
  char16_t text[kFormatStringChars];
  FormatDouble(value, 0, -1, false, text);
  return text;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace

// Totals the sections first, then prints one row per fact. The return value is 1 in every case, a
// null path included, so it does not tell whether anything was listed.
int32_t ListPath(PathHeader* path) {
  if (!path) return 1;
  const HostInterfaceData& host = path->HostData;
  const DrawingSettings* settings = host.DrawingSettings;
  const ScalingUnitDetails* units = settings ? settings->DrawingUnits : nullptr;
  int32_t sections = 0;
  int32_t steps = 0;
  double length = 0;
  for (const PathSection* section = FirstSection(path); section; section = NextSection(section)) {
    ++sections;
    steps += section->TotalSteps;
    length += section->TotalLengthInDU;
  }
  // Has to come before the rows: host is a reference into the path, so the last row prints the
  // status text as it stands after this call.
  SetPathStatusText(path, 0);

  PrintRow(10085, DecimalText(host.ID));
  // Without a spine vehicle the row still appears with an empty value, whereas the title and
  // comment rows are left out when empty.
  PrintRow(10019, path->SpineVehicle ? std::u16string(path->SpineVehicle->VehicleName) : std::u16string());
  if (sCharLen(host.Title) > 0) PrintRow(10020, sCharString(host.Title));
  if (sCharLen(host.Comment) > 0) PrintRow(10077, sCharString(host.Comment));
  PrintRow(10021, UnitValue(units, settings ? settings->UnitsPerDrawingUnit : 0));
  PrintRow(10078, DecimalText(sections));
  PrintRow(10079, DecimalText(steps));
  // The sum is divided by the path's factor: a length of 50 with a factor of 2 is listed as 25.
  PrintRow(10129, UnitValue(units, PerDrawingUnit(length, path)));
  PrintRow(10131, sCharString(host.StatusText));
  return 1;
}

int32_t ListPathEntry(void* core) {
  // The cast below is valid only for a path header, so the kind is checked first; null or another
  // kind gives -1.
  if (!core || HeaderOf(core)->StructID != kStructIdPathHeader) return -1;
  return ListPath(static_cast<PathHeader*>(core));
}

namespace {

// The columns must stay in step with DumpLine: 12 fixed ones, then 4 for the first unit and 5 for
// each later one, so three units make 26.
std::u16string DumpHeader(const PathHeader* path, char16_t separator) {
  std::u16string line;
  for (int32_t id = 10644; id <= 10652; ++id) {
    line += Message(id);
    line += separator;
  }
  line += Message(11250);
  line += separator;
  line += Message(11251);
  line += separator;
  line += Message(11252);
  const int32_t units = UnitCountOf(path);
  for (int32_t n = 1; n <= units; ++n) {
    const std::u16string number = DecimalText(n);
    // The first unit has no unit ahead of it to be angled against, so this extra column starts
    // with the second.
    if (n > 1) {
      line += separator;
      line += Message(10657, number.c_str());
    }
    for (int32_t id = 10653; id <= 10656; ++id) {
      line += separator;
      line += Message(id, number.c_str());
    }
  }
  return line;
}

std::u16string DumpLine(const PathHeader* path, const PathPoint* point, int32_t step, char16_t separator) {
  std::u16string line = DecimalText(step);
  line += separator;
  for (double value : {point->Location[0].x, point->Location[0].y, point->Location[0].z,
                       PerDrawingUnit(point->DistanceFromStartofPathInDU, path)}) {
    line += Number(value);
    line += separator;
  }
  // A step without a model still fills its columns, with zeros for lock, share and speed and an
  // empty speed unit.
  const PathModel* model = point->Model;
  // The lock is read from the forwards mode even on a reverse section; only the speed and its unit
  // follow the direction.
  const CalculatedModelMode* forwards = model ? model->Modes[kForwards] : nullptr;
  const double lock = forwards ? forwards->MaxLockAngle : 0;
  const double steering = point->PhysicalSteeringAngle;
  // A vehicle without a steering lock (a guided one) turns no share of it.
  const double share = lock != 0 ? steering / std::fabs(lock) * 100 : 0;
  for (double value : {Degrees(lock), Degrees(-lock), Degrees(steering), share}) {
    line += Number(value);
    line += separator;
  }
  const PathSection* section = point->Section ? point->Section : FirstSection(path);
  // Anything but kReverse counts as forwards, including a path without sections, so the index into
  // Steering is one of these two values.
  const int32_t direction = section && section->Direction == kReverse ? kReverse : kForwards;
  line += Message(direction == kReverse ? 11253 : 11254);
  line += separator;
  line += Number(model ? model->Steering[direction].SpeedInUnits : 0);
  line += separator;
  if (model && model->Steering[direction].SpeedUnits) {
    char16_t abbreviation[64] = u"";
    GetUnitAbbreviation(model->Steering[direction].SpeedUnits, abbreviation, 64);
    line += std::u16string(abbreviation).substr(0, kMostSpeedUnitChars);
  }
  const UnitLocation* locations = UnitLocationsOf(point);
  const int32_t units = UnitCountOf(path);
  for (int32_t j = 0; j < units; ++j) {
    if (j >= 1) {
      // The difference is brought back into a half turn either way: a unit at -170 degrees behind
      // one at 170 gives -340, which becomes 20. A single correction is enough only while the two
      // angles differ by less than one and a half turns.
      double articulation = locations[j].Angle - locations[j - 1].Angle;
      if (articulation > kPi)
        articulation -= kTwoPi;
      else if (articulation < -kPi)
        articulation += kTwoPi;
      line += separator;
      line += Number(Degrees(articulation));
    }
    line += separator;
    line += Number(Degrees(locations[j].Angle));
    for (double value : {locations[j].Point.x, locations[j].Point.y, locations[j].Point.z}) {
      line += separator;
      line += Number(value);
    }
  }
  return line;
}

}  // namespace

int32_t PathDump(PathHeader* path, const char16_t* fileName, int32_t tabFlag) {
  if (!path) return 1;
  const char16_t separator = tabFlag != 0 ? u'\t' : u',';
  // The whole text is built first and replaces the file in one step: a dump
  // that cannot be written leaves no part of itself behind.
  std::string text = platform::Utf16ToUtf8(DumpHeader(path, separator)) + "\r\n";
  // Numbers the steps from 1 through the whole path, without restarting at a new section.
  int32_t step = 0;
  for (const PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) {
    text += platform::Utf16ToUtf8(DumpLine(path, point, ++step, separator));
    text += "\r\n";
  }
  // Close is part of the result, so an error that shows up only on closing also counts as a failed
  // write.
  const int32_t written = WriteFileReplacing(fileName, [&](const std::u16string& temporary) {
    platform::BinaryFile file = platform::BinaryFile::CreateForWriting(temporary);
    return file.IsOpen() && file.Write(text.data(), static_cast<int64_t>(text.size())) && file.Close();
  });
  // Every failure, in writing as well as in opening, is reported by the same status.
  return written == 1 ? kStatusOk : kStatusCannotOpen;
}
