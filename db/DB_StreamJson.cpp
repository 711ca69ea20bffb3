// The JSON backend of the typed streams.
#include "db/DB_StreamJson.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "clay/CLAY_Text.h"

namespace {

using orv::Dom;

// A key as the document holds it: ASCII in practice; anything else is
// encoded as UTF-8, cut at a character boundary to 63 bytes.
class Key {
 public:
  // A null key becomes the empty name. Units are encoded one at a time, so U+00E9 gives the two
  // bytes C3 A9, and a surrogate pair gives two three-byte sequences rather than one of four.
  explicit Key(const char16_t* key) {
    if (!key) return;
    for (const char16_t* p = key; *p; ++p) {
      char encoded[4];
      size_t n = 0;
      const char32_t c = *p;  // a surrogate half stands for itself here
      if (c < 0x80) {
        encoded[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        encoded[n++] = static_cast<char>(0xC0 | (c >> 6));
        encoded[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        encoded[n++] = static_cast<char>(0xE0 | (c >> 12));
        encoded[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        encoded[n++] = static_cast<char>(0x80 | (c & 0x3F));
      }
      // Testing the whole character before copying it keeps a sequence from being split, and the
      // byte held back keeps text_ zero-terminated, which c_str() relies on. Keys that agree up to
      // the cut name the same member.
      if (length_ + n > sizeof text_ - 1) break;
      std::memcpy(text_ + length_, encoded, n);
      length_ += n;
    }
  }
  // The view points into this object. Key(key).view() on a temporary is therefore good only until
  // the end of the full expression that creates it; code that needs the name for longer keeps a
  // named Key.
  std::string_view view() const { return std::string_view(text_, length_); }
  const char* c_str() const { return text_; }

 private:
  char text_[kJsonKeyChars] = {};
  size_t length_ = 0;
};

// The status stays at -1 after this, so every later navigation call returns it at once and the
// position in the document no longer moves.
int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}
int32_t Fail(WriteStreamDetails* writer) {
  writer->Status = -1;
  return -1;
}

// The position of the first member under the key; -1 when none (or when the
// value is not an object).
int64_t MemberIndex(const Dom& object, std::string_view key) {
  // Members are searched in document order, so when a key occurs twice the first one is used. The
  // index also selects the member's counter in TakenCount.
  if (!object.isObject()) return -1;
  const Dom::Members& members = object.objects();
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i].first == key) return static_cast<int64_t>(i);
  return -1;
}

// How often the member at the index has been taken in this
// object (a read of a value, an entry of an object, a finished list).
uint32_t* TakenCount(ReadStreamDetails* reader, const Dom* node, int64_t index) {
  // Counters are filed under the node's address and created at 0 on first use. The vector may grow
  // on a later call for the same node, so use the returned pointer at once and do not keep it.
  std::vector<uint32_t>& counts = reader->JsonReadCounts[node];
  if (counts.size() <= static_cast<size_t>(index)) counts.resize(static_cast<size_t>(index) + 1, 0);
  return &counts[static_cast<size_t>(index)];
}

// Moving onto a node that a previous visit may have left counts in.
void Arrive(ReadStreamDetails* reader, Dom* node) {
  // Without this, a second visit to the same object would carry on counting where the first
  // stopped and would find its single values already taken.
  reader->JsonReadCounts.erase(node);
  reader->CurrentNode = node;
}

int32_t Leave(ReadStreamDetails* reader) {
  if (!reader->Json) return 1;
  if (reader->Status != 1) return reader->Status;
  // The root has no parent, so leaving it succeeds but sets the current node to null, and one more
  // leave ends here as a failure.
  if (!reader->CurrentNode) return Fail(reader);
  // Only the counters of the node being left are dropped. Those of the parent stay, so reading
  // there resumes at the next value of each key.
  reader->JsonReadCounts.erase(reader->CurrentNode);
  reader->CurrentNode = reader->CurrentNode->parent();
  return 1;
}

// The value a read of the key takes. For an object: the k-th value of the
// member, k being how often the key was read in this object so far (null
// when there is no k-th value). For any other current node: the node itself,
// with *itself set (when allowed).
const Dom* ValueToRead(ReadStreamDetails* reader, const char16_t* key, bool allowNode, bool* itself) {
  *itself = false;
  const Dom* node = reader->CurrentNode;
  if (!node) return nullptr;
  if (!node->isObject()) {
    if (!allowNode) return nullptr;
    *itself = true;
    return node;
  }
  const int64_t index = MemberIndex(*node, Key(key).view());
  if (index < 0) return nullptr;
  // The count goes up even when there is no value left to hand out. With a member [5, 7],
  // successive reads take 5, then 7, then null; a member that is not an array serves the first
  // read only.
  const uint32_t k = (*TakenCount(reader, node, index))++;
  const Dom& member = node->objects()[static_cast<size_t>(index)].second;
  if (member.isArray()) return k < member.size() ? &member.array()[k] : nullptr;
  return k == 0 ? &member : nullptr;
}

// Values outside the int32 range stop at its nearest end: 3000000000 becomes 2147483647.
int32_t SaturatedInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Reads an integer: any member kind converts; a current node that is not an
// object must itself be an integer.
int32_t ReadInteger(ReadStreamDetails* reader, const char16_t* key, bool allowNode, int64_t* value) {
  *value = 0;
  bool itself = false;
  const Dom* found = ValueToRead(reader, key, allowNode, &itself);
  // The strict type test applies only to a node read as itself, such as an element of an integer
  // array. A named member of another kind goes through asInt, with 0 as the fallback, and does not
  // fail here.
  if (!found || (itself && !found->isInt())) return -1;
  *value = found->asInt(0);
  return 1;
}

int32_t ReadReal(ReadStreamDetails* reader, const char16_t* key, double* value) {
  *value = 0;
  bool itself = false;
  const Dom* found = ValueToRead(reader, key, true, &itself);
  if (!found || (itself && !found->isDouble())) return -1;
  *value = found->asDouble(0.0);
  return 1;
}

// Whether a member holds several lists (an array of arrays): a list that
// was begun again under its key. A single list holds only values.
bool IsListOfLists(const Dom& member) { return member.isArray() && member.size() > 0 && member.array()[0].isArray(); }

// Whether a member holds several objects that were begun under one key.
bool IsObjectCollection(const Dom& member) {
  // Only the first element is examined, so an array counts as a collection, or as a list of lists
  // in the test above, by what was put in first.
  return member.isArray() && member.size() > 0 && member.array()[0].isObject();
}

// Files a value under the key of the current node: a new member, or one more
// element of the values the key already holds (of its last list, when the
// key holds several).
int32_t WriteValue(WriteStreamDetails* writer, const char16_t* key, Dom value) {
  // Repeated writes mirror the counting in ValueToRead: writing 5 under a key files 5, and writing
  // 7 under it next turns the member into [5, 7]. The order of writes is thus the order in which
  // the reader gets the values back.
  Dom* node = writer->CurrentNode;
  if (!node) return -1;
  const Key name(key);
  Dom* member = node->find(name.view());
  if (!member) {
    (*node)[name.c_str()] = std::move(value);
    return 1;
  }
  // This test has to come before the general append at the end, which would put the value beside
  // the inner lists instead of into the last one.
  if (IsListOfLists(*member)) {
    member->array().back().append(std::move(value));
    return 1;
  }
  // A null member is what BeginStreamArrayItem leaves when it opens a list. It is not kept as an
  // element, so a list opened that way and given one value is filed as [5], not as [null, 5].
  if (!member->isArray() && !member->isNull()) {
    // The value filed first stays as the first element.
    Dom first = std::move(*member);
    member->append(std::move(first));
  }
  member->append(std::move(value));
  return 1;
}


// Callers may pass a null output when they do not want the key; a null key is copied as an empty
// text.
void CopyKey(char16_t* out, const char16_t* key) {
  if (out) CopyText(out, kJsonKeyChars, key ? key : u"");
}

// Keys are not unique: 1251, 1503 and 1507 all use "Standards", and 1261 and 1511 share
// "StandardGroups". A key alone therefore does not identify the record type. The texts are the
// member names in filed documents, so changing one makes documents that hold the old name
// unreadable under that ID.
constexpr JsonStructKey kStructKeys[] = {
    {114, u"Users"},
    {203, u"PathHeader"},
    {210, u"ScriptCommandDetails"},
    {342, u"ArcadySettings"},
    {343, u"RoundaboutSettings"},
    {346, u"SignageSolutionProviderSettings"},
    {347, u"LinageSolutionProviderSettings"},
    {420, u"Animations"},
    {421, u"AnimationCommands"},
    {422, u"AnimationPaths"},
    {423, u"AnimationDelays"},
    {424, u"AnimationSubReports"},
    {426, u"AnimationViews"},
    {500, u"DrawingSettings"},
    {504, u"MainReportDetails"},
    {506, u"ReportOutlineWithLoci"},
    {507, u"ReportOutlineWithoutLoci"},
    {508, u"ReportChassis"},
    {509, u"ReportSymbols"},
    {510, u"ReportText"},
    {511, u"ReportProfile"},
    {512, u"ReportOrigin"},
    {513, u"ReportSteeringGraph"},
    {514, u"ReportServiceReport"},
    {515, u"ReportSafetyBox"},
    {516, u"ReportSightLines"},
    {517, u"ReportClearance"},
    {750, u"ReportingStyles"},
    {751, u"StyleAttributes"},
    {1100, u"ParkingRowDetails"},
    {1250, u"ParkingLayoutStandardFile"},
    {1251, u"Standards"},
    {1252, u"BayTypes"},
    {1253, u"ServiceTypes"},
    {1254, u"VehicleClasses"},
    {1255, u"ValidAngles"},
    {1256, u"BaySizes"},
    {1257, u"SafetyZones"},
    {1258, u"BayMarkings"},
    {1259, u"BaySymbols"},
    {1261, u"StandardGroups"},
    {1420, u"AirportStand"},
    {1500, u"Roundabout"},
    {1503, u"Standards"},
    {1506, u"Intersection"},
    {1507, u"Standards"},
    {1510, u"RoundaboutStandardFile"},
    {1511, u"StandardGroups"},
    {1520, u"IslandDesignStandard"},
    {1521, u"ArmDesignStandard"},
    {1522, u"ArmLaneDesignStandard"},
    {1523, u"ArmIslandCurbDesignStandard"},
    {1524, u"ArmCrossingDesignStandard"},
    {1525, u"ArmIslandCrossingDesignStandard"},
    {1526, u"ArmRumbleStripDesignStandard"},
    {1527, u"ArmSpeedStripingDesignStandard"},
    {1528, u"ArmTrafficControlDesignStandard"},
    {1529, u"VehiclePathsDesignStandard"},
    {1530, u"FastestLineDesignStandard"},
    {1531, u"JunctionDesignVehicleListDesignStandard"},
    {1532, u"ArmSplitterIslandDesignStandard"},
    {1533, u"CrownLinesDesignStandard"},
    {1534, u"SurfaceLevelsDesignStandard"},
    {1535, u"ArmLaneTurnArrowsDesignStandard"},
    {1536, u"ArmSlipLaneDesignStandard"},
    {1537, u"ArmSlipLaneEntryDesignStandard"},
    {1538, u"ArmSlipLaneExitDesignStandard"},
    {1539, u"ArmSlipLaneCurveDesignStandard"},
    {1540, u"RoundaboutDesignStandard"},
    {1541, u"ArmSlipLaneElevationsStandard"},
    {1551, u"DesignVehicleListDesignStandard"},
    {1711, u"JunctionSignageStandard"},
    {1811, u"JunctionLinageStandard"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Switching a stream to JSON

int32_t SetReadStreamToJson(ReadStreamDetails* reader) {
  if (!reader) return -1;
  // The reader is made ready whatever its status was before. The identifier callback is not among
  // those installed below.
  reader->Status = 1;
  reader->LongCallback = JsonReadStreamLong;
  reader->ShortCallback = JsonReadStreamShort;
  reader->DoubleCallback = JsonReadStreamDouble;
  reader->FloatCallback = JsonReadStreamFloat;
  reader->StringCallback = JsonReadStreamString;
  reader->ByteCallback = JsonReadStreamByte;
  reader->JsonReadCounts.clear();
  reader->Document.setParent(nullptr);
  // The current node points into the reader itself, so the reader must stay where it is in memory
  // while the stream is in use.
  reader->CurrentNode = &reader->Document;
  reader->Json = 1;
  return 1;
}

int32_t SetWriteStreamToJson(WriteStreamDetails* writer, int32_t unitSystem) {
  if (!writer) return -1;
  // Unit system 0 means that no JSON is wanted: the call succeeds and leaves the writer on
  // whatever backend it has.
  if (unitSystem == 0) return 1;
  // Unlike the reader's switch, this one does not touch the status. The owner must have set it to
  // 1, or the navigation calls return it unchanged and move nowhere.
  writer->UnitSystem = unitSystem;
  writer->LongCallback = JsonWriteStreamLong;
  writer->ShortCallback = JsonWriteStreamShort;
  writer->DoubleCallback = JsonWriteStreamDouble;
  writer->FloatCallback = JsonWriteStreamFloat;
  writer->StringCallback = JsonWriteStreamString;
  writer->ByteCallback = JsonWriteStreamByte;
  writer->Document.setParent(nullptr);
  writer->CurrentNode = &writer->Document;
  writer->Json = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Reader navigation

int32_t EnterStreamObject(ReadStreamDetails* reader, const char16_t* key) {
  if (!reader) return -1;
  if (!reader->Json) return 1;
  if (reader->Status != 1) return reader->Status;
  Dom* node = reader->CurrentNode;
  // A null current node means that the stream has already left the root, so there are more leaves
  // than enters.
  if (!node) return Fail(reader);
  const Key name(key);
  const int64_t index = MemberIndex(*node, name.view());
  Dom* child = nullptr;
  if (index >= 0 && IsObjectCollection(node->objects()[static_cast<size_t>(index)].second)) {
    // Objects begun again under the key: the k-th entry takes the k-th.
    Dom& collection = node->objects()[static_cast<size_t>(index)].second;
    // The counter belongs to the parent, so it survives leaving the child. Three enters under a
    // key that holds [{..}, {..}] reach the first object, then the second, and then fail.
    const uint32_t k = (*TakenCount(reader, node, index))++;
    if (k >= collection.size()) return Fail(reader);
    child = &collection.array()[k];
  } else {
    // A missing key does not fail here: the subscript supplies a node for it, and it is the reads
    // inside that node that fail. EnterStreamArrayItem, by contrast, fails at once on a missing
    // key.
    child = &(*node)[name.c_str()];
  }
  // Leaving goes through the parent pointer alone, so it is set on every entry rather than
  // expected from the document.
  child->setParent(node);
  Arrive(reader, child);
  return 1;
}

int32_t EnterStreamArrayItem(ReadStreamDetails* reader, const char16_t* key, int32_t index) {
  if (!reader) return -1;
  if (!reader->Json) return 1;
  if (reader->Status != 1) return reader->Status;
  Dom* node = reader->CurrentNode;
  if (!node) return Fail(reader);
  const Key name(key);
  const int64_t at = MemberIndex(*node, name.view());
  if (at < 0 || index < 0) return Fail(reader);
  Dom* value = &node->objects()[static_cast<size_t>(at)].second;
  if (IsListOfLists(*value)) {
    // Lists begun again under the key: the items of the list now read.
    const uint32_t k = *TakenCount(reader, node, at);
    // The counter is read but not advanced, so all items of one list see the same k until
    // EndStreamListRead moves on. With [[1, 2], [3]], items 0 and 1 are 1 and 2; after the end
    // call, item 0 is 3.
    if (k >= value->size()) return Fail(reader);
    value = &value->array()[k];
    if (!value->isArray()) return Fail(reader);
  }
  Dom* target = value;
  if (value->isArray()) {
    if (static_cast<size_t>(index) >= value->size()) return Fail(reader);
    target = &value->array()[static_cast<size_t>(index)];
  } else if (index != 0) {
    // A single value is its own first and only item.
    return Fail(reader);
  }
  // The parent is set to the object that holds the key, not to the array in between, so a single
  // leave returns from the item to that object.
  target->setParent(node);
  Arrive(reader, target);
  return 1;
}

int32_t LeaveStreamObject(ReadStreamDetails* reader) { return reader ? Leave(reader) : -1; }

int32_t LeaveStreamArrayItem(ReadStreamDetails* reader, const char16_t* key, int32_t index) {
  // The key and index play no part, since the item entered already knows its parent.
  return reader ? Leave(reader) : -1;
}

int32_t EndStreamListRead(ReadStreamDetails* reader, const char16_t* key) {
  if (!reader) return -1;
  if (!reader->Json) return 1;
  if (reader->Status != 1) return reader->Status;
  const Dom* node = reader->CurrentNode;
  if (!node) return Fail(reader);
  const int64_t index = MemberIndex(*node, Key(key).view());
  // The counter is the one that value reads under this key use, so call this once per list, after
  // its last item. A missing key is not an error: an absent list ends without effect.
  if (index >= 0) ++*TakenCount(reader, node, index);
  return 1;
}

int32_t CountStreamValuesLeft(ReadStreamDetails* reader, const char16_t* key) {
  // Every failure reports 0 and leaves the status alone, so a loop driven by this count simply
  // does not run.
  if (!reader || !reader->Json || reader->Status != 1 || !reader->CurrentNode) return 0;
  const Dom* node = reader->CurrentNode;
  const int64_t index = MemberIndex(*node, Key(key).view());
  if (index < 0) return 0;
  const Dom& member = node->objects()[static_cast<size_t>(index)].second;
  const uint32_t taken = *TakenCount(reader, node, index);
  const size_t values = member.isArray() ? member.size() : 1;
  // More reads may have been tried than there are values, and the subtraction is unsigned, so that
  // case is caught first. For [4, 5, 6] after one read the result is 2.
  return taken >= values ? 0 : static_cast<int32_t>(std::min<size_t>(values - taken, INT32_MAX));
}

int32_t GetStreamArraySize(ReadStreamDetails* reader, int32_t structId, int32_t* count, char16_t* keyOut) {
  // For ID 0 neither the count nor the key output is written, so the caller must have initialised
  // both.
  if (structId == 0) return 1;
  const char16_t* key = GetStructIDJsonKey(structId);
  // The key is handed out before the stream is checked, so the caller has it even when the result
  // is -1.
  CopyKey(keyOut, key);
  if (!reader || !reader->Json || !reader->CurrentNode) return -1;
  if (reader->Status != 1) return reader->Status;
  const Dom* value = reader->CurrentNode->find(Key(key).view());
  // An absent member returns -1 without setting the stream status, which lets a caller probe for
  // optional records and read on.
  if (!value) return -1;
  // A member that is not an array is reported as 0 here, whereas ListJsonStructIDs counts it as 1.
  if (count) *count = value->isArray() ? static_cast<int32_t>(value->size()) : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Writer navigation

int32_t BeginStreamObject(WriteStreamDetails* writer, const char16_t* key) {
  if (!writer) return -1;
  if (!writer->Json) return 1;
  if (writer->Status != 1) return writer->Status;
  Dom* node = writer->CurrentNode;
  if (!node) return Fail(writer);
  const Key name(key);
  Dom* child = nullptr;
  if (node->isArray()) {
    // With an array as the current node, the new object goes under the key inside the last
    // element, so an empty array has nowhere to put it.
    if (node->size() == 0) return Fail(writer);
    child = &node->array().back()[name.c_str()];
  } else if (Dom* member = node->find(name.view()); member && (member->isObject() || IsObjectCollection(*member))) {
    // An object begun again under its key: the objects collect in an array.
    if (member->isObject()) {
      // The first object has to be taken out before its own member is made into the array that
      // will hold it. Beginning a second object under a key that holds {a} thus leaves [{a}, {}],
      // with the empty one current.
      Dom first = std::move(*member);
      member->append(std::move(first));
    }
    child = &member->append(Dom::Object());
  } else {
    // A member under this key that is neither an object nor a collection of objects is replaced by
    // the new empty object.
    child = &(*node)[name.c_str()];
    *child = Dom::Object();
  }
  child->setParent(node);
  writer->CurrentNode = child;
  return 1;
}

int32_t EndStreamObject(WriteStreamDetails* writer) {
  if (!writer) return -1;
  if (!writer->Json) return 1;
  if (writer->Status != 1) return writer->Status;
  if (!writer->CurrentNode) return Fail(writer);
  // Ending the outermost object leaves no current node; a value written after that returns -1.
  writer->CurrentNode = writer->CurrentNode->parent();
  return 1;
}

int32_t BeginStreamArrayItem(WriteStreamDetails* writer, const char16_t* key, bool item) {
  if (!writer) return -1;
  if (!writer->Json) return 1;
  if (writer->Status != 1) return writer->Status;
  Dom* node = writer->CurrentNode;
  if (!node) return Fail(writer);
  const Key name(key);
  // With item false the call only marks the start of a list and the current node stays, which is
  // why EndStreamArrayItem does nothing for that case. With item true it moves into a new element
  // that must be ended.
  if (!item) {
    Dom* member = node->find(name.view());
    if (!member) {
      (*node)[name.c_str()] = Dom();
    } else if (IsListOfLists(*member)) {
      member->append(Dom::Array());
    } else {
      // A list begun again under its key: each list becomes an element (a
      // null member is a first list that stayed empty).
      Dom first = std::move(*member);
      // An empty first list has to be filed as an array and not as null, because IsListOfLists
      // looks at the first element to recognise the form. Opening a list twice without values
      // gives [[], []].
      member->append(first.isNull() ? Dom::Array() : std::move(first));
      member->append(Dom::Array());
    }
    return 1;
  }
  Dom& value = (*node)[name.c_str()];
  Dom& element = value.toArray().append();
  // As in the reader, the parent is the object that holds the key, so ending the item skips the
  // array and returns there.
  element.setParent(node);
  writer->CurrentNode = &element;
  return 1;
}

int32_t EndStreamArrayItem(WriteStreamDetails* writer, const char16_t* key, bool item) {
  if (!writer) return -1;
  if (!writer->Json || !item) return 1;
  return EndStreamObject(writer);
}

// ---------------------------------------------------------------------------
// Values

int32_t JsonWriteStreamLong(WriteStreamDetails* writer, const char16_t* key, int32_t value) {
  return WriteValue(writer, key, Dom(value));
}

int32_t JsonWriteStreamShort(WriteStreamDetails* writer, const char16_t* key, int16_t value) {
  return WriteValue(writer, key, Dom(static_cast<int>(value)));
}

int32_t JsonWriteStreamByte(WriteStreamDetails* writer, const char16_t* key, uint8_t value) {
  // Bytes are filed as signed numbers: 200 is written as -56. JsonReadStreamByte keeps the low
  // eight bits, which turns -56 back into 200, so the two must change together.
  return WriteValue(writer, key, Dom(static_cast<int>(static_cast<int8_t>(value))));
}

int32_t JsonWriteStreamDouble(WriteStreamDetails* writer, const char16_t* key, double value) {
  return WriteValue(writer, key, Dom(value));
}

int32_t JsonWriteStreamFloat(WriteStreamDetails* writer, const char16_t* key, float value) {
  return WriteValue(writer, key, Dom(static_cast<double>(value)));
}

int32_t JsonWriteStreamString(WriteStreamDetails* writer, const char16_t* key, const char16_t* text) {
  std::string utf8;
  // A null text is filed as an empty one. A text with an unpaired surrogate returns -1 before
  // anything is added to the document.
  if (!WideToUtf8(text ? std::u16string_view(text) : std::u16string_view(), &utf8)) return -1;
  return WriteValue(writer, key, Dom(utf8));
}

int32_t JsonReadStreamLong(ReadStreamDetails* reader, const char16_t* key, int32_t* value) {
  int64_t read = 0;
  const int32_t status = ReadInteger(reader, key, true, &read);
  // The output is written on failure as well, as 0. A number too large for the type saturates
  // here, while the short and byte readers keep its low bits.
  if (value) *value = SaturatedInt32(read);
  return status;
}

int32_t JsonReadStreamShort(ReadStreamDetails* reader, const char16_t* key, int16_t* value) {
  int64_t read = 0;
  const int32_t status = ReadInteger(reader, key, true, &read);
  // Keeps the low 16 bits, so 70000 reads as 4464. The unsigned cast makes the mask work on the
  // two's complement pattern of a negative number.
  if (value) *value = static_cast<int16_t>(static_cast<uint64_t>(read) & 0xFFFF);
  return status;
}

int32_t JsonReadStreamByte(ReadStreamDetails* reader, const char16_t* key, uint8_t* value) {
  int64_t read = 0;
  // A byte is taken only from a member of an object. The current node itself is not accepted,
  // unlike for the long and short readers.
  const int32_t status = ReadInteger(reader, key, false, &read);
  if (value) *value = static_cast<uint8_t>(static_cast<uint64_t>(read) & 0xFF);
  return status;
}

int32_t JsonReadStreamDouble(ReadStreamDetails* reader, const char16_t* key, double* value) {
  double read = 0;
  const int32_t status = ReadReal(reader, key, &read);
  if (value) *value = read;
  return status;
}

int32_t JsonReadStreamFloat(ReadStreamDetails* reader, const char16_t* key, float* value) {
  double read = 0;
  const int32_t status = ReadReal(reader, key, &read);
  if (value) *value = static_cast<float>(read);
  return status;
}

int32_t JsonReadStreamString(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity) {
  // Emptied first, so that a missing value leaves an empty text and not the buffer's old content.
  if (buffer && capacity > 0) buffer[0] = 0;
  bool itself = false;
  const Dom* found = ValueToRead(reader, key, false, &itself);
  if (!found) return -1;
  const std::string text = found->asString(std::string());
  // Text too long for the buffer is cut and still counts as success; malformed UTF-8 returns -1
  // with the part before the fault in the buffer.
  return Utf8ToWide(text, buffer, capacity);
}

// ---------------------------------------------------------------------------
// Record types

const JsonStructKey* JsonStructKeyTable() { return kStructKeys; }
int32_t JsonStructKeyCount() { return static_cast<int32_t>(std::size(kStructKeys)); }

const char16_t* GetStructIDJsonKey(int32_t structId) {
  // The result is never null and points to static text, so callers may keep it and need not free
  // it. An ID without a row gives the empty text below.
  for (const JsonStructKey& row : kStructKeys)
    if (row.StructID == structId) return row.Key;
  return u"";
}

int32_t ListJsonStructIDs(JsonStructIDList* list, ReadStreamDetails* reader, const int32_t* candidates,
                          int32_t count) {
  if (!list) return -1;
  *list = JsonStructIDList{};
  // Without a JSON stream or candidates the list stays empty and the call still succeeds, so the
  // caller's loop over it ends at once.
  list->Reader = reader;
  if (!reader || !reader->Json || !candidates) return 1;
  for (int32_t i = 0; i < count; ++i) {
    if (!reader->CurrentNode) break;
    const char16_t* key = GetStructIDJsonKey(candidates[i]);
    if (!key[0]) continue;
    // Entries follow the order of the candidates, not that of the document. Since some IDs share a
    // key, candidates with the same key would all match one member; pass only those that belong at
    // this level.
    const Dom* value = reader->CurrentNode->find(Key(key).view());
    if (!value) continue;
    list->Entries.emplace_back(candidates[i], value->isArray() ? static_cast<int32_t>(value->size()) : 1);
  }
  return 1;
}

int32_t NextJsonStructID(JsonStructIDList* list, ReadStreamDetails* reader, char16_t* keyOut, int32_t* structId) {
  // The end of the list is signalled by ID 0, not by the return value, because 0 is also the index
  // of a first occurrence. Entries (1252, 2) and (1256, 1) yield 1252 with 0, 1252 with 1, 1256
  // with 0, then ID 0.
  if (structId) *structId = 0;
  CopyKey(keyOut, u"");
  if (!list) return 0;
  // A loop and not a single step, because an empty array is listed with a count of 0 and has to be
  // passed over.
  while (list->Position < list->Entries.size() && list->HandedOut >= list->Entries[list->Position].second) {
    ++list->Position;
    list->HandedOut = 0;
  }
  if (list->Position >= list->Entries.size()) {
    list->Key[0] = 0;
    return 0;
  }
  const int32_t id = list->Entries[list->Position].first;
  CopyText(list->Key, kJsonKeyChars, GetStructIDJsonKey(id));
  CopyKey(keyOut, list->Key);
  if (structId) *structId = id;
  return list->HandedOut++;
}

// ---------------------------------------------------------------------------
// Conversions

bool WideToUtf8(std::u16string_view text, std::string* out) {
  // On a false return the output holds what was converted before the fault, so callers must not
  // use it.
  out->clear();
  out->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      // Each half carries ten bits above the base 0x10000. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600, which is encoded below as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

int32_t Utf8ToWide(std::string_view text, char16_t* buffer, int32_t capacity) {
  int32_t stored = 0;
  // Once a character does not fit, nothing more is stored, even a shorter one that would, so the
  // result is always an unbroken start of the text.
  bool full = false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  int32_t result = 1;
  for (size_t i = 0; i < n;) {
    const unsigned char lead = p[i];
    char32_t c = 0;
    size_t length = 0;
    char32_t minimum = 0;
    // The lead byte fixes the length and the smallest value allowed for it. Continuation bytes,
    // C0, C1 and anything above F4 cannot begin a character and end the conversion with -1.
    if (lead < 0x80) {
      c = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      c = lead & 0x1F;
      length = 2;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      c = lead & 0x0F;
      length = 3;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      c = lead & 0x07;
      length = 4;
      minimum = 0x10000;
    } else {
      result = -1;
      break;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // does not read past it.
    if (i + length > n) {
      result = -1;
      break;
    }
    bool bad = false;
    for (size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    // The minimum rejects encodings longer than needed: E0 80 AF decodes to 0x2F, which is below
    // 0x800. Encoded surrogate halves are refused too, so the surrogates in the output come only
    // from the pair branch below.
    if (bad || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      result = -1;
      break;
    }
    i += length;
    if (c == 0) break;  // a text ends at its NUL
    // With a null buffer the loop only checks the text.
    if (full || !buffer) continue;
    const int32_t units = c >= 0x10000 ? 2 : 1;
    // One place is kept for the terminator, and a pair is stored whole or not at all: with
    // capacity 4 and two units stored, 2 + 2 exceeds 3 and the text ends there.
    if (stored + units > capacity - 1) {
      full = true;  // cut here; the rest is still checked
      continue;
    }
    if (units == 2) {
      // The reverse of the step in WideToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper bits
      // give D83D and lower ten bits DE00.
      buffer[stored++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      buffer[stored++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      buffer[stored++] = static_cast<char16_t>(c);
    }
  }
  // Reached after a failure as well, so a buffer with any capacity always ends up terminated.
  if (buffer && capacity > 0) buffer[stored] = 0;
  return result;
}
