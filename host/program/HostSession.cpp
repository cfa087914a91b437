#include "host/program/HostSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "engine/media/image/WritePng.h"
#include "host/browser/PluginLibrary.h"
#include "host/input/HostInput.h"
#include "host/program/HostWatchdog.h"
#include "host/window/X11Window.h"
#include "platform/carbon/QuickDraw.h"

namespace {

using Clock = std::chrono::steady_clock;

// The text as a JavaScript string literal.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// How long after the page's deadline the watchdog ends a run whose page
// engine could not stop it; how long the plug-in's start (before the page's
// time runs) and the ending of a run may take.
constexpr std::chrono::milliseconds kWatchdogGrace(1000);
constexpr std::chrono::seconds kStartAllowance(10);
constexpr std::chrono::seconds kEndingAllowance(10);

// Whether path names a regular file that can be read, without blocking on
// anything else (a pipe would wait for a writer); the reason when not.
bool ProjectReadable(const std::string& path, std::string* reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat st = {};
  const bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  const bool regular = known && S_ISREG(st.st_mode);
  if (!regular) *reason = !known ? "its kind cannot be read" : S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
  return regular;
}

// Why the built-in page gives up on a project that draws no frame.
constexpr const char* kProjectRefused = "the plug-in draws no view of it (its message says why)";

// A still view: this many frames in a row the same. The window then waits
// for its events and draws nothing until one comes.
constexpr int kStillFrames = 20;
// The null events' interval in a window when --idle-ms gives none, as a
// browser sends them; and how long a still window waits at most between
// looks at the deadline and the signals.
constexpr std::chrono::milliseconds kWindowIdle(16);
constexpr int kStillWaitMs = 250;

volatile sig_atomic_t g_signal = 0;

void OnEndingSignal(int signal) { g_signal = signal; }

EMouseButton ButtonOf(int button) {
  return button == 1 ? EMouseButton::kRight : button == 2 ? EMouseButton::kMiddle : EMouseButton::kLeft;
}

}  // namespace

double HostFrameSeconds() {
  const char* text = std::getenv("ORVANDEL_FRAME_SECONDS");
  if (text == nullptr || *text == 0) return 0;
  char* end = nullptr;
  const double step = std::strtod(text, &end);
  return *end == 0 && step >= 0.001 && step <= 0.3 ? step : 0;
}

void CatchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a window waiting for its events wakes at once.
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

int EndingSignal() { return g_signal; }

std::string ProjectPage(const std::string& project, const std::string& out, double frameSeconds) {
  // Complete: the frames report quality 100 (each frame reports its
  // quality; a lower one starts the wait again). A project that opened draws
  // frames from the first idle on (and says so at the end of the first);
  // one that did not open draws none, and the plug-in's message said why.
  // Finished: the newest blocks' textures fade in over a second of the
  // plug-in's frame time after the view is complete, so the page counts that
  // time frame by frame (the fixed step each frame counts, or the clock's
  // time between frames) and saves a few frames after the fade is over:
  // the same picture every run, whatever the machine's speed.
  char fade[64];
  std::snprintf(fade, sizeof fade, "%.6f", kTextureFadeSeconds);
  char step[64];
  std::snprintf(step, sizeof step, "%.6f", frameSeconds);
  return "var complete = false, drawn = false, idles = 0, faded = 0, over = 0, last = 0;\n"
         "var step = " + std::string(step) + ", fade = " + fade + ";\n"
         "plugin.setEventSite({\n"
         "  OnRenderQualityChanged: function (q) {\n"
         "    if (q != 100) complete = false;\n"
         "    else if (!complete) { complete = true; faded = 0; over = 0; last = host.elapsedMs(); }\n"
         "  },\n"
         "  OnFrame: function () {\n"
         "    drawn = true;\n"
         "    var now = host.elapsedMs();\n"
         "    if (complete) { faded += step > 0 ? step : (now - last) / 1000; if (faded > fade) over++; }\n"
         "    last = now;\n"
         "  },\n"
         "  OnloadFinished: function () { drawn = true; } });\n"
         "plugin.LoadEx(" + Quote(project) + ", '', '', false);\n"
         "host.runUntil(function () { return drawn || idles++ == 3; });\n"
         "if (!drawn) throw new Error('the project could not be opened: " + kProjectRefused + "');\n"
         "host.runUntil(function () { return complete && over >= " + std::to_string(kFramesAfterFade) + "; });\n" +
         (out.empty() ? std::string() : "host.save(" + Quote(out) + ");\n");
}

