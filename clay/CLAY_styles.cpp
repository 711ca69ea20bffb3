// Reporting styles: the lookups by component, the style of a drawing object,
// its resolved layer properties, and the lifetime of styles and attributes.
#include <cstring>
#include <string>
#include <vector>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "platform/lock.h"

namespace {

// Keeps the reporting styles of a drawing's settings and turns them into layer properties for a
// drawing object. A style is a list node that owns its texts and a list of attributes, keyed by
// component ID or, for IDs below 1, by layer name. AddMissingDefaultReportStyles brings a list up
// to the default tables. StyleOfObject then matches an object to a style of its kind, FindAttrib
// picks the component's attribute and GetStyleLayerProperties works out the values. Copies get
// their own texts and attributes, so each style can be dropped alone. The group name cache has its
// own lock; the style lists are used without one.
constexpr char kSource[] = "CLAY_styles";
constexpr int32_t kUnknownStyleMessage = 10925;  // "Unknown Style"
constexpr int32_t kUnknownMessage = 10481;       // "Unknown"
constexpr int32_t kStructIdIntersection = 1506;
constexpr int32_t kGroupNameChars = 100;
constexpr int32_t kDefaultGroupNameLength = 200;
constexpr int32_t kMessageChars = 1024;
constexpr int32_t kRestrictedHost = 5;

// The list links are untyped, so these casts hold only while a styles list contains nothing but
// ReportingStyle records and an Attribs list nothing but StyleAttrib records.
ReportingStyle* NextStyle(const ReportingStyle* style) { return static_cast<ReportingStyle*>(style->Header.Next); }
StyleAttrib* NextAttrib(const StyleAttrib* attribute) { return static_cast<StyleAttrib*>(attribute->Header.Next); }
ReportingStyle* FirstStyle(const LinkedList* list) { return static_cast<ReportingStyle*>(list->Head); }
StyleAttrib* FirstAttrib(const ReportingStyle* style) { return static_cast<StyleAttrib*>(style->Attribs.Head); }

std::u16string MessageText(int32_t id, const char16_t* text1 = nullptr) {
  char16_t text[kMessageChars];
  // The size is passed in bytes, not characters: 1024 characters of two bytes make 2048.
  GetQZCoreString(id, text, sizeof text, text1, nullptr, nullptr, nullptr);
  return text;
}

// Null for a component outside the table; each public lookup below turns that into its own
// fallback value.
const StyleComponentRow* FindComponent(int32_t componentId) {
  const StyleComponentRow* rows = StyleComponentRows();
  for (int32_t i = 0; i < StyleComponentRowCount(); ++i)
    if (rows[i].ComponentID == componentId) return &rows[i];
  return nullptr;
}

// Intersections are junctions: they take the junction styles (kind 1500),
// and the junction kind's handlers.
int32_t StyleKindOf(const void* object) {
  const int32_t kind = HeaderOf(object)->StructID;
  return kind == kStructIdIntersection ? kStyleKindJunction : kind;
}

// The style of an object in the settings: the style of its kind with the id
// it asks for, else its kind's default (the last style flagged as default,
// or the first of the kind), whose id the object then takes. The object
// remembers the style found.
ReportingStyle* StyleOfObject(DrawingSettings* settings, CorvaldCadEntity* object) {
  // With null settings the search is skipped and the object ends up without a style.
  ReportingStyle* found = nullptr;
  if (settings) {
    const int32_t kind = StyleKindOf(object);
    ReportingStyle* fallback = nullptr;
    for (ReportingStyle* style = FirstStyle(&settings->ReportingStyles); style; style = NextStyle(style)) {
      if (style->TypeID != kind) continue;
      if (style->ID == object->HostData.ReportingStyleID) {
        found = style;
        break;
      }
      // The first style of the kind is taken, then every later one flagged as default replaces it.
      // With styles 1, 2 (default) and 3 (default) and an object asking for 9, the fallback goes
      // 1, 2, 3 and ends at 3.
      if (!fallback || (style->Flags & kStyleFlagDefault)) fallback = style;
    }
    if (!found && fallback) {
      found = fallback;
      object->HostData.ReportingStyleID = fallback->ID;
    }
  }
  // Written even when nothing was found, so that a pointer left by an earlier lookup is cleared.
  object->HostData.ReportingStyle = found;
  return found;
}

// The first attribute with the ID wins. Attributes filed by layer name can share an ID, so for
// those the layer name has to be compared instead.
StyleAttrib* FindAttrib(const ReportingStyle* style, int32_t componentId) {
  for (StyleAttrib* attribute = FirstAttrib(style); attribute; attribute = NextAttrib(attribute))
    if (attribute->ID == componentId) return attribute;
  return nullptr;
}

// Frees what a style owns but neither the record nor its place in a list; those stay with the
// caller. It also undoes a style whose building stopped halfway.
void ReleaseStyleContents(ReportingStyle* style) {
  for (sChar** text : {&style->Name, &style->Notes, &style->Description, &style->LayerNamePrefix})
    CopyTosChar(kSource, __LINE__, text, nullptr);
  for (StyleAttrib* attribute = FirstAttrib(style); attribute;) {
    // The link has to be read before the record that holds it is released.
    StyleAttrib* next = NextAttrib(attribute);
    CopyTosChar(kSource, __LINE__, &attribute->LayerName, nullptr);
    ReleaseMemory(attribute, kSource, __LINE__);
    attribute = next;
  }
  // The list still points at released records here. Resetting it lets the style be filled again,
  // as CopyReportStyle does with an existing destination.
  style->Attribs = LinkedList();
}

// Copies a text into a string; false when a non-empty text could not be
// stored.
bool StoreText(sChar** string, const char16_t* text, int32_t line) {
  CopyTosChar(kSource, line, string, text);
  // A null or empty text counts as stored whatever the string holds afterwards, so only a real
  // text can fail.
  return !text || !text[0] || *string;
}

// A style's defaults: the table rows of its own id when it is a built-in
// style of its kind, else those of its kind's default style. 0 when none.
int32_t DefaultsStyleID(const ReportingStyle* style) {
  const StyleTableRow* rows = StyleTableRows();
  for (int32_t i = 0; i < StyleTableRowCount(); ++i)
    if (rows[i].TypeID == style->TypeID && rows[i].ID == style->ID) return rows[i].ID;
  // Reached when the style's own ID has no row for its kind, as with a user's style: it then
  // borrows the attributes of the default style of that kind.
  for (int32_t i = 0; i < StyleTableRowCount(); ++i)
    if (rows[i].TypeID == style->TypeID && (rows[i].Flags & kStyleFlagDefault)) return rows[i].ID;
  return 0;
}

// Tells whether a style already covers a default row. Positive component IDs identify an attribute
// by themselves; rows with other IDs are told apart by their layer name, which is compared here
// with regard to case.
bool StyleHasRow(const ReportingStyle* style, const StyleAttribDefault& row) {
  if (row.ComponentID > 0) return FindAttrib(style, row.ComponentID) != nullptr;
  char16_t name[kMessageChars];
  StyleAttribDefaultLayerName(&row, name, kMessageChars);
  for (StyleAttrib* attribute = FirstAttrib(style); attribute; attribute = NextAttrib(attribute))
    if (attribute->ID <= 0 && std::u16string_view(sCharPtr(attribute->LayerName)) == name) return true;
  return false;
}

// Group names are worked out once and kept, under their lock.
platform::CriticalSection groupNameSection;
std::vector<std::u16string>& GroupNameCache() {
  static std::vector<std::u16string> cache;
  return cache;
}

}  // namespace

