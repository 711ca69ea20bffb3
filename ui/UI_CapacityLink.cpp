// The capacity link: the client side of the text protocol of
// capacity/protocol.h, over which the drawing's roundabouts go to a capacity
// program's link server on this computer.
//
// The server is the one [ArcadyLink] LinkServerAddress names; only a
// loopback address is used. Each operation opens its own connection, tried
// MaxConnectAttempts times LinkRetryInterval milliseconds apart, sends the
// pass phrase (LinkServerPublicKey, which nothing here logs or shows) and
// then one line per request, each answer awaited at most LinkWaitInterval
// milliseconds. A failed connection sets the link state's failure bit,
// answers -1 and prints one line on the command line, once until a
// connection succeeds again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "UI_Dialogs.h"
#include "capacity/protocol.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CapacityLink.h"
#include "platform/text.h"

namespace {

// Bounds of the settings, whatever the ini says.
constexpr int32_t kMaxAttempts = 10;
constexpr int32_t kMaxRetryMilliseconds = 5000;
constexpr int32_t kMinWaitMilliseconds = 100;
constexpr int32_t kMaxWaitMilliseconds = 30000;
constexpr int32_t kMaxExtensionChars = 256;
constexpr int32_t kMaxObjects = 100000;

struct LinkConfig {
  std::string Address;  // as the setting gives it, for messages
  std::optional<capacity::Address> Peer;
  int32_t Attempts = 1;
  int32_t RetryMilliseconds = 0;
  int32_t WaitMilliseconds = kMinWaitMilliseconds;
  std::string Phrase;
  std::string MinVersion;
};

// What the module keeps between calls.
struct LinkModule {
  bool Running = false;
  bool Reported = false;  // the unreachable peer was reported
  std::u16string Extension;  // the global extension text (RegistryExtension)
};
LinkModule& Link() {
  static LinkModule module;
  return module;
}

int32_t& State() {
  static int32_t none = 0;
  return Settings ? Settings->CapacityLinkState : none;
}

// A settings text of at most `capacity` characters, stopping at the first
// terminator.
template <size_t N>
std::u16string Text(const char16_t (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length]) ++length;
  return std::u16string(field, length);
}

LinkConfig ReadConfig() {
  LinkConfig c;
  if (!Settings) return c;
  const SystemSettings& s = Settings->ActiveSystemSettings;
  c.Address = platform::Utf16ToUtf8(Text(s.LinkServerAddress));
  c.Peer = capacity::ParseLoopbackAddress(c.Address, false);
  c.Attempts = std::clamp(s.MaxConnectAttempts, 1, kMaxAttempts);
  c.RetryMilliseconds = std::clamp(s.LinkRetryInterval, 0, kMaxRetryMilliseconds);
  c.WaitMilliseconds = std::clamp(s.LinkWaitInterval, kMinWaitMilliseconds, kMaxWaitMilliseconds);
  c.Phrase = platform::Utf16ToUtf8(Text(s.LinkServerPublicKey));
  c.MinVersion = platform::Utf16ToUtf8(Text(s.MinVersion));
  return c;
}

void Say(const std::string& line) { DisplayCADText(platform::Utf8ToUtf16(line).c_str()); }

// The link failed: the state says so and the command line once.
void Failed(const std::string& line) {
  State() |= kCapacityLinkFailed;
  if (!Link().Reported) Say(line);
  Link().Reported = true;
}

std::string Where(const LinkConfig& c) {
  return c.Peer ? c.Peer->Host + ":" + std::to_string(c.Peer->Port) : c.Address;
}

