/*
 * Runs a page's script in a Duktape heap and connects it with a plug-in in both directions. Run
 * compiles and calls the source; the script reaches the plug-in through proxy wrappers and the
 * host object, whose natives go on to the browser and the page host. The plug-in calls back
 * through tScriptObject, which leads to InvokeScript and a protected call of the page's handler. A
 * handler's error is parked in the heap's stash and thrown again when a native called by the page
 * next checks for it. SetPlugin must come before Run for the page to find its plugin global.
 */
#include "host/page/PageEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "duktape.h"

namespace {

using Clock = std::chrono::steady_clock;

// The wrapper of a browser object: a proxy over a target that holds the
// object (a hidden property, which no trap sees) and releases it when the
// page drops the wrapper. This is the proxy's handler, one for all
// wrappers; the proxy is made without a call into script (PushWrapper), so
// that making one cannot throw where a plug-in call is on the stack.
constexpr const char* kWrapSource =
    "(function (nat) {\n"
    "  return {\n"
    "    get: function (t, name) {\n"
    "      if (typeof name !== 'string') return undefined;\n"
    "      if (nat.hasMethod(t, name))\n"
    "        return function () { return nat.invoke(t, name, Array.prototype.slice.call(arguments)); };\n"
    "      if (nat.hasProperty(t, name)) return nat.get(t, name);\n"
    "      return undefined;\n"
    "    },\n"
    "    set: function (t, name, value) { return typeof name === 'string' && nat.set(t, name, value); },\n"
    "    has: function (t, name) {\n"
    "      return typeof name === 'string' && (nat.hasMethod(t, name) || nat.hasProperty(t, name));\n"
    "    }\n"
    "  };\n"
    "})";

// Ordinary script cannot name a hidden symbol, so the raw pointer does not appear among the
// target's normal properties.
constexpr const char* kObjectKey = DUK_HIDDEN_SYMBOL("npobject");
// Keys in the global stash, which script has no name for: the page values by id, the shared proxy
// handler and the handler error that waits to be thrown.
constexpr const char* kScriptsKey = "scripts";
constexpr const char* kWrapKey = "wrap";
constexpr const char* kPendingKey = "pending";

// The constructor passes the engine as the heap's udata, so a native finds its own engine from the
// context alone, without a global.
CPageEngine* Engine(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return static_cast<CPageEngine*>(functions.udata);
}

// Duktape requires that a fatal error handler does not return, hence the abort.
void Fatal(void*, const char* message) {
  std::fprintf(stderr, "orvandel-host: the page engine failed: %s\n", message ? message : "");
  std::abort();
}

// A whole number in the 32-bit range passes as an integer, as browsers do.
NPVariant NumberVariant(double value) {
  // 3.0 becomes the integer 3, while 2147483648, 0.5, NaN and the infinities stay doubles.
  // Negative zero stays a double too, since an integer would lose its sign. The range test must
  // precede the cast, which is undefined for values that do not fit.
  if (std::isfinite(value) && value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0 &&
      !(value == 0 && std::signbit(value)))
    return IntVariant(static_cast<int32_t>(value));
  return DoubleVariant(value);
}

}  // namespace

// Duktape calls this now and then while script runs, with the heap's udata. The answer stays
// nonzero after the deadline, so a script that catches the time-out error is stopped again at a
// later check.
extern "C" int OrvPageTimeoutCheck(void* udata) {
  return udata && static_cast<CPageEngine*>(udata)->PastDeadline() ? 1 : 0;
}

// A page value as a browser object: the script value lives in the heap's
// stash under id while the object lives.
struct CPageEngine::tScriptObject : NPObject {
  // Set to null by the engine's destructor when the plug-in still holds the object, so the class
  // functions test it before use.
  CPageEngine* engine = nullptr;
  // The index of the page's value in the stash's scripts table.
  int id = 0;
};

// A call of the plug-in into the page's script: the event's handler (or
// whether the page's object has a method of that name), run as a safe call
// so that nothing the page throws unwinds through the plug-in.
struct CPageEngine::tHandlerCall {
  // The pointers are borrowed from the method that makes the call and hold just while its
  // duk_safe_call runs.
  CPageEngine* engine = nullptr;
  int id = 0;
  const char* method = nullptr;
  const NPVariant* args = nullptr;
  uint32_t count = 0;
  bool call = true;  // false: only whether the method is there
};

// The native functions of the page. Each does its work through the engine,
// whose methods return, and throws (a long jump) only from here, where no
// object with a destructor is alive.
struct PageNatives {
  // Raises the error that the failed step prepared: the parked handler error when Interrupted has
  // set m_rethrow, otherwise a new Error with the text in m_throw. It does not return, so callers
  // must have left the scopes of their C++ objects first.
  static duk_ret_t Throw(duk_context* ctx, CPageEngine* e) {
    if (e->m_rethrow) {
      // The handler's own error, as it was thrown.
      e->m_rethrow = false;
      e->m_pending = false;
      duk_push_global_stash(ctx);
      duk_get_prop_string(ctx, -1, kPendingKey);
      // Taken out of the stash as it is thrown, so the same error is not raised a second time and
      // the stash does not keep it alive.
      duk_del_prop_string(ctx, -2, kPendingKey);
      duk_remove(ctx, -2);
      (void)duk_throw(ctx);
      return 0;
    }
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", e->m_throw.c_str());
    // The error object already has its own copy of the text. Clearing has to happen before the
    // throw, because nothing after the long jump runs.
    e->m_throw.clear();
    (void)duk_throw(ctx);
    return 0;
  }
  // Throws when the page asked to exit, the window closed, a handler's
  // error waits for the page or the deadline passed while the host or the
  // plug-in worked.
  static bool Interrupted(CPageEngine* e) {
    // The order decides which reason wins: an exit comes before a waiting handler error, and that
    // before a closed window or the deadline. So a page that asked to exit is not reported as
    // failed by an error a handler left behind.
    if (e->m_exiting) {
      e->m_throw = "the page exits";
      return true;
    }
    if (e->m_pending) {
      // Tells Throw to take the parked value instead of building an error from m_throw.
      e->m_rethrow = true;
      return true;
    }
    if (e->m_host->Closed()) {
      e->m_closed = true;
      e->m_throw = "the window was closed";
      return true;
    }
    if (e->PastDeadline()) {
      e->m_timedOut = true;
      e->m_throw = "the page ran past its time-out";
      return true;
    }
    return false;
  }

