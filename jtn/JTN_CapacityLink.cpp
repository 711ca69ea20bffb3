// The junction side of the capacity-program link and the junction kind's
// drawing-level handlers.
#include "jtn/JTN_CapacityLink.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_Standards.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// Ties the roundabouts of a drawing to a separate capacity program: it names, saves, opens and
// closes the drawing's data file and sends roundabouts on request. The handlers at the end take
// the host's drawing events and pass them to the functions above. State lies at three levels: the
// global link word behind LinkState, the link flags and open-file count of a drawing, and the flag
// words of a roundabout. An open-file count above zero lets a resync send directly; otherwise
// CreateArcadyLink is asked to start the link. Data-file names are built by CapacityDataFileName,
// which decides which folders may be used.
constexpr char kSource[] = "..\\jtn\\JTN_CapacityLink";
// Upper bound of one drawing-wide resync; roundabouts past it are left out of the target list.
constexpr int32_t kMaxTargets = 500;
constexpr int64_t kResyncGuardSeconds = 10;
constexpr uint32_t kQuestionBox = platform::MB_YESNO | platform::MB_ICONQUESTION;
constexpr uint32_t kInformationBox = platform::MB_OK | 0x40;
constexpr char16_t kDefaultExtension[] = u".ARC8";

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
CapacityLinkClock clock_ = &SystemSeconds;

// Returns a reference, so callers change the global word in place. Without Settings a local static
// word stands in, and bits set in it last from call to call.
int32_t& LinkState() {
  static int32_t none = 0;
  return Settings ? Settings->CapacityLinkState : none;
}
WindowHandle Window() { return Settings ? Settings->CadWindow : nullptr; }

// Only an explicit Yes counts, so any other result of the box is taken as a refusal.
bool Ask(int32_t id, const char16_t* text = nullptr, int32_t caption = 0) {
  return MessageBoxById(Window(), id, caption, kQuestionBox, text, nullptr) == platform::IDYES;
}
void Tell(int32_t id, const char16_t* text = nullptr) {
  MessageBoxById(Window(), id, 0, kInformationBox, text, nullptr);
}

// Only a positive answer means erased; zero or a negative answer leaves the object counted as
// live.
bool Erased(CorvaldCadEntity* object) { return IsCorvaldCadEntityErased(object, 1) > 0; }

// The drawing's junctions, or only its live roundabouts.
std::vector<Junction*> Junctions(const DrawingSettings* settings) {
  std::vector<Junction*> found;
  if (!settings) return found;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    if (Junction* junction = AsJunction(item)) found.push_back(junction);
    // A node linked to itself ends the list. It is tested after the node has been collected, so
    // the last junction is kept and the walk still ends.
    if (HeaderOf(item)->Next == item) break;
  }
  return found;
}
std::vector<JunctionRoundabout*> LiveRoundabouts(const DrawingSettings* settings) {
  std::vector<JunctionRoundabout*> found;
  for (Junction* junction : Junctions(settings))
    if (junction->Type == kJunctionKindRoundabout && AsRoundabout(junction) && !Erased(junction))
      found.push_back(AsRoundabout(junction));
  return found;
}

bool TakesPart(const JunctionRoundabout* r) { return (r->ArcadyFlags & kArcadyLinkEnabled) != 0; }
// A resync sends only roundabouts with at least two arms.
bool HasArms(const JunctionRoundabout* r) { return CountJunctionArms(r) >= 2; }

std::u16string Title(const CorvaldCadEntity* junction) { return sCharPtr(junction->HostData.Title); }

// Asks to enable the roundabout for the link; true when it now takes part.
bool AskToEnable(JunctionRoundabout* r) {
  // The title is held in a local string so that the pointer given to the message box stays valid
  // while the box is open.
  const std::u16string title = Title(r);
  if (!Ask(11000, title.c_str())) return false;
  r->ArcadyFlags |= kArcadyLinkEnabled;
  return true;
}