std::string Reason(int error) {
  if (error == ECONNREFUSED) return "connection refused";
  if (error == ETIMEDOUT || error == EAGAIN) return "no answer";
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// One connection to the peer, its pass phrase accepted.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }

  // `once`: a single attempt, for a request that may as well be lost.
  bool Open(bool once = false) {
    config_ = ReadConfig();
    if (once) config_.Attempts = 1;
    if (!config_.Peer) {
      Failed("Capacity link: the peer address \"" + std::string(config_.Address.substr(0, 100)) +
             "\" is not a loopback address with a port; the link is not used");
      return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(config_.Peer->Port);
    if (inet_pton(AF_INET, config_.Peer->Host.c_str(), &to.sin_addr) != 1) return false;
    int error = 0;
    for (int32_t attempt = 0; attempt < config_.Attempts; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(config_.RetryMilliseconds));
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ < 0) {
        error = errno;
        continue;
      }
      timeval wait{config_.WaitMilliseconds / 1000, (config_.WaitMilliseconds % 1000) * 1000};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) break;
      error = errno;
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) {
      Failed("Capacity link: no peer at " + Where(config_) + " (" + Reason(error) + ")");
      return false;
    }
    const std::optional<capacity::Answer> passed = Exchange("PASS " + config_.Phrase);
    if (!passed || !passed->Ok) {
      Failed("Capacity link: the peer at " + Where(config_) + " did not accept the pass phrase");
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    State() &= ~kCapacityLinkFailed;
    Link().Reported = false;
    return true;
  }

  // One request and its answer; nothing when the line cannot be sent or no
  // answer of the protocol comes back in time.
  std::optional<capacity::Answer> Ask(const std::string& request) {
    if (fd_ < 0 || !capacity::IsPrintableText(request) || request.size() > capacity::kMaxLineBytes)
      return std::nullopt;
    return Exchange(request);
  }

 private:
  std::optional<capacity::Answer> Exchange(const std::string& line) {
    const std::string text = line + "\n";
    for (size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return std::nullopt;
      sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[512];
    // The whole answer, not only each piece of it, comes within the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.WaitMilliseconds);
    while (!reader_.Next(&answer)) {
      if (reader_.Spoilt() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      reader_.Feed(buffer, static_cast<size_t>(n));
    }
    return capacity::ParseAnswer(answer);
  }

  LinkConfig config_;
  capacity::LineReader reader_;
  int fd_ = -1;
};

bool Done(const std::optional<capacity::Answer>& answer) { return answer && answer->Ok; }

std::optional<capacity::Answer> AskOnce(const std::string& request, bool oneAttempt = false) {
  Connection connection;
  if (!connection.Open(oneAttempt)) return std::nullopt;
  return connection.Ask(request);
}

std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", std::isfinite(value) ? value : 0.0);
  return text;
}

std::string ConstructLine(const JunctionRoundabout* r) {
  return "CONSTRUCT " + std::to_string(r->HostData.ID) + " " + std::to_string(GetArmCount(r));
}

// The entry geometry the recalculation left in each arm's values: lengths
// in metres, the entry angle in degrees.
std::string GeometryLine(const JunctionRoundabout* r) {
  std::string line = "GEOMETRY " + std::to_string(r->HostData.ID) + " " + std::to_string(GetArmCount(r));
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    const JunctionArm* arm = r->ArmTable[i].Arm;
    if (!arm) continue;
    const JunctionArmHUDValues& h = arm->HUDValues;
    line += " ARM " + std::to_string(arm->ArmIndex) + " E=" + Number(h.E) + " V=" + Number(h.V) +
            " L=" + Number(h.L) + " R=" + Number(h.R) + " D=" + Number(h.D) + " PHI=" + Number(h.PHI);
  }
  return line;
}

int32_t SendConstruct(Connection& connection, JunctionRoundabout* r) {
  // The link holds the roundabout already: nothing to send.
  if (r->ArcadyLinkState & kArcadyConstructSent) return 1;
  if (!Done(connection.Ask(ConstructLine(r)))) return -1;
  r->ArcadyLinkState |= kArcadyConstructSent;
  return 1;
}

int32_t SendGeometry(Connection& connection, JunctionRoundabout* r) {
  return Done(connection.Ask(GeometryLine(r))) ? 1 : -1;
}

// The drawing's roundabouts that take part in the link and have two arms
// or more, in list order.
std::vector<JunctionRoundabout*> TakingPart(const DrawingSettings* settings) {
  std::vector<JunctionRoundabout*> found;
  if (!settings) return found;
  int32_t guard = 0;
  for (void* item = settings->Objects.Head; item && guard < kMaxObjects; item = HeaderOf(item)->Next, ++guard) {
    JunctionRoundabout* r = AsRoundabout(item);
    if (r && r->Type == kJunctionKindRoundabout && (r->ArcadyFlags & kArcadyLinkEnabled) && GetArmCount(r) >= 2)
      found.push_back(r);
    if (HeaderOf(item)->Next == item) break;
  }
  return found;
}

