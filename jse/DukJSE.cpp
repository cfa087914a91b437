#include "jse/DukJSE.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "duktape.h"
#include "jse/PacFunctions.h"
#include "platform/log/Log.h"
#include "wximpl/base/Assert.h"

namespace {

using Clock = std::chrono::steady_clock;

// The heap's own data, handed to duktape as its user data: the deadline of
// the running evaluation and the memory accounting of the allocator.
struct HeapState {
  Clock::time_point deadline = Clock::time_point::max();
  size_t used = 0;
  size_t limit = 0;
};

HeapState g_state;
duk_context* g_ctx = nullptr;

// The auto-configuration functions in compiled form (duktape's bytecode),
// made from their source by the first engine and loaded into every later
// one: compiling them is most of the cost of starting an engine, and a
// fresh engine is started for every script.
struct CompiledFunction {
  const char* name;
  std::string bytecode;
};
std::vector<CompiledFunction> g_compiledPacFunctions;
unsigned long g_regexpStepLimit = JSELimits().regexpStepLimit;

// Every block carries its size in a header, so the heap's memory can be
// counted and held under its limit.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                        : sizeof(size_t);

size_t& BlockSize(void* base) { return *static_cast<size_t*>(base); }

// The deadline is also kept in the allocator's path: the engine checks it
// only every so many instructions, and one instruction may build a string of
// megabytes. Past it, no block larger than kLateBlock is allocated and the
// running thread is made to check at its next instruction, where the
// time-out ends the call. Small blocks are still given (within the heap's
// limit): refused, each failure sends the engine through emergency
// collections that compact every object, each compaction failing again,
// which cost seconds where the call should end at once.
constexpr size_t kLateBlock = 4096;

bool PastDeadline(const HeapState* state) {
  if (state->deadline == Clock::time_point::max() || Clock::now() < state->deadline) return false;
  if (g_ctx) OrvJseRequestInterrupt(g_ctx);
  return true;
}

void* Allocate(void* udata, duk_size_t size) {
  auto* state = static_cast<HeapState*>(udata);
  if (size == 0 || (PastDeadline(state) && size > kLateBlock)) return nullptr;
  if (size > state->limit - state->used || size > SIZE_MAX - kHeader) return nullptr;
  void* base = std::malloc(size + kHeader);
  if (!base) return nullptr;
  BlockSize(base) = size;
  state->used += size;
  return static_cast<char*>(base) + kHeader;
}

void Release(void* udata, void* ptr) {
  if (!ptr) return;
  auto* state = static_cast<HeapState*>(udata);
  void* base = static_cast<char*>(ptr) - kHeader;
  state->used -= BlockSize(base);
  std::free(base);
}

void* Reallocate(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return Allocate(udata, size);
  if (size == 0) {
    Release(udata, ptr);
    return nullptr;
  }
  auto* state = static_cast<HeapState*>(udata);
  void* base = static_cast<char*>(ptr) - kHeader;
  size_t old = BlockSize(base);
  if (size > old && PastDeadline(state) && size > kLateBlock) return nullptr;
  if (size > old && (size - old > state->limit - state->used || size > SIZE_MAX - kHeader)) return nullptr;
  void* grown = std::realloc(base, size + kHeader);
  if (!grown) return nullptr;
  BlockSize(grown) = size;
  state->used = state->used - old + size;
  return static_cast<char*>(grown) + kHeader;
}

// Reached only by an error outside every protected call, which this wrapper
// never makes; duktape requires that it does not return.
void Fatal(void*, const char* message) {
  OrvLog("script engine: fatal error: %s", message ? message : "(none)");
  std::abort();
}

bool IsIdentifier(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && p != text)) return false;
  }
  return true;
}

duk_ret_t ToText(duk_context* ctx, void*) {
  duk_to_string(ctx, -1);
  return 1;
}

// Copies the text of the value on the stack top into buffer, when given. The
// conversion may run script code (a toString of its own) and may fail.
bool CopyResult(duk_context* ctx, char* buffer, size_t size) {
  if (!buffer || size == 0) return true;
  if (duk_safe_call(ctx, ToText, nullptr, 1, 1) != DUK_EXEC_SUCCESS) return false;
  duk_size_t length = 0;
  const char* text = duk_get_lstring(ctx, -1, &length);
  size_t n = length < size - 1 ? length : size - 1;
  if (text && n > 0) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return true;
}

// Sets the deadline and the step limit for the script code run while it lives.
class Deadline {
 public:
  explicit Deadline(const JSELimits& limits) {
    g_state.deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs > 0 ? limits.timeoutMs : 0);
    g_regexpStepLimit = limits.regexpStepLimit;
  }
  ~Deadline() { g_state.deadline = Clock::time_point::max(); }
  bool Passed() const { return Clock::now() >= g_state.deadline; }
};

}  // namespace

extern "C" int OrvJseExecTimeoutCheck(void* udata) {
  auto* state = static_cast<HeapState*>(udata);
  return state && Clock::now() >= state->deadline ? 1 : 0;
}

extern "C" unsigned long OrvJseRegexpStepLimit(void) { return g_regexpStepLimit; }

bool DukJSE::Running() { return g_ctx != nullptr; }