CHostSession::CHostSession(tHostOptions options) : m_options(std::move(options)) {}

CHostSession::~CHostSession() = default;

void CHostSession::PlaceArea(int width, int height) {
  m_window.PlaceWindow(0, 0, m_options.atX + width, m_options.atY + height);
  m_window.PlacePlugin(m_options.atX, m_options.atY, width, height);
}

int CHostSession::Run() {
  std::string source;
  std::string name;
  if (!m_options.page.empty()) {
    std::ifstream in(m_options.page, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "orvandel-host: cannot read the page %s\n", m_options.page.c_str());
      return kHostFailed;
    }
    source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const size_t slash = m_options.page.rfind('/');
    name = slash == std::string::npos ? m_options.page : m_options.page.substr(slash + 1);
  } else {
    std::string reason;
    if (!ProjectReadable(m_options.project, &reason)) {
      std::fprintf(stderr, "orvandel-host: cannot open the project %s: %s\n", m_options.project.c_str(),
                   reason.c_str());
      return kHostFailed;
    }
    char* resolved = ::realpath(m_options.project.c_str(), nullptr);
    const std::string project = resolved ? resolved : m_options.project;
    std::free(resolved);
    source = ProjectPage(project, m_options.out, HostFrameSeconds());
    name = "project page";
  }
  if (!m_options.events.empty()) {
    m_events.open(m_options.events, std::ios::binary | std::ios::trunc);
    if (!m_events) {
      std::fprintf(stderr, "orvandel-host: cannot write the events file %s\n", m_options.events.c_str());
      return kHostFailed;
    }
  }

  // The page's time runs from its start; the plug-in's start before it has
  // an allowance of its own, and a start that hangs ends the run as well.
  const auto timeout = std::chrono::microseconds(static_cast<int64_t>(m_options.timeoutSeconds * 1e6));
  char timedOut[256];
  // What had not returned, the page's own script or a call into the
  // plug-in, the page engine says when the watchdog fires.
  std::snprintf(timedOut, sizeof timedOut, "%s: timed out: the --timeout of %g s passed while ", name.c_str(),
                m_options.timeoutSeconds);
  CHostWatchdog watchdog(kHostTimedOut);
  watchdog.Arm(Clock::now() + timeout + kStartAllowance, "timed out: the plug-in did not start in time");

  CBrowser browser;
  CPluginLibrary library(&browser);
  if (!library.Load(m_options.plugin)) {
    std::fprintf(stderr, "orvandel-host: %s\n", library.Error().c_str());
    return kHostNoPlugin;
  }
  std::unique_ptr<CX11Window> x11;
  if (m_options.x11) {
    std::string error;
    x11 = CX11Window::Open(m_options.width, m_options.height, &error);
    if (!x11) {
      std::fprintf(stderr, "orvandel-host: %s\n", error.c_str());
      library.Unload();
      return kHostFailed;
    }
    m_x11 = x11.get();
  }

  int code = kHostDone;
  {
    CPluginInstance instance(&library);
    m_instance = &instance;
    PlaceArea(m_options.width, m_options.height);
    const NPError created = instance.New();
    if (created != NPERR_NO_ERROR) {
      std::fprintf(stderr, "orvandel-host: the plug-in refused the instance (%d)\n", created);
      code = kHostNoPlugin;
    }
    instance.SetWindow(&m_window);
    NPObject* scriptable = code == kHostDone ? instance.ScriptableObject() : nullptr;
    if (code == kHostDone && !scriptable) {
      std::fprintf(stderr, "orvandel-host: the plug-in gives no scripting object\n");
      code = kHostNoPlugin;
    }
    auto engine = std::make_unique<CPageEngine>(&browser, this);
    if (code == kHostDone) {
      engine->SetPlugin(scriptable);
      browser.Release(scriptable);
      if (m_events.is_open())
        engine->SetEventSink([this](const std::string& line) { m_events << line << '\n' << std::flush; });
      const Clock::time_point deadline = Clock::now() + timeout;
      engine->SetDeadline(deadline);
      // The page engine stops a page between its own steps; the watchdog,
      // a moment later, one stuck inside a call into the plug-in or inside
      // a long step of its own, and names which.
      CPageEngine* page = engine.get();
      watchdog.Arm(deadline + kWatchdogGrace, timedOut, [page] { return page->Culprit(); });
      m_nextIdle = Clock::now();
      const EPageEnd end = engine->Run(source, name);
      watchdog.Disarm();
      switch (end) {
        case EPageEnd::kDone:
          code = engine->ExitCode();
          if (m_x11) code = StayOpen(deadline, code);
          break;
        case EPageEnd::kClosed:
          code = kHostDone;
          break;
        case EPageEnd::kError:
          std::fprintf(stderr, "orvandel-host: %s:%d: %s\n", name.c_str(), engine->Line(), engine->Message().c_str());
          code = kHostFailed;
          break;
        case EPageEnd::kTimedOut:
          std::fprintf(stderr, "orvandel-host: %s: timed out after %.0f ms: %s\n", name.c_str(), engine->ElapsedMs(),
                       engine->Message().c_str());
          code = kHostTimedOut;
          break;
      }
    }
    // The page's objects go while the instance lives, then the instance
    // (which releases the event site), then the heap.
    watchdog.Arm(Clock::now() + kEndingAllowance, "ending the plug-in did not finish in time");
    engine->Release();
    instance.Destroy();
    engine.reset();
    m_instance = nullptr;
  }
  library.Unload();
  m_x11 = nullptr;
  x11.reset();
  if (EndingSignal() != 0) {
    std::fprintf(stderr, "orvandel-host: %s ended the run\n", EndingSignal() == SIGINT ? "SIGINT" : "SIGTERM");
    code = kHostSignalBase + EndingSignal();
  }
  std::fprintf(stderr, "orvandel-host: at exit: %zu live objects, %zu live blocks\n", browser.LiveObjects(),
               browser.LiveBlocks());
  return code;
}

