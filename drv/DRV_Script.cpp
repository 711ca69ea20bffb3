// The driving script. A line is cut to its record, upper-cased and trimmed,
// then read clause by clause into ScriptCommandValues with a description
// built from message texts. A run executes the lines of the drawing's script
// on the current path until the script ends, a line fails or a line needs
// the user. Texts taken from a line reach messages only as inserts.
#include "drv/DRV_Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

namespace {

// Script angles are written in degrees and held in radians, so ParseScriptAngle multiplies by this
// factor. 180 degrees becomes pi.
constexpr double kDegrees = kPi / 180;

// Fills up to three inserts into a message text. A failed lookup gives an empty string, so callers
// can append or show the result without testing it.
std::u16string Message(int32_t id, const std::u16string* a = nullptr, const std::u16string* b = nullptr,
                       const std::u16string* c = nullptr) {
  char16_t text[kScriptDescriptionChars];
  if (GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), a ? a->c_str() : nullptr,
                      b ? b->c_str() : nullptr, c ? c->c_str() : nullptr, nullptr) != 1)
    return u"";
  return text;
}

// A null buffer is accepted, so the value readers can be called without a place for a message. A
// later call overwrites an earlier one, which means the last message set for a line is the one it
// keeps.
void SetMessage(char16_t* out, int32_t id) {
  if (!out) return;
  CopyText(out, kScriptMessageChars, Message(id));
}

void Show(const std::u16string& text) {
  DisplayCADText(text.c_str());
  DisplayCADText(u"\n");
}

