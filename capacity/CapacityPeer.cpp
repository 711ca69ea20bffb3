// capacity-peer: a small stand-in of a capacity program's link server, for
// tests and for trying the capacity link by hand. It speaks the protocol of
// protocol.h on the loopback interface:
//
//   capacity-peer --listen 127.0.0.1:<port> [--port-file P] [--log L]
//                 [--pass-file F] [--detach] [--idle-exit SECONDS]
//
// --listen     the loopback address to listen on; port 0 takes a free one
// --port-file  the port listened on is written there once listening
// --log        each request line is appended there (the pass phrase never:
//              only whether its check passed)
// --pass-file  the pass phrase is the first line of that file (none: every
//              phrase is refused)
// --detach     runs in the background once listening; prints its process id
// --idle-exit  ends after so many seconds without a connection (default 300)
//
// It answers VERSION and EXTENSION, keeps the last CONSTRUCT and GEOMETRY of
// each roundabout and on SAVE writes the data file as text of that geometry.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "protocol.h"

namespace {

constexpr char kVersion[] = "8.0.0.0";
constexpr char kExtension[] = ".ARC8";
constexpr size_t kMaxRoundabouts = 1000;
constexpr int kReceiveSeconds = 5;

struct Options {
  std::string Listen;
  std::string PortFile;
  std::string LogFile;
  std::string PassFile;
  bool Detach = false;
  int IdleExitSeconds = 300;
};

struct Held {
  std::string Construct;
  std::string Geometry;
};

std::FILE* gLog = nullptr;
std::string gPhrase;
std::map<long, Held> gRoundabouts;

void Log(const std::string& line) {
  if (!gLog) return;
  std::fprintf(gLog, "%s\n", line.c_str());
  std::fflush(gLog);
}

bool ReadPhrase(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char buffer[capacity::kMaxLineBytes + 1] = {};
  in.read(buffer, sizeof buffer - 1);
  std::string text(buffer, static_cast<size_t>(in.gcount()));
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  if (!capacity::IsPrintableText(text)) return false;
  gPhrase = text;
  return true;
}

// Compares without stopping at the first difference.
bool SamePhrase(std::string_view given) {
  if (gPhrase.empty()) return false;
  unsigned char diff = given.size() == gPhrase.size() ? 0 : 1;
  for (size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ gPhrase[i % gPhrase.size()]);
  return diff == 0;
}

// The number a CONSTRUCT or GEOMETRY line starts with; -1 when none.
long NumberOf(std::string_view rest) {
  const std::string_view word = capacity::SplitRequest(rest).Word;
  if (word.empty() || word.size() > 9) return -1;
  long n = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A data file may be written only under an absolute name that ends in the
// program's kind of extension, ".ARC<digit>" in any letter case.
bool IsDataFileName(std::string_view name) {
  if (name.empty() || name.size() > capacity::kMaxPathBytes || name[0] != '/') return false;
  if (name.size() < 6) return false;
  const std::string_view tail = name.substr(name.size() - 5);
  return tail[0] == '.' && (tail[1] == 'A' || tail[1] == 'a') && (tail[2] == 'R' || tail[2] == 'r') &&
         (tail[3] == 'C' || tail[3] == 'c') && tail[4] >= '0' && tail[4] <= '9' && name.back() != '/';
}

std::string Save(std::string_view name) {
  if (!IsDataFileName(name)) return "ERR not a data-file name";
  std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
  if (!out) return "ERR cannot write";
  out << "capacity-peer data file " << kVersion << "\n";
  for (const auto& [number, held] : gRoundabouts) {
    if (!held.Construct.empty()) out << held.Construct << "\n";
    if (!held.Geometry.empty()) out << held.Geometry << "\n";
  }
  out.flush();
  return out ? "OK" : "ERR cannot write";
}

std::string Answer(const std::string& line) {
  const capacity::Request r = capacity::SplitRequest(line);
  if (r.Word == "VERSION") return std::string("OK ") + kVersion;
  if (r.Word == "EXTENSION") return std::string("OK ") + kExtension;
  if (r.Word == "NEW" || r.Word == "CLEAR") {
    gRoundabouts.clear();
    return "OK";
  }
  if (r.Word == "OPEN" || r.Word == "CLOSE" || r.Word == "QUIT" || r.Word == "ARMCHANGE") return "OK";
  if (r.Word == "CONSTRUCT" || r.Word == "GEOMETRY") {
    const long number = NumberOf(r.Rest);
    if (number < 0) return "ERR no roundabout number";
    if (!gRoundabouts.count(number) && gRoundabouts.size() >= kMaxRoundabouts) return "ERR too many roundabouts";
    Held& held = gRoundabouts[number];
    (r.Word == "CONSTRUCT" ? held.Construct : held.Geometry) = line;
    return "OK";
  }
  if (r.Word == "SAVE") return Save(r.Rest);
  return "ERR unknown request";
}

bool Send(int fd, const std::string& line) {
  const std::string text = line + "\n";
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void Serve(int fd) {
  timeval timeout{kReceiveSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  capacity::LineReader reader;
  bool passed = false;
  int32_t lines = 0;
  char buffer[1024];
  for (;;) {
    std::string line;
    while (reader.Next(&line)) {
      if (++lines > capacity::kMaxLinesPerConnection) {
        Log("connection closed: too many lines");
        return;
      }
      const capacity::Request r = capacity::SplitRequest(line);
      if (!passed) {
        passed = r.Word == "PASS" && SamePhrase(r.Rest);
        Log(passed ? "PASS pass-phrase check passed" : "PASS pass-phrase check failed");
        if (!Send(fd, passed ? "OK" : "ERR refused") || !passed) return;
        continue;
      }
      if (r.Word == "PASS") {
        Log("PASS repeated: not logged");
        if (!Send(fd, "ERR unknown request")) return;
        continue;
      }
      Log(capacity::IsPrintableText(line) ? line : std::string("(a line of unprintable bytes)"));
      if (!Send(fd, Answer(line))) return;
    }
    if (reader.Spoilt()) {
      Log("connection closed: a line longer than the limit");
      Send(fd, "ERR line too long");
      return;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    reader.Feed(buffer, static_cast<size_t>(n));
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: capacity-peer --listen 127.0.0.1:<port> [--port-file P] [--log L] [--pass-file F] "
               "[--detach] [--idle-exit SECONDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--listen" && hasValue) options.Listen = argv[++i];
    else if (arg == "--port-file" && hasValue) options.PortFile = argv[++i];
    else if (arg == "--log" && hasValue) options.LogFile = argv[++i];
    else if (arg == "--pass-file" && hasValue) options.PassFile = argv[++i];
    else if (arg == "--idle-exit" && hasValue) options.IdleExitSeconds = std::atoi(argv[++i]);
    else if (arg == "--detach") options.Detach = true;
    else return Usage();
  }
  const auto address = capacity::ParseLoopbackAddress(options.Listen, true);
  if (!address) {
    std::fprintf(stderr, "capacity-peer: --listen takes a loopback address and a port (127.0.0.1:0)\n");
    return Usage();
  }
  if (options.IdleExitSeconds < 1 || options.IdleExitSeconds > 86400) options.IdleExitSeconds = 300;
  if (!options.PassFile.empty() && !ReadPhrase(options.PassFile)) {
    std::fprintf(stderr, "capacity-peer: the pass phrase could not be read from %s\n", options.PassFile.c_str());
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);

  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) return 1;
  const int yes = 1;
  setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(address->Port);
  if (inet_pton(AF_INET, address->Host.c_str(), &in.sin_addr) != 1 ||
      ::bind(server, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 || ::listen(server, 8) != 0) {
    std::fprintf(stderr, "capacity-peer: cannot listen on %s: %s\n", options.Listen.c_str(), std::strerror(errno));
    return 1;
  }
  socklen_t length = sizeof in;
  getsockname(server, reinterpret_cast<sockaddr*>(&in), &length);
  const unsigned port = ntohs(in.sin_port);

  if (!options.LogFile.empty()) {
    gLog = std::fopen(options.LogFile.c_str(), "a");
    if (!gLog) {
      std::fprintf(stderr, "capacity-peer: cannot open the log %s\n", options.LogFile.c_str());
      return 1;
    }
    Log("listening on " + address->Host + ":" + std::to_string(port));
  }
  if (!options.PortFile.empty()) {
    // Written whole under another name first, so that a reader never sees
    // half a port.
    const std::string partial = options.PortFile + ".partial";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << port << "\n";
    }
    if (std::rename(partial.c_str(), options.PortFile.c_str()) != 0) return 1;
  }
  if (options.Detach) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child > 0) {
      std::printf("%d\n", static_cast<int>(child));
      return 0;
    }
    setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) ::close(null);
    }
  }

  for (;;) {
    pollfd waiting{server, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, options.IdleExitSeconds * 1000);
    if (ready == 0) {
      Log("no connection for " + std::to_string(options.IdleExitSeconds) + " s: ending");
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    ::close(fd);
  }
  ::close(server);
  if (gLog) std::fclose(gLog);
  return 0;
}
