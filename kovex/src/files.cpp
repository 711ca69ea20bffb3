// Drawing files of a database (read by their contents, saved through a
// temporary file), inserting another database as a block, header values,
// and line types from line-type files.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "entitydraw.h"
#include "header.h"
#include "internal.h"
#include "kovex/host.h"
#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/text.h"

namespace kovex {

namespace {

// Drawings larger than this are refused before they are read.
constexpr int64_t kMaxDrawingBytes = int64_t{1} << 30;
// ReadWholeFile takes this as its limit, and a file of exactly 1,048,576 bytes still loads,
// because only a larger total is refused.
constexpr int64_t kMaxLineTypeFileBytes = 1 << 20;

}  // namespace

// On failure `why` holds the tail of a sentence, which readDwgFile puts after the path, and
// `bytes` may hold a part of the file. Use `bytes` only when the result is true.
bool ReadWholeFile(const std::u16string& path, int64_t limit, std::vector<uint8_t>& bytes, std::u16string& why) {
  platform::BinaryFile file = platform::BinaryFile::OpenForReading(path);
  if (!file.IsOpen()) {
    why = u"cannot be opened";
    return false;
  }
  bytes.clear();
  // Room for the whole file at once (a file that grows is still read whole).
  if (const int64_t size = file.Size(); size > 0 && size <= limit) bytes.reserve(static_cast<size_t>(size));
  uint8_t buffer[1 << 16];
  for (;;) {
    const int64_t read = file.Read(buffer, sizeof buffer);
    if (read < 0) {
      why = u"cannot be read";
      return false;
    }
    if (read == 0) break;
    // Checked before the append, so `bytes` never grows past the limit, even when the file grows
    // after its size was asked for.
    if (static_cast<int64_t>(bytes.size()) + read > limit) {
      why = u"is larger than the host reads";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  return true;
}

// The kind of variable decides where the value lands: an id for CLAYER and CELTYPE, numbers[0] for
// scalars and flags (as 1 or 0), and all three numbers for the extents. An unknown name gives back
// a default HeaderValue. SetHeaderValue reads the same slots, so the two must change together.
HeaderValue GetHeaderValue(const KvDbDatabase::Impl* impl, const HeaderVariable& variable) {
  const Header& header = impl->header;
  const KvDbDatabase* database = impl->self;
  HeaderValue value;
  const std::u16string name = variable.name;
  auto point = [&](const KvGePoint3d& p) {
    value.numbers[0] = p.x;
    value.numbers[1] = p.y;
    value.numbers[2] = p.z;
  };
  if (name == u"CLAYER") value.id = database->clayer();
  else if (name == u"CELTYPE") value.id = database->celtype();
  else if (name == u"CECOLOR") value.numbers[0] = header.cecolor.colorIndex();
  else if (name == u"CELWEIGHT") value.numbers[0] = header.celweight;
  else if (name == u"CELTSCALE") value.numbers[0] = header.celtscale;
  else if (name == u"LTSCALE") value.numbers[0] = header.ltscale;
  else if (name == u"ANGBASE") value.numbers[0] = header.angbase;
  else if (name == u"ANGDIR") value.numbers[0] = header.angdir ? 1 : 0;
  else if (name == u"TILEMODE") value.numbers[0] = header.tilemode ? 1 : 0;
  else if (name == u"ORTHOMODE") value.numbers[0] = header.orthomode ? 1 : 0;
  else if (name == u"EXTMIN") point(header.extmin);
  else if (name == u"EXTMAX") point(header.extmax);
  return value;
}

// A null id, an out-of-range number or an unknown name leaves the header as it was, and nothing is
// reported. A caller that must know whether the value was taken has to read it back.
void SetHeaderValue(KvDbDatabase::Impl* impl, const HeaderVariable& variable, const HeaderValue& value) {
  Header& header = impl->header;
  const std::u16string name = variable.name;
  const double number = value.numbers[0];
  const KvGePoint3d point{value.numbers[0], value.numbers[1], value.numbers[2]};
  if (name == u"CLAYER") {
    if (!value.id.isNull()) header.clayer = value.id;
  } else if (name == u"CELTYPE") {
    if (!value.id.isNull()) header.celtype = value.id;
  } else if (name == u"CECOLOR") {
    // The range is tested before the cast, so the number always fits an int16_t, and a NaN fails
    // both comparisons. A fraction is cut off: 7.9 is stored as 7.
    if (number >= 0 && number <= 256) header.cecolor = KvCmColor::fromIndex(static_cast<int16_t>(number));
  } else if (name == u"CELWEIGHT") {
    if (number >= -3 && number <= 211) header.celweight = static_cast<int32_t>(number);
  } else if (name == u"CELTSCALE") {
    if (number > 0) header.celtscale = number;
  } else if (name == u"LTSCALE") {
    if (number > 0) header.ltscale = number;
  } else if (name == u"ANGBASE") {
    header.angbase = number;
  } else if (name == u"ANGDIR") {
    // Any non-zero number counts as true, so 5 is read back through GetHeaderValue as 1.
    header.angdir = number != 0;
  } else if (name == u"TILEMODE") {
    header.tilemode = number != 0;
  } else if (name == u"ORTHOMODE") {
    header.orthomode = number != 0;
  } else if (name == u"EXTMIN") {
    header.extmin = point;
  } else if (name == u"EXTMAX") {
    header.extmax = point;
  }
}

}  // namespace kovex

// The format is chosen from the first bytes of the file, so the extension plays no part. The
// database must hold no objects yet. The file name and the saved mark are set only after a reader
// succeeds, and each failure leaves a message in lastError.
Kv::ErrorStatus KvDbDatabase::readDwgFile(const std::u16string& path) {
  impl_->lastError.clear();
  if (!impl_->objects.empty()) {
    impl_->lastError = path + u": the database is not empty";
    return Kv::eInvalidInput;
  }
  // A KVXD file is read whole; a DXF file a group at a time, as a drawing
  // takes more than its file already.
  std::vector<uint8_t> head(16);
  {
    platform::BinaryFile file = platform::BinaryFile::OpenForReading(path);
    if (!file.IsOpen()) {
      impl_->lastError = path + u": cannot be opened";
      return Kv::eFileAccessError;
    }
    if (file.Size() > kovex::kMaxDrawingBytes) {
      impl_->lastError = path + u": is larger than the host reads";
      return Kv::eFileAccessError;
    }
    size_t held = 0;
    // `read` starts at 1 only to enter the loop. A read may return fewer bytes than asked, so they
    // add up: 10 bytes and then 6 fill the head, while 0 means the file has ended.
    for (int64_t read = 1; read > 0 && held < head.size(); held += static_cast<size_t>(read)) {
      read = file.Read(head.data() + held, static_cast<int64_t>(head.size() - held));
      if (read < 0) {
        impl_->lastError = path + u": cannot be read";
        return Kv::eFileAccessError;
      }
    }
    // A file shorter than 16 bytes leaves a shorter head, so IsKvxd sees only bytes that were read
    // and not the zeros the vector was made with.
    head.resize(held);
  }
  kovex::FileResult result;
  if (kovex::IsKvxd(head)) {
    std::vector<uint8_t> bytes;
    std::u16string why;
    if (!kovex::ReadWholeFile(path, kovex::kMaxDrawingBytes, bytes, why)) {
      impl_->lastError = path + u": " + why;
      return Kv::eFileAccessError;
    }
    result = kovex::ReadKvxd(this, bytes, path);
  } else {
    // Whatever is not recognised as KVXD arrives here, so it is the DXF reader that meets files of
    // an unknown kind.
    result = kovex::ReadDxfFile(this, path, kovex::kMaxDrawingBytes);
  }
  if (result.status != Kv::eOk) {
    impl_->lastError = result.message;
    return result.status;
  }
  impl_->fileName = path;
  // Taken after the reader has finished, so changes counted during reading are not left over as
  // unsaved ones.
  impl_->savedChanges = impl_->changes;
  return Kv::eOk;
}

// The drawing is built in memory, written to a temporary file, synced and closed, and only then
// put in place of the old one. The file name, the saved mark and the objects' new flags change
// after that last step, so a failed save leaves them alone.
Kv::ErrorStatus KvDbDatabase::saveAs(const std::u16string& path, KvDbSaveFormat format) {
  impl_->lastError.clear();
  // The file says how far the drawing reaches.
  updateExt();
  // The file's bytes as the writer made them (a DXF drawing is not copied).
  std::vector<uint8_t> binary;
  std::string text;
  if (format == KvDbSaveFormat::kKvxd) binary = kovex::WriteKvxd(this);
  else text = kovex::WriteDxf(this);
  // Points into `binary` or `text`, whichever the format filled, so neither may be changed or go
  // out of scope before the write is done.
  const void* bytes = format == KvDbSaveFormat::kKvxd ? static_cast<const void*>(binary.data()) : text.data();
  const size_t size = format == KvDbSaveFormat::kKvxd ? binary.size() : text.size();
  // The old file stays until the new one is complete.
  const std::u16string temporary = platform::CreateTemporaryFileBeside(path);
  if (temporary.empty()) {
    impl_->lastError = path + u": no file can be made in its folder";
    return Kv::eFileAccessError;
  }
  platform::BinaryFile file = platform::BinaryFile::CreateForWriting(temporary);
  // On the disk before it replaces the old file.
  const bool written = file.IsOpen() && file.Write(bytes, static_cast<int64_t>(size)) && file.Sync() &&
                       file.Close();
  // The chain stops at its first failure, and a file that was not completely written never reaches
  // ReplaceFile.
  if (!written || !platform::ReplaceFile(temporary, path)) {
    // The chain may have stopped before its own Close. The file is closed here first because
    // Windows does not normally delete a file that is still open.
    file.Close();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, so the caller still gets the
    // message about the save itself.
    std::filesystem::remove(platform::NativePath(temporary), ignored);
    impl_->lastError = path + (written ? u": the file cannot be replaced" : u": the file cannot be written");
    return Kv::eFileAccessError;
  }
  impl_->fileName = path;
  impl_->savedChanges = impl_->changes;
  for (auto& [handle, object] : impl_->objects) kovex::ObjectState::setNew(object.get(), false);
  return Kv::eOk;
}

// ---------------------------------------------------------------------------
// Inserting a database as a block

namespace {

// Source handles to the target's ids: copied objects and records matched by
// name.
class CopyTranslator : public KvDbIdTranslator {
 public:
  // A handle with no entry becomes a null id, so a copied object never keeps a source handle that
  // could mean something else in the target.
  KvDbObjectId idOfHandle(uint64_t handle) const override {
    auto it = map.find(handle);
    return it == map.end() ? KvDbObjectId{} : it->second;
  }
  uint64_t handleOfId(const KvDbObjectId& id) const override { return id.handle; }
  // Filled by insert() as it goes. CopyData looks handles up at the moment it runs, so an entry
  // must be here before any data that refers to it is copied.
  std::map<uint64_t, KvDbObjectId> map;
};

// Copies an object's data from one database into an object of another.
Kv::ErrorStatus CopyData(const KvDbObject* from, KvDbObject* to, KvDbDatabase* source, KvDbDatabase* target,
                         const CopyTranslator& translator) {
  // One filer records the source object's fields on a tape, and a second filer, bound to the
  // target database, plays them back into `to`. The translator is set before the playback, since
  // that is when handles turn into ids. If the recording fails, `to` is not touched.
  KvDbDwgFiler out(source, KvDbFilerType::kCopyFiler);
  if (const Kv::ErrorStatus status = from->dwgOutFields(&out); status != Kv::eOk) return status;
  KvDbDwgFiler in(target, KvDbFilerType::kCopyFiler);
  in.setIdTranslator(&translator);
  in.setTape(out.takeTape());
  return to->dwgInFields(&in);
}

}  // namespace

// The source's model space becomes a block called `name` in this database. Records are matched or
// copied first, then the empty block is added, then the entities are created, and their data is
// filled in last. Each step supplies ids that the next one needs.
Kv::ErrorStatus KvDbDatabase::insert(KvDbObjectId& blockId, const std::u16string& name, KvDbDatabase* source) {
  blockId = KvDbObjectId{};
  if (!source || source == this || name.empty()) return Kv::eInvalidInput;
  KvDbDatabase::Impl* from = source->impl();
  auto* blocks = impl_->get<KvDbBlockTable>(impl_->blockTable);
  const auto* model = from->get<KvDbBlockTableRecord>(from->modelSpace);
  if (!blocks || !model) return Kv::eInvalidInput;
  if (blocks->has(name)) return Kv::eDuplicateKey;

  CopyTranslator translator;
  // Records by name: line types first (layers name them), then text styles,
  // then layers; those the target lacks are copied.
  const std::pair<KvDbObjectId KvDbDatabase::Impl::*, bool> tables[] = {
      {&KvDbDatabase::Impl::linetypeTable, true}, {&KvDbDatabase::Impl::textStyleTable, true},
      {&KvDbDatabase::Impl::layerTable, true}, {&KvDbDatabase::Impl::blockTable, false}};
  // The pointer to member picks the same table in both databases. Blocks are matched by name but
  // not copied, so a reference to a block the target lacks translates to a null id.
  for (const auto& [slot, copyMissing] : tables) {
    const auto* sourceTable = from->get<KvDbSymbolTable>(from->*slot);
    auto* targetTable = impl_->get<KvDbSymbolTable>((*impl_).*slot);
    if (!sourceTable || !targetTable) continue;
    for (const KvDbObjectId& recordId : sourceTable->recordIds()) {
      const auto* record = from->get<KvDbSymbolTableRecord>(recordId);
      if (!record) continue;
      KvDbObjectId existing;
      // The target's record wins when both have the name. If both hold a layer WALLS with
      // different colours, the inserted entities follow the target's.
      if (targetTable->getAt(record->getName(), existing) == Kv::eOk) {
        translator.map[recordId.handle] = existing;
        continue;
      }
      if (!copyMissing) continue;
      auto* copy = KvDbSymbolTableRecord::cast(record->isA()->create());
      if (!copy) continue;
      KvDbObjectId id;
      kovex::ObjectState::forceWrite(targetTable, true);
      kovex::Symbols::setNameDirect(copy, record->getName());
      const Kv::ErrorStatus added = targetTable->add(id, copy);
      kovex::ObjectState::forceWrite(targetTable, false);
      // A record that was not added still belongs to this function and is deleted. Once added it
      // is only closed.
      if (added != Kv::eOk) {
        delete copy;
        continue;
      }
      // Mapped before CopyData runs, so that data referring to the record itself translates too.
      translator.map[recordId.handle] = id;
      CopyData(record, copy, source, this, translator);
      // Set after the data is copied, so the owner is the target's table whatever the copied
      // fields brought along.
      kovex::ObjectState::setOwner(copy, targetTable->objectId());
      copy->close();
    }
  }

  auto* block = new KvDbBlockTableRecord();
  kovex::Symbols::setNameDirect(block, name);
  kovex::RecordChange(blocks, false);
  kovex::ObjectState::forceWrite(blocks, true);
  const Kv::ErrorStatus added = blocks->add(blockId, block);
  kovex::ObjectState::forceWrite(blocks, false);
  if (added != Kv::eOk) {
    delete block;
    return added;
  }
  block->setOrigin(model->origin());

  // The entities with what they own (vertices and their end marker), each
  // given a new handle before any data is copied, so that references among
  // them translate.
  std::vector<std::pair<const KvDbObject*, KvDbObject*>> copies;
  std::vector<KvDbObjectId> topLevel;
  // Creates an empty object of the original's class, gives it a handle here and notes the pair for
  // the second pass. It returns null when the original is not found or its class creates no
  // database object.
  auto make = [&](const KvDbObjectId& id) -> KvDbObject* {
    const KvDbObject* original = from->find(id);
    auto* copy = original ? KvDbObject::cast(original->isA()->create()) : nullptr;
    if (!copy) return nullptr;
    KvDbObjectId made;
    addKvDbObject(made, copy);
    translator.map[id.handle] = made;
    copies.emplace_back(original, copy);
    return copy;
  };
  for (const KvDbObjectId& id : model->entityIds()) {
    if (!make(id)) continue;
    // Only the entities listed by the model space go in here, in their order. A polyline with
    // three vertices and an end marker gives five entries in `copies` but one in `topLevel`.
    topLevel.push_back(translator.map[id.handle]);
    if (const auto* polyline = KvDbVertexPolyline::cast(from->find(id))) {
      for (const KvDbObjectId& vertex : polyline->vertexIds()) make(vertex);
      if (!polyline->sequenceEndId().isNull()) make(polyline->sequenceEndId());
    }
  }
  for (auto& [original, copy] : copies) {
    CopyData(original, copy, source, this, translator);
    // An object owned by a vertex polyline in the source keeps the owner that CopyData left it.
    // The others now belong to the new block.
    if (KvDbVertexPolyline::cast(from->find(original->ownerId())) == nullptr)
      kovex::ObjectState::setOwner(copy, blockId);
    copy->close();
  }
  kovex::Symbols::entities(block) = topLevel;
  block->close();
  return Kv::eOk;
}

// ---------------------------------------------------------------------------
// Line-type files

Kv::ErrorStatus KvDbDatabase::loadLineTypeFile(const std::u16string& lineTypeName, const std::u16string& fileName) {
  auto* table = impl_->get<KvDbLinetypeTable>(impl_->linetypeTable);
  if (!table || lineTypeName.empty()) return Kv::eInvalidInput;
  if (table->has(lineTypeName)) return Kv::eDuplicateKey;
  // A bare file name is the host's own file beside its program.
  std::u16string path = fileName;
  // "lines.lin" is looked for in the program's folder, while "./lines.lin" contains a separator
  // and is used as given.
  if (fileName.find_first_of(u"\\/") == std::u16string::npos) {
    const std::u16string program = platform::HostExecutablePath();
    const size_t cut = program.find_last_of(u"\\/");
    // The separator is kept: for "C:\host\app.exe" `cut` is 7, and the first 8 characters are
    // "C:\host\".
    path = (cut == std::u16string::npos ? std::u16string() : program.substr(0, cut + 1)) + fileName;
  }
  std::vector<uint8_t> bytes;
  std::u16string why;
  if (!kovex::ReadWholeFile(path, kovex::kMaxLineTypeFileBytes, bytes, why)) return Kv::eFileAccessError;
  // "*NAME,description" then "A,dash,gap,..." (dashes positive, gaps
  // negative, 0 a dot); at most 12 elements.
  const std::u16string text = platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::u16string wanted = platform::AsciiUpper(lineTypeName);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(at, end - at);
    // The last line may end without a line feed.
    at = std::min(end + 1, text.size());
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.empty() || line[0] != u'*') continue;
    const size_t comma = line.find(u',');
    // In "*DASHED,text" the comma is at 7, so the 6 characters from index 1 are the name. Without
    // a comma the rest of the line is the name and the description stays empty.
    const std::u16string name = line.substr(1, comma == std::u16string::npos ? std::u16string::npos : comma - 1);
    // The first matching name decides, since each path below this line returns. Case is ignored
    // for ASCII letters only.
    if (platform::AsciiUpper(name) != wanted) continue;
    const std::u16string description = comma == std::u16string::npos ? std::u16string() : line.substr(comma + 1);
    // `at` already stands at the line after the name, and that line must be the pattern. A blank
    // or comment line between them gives eBadFileFormat.
    end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    std::u16string pattern = text.substr(at, end - at);  // empty after a last name line
    if (!pattern.empty() && pattern.back() == u'\r') pattern.pop_back();
    if (pattern.size() < 2 || (pattern[0] != u'A' && pattern[0] != u'a') || pattern[1] != u',') return Kv::eBadFileFormat;
    std::vector<double> dashes;
    const std::string numbers = platform::Utf16ToUtf8(pattern.substr(2));
    size_t from = 0;
    // With `<=` an empty last piece is still looked at, so "A," and "A,0.5," are refused. For
    // "0.5,-0.25" (9 characters) `from` goes 0, 4, 10 and the loop ends with two dashes.
    while (from <= numbers.size()) {
      size_t to = numbers.find(',', from);
      if (to == std::string::npos) to = numbers.size();
      std::string_view piece(numbers.data() + from, to - from);
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
      double dash = 0;
      auto [stop, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), dash);
      // The number must use up the whole piece, which refuses "0.5x". The count is tested before
      // the push, so a thirteenth element fails.
      if (ec != std::errc() || stop != piece.data() + piece.size() || dashes.size() >= 12) return Kv::eBadFileFormat;
      dashes.push_back(dash);
      from = to + 1;
    }
    // Nothing is created until the whole pattern has parsed, so a malformed one leaves the table
    // unchanged. The record takes the name as the file spells it, not as the caller did.
    auto* record = new KvDbLinetypeTableRecord();
    kovex::Symbols::setNameDirect(record, name);
    record->setComments(description);
    record->setDashes(dashes);
    KvDbObjectId id;
    kovex::RecordChange(table, false);
    kovex::ObjectState::forceWrite(table, true);
    const Kv::ErrorStatus added = table->add(id, record);
    kovex::ObjectState::forceWrite(table, false);
    if (added != Kv::eOk) {
      delete record;
      return added;
    }
    record->close();
    return Kv::eOk;
  }
  // Reached only when no name line matched. A match with a bad pattern has already returned
  // eBadFileFormat.
  return Kv::eKeyNotFound;
}
