#pragma once
// Messages by id: every user-visible text of the engine is a numbered message,
// shown on the host's command line or in a message box with the product
// caption. GetQZCoreString and GetProductTitle are slots (Slots.h).
#include <cstdint>

#include "Slots.h"

// A row of a message table.
struct CoreStringRow {
  int32_t Id;
  const char16_t* Text;
};

// The US-English rows, sorted by id.
const CoreStringRow* UsEnglishMessageRows();
int32_t UsEnglishMessageRowCount();

// A message table: its rows and the three-letter code of its language.
struct CoreStringTable {
  const CoreStringRow* Rows;
  int32_t Count;
  char16_t Code[8];
};

// Table operations. Lookup is a binary search by id, then a linear search (so
// unsorted rows still answer); a row with a null text counts as missing; the
// text is cut to `capacity` characters including the terminator.
void InitCoreStringTable(CoreStringTable* table, const CoreStringRow* rows, int32_t count);
void SetCoreStringTable(CoreStringTable* table, const char16_t* code, const CoreStringRow* rows, int32_t count);
bool FindCoreString(const CoreStringTable* table, int32_t id, char16_t* buffer, int32_t capacity);

// Language number of a table's three-letter code (5 for an empty or unknown
// code), and the code of a number (null when the number has no row).
int32_t LanguageNumberFromCode(const CoreStringTable* table);
const char16_t* LanguageCodeFromNumber(int32_t number);
// The three-letter code of a language number, or null.
const char16_t* GetLanguageCodeByID(int32_t number);

// The rows that a language number selects (15 languages have their own; 16
// and every other number select US English): stores them and returns their
// count.
int32_t GetLanguageStringTable(int32_t number, const CoreStringRow** rows);

// Points language `number` (1-15) at other rows, or back at its own ones for
// null. The current table is emptied so that the next lookup selects again.
void SetLanguageMessageRows(int32_t number, const CoreStringRow* rows, int32_t count);

// The language number that message lookups use: the user's interface
// language, else the host's (5, US English, before the engine is up).
int32_t UserInterfaceLanguage();

// Formats a message text in place: "%%" to "%", LF to CR LF, and %1..%4
// replaced by the texts (capacity in characters).
void FormatCoreString(char16_t* text, int32_t capacity, const char16_t* text1, const char16_t* text2,
                      const char16_t* text3, const char16_t* text4);

// Prints message `id` on the host's command line; the result of
// DisplayCADText.
int32_t PrintMessageById(int32_t id, const char16_t* text1, const char16_t* text2);

// A message box with the text of message `textId` (caption id 0: the product
// caption), or the text on the command line when no window may be shown (then
// 1).
int32_t MessageBoxById(WindowHandle owner, int32_t textId, int32_t captionId, uint32_t boxType,
                       const char16_t* text1, const char16_t* text2);

// A message box with the text (a null or empty caption: the product caption),
// or the text on the command line when no window may be shown (then
// `resultWhenPrinted`).
int32_t MessageBoxWithText(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t boxType,
                           int32_t resultWhenPrinted);

// Process flag of the object enabler: message boxes may be shown.
extern bool MessageBoxesAllowed;
