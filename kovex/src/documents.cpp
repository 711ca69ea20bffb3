// Documents and editor reactors: one document per open drawing, the current
// and the active document (the working database follows the current one),
// locks, text sent to a document's command line; opening, saving, closing
// and quitting with the editor reactors' events.
#include <algorithm>
#include <memory>

#include "editor.h"
#include "entitydraw.h"
#include "internal.h"

struct KvApDocumentAccess {
  // A document keeps its database's serial rather than a pointer, so it holds no dangling pointer
  // when the database goes; database() looks the serial up at each call.
  static KvApDocument* Make(uint64_t serial) {
    auto* document = new KvApDocument();
    document->serial_ = serial;
    return document;
  }
  static uint64_t Serial(const KvApDocument* document) { return document->serial_; }
  static std::vector<KvApDocument::LockMode>& Locks(KvApDocument* document) { return document->locks_; }
};

namespace kovex {

namespace {

struct DocumentState {
  // Held by pointer so that the addresses handed out as KvApDocument* survive growth of the list.
  std::vector<std::unique_ptr<KvApDocument>> documents;
  // Drawings the host opened itself, destroyed when closed.
  std::vector<std::unique_ptr<KvDbDatabase>> owned;
  // Differs from active after setCurDocument with activate false, which moves only this one.
  KvApDocument* current = nullptr;
  KvApDocument* active = nullptr;
  // Not owned: a reactor must be removed before it is destroyed, or Notify calls through a dead
  // pointer.
  std::vector<KvEditorReactor*> reactors;
};

// Made once and never destroyed: databases may go while the process ends.
DocumentState& Documents() {
  static DocumentState* state = new DocumentState();
  return *state;
}

KvApDocument* DocumentOf(const KvDbDatabase* database) {
  if (!database) return nullptr;
  for (const auto& document : Documents().documents)
    if (KvApDocumentAccess::Serial(document.get()) == database->serial()) return document.get();
  return nullptr;
}

// Each reactor in a copy of the list that is still registered when its
// turn comes.
template <typename Call>
void Notify(Call call) {
  // The copy lets a reactor add or remove reactors while it is called. One added during an event
  // is first called at the next event.
  const std::vector<KvEditorReactor*> reactors = Documents().reactors;
  for (KvEditorReactor* reactor : reactors) {
    const auto& now = Documents().reactors;
    // Looked up in the live list before each call, so a reactor removed, and perhaps deleted, by
    // an earlier one is not touched.
    if (std::find(now.begin(), now.end(), reactor) != now.end()) call(reactor);
  }
}

// Changes the current document and the working database together; other code should go through
// here so the two do not drift apart. A null document clears both.
void MakeCurrent(KvApDocument* document, bool activate) {
  Documents().current = document;
  if (activate) Documents().active = document;
  SetWorkingDatabasePointer(document ? document->database() : nullptr);
}

KvDbDatabase* Adopt(std::unique_ptr<KvDbDatabase> database) {
  KvDbDatabase* raw = database.get();
  // Ownership is taken before the drawing becomes current, so code that runs from there on finds
  // it in the owned list.
  Documents().owned.push_back(std::move(database));
  SetWorkingDatabase(raw);
  FitView(raw);
  return raw;
}

}  // namespace

// Makes the document the first time a database is set, and finds it by serial afterwards. Null
// makes no document and clears both the current and the active one.
void SetWorkingDatabase(KvDbDatabase* database) {
  KvApDocument* document = DocumentOf(database);
  if (database && !document) {
    Documents().documents.emplace_back(KvApDocumentAccess::Make(database->serial()));
    document = Documents().documents.back().get();
  }
  MakeCurrent(document, true);
}

void NotifyCommand(void (KvEditorReactor::*event)(const std::u16string&), const std::u16string& name) {
  Notify([&](KvEditorReactor* reactor) { (reactor->*event)(name); });
}

void NotifyDatabaseToBeDestroyed(KvDbDatabase* database) {
  // Reactors are told first, while the document can still be found from its database.
  Notify([&](KvEditorReactor* reactor) { reactor->databaseToBeDestroyed(database); });
  DocumentState& state = Documents();
  KvApDocument* document = DocumentOf(database);
  if (!document) return;
  // Both pointers are cleared before the document is deleted below. They are tested separately
  // because the current and the active document may differ.
  if (state.current == document) MakeCurrent(nullptr, false);
  if (state.active == document) state.active = nullptr;
  std::erase_if(state.documents, [&](const std::unique_ptr<KvApDocument>& d) { return d.get() == document; });
}

KvDbDatabase* OpenDocument(const std::u16string& path, std::u16string* error) {
  Notify([&](KvEditorReactor* reactor) { reactor->beginDwgOpen(path); });
  auto database = std::make_unique<KvDbDatabase>(false);
  // On failure nothing has been adopted: the current document stays, the unique_ptr destroys the
  // partly read database, and dwgFileOpened and endDwgOpen are not sent.
  if (database->readDwgFile(path) != Kv::eOk) {
    // Copied out here because the database that holds the message is destroyed on return.
    if (error) *error = database->lastFileError();
    return nullptr;
  }
  // The view opens on what model space draws, whatever extents the file
  // claimed.
  database->updateExt();
  KvDbDatabase* opened = Adopt(std::move(database));
  Notify([&](KvEditorReactor* reactor) { reactor->dwgFileOpened(opened, path); });
  Notify([&](KvEditorReactor* reactor) { reactor->endDwgOpen(path, opened); });
  return opened;
}

KvDbDatabase* NewDocument() { return Adopt(std::make_unique<KvDbDatabase>(true)); }

Kv::ErrorStatus SaveDocument(KvDbDatabase* database, const std::u16string& path, KvDbSaveFormat format) {
  if (!database) return Kv::eInvalidInput;
  const Kv::ErrorStatus status = database->saveAs(path, format);
  // Sent only after a successful save; a failure is told by the status alone.
  if (status == Kv::eOk) Notify([&](KvEditorReactor* reactor) { reactor->saveComplete(database, path); });
  return status;
}

// Closes only drawings in the owned list; a database made elsewhere is left to its owner.
void CloseDocument(KvDbDatabase* database) {
  auto& owned = Documents().owned;
  const auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& d) { return d.get() == database; });
  if (it == owned.end()) return;
  // Out of the list first: its destructor's reactors may look at the list.
  std::unique_ptr<KvDbDatabase> closing = std::move(*it);
  // Takes out the slot that the move left null, so code walking the list during the destruction
  // below meets no empty entry.
  owned.erase(it);
  closing.reset();
}