std::string FileName(const char16_t* name) {
  if (!name) return {};
  size_t length = 0;
  while (length <= capacity::kMaxPathBytes && name[length]) ++length;
  if (length > capacity::kMaxPathBytes) return {};
  return platform::Utf16ToUtf8(std::u16string_view(name, length));
}

// ---------------------------------------------------------------------------
// The slots

int32_t UILoadArcadyLinkSettings() {
  if (!Settings) return -1;
  Link().Extension = Text(Settings->ActiveSystemSettings.RegistryExtension);
  return 1;
}

bool UIVerifyVersionFromArcady() {
  UILoadArcadyLinkSettings();
  const std::optional<capacity::Answer> answer = AskOnce("VERSION");
  if (!Done(answer)) return false;
  const std::optional<capacity::Version> peer = capacity::ParseVersion(answer->Text);
  const std::optional<capacity::Version> least = capacity::ParseVersion(ReadConfig().MinVersion);
  return peer && (!least || *peer >= *least);
}

int32_t UIGetActiveArcadyVersionExtension(char16_t* extension, int32_t* version) {
  Connection connection;
  if (!connection.Open()) return -1;
  const std::optional<capacity::Answer> named = connection.Ask("EXTENSION");
  const std::optional<capacity::Answer> numbered = connection.Ask("VERSION");
  if (!Done(named) || !Done(numbered)) return -1;
  const std::string& text = named->Text;
  const bool plain = text.size() >= 2 && text.size() < static_cast<size_t>(kArcadyExtensionChars) && text[0] == '.' &&
                     std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  const std::optional<capacity::Version> v = capacity::ParseVersion(numbered->Text);
  if (!plain || !v) return -1;
  if (extension) {
    const std::u16string wide = platform::Utf8ToUtf16(text);
    const size_t n = std::min(wide.size(), static_cast<size_t>(kMaxExtensionChars - 1));
    std::copy_n(wide.begin(), n, extension);
    extension[n] = u'\0';
  }
  if (version) *version = (*v)[0];
  return 1;
}

int32_t UIGetArcadyFileExtension(DrawingSettings* settings, const char16_t*) {
  if (!settings) return -1;
  if (settings->ArcadyFileExtension[0]) return 1;
  char16_t extension[kMaxExtensionChars] = {};
  int32_t version = 0;
  if (UIGetActiveArcadyVersionExtension(extension, &version) != 1) return -1;
  const std::u16string kept = Text(extension);
  if (kept.size() >= static_cast<size_t>(kArcadyExtensionChars)) return -1;
  std::copy(kept.begin(), kept.end(), settings->ArcadyFileExtension);
  settings->ArcadyFileExtension[kept.size()] = u'\0';
  return 1;
}

// Starts the link for the drawing: a new data set, or the given data file's;
// then the roundabout given, or with `sendAll` every roundabout of the
// drawing that takes part, goes over.
int32_t UICreateArcadyLink(const char16_t* fileName, int32_t, DrawingSettings* settings, CorvaldCadEntity* junction,
                           int32_t sendAll) {
  int32_t& state = State();
  if (Settings) Settings->CapacityLinkRequestTime = static_cast<int32_t>(std::time(nullptr));
  Connection connection;
  const std::string file = FileName(fileName);
  bool started = connection.Open();
  if (started) started = Done(connection.Ask(file.empty() ? std::string("NEW") : "OPEN " + file));
  // A reply came (or none will): nothing waits any longer.
  state &= ~kCapacityLinkWaiting;
  if (!started) return -1;
  Link().Running = true;
  if (settings) settings->ArcadyOpenFiles = 1;
  std::vector<JunctionRoundabout*> targets;
  if (JunctionRoundabout* r = AsRoundabout(junction)) targets.push_back(r);
  else if (sendAll) targets = TakingPart(settings);
  int32_t result = 1;
  for (JunctionRoundabout* r : targets) {
    r->ArcadyFlags |= kArcadyGeometrySent;
    if (SendConstruct(connection, r) != 1 || SendGeometry(connection, r) != 1) result = -1;
    r->ArcadyFlags &= ~kArcadySendAsked;
  }
  return result;
}

