// Database objects: opening and closing, erasing, reactors, cloning and the
// base part of their filing.
#include <algorithm>
#include <atomic>

#include "internal.h"
#include "kovex/kvdb.h"


namespace {

// Tags kept on an object's openStack_, the newest open on top. The stack is the truth and
// writing_, reads_ and notifies_ summarise it, so code that pushes, pops or swaps a tag must
// change the matching summary with it. Closes carry no token and end the top open, so opens of one
// object have to be closed in reverse order.
constexpr uint8_t kRead = 0, kWrite = 1, kNotify = 2;
// Opens of one object beyond this many are refused: an open that is never
// closed must not grow the object without bound.
constexpr size_t kMaxOpens = 4096;

// Tells the transient reactors and (each opened for notify) the persistent
// reactors that the object was modified.
void TellModified(const KvDbObject* object) {
  // Walks a copy, because a callback may add or remove reactors and so invalidate iterators into
  // the live list.
  for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(object->reactors())) reactor->modified(object);
  for (const KvDbObjectId& reactorId : std::vector<KvDbObjectId>(object->getPersistentReactors())) {
    KvDbObject* other = nullptr;
    // A notify open conflicts with no other open, so a reactor that is itself being read or
    // written is still told. One that is gone or refused is passed over, and the rest are still
    // told.
    if (kvdbOpenObject(other, reactorId, Kv::kForNotify) != Kv::eOk) continue;
    other->modified(object);
    other->close();
  }
}

}  // namespace

namespace kovex {

// These setters write the fields directly, without RecordChange or any reactor call. A caller that
// needs the change recorded has to do that itself, as setOwnerId does for the owner.
void ObjectState::setId(KvDbObject* object, const KvDbObjectId& id) { object->id_ = id; }
void ObjectState::setOwner(KvDbObject* object, const KvDbObjectId& owner) { object->owner_ = owner; }
void ObjectState::setErased(KvDbObject* object, bool erased) { object->erased_ = erased; }
void ObjectState::setNew(KvDbObject* object, bool isNew) { object->new_ = isNew; }
void ObjectState::setReactors(KvDbObject* object, std::vector<KvDbObjectId> reactors) {
  object->persistentReactors_ = std::move(reactors);
}
void ObjectState::setExtensionDictionary(KvDbObject* object, const KvDbObjectId& id) {
  object->extensionDictionary_ = id;
}
// Pushes a write whatever else is open: no conflict check, no limit, no RecordChange and no
// reactor call. Turning it off pops the top open of whatever kind, so the two calls must bracket
// properly nested opens.
void ObjectState::forceWrite(KvDbObject* object, bool on) {
  if (on) {
    object->writing_ = true;
    object->openStack_.push_back(kWrite);
  } else {
    closeQuietly(object);
  }
}
// Takes back the newest open without telling reactors; an empty stack is left alone. After a write
// is popped, the stack is searched for another, since forceWrite can stack them: from write, write
// one pop leaves writing_ true, and the second clears it.
void ObjectState::closeQuietly(KvDbObject* object) {
  if (object->openStack_.empty()) return;
  const uint8_t mode = object->openStack_.back();
  object->openStack_.pop_back();
  if (mode == kRead) --object->reads_;
  else if (mode == kNotify) --object->notifies_;
  else object->writing_ = std::find(object->openStack_.begin(), object->openStack_.end(), kWrite) != object->openStack_.end();
}

}  // namespace kovex

KvDbObjectReactor::~KvDbObjectReactor() = default;
void KvDbObjectReactor::openedForModify(const KvDbObject*) {}
void KvDbObjectReactor::modified(const KvDbObject*) {}
void KvDbObjectReactor::erased(const KvDbObject*, bool) {}
void KvDbObjectReactor::modifyUndone(const KvDbObject*) {}
void KvDbObjectReactor::goodbye(const KvDbObject*) {}

KvDbObject::KvDbObject() = default;
KvDbObject::~KvDbObject() = default;

KvDbDatabase* KvDbObject::database() const { return id_.database(); }

Kv::ErrorStatus KvDbObject::setOwnerId(const KvDbObjectId& owner) {
  assertWriteEnabled();
  owner_ = owner;
  return Kv::eOk;
}

namespace {
// Counts successful kvdbOpenObject calls over all databases and never goes down. Upgrades and
// forceWrite are not counted. Relaxed order is enough, as no other data is published through it.
std::atomic<int64_t> opens{0};
}  // namespace

int64_t kvdbOpenCount() { return opens.load(std::memory_order_relaxed); }