// Writes the name into the caller's buffer and returns that buffer, so the result lasts only as
// long as the buffer does. A null row, or one without a message or text, gives an empty name.
const char16_t* StyleAttribDefaultLayerName(const StyleAttribDefault* row, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return u"";
  buffer[0] = u'\0';
  if (!row) return buffer;
  // A message takes precedence over the fixed text. The capacity counts characters and is doubled
  // because GetQZCoreString is given bytes.
  if (row->LayerNameMessage > 0)
    GetQZCoreString(row->LayerNameMessage, buffer, capacity * 2, nullptr, nullptr, nullptr, nullptr);
  else if (row->LayerNameText)
    CopyText(buffer, static_cast<size_t>(capacity), row->LayerNameText);
  return buffer;
}

int32_t GetReportStyleAttribCoreResourceID(int32_t componentId) {
  const StyleComponentRow* row = FindComponent(componentId);
  return row ? row->NameMessage : kUnknownStyleMessage;
}

int32_t GetReportStyleAttribGroup(int32_t componentId) {
  const StyleComponentRow* row = FindComponent(componentId);
  return row ? row->Group : 0;
}

int32_t GetReportStyleAttribCreateLayerFlag(int32_t componentId) {
  const StyleComponentRow* row = FindComponent(componentId);
  return row ? row->CreateLayer : 0;
}

