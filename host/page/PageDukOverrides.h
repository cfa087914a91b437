/* Build options of the page engine's own duktape, included by the engine's
 * configuration header at its override point: the execution time-out check
 * stops a page script that runs past the host's time-out. */
#ifndef ORV_HOST_PAGE_DUK_OVERRIDES_H
#define ORV_HOST_PAGE_DUK_OVERRIDES_H

#undef DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) OrvPageTimeoutCheck(udata)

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
/* Nonzero once the page has run past its deadline; udata is the page engine. */
int OrvPageTimeoutCheck(void* udata);
#if defined(__cplusplus)
}
#endif

#endif
