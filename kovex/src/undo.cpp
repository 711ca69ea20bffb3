// Undo groups and transactions. Before an object changes (it is opened for
// write, or added), the innermost open log keeps its state as a DWG tape of
// the undo kind, once per object and log; undo, redo and aborts put the kept
// states back through the objects' own readers.
#include <algorithm>

#include "internal.h"
#include "kovex/display.h"
#include "kovex/kvdb.h"

// Each transaction owns one log, made in its constructor. RecordChange fills the innermost one,
// endTransaction merges it outwards and abortTransaction plays it backwards.
struct KvTransaction::Log {
  kovex::ChangeLog changes;
};

namespace kovex {

struct Transactions {
  static ChangeLog& log(KvTransaction* transaction) { return transaction->log_->changes; }
  static std::vector<std::pair<KvDbObjectId, KvDbObject*>>& opened(KvTransaction* transaction) {
    return transaction->opened_;
  }
};

namespace {

// Mirrors the manager's stack_: starting pushes on both, ending or aborting pops both, so back()
// is the innermost transaction. The pointers here own nothing.
std::vector<KvTransaction*>& ActiveTransactions() {
  static std::vector<KvTransaction*> active;
  return active;
}

}  // namespace

// The fields go through the object's own dwgOutFields. The erased flag is kept beside the tape
// because RestoreRecord sets it separately after reading the fields.
ChangeRecord Snapshot(KvDbObject* object) {
  ChangeRecord record;
  record.serial = object->objectId().databaseSerial;
  record.handle = object->objectId().handle;
  record.erased = object->isErased();
  KvDbDwgFiler filer(object->database(), KvDbFilerType::kUndoFiler);
  object->dwgOutFields(&filer);
  record.tape = filer.takeTape();
  return record;
}

// Must run before the object changes, since Snapshot reads its present state. The first record for
// an object in a log wins: a second write leaves the older state there, which is the one to go
// back to.
void RecordChange(KvDbObject* object, bool added) {
  if (!object) return;
  const KvDbObjectId id = object->objectId();
  KvDbDatabase* database = id.database();
  // RestoreRecord sets replaying, so that putting a state back is neither counted nor logged as a
  // new change.
  if (!database || database->impl()->replaying) return;
  ++database->impl()->changes;
  ChangeLog* log = nullptr;
  // A running transaction takes precedence over an open undo group; the group gets the changes
  // when the outermost transaction ends. With neither open, the change is only counted.
  if (!ActiveTransactions().empty()) {
    log = &Transactions::log(ActiveTransactions().back());
  } else if (database->impl()->groupDepth > 0) {
    log = &database->impl()->openGroup;
  }
  if (!log || log->has(id.databaseSerial, id.handle)) return;
  // An added object has no earlier state, so its record holds just the identity and the flag.
  // Later writes in the same log find that record and store no tape.
  if (added) {
    ChangeRecord record;
    record.serial = id.databaseSerial;
    record.handle = id.handle;
    record.added = true;
    log->add(std::move(record));
  } else {
    log->add(Snapshot(object));
  }
}

// Finds the object again by serial and handle, and does nothing when the database or the object is
// gone.
void RestoreRecord(const ChangeRecord& record) {
  KvDbDatabase* database = DatabaseOfSerial(record.serial);
  KvDbObject* object = database ? database->impl()->find(record.handle) : nullptr;
  if (!object) return;
  // The former value is put back at the end rather than false, so a restore nested in another does
  // not switch recording on too early.
  const bool wasReplaying = database->impl()->replaying;
  database->impl()->replaying = true;
  // Taking back an addition marks the object erased. Replay's snapshot, taken just before, holds
  // the fields and the erased flag needed to redo it.
  if (record.added) {
    ObjectState::setErased(object, true);
  } else {
    KvDbDwgFiler filer(database, KvDbFilerType::kUndoFiler);
    filer.setTape(record.tape);
    object->dwgInFields(&filer);
    ObjectState::setErased(object, record.erased);
  }
  ++database->impl()->nameGeneration;
  database->impl()->replaying = wasReplaying;
  // What the display shows of an entity changes with it.
  if (KvDbEntity::cast(object)) QueueGraphicsModified(object->objectId());
  // Loops over a copy, so a reactor may change the object's reactor list from its callback.
  for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(object->reactors())) reactor->modifyUndone(object);
}