// ---------------------------------------------------------------------------
// File names

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Bounded copy of a text of at most `limit` characters; empty when longer.
std::u16string Bounded(const char16_t* text, size_t limit) {
  if (!text) return {};
  // At most limit + 1 characters are read, so an array of limit + 1 elements is not overrun even
  // without a terminator. A longer text becomes empty instead of being cut, since a cut path could
  // name another file. With limit 3, "abc" is returned whole, while "abcd" counts to 4 and gives
  // an empty text.
  size_t length = 0;
  while (length <= limit && text[length]) ++length;
  return length > limit ? std::u16string() : std::u16string(text, length);
}

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  // The separator itself is dropped, and a bare file name gives an empty folder, which callers
  // take as "no folder known".
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}
std::u16string BaseNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // Only the last extension goes: "plan.v2.dwg" becomes "plan.v2". A dot at position 0 is kept, so
  // ".dwg" does not shrink to an empty name.
  if (const size_t dot = name.find_last_of(u'.'); dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}
// A plain file-name part: no folders, no drive, not "." or "..".
bool IsPlainName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return IsSeparator(c) || c == u':' || c < 0x20; });
}
// Folders compare without letter case, with either separator and without a
// trailing one.
std::u16string FolderKey(std::u16string folder) {
  // Only A to Z are folded, so other letters must match exactly. "C:\Jobs\" and "c:/jobs" both
  // give "c:/jobs", and a lone "/" survives because the trimming stops at one character.
  for (char16_t& c : folder) {
    if (c == u'\\') c = u'/';
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return folder;
}
// Also used on whole file paths, not just on folders.
bool SameNameNoCase(const std::u16string& a, const std::u16string& b) { return FolderKey(a) == FolderKey(b); }

std::u16string DrawingName(const DrawingSettings* settings) {
  std::u16string name = Bounded(settings->DrawingFilePath, kDrawingSettingsPathChars - 1);
  // Reached when the full path is empty or too long; the name taken here may have no folder.
  if (name.empty()) name = Bounded(settings->DrawingFileName, kDrawingSettingsPathChars - 1);
  return name;
}

std::u16string Extension(const DrawingSettings* settings) {
  const std::u16string extension = Bounded(settings->ArcadyFileExtension, kArcadyExtensionChars - 1);
  // The length test must come first, because substr(1) on an empty string throws. The part after
  // the dot must be a plain name, so an extension holding a separator falls back to the default.
  if (extension.size() < 2 || extension[0] != u'.' || !IsPlainName(extension.substr(1))) return kDefaultExtension;
  return extension;
}

}  // namespace

// Null brings the system clock back.
void SetCapacityLinkClock(CapacityLinkClock clock) { clock_ = clock ? clock : &SystemSeconds; }

// Builds folder, "/", prefix, base name and extension; an empty result means no usable name, and
// callers must test for it. For "C:/jobs/plan.dwg" with prefix "A_" and extension ".ARC8" the
// result is "C:/jobs/A_plan.ARC8".
std::u16string CapacityDataFileName(DrawingSettings* settings, const char16_t* drawingFileName,
                                    const char16_t* prefixText) {
  if (!settings) return {};
  std::u16string drawing = Bounded(drawingFileName, kDrawingSettingsPathChars - 1);
  if (drawing.empty()) drawing = DrawingName(settings);
  const std::u16string base = BaseNameOf(drawing);
  if (!IsPlainName(base)) return {};
  std::u16string drawingFolder = FolderOf(drawing);
  // A name given without a folder borrows the folder of the drawing, while the base name stays
  // that of the argument.
  if (drawingFolder.empty()) drawingFolder = FolderOf(DrawingName(settings));
  const std::u16string userFolder = Bounded(GetMySweptonDataFolder(), kDrawingSettingsPathChars - 1);
  std::u16string folder = !drawingFolder.empty() ? drawingFolder : userFolder;
  const std::u16string filed = Bounded(sCharPtr(settings->ArcadyFilePath), kDrawingSettingsPathChars - 1);
  // The length of the stored text is tested, not the bounded copy, so that a folder too long to
  // copy still reaches the message below.
  if (sCharLen(settings->ArcadyFilePath) > 0) {
    // The stored folder only selects between the two known folders. Its own text is not used for
    // the file name, so a drawing cannot direct the data file elsewhere.
    if (!filed.empty() && !drawingFolder.empty() && SameNameNoCase(filed, drawingFolder)) {
      folder = drawingFolder;
    } else if (!filed.empty() && !userFolder.empty() && SameNameNoCase(filed, userFolder)) {
      folder = userFolder;
    } else {
      const std::u16string line = u"Capacity link: the data-file folder stored in the drawing is not used: " +
                                  (filed.empty() ? std::u16string(u"(too long)") : filed);
      DisplayCADText(line.c_str());
    }
  }
  if (folder.empty()) return {};
  std::u16string prefix = Bounded(prefixText, kArcadyExtensionChars - 1);
  // An unsuitable prefix is dropped and the name is built without it; it does not make the call
  // fail.
  if (!prefix.empty() && !IsPlainName(prefix)) prefix.clear();
  std::u16string name = folder + u"/" + prefix + base + Extension(settings);
  // The longest name accepted has kDrawingSettingsPathChars - 1 characters, which leaves room for
  // a terminator in a buffer of that size.
  if (name.size() >= static_cast<size_t>(kDrawingSettingsPathChars)) return {};
  return name;
}