bool CloseOwnedDocument(KvDbDatabase* database) {
  auto& owned = Documents().owned;
  if (std::none_of(owned.begin(), owned.end(), [&](const auto& d) { return d.get() == database; })) return false;
  // Must be read before closing, since the database is destroyed by then and the working database
  // may have changed.
  const bool wasCurrent = kvdbWorkingDatabase() == database;
  CloseDocument(database);
  // The newest remaining drawing takes over: with A, B and C opened in that order and C current,
  // closing C makes B current.
  if (wasCurrent && !owned.empty()) SetWorkingDatabase(owned.back().get());
  return true;
}

void Quit() {
  // Both events go out while the drawings are still open, so reactors can still use them; the
  // drawings are then closed from the newest to the oldest.
  Notify([](KvEditorReactor* reactor) { reactor->beginQuit(); });
  Notify([](KvEditorReactor* reactor) { reactor->quitWillStart(); });
  while (!Documents().owned.empty()) CloseDocument(Documents().owned.back().get());
}

}  // namespace kovex

// ---------------------------------------------------------------------------
// Editor reactors

KvEditorReactor::~KvEditorReactor() = default;
// The default handlers do nothing, so a reactor overrides just the events it wants.
void KvEditorReactor::dwgFileOpened(KvDbDatabase*, const std::u16string&) {}
void KvEditorReactor::databaseToBeDestroyed(KvDbDatabase*) {}
void KvEditorReactor::saveComplete(KvDbDatabase*, const std::u16string&) {}
void KvEditorReactor::commandWillStart(const std::u16string&) {}
void KvEditorReactor::commandEnded(const std::u16string&) {}
void KvEditorReactor::commandCancelled(const std::u16string&) {}
void KvEditorReactor::commandFailed(const std::u16string&) {}
void KvEditorReactor::beginDwgOpen(const std::u16string&) {}
void KvEditorReactor::endDwgOpen(const std::u16string&, KvDbDatabase*) {}
void KvEditorReactor::beginQuit() {}
void KvEditorReactor::quitWillStart() {}