namespace {

// Puts a log's states back, last change first, and gives the states they
// replaced (a log to go the other way).
ChangeLog Replay(const ChangeLog& log) {
  ChangeLog back;
  for (auto it = log.records.rbegin(); it != log.records.rend(); ++it) {
    KvDbDatabase* database = DatabaseOfSerial(it->serial);
    KvDbObject* object = database ? database->impl()->find(it->handle) : nullptr;
    if (!object) continue;
    // The snapshot has to precede the restore, which overwrites the state. For changes A, B the
    // undo visits B, A and stores them in that order; the redo, again from the back, visits A, B.
    back.add(Snapshot(object));
    RestoreRecord(*it);
  }
  return back;
}

}  // namespace

}  // namespace kovex

using kovex::ChangeLog;

void KvDbDatabase::startUndoGroup() { ++impl_->groupDepth; }

// Only the outermost end closes the group. An end without a start is ignored, so the depth never
// falls below zero.
void KvDbDatabase::endUndoGroup() {
  if (impl_->groupDepth == 0) return;
  if (--impl_->groupDepth > 0) return;
  // A group without changes adds no undo step and leaves the redo steps in place.
  if (impl_->openGroup.records.empty()) return;
  impl_->undoGroups.push_back(std::move(impl_->openGroup));
  impl_->openGroup = ChangeLog{};
  // The redo logs hold states that followed the old ones; after new changes they no longer fit.
  impl_->redoGroups.clear();
}

bool KvDbDatabase::undoGroupOpen() const { return impl_->groupDepth > 0; }
int32_t KvDbDatabase::undoGroupCount() const { return static_cast<int32_t>(impl_->undoGroups.size()); }

bool KvDbDatabase::undo() {
  if (impl_->undoGroups.empty()) return false;
  ChangeLog group = std::move(impl_->undoGroups.back());
  impl_->undoGroups.pop_back();
  impl_->redoGroups.push_back(kovex::Replay(group));
  // The restores count nothing themselves because replaying is set, so the whole undo is counted
  // here once.
  ++impl_->changes;
  return true;
}

// The mirror of undo: the replay's result becomes an undo group again, and the remaining redo
// groups stay, unlike after endUndoGroup.
bool KvDbDatabase::redo() {
  if (impl_->redoGroups.empty()) return false;
  ChangeLog group = std::move(impl_->redoGroups.back());
  impl_->redoGroups.pop_back();
  impl_->undoGroups.push_back(kovex::Replay(group));
  ++impl_->changes;
  return true;
}

// ---------------------------------------------------------------------------
// Transactions

KvTransaction::KvTransaction() : log_(std::make_unique<Log>()) {}
KvTransaction::~KvTransaction() = default;

Kv::ErrorStatus KvTransaction::getObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode,
                                         bool openErased) {
  // Cleared first, so every failing return below leaves the caller with null.
  object = nullptr;
  // An object that this or an enclosing transaction holds is handed out
  // again, opened for write when asked.
  for (KvTransaction* transaction : kovex::ActiveTransactions()) {
    for (auto& [heldId, held] : transaction->opened_) {
      if (heldId != id) continue;
      if (held->isErased() && !openErased) return Kv::eOpenFailed;
      if (mode == Kv::kForWrite && !held->isWriteEnabled()) {
        if (const Kv::ErrorStatus status = held->upgradeOpen(); status != Kv::eOk) return status;
      }
      object = held;
      return Kv::eOk;
    }
  }
  KvDbObject* opened = nullptr;
  if (const Kv::ErrorStatus status = kvdbOpenObject(opened, id, mode, openErased); status != Kv::eOk) return status;
  // The search above covers all active transactions, so an id enters one list only and its object
  // is closed once.
  opened_.emplace_back(id, opened);
  object = opened;
  return Kv::eOk;
}