// ---------------------------------------------------------------------------
// Resynchronisation and sends

bool AnyRoundaboutLinkEnabled(const DrawingSettings* settings) {
  // Arms are not counted here, unlike in the resync: an enabled roundabout with a single arm
  // already makes the link needed.
  for (JunctionRoundabout* r : LiveRoundabouts(settings))
    if (TakesPart(r)) return true;
  return false;
}

// Passes a series of gates, each of which can end the request. The result is 1 on every path, so
// it does not tell whether anything was sent. What a Yes has changed, such as an enabled
// roundabout or the link switched on, stays changed when a later gate stops the request.
int32_t ResyncCapacityLink(DrawingSettings* settings, CorvaldCadEntity* record, int32_t selected) {
  // A record that is not a roundabout gives null here and is handled like no record at all.
  JunctionRoundabout* given = AsRoundabout(record);
  bool justEnabled = false;
  // 1. The selection.
  if (given) {
    if (!HasArms(given)) {
      Tell(11340);
      return 1;
    }
    if (!TakesPart(given)) {
      if (!AskToEnable(given)) return 1;
      justEnabled = true;
    }
  } else if (selected > 1) {
    Tell(11115);
    return 1;
  }
  const std::vector<JunctionRoundabout*> all = LiveRoundabouts(settings);
  // 2. Something in the drawing takes part.
  if (!justEnabled) {
    // A given roundabout adds one even when the list holds it too, so this is not an exact total.
    // It makes counted 0 possible only for a drawing-wide request.
    int32_t counted = static_cast<int32_t>(all.size()) + (given ? 1 : 0);
    int32_t taking = 0;
    JunctionRoundabout* only = given;
    for (JunctionRoundabout* r : all) {
      if (!only) only = r;
      if (HasArms(r) && TakesPart(r)) ++taking;
    }
    // Counts the given roundabout only when the list lacks it, as it does for an erased one.
    if (given && HasArms(given) && TakesPart(given) && std::find(all.begin(), all.end(), given) == all.end()) ++taking;
    if (counted == 0) {
      Tell(11266);
      return 1;
    }
    if (taking == 0) {
      // A sole roundabout can be offered for enabling directly; among several the choice is left
      // to the user, who is told so and the request ends.
      if (counted == 1 && only) {
        if (!AskToEnable(only)) return 1;
      } else {
        Tell(11341);
        return 1;
      }
    }
  }
  // 3. A usable version of the program.
  if (!VerifyVersionFromArcady()) {
    Tell(11100);
    return 1;
  }
  // 4. The link's state.
  int32_t& state = LinkState();
  // Failed is tested before off and waiting, so a failed link gets its own question. A Yes there
  // clears the failed and waiting bits but leaves the on bit as it was.
  if (state & kCapacityLinkFailed) {
    if (!Ask(11262, nullptr, 11263)) return 1;
    state &= ~(kCapacityLinkFailed | kCapacityLinkWaiting);
  } else if (!(state & kCapacityLinkOn)) {
    if (!Ask(11264)) return 1;
    state |= kCapacityLinkOn;
    state &= ~(kCapacityLinkFailed | kCapacityLinkWaiting);
  } else if (state & kCapacityLinkWaiting) {
    const int64_t requested = Settings ? Settings->CapacityLinkRequestTime : 0;
    // A request time below 1000 is taken as not set and does not block. Otherwise the wait must
    // exceed 10 seconds: for a request at 5000, the clock at 5010 still blocks and 5011 lets the
    // new request through.
    if (requested < 1000 || clock_() - requested > kResyncGuardSeconds) state &= ~kCapacityLinkWaiting;
    if (state & kCapacityLinkWaiting) {
      char16_t text[512] = {};
      GetQZCoreString(11265, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr);
      // Falls back to a built-in text so that the box is not blank when the lookup yields nothing.
      const char16_t* shown = text[0] ? text : u"Resync in progress (awaiting reply) - so stop hitting the resync button";
      MessageBoxWithText(Window(), shown, nullptr, kInformationBox, 1);
      DisplayCADText(shown);
      return 1;
    }
  }
  // 5. The roundabouts to send.
  const bool running = IsArcadyLinkRunning() == 1;
  std::vector<JunctionRoundabout*> targets;
  if (given) {
    if (!HasArms(given)) {
      Tell(11340);
      return 1;
    }
    if (!TakesPart(given) && !AskToEnable(given)) return 1;
    targets.push_back(given);
  } else {
    for (JunctionRoundabout* r : LiveRoundabouts(settings))
      if (HasArms(r) && TakesPart(r) && static_cast<int32_t>(targets.size()) < kMaxTargets) targets.push_back(r);
    // Possible even after step 2, when the roundabout just enabled has fewer than two arms.
    if (targets.empty()) return 1;
    if (targets.size() > 1 && !Ask(11255)) return 1;
  }
  // 6. Sent at once while the link runs with the drawing's file open.
  if (running && settings && settings->ArcadyOpenFiles > 0) {
    for (JunctionRoundabout* r : targets) {
      r->ArcadyLinkState |= kArcadyQueued;
      // With the state bits cleared no step counts as up to date, so the recalculation does not
      // skip the arm geometry and the values sent are fresh.
      r->RecalculationState = 0;
      RecalculateJunction(r, 0);
      // Clearing the construct bit after the recalculation and before the send makes the link
      // receive the construct again, followed by the geometry.
      r->ArcadyLinkState = (r->ArcadyLinkState & ~kArcadyConstructSent) | kArcadyQueued;
      r->ArcadyFlags |= kArcadySendAsked | kArcadyGeometrySent;
      SendJunctionToCapacityLink(r, 1);
    }
    return 1;
  }
  // 7. Otherwise the link module is asked to start the link.
  state |= kCapacityLinkWaiting;
  // The waiting bit set just above is what step 4 of the next request tests.
  if (settings) settings->ArcadyLinkFlags |= kDrawingLinkResyncAsked | kDrawingLinkSendAllowed;
  DrawingSettings* linkSettings = settings;
  JunctionRoundabout* single = nullptr;
  // A single target is named to the link, and its own drawing settings take precedence over those
  // passed in. With several targets the link gets null and only the drawing settings.
  if (targets.size() == 1) {
    single = targets[0];
    single->ArcadyFlags |= kArcadySendAsked;
    if (single->HostData.DrawingSettings) linkSettings = single->HostData.DrawingSettings;
  }
  CreateArcadyLink(nullptr, 1, linkSettings, single, 1);
  return 1;
}