// Returns the component's whole host mask and, through hostFlag, the part of it that concerns the
// running host.
int32_t GetReportStyleAttribLandrixFlag(int32_t componentId, int32_t* hostFlag) {
  const StyleComponentRow* row = FindComponent(componentId);
  const int32_t mask = row ? row->HostMask : 0;
  if (hostFlag && Settings) {
    const int32_t host = Settings->HostProductCode;
    // Host n owns bit n - 1, so host 5 tests 1 << 4 and hostFlag becomes 16 or 0, not 1 or 0. Host
    // 0 takes the testing mode setting instead. For other hosts, or without Settings, hostFlag
    // keeps the caller's value.
    if (host >= 1 && host <= 7)
      *hostFlag = mask & (1 << (host - 1));
    else if (host == 0)
      *hostFlag = Settings->HiddenTestingMode;
  }
  return mask;
}

// Returns 1 when the group is known for the kind, or -1 with the text left untouched. A null text
// is allowed and still fills the cache.
int32_t GetReportStyleAttribGroupName(int32_t group, int32_t typeId, char16_t* text, int32_t length) {
  const StyleGroupNameRow* rows = StyleGroupNameRows();
  const int32_t count = StyleGroupNameRowCount();
  int32_t index = 0;
  while (index < count && !(rows[index].Group == group && rows[index].TypeID == typeId)) ++index;
  if (index == count) return -1;
  platform::ScopedLock lock(groupNameSection);
  std::vector<std::u16string>& cache = GroupNameCache();
  // The cache runs parallel to the row table, one name per row index. It is sized on the first
  // call, and all names start empty.
  if (cache.size() != static_cast<size_t>(count)) cache.assign(static_cast<size_t>(count), std::u16string());
  std::u16string& name = cache[static_cast<size_t>(index)];
  // An empty entry means not worked out yet. The message is tried first, then the fixed text cut
  // to 99 characters, then the "Unknown" message.
  if (name.empty()) {
    const StyleGroupNameRow& row = rows[index];
    if (row.NameMessage > 0) name = MessageText(row.NameMessage);
    if (name.empty() && row.FixedText) name = std::u16string(row.FixedText).substr(0, kGroupNameChars - 1);
    if (name.empty()) name = MessageText(kUnknownMessage);
  }
  // Copied while the lock is held, since the name is a reference into the shared cache. A length
  // of zero or less is taken as 200, so such a caller needs a buffer of that size.
  if (text) CopyText(text, static_cast<size_t>(length > 0 ? length : kDefaultGroupNameLength), name);
  return 1;
}

// The lowest answer is 1, also for a null or empty list, so an ID made by adding one to it starts
// at 2 or higher.
int32_t GetMaxStyleID(const LinkedList* styles) {
  int32_t highest = 1;
  if (!styles) return highest;
  for (ReportingStyle* style = FirstStyle(styles); style; style = NextStyle(style))
    if (style->ID > highest) highest = style->ID;
  return highest;
}

int32_t ValidateReportingStyle(ReportingStyle* style) {
  if (!style) return -1;
  // The order matters: a style above 6 first loses its built-in flag, and the next step then sees
  // it as a user style and lifts an ID that is still below the user range. Running this again
  // changes nothing once the ID lies in that range.
  if (style->ID > 6) style->Flags = static_cast<int16_t>(style->Flags & ~(kStyleFlagBuiltIn | kStyleFlag8));
  if (!(style->Flags & kStyleFlagBuiltIn) && style->ID < kFirstUserStyleID) style->ID += kFirstUserStyleID;
  return 1;
}