// Null and repeated reactors are ignored, so each is called once per event, in the order of
// registration.
void KvEditor::addReactor(KvEditorReactor* reactor) {
  auto& reactors = kovex::Documents().reactors;
  if (reactor && std::find(reactors.begin(), reactors.end(), reactor) == reactors.end()) reactors.push_back(reactor);
}

// Removing a reactor that is not registered does nothing.
void KvEditor::removeReactor(KvEditorReactor* reactor) { std::erase(kovex::Documents().reactors, reactor); }

KvEditor* kvedEditor() {
  static KvEditor editor;
  return &editor;
}

// ---------------------------------------------------------------------------
// Documents

KvDbDatabase* KvApDocument::database() const { return kovex::DatabaseOfSerial(serial_); }

std::u16string KvApDocument::fileName() const {
  const KvDbDatabase* own = database();
  // Empty when the document's database is no longer found.
  return own ? own->fileName() : std::u16string();
}

// The latest lock counts: after kWrite and then kRead this gives kRead, and one unlock brings back
// kWrite.
KvApDocument::LockMode KvApDocument::lockMode() const { return locks_.empty() ? kNotLocked : locks_.back(); }

KvApDocument* KvApDocManager::curDocument() const { return kovex::Documents().current; }
KvApDocument* KvApDocManager::mdiActiveDocument() const { return kovex::Documents().active; }
KvApDocument* KvApDocManager::document(const KvDbDatabase* database) const { return kovex::DocumentOf(database); }
int32_t KvApDocManager::documentCount() const { return static_cast<int32_t>(kovex::Documents().documents.size()); }

Kv::ErrorStatus KvApDocManager::setCurDocument(KvApDocument* document, KvApDocument::LockMode lockMode,
                                               bool activate) {
  if (!document) return Kv::eInvalidInput;
  kovex::MakeCurrent(document, activate);
  // With kNone no lock is taken; any other lock stays until unlockDocument is called.
  return lockMode == KvApDocument::kNone ? Kv::eOk : lockDocument(document, lockMode);
}

// Locks nest without being compared with those already held, so each successful call needs its own
// unlockDocument.
Kv::ErrorStatus KvApDocManager::lockDocument(KvApDocument* document, KvApDocument::LockMode mode, const char16_t*,
                                             const char16_t*, bool) {
  if (!document || (mode != KvApDocument::kWrite && mode != KvApDocument::kRead)) return Kv::eInvalidInput;
  KvApDocumentAccess::Locks(document).push_back(mode);
  return Kv::eOk;
}

Kv::ErrorStatus KvApDocManager::unlockDocument(KvApDocument* document) {
  if (!document || KvApDocumentAccess::Locks(document).empty()) return Kv::eNotApplicable;
  KvApDocumentAccess::Locks(document).pop_back();
  return Kv::eOk;
}

// Splits the text and checks all of it before changing anything, so a refused text queues no line
// and leaves the current document as it was. Empty text queues nothing.
Kv::ErrorStatus KvApDocManager::sendStringToExecute(KvApDocument* document, const std::u16string& text, bool activate,
                                                    bool, bool) {
  if (!document) return Kv::eInvalidInput;
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    // The last line needs no newline: "A\nB" and "A\nB\n" both give A and B, while "A\n\nB" keeps
    // the empty line between them.
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    // Drops the CR of a CR LF ending, before the length is checked.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.size() > kovex::kMaxScriptLine) return Kv::eInvalidInput;
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (activate) kovex::MakeCurrent(document, true);
  // The lines join one queue shared by all documents, in the order of the text.
  for (std::u16string& line : lines) kovex::ScriptLines().pushSent(std::move(line));
  return Kv::eOk;
}

KvApDocManager* kvDocManagerPtr() {
  static KvApDocManager manager;
  return &manager;
}
