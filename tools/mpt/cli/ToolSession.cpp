/*
 * Supplies number parsing, error texts and the objects that hold a tool's time limit, network and
 * engine instance. One tDeadline is the source of the time left: tWaitsWithin caps the engine's
 * shared waits with it, and tNetwork caps its connection timings. These two and tSession undo
 * their work in their destructors.
 */
#include "tools/mpt/cli/ToolSession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/net/CurlDQNet.h"
#include "app/net/DQProxy.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/mapdata/HeaderKeys.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/netsource/NetUnitSource.h"
#include "jse/JSE.h"

namespace mptcat {

namespace {

// A code the engine has no text for: its answer is the text of the unknown.
constexpr int kNoSuchCode = -999999;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool ParseNumber(const char* text, double* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  // Refuses "12x" for the text left over, "1e999" for overflow, and "nan" and "inf" as not finite.
  return errno == 0 && end != text && *end == '\0' && std::isfinite(*value);
}

bool ParseInteger(const char* text, int* value) {
  double d = 0;
  // The range is tested before the cast, which is undefined for values that do not fit. "1e3" is
  // accepted as 1000, "2.5" is refused.
  if (!ParseNumber(text, &d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
  *value = static_cast<int>(d);
  return true;
}

// The engine's text for a code; for the codes it has no text for, the
// tool's own words.
std::string CodeText(int code) {
  std::string words = CMPTRender::GetErrorString(code);
  // Recognises an unknown code by comparing texts, which relies on the engine giving the same text
  // for each code it does not know.
  if (words == CMPTRender::GetErrorString(kNoSuchCode)) {
    words = code == MAPDATA_ERR_UNIT_SETUP ? "no source of the database could be opened" : "an error without a text";
  }
  return words + " (" + std::to_string(code) + ")";
}

tDeadline::tDeadline(int ms) : m_endMs(NowMs() + ms) {}

long long tDeadline::LeftMs() const { return std::max<long long>(0, m_endMs - NowMs()); }

unsigned tDeadline::LeftMsAtLeastOne() const {
  // Stays between 1 and 2^30, so a deadline that has passed gives 1 and not 0.
  return static_cast<unsigned>(std::clamp<long long>(LeftMs(), 1, 1LL << 30));
}

std::chrono::steady_clock::time_point tDeadline::End() const {
  // Valid because NowMs counts from the epoch of the same clock.
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_endMs));
}

long tDeadline::LeftSecondsAtLeastOne() const {
  // Rounds up: 1500 ms left gives 2 seconds, and none left gives 1.
  return static_cast<long>(std::max<long long>(1, (LeftMs() + 999) / 1000));
}

tWaitsWithin::tWaitsWithin(const tDeadline& deadline) {
  tStreamingTimings& t = GetStreamingTimings();
  m_header = t.headerRequestMs.load();
  m_fill = t.fillMaxMs.load();
  // Only ever shortens a wait: 5000 ms with 2000 ms left becomes 2000, while 500 stays.
  t.headerRequestMs = std::min<DWORD>(m_header, deadline.LeftMsAtLeastOne());
  t.fillMaxMs = std::min<DWORD>(m_fill, deadline.LeftMsAtLeastOne());
}

tWaitsWithin::~tWaitsWithin() {
  GetStreamingTimings().headerRequestMs = m_header;
  GetStreamingTimings().fillMaxMs = m_fill;
}

tNetwork::tNetwork(bool server, const tDeadline& deadline) {
  if (!server) return;
  RegisterNetUnitIO();
  InstallNetUnitSource();
  // An interface that is already installed is kept, and this object then creates none of its own.
  if (GetMptNetInterface() != nullptr) return;
  DQNetTimings timings;
  timings.connectTimeoutSec = std::min(timings.connectTimeoutSec, deadline.LeftSecondsAtLeastOne());
  timings.pacFetchMs = std::min(timings.pacFetchMs, deadline.LeftMsAtLeastOne());
  // Every blocking read of the run, a block's as well as the header's.
  timings.transfersEnd = deadline.End();
  net = DQNetCurlInstanceCreate(timings);
  jse = JSE::Init();
  DQProxy::Init(net);
  SetMptNetInterface(net);
}

tNetwork::~tNetwork() {
  // A null net means that this object set nothing up, so there is nothing to undo.
  if (net == nullptr) return;
  MPTDllBeforeUnload();
  // The interface and the proxy let go of net before it is deleted at the end.
  SetMptNetInterface(nullptr);
  DQProxy::UnInit();
  if (jse) JSE::Shut();
  DQNetCurlInstanceDelete(net);
}

tSession::~tSession() {
  if (g_pMPTRender != nullptr) {
    // The database is closed while its instance still exists.
    MPTClose();
    MPTDeleteInstance();
  }
}

}  // namespace mptcat