  // Reads the object pointer from a wrapper or its target. The answer is null for a value without
  // the hidden property and for a target whose finalizer has already run.
  static NPObject* Target(duk_context* ctx, duk_idx_t index) {
    duk_get_prop_string(ctx, index, kObjectKey);
    void* object = duk_get_pointer(ctx, -1);
    duk_pop(ctx);
    return static_cast<NPObject*>(object);
  }

  static duk_ret_t Finalize(duk_context* ctx) {
    NPObject* object = Target(ctx, 0);
    if (object) {
      // The pointer is cleared before the release, so a second finalizer run, or a trap that still
      // reaches this target, finds null and does not release the same reference twice.
      duk_push_pointer(ctx, nullptr);
      duk_put_prop_string(ctx, 0, kObjectKey);
      CBrowser::ReleaseObject(object);
    }
    return 0;
  }

  // Whether the object has the method (or the property) of that name.
  static duk_ret_t Has(duk_context* ctx, bool method) {
    CPageEngine* e = Engine(ctx);
    NPObject* object = Target(ctx, 0);
    // This may throw, so it stands before the CActivity below, whose destructor a long jump would
    // skip.
    const char* name = duk_require_string(ctx, 1);
    bool has = false;
    // A target without its object answers false here instead of throwing, unlike get, set and
    // invoke.
    if (object) {
      CPageEngine::CActivity call(e, true, name);
      has = method ? e->m_browser->HasMethod(object, name) : e->m_browser->HasProperty(object, name);
    }
    duk_push_boolean(ctx, has);
    return 1;
  }
  static duk_ret_t HasMethod(duk_context* ctx) { return Has(ctx, true); }
  static duk_ret_t HasProperty(duk_context* ctx) { return Has(ctx, false); }
  static duk_ret_t Get(duk_context* ctx) {
    // Access does the work and has destroyed its strings and activity mark by the time Throw
    // jumps. Set and Invoke are split from their workers in the same way.
    CPageEngine* e = Engine(ctx);
    if (!Access(e, ctx, false)) return Throw(ctx, e);
    return 1;
  }
  static duk_ret_t Set(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    if (!Access(e, ctx, true)) return Throw(ctx, e);
    // The proxy takes a true answer as a completed assignment; a refusal by the plug-in reaches
    // the page as a thrown error instead.
    duk_push_true(ctx);
    return 1;
  }
  static bool Access(CPageEngine* e, duk_context* ctx, bool write) {
    NPObject* object = Target(ctx, 0);
    const std::string name = duk_require_string(ctx, 1);
    if (!object) {
      e->m_throw = "the object is gone";
      return false;
    }
    CPageEngine::CActivity call(e, true, name);
    if (write) {
      // The arguments are those of the set trap: target at 0, name at 1, new value at 2.
      const NPVariant value = e->ToVariant(2);
      const bool ok = e->m_browser->SetProperty(object, name.c_str(), value);
      // Drops the temporary strings and script objects that ToVariant made, whether or not the
      // plug-in accepted the value.
      e->ClearArguments();
      if (!ok) e->m_throw = "the plug-in refused to set " + name + Exception(e);
      return ok && !Interrupted(e);
    }
    NPVariant value = VoidVariant();
    if (!e->m_browser->GetProperty(object, name.c_str(), &value)) {
      e->m_throw = "the plug-in gave no " + name + Exception(e);
      return false;
    }
    // Pushed before the interruption check, so the value's reference has passed to the heap or
    // been released even when the result is then discarded by a throw.
    e->PushVariant(value, true);
    return !Interrupted(e);
  }
  static std::string Exception(CPageEngine* e) {
    const std::string& text = e->m_browser->LastException();
    return text.empty() ? std::string() : ": " + text;
  }

  static duk_ret_t Invoke(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    if (!DoInvoke(e, ctx)) return Throw(ctx, e);
    return 1;
  }
  // Reads the arguments from the array at index 2, calls the plug-in and leaves the converted
  // result on the stack. On false, either m_throw or m_rethrow tells Throw what to raise.
  static bool DoInvoke(CPageEngine* e, duk_context* ctx) {
    NPObject* object = Target(ctx, 0);
    const std::string name = duk_require_string(ctx, 1);
    if (!object) {
      e->m_throw = "the object is gone";
      return false;
    }
    std::vector<NPVariant> args;
    const duk_size_t count = duk_get_length(ctx, 2);
    for (duk_size_t i = 0; i < count; ++i) {
      duk_get_prop_index(ctx, 2, static_cast<duk_uarridx_t>(i));
      args.push_back(e->ToVariant(-1));
      // The array at index 2 still holds the value, so an object that ToVariant merely borrowed
      // stays alive after this pop.
      duk_pop(ctx);
    }
    NPVariant result = VoidVariant();
    bool ok = false;
    {
      CPageEngine::CActivity call(e, true, name);
      ok = e->m_browser->Invoke(object, name.c_str(), args, &result);
    }
    e->ClearArguments();
    // Checked before ok, so an error thrown by a handler during the call reaches the page as
    // itself and not as the plug-in's general failure. The result has no taker then and must be
    // released here.
    if (Interrupted(e)) {
      e->m_browser->ReleaseVariant(&result);
      return false;
    }
    if (!ok) {
      e->m_throw = "the plug-in's " + name + " failed" + Exception(e);
      return false;
    }
    e->PushVariant(result, true);
    return true;
  }