bool DukJSE::Init(const JSELimits& limits) {
  if (g_ctx) return true;
  g_state = HeapState();
  g_state.limit = limits.heapLimitBytes;
  g_ctx = duk_create_heap(Allocate, Reallocate, Release, &g_state, Fatal);
  if (!g_ctx) return false;
  install_pac_functions();
  return true;
}

void DukJSE::Shut() {
  if (!g_ctx) return;
  duk_destroy_heap(g_ctx);
  g_ctx = nullptr;
}

namespace {

// Loads the bytecode on the stack top as a function (in the calling
// thread's global environment); an error when it is not valid bytecode.
duk_ret_t LoadFunction(duk_context* ctx, void*) {
  duk_load_function(ctx);
  return 1;
}

// Installs the compiled functions; false (with the engine's global object
// as it was before the failing one) when one does not load.
bool LoadCompiledPacFunctions() {
  for (const CompiledFunction& f : g_compiledPacFunctions) {
    const duk_idx_t top = duk_get_top(g_ctx);
    void* buffer = duk_push_fixed_buffer(g_ctx, f.bytecode.size());
    std::memcpy(buffer, f.bytecode.data(), f.bytecode.size());
    const bool loaded = duk_safe_call(g_ctx, LoadFunction, nullptr, 1, 1) == DUK_EXEC_SUCCESS &&
                        duk_is_function(g_ctx, -1) && duk_put_global_string(g_ctx, f.name) != 0;
    duk_set_top(g_ctx, top);
    if (!loaded) return false;
  }
  return true;
}

// Keeps the compiled form of the functions the engine has just compiled.
void KeepCompiledPacFunctions() {
  std::vector<CompiledFunction> compiled;
  for (size_t i = 0; i < kPacFunctionCount; ++i) {
    const duk_idx_t top = duk_get_top(g_ctx);
    duk_get_global_string(g_ctx, kPacFunctions[i].name);
    duk_dump_function(g_ctx);
    duk_size_t size = 0;
    const void* data = duk_get_buffer_data(g_ctx, -1, &size);
    if (data && size > 0) compiled.push_back({kPacFunctions[i].name, std::string(static_cast<const char*>(data), size)});
    duk_set_top(g_ctx, top);
  }
  if (compiled.size() == kPacFunctionCount) g_compiledPacFunctions = std::move(compiled);
}

}  // namespace

void DukJSE::install_pac_functions() {
  if (!g_compiledPacFunctions.empty() && LoadCompiledPacFunctions()) return;
  for (size_t i = 0; i < kPacFunctionCount; ++i) {
    const PacFunction& f = kPacFunctions[i];
    OV_ASSERT(InstallFunction(f.name, f.count, f.argumentNames, f.body));
  }
  if (g_compiledPacFunctions.empty()) KeepCompiledPacFunctions();
}

bool DukJSE::InstallFunction(const char* name, int count, const char* const* argumentNames,
                             const char* body) {
  if (!g_ctx || !name || !argumentNames || !body || count < 0) return false;
  // Names are checked, so the text built below is exactly one function.
  if (!IsIdentifier(name)) return false;
  std::string source = "function ";
  source += name;
  source += '(';
  for (int i = 0; i < count; ++i) {
    if (!IsIdentifier(argumentNames[i])) return false;
    if (i) source += ',';
    source += argumentNames[i];
  }
  // The body stands on lines of its own, so a comment on its last line
  // cannot swallow the closing brace.
  source += ") {\n";
  source += body;
  source += "\n}";

  duk_idx_t top = duk_get_top(g_ctx);
  bool ok = duk_pcompile_lstring(g_ctx, DUK_COMPILE_FUNCTION, source.data(), source.size()) == 0 &&
            duk_is_function(g_ctx, -1);
  if (ok) ok = duk_put_global_string(g_ctx, name) != 0;
  duk_set_top(g_ctx, top);
  return ok;
}

bool DukJSE::CallFunction(const char* name, int count, const char* const* arguments, char* buffer,
                          size_t size, const JSELimits& limits, bool* timedOut) {
  if (timedOut) *timedOut = false;
  if (!g_ctx || !name || !arguments || count != 2 || !arguments[0] || !arguments[1]) return false;
  duk_idx_t top = duk_get_top(g_ctx);
  bool ok = false;
  if (duk_get_global_string(g_ctx, name) && duk_is_callable(g_ctx, -1)) {
    duk_push_string(g_ctx, arguments[0]);
    duk_push_string(g_ctx, arguments[1]);
    Deadline deadline(limits);
    if (duk_pcall(g_ctx, 2) == DUK_EXEC_SUCCESS) {
      ok = CopyResult(g_ctx, buffer, size);
    }
    if (!ok && timedOut) *timedOut = deadline.Passed();
  }
  duk_set_top(g_ctx, top);
  return ok;
}

bool DukJSE::EvaluateScript(const char* script, char* buffer, size_t size, const JSELimits& limits) {
  if (!g_ctx || !script) return false;
  duk_idx_t top = duk_get_top(g_ctx);
  bool ok = false;
  {
    Deadline deadline(limits);
    if (duk_peval_lstring(g_ctx, script, std::strlen(script)) == 0) {
      ok = CopyResult(g_ctx, buffer, size);
    }
  }
  duk_set_top(g_ctx, top);
  return ok;
}
