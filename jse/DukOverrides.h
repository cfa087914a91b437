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