// Unlike ResyncCapacityLink, this rejects a junction that is not a roundabout with -1 instead of
// going on drawing-wide.
int32_t ResyncRoundaboutCapacityLink(DrawingSettings* settings, CorvaldCadEntity* junction, int32_t selected) {
  if (junction) {
    if (!AsRoundabout(junction)) return -1;
    return ResyncCapacityLink(settings, junction, selected);
  }
  ResyncCapacityLink(settings, nullptr, selected);
  return 1;
}

// Resends one roundabout without questions and without testing its arms or its link flag. With
// direct set it is sent at once; otherwise it is sent only while the drawing has a file open, and
// the link is asked to start if not.
void ResendJunctionToCapacityLink(CorvaldCadEntity* record, bool direct) {
  JunctionRoundabout* r = AsRoundabout(record);
  if (!r) return;
  // The construct bit must be cleared before either route, or only the geometry would be handed
  // over.
  r->ArcadyLinkState = (r->ArcadyLinkState & ~kArcadyConstructSent) | kArcadyQueued;
  r->ArcadyFlags |= kArcadySendAsked | kArcadyGeometrySent;
  if (direct) {
    SendJunctionToCapacityLink(r, 1);
    return;
  }
  DrawingSettings* settings = r->HostData.DrawingSettings;
  if (settings) settings->ArcadyLinkFlags |= kDrawingLinkResyncAsked;
  if (settings && settings->ArcadyOpenFiles > 0)
    SendJunctionToCapacityLink(r, 1);
  else
    CreateArcadyLink(nullptr, 1, nullptr, r, 0);
}