void CHostSession::IdleOnce() {
  if (m_options.idleMs > 0) {
    const Clock::time_point now = Clock::now();
    if (m_nextIdle > now) std::this_thread::sleep_until(m_nextIdle);
    m_nextIdle = std::max(m_nextIdle, now) + std::chrono::milliseconds(m_options.idleMs);
  }
  if (m_instance && m_instance->Input()) m_instance->Input()->Idle();
  Present();
}

int CHostSession::Move(int x, int y) {
  const int answer = m_instance->Input()->MoveTo(x, y);
  Present();
  return answer;
}

int CHostSession::Press(int button, int modifiers, bool down) {
  const uint16_t extra = static_cast<uint16_t>(modifiers);
  const int answer = down ? m_instance->Input()->Press(ButtonOf(button), extra)
                          : m_instance->Input()->Release(ButtonOf(button), extra);
  Present();
  return answer;
}

int CHostSession::Drag(const std::vector<std::pair<int, int>>& path, int button) {
  std::vector<HostPoint> points;
  for (const auto& p : path) points.push_back(HostPoint{p.first, p.second});
  const int answer = m_instance->Input()->Drag(points, ButtonOf(button));
  Present();
  return answer;
}

int CHostSession::Key(uint32_t code) {
  const int answer = m_instance->Input()->Key(code);
  Present();
  return answer;
}

