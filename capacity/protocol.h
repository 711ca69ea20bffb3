#pragma once
// The text protocol between the user-interface module's capacity link
// (ui/UI_CapacityLink.cpp) and a capacity program's link server, of which
// capacity-peer (CapacityPeer.cpp) is the stand-in the tests start.
//
// Transport: TCP on the loopback interface only (127.0.0.0/8 or
// "localhost"); both sides refuse any other address. The client opens one
// connection per operation and closes it when the operation is done; the
// server keeps what it was sent between connections.
//
// Lines: bytes up to a line feed (a carriage return before it is dropped),
// at most kMaxLineBytes each, printable ASCII only. A longer line ends the
// connection. A connection carries at most kMaxLinesPerConnection lines.
//
// A connection starts with the pass phrase, the only line that is never
// logged, shown or stored by either side:
//   PASS <phrase>            -> OK | ERR refused (the server then closes)
// then one request line per request, each answered with one line:
//   VERSION                  -> OK <major>.<minor>.<build>.<revision>
//   EXTENSION                -> OK .<data-file extension>, e.g. OK .ARC8
//   NEW                      -> OK   a new data set: roundabouts held are dropped
//   OPEN <full file name>    -> OK   the data set of that data file
//   CONSTRUCT <number> <arms>
//                            -> OK   a roundabout of the drawing, by number
//   GEOMETRY <number> <arms> then per arm
//            " ARM <index> E=<m> V=<m> L=<m> R=<m> D=<m> PHI=<degrees>"
//                            -> OK   the roundabout's entry geometry (entry
//                                    width, approach half width, effective
//                                    flare length, entry radius, inscribed
//                                    circle diameter in metres; entry angle)
//   ARMCHANGE <number> <arm index> <code>
//                            -> OK   an arm of the roundabout was changed
//   CLEAR                    -> OK   the geometry held is dropped
//   SAVE <full file name>    -> OK | ERR <reason>: the data file is written
//                                    as text of the last geometry of each
//                                    roundabout held; the name must be an
//                                    absolute path ending in ".ARC<digit>"
//   CLOSE <full file name>   -> OK
//   QUIT                     -> OK   the client leaves the link
// Anything else is answered "ERR unknown request". Numbers in answers and
// requests are decimal; a version has one to four parts of at most five
// digits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace capacity {

inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr int32_t kMaxLinesPerConnection = 256;
inline constexpr size_t kMaxPathBytes = 1024;

// Splits the bytes of a connection into lines. Once a line grows past
// kMaxLineBytes, or more than kMaxPendingBytes wait unread, the reader is
// spoilt: it gives no more lines.
class LineReader {
 public:
  static constexpr size_t kMaxPendingBytes = 8 * kMaxLineBytes;

  void Feed(const char* data, size_t size) {
    if (spoilt_) return;
    if (size > kMaxPendingBytes - buffer_.size()) {
      Spoil();
      return;
    }
    buffer_.append(data, size);
    const size_t lastBreak = buffer_.rfind('\n');
    const size_t open = lastBreak == std::string::npos ? buffer_.size() : buffer_.size() - lastBreak - 1;
    if (open > kMaxLineBytes + 1) Spoil();
  }
  // The next complete line without its line end, if any.
  bool Next(std::string* line) {
    if (spoilt_) return false;
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) return false;
    size_t length = end;
    if (length > 0 && buffer_[length - 1] == '\r') --length;
    if (length > kMaxLineBytes) {
      Spoil();
      return false;
    }
    line->assign(buffer_, 0, length);
    buffer_.erase(0, end + 1);
    return true;
  }
  bool Spoilt() const { return spoilt_; }

 private:
  void Spoil() {
    spoilt_ = true;
    buffer_.clear();
  }
  std::string buffer_;
  bool spoilt_ = false;
};

// Printable ASCII only (a space included).
inline bool IsPrintableText(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// The first word of a line and what follows the blank after it.
struct Request {
  std::string_view Word;
  std::string_view Rest;
};
inline Request SplitRequest(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

// A server's answer: "OK", "OK <text>" or "ERR <text>"; nothing for any
// other line.
struct Answer {
  bool Ok = false;
  std::string Text;
};
inline std::optional<Answer> ParseAnswer(std::string_view line) {
  if (line.size() > kMaxLineBytes || !IsPrintableText(line)) return std::nullopt;
  const Request r = SplitRequest(line);
  if (r.Word == "OK") return Answer{true, std::string(r.Rest)};
  if (r.Word == "ERR") return Answer{false, std::string(r.Rest)};
  return std::nullopt;
}

// "8", "8.0" ... "8.0.1.2": one to four decimal parts of at most five
// digits; missing parts are 0.
using Version = std::array<int32_t, 4>;
inline std::optional<Version> ParseVersion(std::string_view text) {
  Version v{};
  size_t part = 0;
  size_t digits = 0;
  for (const char c : text) {
    if (c == '.') {
      if (digits == 0 || ++part >= v.size()) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 5) return std::nullopt;
      v[part] = v[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return v;
}

// An IPv4 loopback address ("127.x.y.z" or "localhost") and a port of
// "<host>:<port>"; nothing for anything else (port 0 included only when
// `anyPort`).
struct Address {
  std::string Host;
  uint16_t Port = 0;
};
inline std::optional<Address> ParseLoopbackAddress(std::string_view text, bool anyPort) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || text.size() - colon - 1 > 5) return std::nullopt;
  std::string host(text.substr(0, colon));
  const std::string_view portText = text.substr(colon + 1);
  if (portText.empty()) return std::nullopt;
  int32_t port = 0;
  for (const char c : portText) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535 || (port == 0 && !anyPort)) return std::nullopt;
  if (host == "localhost") host = "127.0.0.1";
  if (host.rfind("127.", 0) != 0) return std::nullopt;
  int32_t parts = 0;
  int32_t value = -1;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (value < 0 || value > 255) return std::nullopt;
      ++parts;
      value = -1;
    } else if (host[i] >= '0' && host[i] <= '9') {
      value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
      if (value > 255) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (parts != 4) return std::nullopt;
  return Address{host, static_cast<uint16_t>(port)};
}

}  // namespace capacity