  // ---- host ----
  // Runs f as a call into the plug-in named what (for the watchdog). The
  // page's arguments are read before: a read that throws must not leave
  // the mark behind.
  template <typename F> static auto InPlugin(CPageEngine* e, const char* what, F&& f) {
    CPageEngine::CActivity call(e, true, what);
    return f();
  }
  static duk_ret_t Idle(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    // Without a number the host idles once; zero or a negative count does nothing.
    const int count = duk_get_int_default(ctx, 0, 1);
    for (int i = 0; i < count; ++i) {
      InPlugin(e, "host.idle", [e] { e->m_host->IdleOnce(); });
      // Checked after each turn, so an error from a handler stops the remaining turns.
      if (Interrupted(e)) return Throw(ctx, e);
    }
    return 0;
  }
  static duk_ret_t RunUntil(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    duk_require_function(ctx, 0);
    const bool bounded = duk_is_number(ctx, 1);
    // The bound is in milliseconds and kept in whole microseconds: 2.5 gives 2500. Without a
    // number the run's own deadline is the bound.
    const Clock::time_point end =
        bounded ? Clock::now() + std::chrono::microseconds(static_cast<int64_t>(duk_get_number(ctx, 1) * 1000))
                : e->m_deadline;
    for (;;) {
      // duk_pcall consumes the function, so the loop calls a copy and keeps the original at index
      // 0. The condition is tested before the first idle, so one that already holds costs no turn.
      duk_dup(ctx, 0);
      if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS) {
        (void)duk_throw(ctx);
        return 0;
      }
      const bool done = duk_to_boolean(ctx, -1);
      duk_pop(ctx);
      if (done) return 0;
      // Comes before the bound, so a handler error, an exit, a closed window or the run's deadline
      // is reported as such and not as a condition that did not hold.
      if (Interrupted(e)) return Throw(ctx, e);
      if (Clock::now() > end) {
        // An error the page may catch; uncaught, the run's deadline ends
        // the run as a time-out, the page's own bound as a page error.
        duk_push_error_object(ctx, DUK_ERR_RANGE_ERROR, "runUntil: the condition did not hold within %.0f ms",
                              bounded ? duk_get_number(ctx, 1) : e->m_timeoutMs);
        (void)duk_throw(ctx);
        return 0;
      }
      InPlugin(e, "host.runUntil", [e] { e->m_host->IdleOnce(); });
    }
  }
  static duk_ret_t Move(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    const int x = duk_require_int(ctx, 0), y = duk_require_int(ctx, 1);
    const int answer = InPlugin(e, "host.move", [&] { return e->m_host->Move(x, y); });
    if (Interrupted(e)) return Throw(ctx, e);
    duk_push_int(ctx, answer);
    return 1;
  }
  static duk_ret_t Button(duk_context* ctx, bool down) {
    CPageEngine* e = Engine(ctx);
    const int button = duk_get_int_default(ctx, 0, 0);
    // Checked here because the host receives the button as a plain int.
    if (button < 0 || button > 2) {
      e->m_throw = "a button is 0 (left), 1 (right) or 2 (middle)";
      return Throw(ctx, e);
    }
    const int modifiers = duk_get_int_default(ctx, 1, 0);
    const int answer =
        InPlugin(e, down ? "host.press" : "host.release", [&] { return e->m_host->Press(button, modifiers, down); });
    if (Interrupted(e)) return Throw(ctx, e);
    duk_push_int(ctx, answer);
    return 1;
  }
  static duk_ret_t Press(duk_context* ctx) { return Button(ctx, true); }
  static duk_ret_t Release(duk_context* ctx) { return Button(ctx, false); }
  static duk_ret_t Click(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    const int button = duk_get_int_default(ctx, 2, 0);
    if (button < 0 || button > 2) {
      e->m_throw = "a button is 0 (left), 1 (right) or 2 (middle)";
      return Throw(ctx, e);
    }
    const int x = duk_require_int(ctx, 0), y = duk_require_int(ctx, 1);
    // Three separate calls with a check after each: an error from a handler during the move
    // prevents the press. The page gets the answer of the release.
    InPlugin(e, "host.click", [&] { return e->m_host->Move(x, y); });
    if (Interrupted(e)) return Throw(ctx, e);
    InPlugin(e, "host.click", [&] { return e->m_host->Press(button, 0, true); });
    if (Interrupted(e)) return Throw(ctx, e);
    const int answer = InPlugin(e, "host.click", [&] { return e->m_host->Press(button, 0, false); });
    if (Interrupted(e)) return Throw(ctx, e);
    duk_push_int(ctx, answer);
    return 1;
  }
  static duk_ret_t Drag(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    if (!DoDrag(e, ctx)) return Throw(ctx, e);
    return 1;
  }
  static bool DoDrag(CPageEngine* e, duk_context* ctx) {
    // Converts the whole list before the host is called, so a point that is not a pair of numbers
    // stops the drag before it begins.
    duk_require_object(ctx, 0);
    std::vector<std::pair<int, int>> path;
    const duk_size_t count = duk_get_length(ctx, 0);
    for (duk_size_t i = 0; i < count; ++i) {
      duk_get_prop_index(ctx, 0, static_cast<duk_uarridx_t>(i));
      duk_get_prop_index(ctx, -1, 0);
      // For the point [30, 40] the stack now ends in the point, 30 and 40, so x is at -2 and y at
      // -1.
      duk_get_prop_index(ctx, -2, 1);
      const bool numbers = duk_is_number(ctx, -2) && duk_is_number(ctx, -1);
      path.emplace_back(duk_get_int(ctx, -2), duk_get_int(ctx, -1));
      duk_pop_3(ctx);
      if (!numbers) {
        e->m_throw = "drag: point " + std::to_string(i) + " is not [x, y]";
        return false;
      }
    }
    const int button = duk_get_int_default(ctx, 1, 0);
    const int answer = InPlugin(e, "host.drag", [&] { return e->m_host->Drag(path, button); });
    if (Interrupted(e)) return false;
    duk_push_int(ctx, answer);
    return true;
  }
  static duk_ret_t Key(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    const auto code = static_cast<uint32_t>(duk_require_number(ctx, 0));
    const int answer = InPlugin(e, "host.key", [&] { return e->m_host->Key(code); });
    if (Interrupted(e)) return Throw(ctx, e);
    duk_push_int(ctx, answer);
    return 1;
  }
  static duk_ret_t Resize(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    const int width = duk_require_int(ctx, 0), height = duk_require_int(ctx, 1);
    // The host writes its reason for a refusal into m_throw, where Throw picks it up.
    if (!InPlugin(e, "host.resize", [&] { return e->m_host->Resize(width, height, &e->m_throw); }) || Interrupted(e))
      return Throw(ctx, e);
    return 0;
  }
  static duk_ret_t Save(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    // Save and Log check for an interruption before they act, so a page that caught its exit error
    // writes nothing more through them.
    if (Interrupted(e) || !e->m_host->Save(duk_require_string(ctx, 0), &e->m_throw)) return Throw(ctx, e);
    return 0;
  }
  static duk_ret_t Log(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    if (Interrupted(e)) return Throw(ctx, e);
    e->m_host->Log(duk_safe_to_string(ctx, 0));
    return 0;
  }
  static duk_ret_t Exit(duk_context* ctx) {
    CPageEngine* e = Engine(ctx);
    // The flag outlasts the error thrown below: a page that catches it is thrown out again by the
    // next native that checks Interrupted, and Run then reports the end as done.
    e->m_exiting = true;
    e->m_exitCode = duk_get_int_default(ctx, 0, 0);
    e->m_throw = "the page exits";
    return Throw(ctx, e);
  }
  static duk_ret_t ElapsedMs(duk_context* ctx) {
    duk_push_number(ctx, Engine(ctx)->ElapsedMs());
    return 1;
  }

  // ---- the page's values as browser objects ----
  static NPObject* Allocate(NPP, NPClass*) { return new CPageEngine::tScriptObject; }
  // Ends the page value's registration first, while the id can still be read, and deletes through
  // the type that Allocate created.
  static void Deallocate(NPObject* object) {
    auto* script = static_cast<CPageEngine::tScriptObject*>(object);
    if (script->engine) script->engine->ForgetScript(script);
    delete script;
  }
  static bool InvokeScript(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                           NPVariant* result) {
    auto* script = static_cast<CPageEngine::tScriptObject*>(object);
    *result = VoidVariant();
    // Once the engine is gone the call fails; while it exists, InvokeScript decides the answer.
    return script->engine && script->engine->InvokeScript(script, name, args, count, result);
  }
  // A page function handed to the plug-in cannot be called directly: calls into the page go by
  // method name.
  static bool InvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* result) {
    *result = VoidVariant();
    return false;
  }
  static bool HasScriptMethod(NPObject* object, NPIdentifier name) {
    auto* script = static_cast<CPageEngine::tScriptObject*>(object);
    return script->engine && script->engine->ScriptHasMethod(script, name);
  }
  // The body of a handler call, inside its safe call: the page's object, its
  // method of that name (a read that may run a getter or a Proxy's trap)
  // and, when asked to call it, the call. Leaves the handler's answer
  // (undefined without a handler), or whether the method is there.
  static duk_ret_t CallHandler(duk_context* ctx, void* udata) {
    const auto* call = static_cast<const CPageEngine::tHandlerCall*>(udata);
    // A native starts with a limited value stack, so a long argument list needs room reserved. If
    // that fails, the error stays inside the surrounding safe call.
    duk_require_stack(ctx, static_cast<duk_idx_t>(call->count) + 8);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kScriptsKey);
    duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(call->id));
    bool callable = false;
    if (duk_is_object(ctx, -1)) {
      duk_get_prop_string(ctx, -1, call->method);
      callable = duk_is_callable(ctx, -1);
    }
    if (!call->call) {
      duk_push_boolean(ctx, callable);
      return 1;
    }
    if (!callable) {
      duk_push_undefined(ctx);
      return 1;
    }
    duk_dup(ctx, -2);  // this: the page's object
    // The arguments remain the caller's: strings are copied into the heap, and browser objects get
    // an extra reference for their wrapper.
    for (uint32_t i = 0; i < call->count; ++i) call->engine->PushVariant(call->args[i], false);
    duk_call_method(ctx, static_cast<duk_idx_t>(call->count));
    return 1;
  }
  // Page values offer methods alone to the plug-in: property queries, reads, writes and removals
  // are all answered with false.
  static bool NoProperty(NPObject*, NPIdentifier) { return false; }
  static bool GetNoProperty(NPObject*, NPIdentifier, NPVariant* result) {
    *result = VoidVariant();
    return false;
  }
  static bool SetNoProperty(NPObject*, NPIdentifier, const NPVariant*) { return false; }
};