// Builds an attribute from a default row and appends it to the style, which then owns it. Group is
// not set here; both callers fill it in afterwards.
StyleAttrib* NewStyleAttrib(DrawingSettings* settings, ReportingStyle* style, const StyleAttribDefault* row) {
  if (!settings || !style || !row) return nullptr;
  auto* attribute = AllocateRecord<StyleAttrib>(kStructIdStyleAttrib, kSource, 1337);
  if (!attribute) return nullptr;
  attribute->ID = row->ComponentID;
  attribute->Flags = static_cast<int16_t>(row->Flags);
  attribute->AttribFlags = static_cast<int16_t>(row->AttribFlags);
  attribute->HatchSpacing = row->HatchSpacing;
  attribute->HatchAngle = row->HatchAngle;
  attribute->FontID = row->FontID;
  attribute->FontScale = row->FontScale;
  attribute->LineTypeScale = row->LineTypeScale;
  char16_t layerName[kMessageChars];
  // The attribute is not in the list yet, so on failure only the record itself has to be released.
  if (!StoreText(&attribute->LayerName, StyleAttribDefaultLayerName(row, layerName, kMessageChars), 1347)) {
    ReleaseMemory(attribute, kSource, __LINE__);
    return nullptr;
  }
  // Only positive colour numbers are looked up. Zero and negative ones are stored unchanged in
  // RGB.
  attribute->RGB = row->ColourNumber > 0 ? GetRGBColour(row->ColourNumber) : row->ColourNumber;
  attribute->LineType = FindStandardLineType(settings, row->LineTypeID);
  const bool restricted = Settings && Settings->HostProductCode == kRestrictedHost;
  // One host has its own column of line weights. The ID chosen here also decides which loaded line
  // weight is matched on the next line.
  attribute->LineWeightID = restricted ? row->LineWeightIDHost5 : row->LineWeightID;
  attribute->LineWeight = FindMatchingLineWeight(settings, attribute->LineWeightID);
  // Linked in as the last step, so the style's list does not receive an attribute that is only
  // partly filled.
  AddToLList(attribute, &style->Attribs);
  return attribute;
}

