/*
 * Builds, searches and stores simple tagged text in growable UTF-16 buffers. Parameters gather in
 * one buffer until the next element or a successful wrap uses them up, so they must be added
 * before it; elements are then appended to the data buffer. Tag searches return pointers straight
 * into that data rather than copies, and the first/next iteration remembers such pointers between
 * calls. They hold only while the data is left unchanged, since growing frees the old memory and
 * assigning overwrites it. Files pass through UTF-8, with line ends converted on the way in and
 * out.
 */
#include "host/krx/KRX_XmlData.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// The largest capacity a block takes, in characters.
constexpr uint64_t kMaxCapacity = UINT32_MAX;
// Numbers are converted from a stack buffer of this size, so at most 999 characters of an
// element's content take part in a conversion.
constexpr size_t kConvertChars = 1000;

// A negative length means the text is terminated and gets measured. Null counts as empty whatever
// length is given, which lets callers guard their copy with the count alone.
size_t LengthOf(const char16_t* text, int64_t length) {
  if (!text) return 0;
  if (length >= 0) return static_cast<size_t>(length);
  return std::char_traits<char16_t>::length(text);
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

std::u16string Ascii(const char* text) { return platform::Utf8ToUtf16(text); }

std::u16string Fixed2(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return Ascii(buffer);
}

std::u16string Decimal(int64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return Ascii(buffer);
}

// Finds `what` in [from, to).
const char16_t* Find(const char16_t* from, const char16_t* to, const std::u16string& what) {
  // The size check comes before the loop so that at + what.size() never points beyond the range on
  // the first pass.
  if (!from || what.empty() || to < from || static_cast<size_t>(to - from) < what.size()) return nullptr;
  for (const char16_t* at = from; at + what.size() <= to; ++at)
    if (std::char_traits<char16_t>::compare(at, what.data(), what.size()) == 0) return at;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// cDataBlock

void cDataBlock::Reset() {
  text_.reset();
  capacity_ = 0;
  length_ = 0;
}

// The new memory is zeroed and the old text copied before the swap, so a failed allocation leaves
// the block as it was. Zeroing also supplies the terminator after the copied text.
bool cDataBlock::SetSize(uint64_t capacity) {
  if (capacity <= capacity_) return true;
  if (capacity > kMaxCapacity) return false;
  std::unique_ptr<char16_t[]> grown(new (std::nothrow) char16_t[static_cast<size_t>(capacity)]);
  if (!grown) return false;
  std::fill(grown.get(), grown.get() + capacity, u'\0');
  if (text_) std::copy(text_.get(), text_.get() + length_, grown.get());
  text_ = std::move(grown);
  capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

// The growth step keeps many small appends from reallocating each time: with the default step of
// 256, an empty block asked for 12 more characters gets 256.
bool cDataBlock::IncreaseSize(uint64_t request) {
  return SetSize(static_cast<uint64_t>(capacity_) + (request > step_ ? request : step_));
}

// Keeps the memory for reuse, unlike Reset. Zeroing the whole capacity means that whatever is
// written next is already terminated.
void cDataBlock::Clear() {
  if (text_) std::fill(text_.get(), text_.get() + capacity_, u'\0');
  length_ = 0;
}

// Counts a line end only where the character before it is not one: "a\r\n\r\nb\n" gives 2. Text
// after the last line end adds nothing.
uint32_t cDataBlock::LineCount() const {
  uint32_t count = 0;
  for (uint32_t i = 0; i < length_; ++i)
    if (IsLineEnd(text_[i]) && (i == 0 || !IsLineEnd(text_[i - 1]))) ++count;
  return count;
}

// Compacts in place: kept never runs ahead of i, so no character is overwritten before it has been
// read.
void cDataBlock::Strip(const std::u16string& characters) {
  if (!text_) return;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < length_; ++i)
    if (characters.find(text_[i]) == std::u16string::npos) text_[kept++] = text_[i];
  // Clears the leftover tail up to the old length, which also terminates the shortened text.
  std::fill(text_.get() + kept, text_.get() + length_, u'\0');
  length_ = kept;
}

// The text must not point into this block, because growing frees the old memory and Clear wipes it
// before the copy.
bool cDataBlock::Assign(const char16_t* text, int64_t length) {
  const size_t n = LengthOf(text, length);
  // Growth arithmetic in 64 bits: a length near the limit fails, never wraps.
  const uint64_t wanted = static_cast<uint64_t>(n) + 10;
  if (wanted > kMaxCapacity) return false;
  // Growing comes before Clear, so a failure here still leaves the previous text intact.
  if (!SetSize(wanted)) return false;
  Clear();
  if (n) std::copy(text, text + n, text_.get());
  length_ = static_cast<uint32_t>(n);
  return true;
}

bool cDataBlock::AssignUtf8(const char* bytes, int64_t length) {
  const size_t n = bytes ? (length >= 0 ? static_cast<size_t>(length) : std::strlen(bytes)) : 0;
  const std::u16string text = platform::Utf8ToUtf16(std::string_view(bytes ? bytes : "", n));
  return Assign(text.data(), static_cast<int64_t>(text.size()));
}

bool cDataBlock::Assign(const cDataBlock& other) {
  // Without this check, assigning a block to itself would wipe the text before copying it.
  if (&other == this) return true;
  return Assign(other.text_ ? other.text_.get() : u"", other.length_);
}

// As with Assign, the text must not lie in this block. Example: length 250, capacity 256 and 20
// new characters need 280; the shortfall of 24 is below the step of 256, so the capacity becomes
// 512.
bool cDataBlock::Append(const char16_t* text, int64_t length) {
  const size_t n = LengthOf(text, length);
  const uint64_t needed = static_cast<uint64_t>(length_) + n + 10;
  if (needed > kMaxCapacity) return false;
  if (needed > capacity_ && !IncreaseSize(needed - capacity_)) return false;
  if (n) std::copy(text, text + n, text_.get() + length_);
  length_ += static_cast<uint32_t>(n);
  text_[length_] = u'\0';
  return true;
}

bool cDataBlock::Append(char16_t character) {
  // Room for the character itself and the terminator written after it.
  const uint64_t needed = static_cast<uint64_t>(length_) + 2;
  if (needed > kMaxCapacity) return false;
  if (needed > capacity_ && !IncreaseSize(needed - capacity_)) return false;
  text_[length_++] = character;
  text_[length_] = u'\0';
  return true;
}

// Any start before the end moves forward by at least one character, so callers can loop until the
// length is reached. Example: "<a>1</a><b>" read from 0 gives "<a>1</a>" and returns 8, where
// "<b>" starts. A null line only advances the position.
size_t cDataBlock::GetLine(size_t from, std::u16string* line) const {
  if (line) line->clear();
  size_t i = from;
  if (!text_ || i >= length_) return length_;
  while (i < length_ && IsLineEnd(text_[i])) ++i;
  while (i < length_ && !IsLineEnd(text_[i])) {
    if (line) *line += text_[i];
    if (text_[i] == u'>' && i + 1 < length_ && text_[i + 1] == u'<') {
      // The ">" is already in the line, so step past it; the next line then starts at the "<".
      ++i;
      break;
    }
    ++i;
  }
  while (i < length_ && IsLineEnd(text_[i])) {
    if (line) *line += text_[i];
    ++i;
  }
  return i;
}

// ---------------------------------------------------------------------------
// cXMLData

void cXMLData::Reset() {
  // The reference text is not reset here, so a later Optimise still compares against it. The
  // iteration pointers are cleared because they point into the memory being freed.
  data_.Reset();
  work_.Reset();
  params_.Clear();
  current_ = currentEnd_ = nullptr;
}

// With the parameter id="7" waiting, tag P and data x give <P id="7">x</P>. With selfClose,
// waiting parameters win and the data is not written; without any, the data follows the tag name
// directly and has to bring its own leading blank.
int32_t cXMLData::AddText(const std::u16string& tag, const std::u16string& data, bool selfClose) {
  const std::u16string params = params_.GetPtr() ? params_.GetPtr() : u"";
  std::u16string element;
  if (!selfClose)
    element = u"<" + tag + params + u">" + data + u"</" + tag + u">";
  else
    element = u"<" + tag + (params.empty() ? data : params) + u" />";
  params_.Clear();
  data_.Append(element);
  return 1;
}

int32_t cXMLData::Add(const std::u16string& tag, const std::u16string& data, bool selfClose) {
  return AddText(tag, data, selfClose);
}
int32_t cXMLData::Add(const std::u16string& tag, const char16_t* data, bool selfClose) {
  return AddText(tag, data ? data : u"", selfClose);
}
int32_t cXMLData::Add(const std::u16string& tag, int32_t data, bool selfClose) {
  return AddText(tag, Decimal(data), selfClose);
}
int32_t cXMLData::Add(const std::u16string& tag, int64_t data, bool selfClose) {
  return AddText(tag, Decimal(data), selfClose);
}
int32_t cXMLData::Add(const std::u16string& tag, double data, bool selfClose) {
  return AddText(tag, Fixed2(data), selfClose);
}
int32_t cXMLData::Add(const std::u16string& tag, bool data, bool selfClose) {
  return AddText(tag, data ? u"TRUE" : u"FALSE", selfClose);
}

// The leading blank separates the parameter from the tag name or from the parameter before it, so
// AddText and Wrap can join the pieces unchanged.
int32_t cXMLData::AddParamText(const char16_t* tag, const std::u16string& data) {
  if (!tag || !tag[0]) return 0;
  params_.Append(u" " + std::u16string(tag) + u"=\"" + data + u"\"");
  return 1;
}

// Null is turned away here because a string cannot be built from a null pointer.
int32_t cXMLData::AddParam(const char16_t* tag, const char16_t* data) { return data ? AddParamText(tag, data) : 0; }
int32_t cXMLData::AddParam(const char16_t* tag, int32_t data) { return AddParamText(tag, Decimal(data)); }
int32_t cXMLData::AddParam(const char16_t* tag, int64_t data) { return AddParamText(tag, Decimal(data)); }
int32_t cXMLData::AddParam(const char16_t* tag, double data) { return AddParamText(tag, Fixed2(data)); }
int32_t cXMLData::AddParam(const char16_t* tag, bool data) { return AddParamText(tag, data ? u"TRUE" : u"FALSE"); }
// Each part is padded to two digits: 9, 5, 3 and 7 give 09:05:03.07.
int32_t cXMLData::AddParam(const char16_t* tag, const XmlTimeOfDay& data) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", data.Hour, data.Minute, data.Second, data.Hundredths);
  return AddParamText(tag, Ascii(buffer));
}

int32_t cXMLData::AddBlankLine(int32_t count) {
  for (int32_t i = 0; i < count; ++i) data_.Append(u"\r\n");
  return 1;
}

// Works from a copy in work_ and replaces the data only at the end. Example: <a>1</a><b>2</b>
// wrapped in T with padding but no line breaks becomes <T>  <a>1</a>  <b>2</b></T>, since GetLine
// also splits between adjoining tags. Empty data gives <T></T>.
int32_t cXMLData::Wrap(const std::u16string& tag, bool addLineBreaks, bool addPadding) {
  if (!work_.Assign(data_)) return 1;
  const std::u16string params = params_.GetPtr() ? params_.GetPtr() : u"";
  std::u16string wrapped = u"<" + tag + params + u">";
  if (addLineBreaks) wrapped += u"\n";
  // The line ends the data starts with stay in it: reading lines skips them.
  size_t at = 0;
  // Null when the data is empty; the length test in the loop below keeps it from being read.
  const char16_t* moved = work_.GetPtr();
  for (; at < work_.GetLength() && IsLineEnd(moved[at]); ++at) wrapped += moved[at];
  std::u16string line;
  while (at < work_.GetLength()) {
    const size_t next = work_.GetLine(at, &line);
    if (next == at) break;
    at = next;
    if (line.empty()) continue;
    wrapped += (addPadding ? u"  " : u"") + line;
  }
  wrapped += u"</" + tag + u">";
  // The parameters are used up only once the wrapped text is stored, so they survive a failed
  // assignment.
  if (data_.Assign(wrapped.data(), static_cast<int64_t>(wrapped.size()))) params_.Clear();
  return 1;
}

char16_t* cXMLData::GetData(char16_t* buffer, size_t max) const {
  if (!buffer || max == 0) return buffer;
  // One place is held back for the terminator: max 4 copies at most 3 characters.
  const size_t n = data_.GetLength() < max - 1 ? data_.GetLength() : max - 1;
  if (n) std::copy(data_.GetPtr(), data_.GetPtr() + n, buffer);
  buffer[n] = u'\0';
  return buffer;
}

// Against a reference of "<a>1</a>\n<b>2</b>\n", the data "<a>1</a>\n<b>3</b>\n" shrinks to
// "<b>3</b>\n" and 1 is returned. The kept lines then become the reference, so each call compares
// with the previous result, not with the first text. If nothing is kept, the reference is empty
// and the next call takes a new one.
int32_t cXMLData::Optimise() {
  if (!reference_.GetPtr()) {
    reference_.Assign(data_);
    return 1;
  }
  const std::u16string reference = reference_.GetPtr();
  std::u16string kept;
  int32_t count = 0;
  std::u16string line;
  for (size_t at = 0; at < data_.GetLength();) {
    const size_t next = data_.GetLine(at, &line);
    if (next == at) break;
    at = next;
    // Compared without its line ends, so a last line lacking one still matches. The match may lie
    // anywhere in the reference, even inside a longer line.
    std::u16string bare = line;
    while (!bare.empty() && IsLineEnd(bare.back())) bare.pop_back();
    if (bare.empty() || reference.find(bare) != std::u16string::npos) continue;
    kept += line;
    ++count;
  }
  data_.Assign(kept.data(), static_cast<int64_t>(kept.size()));
  reference_.Assign(data_);
  return count;
}

// Resolves the path one name at a time, each search starting at the content of the element found
// before. For "A|B" in <A><B k="1">5</B></A> the first round moves to "<B", the second returns the
// position of the 5, with end at </B>. When nothing is found, end is left untouched.
const char16_t* cXMLData::GetTag(const std::u16string& path, const char16_t* from, const char16_t* to,
                                 const char16_t** end) const {
  const char16_t* text = data_.GetPtr();
  if (!text) return nullptr;
  const char16_t* textEnd = text + data_.GetLength();
  // A start outside the current data, null included, falls back to the beginning.
  const char16_t* position = from && from >= text && from <= textEnd ? from : text;
  const char16_t* start = nullptr;
  const char16_t* close = nullptr;
  size_t at = 0;
  bool any = false;
  while (at <= path.size()) {
    // Any of these four characters separates names. Empty names are skipped, so "A||B" equals
    // "A|B".
    const size_t stop = path.find_first_of(u"|,:\t", at);
    const std::u16string name = path.substr(at, stop == std::u16string::npos ? std::u16string::npos : stop - at);
    at = stop == std::u16string::npos ? path.size() + 1 : stop + 1;
    if (name.empty()) continue;
    any = true;
    // The first of "<name>" and "<name " (a tag with attributes): searching
    // the first form alone would pass over an earlier tag with attributes.
    const char16_t* bare = Find(position, textEnd, u"<" + name + u">");
    // Searching only up to the bare form means that a hit here is the earlier of the two.
    const char16_t* withAttributes = Find(position, bare ? bare : textEnd, u"<" + name + u" ");
    const char16_t* found = withAttributes ? withAttributes : bare;
    // The limit applies to where the opening tag starts; the content may reach past it.
    if (!found || (to && found >= to)) return nullptr;
    const char16_t* closing = Find(found, textEnd, u"</" + name + u">");
    if (!closing) return nullptr;
    const char16_t* content = found;
    while (content < closing && *content != u'>') ++content;
    // Steps over the ">" and any blanks, tabs and line ends after it, so content starts at its
    // first visible character. It stops at the closing tag, so an empty element gives start equal
    // to end.
    while (content < closing && (*content == u'>' || IsLineEnd(*content) || *content == u'\t' || *content == u' '))
      ++content;
    start = content;
    close = closing;
    position = content;
  }
  // A path without a single name, such as "" or "|", finds nothing.
  if (!any) return nullptr;
  if (end) *end = close;
  return start;
}

int32_t cXMLData::GetTagData(char16_t* buffer, size_t max, const std::u16string& path, const char16_t* from,
                             const char16_t* to) const {
  if (!buffer || max == 0) return 0;
  // Clearing first leaves an empty string when the tag is not found and terminates the copy when
  // it is.
  std::fill(buffer, buffer + max, u'\0');
  const char16_t* end = nullptr;
  const char16_t* start = GetTag(path, from, to, &end);
  if (!start || !end || end < start) return 0;
  const size_t n = static_cast<size_t>(end - start) < max - 1 ? static_cast<size_t>(end - start) : max - 1;
  std::copy(start, start + n, buffer);
  return 1;
}

// The value is left alone when the tag is missing. Content that does not start with a number still
// returns 1 and stores 0, as strtol does.
int32_t cXMLData::GetTagData(int32_t* value, const std::u16string& path) const {
  char16_t buffer[kConvertChars] = {};
  if (!value || !GetTagData(buffer, kConvertChars, path)) return 0;
  *value = static_cast<int32_t>(std::strtol(platform::Utf16ToUtf8(buffer).c_str(), nullptr, 10));
  return 1;
}

int32_t cXMLData::GetTagData(double* value, const std::u16string& path) const {
  char16_t buffer[kConvertChars] = {};
  if (!value || !GetTagData(buffer, kConvertChars, path)) return 0;
  *value = std::strtod(platform::Utf16ToUtf8(buffer).c_str(), nullptr);
  return 1;
}

int32_t cXMLData::GetTagData(bool* value, const std::u16string& path) const {
  int32_t number = 0;
  if (!value || !GetTagData(&number, path)) return 0;
  *value = number != 0;
  return 1;
}

// Clearing the remembered end makes GetNextTag search from the start of the data.
const char16_t* cXMLData::GetFirstTag(const std::u16string& path) {
  current_ = currentEnd_ = nullptr;
  return GetNextTag(path);
}

// Matches the whole path again from the last closing tag, so after a hit for "A|B" it looks for
// another A first. Running out clears the position, and a further call starts over from the
// beginning. The data must not change between calls.
const char16_t* cXMLData::GetNextTag(const std::u16string& path) {
  const char16_t* end = nullptr;
  const char16_t* start = GetTag(path, currentEnd_, nullptr, &end);
  if (!start) {
    current_ = currentEnd_ = nullptr;
    return nullptr;
  }
  current_ = start;
  currentEnd_ = end;
  return start;
}

// Empty text is refused and leaves the data as it was. Earlier tag positions no longer apply
// afterwards, so iteration has to begin again with GetFirstTag.
bool cXMLData::Import(const std::u16string& text) {
  if (text.empty()) return false;
  return data_.Assign(text.data(), static_cast<int64_t>(text.size()));
}

// The data is replaced only after the whole file has been read, so a missing, oversized or short
// read keeps the old text.
int32_t cXMLData::ImportFromFile(const std::u16string& path) {
  const fs::path file(platform::Utf16ToUtf8(path));
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
  // exactly the limit is accepted.
  if (ec || size > kXmlDataMaxFileBytes) return 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return 0;
  // Text mode: CR LF reads as LF.
  std::string text;
  text.reserve(bytes.size());
  // Drops a CR only when an LF directly follows; a lone CR stays in the text.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return data_.AssignUtf8(text.data(), static_cast<int64_t>(text.size())) ? 1 : 0;
}

int32_t cXMLData::ExportToFile(const std::u16string& path) const {
  // Leaves before opening, so empty data does not create a file.
  if (!data_.GetPtr()) return 0;
  // Opened for appending: exporting twice to the same path leaves both copies in the file.
  std::ofstream out(fs::path(platform::Utf16ToUtf8(path)), std::ios::binary | std::ios::app);
  if (!out) return 0;
  // Text mode: a line feed is written as CR LF, as reading turns CR LF back
  // into a line feed.
  const std::string utf8 = platform::Utf16ToUtf8(std::u16string(data_.GetPtr(), data_.GetLength()));
  std::string bytes;
  bytes.reserve(utf8.size() + utf8.size() / 8);
  for (const char c : utf8) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 1 : 0;
}
