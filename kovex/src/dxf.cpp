// ASCII DXF drawing files (AC1015): the writer and the reader, side by side.
//
// Sections HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS. Texts
// outside ASCII are written as \U+XXXX; reals in the shortest text that
// reads back to the same double; lines end CR LF. Reading takes CR LF or
// LF, code page ANSI_1252 before AC1021 and UTF-8 from it on, a group at a
// time (the file is never held whole). Everything read from the file is
// bounded; a bad file fails with its line number and leaves the database
// empty.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "editor.h"
#include "header.h"
#include "internal.h"
#include "kovex/kved.h"
#include "platform/binaryfile.h"
#include "platform/text.h"

namespace kovex {

namespace {

using Item = KvDbDxfFiler::Item;

constexpr size_t kMaxLine = 1 << 20;
constexpr int32_t kProxyChunk = 127;

// ---------------------------------------------------------------------------
// Values as text

void AppendCode(std::string& out, int32_t code) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
  const size_t width = static_cast<size_t>(end - digits);
  if (width < 3) out.append(3 - width, ' ');
  out.append(digits, end);
  out += "\r\n";
}

void AppendText(std::string& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool escapedBackslash = c == u'\\' && i + 2 < text.size() && text[i + 1] == u'U' && text[i + 2] == u'+';
    if (c >= 0x20 && c < 0x7F && !escapedBackslash) {
      out += static_cast<char>(c);
      continue;
    }
    static const char digits[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int32_t shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 15];
  }
}

void AppendHex(std::string& out, uint64_t value) { out += platform::Utf16ToUtf8(HexHandle(value)); }

void AppendReal(std::string& out, double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

template <typename T>
void AppendInteger(std::string& out, T value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

class Writer {
 public:
  explicit Writer(const KvDbDatabase* database) : database_(database), impl_(database->impl()) {}

  std::string Run() {
    // Room for the whole file at once (some 350 bytes an object in a site
    // drawing): growing a file of tens of megabytes by doubling copies it
    // over and over. Room not written to takes no memory.
    out_.reserve(std::max<size_t>(size_t{1} << 20, impl_->objects.size() * 512));
    graphics_ = HostInt(u"PROXYGRAPHICS", 1) != 0;
    Header();
    Classes();
    Tables();
    Blocks();
    Entities();
    Objects();
    for (const auto& [name, items] : impl_->keptSections) {
      Group(0, u"SECTION");
      Group(2, name);
      for (const Item& item : items) Value(item);
      Group(0, u"ENDSEC");
    }
    Group(0, u"EOF");
    return std::move(out_);
  }

 private:
  void Group(int32_t code, std::u16string_view text) {
    AppendCode(out_, code);
    AppendText(out_, text);
    out_ += "\r\n";
  }

  void Value(const Item& item) {
    AppendCode(out_, item.code);
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::u16string>) {
            AppendText(out_, value);
          } else if constexpr (std::is_same_v<T, double>) {
            AppendReal(out_, value);
          } else if constexpr (std::is_same_v<T, KvDbHandle>) {
            AppendHex(out_, value.value);
          } else if constexpr (std::is_same_v<T, KvDbObjectId>) {
            // A reference to an object the file does not hold is null.
            const KvDbObject* object = impl_->find(value);
            AppendHex(out_, object && !object->isErased() ? value.handle : 0);
          } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
            static const char digits[] = "0123456789ABCDEF";
            for (uint8_t byte : value) {
              out_ += digits[byte >> 4];
              out_ += digits[byte & 15];
            }
          } else if constexpr (std::is_same_v<T, uint8_t>) {
            AppendInteger(out_, static_cast<int32_t>(value));
          } else {
            AppendInteger(out_, value);
          }
        },
        item.value);
    out_ += "\r\n";
  }

  void Header() {
    Group(0, u"SECTION");
    Group(2, u"HEADER");
    Group(9, u"$ACADVER");
    Group(1, u"AC1015");
    Group(9, u"$DWGCODEPAGE");
    Group(3, u"ANSI_1252");
    for (const HeaderVariable& variable : kHeaderVariables) {
      Group(9, std::u16string(u"$") + variable.name);
      const HeaderValue value = GetHeaderValue(impl_, variable);
      switch (variable.kind) {
        case HeaderKind::kLayer:
        case HeaderKind::kLinetype: {
          const auto* record = impl_->get<KvDbSymbolTableRecord>(value.id);
          Group(variable.code, record ? record->getName() : std::u16string(variable.kind == HeaderKind::kLayer ? u"0" : u"ByLayer"));
          break;
        }
        case HeaderKind::kPoint:
          for (int32_t i = 0; i < 3; ++i) Value({static_cast<int16_t>(variable.code + 10 * i), value.numbers[i]});
          break;
        case HeaderKind::kReal:
          Value({variable.code, value.numbers[0]});
          break;
        default:
          Value({variable.code, static_cast<int16_t>(value.numbers[0])});
          break;
      }
    }
    // What the host does not model, as the file that was read held it.
    for (const auto& [name, items] : impl_->keptHeader) {
      Group(9, u"$" + name);
      for (const Item& item : items) Value(item);
    }
    Group(9, u"$HANDSEED");
    Value({5, database_->handseed()});
    Group(0, u"ENDSEC");
  }

  void Classes() {
    Group(0, u"SECTION");
    Group(2, u"CLASSES");
    for (const FileClass& info : Listed()) {
      Group(0, u"CLASS");
      Group(1, info.dxfName);
      Group(2, info.className);
      Group(3, info.appName);
      Value({90, info.proxyFlags});
      Value({280, static_cast<int16_t>(info.wasProxy)});
      Value({281, static_cast<int16_t>(info.isEntity ? 1 : 0)});
    }
    Group(0, u"ENDSEC");
  }

 public:
  // The classes of the drawing's objects that a reader must be told of:
  // modules' classes and those of proxies, by class name.
  std::vector<ClassEntry> FileClasses() {
    if (classesMade_) return classes_;
    std::map<std::u16string, ClassEntry> byName;
    for (const auto& [handle, object] : impl_->objects) {
      if (object->isErased()) continue;
      const KvRxClass* descriptor = object->isA();
      const KvDbProxyData* proxy = nullptr;
      if (const auto* entity = KvDbProxyEntity::cast(object.get())) proxy = &entity->proxyData();
      if (const auto* other = KvDbProxyObject::cast(object.get())) proxy = &other->proxyData();
      if (proxy) {
        if (proxy->className.empty()) continue;
        ClassEntry entry;
        entry.info = FileClass{proxy->className, proxy->dxfName, proxy->appName, proxy->proxyFlags, proxy->isEntity,
                               proxy->wasProxy};
        byName.emplace(proxy->className, entry);
      } else if (descriptor && descriptor->isCustom()) {
        ClassEntry entry;
        entry.descriptor = descriptor;
        entry.info = FileClass{descriptor->name(), descriptor->dxfName(), descriptor->appName(),
                               descriptor->proxyFlags(), KvDbEntity::cast(object.get()) != nullptr, 0};
        byName.emplace(descriptor->name(), entry);
      }
    }
    for (auto& [name, entry] : byName) classes_.push_back(entry);
    classesMade_ = true;
    return classes_;
  }

 private:
  // The classes the CLASSES section lists: those the file that was read
  // listed, then those of the objects it did not list. A module's class this
  // host knows is listed only while an object of it is left: once its last
  // object went (the module took itself out of the drawing), the section no
  // longer names it. Classes of other programs stay as the file listed them.
  const std::vector<FileClass>& Listed() {
    if (listedMade_) return listed_;
    const std::vector<ClassEntry>& live = FileClasses();
    for (const FileClass& listed : impl_->fileClasses) {
      const KvRxClass* known = kvrxClassDictionaryFind(listed.className);
      const bool used = std::any_of(live.begin(), live.end(), [&](const ClassEntry& entry) {
        return entry.info.className == listed.className;
      });
      if (known && known->isCustom() && !used) continue;
      listed_.push_back(listed);
    }
    for (const ClassEntry& entry : live) {
      const bool known = std::any_of(listed_.begin(), listed_.end(), [&](const FileClass& c) {
        return c.className == entry.info.className;
      });
      if (!known) listed_.push_back(entry.info);
    }
    listedMade_ = true;
    return listed_;
  }

  // A proxy's class by its place in the CLASSES section as written.
  int32_t ClassNumber(const std::u16string& className) {
    const std::vector<FileClass>& classes = Listed();
    for (size_t i = 0; i < classes.size(); ++i)
      if (classes[i].className == className) return 500 + static_cast<int32_t>(i);
    return 499;
  }

  // The object's items as its filer gives them (with what a file held of it
  // beyond its class's data, and an entity of a module's class with its
  // graphics for readers without the module).
  std::vector<Item> ItemsOf(const KvDbObject* object) {
    KvDbDxfFiler filer(const_cast<KvDbDatabase*>(database_), KvDbFilerType::kFileFiler);
    filer.setKeptGroups(const_cast<KvDbKeptGroups*>(object->keptGroups()));
    std::vector<uint8_t> graphics;
    const KvRxClass* descriptor = object->isA();
    if (graphics_ && descriptor && descriptor->isCustom()) {
      if (const auto* entity = KvDbEntity::cast(object)) {
        graphics = ProxyGraphicsOf(*entity, layerIndex_, linetypeIndex_);
        filer.setProxyGraphics(&graphics);
      }
    }
    filer.reserveItems(32);
    object->dxfOutFields(&filer);
    return filer.takeItems();
  }

  // The extended data a file gave the object, last in its record.
  void ExtendedData(const KvDbObject* object) {
    if (const KvDbKeptGroups* kept = object->keptGroups())
      for (const Item& item : kept->extendedData) Value(item);
  }

  void Object(const KvDbObject* object, std::u16string_view type, bool dimensionStyle = false) {
    Group(0, type);
    bool first = true;
    for (Item& item : ItemsOf(object)) {
      // A dimension style's handle is group 105 (its group 5 is a block name).
      if (dimensionStyle && first && item.code == 5 && std::holds_alternative<KvDbHandle>(item.value)) item.code = 105;
      first = false;
      Value(item);
    }
    ExtendedData(object);
  }

  // A proxy that holds a DWG tape files it as a proxy entity or object.
  void TapeProxy(const KvDbObject* object, const KvDbProxyData& data) {
    Group(0, data.isEntity ? u"ACAD_PROXY_ENTITY" : u"ACAD_PROXY_OBJECT");
    KvDbDxfFiler filer(const_cast<KvDbDatabase*>(database_), KvDbFilerType::kFileFiler);
    object->KvDbObject::dxfOutFields(&filer);
    for (const Item& item : filer.items()) Value(item);
    if (data.isEntity) {
      Group(100, u"AcDbEntity");
      const auto* entity = KvDbEntity::cast(object);
      Group(8, entity && !entity->layer().empty() ? entity->layer() : u"0");
    }
    Group(100, data.isEntity ? u"AcDbProxyEntity" : u"AcDbProxyObject");
    Value({90, data.isEntity ? 498 : 499});
    Value({91, ClassNumber(data.className)});
    Value({95, 0});
    Value({70, static_cast<int16_t>(0)});
    Value({93, static_cast<int32_t>(std::min<size_t>(data.tape.size(), INT32_MAX / 8) * 8)});
    for (size_t at = 0; at < data.tape.size(); at += kProxyChunk) {
      const size_t end = std::min(data.tape.size(), at + kProxyChunk);
      Value({310, std::vector<uint8_t>(data.tape.begin() + static_cast<ptrdiff_t>(at),
                                       data.tape.begin() + static_cast<ptrdiff_t>(end))});
    }
    Value({94, 0});
  }

  // The DXF type of an object; empty for a proxy holding a tape.
  std::u16string TypeOf(const KvDbObject* object) {
    if (const auto* entity = KvDbProxyEntity::cast(object)) return entity->proxyData().fromDxf ? entity->proxyData().dxfName : u"";
    if (const auto* other = KvDbProxyObject::cast(object)) return other->proxyData().fromDxf ? other->proxyData().dxfName : u"";
    return DxfNameOf(object->isA());
  }

  void AnyObject(const KvDbObject* object, bool dimensionStyle = false) {
    const std::u16string type = TypeOf(object);
    if (type.empty()) {
      if (const auto* entity = KvDbProxyEntity::cast(object)) return TapeProxy(object, entity->proxyData());
      if (const auto* other = KvDbProxyObject::cast(object)) return TapeProxy(object, other->proxyData());
      return;
    }
    Object(object, type, dimensionStyle);
  }

  // An entity and what follows it: a polyline's vertices, a reference's
  // attributes, or what followed a kept entity, then their end marker.
  void Entity(const KvDbObjectId& id) {
    const KvDbObject* object = impl_->find(id);
    if (!object || object->isErased()) return;
    AnyObject(object);
    std::vector<KvDbObjectId> followers;
    KvDbObjectId end;
    if (const auto* polyline = KvDbVertexPolyline::cast(object)) {
      followers = polyline->vertexIds();
      end = polyline->sequenceEndId();
    } else if (const auto* reference = KvDbBlockReference::cast(object)) {
      followers = reference->attributeIds();
      if (!followers.empty()) end = reference->sequenceEndId();
    } else if (const auto* proxy = KvDbProxyEntity::cast(object)) {
      followers = proxy->proxyData().followers;
    }
    for (const KvDbObjectId& followerId : followers)
      if (const KvDbObject* follower = impl_->find(followerId); follower && !follower->isErased()) AnyObject(follower);
    if (const KvDbObject* marker = impl_->find(end)) AnyObject(marker);
  }

  void Tables() {
    Group(0, u"SECTION");
    Group(2, u"TABLES");
    std::vector<KvDbObjectId> tables = {impl_->viewportTable, impl_->linetypeTable, impl_->layerTable,
                                        impl_->textStyleTable, impl_->viewTable, impl_->ucsTable,
                                        impl_->regAppTable, impl_->dimStyleTable, impl_->blockTable};
    tables.insert(tables.end(), impl_->otherTables.begin(), impl_->otherTables.end());
    for (const KvDbObjectId& tableId : tables) {
      const auto* table = impl_->get<KvDbSymbolTable>(tableId);
      if (!table || table->isErased()) continue;
      const std::u16string name = table->dxfTableName();
      Group(0, u"TABLE");
      Group(2, name);
      for (const Item& item : ItemsOf(table)) Value(item);
      ExtendedData(table);
      for (const KvDbObjectId& recordId : table->recordIds())
        if (const KvDbObject* record = impl_->find(recordId)) AnyObject(record, name == u"DIMSTYLE");
      Group(0, u"ENDTAB");
    }
    Group(0, u"ENDSEC");
  }

  // The index of each layer and line type in its table as written, which
  // proxy graphics name them by.
  void IndexTables() {
    for (auto [tableId, index] : {std::pair{impl_->layerTable, &layerIndex_}, std::pair{impl_->linetypeTable, &linetypeIndex_}}) {
      const auto* table = impl_->get<KvDbSymbolTable>(tableId);
      if (!table) continue;
      uint32_t at = 0;
      for (const KvDbObjectId& id : table->recordIds()) (*index)[id] = at++;
    }
  }

  void Blocks() {
    IndexTables();
    Group(0, u"SECTION");
    Group(2, u"BLOCKS");
    const auto* blocks = impl_->get<KvDbSymbolTable>(impl_->blockTable);
    for (const KvDbObjectId& blockId : blocks ? blocks->recordIds() : std::vector<KvDbObjectId>{}) {
      const auto* block = impl_->get<KvDbBlockTableRecord>(blockId);
      if (!block) continue;
      const KvDbObject* begin = impl_->find(block->blockBeginId());
      const KvDbObject* end = impl_->find(block->blockEndId());
      if (!begin || !end) continue;
      Group(0, u"BLOCK");
      for (const Item& item : ItemsOf(begin)) Value(item);
      Group(100, u"AcDbBlockBegin");
      Group(2, block->getName());
      Value({70, block->blockFlags()});
      const KvGePoint3d origin = block->origin();
      Value({10, origin.x});
      Value({20, origin.y});
      Value({30, origin.z});
      Group(3, block->getName());
      Group(1, block->pathName());
      ExtendedData(begin);
      // Model space and the active paper space list their entities in the
      // ENTITIES section.
      if (blockId != impl_->modelSpace && blockId != impl_->paperSpace)
        for (const KvDbObjectId& id : block->entityIds()) Entity(id);
      Group(0, u"ENDBLK");
      for (const Item& item : ItemsOf(end)) Value(item);
      Group(100, u"AcDbBlockEnd");
      ExtendedData(end);
    }
    Group(0, u"ENDSEC");
  }

  void Entities() {
    Group(0, u"SECTION");
    Group(2, u"ENTITIES");
    for (const KvDbObjectId& space : {impl_->modelSpace, impl_->paperSpace})
      if (const auto* block = impl_->get<KvDbBlockTableRecord>(space))
        for (const KvDbObjectId& id : block->entityIds()) Entity(id);
    Group(0, u"ENDSEC");
  }

  // Objects that are neither entities nor tables and their records.
  bool IsPlainObject(const KvDbObject* object) const {
    if (!object || object->isErased()) return false;
    if (KvDbEntity::cast(object) || KvDbSymbolTable::cast(object) || KvDbSymbolTableRecord::cast(object)) return false;
    // A record of another program's table.
    if (const auto* proxy = KvDbProxyObject::cast(object); proxy && KvDbSymbolTable::cast(impl_->find(proxy->ownerId())))
      return false;
    return true;
  }

  void Objects() {
    Group(0, u"SECTION");
    Group(2, u"OBJECTS");
    std::unordered_set<uint64_t> written;
    auto write = [&](uint64_t handle) {
      const KvDbObject* object = impl_->find(handle);
      if (!IsPlainObject(object) || !written.insert(handle).second) return;
      AnyObject(object);
    };
    // The named objects first, then the objects in the order the file that
    // was read held them, then the others by handle.
    write(impl_->namedObjects.handle);
    for (const uint64_t handle : impl_->objectOrder) write(handle);
    for (const KvDbObjectId& id : database_->objectIds()) write(id.handle);
    Group(0, u"ENDSEC");
  }

  const KvDbDatabase* database_;
  const KvDbDatabase::Impl* impl_;
  std::string out_;
  std::vector<ClassEntry> classes_;
  bool classesMade_ = false;
  std::vector<FileClass> listed_;
  bool listedMade_ = false;
  bool graphics_ = true;
  std::map<KvDbObjectId, uint32_t> layerIndex_, linetypeIndex_;
};

