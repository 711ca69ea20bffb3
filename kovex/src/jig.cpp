// Jigs: the drag loop over the script's answers. Cursor moves (":move x,y")
// sample the jig; a sample that changed is applied by the jig's update and
// its entity is drawn as dragged; a point, a typed angle, Enter, a keyword,
// a cancel or another answer ends the drag.
#include <optional>

#include "editor.h"
#include "kovex/display.h"

namespace kovex {

namespace {

// The input of the drag in progress: the cursor, or a typed number.
struct DragInput {
  KvGePoint3d cursor;
  std::optional<double> typed;  // degrees
};

struct DragState {
  std::vector<DragInput*> active;  // innermost last
  DragRecord record;
  std::vector<DragRecord> history;
};

DragState& Drags() {
  static DragState state;
  return state;
}

// Files the drag's record in the history when the drag ends, however it ends.
class FiledDrag {
 public:
  FiledDrag() = default;
  ~FiledDrag() {
    constexpr size_t kKept = 64;
    std::vector<DragRecord>& history = Drags().history;
    if (history.size() == kKept) history.erase(history.begin());
    history.push_back(Drags().record);
  }
  FiledDrag(const FiledDrag&) = delete;
  FiledDrag& operator=(const FiledDrag&) = delete;
};

DragInput* Input() { return Drags().active.empty() ? nullptr : Drags().active.back(); }

// Keeps the input of one drag for the calls of its sampler.
class ActiveDrag {
 public:
  explicit ActiveDrag(DragInput* input) { Drags().active.push_back(input); }
  ~ActiveDrag() { Drags().active.pop_back(); }
  ActiveDrag(const ActiveDrag&) = delete;
  ActiveDrag& operator=(const ActiveDrag&) = delete;
};

}  // namespace

const DragRecord& LastDrag() { return Drags().record; }
const std::vector<DragRecord>& DragHistory() { return Drags().history; }
void ResetDrag() {
  Drags().record = DragRecord{};
  Drags().history.clear();
}

}  // namespace kovex

KvEdJig::KvEdJig() = default;
KvEdJig::~KvEdJig() = default;

KvEdJig::DragStatus KvEdJig::drag() {
  kovex::DragRecord& record = kovex::Drags().record;
  record = kovex::DragRecord{};
  record.prompt = prompt_;
  record.keywords = keywords_;
  record.controls = controls_;
  record.cursor = cursor_;
  kovex::FiledDrag filed;
  const kovex::Keywords keywords = kovex::ParseKeywords(keywords_);
  kovex::DragInput input{kovex::LastPoint(), std::nullopt};
  kovex::ActiveDrag active(&input);
  // Samples the jig at the input: the sampler's status; a changed sample is
  // applied and drawn.
  auto sample = [&]() {
    ++record.samples;
    const DragStatus status = sampler();
    if (status == kNormal && update()) {
      ++record.updates;
      if (KvDbEntity* dragged = entity()) kovex::CaptureDrag(*dragged);
    }
    return status;
  };
  auto cancelled = [] {
    kovex::MarkCancelled();
    return kCancel;
  };
  kovex::PrintPrompt(prompt_);
  for (;;) {
    kovex::ScriptQueue::Line line;
    if (!kovex::NextLine(u"a drag", true, &line)) return cancelled();
    const std::u16string text = kovex::Trimmed(line.text);
    if (text.substr(0, 5) == u":move") {
      KvGePoint3d cursor;
      if (kovex::ParsePointAnswer(std::u16string_view(text).substr(5), &cursor) != kovex::PointParse::kPoint) {
        kovex::WrongAnswer(line, u"a cursor move");
        return kCancel;
      }
      input = {cursor, std::nullopt};
      const DragStatus status = sample();
      if (status == kNormal || status == kNoChange) continue;
      if (status == kCancel) kovex::MarkCancelled();
      return status;
    }
    kovex::PrintAnswer(line.text);
    kovex::NoteAnswerTaken();
    if (text.empty()) return kNull;
    if (kovex::IsCancelText(text)) return cancelled();
    std::u16string readBack;
    if (const int32_t position = keywords.match(text, &readBack); position > 0) {
      kovex::SetLastKeyword(readBack);
      return static_cast<DragStatus>(position);
    }
    if (text[0] == u'\'' && kovex::IsTransparentAnswer(text)) {
      kovex::RunNamedCommand(text);
      if (kovex::Failed()) return cancelled();
      kovex::PrintPrompt(prompt_);
      continue;
    }
    double degrees = 0;
    KvGePoint3d point;
    if (kovex::ParseNumber(text, &degrees)) {
      input.typed = degrees;
    } else if (kovex::ParsePointAnswer(text, &point) == kovex::PointParse::kPoint) {
      input = {point, std::nullopt};
      kovex::SetLastPoint(point);
    } else {
      return kOther;
    }
    // A click: the sample at the answer is the drag's result.
    const DragStatus status = sample();
    if (status == kNormal || status == kNoChange) return kNormal;
    if (status == kCancel) kovex::MarkCancelled();
    return status;
  }
}

KvEdJig::DragStatus KvEdJig::acquirePoint(KvGePoint3d& point) {
  const kovex::DragInput* input = kovex::Input();
  if (!input || input->typed) return kOther;
  point = input->cursor;
  return kNormal;
}

KvEdJig::DragStatus KvEdJig::acquirePoint(KvGePoint3d& point, const KvGePoint3d& basePoint) {
  kovex::DragRecord& record = kovex::Drags().record;
  record.rubberBand = true;
  record.rubberBandBase = basePoint;
  return acquirePoint(point);
}

KvEdJig::DragStatus KvEdJig::acquireAngle(double& angle) { return acquireAngle(angle, kovex::LastPoint()); }

KvEdJig::DragStatus KvEdJig::acquireAngle(double& angle, const KvGePoint3d& basePoint) {
  const kovex::DragInput* input = kovex::Input();
  if (!input) return kOther;
  if (input->typed) {
    angle = kovex::TypedAngle(*input->typed);
  } else {
    angle = kovex::NormalAngle(kovex::UcsDirection(basePoint, input->cursor) - kovex::AngleBase());
  }
  return kNormal;
}

KvDbObjectId KvEdJig::append() {
  KvDbEntity* dragged = entity();
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!dragged || !database || !dragged->objectId().isNull()) return {};
  KvDbBlockTableRecord* space = nullptr;
  if (kvdbOpenObject(space, database->currentSpaceId(), Kv::kForWrite) != Kv::eOk) return {};
  KvDbObjectId id;
  const Kv::ErrorStatus status = space->appendKvDbEntity(id, dragged);
  space->close();
  if (status != Kv::eOk) return {};
  dragged->close();
  return id;
}
