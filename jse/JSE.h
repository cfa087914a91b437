// The script engine that evaluates proxy auto-configuration scripts: one
// engine heap for the process, with the auto-configuration helper functions
// (isPlainHostName, dnsDomainIs, shExpMatch, ...) on its global object. Every
// entry except ExtractFunctionBody holds one process-wide lock for the whole
// call, so calls from any thread run one after the other. Script code runs
// under a time-out, checked between instructions and on every allocation,
// and the heap under a memory limit, so a looping or greedy script cannot
// hold the lock for long.
//
// The engine under these entries is duktape (DukJSE) in place of a MozJSE
// over SpiderMonkey: the embedding interface such a MozJSE is written for
// (one runtime, one context, JSOPTION_VAROBJFIX) exists in no version of
// that engine packaged for this platform, while duktape is packaged here and
// lets a script run under a time-out and a memory limit.
#pragma once

#include <cstddef>

// The limits of the script engine.
struct JSELimits {
  int timeoutMs = 1000;                        // one evaluation or call, result conversion included
  size_t heapLimitBytes = 8388608;             // the heap's memory (8 MiB)
  unsigned long regexpStepLimit = 10000000;    // one regular-expression match (native code, no time-out)
};

class JSE {
 public:
  // Starts the engine (heap and helper functions) unless it runs; true when it runs.
  static bool Init();
  // Destroys the engine; the next Init starts afresh.
  static void Shut();
  // Destroys the engine and starts a fresh one: nothing an earlier script
  // defined or replaced (the helper functions included) is left. True when
  // it runs.
  static bool Restart();

  // Compiles `body` as the global function `name` with the given argument
  // names; true when it compiled. Does not start the engine.
  static bool InstallFunction(const char* name, int count, const char* const* argumentNames,
                              const char* body);
  // Calls the global function `name` with exactly two text arguments; its
  // value, as text, goes into `buffer` (at most size - 1 characters and a
  // terminator) when a buffer and a size are given. True when the call
  // succeeded; *timedOut (when given) tells a call that failed because it
  // ran out of time. Starts the engine when it does not run.
  static bool CallFunction(const char* name, int count, const char* const* arguments, char* buffer,
                           size_t size, bool* timedOut = nullptr);
  // Evaluates a script on the global object (its declarations become
  // globals); its value as text goes into `buffer` as above. True when it ran
  // to the end. Starts the engine when it does not run.
  static bool EvaluateScript(const char* script, char* buffer, size_t size);

  // The text strictly between the braces of the first function `name` found
  // in `script`, counting braces without regard to strings or comments.
  // False when there is none; a body that does not fit leaves `buffer` as it
  // was and still gives true. Takes no lock.
  static bool ExtractFunctionBody(const char* script, const char* name, char* buffer, size_t size);

  // For tests: the limits take effect for later calls (the heap limit at the
  // next start of the engine).
  static void SetLimits(const JSELimits& limits);
  static JSELimits Limits();
};