NPClass* CPageEngine::ScriptClass() {
  // One static table for the process. PushVariant compares an object's class with this address to
  // recognise a page value coming back.
  static NPClass scriptClass = [] {
    NPClass c;
    c.allocate = PageNatives::Allocate;
    c.deallocate = PageNatives::Deallocate;
    c.hasMethod = PageNatives::HasScriptMethod;
    c.invoke = PageNatives::InvokeScript;
    c.invokeDefault = PageNatives::InvokeDefault;
    c.hasProperty = PageNatives::NoProperty;
    c.getProperty = PageNatives::GetNoProperty;
    c.setProperty = PageNatives::SetNoProperty;
    c.removeProperty = PageNatives::NoProperty;
    return c;
  }();
  return &scriptClass;
}

// Marks what is running now and keeps the previous mark for the destructor, so marks nest: a
// plug-in call that raises a handler shows the handler, then the plug-in call again. The mutex
// lets Culprit read a matching flag and name from another thread.
CPageEngine::CActivity::CActivity(CPageEngine* engine, bool plugin, std::string what) : m_engine(engine) {
  std::lock_guard<std::mutex> lock(m_engine->m_activityMutex);
  m_savedPlugin = m_engine->m_inPlugin;
  m_savedWhat = std::move(m_engine->m_activity);
  m_engine->m_inPlugin = plugin;
  m_engine->m_activity = std::move(what);
}

