// capacity-peer, started in the background as the console check starts it
// and spoken to over loopback: the pass phrase, the requests it answers and
// refuses, and what it logs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "capacity/protocol.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;

// Runs one capacity-peer process for the whole suite and holds short conversations with it over
// loopback. SetUpTestSuite leaves the process id, port and working folder in static fields; Talk
// opens a new connection for each conversation and returns its answers as text. The test compares
// these with a table, then reads the saved data file and the log, so those last checks need the
// conversations to have run first. TearDownTestSuite ends the process before its folder is
// deleted.
constexpr char kPhrase[] = "peer test phrase";

class CapacityPeerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    // The temporary stream closes at the end of this statement, so the phrase is on disk before
    // the peer is started.
    std::ofstream(Path("pass")) << kPhrase << "\n";
    // With port 0 the system picks a free port, so a port already in use cannot get in the way;
    // the number taken is read back from the port file.
    const std::string command = std::string(PATHORA_BIN_DIR) + "/capacity-peer --listen 127.0.0.1:0 --port-file " +
                                Path("port") + " --log " + Path("log") + " --pass-file " + Path("pass") +
                                " --detach --idle-exit 60";
    if (std::FILE* out = popen(command.c_str(), "r")) {
      // A pid of 0 marks a failed start: the test's first assertion stops on it, and teardown
      // sends no signal, since kill with pid 0 would signal the test's own process group.
      if (std::fscanf(out, "%d", &pid_) != 1) pid_ = 0;
      pclose(out);
    }
    port_ = std::atoi(ReadBytes(Path("port")).c_str());
  }
  static void TearDownTestSuite() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Signal 0 only asks whether the process still exists. The wait lasts up to 500 x 10 ms = 5
      // s and keeps the folder in place while the peer may still be writing to it.
      for (int i = 0; i < 500 && kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }

  // Sends each line and collects the answers until the peer closes or the
  // lines are done; the connection is closed then.
  static std::vector<std::string> Talk(const std::vector<std::string>& lines) {
    std::vector<std::string> answers;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // A peer that stays silent for five seconds makes recv fail, so the test reports "(closed)"
    // instead of hanging.
    timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      close(fd);
      return {"(no connection)"};
    }
    capacity::LineReader reader;
    // A line is sent only after the one before it was answered. The reader lives across the lines,
    // so bytes that arrive beyond one answer are kept for the next.
    for (const std::string& line : lines) {
      const std::string text = line + "\n";
      // Without MSG_NOSIGNAL a send on a connection the peer has closed would raise SIGPIPE and
      // end the test program.
      if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) break;
      std::string answer;
      char buffer[256];
      bool closed = false;
      while (!reader.Next(&answer)) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          closed = true;
          break;
        }
        reader.Feed(buffer, static_cast<size_t>(n));
      }
      if (closed) {
        answers.push_back("(closed)");
        break;
      }
      answers.push_back(answer);
    }
    close(fd);
    return answers;
  }

  // Static because gtest builds a new fixture object for each test, while the process has to
  // outlive them.
  static TempDir* folder_;
  static int pid_;
  static int port_;
};

TempDir* CapacityPeerTest::folder_ = nullptr;
int CapacityPeerTest::pid_ = 0;
int CapacityPeerTest::port_ = 0;

TEST_F(CapacityPeerTest, AnswersTheRequestsOfAnAcceptedPhrase) {
  ASSERT_GT(pid_, 0);
  ASSERT_GT(port_, 0);
  const std::string pass = std::string("PASS ") + kPhrase;
  const std::string saved = Path("kept.ARC8");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> answers;
  };
  // Acceptance of the phrase belongs to one connection, so the conversations that get past it
  // begin with pass. After a refused first line the peer hangs up, and the second line yields
  // "(closed)".
  const Case cases[] = {
      {"wrong phrase", {"PASS another", "VERSION"}, {"ERR refused", "(closed)"}},
      {"request before the phrase", {"VERSION", "VERSION"}, {"ERR refused", "(closed)"}},
      {"version and extension", {pass, "VERSION", "EXTENSION"}, {"OK", "OK 8.0.0.0", "OK .ARC8"}},
      {"unknown request", {pass, "FORMAT C:"}, {"OK", "ERR unknown request"}},
      {"relative data file", {pass, "SAVE kept.ARC8"}, {"OK", "ERR not a data-file name"}},
      {"other kind of file", {pass, "SAVE " + Path("kept.txt")}, {"OK", "ERR not a data-file name"}},
      {"construct without number", {pass, "CONSTRUCT x 4"}, {"OK", "ERR no roundabout number"}},
      {"geometry saved",
       {pass, "NEW", "CONSTRUCT 3 2", "GEOMETRY 3 2 ARM 1 E=8.000", "GEOMETRY 3 2 ARM 1 E=9.000", "SAVE " + saved},
       {"OK", "OK", "OK", "OK", "OK", "OK"}},
      {"line past the limit", {pass, std::string(capacity::kMaxLineBytes + 1, 'A')}, {"OK", "ERR line too long"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Talk(c.lines), c.answers);
  }
  // The data file holds the last geometry of each roundabout; nothing was
  // written under the refused names.
  const std::string data = ReadBytes(saved);
  EXPECT_NE(data.find("CONSTRUCT 3 2\nGEOMETRY 3 2 ARM 1 E=9.000\n"), std::string::npos) << data;
  EXPECT_EQ(data.find("E=8.000"), std::string::npos) << data;
  EXPECT_FALSE(fs::exists(Path("kept.txt")));
  // The log has every request but never the phrase.
  const std::string log = ReadBytes(Path("log"));
  EXPECT_EQ(log.find(kPhrase), std::string::npos) << log;
  EXPECT_EQ(log.find("another"), std::string::npos) << log;
  EXPECT_NE(log.find("PASS pass-phrase check failed\n"), std::string::npos) << log;
  // A PASS request is logged with its outcome in place of the phrase. The three lines must follow
  // each other directly, as the version case sent them.
  EXPECT_NE(log.find("PASS pass-phrase check passed\nVERSION\nEXTENSION\n"), std::string::npos) << log;
  EXPECT_NE(log.find("connection closed: a line longer than the limit"), std::string::npos) << log;
}

}  // namespace