// Works in passes that depend on each other: old numbers are put right, missing built-in styles
// are added, then missing attributes, then missing groups. One failed style or attribute is
// reported and skipped, and the result is still 1.
int32_t AddMissingDefaultReportStyles(DrawingSettings* settings) {
  if (!settings) return -1;
  // Called before any attribute is made, because NewStyleAttrib looks up line types and line
  // weights in these settings.
  GetLoadedLineWeights(settings);
  GetLoadedLineTypes(settings);
  LinkedList& styles = settings->ReportingStyles;

  // Styles filed by older versions: stand styles were numbered 3 and 4 and
  // junction styles 1 and 2; other low numbers that are not built in are
  // user styles.
  for (ReportingStyle* style = FirstStyle(&styles); style; style = NextStyle(style)) {
    // Stand styles 3 and 4 become 1 and 2. The new numbers no longer meet the condition, so a
    // second run leaves them alone.
    if (style->TypeID == kStyleKindAirportStand && (style->ID == 3 || style->ID == 4)) style->ID -= 2;
    // Junction styles 1 and 2 become 3 and 4. Each style is renumbered once per run, since the two
    // tests ask for different kinds.
    if (style->TypeID == kStyleKindJunction && (style->ID == 1 || style->ID == 2)) style->ID += 2;
    if (style->ID >= 1 && style->ID <= 4)
      style->Flags = static_cast<int16_t>(style->Flags | kStyleFlagBuiltIn);
    else if (style->ID >= kFirstUserStyleID)
      style->Flags = static_cast<int16_t>(style->Flags & ~(kStyleFlagBuiltIn | kStyleFlag8));
    else if (!(style->Flags & kStyleFlagBuiltIn))
      style->ID += kFirstUserStyleID;
    // Cleared on all styles already in the list, so that the mark later singles out just those
    // added by this call.
    style->Flags = static_cast<int16_t>(style->Flags & ~kStyleFlagAddedNow);
  }

  const StyleTableRow* table = StyleTableRows();
  for (int32_t i = 0; i < StyleTableRowCount(); ++i) {
    const StyleTableRow& row = table[i];
    bool present = false;
    // Kind, ID and built-in flag must all agree; a style with the right ID but without the flag
    // does not stand in for the built-in one. The flags were settled in the pass above.
    for (ReportingStyle* style = FirstStyle(&styles); style && !present; style = NextStyle(style))
      present = style->TypeID == row.TypeID && style->ID == row.ID && (style->Flags & kStyleFlagBuiltIn);
    if (present) continue;
    auto* style = AllocateRecord<ReportingStyle>(kStructIdReportingStyle, kSource, 1283);
    if (style) {
      style->ID = row.ID;
      style->TypeID = row.TypeID;
      style->Flags = row.Flags;
      style->NameMessageID = row.NameMessageID;
      const std::u16string id = DecimalText(row.ID);
      if (!StoreText(&style->Name, MessageText(row.NameMessage, id.c_str()).c_str(), __LINE__) ||
          !StoreText(&style->LayerNamePrefix, MessageText(row.PrefixMessage).c_str(), __LINE__)) {
        // The first text may have been stored before the second failed, so the contents go before
        // the record.
        ReleaseStyleContents(style);
        ReleaseMemory(style, kSource, __LINE__);
        style = nullptr;
      }
    }
    if (!style) {
      DisplayCADText((u"Failed to add missing style " + DecimalText(row.ID)).c_str());
      continue;
    }
    AddToLList(style, &styles);
    // The added-now mark tells the attribute pass below that the style is still empty.
    style->Flags = static_cast<int16_t>(style->Flags | kStyleFlagAddedNow | kStyleFlagBuiltIn);
  }

  const StyleAttribDefault* defaults = StyleAttribDefaultRows();
  for (ReportingStyle* style = FirstStyle(&styles); style; style = NextStyle(style)) {
    const int32_t defaultsId = DefaultsStyleID(style);
    const bool justAdded = (style->Flags & kStyleFlagAddedNow) != 0;
    for (int32_t i = 0; defaultsId && i < StyleAttribDefaultRowCount(); ++i) {
      const StyleAttribDefault& row = defaults[i];
      // Default rows are chosen by style ID alone, without a kind, so the IDs in the tables have
      // to differ between kinds. That is why the old stand and junction numbers are corrected
      // first.
      if (row.StyleID != defaultsId) continue;
      // A new style takes all its rows without comparison. An older one gets only those it lacks,
      // and its existing attributes keep their values.
      if (!justAdded && StyleHasRow(style, row)) continue;
      if (StyleAttrib* attribute = NewStyleAttrib(settings, style, &row)) {
        attribute->Group = GetReportStyleAttribGroup(row.ComponentID);
        continue;
      }
      // The style's name is a text of the data: it goes in as an argument.
      DisplayCADText((u"Style " + DecimalText(style->ID) + u" - " + sCharPtr(style->Name) +
                      u": Failed to add missing attrib " + DecimalText(row.ComponentID))
                         .c_str());
    }
    style->Flags = static_cast<int16_t>(style->Flags & ~kStyleFlagAddedNow);
  }

  // Fills in the group of attributes that came without one. Components unknown to the table give 0
  // again and are looked up anew on the next run.
  for (ReportingStyle* style = FirstStyle(&styles); style; style = NextStyle(style))
    for (StyleAttrib* attribute = FirstAttrib(style); attribute; attribute = NextAttrib(attribute))
      if (attribute->Group == 0) attribute->Group = GetReportStyleAttribGroup(attribute->ID);
  return 1;
}