CPageEngine::CActivity::~CActivity() {
  std::lock_guard<std::mutex> lock(m_engine->m_activityMutex);
  m_engine->m_inPlugin = m_savedPlugin;
  m_engine->m_activity = std::move(m_savedWhat);
}

// Describes the innermost mark. Run sets an empty name for the page's main script, which leaves
// out the part in brackets.
std::string CPageEngine::Culprit() const {
  std::lock_guard<std::mutex> lock(m_activityMutex);
  if (m_inPlugin)
    return "a call into the plug-in had not returned" + (m_activity.empty() ? std::string() : " (in " + m_activity + ")");
  return "the page's own script had not returned" +
         (m_activity.empty() ? std::string() : " (in its " + m_activity + " handler)");
}

CPageEngine::CPageEngine(CBrowser* browser, CPageHost* host)
    : m_browser(browser), m_host(host), m_start(Clock::now()), m_deadline(Clock::time_point::max()) {
  // The null arguments select Duktape's default allocators. The engine is passed as udata, on
  // which both Engine and the time-out check depend.
  m_ctx = duk_create_heap(nullptr, nullptr, nullptr, this, Fatal);
  duk_context* ctx = m_ctx;

  // The wrappers' handler over the natives it calls.
  duk_push_global_stash(ctx);
  duk_push_object(ctx);
  duk_put_prop_string(ctx, -2, kScriptsKey);
  duk_push_string(ctx, "wrapper");
  // Evaluating the source yields a function that still needs the natives. The wrapper text is
  // fixed, so a failure here is not the page's doing and ends the program.
  if (duk_pcompile_string_filename(ctx, DUK_COMPILE_EVAL, kWrapSource) != 0 || duk_pcall(ctx, 0) != 0) {
    std::fprintf(stderr, "orvandel-host: the wrapper does not compile: %s\n", duk_safe_to_string(ctx, -1));
    std::abort();
  }
  static const duk_function_list_entry kNatives[] = {
      {"hasMethod", PageNatives::HasMethod, 2}, {"hasProperty", PageNatives::HasProperty, 2},
      {"get", PageNatives::Get, 2},             {"set", PageNatives::Set, 3},
      {"invoke", PageNatives::Invoke, 3},       {nullptr, nullptr, 0}};
  duk_push_object(ctx);
  duk_put_function_list(ctx, -1, kNatives);
  // Calls that function with the table of natives. The handler object it returns is stored in the
  // stash and shared by the wrappers.
  duk_call(ctx, 1);
  duk_put_prop_string(ctx, -2, kWrapKey);
  duk_pop(ctx);

  static const duk_function_list_entry kHost[] = {
      {"idle", PageNatives::Idle, 1},           {"runUntil", PageNatives::RunUntil, 2},
      {"move", PageNatives::Move, 2},           {"press", PageNatives::Press, 2},
      {"release", PageNatives::Release, 2},     {"click", PageNatives::Click, 3},
      {"drag", PageNatives::Drag, 2},           {"key", PageNatives::Key, 1},
      {"resize", PageNatives::Resize, 2},       {"save", PageNatives::Save, 1},
      {"log", PageNatives::Log, 1},             {"exit", PageNatives::Exit, 1},
      {"elapsedMs", PageNatives::ElapsedMs, 0}, {nullptr, nullptr, 0}};
  duk_push_global_object(ctx);
  duk_push_object(ctx);
  duk_put_function_list(ctx, -1, kHost);
  duk_put_prop_string(ctx, -2, "host");
  duk_pop(ctx);
}

CPageEngine::~CPageEngine() {
  // Run while m_ctx is still set, so that wrappers the page dropped release their objects in a
  // working heap.
  Release();
  duk_context* ctx = m_ctx;
  m_ctx = nullptr;  // objects the heap's finalizers release no longer reach it
  // Finalizers that run here may free page values, which then remove themselves from m_scripts.
  // The loop below must therefore come after it and sees just the survivors.
  duk_destroy_heap(ctx);
  // The page's objects the plug-in still holds outlive the page: they answer
  // nothing from now on.
  for (tScriptObject* script : m_scripts) script->engine = nullptr;
}

void CPageEngine::SetPlugin(NPObject* scriptable) {
  if (!scriptable) return;
  // This reference passes to the wrapper, whose finalizer gives it back. m_plugin is a plain
  // pointer beside it and holds no reference of its own.
  m_plugin = CBrowser::RetainObject(scriptable);
  duk_push_global_object(m_ctx);
  PushWrapper(m_plugin);
  duk_put_prop_string(m_ctx, -2, "plugin");
  duk_pop(m_ctx);
}

void CPageEngine::Release() {
  if (!m_ctx) return;
  duk_context* ctx = m_ctx;
  // A run that ended by time-out is already past its deadline, and the check would stop the
  // cleanup script before it had cleared the globals.
  m_deadline = Clock::time_point::max();
  // Every global the page can reach goes, its own and the built-in ones; a
  // property that cannot go stays.
  duk_peval_string_noresult(ctx,
                            "(function (g) { Object.getOwnPropertyNames(g).forEach(function (k) {"
                            " try { g[k] = undefined; } catch (e) {} try { delete g[k]; } catch (e) {} }); })(this)");
  // Twice: the first run may only mark finalizable objects.
  duk_gc(ctx, 0);
  duk_gc(ctx, 0);
  // The wrapper may have been collected by now and its reference released, so the pointer must not
  // be used again.
  m_plugin = nullptr;
}