// ---------------------------------------------------------------------------
// Reading

// The cp1252 characters of bytes 0x80-0x9F.
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A group of the record being read: its code, its value's place in the
// record's text, its value's line and its place among the file's groups.
struct RawGroup {
  size_t offset;
  uint32_t length;
  uint32_t line;
  uint32_t index;
  int16_t code;
};

struct ReadError {
  uint32_t line;
  std::u16string why;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The entity's common subclass marker, in either spelling (see
// KvDbDxfFiler::atSubclassData).
bool IsEntityMarker(std::string_view raw) {
  raw = Trim(raw);
  return raw == "AcDbEntity" || raw == "KvDbEntity";
}

bool ParseHex(std::string_view text, uint64_t* value) {
  text = Trim(text);
  if (text.empty() || text.size() > 16) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

bool SameAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The file could not be read (rather than read and found bad).
struct AccessError {
  std::u16string why;
};

// Where a DXF file's bytes come from, in blocks, from the first byte again
// for each pass over them.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Starts again from the first byte; false when that cannot be done.
  virtual bool Restart() = 0;
  // Up to `n` bytes: the count, 0 at the end, -1 on an error.
  virtual int64_t Read(char* buffer, size_t n) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Restart() override {
    at_ = 0;
    return true;
  }
  int64_t Read(char* buffer, size_t n) override {
    const size_t count = std::min(n, bytes_.size() - at_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<int64_t>(count);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// A file opened anew for each pass.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::u16string path) : path_(std::move(path)) {}
  bool Restart() override {
    file_ = platform::BinaryFile::OpenForReading(path_);
    return file_.IsOpen();
  }
  int64_t Read(char* buffer, size_t n) override { return file_.Read(buffer, static_cast<int64_t>(n)); }

 private:
  std::u16string path_;
  platform::BinaryFile file_;
};

// The lines of a file, read through a buffer that holds a block of the file
// and at most one whole line: a line longer than the reader takes fails as
// soon as it is seen to be, and the file is never held whole.
class LineReader {
 public:
  LineReader(ByteSource& source, int64_t limit) : source_(source), limit_(limit) {}

  void Restart() {
    if (!source_.Restart()) throw AccessError{u"cannot be opened"};
    begin_ = end_ = 0;
    bytes_ = 0;
    line_ = 0;
    ended_ = false;
    // A UTF-8 byte-order mark is passed over.
    while (end_ < 3 && Refill()) {
    }
    if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
  }

  // The next line, without its LF or CR LF, valid until the next call;
  // false at the end of the file.
  bool Next(std::string_view& out) {
    size_t searched = begin_;
    const char* newline = nullptr;
    for (;;) {
      if (searched < end_)
        newline = static_cast<const char*>(std::memchr(buffer_.data() + searched, '\n', end_ - searched));
      if (newline) break;
      // A line that cannot end within the longest a line may be (its CR
      // besides) is refused without reading the rest of it.
      if (end_ - begin_ > kMaxLine + 1) Counted(kMaxLine + 1);
      const size_t held = end_ - begin_;
      if (!Refill()) break;
      searched = begin_ + held;
    }
    if (!newline && begin_ == end_) return false;
    const char* first = buffer_.data() + begin_;
    size_t length = newline ? static_cast<size_t>(newline - first) : end_ - begin_;
    begin_ += newline ? length + 1 : length;
    if (length > 0 && first[length - 1] == '\r') --length;
    Counted(length);
    out = {first, length};
    return true;
  }

  // Whether nothing is left to read.
  bool AtEnd() {
    while (begin_ == end_)
      if (!Refill()) return true;
    return false;
  }

  uint32_t line() const { return line_; }
  int64_t bytes() const { return bytes_; }

 private:
  static constexpr size_t kBlock = 1 << 16;

  // Counts a line of `length` bytes.
  void Counted(size_t length) {
    if (line_ == UINT32_MAX) throw ReadError{line_, u"more lines than the reader takes"};
    ++line_;
    if (length > kMaxLine) throw ReadError{line_, u"a line longer than the reader takes"};
  }

  // Reads more of the file behind what is held; false at its end.
  bool Refill() {
    if (ended_) return false;
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (buffer_.size() - end_ < kBlock / 2) buffer_.resize(std::max(kBlock, 2 * buffer_.size()));
    const int64_t read = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (read < 0) throw AccessError{u"cannot be read"};
    if (read == 0) {
      ended_ = true;
      return false;
    }
    end_ += static_cast<size_t>(read);
    bytes_ += read;
    if (bytes_ > limit_) throw AccessError{u"is larger than the host reads"};
    return true;
  }

  ByteSource& source_;
  int64_t limit_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  int64_t bytes_ = 0;
  uint32_t line_ = 0;
  bool ended_ = false;
};

// A group read from the file: its value is valid until the next is read.
struct Group {
  int16_t code = 0;
  uint32_t line = 0;   // of its value
  uint32_t index = 0;  // among the file's groups, comments left out
  std::string_view value;
};

// The file's groups one at a time: lines in pairs, a group code, then its
// value.
class GroupStream {
 public:
  explicit GroupStream(LineReader& lines) : lines_(lines) {}

  void Restart() {
    lines_.Restart();
    count_ = 0;
    commented_ = false;
    Advance();
  }
  bool more() const { return more_; }
  const Group& group() const { return group_; }
  uint32_t count() const { return count_; }

  void Advance() {
    std::string_view codeLine, valueLine;
    for (;;) {
      if (!lines_.Next(codeLine)) break;
      const std::string_view trimmed = Trim(codeLine);
      if (trimmed.empty() && lines_.AtEnd()) break;  // a last empty line
      int32_t code = 0;
      auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), code);
      // Codes outside every known range are kept as texts.
      if (trimmed.empty() || ec != std::errc() || end != trimmed.data() + trimmed.size() || code <= INT16_MIN ||
          code > INT16_MAX) {
        // A file that does not begin with a group is no drawing of the
        // host's (a picture, a text, a binary DXF file).
        if (count_ == 0 && !commented_) {
          throw ReadError{lines_.line(), trimmed.starts_with("AutoCAD Binary DXF")
                                             ? u"a binary DXF file: the host reads ASCII DXF and KVXD files"
                                             : u"neither an ASCII DXF file (its first line is no group code) nor "
                                               u"a KVXD file"};
        }
        throw ReadError{lines_.line(), u"a group code that is not a number of the reference's range"};
      }
      if (!lines_.Next(valueLine)) throw ReadError{lines_.line(), u"a group code without its value"};
      if (code == 999) {  // a comment
        commented_ = true;
        continue;
      }
      group_ = {static_cast<int16_t>(code), lines_.line(), count_++, valueLine};
      more_ = true;
      return;
    }
    more_ = false;
    group_ = {};
  }

 private:
  LineReader& lines_;
  Group group_;
  uint32_t count_ = 0;
  bool more_ = false;
  bool commented_ = false;  // a comment came before the first group
};


// The handles a file's records hold, asked for at every reference: a bitmap
// over their range where they lie close together (as a writer gives them
// out), else a sorted list; either takes at most eight bytes a handle.
class HandleSet {
 public:
  // `handles` sorted, each once.
  void Assign(std::vector<uint64_t> handles) {
    bits_.clear();
    sorted_.clear();
    if (!handles.empty() && (handles.back() - handles.front()) / 64 < handles.size()) {
      first_ = handles.front();
      bits_.assign(static_cast<size_t>((handles.back() - first_) / 64 + 1), 0);
      for (const uint64_t handle : handles) bits_[(handle - first_) / 64] |= uint64_t{1} << ((handle - first_) % 64);
      return;
    }
    sorted_ = std::move(handles);
    sorted_.shrink_to_fit();
  }
  bool Has(uint64_t handle) const {
    if (bits_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), handle);
    if (handle < first_ || (handle - first_) / 64 >= bits_.size()) return false;
    return (bits_[(handle - first_) / 64] >> ((handle - first_) % 64) & 1) != 0;
  }