int32_t UIDropArcadyLink(int32_t) {
  if (!Link().Running) return 1;
  Link().Running = false;
  // Leaving needs no answer: a peer already gone is tried once and not
  // reported.
  const bool reported = Link().Reported;
  Link().Reported = true;
  AskOnce("QUIT", true);
  Link().Reported = reported;
  return 1;
}

int32_t UISendJunctionConstruct(CorvaldCadEntity* junction, int32_t, int32_t) {
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !Link().Running) return -1;
  if (r->ArcadyLinkState & kArcadyConstructSent) return 1;
  Connection connection;
  return connection.Open() ? SendConstruct(connection, r) : -1;
}

int32_t UISendJunctionGeometry(CorvaldCadEntity* junction, int32_t, int32_t, int32_t) {
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !Link().Running) return -1;
  Connection connection;
  return connection.Open() ? SendGeometry(connection, r) : -1;
}

// The peer drops what it holds; every roundabout of the drawing is sent
// whole next time.
int32_t UIDropJunctionGeometry(DrawingSettings* settings) {
  if (!Link().Running) return 1;
  int32_t guard = 0;
  if (settings)
    for (void* item = settings->Objects.Head; item && guard < kMaxObjects; item = HeaderOf(item)->Next, ++guard) {
      if (JunctionRoundabout* r = AsRoundabout(item)) r->ArcadyLinkState &= ~kArcadyConstructSent;
      if (HeaderOf(item)->Next == item) break;
    }
  return Done(AskOnce("CLEAR")) ? 1 : -1;
}

int32_t UISendJunctionArmChange(CorvaldCadEntity* junction, JunctionArm* arm, int32_t code) {
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !arm || !Link().Running) return -1;
  return Done(AskOnce("ARMCHANGE " + std::to_string(r->HostData.ID) + " " + std::to_string(arm->ArmIndex) + " " +
                      std::to_string(code)))
             ? 1
             : -1;
}

int32_t UISaveArcadyFile(const char16_t* fileName, DrawingSettings*) {
  const std::string file = FileName(fileName);
  if (file.empty() || !Link().Running) return -1;
  const std::optional<capacity::Answer> answer = AskOnce("SAVE " + file);
  if (answer && !answer->Ok) Say("Capacity link: the data file " + file + " was not written: " + answer->Text);
  return Done(answer) ? 1 : -1;
}

int32_t UICloseArcadyFile(const char16_t* fileName, DrawingSettings*) {
  const std::string file = FileName(fileName);
  if (file.empty() || !Link().Running) return -1;
  return Done(AskOnce("CLOSE " + file)) ? 1 : -1;
}

int32_t UIIsArcadyLinkRunning() { return Link().Running ? 1 : 0; }
int32_t UIIsArcadyLinkEnabled() { return (State() & kCapacityLinkOn) ? 1 : 0; }

}  // namespace

void RegisterCapacityLink(GlobalVariables* record) {
  STORE_SLOT_AS(record, CreateArcadyLink, UI);
  STORE_SLOT_AS(record, DropArcadyLink, UI);
  STORE_SLOT_AS(record, LoadArcadyLinkSettings, UI);
  STORE_SLOT_AS(record, VerifyVersionFromArcady, UI);
  STORE_SLOT_AS(record, GetArcadyFileExtension, UI);
  STORE_SLOT_AS(record, SendJunctionConstruct, UI);
  STORE_SLOT_AS(record, SendJunctionGeometry, UI);
  STORE_SLOT_AS(record, DropJunctionGeometry, UI);
  STORE_SLOT_AS(record, SendJunctionArmChange, UI);
  STORE_SLOT_AS(record, SaveArcadyFile, UI);
  STORE_SLOT_AS(record, CloseArcadyFile, UI);
  STORE_SLOT_AS(record, IsArcadyLinkRunning, UI);
  STORE_SLOT_AS(record, IsArcadyLinkEnabled, UI);
  STORE_SLOT_AS(record, GetActiveArcadyVersionExtension, UI);
}