double CPageEngine::ElapsedMs() const {
  return std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
}

void CPageEngine::SetDeadline(std::chrono::steady_clock::time_point deadline) {
  m_deadline = deadline;
  // The time left at this moment, which an unbounded runUntil quotes in its error; the time-out
  // itself is judged by m_deadline.
  m_timeoutMs = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
}

bool CPageEngine::PastDeadline() const { return Clock::now() > m_deadline; }

// Takes over one reference to the object, so callers that merely borrow it must retain first. A
// new proxy is made at each call: the same object pushed twice gives two values that are not ===
// to each other, each with its own reference.
void CPageEngine::PushWrapper(NPObject* object) {
  duk_context* ctx = m_ctx;
  duk_push_object(ctx);
  duk_push_pointer(ctx, object);
  duk_put_prop_string(ctx, -2, kObjectKey);
  duk_push_c_function(ctx, PageNatives::Finalize, 1);
  // Set on the target, not on the proxy. The proxy keeps its target alive, so the release happens
  // after the wrapper has become unreachable.
  duk_set_finalizer(ctx, -2);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kWrapKey);
  duk_remove(ctx, -2);
  // Consumes the target and the handler from the stack and leaves the proxy in their place.
  duk_push_proxy(ctx, 0);
}

NPObject* CPageEngine::WrappedObject(int index) {
  if (!duk_is_object(m_ctx, index)) return nullptr;
  return PageNatives::Target(m_ctx, index);
}

// Pushes exactly one value. With owned set, the variant's string or reference is used up here;
// otherwise the caller keeps it. The object cases return early because they settle their reference
// themselves.
void CPageEngine::PushVariant(const NPVariant& value, bool owned) {
  duk_context* ctx = m_ctx;
  switch (value.type) {
    case NPVariantType_Null:
      duk_push_null(ctx);
      break;
    case NPVariantType_Bool:
      duk_push_boolean(ctx, value.value.boolValue);
      break;
    case NPVariantType_Int32:
      duk_push_int(ctx, value.value.intValue);
      break;
    case NPVariantType_Double:
      duk_push_number(ctx, value.value.doubleValue);
      break;
    case NPVariantType_String:
      duk_push_lstring(ctx, value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
      break;
    case NPVariantType_Object: {
      NPObject* object = value.value.objectValue;
      // A page value that comes back becomes the original script value again, not a wrapper around
      // its browser object, so the page sees the same identity.
      if (object && object->_class == ScriptClass()) {
        const auto* script = static_cast<tScriptObject*>(object);
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, kScriptsKey);
        duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(script->id));
        duk_remove(ctx, -2);
        duk_remove(ctx, -2);
        // Comes after the push: this may be the last reference, and then the stash entry goes, but
        // the value is already held by the stack.
        if (owned) CBrowser::ReleaseObject(object);
        return;
      }
      if (!object) {
        duk_push_null(ctx);
        return;
      }
      // PushWrapper needs a reference of its own, since the variant's stays with the caller.
      if (!owned) CBrowser::RetainObject(object);
      PushWrapper(object);
      return;
    }
    default:
      duk_push_undefined(ctx);
      break;
  }
  if (owned) {
    // ReleaseVariant takes a pointer to change and value is const, hence the copy. The heap has
    // its own copy of a string by now.
    NPVariant copy = value;
    m_browser->ReleaseVariant(&copy);
  }
}

// The variant is temporary: strings rest in m_strings and new page objects in m_made until
// ClearArguments. A result that has to outlive that needs the separate handling found in
// InvokeScript.
NPVariant CPageEngine::ToVariant(int index) {
  duk_context* ctx = m_ctx;
  // Made absolute because the pushes below would shift a negative index: -1 would then name the
  // stash instead of the value.
  index = duk_normalize_index(ctx, index);
  switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_NULL:
      return NullVariant();
    case DUK_TYPE_BOOLEAN:
      return BoolVariant(duk_get_boolean(ctx, index));
    case DUK_TYPE_NUMBER:
      return NumberVariant(duk_get_number(ctx, index));
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* text = duk_get_lstring(ctx, index, &length);
      m_strings.emplace_back(text, length);
      return StringVariant(m_strings.back());
    }
    case DUK_TYPE_OBJECT: {
      // A wrapper goes back as the object it wraps, without an added reference: the wrapper is
      // what keeps it alive.
      if (NPObject* wrapped = WrappedObject(index)) return ObjectVariant(wrapped);
      auto* script = static_cast<tScriptObject*>(CBrowser::CreateObject(nullptr, ScriptClass()));
      script->engine = this;
      // Ids are not looked up by value, so passing the same page object twice makes two browser
      // objects, with one stash entry each.
      script->id = m_nextScriptId++;
      m_scripts.insert(script);
      duk_push_global_stash(ctx);
      duk_get_prop_string(ctx, -1, kScriptsKey);
      duk_dup(ctx, index);
      duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(script->id));
      duk_pop_2(ctx);
      // Records the creation reference, which ClearArguments releases. If the plug-in retained the
      // object meanwhile, it lives on with its stash entry.
      m_made.push_back(script);
      return ObjectVariant(script);
    }
    // Undefined ends here, and so do Duktape's own types such as plain buffers and pointers.
    default:
      return VoidVariant();
  }
}

