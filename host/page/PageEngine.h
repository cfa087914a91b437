// CPageEngine: runs a page script, in JavaScript on a duktape heap of its
// own, against a plug-in instance through the browser's scripting calls. The
// page sees two objects:
//   plugin  the instance's scripting object: a property read asks the
//           browser whether the name is a method (then it is a function that
//           invokes it) or a property (then its value); a write sets it.
//   host    idle, runUntil, move, press, release, click, drag, key, resize,
//           save, log, exit and elapsedMs, each handed to the CPageHost.
// Values cross as a browser passes them: whole numbers in the 32-bit range
// as integers, other numbers as doubles; objects the plug-in returns are
// wrapped the same way as `plugin` and released when the page drops them; a
// JavaScript value given to the plug-in as an object becomes a browser
// object whose invoke calls the function of that name (the event site).
// Every invoke the plug-in makes on such an object is an event: it is
// written out as one line ("OnRenderQualityChanged 80") to the event sink.
//
// A script that runs past the deadline is stopped with a time-out. An error
// the page does not catch ends the run as a page error with its message and
// line. An error thrown while the plug-in calls the page (by a handler, or
// by the page's object itself, as a Proxy whose reads throw) never unwinds
// through the plug-in: the plug-in's call fails and goes on, and the error
// is thrown to the page from the host or plug-in call that raised the event,
// once; the page may catch it and go on. Handlers nested deeper than
// kMaxHandlerDepth (a handler that raises its own event again) are not run:
// the call that raised the innermost one throws a RangeError saying so.
//
// What runs at a given moment, the page's own script or a call into the
// plug-in, is kept for the host's watchdog (Culprit, from any thread).
// Threads: the browser's thread only, except Culprit.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/browser/Browser.h"

struct duk_hthread;

// What the page's `host` object does. A false answer with *error set throws
// that error in the page.
class CPageHost {
 public:
  virtual ~CPageHost() = default;
  // One null event to the plug-in, paced as the host paces them.
  virtual void IdleOnce() = 0;
  virtual int Move(int x, int y) = 0;
  // button: 0 left, 1 right, 2 middle; modifiers: the event modifier bits.
  virtual int Press(int button, int modifiers, bool down) = 0;
  virtual int Drag(const std::vector<std::pair<int, int>>& path, int button) = 0;
  virtual int Key(uint32_t code) = 0;
  virtual bool Resize(int width, int height, std::string* error) = 0;
  virtual bool Save(const std::string& path, std::string* error) = 0;
  virtual void Log(const std::string& text) = 0;
  // True when the page should stop waiting (the window was closed).
  virtual bool Closed() { return false; }
};

// How a page run ended.
enum class EPageEnd {
  kDone,      // the script ran to its end, or called host.exit
  kError,     // the script or a handler threw; Message() and Line() say what
  kTimedOut,  // the deadline passed, or a runUntil's wait ran out uncaught
  kClosed,    // the host's window was closed
};

class CPageEngine {
 public:
  // Event handlers run inside one another at most this deep.
  static constexpr int kMaxHandlerDepth = 32;

  CPageEngine(CBrowser* browser, CPageHost* host);
  ~CPageEngine();
  CPageEngine(const CPageEngine&) = delete;
  CPageEngine& operator=(const CPageEngine&) = delete;

  // The scripting object the page sees as `plugin` (retained here).
  void SetPlugin(NPObject* scriptable);
  // Where the events are written, one line each; none when not set.
  void SetEventSink(std::function<void(const std::string&)> sink) { m_eventSink = std::move(sink); }
  // The moment past which the page is stopped; a runUntil without its own
  // bound waits until then.
  void SetDeadline(std::chrono::steady_clock::time_point deadline);

  // Runs the script; name is the file name its errors give.
  EPageEnd Run(const std::string& source, const std::string& name);
  // The exit code host.exit gave (0 when not called).
  int ExitCode() const { return m_exitCode; }
  const std::string& Message() const { return m_message; }
  // The script's line of the error; 0 when not known.
  int Line() const { return m_line; }

  // Drops the page's globals and collects what the page no longer reaches,
  // so the plug-in's objects it held are released. Run before the plug-in
  // instance is destroyed; the heap itself goes with the engine.
  void Release();

  // The time since the engine was made, in milliseconds.
  double ElapsedMs() const;

  // Used by the heap's time-out check.
  bool PastDeadline() const;

  // What had not returned, for the watchdog: "the page's own script had not
  // returned" (with the handler it runs in, if any) or "a call into the
  // plug-in had not returned (in host.idle)". Any thread.
  std::string Culprit() const;

 private:
  struct tScriptObject;
  struct tHandlerCall;
  friend struct PageNatives;

  // Marks what runs from its construction to its end: a call into the
  // plug-in (plugin true) or the page's script, with what names it.
  class CActivity {
   public:
    CActivity(CPageEngine* engine, bool plugin, std::string what);
    ~CActivity();
    CActivity(const CActivity&) = delete;
    CActivity& operator=(const CActivity&) = delete;

   private:
    CPageEngine* m_engine;
    bool m_savedPlugin;
    std::string m_savedWhat;
  };

  static NPClass* ScriptClass();
  // Pushes the variant as a JavaScript value; an object variant's reference
  // passes to the wrapper (owned) or is retained for it.
  void PushVariant(const NPVariant& value, bool owned);
  // The value at index as a variant; strings are kept in m_strings until
  // ClearArguments, objects made for script values are listed in m_made.
  NPVariant ToVariant(int index);
  void ClearArguments();
  void PushWrapper(NPObject* object);
  NPObject* WrappedObject(int index);

  bool InvokeScript(tScriptObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                    NPVariant* result);
  bool ScriptHasMethod(tScriptObject* object, NPIdentifier name);
  // Keeps the error at index for the page (the first one until it is
  // thrown to the page); none while the page exits or its window closed.
  void KeepError(int index);
  void ForgetScript(tScriptObject* object);
  void RecordError(int index);
  std::string DescribeEvent(const char* name, const NPVariant* args, uint32_t count) const;

  CBrowser* m_browser;
  CPageHost* m_host;
  duk_hthread* m_ctx = nullptr;
  NPObject* m_plugin = nullptr;
  std::function<void(const std::string&)> m_eventSink;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_deadline;
  double m_timeoutMs = 0;
  std::deque<std::string> m_strings;
  std::vector<NPObject*> m_made;
  std::set<tScriptObject*> m_scripts;  // the page's objects alive in the browser
  int m_nextScriptId = 1;
  bool m_failed = false;    // the run ended with an error recorded
  bool m_pending = false;   // an error of a handler waits in the stash for the page
  bool m_rethrow = false;   // the next Throw throws the waiting error
  int m_handlerDepth = 0;   // handlers running inside one another
  bool m_timedOut = false;
  bool m_exiting = false;
  bool m_closed = false;
  int m_exitCode = 0;
  std::string m_message;
  int m_line = 0;
  std::string m_pageName;
  std::string m_throw;  // the text of an error a native function is about to throw
  mutable std::mutex m_activityMutex;  // guards the two below (the watchdog reads them)
  bool m_inPlugin = false;
  std::string m_activity;
};