// Falls back to the settings the object itself refers to. The lookup is not read-only: through
// StyleOfObject the object can take over the ID of its kind's default style.
StyleAttrib* GetReportStyleAttrib(DrawingSettings* settings, CorvaldCadEntity* object, int32_t componentId) {
  if (!object) return nullptr;
  if (!settings) settings = object->HostData.DrawingSettings;
  if (!settings) return nullptr;
  ReportingStyle* style = StyleOfObject(settings, object);
  return style ? FindAttrib(style, componentId) : nullptr;
}

// Fills the properties for one component of an object; 1 when done, -1 when there is no object, no
// result record, no style or no such attribute. It can change the object's style ID and can add an
// attribute to the style.
int32_t GetStyleLayerProperties(CorvaldCadEntity* object, int32_t componentId, StyleLayerProperties* properties,
                                DrawingSettings* settings) {
  if (!object || !properties) return -1;
  // Only the part behind the header is cleared, so the record's header survives. When the style or
  // attribute is missing, the caller is left with these defaults.
  std::memset(reinterpret_cast<char*>(properties) + sizeof(StructHeader), 0,
              sizeof(StyleLayerProperties) - sizeof(StructHeader));
  properties->Colour = -1;
  properties->LineTypeScale = 1000;

  if (!settings) settings = object->HostData.DrawingSettings;
  ReportingStyle* style = StyleOfObject(settings, object);
  if (!style) return -1;
  StyleAttrib* attribute = FindAttrib(style, componentId);
  if (!attribute) return -1;

  // The kind's handler forms the layer name from the object and attribute. Without a handler the
  // name stays empty from the clearing above.
  const DwgExternalEntityFunctions* kind = FindExternalFuncFromID(StyleKindOf(object));
  if (kind && kind->ElementLayerNameFunc)
    reinterpret_cast<LayerNameHandlerFn>(kind->ElementLayerNameFunc)(object, attribute, properties->LayerName, nullptr);

  const char16_t* layerName = sCharPtr(attribute->LayerName);
  StyleAttrib* named = nullptr;
  // An attribute with a negative ID describes a layer by name. If one carries the component's
  // layer name, regardless of case, its values replace those of the component.
  for (StyleAttrib* candidate = FirstAttrib(style); candidate && !named; candidate = NextAttrib(candidate))
    if (candidate->ID < 0 && CompareTextNoCase(sCharPtr(candidate->LayerName), layerName) == 0) named = candidate;
  if (!named && style->ID > 0) {
    const StyleAttribDefault* rows = StyleAttribDefaultRows();
    for (int32_t i = 0; i < StyleAttribDefaultRowCount(); ++i) {
      // The default rows for named layers carry the negated style ID as component: for style 3
      // these are rows with StyleID 3 and ComponentID -3.
      if (rows[i].StyleID != style->ID || rows[i].ComponentID != -style->ID) continue;
      char16_t rowName[kMessageChars];
      if (CompareTextNoCase(StyleAttribDefaultLayerName(&rows[i], rowName, kMessageChars), layerName) != 0) continue;
      // The new attribute joins the style, so the next call finds it in the search above. If it
      // cannot be made, the component's own attribute serves.
      named = NewStyleAttrib(settings, style, &rows[i]);
      if (named) named->Group = GetReportStyleAttribGroup(componentId);
      break;
    }
  }
  const StyleAttrib* source = named ? named : attribute;

  // The attribute's bits are moved to other places in the result: flags of 0x0203 give 0x01 | 0x02
  // | 0x04 = 0x07. The first result bit can also come from the component table alone.
  const uint16_t flags = static_cast<uint16_t>(source->Flags);
  int32_t result = 0;
  if ((flags & 0x0001) || GetReportStyleAttribCreateLayerFlag(componentId)) result |= 0x01;
  if (flags & 0x0200) result |= 0x02;
  if (flags & 0x0002) result |= 0x04;
  if (flags & 0x0004) result |= 0x08;
  if (flags & 0x0010) result |= 0x10;
  properties->Flags = result;

  // A set bit here holds its value back. The property then keeps what was set at the start: colour
  // -1, line type scale 1000, line weight and line type zero.
  const int32_t attribFlags = source->AttribFlags;
  if (!(attribFlags & kAttribFlagsColour)) properties->Colour = source->RGB;
  if (!(attribFlags & kAttribFlagsLineWeight)) properties->LineWeight = source->LineWeight;
  if (!(attribFlags & kAttribFlagsLineType)) properties->LineType = source->LineType;
  if (!(attribFlags & kAttribFlagsLineTypeScale)) properties->LineTypeScale = source->LineTypeScale;
  return 1;
}