void CPageEngine::ClearArguments() {
  m_strings.clear();
  std::vector<NPObject*> made;
  // The list is emptied before the releases, because a release can run code that comes back to the
  // engine and must not change the vector being walked.
  made.swap(m_made);
  for (NPObject* object : made) CBrowser::ReleaseObject(object);
}

void CPageEngine::ForgetScript(tScriptObject* object) {
  m_scripts.erase(object);
  // During and after the heap's destruction there is no stash entry left to remove; leaving the
  // set is enough.
  if (!m_ctx) return;
  duk_context* ctx = m_ctx;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kScriptsKey);
  // Frees the page's value for collection. Without this the table would hold every object once
  // passed to the plug-in until the heap ends.
  duk_del_prop_index(ctx, -1, static_cast<duk_uarridx_t>(object->id));
  duk_pop_2(ctx);
}

// Gives the name and then the arguments, separated by blanks: "moved" with 3, true and the text
// a"b becomes moved 3 true "a\"b".
std::string CPageEngine::DescribeEvent(const char* name, const NPVariant* args, uint32_t count) const {
  std::string line = name;
  for (uint32_t i = 0; i < count; ++i) {
    line += ' ';
    const NPVariant& v = args[i];
    char number[32];
    switch (v.type) {
      case NPVariantType_Null:
        line += "null";
        break;
      case NPVariantType_Bool:
        line += v.value.boolValue ? "true" : "false";
        break;
      case NPVariantType_Int32:
        line += std::to_string(v.value.intValue);
        break;
      case NPVariantType_Double:
        // 17 significant digits let a double be read back exactly, at the price of forms like
        // 0.10000000000000001 for 0.1. The longest result has 24 characters and fits the buffer.
        std::snprintf(number, sizeof number, "%.17g", v.value.doubleValue);
        line += number;
        break;
      case NPVariantType_String:
        // One event a line: line breaks and backslashes are escaped.
        line += '"';
        // Runs by length, since an NPAPI string need not end in a zero byte.
        for (uint32_t k = 0; k < v.value.stringValue.UTF8Length; ++k) {
          const char c = v.value.stringValue.UTF8Characters[k];
          if (c == '\n') {
            line += "\\n";
          } else if (c == '\r') {
            line += "\\r";
          } else if (c == '\\' || c == '"') {
            line += '\\';
            line += c;
          } else {
            line += c;
          }
        }
        line += '"';
        break;
      case NPVariantType_Object:
        line += "[object]";
        break;
      default:
        line += "undefined";
        break;
    }
  }
  return line;
}

// Calls the page's handler for the plug-in. The result is set to undefined early, so the failure
// paths leave a valid variant. A page error makes the answer false and is kept for the page; the
// stack top is restored on the paths that touch the heap.
bool CPageEngine::InvokeScript(tScriptObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                               NPVariant* result) {
  const std::string method = CBrowser::IdentifierName(name);
  // Reported before the checks below, so the sink also hears of events that no handler receives
  // after an exit or a close.
  if (m_eventSink) m_eventSink(DescribeEvent(method.c_str(), args, count));
  *result = VoidVariant();
  // An ended page counts as a successful call with an undefined result, so the plug-in sees no
  // failure.
  if (!m_ctx || m_exiting || m_closed) return true;
  duk_context* ctx = m_ctx;
  const duk_idx_t top = duk_get_top(ctx);
  if (m_handlerDepth >= kMaxHandlerDepth) {
    // A handler that raises its own event again, and so on: the page hears
    // of it at the call that began it, and the plug-in's call fails.
    duk_push_error_object(ctx, DUK_ERR_RANGE_ERROR, "%s: event handlers nested %d deep (a handler raises its own event again)",
                          method.c_str(), kMaxHandlerDepth);
    KeepError(-1);
    duk_set_top(ctx, top);
    return false;
  }
  // Whatever the page throws here (its handler, a getter or a Proxy's trap
  // of its object, the time-out) stays in the safe call: a long jump past
  // the plug-in's frames would leave its state and references half done.
  tHandlerCall call;
  call.engine = this;
  call.id = object->id;
  call.method = method.c_str();
  call.args = args;
  call.count = count;
  duk_int_t rc = DUK_EXEC_ERROR;
  {
    CActivity running(this, false, method);
    ++m_handlerDepth;
    // Takes nothing from the stack and leaves exactly one value, the handler's answer or the
    // error, which is why both paths read index -1.
    rc = duk_safe_call(ctx, PageNatives::CallHandler, &call, 0, 1);
    --m_handlerDepth;
  }
  if (rc != DUK_EXEC_SUCCESS) {
    KeepError(-1);
    duk_set_top(ctx, top);
    return false;
  }
  if (duk_is_string(ctx, -1)) {
    // The caller frees a string result with the browser's memfree.
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, -1, &length);
    // One byte more for the closing zero, which the length does not count: "abc" takes 4 bytes and
    // reports 3. If the allocation fails, the result stays undefined.
    auto* copy = static_cast<char*>(CBrowser::MemAlloc(static_cast<uint32_t>(length + 1)));
    if (copy) {
      std::memcpy(copy, text, length);
      copy[length] = 0;
      result->type = NPVariantType_String;
      result->value.stringValue.UTF8Characters = copy;
      result->value.stringValue.UTF8Length = static_cast<uint32_t>(length);
    }
  } else if (duk_is_object(ctx, -1)) {
    *result = ToVariant(-1);  // one reference, the caller's
    // A newly made page object is last in m_made. Removing it there hands its creation reference
    // to the caller, and a later ClearArguments does not release it. An unwrapped browser object
    // was merely borrowed and needs a reference added.
    if (!m_made.empty() && m_made.back() == result->value.objectValue)
      m_made.pop_back();
    else
      CBrowser::RetainObject(result->value.objectValue);
  } else {
    *result = ToVariant(-1);
  }
  duk_set_top(ctx, top);
  return true;
}