KvTransaction* KvTransactionManager::startTransaction() {
  stack_.push_back(std::unique_ptr<KvTransaction>(new KvTransaction()));
  kovex::ActiveTransactions().push_back(stack_.back().get());
  return stack_.back().get();
}

Kv::ErrorStatus KvTransactionManager::endTransaction() {
  if (stack_.empty()) return Kv::eInvalidInput;
  // The local owner keeps the log and the opened list alive until the return, while both stacks
  // already show the enclosing transaction as innermost.
  std::unique_ptr<KvTransaction> ended = std::move(stack_.back());
  stack_.pop_back();
  kovex::ActiveTransactions().pop_back();
  ChangeLog& changes = kovex::Transactions::log(ended.get());
  if (!stack_.empty()) {
    // The enclosing transaction takes the objects and the changes it has
    // not recorded itself.
    KvTransaction* parent = stack_.back().get();
    auto& parentOpened = kovex::Transactions::opened(parent);
    for (auto& entry : kovex::Transactions::opened(ended.get())) parentOpened.push_back(entry);
    ChangeLog& parentChanges = kovex::Transactions::log(parent);
    // The parent's own record is older and must win: if it saw state 1 and this one saw state 2,
    // aborting the parent has to give 1.
    for (auto& record : changes.records)
      if (!parentChanges.has(record.serial, record.handle)) parentChanges.add(std::move(record));
    return Kv::eOk;
  }
  // The outermost transaction's changes belong to the databases' open undo
  // groups.
  for (auto& record : changes.records) {
    KvDbDatabase* database = kovex::DatabaseOfSerial(record.serial);
    // Without an open group the changes stay in the drawing but cannot be undone.
    if (!database || database->impl()->groupDepth == 0) continue;
    ChangeLog& group = database->impl()->openGroup;
    if (!group.has(record.serial, record.handle)) group.add(std::move(record));
  }
  auto& opened = kovex::Transactions::opened(ended.get());
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) it->second->close();
  // Comes after the closes, and only for the outermost transaction; nested ends leave the queue
  // waiting.
  if (queued_ > 0) flushGraphics();
  return Kv::eOk;
}

Kv::ErrorStatus KvTransactionManager::abortTransaction() {
  if (stack_.empty()) return Kv::eInvalidInput;
  std::unique_ptr<KvTransaction> aborted = std::move(stack_.back());
  stack_.pop_back();
  kovex::ActiveTransactions().pop_back();
  const ChangeLog& changes = kovex::Transactions::log(aborted.get());
  // Runs while the objects are still open, last change first. They are closed only once their
  // states are back.
  for (auto it = changes.records.rbegin(); it != changes.records.rend(); ++it) kovex::RestoreRecord(*it);
  auto& opened = kovex::Transactions::opened(aborted.get());
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) kovex::ObjectState::closeQuietly(it->second);
  return Kv::eOk;
}

int32_t KvTransactionManager::numActiveTransactions() const { return static_cast<int32_t>(stack_.size()); }
KvTransaction* KvTransactionManager::topTransaction() const { return stack_.empty() ? nullptr : stack_.back().get(); }

Kv::ErrorStatus KvTransactionManager::getObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode,
                                                bool openErased) {
  object = nullptr;
  if (stack_.empty()) return Kv::eInvalidInput;
  return stack_.back()->getObject(object, id, mode, openErased);
}

// Only counts the request; drawing waits for flushGraphics or the end of the outermost
// transaction.
Kv::ErrorStatus KvTransactionManager::queueForGraphicsFlush() {
  ++queued_;
  return Kv::eOk;
}

Kv::ErrorStatus KvTransactionManager::flushGraphics() {
  ++flushes_;
  // Reset before drawing, so a request queued during FlushDisplay counts towards the next flush.
  queued_ = 0;
  kovex::FlushDisplay();
  return Kv::eOk;
}

KvTransactionManager* kvTransactionManager() {
  static KvTransactionManager manager;
  return &manager;
}