bool CHostSession::Resize(int width, int height, std::string* error) {
  if (width < 1 || height < 1 || width > kMaxHostSide || height > kMaxHostSide) {
    *error = "resize: each side is 1 to " + std::to_string(kMaxHostSide);
    return false;
  }
  if (m_x11 && !m_x11->Resize(width, height, error)) return false;
  PlaceArea(width, height);
  m_instance->SetWindow(&m_window);
  return true;
}

bool CHostSession::Save(const std::string& path, std::string* error) {
  const PortFrame& frame = m_window.GrafPort()->frame;
  if (frame.frameCount == 0 || frame.width <= 0 || frame.height <= 0) {
    *error = "save: the plug-in has drawn no frame yet";
    return false;
  }
  const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  std::vector<uint8_t> rgb(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = frame.rgba[4 * i];
    rgb[3 * i + 1] = frame.rgba[4 * i + 1];
    rgb[3 * i + 2] = frame.rgba[4 * i + 2];
  }
  return SavePngRgb(path, frame.width, frame.height, rgb.data(), error);
}

void CHostSession::Log(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

bool CHostSession::Closed() {
  if (EndingSignal() != 0) return true;
  if (!m_x11) return false;
  Present();
  return m_x11->Closed();
}

void CHostSession::Present() {
  if (!m_x11) return;
  const PortFrame& frame = m_window.GrafPort()->frame;
  if (frame.frameCount != m_shownFrame) {
    m_shownFrame = frame.frameCount;
    m_x11->Show(frame);
  }
  m_x11->Pump([this](const CX11Window::tEvent& event) {
    if (!m_instance || !m_instance->Input()) return;
    m_played = true;
    switch (event.kind) {
      case CX11Window::tEvent::kMotion:
        m_instance->Input()->MoveTo(event.x, event.y);
        break;
      case CX11Window::tEvent::kButton:
        m_instance->Input()->MoveTo(event.x, event.y);
        if (event.down)
          m_instance->Input()->Press(ButtonOf(event.button), event.modifiers);
        else
          m_instance->Input()->Release(ButtonOf(event.button), event.modifiers);
        break;
      case CX11Window::tEvent::kKey:
        m_instance->Input()->Key(event.code);
        break;
    }
  });
}

int CHostSession::StayOpen(Clock::time_point deadline, int code) {
  const PortFrame& frame = m_window.GrafPort()->frame;
  const uint64_t pageEnd = frame.frameCount;
  std::vector<uint8_t> previous = frame.rgba;
  uint64_t compared = frame.frameCount;
  int same = 0;
  while (!Closed()) {
    if (Clock::now() >= deadline) {
      std::fprintf(stderr, "orvandel-host: timed out: the window was still open when the --timeout of %g s passed\n",
                   m_options.timeoutSeconds);
      code = kHostTimedOut;
      break;
    }
    if (same >= kStillFrames) {
      // Still: nothing to draw until the window plays an event into the
      // plug-in (an exposure puts the last frame back by itself).
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (!m_played) {
        m_x11->Wait(static_cast<int>(std::clamp<int64_t>(left, 0, kStillWaitMs)));
        Present();
      }
      if (m_played) same = 0;
      continue;
    }
    if (m_options.idleMs == 0) {
      const Clock::time_point now = Clock::now();
      if (m_nextIdle > now) std::this_thread::sleep_until(std::min(m_nextIdle, deadline));
      m_nextIdle = std::max(m_nextIdle, now) + kWindowIdle;
    }
    IdleOnce();
    if (frame.frameCount != compared) {
      compared = frame.frameCount;
      same = frame.rgba == previous ? same + 1 : 0;
      if (same == 0) previous = frame.rgba;
      if (same == kStillFrames) {
        std::fprintf(stderr, "orvandel-host: the view is still: the window waits for events\n");
        m_played = false;
      }
    }
  }
  std::fprintf(stderr, "orvandel-host: the window drew %llu frames after the page ended\n",
               static_cast<unsigned long long>(frame.frameCount - pageEnd));
  return code;
}