// Shares CallHandler with InvokeScript but stops at the lookup. That lookup can still run page
// code through a getter, so it needs the same safe call and activity mark.
bool CPageEngine::ScriptHasMethod(tScriptObject* object, NPIdentifier name) {
  if (!m_ctx || m_exiting || m_closed) return false;
  duk_context* ctx = m_ctx;
  const duk_idx_t top = duk_get_top(ctx);
  const std::string method = CBrowser::IdentifierName(name);
  tHandlerCall call;
  call.engine = this;
  call.id = object->id;
  call.method = method.c_str();
  call.call = false;
  duk_int_t rc = DUK_EXEC_ERROR;
  {
    CActivity running(this, false, method);
    rc = duk_safe_call(ctx, PageNatives::CallHandler, &call, 0, 1);
  }
  // The plug-in just hears that there is no such method; the error itself waits for the page.
  if (rc != DUK_EXEC_SUCCESS) KeepError(-1);
  const bool has = rc == DUK_EXEC_SUCCESS && duk_get_boolean(ctx, -1);
  duk_set_top(ctx, top);
  return has;
}

void CPageEngine::KeepError(int index) {
  duk_context* ctx = m_ctx;
  index = duk_normalize_index(ctx, index);
  // Exiting or a closed window unwinds the handler by an error of its own.
  if (m_exiting || m_closed) return;
  if (PastDeadline()) m_timedOut = true;
  // The first error is kept and later ones are dropped, because the first is the likelier cause of
  // the rest. Throw or Run clears the flag when it takes the error.
  if (m_pending) return;
  m_pending = true;
  duk_push_global_stash(ctx);
  duk_dup(ctx, index);
  duk_put_prop_string(ctx, -2, kPendingKey);
  duk_pop(ctx);
}

// Turns the error at index into the message and line of the report. The value is left on the stack
// for the caller to remove.
void CPageEngine::RecordError(int index) {
  duk_context* ctx = m_ctx;
  index = duk_normalize_index(ctx, index);
  // Only the run's deadline is a time-out; a runUntil's own bound that
  // passed is the page's error, like any other it does not catch.
  if (PastDeadline()) m_timedOut = true;
  // The first recorded error stands; the time-out flag above is still updated.
  if (m_failed) return;
  m_failed = true;
  m_line = 0;
  if (duk_is_error(ctx, index)) {
    duk_get_prop_string(ctx, index, "message");
    m_message = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, index, "name");
    // The plain name Error adds nothing and is left out: a TypeError reads "TypeError: text", an
    // Error just "text".
    if (duk_is_string(ctx, -1) && std::strcmp(duk_get_string(ctx, -1), "Error") != 0)
      m_message = std::string(duk_get_string(ctx, -1)) + ": " + m_message;
    duk_pop(ctx);
    // The page's own line: the first entry of the trace in the page's file
    // (an error made by a native function names that function first).
    duk_get_prop_string(ctx, index, "stack");
    const std::string stack = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : "";
    duk_pop(ctx);
    const std::string mark = m_pageName + ":";
    for (size_t at = stack.find(mark); at != std::string::npos; at = stack.find(mark, at + 1)) {
      const char* digits = stack.c_str() + at + mark.size();
      if (*digits >= '0' && *digits <= '9') {
        m_line = std::atoi(digits);
        break;
      }
    }
    // No trace entry named the page, as can happen with a syntax error. The error's own lineNumber
    // is then used, provided its fileName is the page; otherwise the line stays 0 for unknown.
    if (m_line == 0) {
      duk_get_prop_string(ctx, index, "lineNumber");
      duk_get_prop_string(ctx, index, "fileName");
      if (duk_is_string(ctx, -1) && m_pageName == duk_get_string(ctx, -1)) m_line = duk_get_int(ctx, -2);
      duk_pop_2(ctx);
    }
  } else {
    // The page may throw a value that is not an error, such as a string; it has no trace, so its
    // text is the whole report.
    m_message = duk_safe_to_string(ctx, index);
  }
}

// Compiles and runs the page once, then decides how it ended. A compile error takes the same path
// as a thrown one, since both leave the error on top of the stack.
EPageEnd CPageEngine::Run(const std::string& source, const std::string& name) {
  duk_context* ctx = m_ctx;
  m_pageName = name;
  const duk_idx_t top = duk_get_top(ctx);
  duk_push_string(ctx, name.c_str());
  duk_int_t rc = duk_pcompile_lstring_filename(ctx, 0, source.data(), source.size());
  if (rc == DUK_EXEC_SUCCESS) {
    // The mark covers the call alone and is gone before the errors are examined.
    CActivity running(this, false, std::string());
    rc = duk_pcall(ctx, 0);
  }
  if (rc == DUK_EXEC_SUCCESS && m_pending) {
    // A handler's error that no call of the page was left to throw.
    duk_pop(ctx);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kPendingKey);
    duk_del_prop_string(ctx, -2, kPendingKey);
    duk_remove(ctx, -2);
    // Run takes over the part of Throw here: the parked error replaces the script's result and is
    // recorded like one the page had not caught.
    m_pending = false;
    rc = DUK_EXEC_ERROR;
  }
  // Exit and a closed window unwind the script by an error too, which must not be recorded as the
  // page's failure.
  if (rc != DUK_EXEC_SUCCESS && !m_exiting && !m_closed) RecordError(-1);
  duk_set_top(ctx, top);
  // Checked in order of precedence: a requested exit counts as done even if other flags are set.
  if (m_exiting) return EPageEnd::kDone;
  if (m_closed) return EPageEnd::kClosed;
  // Needs a failed run as well as the flag: a page that caught the error and still finished is not
  // reported as timed out.
  if (rc != DUK_EXEC_SUCCESS && m_timedOut) return EPageEnd::kTimedOut;
  if (m_failed) return EPageEnd::kError;
  return EPageEnd::kDone;
}