 private:
  uint64_t first_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<uint64_t> sorted_;
};

std::u16string LineText(uint32_t line) { return u"line " + platform::Utf8ToUtf16(std::to_string(line)); }

// The memory a drawing may take while it is read and kept: sixteen times its
// file (4 MiB at the least), the file and its groups included. What stays
// counts for good: objects at about what the host's objects take with their
// place in the database (a point or a line some 300 bytes), the items kept
// with them at what a kept item takes, a polyline's vertices and a proxy's
// tape at their size. A record's typed items count only while it is read: a
// class that reads them keeps its own fields instead. So the densest files of
// the host's own entities read (a point of 27 bytes, layer and three
// coordinates, takes some fourteen times that with its groups), while records
// that hold next to nothing yet each make an object (a type alone, a point
// without its coordinates) are refused.
class Budget {
 public:
  static constexpr int64_t kTimesFile = 16;
  static constexpr int64_t kObjectBytes = 320;
  static constexpr int64_t kItemBytes = static_cast<int64_t>(sizeof(KvDbDxfFiler::Item));
  // The file and its groups count as when they were held whole (a group at
  // twelve bytes), though they are read a group at a time now: the files that
  // read and those refused stay as they were.
  static constexpr int64_t kGroupBytes = 12;
  void Start(size_t fileBytes, size_t groups) {
    left_ = std::max<int64_t>(kTimesFile * static_cast<int64_t>(fileBytes), int64_t{4} << 20) -
            static_cast<int64_t>(fileBytes) - static_cast<int64_t>(groups) * kGroupBytes;
  }
  static int64_t Cost(const std::vector<KvDbDxfFiler::Item>& items) {
    int64_t cost = 0;
    for (const KvDbDxfFiler::Item& item : items) {
      cost += kItemBytes;
      if (const auto* text = std::get_if<std::u16string>(&item.value); text && text->size() > 7)
        cost += static_cast<int64_t>(2 * text->capacity());
      if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&item.value)) cost += static_cast<int64_t>(bytes->size());
    }
    return cost;
  }
  static int64_t Cost(const KvDbKeptGroups& kept) {
    int64_t cost = Cost(kept.applications) + Cost(kept.extendedData);
    for (const auto& [place, items] : kept.subclasses) cost += Cost(items);
    return cost;
  }
  static int64_t VerticesCost(size_t vertices) { return static_cast<int64_t>(vertices * sizeof(KvDbPolylineVertex)); }
  // Whether a record being read fits beside what is kept.
  bool Fits(int64_t whileRead) const { return left_ - whileRead >= 0; }
  // What a record leaves kept.
  void Keep(int64_t cost) { left_ -= cost; }
  bool spent() const { return left_ < 0; }

 private:
  int64_t left_ = 0;
};

class Reader : public KvDbIdTranslator {
 public:
  Reader(KvDbDatabase* database, ByteSource& source, int64_t limit)
      : database_(database), impl_(database->impl()), lines_(source, limit), stream_(lines_) {}

  KvDbObjectId idOfHandle(uint64_t handle) const override {
    return present_.Has(handle) ? impl_->idOf(handle) : KvDbObjectId{};
  }
  uint64_t handleOfId(const KvDbObjectId& id) const override { return id.handle; }

  // Throws ReadError on a bad file, AccessError on one that cannot be read.
  // The file is read twice, a group at a time: first to check its lines and
  // learn what the records need of each other (the handles present, the
  // version), then to read its records one by one.
  void Run() {
    Scan();
    // A file without a single group (an empty one) is no drawing: opened as
    // an empty drawing and saved, it would replace a drawing with nothing.
    if (stream_.count() == 0)
      Fail(1, lines_.bytes() == 0 ? u"the file is empty: it is not a drawing"
                                  : u"the file holds no group: it is not a drawing");
    budget_.Start(static_cast<size_t>(lines_.bytes()), stream_.count());
    stream_.Restart();
    bool ended = false;
    uint32_t sections = 0;
    while (stream_.more()) {
      const Group& group = stream_.group();
      if (group.code != 0) Fail(group.line, u"a group where a section was expected");
      if (group.value == "EOF") {
        ended = true;
        break;
      }
      if (group.value != "SECTION") Fail(group.line, u"a section was expected");
      const uint32_t line = group.line;
      stream_.Advance();
      if (!stream_.more() || stream_.group().code != 2) Fail(line, u"a section without a name");
      const std::string name(Trim(stream_.group().value));
      stream_.Advance();
      // A section without its end is refused before it is read.
      if (sections++ == openSection_) Fail(openLine_, openWhy_);
      sectionLine_ = stream_.more() ? stream_.group().line : line;
      if (name == "HEADER") ReadHeader();
      else if (name == "CLASSES") ReadClasses();
      else if (name == "TABLES") ReadTables();
      else if (name == "BLOCKS") ReadBlocks();
      else if (name == "ENTITIES") ReadEntities();
      else if (name == "OBJECTS") ReadObjects();
      else KeepSection(Text(name));
      // (Only a file that changed since it was first read ends otherwise.)
      if (!stream_.more() || stream_.group().code != 0 || stream_.group().value != "ENDSEC") Fail(line, u"a section without its end");
      stream_.Advance();
    }
    // A file of entities alone may lack its end marker too.
    if (!ended && sawTables_) Fail(lastLine_, u"the file ends before its end marker (EOF)");
    Finish();
    Tell();
  }

