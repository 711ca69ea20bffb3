#pragma once
// The module's dialog helpers shared by its files. A dialog prints
// "[<slot name>] " and what it was given; it takes the next script line only
// when that line is one of its answers (echoed "> <line>"), else it answers
// its default and leaves the line to the next prompt or command.
#include <cstdint>
#include <functional>
#include <string>

struct GlobalVariables;

// "OK" 1 or "Cancel" 0, default OK.
int32_t UiOkCancelDialog(const std::u16string& slotName, const std::u16string& given);
// The next script line when `isAnswer` takes it (the line is then used up).
bool UiTakeAnswer(const std::function<bool(const std::u16string&)>& isAnswer, std::u16string* taken);
std::u16string UiTrimmedLine(const std::u16string& line);

// The junction dialogs (UI_Junction.cpp): stores their slots.
void RegisterJunctionDialogs(GlobalVariables* record);
// The capacity link (UI_CapacityLink.cpp): stores its slots.
void RegisterCapacityLink(GlobalVariables* record);
