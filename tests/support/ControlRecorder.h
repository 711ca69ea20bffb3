#pragma once
// Doubles of the host's maintain service (slot MaintainControlledSubEntity)
// and of the marking solution's data (slot GetLinageSolutionData) for tests
// of what a junction hands to the host: every record is decoded as the host
// would read it, with a deep copy of its polyline, and answered with a
// chosen status and object text.
#include <cstdint>
#include <cstring>
#include <functional>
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
  // The whole block as handed over, and the texts its pointers named.
  std::vector<uint8_t> Bytes;
  std::u16string Name;
  std::u16string Folder;
  double DoubleAt(size_t offset) const {
    double value = 0;
    if (offset + sizeof value <= Bytes.size()) std::memcpy(&value, Bytes.data() + offset, sizeof value);
    return value;
  }
  int32_t IntAt(size_t offset) const {
    int32_t value = 0;
    if (offset + sizeof value <= Bytes.size()) std::memcpy(&value, Bytes.data() + offset, sizeof value);
    return value;
  }
  sPoint PointAt(size_t offset) const { return sPoint{DoubleAt(offset), DoubleAt(offset + 8), DoubleAt(offset + 16)}; }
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
  // When set, answers each record in place of MaintainAnswer.
  std::function<int32_t(const ControlRecord&)> Answer;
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
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    copy.Bytes.assign(bytes, bytes + sizeof(CADAlignmentControl));
    if (record->Name) copy.Name = record->Name;
    if (record->Folder) copy.Folder = record->Folder;
    const int32_t answer = self->Answer ? self->Answer(copy) : self->MaintainAnswer;
    self->Records.push_back(copy);
    if (answer == 1)
      for (size_t i = 0; i < self->ObjectText.size() && i + 1 < kCADAlignmentControlTextChars; ++i)
        record->LineDesignXData[i] = self->ObjectText[i];
    return answer;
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