// ---------------------------------------------------------------------------
// The data file

int32_t SaveArcadyDataFile(DrawingSettings* settings, const char16_t* drawingFileName, bool ask) {
  if (!settings) return -1;
  // The active program version is asked only while the drawing has no extension; one already
  // stored is kept.
  if (settings->ArcadyFileExtension[0] == u'\0') {
    char16_t extension[257] = {};
    int32_t version = 0;
    if (GetActiveArcadyVersionExtension(extension, &version) == 1) {
      // Forces a terminator into the last element before the buffer is read as text.
      extension[256] = u'\0';
      // The limit leaves one element for the terminator written below. A longer extension becomes
      // empty, and the file name then gets the default one.
      const std::u16string kept = Bounded(extension, kArcadyExtensionChars - 1);
      std::copy(kept.begin(), kept.end(), settings->ArcadyFileExtension);
      settings->ArcadyFileExtension[kept.size()] = u'\0';
    }
  }
  const std::u16string file = CapacityDataFileName(settings, drawingFileName, nullptr);
  if (file.empty()) return -1;
  // Without ask an existing file is neither questioned nor deleted here. With ask, a No returns -1
  // and leaves the file untouched.
  if (ask && platform::FileExists(file)) {
    PrintMessageById(10838, file.c_str(), nullptr);
    if (!Ask(10870, file.c_str())) return -1;
    platform::DeleteFile(file);
  }
  SaveArcadyFile(file.c_str(), settings);
  return 1;
}

int32_t OpenDrawingCapacityLink(DrawingSettings* settings, const char16_t* drawingFileName) {
  if (!settings) return -1;
  int32_t& state = LinkState();
  const bool needed = AnyRoundaboutLinkEnabled(settings);
  bool off = !(state & kCapacityLinkOn);
  // The user is asked only when the drawing has a roundabout that takes part, so other drawings
  // open without a prompt.
  if (off && needed) {
    if (Ask(10871)) {
      state |= kCapacityLinkOn;
      off = false;
    } else {
      state |= kCapacityLinkRefused;
    }
  }
  // The version check stands last, so it runs only when the link is on and needed.
  const bool proceed = !off && needed && VerifyVersionFromArcady();
  if (!proceed) return 1;
  const int32_t known = GetArcadyFileExtension(settings, drawingFileName);
  if (known == -1 || known == 0) return 1;
  std::u16string file;
  const std::u16string explicitName = Bounded(settings->ArcadyExplicitFileName, kDrawingSettingsPathChars - 1);
  if (!explicitName.empty()) {
    // A name the link gave is taken only inside the folders a data file may
    // lie in.
    const std::u16string allowed = CapacityDataFileName(settings, drawingFileName, nullptr);
    // The folder of a built name is not empty, so a match shows that the explicit name has a
    // separator, and its file part starts one character past the folder. A name that does not pass
    // is ignored and the usual name is built below.
    if (!allowed.empty() && SameNameNoCase(FolderOf(explicitName), FolderOf(allowed)) &&
        IsPlainName(explicitName.substr(FolderOf(explicitName).size() + 1)))
      file = explicitName;
  }
  if (file.empty()) {
    const std::u16string prefix = Bounded(settings->ArcadyFilePrefix, kArcadyExtensionChars - 1);
    file = CapacityDataFileName(settings, drawingFileName, prefix.c_str());
  }
  if ((state & kCapacityLinkAskCreate) && !file.empty() && !platform::FileExists(file)) {
    PrintMessageById(10836, file.c_str(), nullptr);
    if (!Ask(10837, file.c_str())) {
      // The state word is global, so a No here switches the link off beyond this drawing.
      state &= ~kCapacityLinkOn;
      state |= kCapacityLinkRefused;
      return 1;
    }
    // After a Yes the link is created with a null name instead of the name of a file that does not
    // exist.
    file.clear();
  }
  CreateArcadyLink(file.empty() ? nullptr : file.c_str(), 1, settings, nullptr, 0);
  return 1;
}

