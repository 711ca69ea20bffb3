// The host editor: a script command asking one point, with its undo group
// and one editor reactor (target: at most 5 us a command); cursor moves
// sampled by a jig over one line with the drag drawing (at most 2 us a
// sample); a point pick among 100,000 lines (under 50 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kved.h"

namespace {

// Runs the host editor from queued script lines, which answer a command's prompt, a jig's drag or
// an entity pick. Each benchmark resets the editor, makes a local database the working one and
// detaches it before it goes out of scope. The transcript is cleared at intervals so that it does
// not grow with the number of iterations. Number widens decimal text one char at a time, which is
// enough for ASCII digits and a sign.
std::u16string Number(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

class QuietReactor : public KvEditorReactor {
 public:
  // Does nothing but count, which keeps the reactor's own cost low and lets the benchmark check
  // that its commands really started.
  void commandWillStart(const std::u16string&) override { ++started; }
  int64_t started = 0;
};

void BM_ScriptCommand(benchmark::State& state) {
  kovex::ResetEditor();
  KvDbDatabase database;
  kovex::SetWorkingDatabase(&database);
  QuietReactor reactor;
  kvedEditor()->addReactor(&reactor);
  kvedAddCommand(u"BENCH", u"bnchAsk", u"Ask", kKvCmdModal, [] {
    KvGePoint3d point;
    kvedGetPoint(nullptr, u"Point: ", point);
  });
  int64_t commands = 0;
  for (auto _ : state) {
    kovex::ScriptLines().push_back(u"ASK");
    // Answers the point prompt of the command queued just before it.
    kovex::ScriptLines().push_back(u"1,2");
    kovex::RunScript();
    if (++commands % 1024 == 0) kovex::ClearTranscript();
  }
  if (kovex::ScriptFailed() || reactor.started != commands) state.SkipWithError("the commands did not run");
  state.SetItemsProcessed(commands);
  kvedRemoveGroup(u"BENCH");
  // The reactor is a local object, so it must be taken off the editor before this function
  // returns.
  kvedEditor()->removeReactor(&reactor);
  kovex::SetWorkingDatabase(nullptr);
  kovex::ClearTranscript();
}
BENCHMARK(BM_ScriptCommand);

// Drags a line's end.
class EndJig : public KvEdJig {
 public:
  DragStatus sampler() override {
    KvGePoint3d point;
    if (acquirePoint(point, {0, 0, 0}) != kNormal) return kCancel;
    // Only x and y are compared. As last starts at (-1, -1), the first move, to (0, 0), counts as
    // a change.
    if (point.x == last.x && point.y == last.y) return kNoChange;
    last = point;
    return kNormal;
  }
  bool update() override {
    line.setEndPoint(last);
    return true;
  }
  // Hands out the jig's own member, so the line must not be deleted through this pointer or used
  // after the jig is gone.
  KvDbEntity* entity() const override { return const_cast<KvDbLine*>(&line); }
  KvDbLine line{{0, 0, 0}, {1, 0, 0}};
  KvGePoint3d last{-1, -1, 0};
};

void BM_JigSample(benchmark::State& state) {
  constexpr int32_t kMoves = 1000;
  kovex::ResetEditor();
  KvDbDatabase database;
  kovex::SetWorkingDatabase(&database);
  std::vector<std::u16string> moves;
  for (int32_t i = 0; i < kMoves; ++i) moves.push_back(u":move " + Number(i) + u"," + Number(i % 7));
  int64_t samples = 0;
  for (auto _ : state) {
    // Queueing the moves and building a fresh jig are kept out of the measured time.
    state.PauseTiming();
    for (const std::u16string& move : moves) kovex::ScriptLines().push_back(move);
    // The empty line stands for Enter and ends the drag after the last move.
    kovex::ScriptLines().push_back(u"");
    kovex::ClearTranscript();
    EndJig jig;
    state.ResumeTiming();
    if (jig.drag() != KvEdJig::kNull) state.SkipWithError("the drag did not end with Enter");
    samples += kMoves;
  }
  // An inverted rate gives seconds per sample: 1000 samples in 2 ms show as 2 us.
  state.counters["sample"] = benchmark::Counter(static_cast<double>(samples),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  kovex::SetWorkingDatabase(nullptr);
}
BENCHMARK(BM_JigSample)->Unit(benchmark::kMillisecond);

void BM_PickBox(benchmark::State& state) {
  constexpr int32_t kLines = 100000;
  kovex::ResetEditor();
  kovex::ResetDisplay();
  KvDbDatabase database;
  kovex::SetWorkingDatabase(&database);
  KvDbBlockTableRecord* model = nullptr;
  kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite);
  for (int32_t i = 0; i < kLines; ++i) {
    // Integer division lays the lines out in 250 rows of 400, one unit apart.
    const double x = i % 400, y = i / 400;
    auto* line = new KvDbLine({x, y, 0}, {x + 0.5, y + 0.3, 0});
    KvDbObjectId id;
    model->appendKvDbEntity(id, line);
    line->close();
  }
  model->close();
  kovex::RegenerateDisplay(&database);
  kovex::FitView(&database);
  int64_t picks = 0;
  for (auto _ : state) {
    // Aims at the middle of a line: the one from (200, 100) to (200.5, 100.3) passes through
    // (200.25, 100.15). The row runs from 100 to 199, inside the 250 that exist.
    kovex::ScriptLines().push_back(u"200.25," + Number(100 + picks % 100) + u".15");
    kv_name picked;
    KvGePoint3d at;
    if (kvedEntSel(u"Entity: ", picked, at) != kKvNormal) state.SkipWithError("nothing was picked");
    if (++picks % 1024 == 0) kovex::ClearTranscript();
  }
  kovex::SetWorkingDatabase(nullptr);
  kovex::ResetDisplay();
  kovex::ClearTranscript();
}
BENCHMARK(BM_PickBox)->Unit(benchmark::kMillisecond);

}  // namespace
