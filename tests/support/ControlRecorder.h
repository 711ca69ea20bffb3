#pragma once
// Doubles of the host's maintain service (slot MaintainControlledSubEntity)
// and of the marking solution's data (slot GetLinageSolutionData) for tests
// of what a junction hands to the host: every record is decoded as the host
// would read it, with a deep copy of its polyline, and answered with a
// chosen status and object text.
#include <cstdint>
#include <string>
#include <vector>

#include "CADAlignmentControl.h"
#include "Slots.h"
#include "lib_dwg.h"

namespace testing_support {

struct ControlRecord {
  int32_t Kind = 0;
  int32_t UniqueID = 0;
  int32_t SubPartID = 0;
  int32_t SubPartCount = 0;
  int32_t UserData = 0;
  int32_t LineDesignFlags = 0;
  std::u16string LineDesignParameters;
  std::vector<sPoint> Line;
};

class ControlRecorder {
 public:
  // Fills both slots for the life of the recorder.
  ControlRecorder() {
    Current() = this;
    StoreSlot<slot::MaintainControlledSubEntity>(Settings, &ControlRecorder::Maintain);
    StoreSlot<slot::GetLinageSolutionData>(Settings, &ControlRecorder::SolutionData);
  }
  ~ControlRecorder() {
    ClearSlot<slot::MaintainControlledSubEntity>(Settings);
    ClearSlot<slot::GetLinageSolutionData>(Settings);
    Current() = nullptr;
  }
  ControlRecorder(const ControlRecorder&) = delete;
  ControlRecorder& operator=(const ControlRecorder&) = delete;

  std::vector<ControlRecord> Records;
  int32_t MaintainAnswer = 1;
  std::u16string ObjectText = u"HANDLE";  // written into every accepted record
  int32_t SolutionAnswer = 1;

 private:
  static ControlRecorder*& Current() {
    static ControlRecorder* current = nullptr;
    return current;
  }
  static int32_t Maintain(CorvaldCadEntity*, int32_t, void*, CADAlignmentControl* record) {
    ControlRecorder* self = Current();
    if (!self || !record) return -1;
    ControlRecord copy;
    copy.Kind = record->Kind;
    copy.UniqueID = record->UniqueID;
    copy.SubPartID = record->SubPartID;
    copy.SubPartCount = record->SubPartCount;
    copy.UserData = record->UserData;
    copy.LineDesignFlags = record->LineDesignFlags;
    for (int32_t i = 0; i < kCADAlignmentControlTextChars && record->LineDesignParameters[i]; ++i)
      copy.LineDesignParameters += record->LineDesignParameters[i];
    for (const sPLineVertex* v = sPLine::GetFirstVertex(record->Line); v; v = v->Next) copy.Line.push_back(v->Point);
    self->Records.push_back(copy);
    if (self->MaintainAnswer == 1)
      for (size_t i = 0; i < self->ObjectText.size() && i + 1 < kCADAlignmentControlTextChars; ++i)
        record->LineDesignXData[i] = self->ObjectText[i];
    return self->MaintainAnswer;
  }
  static int32_t SolutionData(Linage*, int32_t, char16_t* text, int32_t capacity, int32_t code) {
    ControlRecorder* self = Current();
    if (!self || self->SolutionAnswer != 1) return self ? self->SolutionAnswer : -1;
    const std::string value = "SOL:" + std::to_string(code);
    int32_t i = 0;
    for (; i + 1 < capacity && i < static_cast<int32_t>(value.size()); ++i) text[i] = static_cast<char16_t>(value[i]);
    if (capacity > 0) text[i] = u'\0';
    return 1;
  }
};

}  // namespace testing_support