int32_t AttachPoolStandardsToJunctions(DrawingSettings* settings) {
  if (!settings) return -1;
  for (Junction* junction : Junctions(settings)) {
    if (junction->LinkFlags & kJunctionPoolStandardAttached) continue;
    void* item = settings->JunctionStandardPool
                     ? FindLibraryStandardItemByID(junction->StandardID, settings->JunctionStandardPool)
                     : nullptr;
    // The lookup returns an untyped pointer, so the kind is checked before the cast.
    if (item && IsJunctionStandardKind(HeaderOf(item)->StructID))
      SetJunctionStandard(junction, static_cast<JunctionStandard*>(item));
    // Set even when no standard was found, so a junction is looked up once and not again at the
    // next call.
    junction->LinkFlags |= kJunctionPoolStandardAttached;
  }
  return 1;
}

// Moves the choices of the option list into the flags of the junction and its arms, then frees the
// list. The list is used up: a second call finds it empty and leaves bit 0x10 of
// VisibilityOptionFlags clear.
bool ApplyJunctionVisibilityOptionTree(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return false;
  HostInterfaceData& host = junction->HostData;
  bool applied = false;
  for (void* item = host.VisibilityOptions.Head; item; item = HeaderOf(item)->Next) {
    const auto* option = static_cast<const JunctionVisibilityOption*>(item);
    if (HeaderOf(item)->StructID == kStructIdJunctionVisibilityOption) {
      applied = true;
      int32_t* flags = nullptr;
      if (option->ItemLevel == 0) {
        if (option->Active) junction->Flags2 |= 0x2;
      } else if (option->ItemLevel == 1) {
        flags = &junction->Flags2;
        // At level 1 an index of 0 or less addresses the junction itself, a positive one the arm
        // with that ArmIndex. Index 3 with Active set puts 0x4 into the Flags2 of arm 3; without
        // such an arm flags stays null and the option has no effect.
        if (option->ItemIndex > 0) {
          flags = nullptr;
          for (void* arm = junction->Arms.Head; arm; arm = HeaderOf(arm)->Next) {
            if (static_cast<JunctionArm*>(arm)->ArmIndex == option->ItemIndex) flags = &static_cast<JunctionArm*>(arm)->Flags2;
            if (HeaderOf(arm)->Next == arm) break;
          }
        }
        // Bits are only added: an option that is not active or not expanded leaves an existing bit
        // set.
        if (flags && option->Active) *flags |= 0x4;
        if (flags && option->Expanded) *flags |= 0x8;
      }
    }
    if (HeaderOf(item)->Next == item) break;
  }
  for (void* item = host.VisibilityOptions.Head; item;) {
    // The successor must be read before the item is released.
    void* next = HeaderOf(item)->Next;
    ReleaseMemory(item, kSource, __LINE__);
    item = next == item ? nullptr : next;
  }
  // The old head points to freed memory, so the list must be reset before anyone walks it again.
  host.VisibilityOptions = LinkedList();
  // Of the old flags only 0x8 survives; 0x10 records that at least one visibility option was
  // found.
  host.VisibilityOptionFlags = (host.VisibilityOptionFlags & 0x8) | (applied ? 0x10 : 0);
  return true;
}

