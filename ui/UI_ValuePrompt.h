#pragma once
// What a line typed into the drive's value prompt asks: "<word> <number>"
// sets the value of that word's id within its bounds, "ToPoint" and
// "ToLine" choose the drive's command, "OK" and "Cancel" close the prompt.
#include <cstdint>
#include <string>

// A value of the prompt: its word, its id, the switch it turns on (0
// none) and its bounds.
struct ValuePromptField {
  const char16_t* Word;
  int32_t Id;
  int32_t OnId;
  double Low, High;
};

// The three ways of steering to a bearing exclude each other; each has a
// switch.
inline constexpr int32_t kValueSteerOn = 202, kValueBearingOn = 302, kValueRelativeOn = 802;
// The prompt's id of the drive's command.
inline constexpr int32_t kValueCommand = 100;

struct ValuePromptAnswer {
  enum Kind {
    kNotAnswer,  // the line is left to whatever asks next
    kClose,      // "OK" (Value 1) or "Cancel" (Value 0)
    kValue,      // Field's value is Value
    kRefused,    // Field's word with a value it cannot take
    kCommand,    // Value is the command
  };
  Kind What = kNotAnswer;
  const ValuePromptField* Field = nullptr;
  double Value = 0;
};

// What the line asks; a line of more than 64 characters is no answer.
ValuePromptAnswer ReadValuePromptLine(const std::u16string& line);