void ShowMessage(int32_t id, const std::u16string* a = nullptr) { Show(Message(id, a)); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// A lone sign or point also counts as the start of a number. ReadNumber then takes a token without
// digits, which has the value 0.
bool IsNumberStart(char16_t c) { return c == u'+' || c == u'-' || c == u'.' || IsDigit(c); }

void SkipBlanks(ScriptCursor* c) {
  while (c->At < c->Text.size() && IsBlank(c->Text[c->At])) ++c->At;
}
// Gives a null character at the end of the text. That matches no letter, digit or sign test, so
// the decoders can peek without asking AtEnd first.
char16_t Peek(const ScriptCursor* c) { return c->At < c->Text.size() ? c->Text[c->At] : u'\0'; }
bool AtEnd(const ScriptCursor* c) { return c->At >= c->Text.size(); }

// A number token: one optional sign, then digits and points.
std::u16string ReadNumber(ScriptCursor* c, double* value) {
  const size_t from = c->At;
  // The sign is accepted at the front alone, so "10-20" reads as 10 and leaves "-20" for the next
  // read.
  if (c->At < c->Text.size() && (Peek(c) == u'+' || Peek(c) == u'-')) ++c->At;
  while (c->At < c->Text.size() && (IsDigit(Peek(c)) || Peek(c) == u'.')) ++c->At;
  // The token holds every digit and point passed over, while strtod stops at the second point:
  // "1.2.3" has the value 1.2, and the cursor still moves past all of it. Exponents are not part
  // of a token.
  const std::u16string token = c->Text.substr(from, c->At - from);
  // The token holds nothing but ASCII signs, digits and points, so narrowing it character by
  // character loses nothing.
  std::string narrow(token.begin(), token.end());
  *value = std::strtod(narrow.c_str(), nullptr);
  // A run of digits too long for a double comes back as infinity. It is turned into 0 so that
  // later conversions get a finite number.
  if (!std::isfinite(*value)) *value = 0;
  return token;
}

// Reads a number and cuts its fraction off, so "2.9" gives 2 while the text handed back still says
// "2.9". The clamp comes before the cast because converting a double outside the int32_t range is
// undefined.
int32_t ReadInteger(ScriptCursor* c, std::u16string* text) {
  double value = 0;
  *text = ReadNumber(c, &value);
  return static_cast<int32_t>(std::clamp(value, -2147483647.0, 2147483647.0));
}

std::u16string Abbreviation(const ScalingUnitDetails* unit) {
  char16_t text[64] = {};
  if (unit) GetUnitAbbreviation(unit, text, 64);
  return text;
}

// The unit script lengths are read in: the run's, else metres.
const ScalingUnitDetails* LengthUnit(const DrawingSettings* settings) {
  // NextScriptCommand changes ScriptUnits when it runs a units line, so the same length text can
  // decode differently before and after that line.
  if (settings && settings->ScriptUnits) return settings->ScriptUnits;
  return FindUnitFromAbreviation(kUnitLength, u"m");
}

// The drive clauses after "F" or "R".
int32_t DecodeDrive(ScriptCursor* c, const ScalingUnitDetails* unit, std::u16string* description,
                    ScriptCommandValues* v) {
  SkipBlanks(c);
  if (AtEnd(c)) {
    SetMessage(v->MessageText, 10597);
    return -1;
  }
  // A turn clause is accepted after L or R alone. With C, H or no mode letter at all, the loop
  // below takes just a stop clause.
  bool turnMayFollow = false;
  switch (Peek(c)) {
    case u'C':
      ++c->At;
      v->TurnMode = 4;
      *description += Message(10601);
      break;
    case u'H':
      ++c->At;
      v->TurnMode = 1;
      *description += Message(10600);
      break;
    case u'L':
      ++c->At;
      v->TurnMode = 2;
      *description += Message(10598);
      turnMayFollow = true;
      break;
    case u'R':
      ++c->At;
      v->TurnMode = 3;
      *description += Message(10599);
      turnMayFollow = true;
      break;
    default:
      // No mode letter was given, so the mode is the same as for C and the character stays unread
      // for the loop. In "F10" the "1" lands here, and the loop then reads 10 as the distance.
      v->TurnMode = 4;
      *description += Message(10601);
      break;
  }
  bool hasTurn = false;
  bool hasStop = false;
  int32_t error = 0;
  // Each pass takes one clause, and a line holds at most one turn and one stop. They may come in
  // either order: "FL90 D10" and "FL D10 90" both turn by 90 degrees and drive 10 units.
  while (!error) {
    SkipBlanks(c);
    if (AtEnd(c)) break;
    // Nothing more can be taken once the stop is known and no turn is possible or still open. Text
    // after that point is not read.
    if ((!turnMayFollow || hasTurn) && hasStop) break;
    const char16_t ch = Peek(c);
    std::u16string text;
    // This test must come before the bare distance below. After L or R the first bare number is
    // the turn angle, so "FL90 10" means 90 degrees and then a distance of 10.
    if (turnMayFollow && !hasTurn && ScriptStopValueFollows(c)) {
      // Turn by an angle, or onto a bearing with "B".
      if (ch == u'B') {
        ++c->At;
        v->TurnBearing = 1;
      }
      ParseScriptAngle(c, &text, &v->TurnAngle, &error, v->MessageText);
      v->TurnCondition = 1;
      hasTurn = true;
      *description += v->TurnBearing ? Message(10602, &text) : u" " + text;
      continue;
    }
    if (IsNumberStart(ch) && !hasStop) {
      ParseScriptDistance(c, unit, &text, &v->DriveDistance, &error, v->MessageText);
      v->StopCondition = 1;
      hasStop = true;
      *description += Message(10603, &text);
      continue;
    }
    ++c->At;
    const bool turnClause = ch == u'C' || ch == u'I' || ch == u'O' || ch == u'S';
    const bool stopClause = ch == u'A' || ch == u'D' || ch == u'T' || ch == u'U' || ch == u'W';
    // The description is replaced, not extended, so the caller shows the reason in place of a
    // half-built sentence. The clause's values are left unread.
    if (turnClause && (!turnMayFollow || hasTurn)) {
      *description = Message(10604);
      return -1;
    }
    if (stopClause && hasStop) {
      *description = Message(10616);
      return -1;
    }
    switch (ch) {
      case u'D':
        ParseScriptDistance(c, unit, &text, &v->DriveDistance, &error, v->MessageText);
        v->StopCondition = 1;
        *description += Message(10603, &text);
        break;
      case u'C':
      case u'I':
      case u'O': {
        SkipBlanks(c);
        // Must be worked out before ParseScriptRadius, which moves the cursor past the "B" and the
        // number. It picks the message that has no kind of radius in it.
        const bool missing = !ScriptRadiusFollows(c);
        ParseScriptRadius(c, unit, &text, &v->TurnRadius, &v->RadiusBody, &error, v->MessageText);
        // These conditions are turned into a steering angle later, in ExecuteScriptDrive, because
        // that needs the vehicle.
        v->TurnCondition = ch == u'C' ? 4 : (ch == u'I' ? 3 : 2);
        int32_t id = 10605;
        if (ch == u'I') id = missing ? 10608 : (v->RadiusBody ? 10606 : 10607);
        if (ch == u'O') id = missing ? 10611 : (v->RadiusBody ? 10609 : 10610);
        *description += Message(id, &text);
        break;
      }
      case u'S':
        SkipBlanks(c);
        v->TurnCondition = 5;
        // The angle must start with a number here. An L or R prefix is not accepted, since the
        // side already comes from the turn mode.
        if (IsNumberStart(Peek(c))) {
          ParseScriptAngle(c, &text, &v->TurnAngle, &error, v->MessageText);
          *description += u" using a steering angle of " + text;
        } else {
          text = u"[Unknown]";
          *description += Message(10612, &text);
          SetMessage(v->MessageText, 10445);
          error = 1;
        }
        break;
      case u'A': {
        v->StopCondition = 5;
        SkipBlanks(c);
        // Without a unit number the clause fails in any case. An angle that follows is still read
        // so that the description can show it, and the message set afterwards replaces one left by
        // ParseScriptAngle.
        if (!IsNumberStart(Peek(c))) {
          std::u16string angle;
          if (ScriptAngleFollows(c)) ParseScriptAngle(c, &angle, &v->StopAngle, &error, v->MessageText);
          *description += Message(10615, &angle);
          SetMessage(v->MessageText, 10445);
          error = 1;
          break;
        }
        std::u16string first;
        std::u16string second;
        v->StopUnitA = ReadInteger(c, &first);
        SkipBlanks(c);
        // "A2:0 30" names units 2 and 0 with an angle of 30 degrees. "A2 30" names unit 2 alone,
        // and its partner is worked out below.
        const bool pair = Peek(c) == u':';
        if (pair) {
          ++c->At;
          SkipBlanks(c);
          // A second unit announced by ":" but not given is a missing
          // value, not the lead unit.
          if (!IsNumberStart(Peek(c))) {
            *description += Message(10613, &first, &second, &second);
            SetMessage(v->MessageText, 10445);
            error = 1;
            break;
          }
          v->StopUnitB = ReadInteger(c, &second);
        } else {
          // The default partner is the unit with the next lower number, so "A2" measures between
          // units 2 and 1.
          v->StopUnitB = v->StopUnitA - 1;
        }
        // A derived second unit needs no test, because a first unit of at least 1 makes it at
        // least 0. The upper limit depends on the vehicle and is checked in ExecuteScriptDrive.
        if (v->StopUnitA < 1 || (pair && v->StopUnitB < 0)) {
          SetMessage(v->MessageText, 10578);
          error = 1;
          break;
        }
        std::u16string angle;
        // Without an angle StopAngle keeps the 0 it got when DecodeScriptCommand cleared the
        // values.
        if (ScriptAngleFollows(c)) ParseScriptAngle(c, &angle, &v->StopAngle, &error, v->MessageText);
        *description += pair ? Message(10613, &first, &second, &angle) : Message(10614, &first, &angle);
        break;
      }
      case u'T':
      case u'W': {
        // T stops on the heading of unit 0 and W on the heading of the steered wheels, as
        // ExecuteScriptDrive sets them up. With "B" the angle is an absolute bearing, otherwise it
        // is a change from the heading at the start of the drive.
        v->StopCondition = ch == u'T' ? 3 : 2;
        SkipBlanks(c);
        if (Peek(c) == u'B') {
          ++c->At;
          v->StopBearing = 1;
        }
        ParseScriptAngle(c, &text, &v->StopAngle, &error, v->MessageText);
        const int32_t id = ch == u'T' ? (v->StopBearing ? 10617 : 10618) : (v->StopBearing ? 10622 : 10623);
        *description += Message(id, &text);
        break;
      }
      case u'U': {
        v->StopCondition = 4;
        SkipBlanks(c);
        std::u16string number;
        const bool hasUnit = IsNumberStart(Peek(c));
        if (hasUnit) v->StopUnitA = ReadInteger(c, &number);
        if (hasUnit && v->StopUnitA < 1) {
          SetMessage(v->MessageText, 10578);
          error = 1;
          break;
        }
        SkipBlanks(c);
        if (Peek(c) == u'B') {
          ++c->At;
          v->StopBearing = 1;
        }
        // Without "B" the angle may be left out (a stop angle of 0); a "B"
        // promises a bearing, so one missing after it is an error.
        if (v->StopBearing || ScriptAngleFollows(c))
          ParseScriptAngle(c, &text, &v->StopAngle, &error, v->MessageText);
        // Tested after the angle has been read, so the description can include the angle and the
        // missing unit's message is the one that stays.
        if (!hasUnit) {
          *description += Message(10621, &text);
          SetMessage(v->MessageText, 10445);
          error = 1;
        } else {
          *description += Message(v->StopBearing ? 10619 : 10620, &number, &text);
        }
        break;
      }
      default:
        SetMessage(v->MessageText, 10597);
        return -1;
    }
    if (turnClause) hasTurn = true;
    if (stopClause) hasStop = true;
  }
  if (error) return -1;
  // A turn by an angle with no stop clause ends when the steered wheels have turned that far.
  // "FL90" copies its 90 degrees, and "FLB90" copies the bearing flag too, so both sides aim at
  // the same heading.
  if (v->StopCondition == 0 && v->TurnCondition == 1) {
    v->StopCondition = 2;
    v->StopAngle = v->TurnAngle;
    v->StopBearing = v->TurnBearing;
  }
  // A side without a turn clause, as in "FRD10", becomes a steering angle of pi.
  // ExecuteScriptDrive passes it through RestrictRequestedSteeringAngle before it reaches the
  // section, so pi is a request and not the angle driven.
  if ((v->TurnMode == 2 || v->TurnMode == 3) && v->TurnCondition == 0) {
    v->TurnCondition = 5;
    v->TurnAngle = kPi;
  }
  return 1;
}

// The rest of the line after blanks, as an argument text.
void ReadArgument(ScriptCursor* c, ScriptCommandValues* v) {
  // The argument is the upper-cased text of the line, cut to the size of ArgumentText. An empty
  // rest gives an empty argument, as the cursor is at most at the end of the text.
  SkipBlanks(c);
  CopyText(v->ArgumentText, kScriptArgumentChars, c->Text.substr(c->At));
  c->At = c->Text.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// Value readers

bool ScriptAngleFollows(ScriptCursor* c) {
  // Like the two tests after it, this one moves the cursor over blanks but leaves the character it
  // tests unread.
  SkipBlanks(c);
  const char16_t ch = Peek(c);
  return ch == u'L' || ch == u'R' || IsNumberStart(ch);
}

bool ScriptRadiusFollows(ScriptCursor* c) {
  SkipBlanks(c);
  return Peek(c) == u'B' || IsNumberStart(Peek(c));
}

bool ScriptStopValueFollows(ScriptCursor* c) {
  SkipBlanks(c);
  const char16_t ch = Peek(c);
  return ch == u'B' || ch == u'L' || ch == u'R' || IsNumberStart(ch);
}

// L or no letter keeps the sign of the number and R reverses it. The error flag is set on failure
// and left alone on success, so a caller can pass one flag through several reads and test it once.
void ParseScriptAngle(ScriptCursor* c, std::u16string* text, double* value, int32_t* error, char16_t* message) {
  SkipBlanks(c);
  bool negative = false;
  if (Peek(c) == u'L') {
    ++c->At;
    SkipBlanks(c);
  }
  if (Peek(c) == u'R') {
    ++c->At;
    SkipBlanks(c);
    negative = true;
  }
  *value = 0;
  if (!IsNumberStart(Peek(c))) {
    SetMessage(message, 10445);
    *error = 1;
    *text = u"0deg";
    return;
  }
  double degrees = 0;
  std::u16string token = ReadNumber(c, &degrees);
  // The text has to agree with the reversed value: "R30" and "R+30" both become "-30", and "R-30"
  // becomes "30".
  if (negative) {
    degrees = -degrees;
    if (!token.empty() && token[0] == u'-')
      token.erase(0, 1);
    else if (!token.empty() && token[0] == u'+')
      token[0] = u'-';
    else
      token.insert(0, 1, u'-');
  }
  // Both limits are allowed. Beyond them the value stays 0, while the text still shows the number
  // as written.
  if (degrees < -360 || degrees > 360) {
    SetMessage(message, 10444);
    *error = 1;
  } else {
    *value = modAngle(degrees * kDegrees);
  }
  *text = (token.empty() ? u"0" : token) + u"deg";
}

void ParseScriptDistance(ScriptCursor* c, const ScalingUnitDetails* unit, std::u16string* text, int32_t* value,
                         int32_t* error, char16_t* message) {
  SkipBlanks(c);
  *value = 0;
  if (!IsNumberStart(Peek(c))) {
    SetMessage(message, 10445);
    *error = 1;
    *text = u"[Unknown]";
    return;
  }
  double number = 0;
  const std::u16string token = ReadNumber(c, &number);
  *value = DoubleToDBLong(number, unit ? unit->Factor : 1);
  // Zero is refused as well as negative numbers. The converted value is already stored, so callers
  // must go by the error flag and not by the value.
  if (number <= 0) {
    SetMessage(message, 10447);
    *error = 1;
  }
  *text = token + Abbreviation(unit);
}

// The body flag is set when "B" is found and otherwise left as it was, so it must be 0 on entry.
// DecodeScriptCommand sees to that by clearing the values.
void ParseScriptRadius(ScriptCursor* c, const ScalingUnitDetails* unit, std::u16string* text, int32_t* value,
                       int32_t* body, int32_t* error, char16_t* message) {
  SkipBlanks(c);
  if (Peek(c) == u'B') {
    ++c->At;
    *body = 1;
  }
  ParseScriptDistance(c, unit, text, value, error, message);
  // A number that was given but refused gets the radius message in place of the distance message.
  // The text "[Unknown]" marks a missing number, whose own message is kept.
  if (*error && *text != u"[Unknown]") SetMessage(message, 10446);
}

// ---------------------------------------------------------------------------
// Decoding

int32_t DecodeScriptCommand(DrawingSettings* settings, const char16_t* line, char16_t* description,
                            int32_t descriptionChars, ScriptCommandValues* values) {
  // Callers that want just the status or the description may pass null for the values.
  ScriptCommandValues scratch;
  ScriptCommandValues* v = values ? values : &scratch;
  // The decoding relies on zeros: a condition of 0 means no such clause was found, and angles,
  // coordinates and flags that the line leaves out stay 0.
  std::memset(static_cast<void*>(v), 0, sizeof *v);
  // Emptied before the first return, so a caller that shows the description after a failure does
  // not show old text.
  if (description && descriptionChars > 0) description[0] = u'\0';
  if (!settings) settings = CurrentDrawingSettingsPtr();
  const ScalingUnitDetails* unit = LengthUnit(settings);
  if (!unit) return -1;
  ScriptCursor cursor;
  if (line) {
    // The line as its record holds it, upper-cased and trimmed.
    size_t length = 0;
    while (length + 1 < kScriptLineChars && line[length]) ++length;
    cursor.Text.assign(line, length);
  }
  // Folds the letters a to z alone. Arguments are folded with the rest of the line, which is why
  // FindNamedVehicle folds names the same way before comparing.
  for (char16_t& ch : cursor.Text)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  while (!cursor.Text.empty() && cursor.Text.back() == u' ') cursor.Text.pop_back();
  SkipBlanks(&cursor);
  std::u16string text;
  int32_t status = 1;
  ScriptCursor* c = &cursor;
  // Consumes a "?" if one comes next and notes that the value must come from the user.
  // NextScriptCommand then stops at the line instead of running it.
  auto asks = [&]() {
    SkipBlanks(c);
    if (Peek(c) != u'?') return false;
    ++c->At;
    v->AskUser = 1;
    return true;
  };
  // An empty line is not an error. It returns 1 with the ignored code, so a run steps over it as
  // it does over a ";" line.
  if (AtEnd(c)) {
    v->CommandCode = kScriptIgnored;
    SetMessage(v->MessageText, 10448);
  } else {
    const char16_t command = Peek(c);
    ++c->At;
    std::u16string value;
    int32_t error = 0;
    switch (command) {
      case u';':
        v->CommandCode = kScriptIgnored;
        text = Message(10449);
        SetMessage(v->MessageText, 10448);
        break;
      case u'A': {
        v->CommandCode = kScriptArticulation;
        if (asks()) {
          // "A?" leaves both the unit and the angle to the user, and -1 marks the open unit. "A2?"
          // further down fixes the unit and leaves the angle open.
          v->UnitNumber = -1;
          text = Message(10577);
          break;
        }
        SkipBlanks(c);
        if (!IsNumberStart(Peek(c))) {
          const std::u16string unknown = u"[Unknown]";
          const std::u16string zero = u"0";
          text = Message(10580, &unknown, &zero);
          SetMessage(v->MessageText, 10445);
          status = -1;
          break;
        }
        std::u16string number;
        const int32_t unitNumber = ReadInteger(c, &number);
        if (asks()) {
          v->UnitNumber = unitNumber;
          text = Message(10579, &number);
          break;
        }
        // Unit 0 has no unit in front of it, and NextScriptCommand reads the location of unit
        // number minus one.
        if (unitNumber < 1) {
          SetMessage(v->MessageText, 10578);
          status = -1;
          break;
        }
        v->UnitNumber = unitNumber;
        std::u16string angle = u"0";
        if (ScriptAngleFollows(c)) ParseScriptAngle(c, &angle, &v->CommandAngle, &error, v->MessageText);
        text = Message(10580, &number, &angle);
        break;
      }
      case u'E':
        v->CommandCode = kScriptEcho;
        ReadArgument(c, v);
        value = v->ArgumentText;
        text = Message(10581, &value);
        break;
      case u'F':
      case u'R':
        v->CommandCode = kScriptDrive;
        v->DriveDirection = command == u'R' ? 1 : 0;
        // The text starts with the direction, and DecodeDrive appends one piece for each clause it
        // reads.
        text = Message(command == u'R' ? 10643 : 10582);
        status = DecodeDrive(c, unit, &text, v);
        break;
      case u'H':
        v->CommandCode = kScriptHeading;
        if (asks()) {
          text = Message(10583);
        } else if (ScriptAngleFollows(c)) {
          ParseScriptAngle(c, &value, &v->CommandAngle, &error, v->MessageText);
          text = Message(10584, &value);
        } else {
          value = u"[Unknown]";
          text = Message(10584, &value);
          SetMessage(v->MessageText, 10445);
          status = -1;
        }
        break;
      case u'L':
        v->CommandCode = kScriptLoadDefaults;
        if (asks()) {
          text = Message(10587);
        } else {
          ReadArgument(c, v);
          value = v->ArgumentText;
          text = Message(10588, &value);
        }
        break;
      case u'N':
        v->CommandCode = kScriptNewPathFromCurrent;
        text = Message(10589);
        break;
      case u'P': {
        v->CommandCode = kScriptStartPosition;
        if (asks()) {
          text = Message(10590);
          break;
        }
        SkipBlanks(c);
        if (!IsNumberStart(Peek(c))) {
          text = Message(10592);
          SetMessage(v->MessageText, 10445);
          status = -1;
          break;
        }
        // The coordinates are kept as written, without a unit factor. The comma is optional and so
        // is y: "P10,20" and "P10 20" are equal, and "P10" means 10,0.
        std::u16string x = ReadNumber(c, &v->StartPosition.x);
        SkipBlanks(c);
        if (Peek(c) == u',') ++c->At;
        SkipBlanks(c);
        std::u16string y = u"0";
        if (IsNumberStart(Peek(c))) y = ReadNumber(c, &v->StartPosition.y);
        text = Message(10591, &x, &y);
        break;
      }
      case u'S':
        v->CommandCode = kScriptSteering;
        if (asks()) {
          text = Message(10593);
        } else {
          value = u"[Unknown]";
          if (ScriptAngleFollows(c)) ParseScriptAngle(c, &value, &v->CommandAngle, &error, v->MessageText);
          text = Message(10594, &value);
        }
        break;
      case u'U': {
        v->CommandCode = kScriptUnits;
        ReadArgument(c, v);
        value = u"[Unknown]";
        // An unknown unit is not refused here, where it just reads "[Unknown]" in the description.
        // NextScriptCommand looks it up again and ends the run if it is not found.
        if (const ScalingUnitDetails* found = FindUnitFromAbreviation(kUnitLength, v->ArgumentText)) {
          char16_t name[128] = {};
          GetUnitDescription(found, name, 128);
          value = std::u16string(name) + u" (" + Abbreviation(found) + u")";
        }
        text = Message(10586, &value);
        break;
      }
      case u'V':
        v->CommandCode = kScriptNewPathWithVehicle;
        if (asks()) {
          text = Message(10595);
        } else {
          ReadArgument(c, v);
          value = v->ArgumentText;
          text = Message(10596, &value);
        }
        break;
      default:
        text = Message(10597);
        status = -1;
        break;
    }
    // The readers report through the error flag, so it is folded into the status once for all
    // commands. The values may be partly filled when the status is -1.
    if (error) status = -1;
  }
  if (description && descriptionChars > 0) CopyText(description, static_cast<size_t>(descriptionChars), text);
  return status;
}

// ---------------------------------------------------------------------------
// Drive lines

int32_t ExecuteScriptDrive(PathHeader* path, ScriptCommandValues* v) {
  if (!path || !v || !path->SpineVehicle || !LastPoint(path) || !LastModel(path)) return -1;
  // Script lengths are multiplied by this scale before they go into the section, whose lengths are
  // in drawing units.
  const double s = PathScale(path);
  PathPoint* p = LastPoint(path);
  const SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t units = vehicle->NumberOfSpines;
  const int32_t steeredUnit = vehicle->SteeredSpineUnit;
  if (steeredUnit < 0 || steeredUnit >= units) return -1;
  const SpineUnit* steered = SpineUnitOf(path, steeredUnit);
  // Both hands-off driving and a turn by an angle or onto a bearing count here. They are refused
  // in reverse and for a rear-steered unit.
  const bool bearingMode = v->TurnMode == 1 || v->TurnCondition == 1;
  if (bearingMode && v->DriveDirection == kReverse) {
    ShowMessage(10624);
    return -1;
  }
  if (bearingMode && steered->RearSteered) {
    ShowMessage(10625);
    return -1;
  }
  if (v->StopCondition == 5 && units == 1) {
    ShowMessage(10626);
    return -1;
  }
  // Units are numbered from 0, so a vehicle with three units accepts 0 to 2.
  auto outside = [&](int32_t unit) { return unit < 0 || unit > units - 1; };
  if (((v->StopCondition == 4 || v->StopCondition == 5) && outside(v->StopUnitA)) ||
      (v->StopCondition == 5 && outside(v->StopUnitB))) {
    const std::u16string low = u"0";
    const std::u16string high = DecimalText(units - 1);
    Show(Message(10627, &low, &high));
    return -1;
  }
  if (v->StopCondition == 5 && v->StopUnitA == v->StopUnitB) {
    ShowMessage(10628);
    return -1;
  }
  // The radius is solved before a section is picked or created, so an impossible radius leaves the
  // path as it was. The result replaces TurnAngle in the caller's values.
  if (v->TurnCondition >= 2 && v->TurnCondition <= 4) {
    double angle = 0;
    if (CalcSteeringAngle(path, LastModel(path), v->DriveDirection, v->TurnMode, v->TurnCondition, v->RadiusBody,
                          v->TurnRadius * s, &angle, 0) != 1) {
      ShowMessage(10629);
      return -1;
    }
    v->TurnAngle = angle;
  }
  // A last section that is fresh or has no command yet is filled in. Otherwise a new one is added,
  // so a section that already holds a drive is not overwritten.
  PathSection* section = LastSection(path);
  if (!section || !((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone))
    section = CreatePathSection(path, nullptr, nullptr);
  if (!section) return -1;
  section->DriveMode = 0;
  section->Direction = v->DriveDirection == 1 ? kReverse : kForwards;
  const UnitLocation* at = UnitLocationsOf(p);
  // Turns a script angle into a target heading. A bearing is used as it is, while a relative angle
  // is added for left and subtracted for right. With no side given, the present steering decides:
  // a negative angle counts as right, zero or more as left.
  auto target = [&](double base, double angle, int32_t absolute) {
    if (absolute) return angle;
    if (v->TurnMode == 3) return base - angle;
    if (v->TurnMode == 2) return base + angle;
    return p->PhysicalSteeringAngle < 0 ? base - angle : base + angle;
  };
  // The heading of the steered wheels is the unit's heading plus the steering angle. Adding pi
  // turns a stored unit angle into a heading, and the heading command in NextScriptCommand adds it
  // to go the other way.
  const double wheels = modAngle(at[steeredUnit].Angle + kPi + p->PhysicalSteeringAngle);
  // A reused section may still hold unit numbers. Unit 0 is also what the heading stop of case 3
  // needs, as that case sets no unit itself.
  section->RequestedUnitA = 0;
  section->RequestedUnitB = 0;
  if (v->StopCondition == 1) {
    section->StopFlags = kStopLength;
    section->RequestedLengthInDU = v->DriveDistance * s;
  } else {
    section->StopFlags = 0;
    // No distance was asked for, so the length comes from SectionBudget and the stop flags are set
    // without kStopLength. With no stop clause at all the flags stay 0.
    section->RequestedLengthInDU = SectionBudget(section);
    switch (v->StopCondition) {
      case 2:
        // Sets the bearing as well as the unit angle. The steering switch below runs later and
        // replaces the bearing if the turn has one of its own.
        section->RequestedUnitAngle = section->RequestedBearing =
            modAngle(target(wheels, v->StopAngle, v->StopBearing));
        section->StopFlags = kStopSteeredHeading;
        break;
      case 3:
        section->RequestedUnitAngle = modAngle(target(modAngle(at[0].Angle + kPi), v->StopAngle, v->StopBearing));
        section->StopFlags = kStopUnitHeading;
        break;
      case 4:
        section->RequestedUnitAngle =
            modAngle(target(modAngle(at[v->StopUnitA].Angle + kPi), v->StopAngle, v->StopBearing));
        section->RequestedUnitA = v->StopUnitA;
        section->StopFlags = kStopUnitHeading;
        break;
      case 5:
        // The size of the angle between the two units is what counts, so the sign is dropped and
        // the side written in the script makes no difference.
        section->RequestedUnitAngle = std::fabs(modAngle(v->StopAngle));
        section->RequestedUnitA = v->StopUnitA;
        section->RequestedUnitB = v->StopUnitB;
        section->StopFlags = kStopArticulation;
        break;
      default:
        break;
    }
  }
  switch (v->TurnMode) {
    case 4:
      // Keeps the wheels at the angle they have at the last point.
      section->RequestedSteeringAngle = p->PhysicalSteeringAngle;
      section->Command = kCommandSteered;
      break;
    case 1:
      section->RequestedSteeringAngle = 0;
      section->Command = kCommandHandsOff;
      break;
    case 2:
    case 3:
      if (v->TurnCondition == 1) {
        section->Command = kCommandBearing;
        section->RequestedBearing = modAngle(target(wheels, v->TurnAngle, v->TurnBearing));
        // A bearing can be reached by turning either way, so the side is passed along as a flag.
        section->RequestedDriveFlags = v->TurnMode == 3 ? kDriveTurnRight : kDriveTurnLeft;
      } else if (v->TurnCondition >= 2 && v->TurnCondition <= 4) {
        section->Command = kCommandSteered;
        section->RequestedRadius = v->TurnRadius * s;
        // This angle is used with the sign CalcSteeringAngle gave it, because that call was told
        // the turn mode. The next branch has to apply the sign itself.
        section->RequestedSteeringAngle = v->TurnAngle;
      } else if (v->TurnCondition == 5) {
        section->Command = kCommandSteered;
        const double angle = RestrictRequestedSteeringAngle(path, section->Model, section, 0, section->Direction, 0, 0,
                                                            v->TurnAngle);
        // Right is negative, the same convention the target headings above follow.
        section->RequestedSteeringAngle = v->TurnMode == 3 ? -angle : angle;
      } else {
        return -1;
      }
      break;
    default:
      return -1;
  }
  // The path is written to the drawing whatever the status, so the steps reached before a failure
  // are written too. The caller has to look at the returned status.
  const int32_t status = CalculateSectionSteps(path, section, 0);
  WritePathToDrawing(path, 1);
  return status;
}

// ---------------------------------------------------------------------------
// Runs

int32_t StartScriptCommand(DrawingSettings* settings) {
  if (!settings) settings = CurrentDrawingSettingsPtr();
  if (!settings || !settings->ScriptCommands.Head) {
    ShowMessage(10630);
    return -1;
  }
  // Each run starts in metres again, so a units line from an earlier run has no effect on this
  // one.
  settings->ScriptUnits = FindUnitFromAbreviation(kUnitLength, u"m");
  if (!settings->ScriptUnits) {
    ShowMessage(10631);
    return -1;
  }
  // Placed after the checks, so a run that is refused leaves no undo mark.
  MarkSubCommandForUndo(kScriptUndoMark);
  settings->CurrentScriptLine = static_cast<ScriptCommandDetails*>(settings->ScriptCommands.Head);
  return 1;
}

namespace {

// A path made for the run, from the given vehicle (used once) or the user's
// choice; the message of a failure is shown here, except for a given
// vehicle's failed creation.
int32_t CreateRunPath(PathHeader** path, const VehicleSelection** given, bool* shown) {
  *shown = false;
  // The given vehicle serves one path. The caller's pointer is cleared here, so the next path made
  // in the same call asks the user instead.
  if (*given) {
    const VehicleSelection* choice = *given;
    *given = nullptr;
    *path = nullptr;
    return CreatePathInDrawing(path, choice, 0, 0, 0) == 1 && *path ? 1 : -1;
  }
  VehicleSelection choice{};
  if (SelectVehicle(&choice) != 1) {
    ShowMessage(10634);
    *shown = true;
    return -1;
  }
  *path = nullptr;
  if (CreatePathInDrawing(path, &choice, 0, 0, 0) != 1 || !*path) {
    ShowMessage(10633);
    *shown = true;
    return -1;
  }
  return 1;
}

std::u16string Folded(std::u16string text) {
  for (char16_t& ch : text)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  return text;
}

// The name must already be upper-cased by Folded. Among equal names the order of the object map
// decides, and entries or vehicles marked as deleted are passed over.
bool FindVehicleIn(LibraryFileDetails* library, const std::u16string& name, VehicleSelection* choice) {
  if (!library) return false;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    const auto* entry = static_cast<const ObjectMapEntry*>(item);
    if (entry->General.Deleted || entry->ObjectStructID != kStructIdVehicle) continue;
    for (void* v = library->Vehicles.Head; v; v = HeaderOf(v)->Next) {
      const auto* vehicle = static_cast<const Vehicle*>(v);
      if (vehicle->General.ID != entry->ObjectID || vehicle->General.Deleted) continue;
      if (Folded(sCharString(vehicle->General.Name)) == name) {
        choice->Library = library;
        // The choice takes the ID of the map entry, not the ID of the vehicle record that the
        // entry points to.
        choice->VehicleID = entry->General.ID;
        return true;
      }
    }
  }
  return false;
}

bool FindNamedVehicle(DrawingSettings* settings, const char16_t* name, VehicleSelection* choice) {
  const std::u16string wanted = Folded(name);
  if (FindVehicleIn(settings->VehiclePool, wanted, choice)) return true;
  if (!Settings) return false;
  for (void* item = Settings->LibraryDatabases.Head; item; item = HeaderOf(item)->Next)
    if (FindVehicleIn(static_cast<LibraryFileDetails*>(item), wanted, choice)) return true;
  return false;
}

// Counts from 1, which is how the error message numbers the lines.
int32_t LinePosition(const DrawingSettings* settings, const ScriptCommandDetails* line) {
  int32_t position = 1;
  for (const void* item = settings->ScriptCommands.Head; item && item != line; item = HeaderOf(item)->Next)
    ++position;
  return position;
}

// Stops at the last place of the buffer even if no terminator is found, the same limit
// DecodeScriptCommand uses.
std::u16string LineText(const ScriptCommandDetails* line) {
  size_t length = 0;
  while (length + 1 < kScriptLineChars && line->Command[length]) ++length;
  return std::u16string(line->Command, length);
}

}  // namespace

// Runs lines from CurrentScriptLine, which StartScriptCommand or an earlier stop must have set.
// Returns 1 at the end of the script, 3 when a line needs the user and -1 on failure.
int32_t NextScriptCommand(DrawingSettings* settings, PathHeader** pathInOut, const VehicleSelection* vehicle,
                          int32_t* kind, int32_t* code) {
  if (!settings || !pathInOut) return -1;
  // A reference to the caller's pointer, so a new path, or null after some failures, reaches the
  // caller at once.
  PathHeader*& path = *pathInOut;
  ScriptCommandValues values;
  std::memset(static_cast<void*>(&values), 0, sizeof values);
  // The undo data must be saved before the first line changes the path.
  if (path) {
    MarkSubCommandForUndo(kScriptUndoMark);
    SavePathUndoData(path);
  }
  auto* line = settings->CurrentScriptLine;
  bool skipPositioning = false;
  bool skipSelection = false;
  // When the first line meets a path that is already there, the run carries on from it.
  // Positioning lines and the choice of another vehicle are then refused with a message, but the
  // run goes on.
  if (line && line == settings->ScriptCommands.Head && path) {
    skipPositioning = true;
    skipSelection = true;
  }
  if (!line) return -1;
  // Cleared up front so that a finished or failed run cannot be continued. The line is put back
  // just when the run stops for the user.
  settings->CurrentScriptLine = nullptr;
  int32_t status = 1;
  bool pending = false;
  bool shown = false;
  auto next = [](ScriptCommandDetails* l) { return static_cast<ScriptCommandDetails*>(HeaderOf(l)->Next); };
  while (line && status == 1 && !pending) {
    const std::u16string text = LineText(line);
    char16_t description[kScriptDescriptionChars];
    // Lines are decoded one at a time as they run, because a units line changes how the lengths
    // after it are read.
    if (DecodeScriptCommand(settings, text.c_str(), description, kScriptDescriptionChars, &values) != 1) {
      const std::u16string position = DecimalText(LinePosition(settings, line));
      Show(Message(10632, &position, &text));
      shown = true;
      status = -1;
      break;
    }
    Show(description);
    const int32_t c = values.CommandCode;
    // The first line that needs a path has one made for it, and the user is then asked for its
    // position. The break skips the step to the next line, so this same line is decoded and run on
    // the next call.
    if (!path && c != kScriptLoadDefaults && c != kScriptIgnored && c != kScriptNewPathWithVehicle &&
        c != kScriptEcho && c != kScriptUnits) {
      status = CreateRunPath(&path, &vehicle, &shown);
      if (status != 1) break;
      values.CommandCode = kScriptStartPosition;
      values.AskUser = 1;
      pending = true;
      break;
    }
    switch (c) {
      case kScriptLoadDefaults:
      case kScriptIgnored:
        break;
      case kScriptDrive:
        skipSelection = false;
        if (ExecuteScriptDrive(path, &values) != 1) {
          Show(Message(10640, &text));
          shown = true;
          // Clears the caller's pointer too, and the closing write at the end is skipped.
          // ExecuteScriptDrive has already written the path if it got as far as calculating the
          // steps.
          path = nullptr;
          status = -1;
        }
        break;
      case kScriptNewPathFromCurrent: {
        skipPositioning = false;
        skipSelection = false;
        // The old path is closed before it is copied, and the copy becomes the path that later
        // lines work on once it has been cut back and opened.
        ClosePathAfterEdit(path);
        CorvaldCadEntity* copy = nullptr;
        if (!path || CopyCorvaldCadEntity(&copy, reinterpret_cast<CorvaldCadEntity*>(path), 1) != 1 || !copy) {
          ShowMessage(10639);
          shown = true;
          path = nullptr;
          status = -1;
          break;
        }
        path = reinterpret_cast<PathHeader*>(copy);
        DeleteToEndOfPath(path, FirstPoint(path), 0);
        OpenPathForEdit(path);
        break;
      }
      case kScriptNewPathWithVehicle:
        if (skipSelection) {
          ShowMessage(10638);
        } else {
          if (path) ClosePathAfterEdit(path);
          if (values.AskUser) {
            // Creation goes into a separate pointer, so a failure leaves the caller's path in
            // place.
            PathHeader* created = nullptr;
            status = CreateRunPath(&created, &vehicle, &shown);
            if (status == 1) path = created;
            // CreateRunPath reports its own failures except for a given vehicle, and that one is
            // reported here.
            if (status != 1 && !shown) {
              ShowMessage(10633);
              shown = true;
            }
          } else {
            // A named vehicle: the first of that name in the drawing's pool,
            // then in the open libraries.
            VehicleSelection named{};
            PathHeader* created = nullptr;
            if (!FindNamedVehicle(settings, values.ArgumentText, &named)) {
              ShowMessage(10634);
              shown = true;
              status = -1;
            } else if (CreatePathInDrawing(&created, &named, 0, 0, 0) != 1 || !created) {
              ShowMessage(10633);
              shown = true;
              status = -1;
            } else {
              path = created;
            }
          }
        }
        // If the line was refused, positioning stays refused as well, and if a new path was made
        // it is allowed. Selection is open again in both cases, so a second vehicle line is
        // carried out.
        skipPositioning = skipSelection;
        skipSelection = false;
        break;
      case kScriptEcho:
        Show(values.ArgumentText);
        break;
      case kScriptUnits:
        settings->ScriptUnits = FindUnitFromAbreviation(kUnitLength, values.ArgumentText);
        // A failed lookup leaves ScriptUnits null, which makes LengthUnit fall back to metres for
        // later decoding.
        if (!settings->ScriptUnits) {
          const std::u16string argument = values.ArgumentText;
          Show(Message(10635, &argument));
          shown = true;
          status = -1;
        }
        break;
      case kScriptStartPosition:
        if (skipPositioning) {
          ShowMessage(10636);
        } else if (values.AskUser) {
          pending = true;
        } else {
          const sPoint to = values.StartPosition;
          MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, &to);
        }
        break;
      case kScriptArticulation:
        if (skipPositioning) {
          // A vehicle with two units accepts unit 1 and refuses unit 2. The -1 of "A?" passes this
          // test and goes on to the question for the user.
          ShowMessage(10636);
        } else if (UnitCountOf(path) == 1 || values.UnitNumber >= UnitCountOf(path)) {
          ShowMessage(10637);
        } else if (values.AskUser) {
          pending = true;
        } else {
          const int32_t u = values.UnitNumber;
          // The script gives the angle relative to the unit in front, while the command takes an
          // absolute one, so the angle of that unit is added. The decoder has made sure that the
          // unit is at least 1.
          const double ahead = UnitLocationsOf(FirstPoint(path))[u - 1].Angle;
          PathCommand(path, '>', u, modAngle(values.CommandAngle + ahead), 0, 0, 0, nullptr);
        }
        break;
      case kScriptSteering:
        if (skipPositioning) {
          ShowMessage(10636);
        } else if (values.AskUser) {
          pending = true;
        } else {
          PathCommand(path, '=', 0, values.CommandAngle, 0, 0, 0, nullptr);
        }
        break;
      case kScriptHeading:
        if (skipPositioning) {
          ShowMessage(10636);
        } else if (values.AskUser) {
          pending = true;
        } else {
          // The reverse of the step in ExecuteScriptDrive: adding pi turns the script's heading
          // into a stored unit angle.
          PathCommand(path, '>', 0, modAngle(values.CommandAngle + kPi), 0, 0, 0, nullptr);
        }
        break;
      default:
        status = -1;
        break;
    }
    // This also runs when the line has just asked for the user, so the next call goes on with the
    // line after it.
    if (status == 1) line = next(line);
  }
  if (pending) {
    if (kind) *kind = 14;
    // Tells the caller which value to ask for. For a path made above, this is the start position
    // and not the code of the waiting line.
    if (code) *code = values.CommandCode;
    settings->CurrentScriptLine = line;
    if (path) WritePathToDrawing(path, 1);
    return 3;
  }
  if (status == 1) {
    ShowMessage(10642);
    if (path) WritePathToDrawing(path, 1);
    return 1;
  }
  // The general message is for failures that have not shown a text of their own, such as a given
  // vehicle from which no path could be made.
  if (!shown && line) {
    const std::u16string text = LineText(line);
    Show(Message(10641, &text));
  }
  if (path) WritePathToDrawing(path, 1);
  return -1;
}