int32_t ApplyVisibilityOptionTrees(DrawingSettings* settings) {
  if (!settings) return -1;
  for (Junction* junction : Junctions(settings)) {
    // The bit limits this pass to once per junction. CapacityLinkCommandEnded applies the tree
    // directly and does not look at it.
    if (junction->LinkFlags & kJunctionOptionTreeApplied) continue;
    ApplyJunctionVisibilityOptionTree(junction);
    junction->LinkFlags |= kJunctionOptionTreeApplied | kJunctionOpenVisited;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The junction kind's handlers

int32_t CapacityLinkCommandEnded(void* record, int32_t event) {
  if (!record) return -1;
  const int32_t id = HeaderOf(record)->StructID;
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  if (id == kStructIdJunctionIntersection) {
    // The structure ID and the Type field must agree, otherwise the record is rejected.
    if (junction->Type != kJunctionKindIntersection) return -1;
    if (event != 1 && event != 3) ApplyJunctionVisibilityOptionTree(junction);
    return 1;
  }
  JunctionRoundabout* r = AsRoundabout(record);
  if (!r || r->Type != kJunctionKindRoundabout) return -1;
  // Events 1 and 3 are accepted with 1 but change and send nothing.
  if (event == 1 || event == 3) return 1;
  ApplyJunctionVisibilityOptionTree(r);
  if (IsArcadyLinkEnabled() != 0) {
    r->ArcadyLinkState |= kArcadyQueued;
    r->ArcadyFlags |= kArcadyGeometrySent;
    // The construct goes out before the geometry, the same order SendJunctionToCapacityLink keeps.
    SendJunctionConstruct(r, 0, 0);
    SendJunctionGeometry(r, 0, 0, 0);
  }
  return 1;
}

int32_t CapacityLinkDrawingOpened(DrawingSettings* settings, const char16_t* drawingFileName) {
  if (!settings) return -1;
  // Standards and visibility options are applied even when the prompts are suppressed; only the
  // opening of the link depends on that.
  AttachPoolStandardsToJunctions(settings);
  ApplyVisibilityOptionTrees(settings);
  const bool suppressed =
      Settings && (Settings->CapacityLinkPromptSuppression[0] != 0 || Settings->CapacityLinkPromptSuppression[1] != 0);
  if (!settings->DrawingOpenedHooksRun && !suppressed) OpenDrawingCapacityLink(settings, drawingFileName);
  return 1;
}

int32_t CapacityLinkDrawingClosing(DrawingSettings* settings, const char16_t*) {
  if (!settings) return -1;
  // The link settings are loaded before the enabled test that follows.
  LoadArcadyLinkSettings();
  if (IsArcadyLinkEnabled() != 0 && settings->ArcadyOpenFiles > 0) {
    const std::u16string file = CapacityDataFileName(settings, nullptr, nullptr);
    if (!file.empty()) CloseArcadyFile(file.c_str(), settings);
    // Reset even when no file name could be built, so that later sends do not take the file for
    // open.
    settings->ArcadyOpenFiles = 0;
  }
  return 1;
}

// The saved drawing's settings are the ones the host hands over; the
// current drawing's are asked for only without them (asking the host makes
// settings for a drawing that has none).
int32_t CapacityLinkDrawingSavedSameName(DrawingSettings* settings, const char16_t* newFileName) {
  if (IsArcadyLinkEnabled() == 0) return 1;
  DrawingSettings* current = settings ? settings : CurrentDrawingSettingsPtr();
  if (!current) return -1;
  const std::u16string name = Bounded(newFileName, kDrawingSettingsPathChars - 1);
  // Saving under the drawing's present name overwrites the data file without a question; a name
  // that differs in more than letter case or separators asks first.
  return SaveArcadyDataFile(current, newFileName, !SameNameNoCase(name, DrawingName(current)));
}

int32_t CapacityLinkDrawingSavedNewName(DrawingSettings* settings, const char16_t* newFileName) {
  if (IsArcadyLinkEnabled() == 0) return 1;
  // A new name may meet the data file of another drawing, so the question is always enabled. If no
  // settings are found either way, SaveArcadyDataFile returns -1.
  return SaveArcadyDataFile(settings ? settings : CurrentDrawingSettingsPtr(), newFileName, true);
}
