/* Build options of the page engine's own duktape, included by the engine's
 * configuration header at its override point: the execution time-out check
 * stops a page script that runs past the host's time-out. */
#ifndef ORV_HOST_PAGE_DUK_OVERRIDES_H
#define ORV_HOST_PAGE_DUK_OVERRIDES_H

#undef DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) OrvPageTimeoutCheck(udata)

#if defined(__cplusplus)
extern "C" {
#endif
/* Nonzero once the page has run past its deadline; udata is the page engine. */
int OrvPageTimeoutCheck(void* udata);
#if defined(__cplusplus)
}
#endif

#endif