 private:
  [[noreturn]] static void Fail(uint32_t line, std::u16string why) { throw ReadError{line, std::move(why)}; }
  static uint32_t Line(const RawGroup& group) { return group.line; }
  std::string_view Raw(const RawGroup& group) const { return {text_.data() + group.offset, group.length}; }

  // Whether the section being read has ended: at its ENDSEC (or where the
  // file holds no more of it).
  bool AtSectionEnd() const {
    if (!stream_.more()) return true;
    const Group& group = stream_.group();
    return group.code == 0 && (group.value == "ENDSEC" || group.value == "SECTION" || group.value == "EOF");
  }

  // The record at the stream (its first group and those up to the next
  // group 0) becomes the one being read, in groups_.
  void LoadRecord() {
    Clear();
    do Take();
    while (stream_.more() && stream_.group().code != 0);
  }
  // The group at the stream alone.
  void LoadGroup() {
    Clear();
    Take();
  }
  // The room a record of many groups took is not held for those after it.
  void Clear() {
    constexpr size_t kKept = size_t{1} << 20;
    groups_.clear();
    text_.clear();
    if (text_.capacity() > kKept) text_.shrink_to_fit();
    if (groups_.capacity() * sizeof(RawGroup) > kKept) groups_.shrink_to_fit();
  }
  void Take() {
    const Group& group = stream_.group();
    groups_.push_back({text_.size(), static_cast<uint32_t>(group.value.size()), group.line, group.index, group.code});
    text_.append(group.value);
    stream_.Advance();
  }

  // A warning of a kind said once, with how often it came.
  template <typename First>
  void Note(const std::u16string& kind, const First& first, const std::u16string& many) {
    auto& note = notes_[kind];
    if (note.count++ == 0) {
      note.first = first();
      note.many = many;
      noteOrder_.push_back(kind);
    }
  }
  void Tell() {
    for (const std::u16string& kind : noteOrder_) {
      const auto& note = notes_[kind];
      if (note.count == 1)
        kvutPrintf(note.first + u"\n");
      else
        kvutPrintf(platform::Utf8ToUtf16(std::to_string(note.count)) + u" " + note.many + u"; the first: " +
                   note.first + u"\n");
    }
  }

  // The first pass: the file's lines checked and its groups counted; its
  // version (from its first groups); the handle seed; the handles its
  // records hold, and which groups repeat one; and the first section the
  // reading would find without its end.
  void Scan() {
    stream_.Restart();
    std::vector<std::pair<uint64_t, uint32_t>> handles;  // a record's handle, its group
    std::string section, recordType;
    bool afterSectionHead = false, afterSeed = false, afterVersion = false, versionFound = false, seeking = false;
    enum class Walk { kBetween, kName, kWithin, kDone } walk = Walk::kBetween;
    uint32_t sections = 0, sectionLine = 0;
    for (; stream_.more(); stream_.Advance()) {
      const Group& group = stream_.group();
      const std::string_view value = group.value;
      lastLine_ = group.line;
      if (afterVersion) {
        // AC1021 and later files are UTF-8.
        const std::string_view version = Trim(value);
        utf8_ = version.size() == 6 && version.substr(0, 2) == "AC" && version.substr(2) >= "1021";
        versionFound = true;
      }
      afterVersion = !versionFound && group.index < 4096 && group.code == 9 && Trim(value) == "$ACADVER";
      if (afterSeed) {
        uint64_t seed = 0;
        if (ParseHex(value, &seed)) seed_ = seed;
      }
      afterSeed = group.code == 9 && Trim(value) == "$HANDSEED";
      if (group.code == 2 && afterSectionHead) section = Trim(value);
      afterSectionHead = group.code == 0 && value == "SECTION";
      // A record's own handle: the first of its handle groups.
      if (group.code == 0) {
        seeking = section != "HEADER" && section != "CLASSES" && value != "SECTION" && value != "ENDSEC" && value != "EOF";
        if (seeking) recordType = value;
      } else if (seeking && IsHandleGroup(recordType, group.code)) {
        seeking = false;
        uint64_t handle = 0;
        if (ParseHex(value, &handle) && handle != 0) handles.emplace_back(handle, group.index);
      }
      // The sections as the second pass walks them.
      switch (walk) {
        case Walk::kBetween:
          walk = group.code == 0 && value == "SECTION" ? Walk::kName : Walk::kDone;
          sectionLine = group.line;
          break;
        case Walk::kName:
          walk = group.code == 2 ? Walk::kWithin : Walk::kDone;
          break;
        case Walk::kWithin:
          if (group.code != 0) break;
          if (value == "ENDSEC") {
            walk = Walk::kBetween;
            ++sections;
          } else if (value == "SECTION" || value == "EOF") {
            openSection_ = sections;
            openLine_ = group.line;
            walk = Walk::kDone;
          }
          break;
        case Walk::kDone:
          break;
      }
    }
    // A file cut short ends inside a section: the line named is where it
    // ends, the section's start is said.
    if (walk == Walk::kWithin) {
      openSection_ = sections;
      openLine_ = lines_.line();
      openWhy_ = u"the file ends inside its " + Text(std::string_view(section).substr(0, 64)) + u" section, begun at " + LineText(sectionLine);
    }
    // The first record of a handle keeps it; those after it repeat it.
    std::sort(handles.begin(), handles.end());
    std::vector<uint64_t> present;
    for (size_t i = 0; i < handles.size(); ++i) {
      if (i > 0 && handles[i].first == handles[i - 1].first) duplicates_.insert(handles[i].second);
      else present.push_back(handles[i].first);
      top_ = std::max(top_, handles[i].first);
    }
    handles = {};
    present_.Assign(std::move(present));
    impl_->nextHandle = std::max(seed_, top_ + 1);
  }

