/* Build options of the embedded duktape, included by the engine's
 * configuration header at its override point. The execution time-out check
 * lets the engine wrapper stop a script that runs too long; the build
 * replaces the engine's fixed step limit of regular expressions by
 * OrvJseRegexpStepLimit(). */
#ifndef ORV_JSE_DUK_OVERRIDES_H
#define ORV_JSE_DUK_OVERRIDES_H

#undef DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) OrvJseExecTimeoutCheck(udata)

/* The engine's interface stays inside the library that holds this copy of
 * it. A program may hold two copies built with different options (the host's
 * page engine and the plug-in's script engine, each a shared library in the
 * sanitizer builds): exported, the plug-in's calls bound to the host's copy
 * and its tables were registered twice. */
#undef DUK_EXTERNAL_DECL
#define DUK_EXTERNAL_DECL __attribute__((visibility("hidden"))) extern
#undef DUK_EXTERNAL
#define DUK_EXTERNAL __attribute__((visibility("hidden")))

#if defined(__cplusplus)
extern "C" {
#endif
/* Nonzero once the running evaluation or call has passed its deadline. */
int OrvJseExecTimeoutCheck(void* udata);
/* The most steps one regular-expression match may take. */
unsigned long OrvJseRegexpStepLimit(void);
/* Makes the running thread of ctx's heap check for an interrupt (and so the
 * time-out) before its next instruction; defined at the end of the engine's
 * source by the build. */
struct duk_hthread;
void OrvJseRequestInterrupt(struct duk_hthread* ctx);
#if defined(__cplusplus)
}
#endif

#endif
