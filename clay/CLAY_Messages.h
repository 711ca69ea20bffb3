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