// On any failure object is null and the found object's open state is unchanged. Reads may share
// with reads and notifies, a write needs the object to have no other open, and a notify is let in
// beside anything.
Kv::ErrorStatus kvdbOpenObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode, bool openErased) {
  object = nullptr;
  KvDbDatabase* database = id.database();
  KvDbObject* found = database ? database->impl()->find(id.handle) : nullptr;
  if (!found || (found->isErased() && !openErased)) return Kv::eOpenFailed;
  if (found->openStack_.size() >= kMaxOpens) return Kv::eOpenFailed;
  switch (mode) {
    case Kv::kForRead:
      if (found->writing_) return Kv::eWasOpenForWrite;
      ++found->reads_;
      found->openStack_.push_back(kRead);
      break;
    case Kv::kForWrite:
      if (found->writing_) return Kv::eWasOpenForWrite;
      if (found->reads_ > 0) return Kv::eWasOpenForRead;
      if (found->notifies_ > 0) return Kv::eWasOpenForNotify;
      // Runs before writing_ is set and before the caller gets the pointer, so what is recorded is
      // the object ahead of this caller's changes.
      kovex::RecordChange(found, false);
      found->writing_ = true;
      found->openStack_.push_back(kWrite);
      // The write is already in force here: a reactor that tries to open the object for read gets
      // eWasOpenForWrite, while a notify open works.
      for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(found->reactors_)) reactor->openedForModify(found);
      break;
    case Kv::kForNotify:
      ++found->notifies_;
      found->openStack_.push_back(kNotify);
      break;
    default:
      return Kv::eInvalidInput;
  }
  object = found;
  opens.fetch_add(1, std::memory_order_relaxed);
  return Kv::eOk;
}