  std::u16string Text(std::string_view raw) const {
    std::u16string text;
    if (utf8_) {
      text = platform::Utf8ToUtf16(raw);
    } else {
      text.reserve(raw.size());
      for (char c : raw) {
        const auto byte = static_cast<uint8_t>(c);
        text += byte >= 0x80 && byte < 0xA0 ? kCp1252[byte - 0x80] : static_cast<char16_t>(byte);
      }
    }
    if (text.find(u'\\') == std::u16string::npos) return text;
    // \U+XXXX escapes.
    std::u16string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\\' && i + 6 < text.size() + 0 && (text[i + 1] == u'U' || text[i + 1] == u'u') &&
          text[i + 2] == u'+') {
        uint32_t value = 0;
        bool good = true;
        for (size_t k = 3; k < 7; ++k) {
          const char16_t d = text[i + k];
          value <<= 4;
          if (d >= u'0' && d <= u'9') value |= d - u'0';
          else if (d >= u'A' && d <= u'F') value |= d - u'A' + 10;
          else if (d >= u'a' && d <= u'f') value |= d - u'a' + 10;
          else good = false;
        }
        if (good) {
          decoded += static_cast<char16_t>(value);
          i += 6;
          continue;
        }
      }
      decoded += text[i];
    }
    return decoded;
  }

  // The group's value typed by its code's range; `dimensionStyle`: group 5
  // of a dimension style is a block's name, not a handle.
  Item Typed(const RawGroup& group, bool dimensionStyle = false) const {
    const std::string_view raw = Raw(group);
    KvDxfValueKind kind = kvDxfValueKind(group.code);
    if (kind == KvDxfValueKind::kInvalid || (dimensionStyle && group.code == 5)) kind = KvDxfValueKind::kText;
    switch (kind) {
      case KvDxfValueKind::kText:
        return {group.code, Text(raw)};
      case KvDxfValueKind::kReal: {
        const std::string_view text = Trim(raw);
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) Fail(Line(group), u"a number that does not read");
        return {group.code, value};
      }
      case KvDxfValueKind::kHandle: {
        uint64_t value = 0;
        if (!ParseHex(raw, &value)) Fail(Line(group), u"a handle that does not read");
        return {group.code, KvDbHandle{value}};
      }
      case KvDxfValueKind::kObjectId: {
        // An empty pointer is no pointer.
        uint64_t value = 0;
        if (dimensionStyle && !Trim(raw).empty() && !ParseHex(raw, &value)) return {group.code, StyleByName(group)};
        if (!Trim(raw).empty() && !ParseHex(raw, &value)) Fail(Line(group), u"a handle that does not read");
        return {group.code, value ? idOfHandle(value) : KvDbObjectId{}};
      }
      case KvDxfValueKind::kBinary: {
        const std::string_view text = Trim(raw);
        if (text.size() % 2) Fail(Line(group), u"binary data of an odd length");
        std::vector<uint8_t> bytes(text.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i) {
          uint64_t byte = 0;
          if (!ParseHex(text.substr(2 * i, 2), &byte)) Fail(Line(group), u"binary data that does not read");
          bytes[i] = static_cast<uint8_t>(byte);
        }
        return {group.code, std::move(bytes)};
      }
      default: {
        const std::string_view text = Trim(raw);
        int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) Fail(Line(group), u"an integer that does not read");
        if (kind == KvDxfValueKind::kInt64) return {group.code, value};
        if (kind == KvDxfValueKind::kInt32) {
          if (value < INT32_MIN || value > INT32_MAX) Fail(Line(group), u"an integer out of its range");
          return {group.code, static_cast<int32_t>(value)};
        }
        if ((kind == KvDxfValueKind::kInt8 || kind == KvDxfValueKind::kBool) && value >= 0 && value <= 255)
          return {group.code, static_cast<uint8_t>(value)};
        if (value < INT16_MIN || value > INT16_MAX) Fail(Line(group), u"an integer out of its range");
        return {group.code, static_cast<int16_t>(value)};
      }
    }
  }

  // Some writers name a dimension style's text style (340), blocks (341 to
  // 344) and line types (345 to 347) by name rather than by handle: the
  // record of that name, none when the table has no such record.
  KvDbObjectId StyleByName(const RawGroup& group) const {
    const KvDbObjectId table = group.code == 340                     ? impl_->textStyleTable
                               : group.code >= 341 && group.code <= 344 ? impl_->blockTable
                               : group.code >= 345 && group.code <= 347 ? impl_->linetypeTable
                                                                        : KvDbObjectId{};
    if (table.isNull()) return {};
    return Symbols::find(database_, table, Text(Trim(Raw(group))));
  }

  // A record's own handle: its first group 5 (105 for a dimension style,
  // whose group 5 names a block).
  static bool IsHandleGroup(std::string_view type, int16_t code) {
    return type == "DIMSTYLE" ? code == 105 : code == 5 || code == 105;
  }

  // Makes the object of a record at `at` (up to `end`) and reads it.
  // `knownClass` tells a record's class where its type alone does not;
  // `keepUnread`: what its class leaves unread is kept with it.
  KvDbObject* ReadRecord(size_t at, size_t end, const KvRxClass* knownClass, bool entity,
                         std::vector<Item>* itemsOut = nullptr, bool keepUnread = true) {
    const RawGroup& head = groups_[at];
    const std::u16string type = Text(Raw(head));
    if (type.empty()) Fail(Line(head), u"a record without a type");
    const bool dimensionStyle = type == u"DIMSTYLE";
    // A lightweight polyline's vertices are read straight into vertices:
    // typed items of them would take many times their text.
    const bool lightweight = Raw(head) == "LWPOLYLINE" && !classesByDxf_.count(u"LWPOLYLINE");
    vertices_.clear();
    if (lightweight) {
      size_t points = 0;
      for (size_t i = at + 1; i < end; ++i) points += groups_[i].code == 10;
      vertices_.reserve(points);
    }
    std::vector<Item> items;
    uint64_t handle = 0, named = 0;
    bool handled = false, markers = false;
    size_t extended = SIZE_MAX;
    for (size_t i = at + 1; i < end; ++i) {
      const int16_t code = groups_[i].code;
      if (!handled && IsHandleGroup(Raw(head), code)) {
        handled = true;
        if (ParseHex(Raw(groups_[i]), &named) && !duplicates_.count(groups_[i].index)) handle = named;
        continue;
      }
      if (code == 1001 && extended == SIZE_MAX) extended = items.size();
      if (code == 100 && extended == SIZE_MAX) markers = true;
      if (lightweight && extended == SIZE_MAX && (code == 10 || (!vertices_.empty() && IsVertexCode(code)))) {
        AddVertex(groups_[i]);
        continue;
      }
      items.push_back(Typed(groups_[i], dimensionStyle));
    }
    const int64_t verticesCost = Budget::VerticesCost(vertices_.size());
    if (!budget_.Fits(Budget::kObjectBytes + verticesCost + Budget::Cost(items))) OverBudget(head);
    CheckGraphicsCount(at, end);
    if (itemsOut) *itemsOut = items;
    KvDbObject* object = nullptr;
    FileClass fileClass;
    bool custom = false;
    if (knownClass) {
      object = KvDbObject::cast(knownClass->create());
    } else if (auto it = classesByDxf_.find(type); it != classesByDxf_.end()) {
      fileClass = classes_[it->second];
      custom = true;
      object = CreateObjectOfClass(fileClass.className, fileClass.appName);
    } else if (const KvRxClass* builtIn = foreignTable_ ? nullptr : BuiltInClassOfDxfName(type)) {
      object = KvDbObject::cast(builtIn->create());
    }
    if (type == u"ACAD_PROXY_ENTITY" || type == u"ACAD_PROXY_OBJECT") {
      delete object;
      return ReadTapeProxy(items, handle, named, type == u"ACAD_PROXY_ENTITY", head);
    }
    if (!custom) {
      fileClass.dxfName = type;
      fileClass.isEntity = entity;
    }
    if (object) {
      Place(object, handle, named, type, head, handled);
      // The extended data is the object's whatever its class; the class
      // reads what comes before it, taking the items (no copy is kept: they
      // are typed again should the class fail).
      KvDbKeptGroups kept;
      if (extended != SIZE_MAX) {
        kept.extendedData.assign(std::make_move_iterator(items.begin() + static_cast<ptrdiff_t>(extended)),
                                 std::make_move_iterator(items.end()));
        items.resize(extended);
      }
      KvDbDxfFiler filer(database_, KvDbFilerType::kFileFiler);
      filer.setItems(std::move(items));
      filer.setWithoutMarkers(!markers);
      filer.setConsumable(true);
      if (keepUnread) filer.setKeptGroups(&kept);
      std::vector<KvDbPolylineVertex> vertices;
      if (type == u"LWPOLYLINE") {
        vertices = std::move(vertices_);
        filer.setPolylineVertices(&vertices);
      }
      const Kv::ErrorStatus status = object->dxfInFields(&filer);
      if (status == Kv::eOk) {
        budget_.Keep(Budget::kObjectBytes + verticesCost + Budget::Cost(kept));
        if (budget_.spent()) OverBudget(head);
        if (!kept.empty()) {
          for (const Item& item : kept.extendedData)
            if (item.code == 1001)
              if (const auto* name = std::get_if<std::u16string>(&item.value)) applications_.insert(*name);
          object->setKeptGroups(std::make_unique<KvDbKeptGroups>(std::move(kept)));
        }
        return object;
      }
      items = Items(at, end, dimensionStyle);
      // An object its class cannot read stays as it came, as a proxy.
      Note(u"unreadable " + type,
           [&] {
             return u"Object " + HexHandle(object->objectId().handle) + u" of class " +
                    (fileClass.className.empty() ? type : fileClass.className) + u" cannot be read; it is kept as a proxy.";
           },
           u"objects of class " + (fileClass.className.empty() ? type : fileClass.className) +
               u" cannot be read; they are kept as proxies");
      const uint64_t placed = object->objectId().handle;
      impl_->objects.erase(placed);
      handle = named = placed;
      handled = true;
    } else if (custom) {
      Note(u"module " + fileClass.className,
           [&] { return u"Object " + HexHandle(handle) + u" of class " + fileClass.className + u" has no module; it is kept as a proxy."; },
           u"objects of class " + fileClass.className + u" have no module; they are kept as proxies");
    }
    fileClass.dxfName = type;
    KvDbProxyData* data = nullptr;
    KvDbObject* proxy = NewProxy(fileClass, data);
    Place(proxy, handle, named, type, head, handled);
    for (const Item& item : items)
      if (item.code == 1001)
        if (const auto* name = std::get_if<std::u16string>(&item.value)) applications_.insert(*name);
    budget_.Keep(Budget::kObjectBytes + Budget::Cost(items));
    if (budget_.spent()) OverBudget(head);
    KvDbDxfFiler filer(database_, KvDbFilerType::kFileFiler);
    filer.setItems(std::move(items));
    filer.setWithoutMarkers(!markers);
    proxy->dxfInFields(&filer);
    return proxy;
  }

  [[noreturn]] void OverBudget(const RawGroup& head) const {
    Fail(Line(head), u"the drawing would take more memory than sixteen times its file (its records hold more objects "
                     u"and groups than its size can describe)");
  }

  // The record's items typed anew (after its handle), for a proxy of what
  // its class could not read.
  std::vector<Item> Items(size_t at, size_t end, bool dimensionStyle) const {
    std::vector<Item> items;
    bool handled = false;
    for (size_t i = at + 1; i < end; ++i) {
      if (!handled && IsHandleGroup(Raw(groups_[at]), groups_[i].code)) {
        handled = true;
        continue;
      }
      items.push_back(Typed(groups_[i], dimensionStyle));
    }
    return items;
  }

  static bool IsVertexCode(int16_t code) {
    return code == 10 || code == 20 || code == 40 || code == 41 || code == 42 || code == 91;
  }
  void AddVertex(const RawGroup& group) {
    const Item item = Typed(group);
    const double value = std::holds_alternative<double>(item.value) ? std::get<double>(item.value) : 0;
    if (group.code == 10) {
      vertices_.push_back(KvDbPolylineVertex{{value, 0}});
      return;
    }
    KvDbPolylineVertex& vertex = vertices_.back();
    if (group.code == 20) vertex.point.y = value;
    if (group.code == 40) vertex.startWidth = value;
    if (group.code == 41) vertex.endWidth = value;
    if (group.code == 42) vertex.bulge = value;
  }

  // An entity's proxy graphics (in its common groups): the byte count (92,
  // or 160 in newer files) must be what the binary chunks after it hold.
  void CheckGraphicsCount(size_t at, size_t end) const {
    bool common = false;
    for (size_t i = at + 1; i < end; ++i) {
      if (groups_[i].code == 100) common = IsEntityMarker(Raw(groups_[i]));
      if (!common || (groups_[i].code != 92 && groups_[i].code != 160)) continue;
      const std::string_view text = Trim(Raw(groups_[i]));
      int64_t declared = -1;
      std::from_chars(text.data(), text.data() + text.size(), declared);
      uint64_t held = 0;
      for (size_t j = i + 1; j < end && groups_[j].code == 310; ++j) held += Trim(Raw(groups_[j])).size() / 2;
      if (declared < 0 || static_cast<uint64_t>(declared) != held)
        Fail(Line(groups_[i]), u"proxy graphics of " + Text(text) + u" bytes whose chunks hold " +
                                  platform::Utf8ToUtf16(std::to_string(held)));
      return;
    }
  }

  // A proxy of another reader's tape: its class by number, its data from the
  // binary chunks.
  KvDbObject* ReadTapeProxy(const std::vector<Item>& items, uint64_t handle, uint64_t named, bool entity,
                            const RawGroup& head) {
    int32_t number = -1;
    std::vector<uint8_t> tape;
    int64_t bits = -1;
    for (const Item& item : items) {
      if (item.code == 91)
        if (const auto* v = std::get_if<int32_t>(&item.value)) number = *v;
      if (item.code == 93)
        if (const auto* v = std::get_if<int32_t>(&item.value)) bits = *v;
      if (item.code == 310)
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&item.value)) tape.insert(tape.end(), bytes->begin(), bytes->end());
    }
    if (bits >= 0 && static_cast<uint64_t>(bits) / 8 < tape.size()) tape.resize(static_cast<size_t>(bits / 8));
    budget_.Keep(Budget::kObjectBytes + static_cast<int64_t>(tape.size()));
    if (budget_.spent()) OverBudget(head);
    FileClass fileClass;
    if (number >= 500 && static_cast<size_t>(number - 500) < classes_.size()) fileClass = classes_[static_cast<size_t>(number - 500)];
    // The module may read its tape now.
    if (!fileClass.className.empty()) {
      if (KvDbObject* object = CreateObjectOfClass(fileClass.className, fileClass.appName)) {
        Place(object, handle, named, fileClass.dxfName, head, true);
        KvDbDwgFiler filer(database_, KvDbFilerType::kFileFiler);
        filer.setIdTranslator(this);
        filer.setTape(tape);
        if (object->dwgInFields(&filer) == Kv::eOk) {
          return object;
        }
        handle = named = object->objectId().handle;
        impl_->objects.erase(handle);
      }
    }
    fileClass.isEntity = entity;
    KvDbProxyData* data = nullptr;
    KvDbObject* proxy = NewProxy(fileClass, data);
    data->fromDxf = false;
    data->tape = std::move(tape);
    Place(proxy, handle, named, fileClass.dxfName, head, true);
    // The owner and reactors lead the tape.
    KvDbDwgFiler filer(database_, KvDbFilerType::kFileFiler);
    filer.setIdTranslator(this);
    filer.setTape(data->tape);
    proxy->KvDbObject::dwgInFields(&filer);
    if (!fileClass.className.empty())
      Note(u"module " + fileClass.className,
           [&] {
             return u"Object " + HexHandle(proxy->objectId().handle) + u" of class " + fileClass.className +
                    u" has no module; it is kept as a proxy.";
           },
           u"objects of class " + fileClass.className + u" have no module; they are kept as proxies");
    return proxy;
  }

  // Puts the object under its handle, or a new one when it has none or its
  // handle is taken.
  // `named` is the handle the file gave (repeated when `handle` is 0).
  void Place(KvDbObject* object, uint64_t handle, uint64_t named, const std::u16string& type, const RawGroup& head,
             bool hadHandle) {
    if (handle != 0 && impl_->adopt(object, handle)) return;
    if (handle != 0) named = handle;
    impl_->adopt(object, 0);
    const uint64_t given = object->objectId().handle;
    if (hadHandle)
      Note(u"repeated handle",
           [&] {
             return u"The " + type + u" on " + LineText(Line(head)) + u" repeats handle " + HexHandle(named) +
                    u"; it is given handle " + HexHandle(given) + u".";
           },
           u"records repeat a handle of another; they are given new handles");
    else
      Note(u"no handle",
           [&] {
             return u"The " + type + u" on " + LineText(Line(head)) + u" has no handle; it is given handle " +
                    HexHandle(given) + u".";
           },
           u"records have no handle; they are given handles");
  }

  // Header variables by name, applied once the tables are read.
  void ReadHeader() {
    std::u16string name;
    while (!AtSectionEnd()) {
      LoadGroup();
      const size_t i = 0;
      if (groups_[i].code == 9) {
        // "$LTSCALE" names the variable LTSCALE.
        name = Text(Trim(Raw(groups_[i])));
        if (!name.empty() && name[0] == u'$') name.erase(0, 1);
        if (!name.empty() && !header_.count(name)) headerOrder_.push_back(name);
        continue;
      }
      if (!name.empty()) header_[name].push_back(Typed(groups_[i]));
    }
  }

  void ReadClasses() {
    while (!AtSectionEnd()) {
      LoadRecord();
      const size_t i = 0, next = groups_.size();
      if (Raw(groups_[i]) == "CLASS") {
        FileClass fileClass;
        for (size_t j = i + 1; j < next; ++j) {
          const Item item = Typed(groups_[j]);
          const auto* text = std::get_if<std::u16string>(&item.value);
          int64_t number = 0;
          if (const auto* v = std::get_if<int32_t>(&item.value)) number = *v;
          if (const auto* v16 = std::get_if<int16_t>(&item.value)) number = *v16;
          if (const auto* v8 = std::get_if<uint8_t>(&item.value)) number = *v8;
          switch (item.code) {
            case 1: if (text) fileClass.dxfName = *text; break;
            case 2: if (text) fileClass.className = *text; break;
            case 3: if (text) fileClass.appName = *text; break;
            case 90: fileClass.proxyFlags = static_cast<int32_t>(number); break;
            case 280: fileClass.wasProxy = static_cast<int16_t>(number); break;
            case 281: fileClass.isEntity = number != 0; break;
            default: break;
          }
        }
        classes_.push_back(fileClass);
        // The host's own DXF types and classes stay its own.
        const KvRxClass* named = kvrxClassDictionaryFind(fileClass.className);
        if (!fileClass.dxfName.empty() && !BuiltInClassOfDxfName(fileClass.dxfName) &&
            fileClass.dxfName != u"POLYLINE" && fileClass.dxfName != u"VERTEX" && fileClass.dxfName != u"TABLE" &&
            !(named && !named->isCustom()))
          classesByDxf_.emplace(fileClass.dxfName, classes_.size() - 1);
      }
    }
    impl_->fileClasses = classes_;
  }

  // A section of another program, kept as it came.
  void KeepSection(const std::u16string& name) {
    std::vector<Item> items;
    while (!AtSectionEnd()) {
      LoadGroup();
      items.push_back(Typed(groups_[0]));
    }
    impl_->keptSections.emplace_back(name, std::move(items));
  }

  void ReadTables() {
    static const std::map<std::u16string_view, std::pair<const char16_t*, KvDbObjectId KvDbDatabase::Impl::*>> kTables = {
        {u"VPORT", {u"KvDbViewportTable", &KvDbDatabase::Impl::viewportTable}},
        {u"LTYPE", {u"KvDbLinetypeTable", &KvDbDatabase::Impl::linetypeTable}},
        {u"LAYER", {u"KvDbLayerTable", &KvDbDatabase::Impl::layerTable}},
        {u"STYLE", {u"KvDbTextStyleTable", &KvDbDatabase::Impl::textStyleTable}},
        {u"VIEW", {u"KvDbViewTable", &KvDbDatabase::Impl::viewTable}},
        {u"UCS", {u"KvDbUCSTable", &KvDbDatabase::Impl::ucsTable}},
        {u"APPID", {u"KvDbRegAppTable", &KvDbDatabase::Impl::regAppTable}},
        {u"DIMSTYLE", {u"KvDbDimStyleTable", &KvDbDatabase::Impl::dimStyleTable}},
        {u"BLOCK_RECORD", {u"KvDbBlockTable", &KvDbDatabase::Impl::blockTable}},
    };
    sawTables_ = true;
    const uint32_t firstLine = sectionLine_;
    while (!AtSectionEnd()) {
      if (stream_.group().code != 0 || stream_.group().value != "TABLE") Fail(stream_.group().line, u"a table was expected");
      LoadRecord();
      size_t i = 0, next = groups_.size();
      // The table's name comes first; the rest is the table object's.
      if (i + 1 >= next || groups_[i + 1].code != 2) Fail(Line(groups_[i]), u"a table without a name");
      const std::u16string name = Text(Trim(Raw(groups_[i + 1])));
      auto known = kTables.find(name);
      const KvRxClass* tableClass = kvrxClassDictionaryFind(known == kTables.end() ? u"KvDbSymbolTable" : known->second.first);
      // A second table of a kind the drawing has already is refused.
      if (known != kTables.end() && !(impl_->*(known->second.second)).isNull())
        Fail(Line(groups_[i]), u"a second " + name + u" table");
      const RawGroup saved = groups_[i + 1];
      // Reading the table without its name group.
      groups_[i + 1] = groups_[i];
      KvDbObject* object = ReadRecord(i + 1, next, tableClass, false);
      groups_[i + 1] = saved;
      if (object && !KvDbSymbolTable::cast(object) && tableClass) {
        // A table whose own groups do not read is still the table of its
        // records: made anew under its handle.
        const uint64_t handle = object->objectId().handle;
        impl_->objects.erase(handle);
        object = KvDbObject::cast(tableClass->create());
        impl_->adopt(object, handle);
      }
      auto* table = KvDbSymbolTable::cast(object);
      if (table) {
        if (known != kTables.end()) {
          impl_->*(known->second.second) = table->objectId();
        } else {
          table->setDxfTableName(name);
          impl_->otherTables.push_back(table->objectId());
        }
      }
      const KvRxClass* recordClass = nullptr;
      if (auto* typed = KvDbSymbolTable::cast(object)) {
        std::unique_ptr<KvDbSymbolTableRecord> sample(typed->newRecord());
        if (sample) recordClass = sample->isA();
      }
      while (!AtSectionEnd() && stream_.group().value != "ENDTAB") {
        LoadRecord();
        i = 0;
        next = groups_.size();
        const std::u16string type = Text(Raw(groups_[i]));
        const KvRxClass* own = recordClass && DxfNameOf(recordClass) == type ? recordClass : nullptr;
        // The records of another program's table, and a record of another
        // type than its table's, are kept as they came.
        foreignTable_ = known == kTables.end() || !own;
        KvDbObject* record = ReadRecord(i, next, own, false);
        foreignTable_ = false;
        if (record && own == KvDbBlockTableRecord::desc() && !KvDbBlockTableRecord::cast(record)) {
          // A block's record whose groups do not read is still the block's:
          // made anew, named as the file names it.
          std::u16string name;
          for (size_t j = i + 1; j < next && name.empty(); ++j)
            if (groups_[j].code == 2) name = Text(Trim(Raw(groups_[j])));
          if (name.empty()) Fail(Line(groups_[i]), u"a block record without a name");
          const uint64_t handle = record->objectId().handle;
          impl_->objects.erase(handle);
          auto* block = new KvDbBlockTableRecord();
          impl_->adopt(block, handle);
          Symbols::setNameDirect(block, name);
          record = block;
        }
        if (const auto* block = KvDbBlockTableRecord::cast(record); block && block->getName().empty())
          Fail(Line(groups_[i]), u"a block record without a name");
        if (table && record) {
          kovex::ObjectState::setOwner(record, table->objectId());
          Symbols::records(table).push_back(record->objectId());
        }
      }
      if (AtSectionEnd()) Fail(firstLine, u"a table without its end");
      LoadRecord();  // the ENDTAB
    }
  }

  // What a drawing of entities alone (or of blocks before any table) lacks
  // is made before its entities are read: their layers, line types and
  // styles are made as they are named.
  void EnsureTables() {
    if (ensured_) return;
    ensured_ = true;
    impl_->completeDefaults(false, false);
  }

  static bool IsFollower(std::string_view type) { return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND"; }

  // The class of a polyline by its flags (64 polyface, 16 mesh, 8 3D).
  const KvRxClass* PolylineClass(size_t at, size_t next) const {
    int64_t flags = 0;
    for (size_t j = at + 1; j < next; ++j) {
      if (groups_[j].code != 70) continue;
      const std::string_view text = Trim(Raw(groups_[j]));
      std::from_chars(text.data(), text.data() + text.size(), flags);
      break;
    }
    return kvrxClassDictionaryFind((flags & 64)   ? u"KvDbPolyFaceMesh"
                                   : (flags & 16) ? u"KvDbPolygonMesh"
                                   : (flags & 8)  ? u"KvDb3dPolyline"
                                                  : u"KvDb2dPolyline");
  }

  // The class of a polyline's vertex.
  const KvRxClass* VertexClass(const KvDbVertexPolyline* polyline, size_t at, size_t next) const {
    if (KvDbPolyFaceMesh::cast(polyline)) {
      int64_t flags = 0;
      for (size_t j = at + 1; j < next; ++j) {
        if (groups_[j].code != 70) continue;
        const std::string_view text = Trim(Raw(groups_[j]));
        std::from_chars(text.data(), text.data() + text.size(), flags);
        break;
      }
      return (flags & 128) && !(flags & 64) ? KvDbFaceRecord::desc() : KvDbPolyFaceMeshVertex::desc();
    }
    if (KvDb3dPolyline::cast(polyline)) return KvDb3dPolylineVertex::desc();
    if (KvDbPolygonMesh::cast(polyline)) return KvDbPolygonMeshVertex::desc();
    return KvDb2dVertex::desc();
  }

  // Reads the entity whose record is loaded into the block, with what
  // follows it (a polyline's vertices, a reference's attributes, up to their
  // end marker).
  void ReadEntity(KvDbBlockTableRecord* block) {
    const size_t at = 0, next = groups_.size();
    const std::string type(Raw(groups_[at]));
    if (type == "BLOCK" || type == "ENDBLK")
      Fail(Line(groups_[at]), u"a " + Text(type) + (inBlocks_ ? u" inside a block" : u" outside the BLOCKS section"));
    if (IsFollower(type))
      // A vertex, attribute or end marker of nothing stays where it stands.
      Note(u"stray",
           [&] {
             return u"The " + Text(type) + u" on " + LineText(Line(groups_[at])) +
                    u" follows no POLYLINE or INSERT; it is kept where it stands.";
           },
           u"VERTEX, ATTRIB or SEQEND records follow no POLYLINE or INSERT; they are kept where they stand");
    const KvRxClass* known = type == "POLYLINE" ? PolylineClass(at, next) : nullptr;
    // Attributes, and what follows an entity the host does not model, come
    // after a record that says they follow (66); vertices always do.
    bool follow = type == "POLYLINE";
    for (size_t j = at + 1; j < next && !follow; ++j)
      if (groups_[j].code == 66 && Trim(Raw(groups_[j])) == "1") follow = true;
    KvDbObject* object = ReadRecord(at, next, known, true);
    if (block && object) {
      Symbols::entities(block).push_back(object->objectId());
      kovex::ObjectState::setOwner(object, block->objectId());
      if (KvDbBlockReference::cast(object)) insertLines_[object->objectId().handle] = Line(groups_[at]);
    }
    auto* polyline = KvDbVertexPolyline::cast(object);
    auto* reference = KvDbBlockReference::cast(object);
    auto* proxy = KvDbProxyEntity::cast(object);
    if (!follow || IsFollower(type)) return;
    bool followed = false;
    KvDbObjectId sequenceEnd;
    while (!AtSectionEnd() && IsFollower(stream_.group().value)) {
      const std::string followerType(stream_.group().value);
      // What does not fit its entity stays in the block on its own.
      const bool fits = proxy || (polyline && followerType != "ATTRIB") || (reference && followerType != "VERTEX");
      if (!fits) break;
      LoadRecord();
      const size_t after = groups_.size();
      const KvRxClass* followerClass = followerType == "SEQEND" ? KvDbSequenceEnd::desc()
                                       : proxy                  ? nullptr
                                       : polyline               ? VertexClass(polyline, 0, after)
                                                                : KvDbAttribute::desc();
      KvDbObject* follower = ReadRecord(0, after, followerClass, true);
      if (!follower) continue;
      followed = true;
      kovex::ObjectState::setOwner(follower, object->objectId());
      if (followerType == "SEQEND") {
        sequenceEnd = follower->objectId();
        break;
      }
      if (proxy) proxy->proxyData().followers.push_back(follower->objectId());
      else if (polyline) Polylines::vertices(polyline).push_back(follower->objectId());
      else Polylines::attributes(reference).push_back(follower->objectId());
    }
    // An end marker for what has followers and lacks one (a polyline at the
    // end of its section); a reference without attributes has none.
    if (sequenceEnd.isNull() && (polyline || (reference && !Polylines::attributes(reference).empty()) ||
                                 (proxy && followed))) {
      auto* made = new KvDbSequenceEnd();
      impl_->adopt(made, 0);
      kovex::ObjectState::setOwner(made, object->objectId());
      if (auto* entity = KvDbEntity::cast(object)) made->setLayer(entity->layerId());
      sequenceEnd = made->objectId();
    }
    if (polyline) Polylines::setSequenceEnd(polyline, sequenceEnd);
    if (reference) {
      if (Polylines::attributes(reference).empty() && !sequenceEnd.isNull()) impl_->objects.erase(sequenceEnd.handle);
      else Polylines::setSequenceEnd(reference, sequenceEnd);
    }
    if (proxy && !sequenceEnd.isNull()) proxy->proxyData().followers.push_back(sequenceEnd);
  }

  void ReadBlocks() {
    EnsureTables();
    inBlocks_ = true;
    const uint32_t firstLine = sectionLine_;
    while (!AtSectionEnd()) {
      if (stream_.group().value != "BLOCK") Fail(stream_.group().line, u"a block was expected");
      LoadRecord();
      size_t i = 0, next = groups_.size();
      std::vector<Item> items;
      // The block's own groups are the block record's: not kept twice.
      KvDbObject* begin = Native(ReadRecord(i, next, KvDbBlockBegin::desc(), true, &items, false), KvDbBlockBegin::desc());
      std::u16string name, path;
      KvGePoint3d origin;
      int16_t flags = 0;
      // Without markers every group is the block's; with them, those after
      // AcDbBlockBegin.
      bool inBegin = std::none_of(items.begin(), items.end(), [](const Item& item) { return item.code == 100; });
      for (const Item& item : items) {
        if (item.code == 1001) break;
        if (item.code == 100) {
          // Some writers name the subclass otherwise: its name ends the same.
          const auto* marker = std::get_if<std::u16string>(&item.value);
          inBegin = marker && marker->size() >= 10 && marker->compare(marker->size() - 10, 10, u"BlockBegin") == 0;
        }
        if (!inBegin) continue;
        const auto* text = std::get_if<std::u16string>(&item.value);
        const auto* real = std::get_if<double>(&item.value);
        if (item.code == 2 && text && name.empty()) name = *text;
        if (item.code == 1 && text) path = *text;
        if (item.code == 70)
          if (const auto* v = std::get_if<int16_t>(&item.value)) flags = *v;
        if (item.code == 10 && real) origin.x = *real;
        if (item.code == 20 && real) origin.y = *real;
        if (item.code == 30 && real) origin.z = *real;
      }
      // A block named outside its own subclass (a writer's other names).
      if (name.empty()) {
        for (const Item& item : items) {
          if (item.code == 1001) break;
          if (const auto* text = std::get_if<std::u16string>(&item.value); item.code == 2 && text && !text->empty()) {
            name = *text;
            break;
          }
        }
      }
      if (name.empty()) Fail(Line(groups_[i]), u"a block without a name");
      // Model and paper space had "$" names before R13.
      if (SameAscii(name, u"$Model_Space")) name = u"*Model_Space";
      if (SameAscii(name, u"$Paper_Space")) name = u"*Paper_Space";
      KvDbBlockTableRecord* block = BlockOf(begin ? begin->ownerId() : KvDbObjectId{}, name);
      if (!block && !name.empty()) block = impl_->get<KvDbBlockTableRecord>(MakeRecordOnRead(database_, SymbolKind::kBlock, name));
      if (block) {
        kovex::ObjectState::forceWrite(block, true);
        block->setOrigin(origin);
        block->setPathName(path);
        block->setBlockFlags(flags);
        kovex::ObjectState::forceWrite(block, false);
        if (begin) {
          kovex::ObjectState::setOwner(begin, block->objectId());
          if (!block->blockBeginId().isNull() && block->blockBeginId() != begin->objectId())
            impl_->objects.erase(block->blockBeginId().handle);
          Symbols::setBeginEnd(block, begin->objectId(), block->blockEndId());
        }
      }
      while (!AtSectionEnd() && stream_.group().value != "ENDBLK") {
        LoadRecord();
        ReadEntity(block);
      }
      if (AtSectionEnd()) Fail(firstLine, u"a block without its end");
      LoadRecord();
      i = 0;
      next = groups_.size();
      KvDbObject* last = Native(ReadRecord(i, next, KvDbBlockEnd::desc(), true, nullptr, false), KvDbBlockEnd::desc());
      if (block && last) {
        kovex::ObjectState::setOwner(last, block->objectId());
        if (!block->blockEndId().isNull() && block->blockEndId() != last->objectId())
          impl_->objects.erase(block->blockEndId().handle);
        Symbols::setBeginEnd(block, block->blockBeginId(), last->objectId());
      }
    }
    inBlocks_ = false;
  }

  // A block's begin or end marker whose groups do not read is made anew
  // under its handle: the block's structure is the host's.
  KvDbObject* Native(KvDbObject* object, const KvRxClass* markerClass) {
    if (!object || object->isKindOf(markerClass)) return object;
    const uint64_t handle = object->objectId().handle;
    const KvDbObjectId owner = object->ownerId();
    impl_->objects.erase(handle);
    auto* made = KvDbEntity::cast(markerClass->create());
    impl_->adopt(made, handle);
    kovex::ObjectState::setOwner(made, owner);
    return made;
  }

  KvDbBlockTableRecord* BlockOf(const KvDbObjectId& owner, const std::u16string& name) {
    if (auto* block = impl_->get<KvDbBlockTableRecord>(owner)) return block;
    const KvDbObjectId byName = Symbols::find(database_, impl_->blockTable, name);
    return impl_->get<KvDbBlockTableRecord>(byName);
  }

  void ReadEntities() {
    EnsureTables();
    const KvDbObjectId model = ModelSpace(), paper = PaperSpace();
    while (!AtSectionEnd()) {
      // An entity names its block by its owner; without one it belongs to
      // model space (paper space when group 67 says so).
      LoadRecord();
      const size_t i = 0, next = groups_.size();
      KvDbObjectId owner;
      bool paperFlag = false;
      for (size_t j = i + 1; j < next; ++j) {
        if (groups_[j].code == 100) break;
        if (groups_[j].code == 330) {
          uint64_t handle = 0;
          if (ParseHex(Raw(groups_[j]), &handle)) owner = idOfHandle(handle);
        }
      }
      for (size_t j = i + 1; j < next; ++j)
        if (groups_[j].code == 67 && Trim(Raw(groups_[j])) == "1") paperFlag = true;
      KvDbBlockTableRecord* block = impl_->get<KvDbBlockTableRecord>(owner);
      if (!block) block = impl_->get<KvDbBlockTableRecord>(paperFlag ? paper : model);
      ReadEntity(block);
    }
  }

  KvDbObjectId ModelSpace() const { return Symbols::find(database_, impl_->blockTable, u"*Model_Space"); }
  KvDbObjectId PaperSpace() const { return Symbols::find(database_, impl_->blockTable, u"*Paper_Space"); }

  void ReadObjects() {
    bool first = true;
    while (!AtSectionEnd()) {
      LoadRecord();
      KvDbObject* object = ReadRecord(0, groups_.size(), nullptr, false);
      if (first && KvDbDictionary::cast(object)) impl_->namedObjects = object->objectId();
      if (object) impl_->objectOrder.push_back(object->objectId().handle);
      first = false;
    }
  }

  // Refuses a block that inserts itself, directly or through other blocks
  // (drawing it would never end).
  void CheckInserts() {
    std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> inserts;  // block -> (reference, block)
    for (const auto& [handle, object] : impl_->objects) {
      const auto* reference = KvDbBlockReference::cast(object.get());
      if (!reference || reference->blockTableRecord().isNull()) continue;
      inserts[reference->ownerId().handle].emplace_back(handle, reference->blockTableRecord().handle);
    }
    std::map<uint64_t, int32_t> state;  // 1 being walked, 2 done
    for (const auto& [start, references] : inserts) {
      if (state[start] == 2) continue;
      // Depth first, without recursion.
      std::vector<std::pair<uint64_t, size_t>> stack{{start, 0}};
      state[start] = 1;
      while (!stack.empty()) {
        auto& [block, index] = stack.back();
        const auto found = inserts.find(block);
        if (found == inserts.end() || index >= found->second.size()) {
          state[block] = 2;
          stack.pop_back();
          continue;
        }
        const auto [reference, target] = found->second[index++];
        if (state[target] == 1) {
          const auto* record = impl_->get<KvDbBlockTableRecord>(impl_->idOf(target));
          const auto line = insertLines_.find(reference);
          Fail(line == insertLines_.end() ? 1 : line->second,
               u"the block \"" + (record ? record->getName() : HexHandle(target)) +
                   u"\" inserts itself (through the INSERT on this line)");
        }
        if (state[target] == 0) {
          state[target] = 1;
          stack.emplace_back(target, 0);
        }
      }
    }
  }

  void Finish() {
    impl_->completeDefaults();
    impl_->modelSpace = ModelSpace();
    impl_->paperSpace = PaperSpace();
    // A block record the BLOCKS section did not describe gets its markers.
    if (auto* blocks = impl_->get<KvDbSymbolTable>(impl_->blockTable)) {
      for (const KvDbObjectId& id : Symbols::records(blocks)) {
        auto* block = impl_->get<KvDbBlockTableRecord>(id);
        if (!block) continue;
        KvDbObjectId begin = block->blockBeginId(), end = block->blockEndId();
        for (KvDbObjectId* marker : {&begin, &end}) {
          if (!marker->isNull()) continue;
          KvDbEntity* made = marker == &begin ? static_cast<KvDbEntity*>(new KvDbBlockBegin()) : new KvDbBlockEnd();
          impl_->adopt(made, 0);
          kovex::ObjectState::setOwner(made, id);
          *marker = made->objectId();
        }
        Symbols::setBeginEnd(block, begin, end);
      }
    }
    CheckInserts();
    // A layout names its block record; one whose record came without a
    // handle (and was given one) is found through the record's own pointer
    // to it, so that the two name each other again.
    if (const auto* blocks = impl_->get<KvDbSymbolTable>(impl_->blockTable)) {
      for (const KvDbObjectId& id : blocks->recordIds()) {
        const auto* block = impl_->get<KvDbBlockTableRecord>(id);
        auto* layout = block ? impl_->get<KvDbLayout>(block->getLayoutId()) : nullptr;
        if (!layout || layout->getBlockTableRecordId() == id) continue;
        if (impl_->get<KvDbBlockTableRecord>(layout->getBlockTableRecordId())) continue;
        kovex::ObjectState::forceWrite(layout, true);
        layout->setBlockTableRecordId(id);
        kovex::ObjectState::forceWrite(layout, false);
      }
    }
    // An application the extended data names has its entry.
    for (const std::u16string& name : applications_) MakeApplication(name);
    for (const std::u16string& name : headerOrder_) {
      const auto it = header_.find(name);
      if (it == header_.end()) continue;  // a name without a value
      const bool modelled = std::any_of(std::begin(kHeaderVariables), std::end(kHeaderVariables),
                                        [&](const HeaderVariable& v) { return name == v.name; });
      if (!modelled && name != u"ACADVER" && name != u"DWGCODEPAGE" && name != u"HANDSEED")
        impl_->keptHeader.emplace_back(name, it->second);
    }
    for (const HeaderVariable& variable : kHeaderVariables) {
      auto it = header_.find(variable.name);
      if (it == header_.end()) continue;
      HeaderValue value;
      for (const Item& item : it->second) {
        if (const auto* text = std::get_if<std::u16string>(&item.value)) {
          const KvDbObjectId table = variable.kind == HeaderKind::kLayer ? impl_->layerTable : impl_->linetypeTable;
          value.id = Symbols::find(database_, table, *text);
        } else if (const auto* real = std::get_if<double>(&item.value)) {
          const int32_t index = (item.code - variable.code) / 10;
          if (index >= 0 && index < 3) value.numbers[index] = *real;
        } else if (const auto* v16 = std::get_if<int16_t>(&item.value)) {
          value.numbers[0] = *v16;
        } else if (const auto* v8 = std::get_if<uint8_t>(&item.value)) {
          value.numbers[0] = *v8;
        }
      }
      SetHeaderValue(impl_, variable, value);
    }
    for (auto& [handle, object] : impl_->objects) kovex::ObjectState::setNew(object.get(), false);
  }

  void MakeApplication(const std::u16string& name) {
    auto* table = impl_->get<KvDbSymbolTable>(impl_->regAppTable);
    if (!table || name.empty() || table->has(name)) return;
    auto* record = new KvDbRegAppTableRecord();
    impl_->adopt(record, 0);
    kovex::ObjectState::setOwner(record, table->objectId());
    Symbols::setNameDirect(record, name);
    Symbols::records(table).push_back(record->objectId());
    kovex::ObjectState::setNew(record, false);
  }

  struct NoteCount {
    std::u16string first, many;
    int64_t count = 0;
  };

  KvDbDatabase* database_;
  KvDbDatabase::Impl* impl_;
  LineReader lines_;
  GroupStream stream_;
  std::vector<RawGroup> groups_;  // the record being read
  std::string text_;              // its values
  uint32_t sectionLine_ = 1;      // the line of the first group of the section being read
  uint32_t openSection_ = UINT32_MAX, openLine_ = 0;  // the first section without its end, by number
  std::u16string openWhy_ = u"a section without its end";
  uint32_t lastLine_ = 1;                             // the line of the file's last group
  bool utf8_ = false, sawTables_ = false, ensured_ = false, inBlocks_ = false, foreignTable_ = false;
  HandleSet present_;
  std::set<size_t> duplicates_;
  uint64_t seed_ = 0, top_ = 0;
  std::vector<FileClass> classes_;
  std::unordered_map<std::u16string, size_t> classesByDxf_;
  std::map<std::u16string, std::vector<Item>> header_;
  std::vector<std::u16string> headerOrder_;
  std::set<std::u16string> applications_;
  std::unordered_map<uint64_t, uint32_t> insertLines_;  // the line of each reference's type
  std::map<std::u16string, NoteCount> notes_;
  std::vector<std::u16string> noteOrder_;
  std::vector<KvDbPolylineVertex> vertices_;  // of the lightweight polyline being read
  Budget budget_;
};

}  // namespace

