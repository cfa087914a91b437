// mptcat and mptserve as a user runs them: the server started on a free
// port in the background, mptcat streaming "NAME@127.0.0.1:P" through it;
// the PNG is byte for byte the one mptcat writes from the file. A server
// that refuses the database makes mptcat end with the open's code; one that
// does not have it makes mptcat say so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// mptserve in the background, stopped (SIGTERM) when the object goes.
class ServeProcess {
 public:
  ServeProcess(const std::string& dir, const std::string& args) {
    int out[2];
    if (pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string cmd = "exec " + std::string(MPTSERVE) + " " + dir + " --port 0 " + args;
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(out[1]);
    // "listening on 127.0.0.1:P"
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
      const std::string text = line;
      const size_t at = text.find("listening on ");
      if (at != std::string::npos) {
        m_hostPort = text.substr(at + 13);
        while (!m_hostPort.empty() && (m_hostPort.back() == '\n' || m_hostPort.back() == '\r')) m_hostPort.pop_back();
      }
    }
    if (in != nullptr) std::fclose(in);
  }
  ~ServeProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  const std::string& HostPort() const { return m_hostPort; }

 private:
  pid_t m_pid = -1;
  std::string m_hostPort;
};

struct tRun {
  int code = -1;
  std::string out, err;
};

class NetCatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("sample.mpt"), 1024, 1024, 4, &db, &error)) << error;
  }
  tRun Cat(const std::string& args) {
    const std::string cmd = std::string(MPTCAT) + " " + args + " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    const int status = std::system(cmd.c_str());
    tRun r;
    r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = orvtest::ReadFile(dir.file("stdout"));
    r.err = orvtest::ReadFile(dir.file("stderr"));
    return r;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
};

TEST_F(NetCatTest, StreamsThroughTheServerTheSamePngAsFromTheFile) {
  ServeProcess server(dir.path(), "");
  ASSERT_FALSE(server.HostPort().empty());
  for (const char* level : {"3", "1"}) {
    SCOPED_TRACE(level);
    const tRun local = Cat(db.path + " --level " + level + " -o " + dir.file("local.png"));
    ASSERT_EQ(0, local.code) << local.err;
    const tRun remote = Cat("sample.mpt@" + server.HostPort() + " --level " + level + " -o " + dir.file("net.png"));
    ASSERT_EQ(0, remote.code) << remote.err;
    const std::string a = orvtest::ReadFile(dir.file("local.png")), b = orvtest::ReadFile(dir.file("net.png"));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the PNGs differ";
  }
}

TEST_F(NetCatTest, RefusedOrUnknownDatabasesEndWithTheReason) {
  const struct {
    const char* serverArgs;
    const char* name;
    const char* code;
  } cases[] = {
      {"--header-error 50002", "sample.mpt", "(-27)"},
      {"", "absent.mpt", "does not have absent.mpt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServeProcess server(dir.path(), c.serverArgs);
    ASSERT_FALSE(server.HostPort().empty());
    const tRun r = Cat(std::string(c.name) + "@" + server.HostPort() + " -o " + dir.file("x.png"));
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find(c.code)) << r.err;
  }
}

}  // namespace