// Turns the top read into a write in place, so one close still ends it. The caller's own read must
// be the only open: reads_ of 2 means someone else is reading, and the upgrade is refused with
// nothing changed.
Kv::ErrorStatus KvDbObject::upgradeOpen() {
  if (openStack_.empty() || openStack_.back() != kRead) return Kv::eInvalidInput;
  if (writing_) return Kv::eWasOpenForWrite;
  if (reads_ > 1) return Kv::eWasOpenForRead;
  if (notifies_ > 0) return Kv::eWasOpenForNotify;
  kovex::RecordChange(this, false);
  --reads_;
  writing_ = true;
  openStack_.back() = kWrite;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbObject::downgradeOpen() {
  if (openStack_.empty() || openStack_.back() != kWrite) return Kv::eNotOpenForWrite;
  // Ending the write tells the reactors, as a close would.
  openStack_.back() = kRead;
  // The state is settled before TellModified, so a reactor can open the object for read from its
  // callback; with writing_ still true that would be refused.
  writing_ = false;
  ++reads_;
  TellModified(this);
  return Kv::eOk;
}

// Keep wasWritable for downgradeToNotify. With a stack of just notify, the tag becomes write and
// the flag is false. With write, notify the object is writable already, so the stack stays as it
// is and the flag is true.
Kv::ErrorStatus KvDbObject::upgradeFromNotify(bool& wasWritable) {
  wasWritable = writing_;
  if (openStack_.empty() || openStack_.back() != kNotify) return Kv::eInvalidInput;
  if (writing_) return Kv::eOk;
  if (reads_ > 0) return Kv::eWasOpenForRead;
  kovex::RecordChange(this, false);
  --notifies_;
  writing_ = true;
  openStack_.back() = kWrite;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbObject::downgradeToNotify(bool wasWritable) {
  // True means the upgrade changed no tag, so there is none to turn back; the write belongs to an
  // earlier open.
  if (wasWritable) return Kv::eOk;
  if (openStack_.empty() || openStack_.back() != kWrite) return Kv::eNotOpenForWrite;
  openStack_.back() = kNotify;
  writing_ = false;
  ++notifies_;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbObject::close() {
  if (id_.isNull()) return Kv::eOk;  // not in a database: the caller keeps it
  if (openStack_.empty()) return Kv::eInvalidInput;
  // Read before closeQuietly pops it; afterwards the top belongs to an older open or is gone.
  const uint8_t mode = openStack_.back();
  kovex::ObjectState::closeQuietly(this);
  if (mode != kWrite) return Kv::eOk;
  KvDbDatabase* database = id_.database();
  // While changes are being replayed the open still ends, but reactors hear nothing of it.
  if (database && database->impl()->replaying) return Kv::eOk;
  TellModified(this);
  return Kv::eOk;
}

// Erases or, with false, brings back. Needs a write open even when the object is already in the
// wanted state, which then succeeds without calling subErase or the reactors.
Kv::ErrorStatus KvDbObject::erase(bool erasing) {
  if (id_.isNull()) return Kv::eNotInDatabase;
  if (!isWriteEnabled()) return Kv::eNotOpenForWrite;
  if (erased_ == erasing) return Kv::eOk;
  // Asked before anything is recorded or changed, so a refusal leaves the object as it was.
  if (const Kv::ErrorStatus refused = subErase(erasing); refused != Kv::eOk) return refused;
  assertWriteEnabled();
  erased_ = erasing;
  // erased_ already has its new value, so a reactor that looks at the object sees the outcome. The
  // copied lists let callbacks change the originals.
  for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(reactors_)) reactor->erased(this, erasing);
  for (const KvDbObjectId& reactorId : std::vector<KvDbObjectId>(persistentReactors_)) {
    KvDbObject* other = nullptr;
    if (kvdbOpenObject(other, reactorId, Kv::kForNotify) != Kv::eOk) continue;
    other->erased(this, erasing);
    other->close();
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbObject::subErase(bool) { return Kv::eOk; }

// Refuses nothing: it records the object if it is in a database and returns. Call it before
// changing a field, or the record would hold the new value.
void KvDbObject::assertWriteEnabled() {
  if (!id_.isNull()) kovex::RecordChange(this, false);
}

// Copies by writing the fields to a tape and reading them into a new object of the same class. The
// base part carries owner, persistent reactors, extension dictionary and kept groups, but not the
// id or the transient reactors. The caller owns the result; null means failure.
KvRxObject* KvDbObject::clone() const {
  const KvRxClass* descriptor = isA();
  KvRxObject* made = descriptor ? descriptor->create() : nullptr;
  auto* copy = KvDbObject::cast(made);
  if (!copy) {
    delete made;
    return nullptr;
  }
  KvDbDwgFiler filer(database(), KvDbFilerType::kCopyFiler);
  // The rewind must come between writing and reading, as both use the one filer; the comma runs it
  // only once the writing has succeeded.
  if (dwgOutFields(&filer) != Kv::eOk || (filer.rewind(), copy->dwgInFields(&filer)) != Kv::eOk) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Null and already listed ids return before assertWriteEnabled, so a call that changes nothing
// records nothing.
void KvDbObject::addPersistentReactor(const KvDbObjectId& id) {
  if (id.isNull() || hasPersistentReactor(id)) return;
  assertWriteEnabled();
  persistentReactors_.push_back(id);
}

Kv::ErrorStatus KvDbObject::removePersistentReactor(const KvDbObjectId& id) {
  auto it = std::find(persistentReactors_.begin(), persistentReactors_.end(), id);
  if (it == persistentReactors_.end()) return Kv::eKeyNotFound;
  assertWriteEnabled();
  persistentReactors_.erase(it);
  return Kv::eOk;
}

bool KvDbObject::hasPersistentReactor(const KvDbObjectId& id) const {
  return std::find(persistentReactors_.begin(), persistentReactors_.end(), id) != persistentReactors_.end();
}

// The list holds bare pointers, once each, and does not own them. A reactor must be removed before
// it is destroyed, or the next notification would call a dead object. These lists are neither
// recorded nor filed.
void KvDbObject::addReactor(KvDbObjectReactor* reactor) {
  if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) reactors_.push_back(reactor);
}

void KvDbObject::removeReactor(KvDbObjectReactor* reactor) { std::erase(reactors_, reactor); }

Kv::ErrorStatus KvDbObject::createExtensionDictionary() {
  if (id_.isNull()) return Kv::eNotInDatabase;
  // An erased dictionary does not stand in the way: the new one's id replaces it.
  if (!extensionDictionary_.isNull() && !extensionDictionary_.isErased()) return Kv::eAlreadyInDatabase;
  KvDbDatabase* database = id_.database();
  auto* dictionary = new KvDbDictionary();
  KvDbObjectId id;
  database->addKvDbObject(id, dictionary);
  kovex::ObjectState::setOwner(dictionary, id_);
  dictionary->close();
  assertWriteEnabled();
  extensionDictionary_ = id;
  return Kv::eOk;
}

void KvDbObject::modified(const KvDbObject*) {}
void KvDbObject::erased(const KvDbObject*, bool) {}

namespace {

// The reactor count of the tape's base part carries this bit when kept
// groups follow the extension dictionary (tapes without them read as before).
constexpr int32_t kKeptFollow = 0x40000000;

// ReadKept must read these parts in the same order, since no tags separate them on the tape. A
// place of -1 marks the items that stood before the first subclass marker.
void WriteKept(KvDbDwgFiler* filer, const KvDbKeptGroups& kept) {
  kovex::EncodeItems(filer, kept.applications);
  filer->writeInt32(static_cast<int32_t>(kept.subclasses.size()));
  for (const auto& [place, items] : kept.subclasses) {
    filer->writeInt32(place);
    kovex::EncodeItems(filer, items);
  }
  kovex::EncodeItems(filer, kept.extendedData);
}

// May leave kept partly filled on failure; dwgInFields passes a temporary and drops it then.
Kv::ErrorStatus ReadKept(KvDbDwgFiler* filer, KvDbKeptGroups& kept) {
  if (const Kv::ErrorStatus status = kovex::DecodeItems(filer, kept.applications); status != Kv::eOk) return status;
  int32_t count = 0;
  if (filer->readInt32(&count) != Kv::eOk) return filer->filerStatus();
  // Each subclass takes at least ten bytes of the tape.
  if (count < 0 || static_cast<size_t>(count) > (filer->tape().size() - filer->tell()) / 10) return Kv::eInvalidInput;
  for (int32_t i = 0; i < count; ++i) {
    std::pair<int32_t, std::vector<KvDbKeptGroups::Item>> subclass;
    if (filer->readInt32(&subclass.first) != Kv::eOk) return filer->filerStatus();
    if (const Kv::ErrorStatus status = kovex::DecodeItems(filer, subclass.second); status != Kv::eOk) return status;
    kept.subclasses.push_back(std::move(subclass));
  }
  return kovex::DecodeItems(filer, kept.extendedData);
}

}  // namespace

// The base part: owner, persistent reactors and extension dictionary, then
// what a drawing file held beyond the class's data. A drawing file keeps the
// owner and the reactors in its own record of the object too; the tape holds
// them so that undo and copies need nothing else.
Kv::ErrorStatus KvDbObject::dwgOutFields(KvDbDwgFiler* filer) const {
  if (!filer) return Kv::eInvalidInput;
  const bool kept = kept_ && !kept_->empty();
  filer->writeSoftPointerId(owner_);
  // With three reactors and kept groups this writes 0x40000003. Bit 30 leaves the number positive,
  // so the reader can still tell a negative count as false.
  filer->writeInt32(static_cast<int32_t>(persistentReactors_.size()) | (kept ? kKeptFollow : 0));
  for (const KvDbObjectId& reactor : persistentReactors_) filer->writeSoftPointerId(reactor);
  filer->writeHardPointerId(extensionDictionary_);
  if (kept) WriteKept(filer, *kept_);
  return filer->filerStatus();
}

Kv::ErrorStatus KvDbObject::dwgInFields(KvDbDwgFiler* filer) {
  if (!filer) return Kv::eInvalidInput;
  KvDbObjectId owner, dictionary;
  int32_t count = 0;
  if (filer->readSoftPointerId(&owner) != Kv::eOk || filer->readInt32(&count) != Kv::eOk) return filer->filerStatus();
  // 0x40000003 gives kept and a count of 3. The sign is tested first because a negative number
  // such as -1 has this bit set too; it keeps its sign and is refused below.
  const bool kept = count >= 0 && (count & kKeptFollow) != 0;
  if (kept) count &= ~kKeptFollow;
  // Each reactor takes 9 bytes of the tape: a count beyond it is false.
  if (count < 0 || static_cast<size_t>(count) > (filer->tape().size() - filer->tell()) / 9) return Kv::eInvalidInput;
  std::vector<KvDbObjectId> reactors;
  for (int32_t i = 0; i < count; ++i) {
    KvDbObjectId reactor;
    if (filer->readSoftPointerId(&reactor) != Kv::eOk) return filer->filerStatus();
    if (!reactor.isNull()) reactors.push_back(reactor);
  }
  if (filer->readHardPointerId(&dictionary) != Kv::eOk) return filer->filerStatus();
  std::unique_ptr<KvDbKeptGroups> groups;
  if (kept) {
    groups = std::make_unique<KvDbKeptGroups>();
    if (const Kv::ErrorStatus status = ReadKept(filer, *groups); status != Kv::eOk) return status;
  }
  // Fields change only after the whole base part has been read, so a short or false tape leaves
  // this object's base part as it was. Without kept groups on the tape, older ones are dropped.
  owner_ = owner;
  persistentReactors_ = std::move(reactors);
  extensionDictionary_ = dictionary;
  kept_ = std::move(groups);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbObject::dxfOutFields(KvDbDxfFiler* filer) const {
  if (!filer) return Kv::eInvalidInput;
  filer->writeHandle(5, KvDbHandle{id_.handle});
  // Written as they are, since the stored items include their own opening and closing 102 groups.
  if (kept_)
    for (const KvDbDxfFiler::Item& item : kept_->applications) filer->writeKeptItem(item);
  std::vector<KvDbObjectId> reactors;
  // Erased reactors are left out, and with none remaining the braces are too.
  for (const KvDbObjectId& reactor : persistentReactors_)
    if (!reactor.isErased()) reactors.push_back(reactor);
  if (!reactors.empty()) {
    filer->writeString(102, u"{ACAD_REACTORS");
    for (const KvDbObjectId& reactor : reactors) filer->writeObjectId(330, reactor);
    filer->writeString(102, u"}");
  }
  if (!extensionDictionary_.isNull() && !extensionDictionary_.isErased()) {
    filer->writeString(102, u"{ACAD_XDICTIONARY");
    filer->writeObjectId(360, extensionDictionary_);
    filer->writeString(102, u"}");
  }
  // Shares code 330 with the reactors; standing outside the braces is what tells dxfInFields that
  // it is the owner.
  filer->writeObjectId(330, owner_);
  if (kept_)
    if (const auto* before = kept_->subclass(-1))
      for (const KvDbDxfFiler::Item& item : *before) filer->writeKeptItem(item);
  return filer->filerStatus();
}

// For 102 "{ACAD_REACTORS", 330 A, 102 "}", 330 B it takes A as reactor and B as owner. Without an
// owner item the present owner stays, whereas missing reactor or dictionary groups clear those
// fields. Unknown items go to the filer's kept groups, not to kept_.
Kv::ErrorStatus KvDbObject::dxfInFields(KvDbDxfFiler* filer) {
  if (!filer) return Kv::eInvalidInput;
  std::vector<KvDbObjectId> reactors;
  KvDbObjectId owner = owner_, dictionary;
  KvDbKeptGroups* kept = filer->keptGroups();
  std::vector<KvDbDxfFiler::Item> before;
  int32_t depth = 0;
  // The handle, application groups and the owner come before the first
  // subclass marker; without markers, they lead the items.
  while (const KvDbDxfFiler::Item* item = filer->peekItem()) {
    if (item->code == 100) break;
    // Without markers the first item of another code already belongs to the class's data, so it is
    // left unread.
    if (filer->withoutMarkers() && item->code != 102 && item->code != 330) break;
    KvDbDxfFiler::Item taken;
    filer->readItem(&taken);
    if (taken.code == 102) {
      const auto* text = std::get_if<std::u16string>(&taken.value);
      if (!text) return Kv::eBadDxfSequence;
      if (*text == u"}") {
        if (depth == 0) return Kv::eBadDxfSequence;
        --depth;
        continue;
      }
      if (depth > 0) return Kv::eBadDxfSequence;  // groups do not nest
      ++depth;
      const bool isReactors = *text == u"{ACAD_REACTORS";
      const bool isDictionary = *text == u"{ACAD_XDICTIONARY";
      // Another application's group is kept whole, its braces too.
      std::vector<KvDbDxfFiler::Item>* other = !isReactors && !isDictionary && kept ? &kept->applications : nullptr;
      if (other) other->push_back(taken);
      while (const KvDbDxfFiler::Item* inner = filer->peekItem()) {
        // The 102 stays unread for the outer loop, which accepts it only if it closes the group.
        if (inner->code == 102) break;
        KvDbDxfFiler::Item member;
        filer->readItem(&member);
        if (other) {
          other->push_back(member);
          continue;
        }
        const auto* id = std::get_if<KvDbObjectId>(&member.value);
        if (!id || id->isNull()) continue;
        if (isReactors && member.code == 330) reactors.push_back(*id);
        if (isDictionary && member.code == 360) dictionary = *id;
      }
      // Only peeked at, so the brace is stored here and still taken by the outer loop to bring
      // depth back to 0.
      if (const KvDbDxfFiler::Item* end = filer->peekItem(); other && end) {
        const auto* brace = std::get_if<std::u16string>(&end->value);
        if (brace && *brace == u"}") other->push_back(*end);
      }
    } else if (taken.code == 330) {
      if (const auto* id = std::get_if<KvDbObjectId>(&taken.value)) owner = *id;
    } else {
      before.push_back(std::move(taken));
    }
  }
  // The items ended inside an open group; the fields have not been touched yet.
  if (depth != 0) return Kv::eBadDxfSequence;
  owner_ = owner;
  persistentReactors_ = std::move(reactors);
  extensionDictionary_ = dictionary;
  if (kept && !before.empty()) kept->subclasses.emplace_back(-1, std::move(before));
  return Kv::eOk;
}