std::string WriteDxf(const KvDbDatabase* database) { return Writer(database).Run(); }

std::vector<ClassEntry> FileClassesOf(const KvDbDatabase* database) { return Writer(database).FileClasses(); }

namespace {

FileResult ReadDxfFrom(KvDbDatabase* database, ByteSource& source, int64_t limit, const std::u16string& name) {
  KvDbDatabase::Impl* impl = database->impl();
  impl->replaying = true;
  FileResult result;
  try {
    Reader reader(database, source, limit);
    reader.Run();
  } catch (const ReadError& error) {
    impl->clear();
    result.status = Kv::eBadFileFormat;
    result.message = name + u": line " + platform::Utf8ToUtf16(std::to_string(error.line)) + u": " + error.why;
  } catch (const AccessError& error) {
    impl->clear();
    result.status = Kv::eFileAccessError;
    result.message = name + u": " + error.why;
  }
  impl->replaying = false;
  return result;
}

}  // namespace

FileResult ReadDxf(KvDbDatabase* database, const std::vector<uint8_t>& bytes, const std::u16string& name) {
  MemorySource source(bytes);
  return ReadDxfFrom(database, source, INT64_MAX, name);
}

FileResult ReadDxfFile(KvDbDatabase* database, const std::u16string& path, int64_t limit) {
  FileSource source(path);
  return ReadDxfFrom(database, source, limit, path);
}

}  // namespace kovex