// Makes a deep copy in a new record, or in the given destination after emptying it. A null source
// changes nothing and returns the destination. The copy is not put into a list; that is left to
// the caller.
ReportingStyle* CopyReportStyle(const ReportingStyle* source, ReportingStyle* destination) {
  // A style copied onto itself is already its copy: releasing the
  // destination first would release the source.
  if (!source || source == destination) return destination;
  const bool created = !destination;
  if (created) {
    destination = AllocateRecord<ReportingStyle>(kStructIdReportingStyle, kSource, 1753);
    if (!destination) return nullptr;
  } else {
    ReleaseStyleContents(destination);
  }
  CopyListStruct(destination, source);
  // The payload copy shares the source's texts and attributes: the copy gets
  // its own.
  destination->Name = destination->Notes = destination->Description = destination->LayerNamePrefix = nullptr;
  destination->Attribs = LinkedList();
  // The chain stops at the first text that cannot be stored, and the attribute loop then does not
  // start.
  bool complete = StoreText(&destination->Name, sCharPtr(source->Name), __LINE__) &&
                  StoreText(&destination->Notes, sCharPtr(source->Notes), __LINE__) &&
                  StoreText(&destination->Description, sCharPtr(source->Description), __LINE__) &&
                  StoreText(&destination->LayerNamePrefix, sCharPtr(source->LayerNamePrefix), __LINE__);
  for (StyleAttrib* from = FirstAttrib(source); from && complete; from = NextAttrib(from)) {
    auto* to = AllocateRecord<StyleAttrib>(kStructIdStyleAttrib, kSource, 1787);
    if (!to) {
      complete = false;
      break;
    }
    CopyListStruct(to, from);
    // Until this is cleared, both attributes point at the same text, and storing or releasing the
    // copy's name would touch the source's.
    to->LayerName = nullptr;
    // Linked in before its name is stored, so that ReleaseStyleContents finds it if that fails.
    AddToLList(to, &destination->Attribs);
    complete = StoreText(&to->LayerName, sCharPtr(from->LayerName), __LINE__);
  }
  if (complete) return destination;
  // After a failure, a destination given by the caller stays allocated but empty; only a record
  // made here is released.
  ReleaseStyleContents(destination);
  if (created) ReleaseMemory(destination, kSource, __LINE__);
  return nullptr;
}

// Appends copies to whatever the destination already holds. A style that cannot be copied is left
// out and turns the result to -1, while the others are still copied.
int32_t CopyReportStylesList(LinkedList* destination, const LinkedList* source) {
  if (!destination || !source) return -1;
  int32_t result = 1;
  // The styles the source holds now: a list copied onto its own end must not
  // go on into the copies it appends.
  const void* last = source->Tail;
  for (ReportingStyle* style = FirstStyle(source); style; style = NextStyle(style)) {
    if (ReportingStyle* copy = CopyReportStyle(style, nullptr))
      AddToLList(copy, destination);
    else
      result = -1;
    // Tested after copying, so the last original style is still included.
    if (style == last) break;
  }
  return result;
}

// The style must be in a list, or RemoveFromList has nothing to unlink. Null counts as done.
int32_t DropReportStyle(ReportingStyle* style) {
  if (!style) return 1;
  ReleaseStyleContents(style);
  RemoveFromList(style);
  ReleaseMemory(style, kSource, __LINE__);
  return 1;
}

int32_t DropReportStylesList(LinkedList* styles) {
  if (!styles) return 1;
  while (ReportingStyle* style = FirstStyle(styles)) {
    ReleaseStyleContents(style);
    // The head moves on before the record is released. Backward links are not repaired on the way,
    // since the whole list is reset at the end.
    styles->Head = style->Header.Next;
    ReleaseMemory(style, kSource, __LINE__);
  }
  *styles = LinkedList();
  return 1;
}
