/*
 * The real-time system's basic types and status values, as the stand-in
 * offers them.
 *
 * Task and semaphore identifiers are pointer-sized: on the board they hold
 * the address of a kernel object, and code that keeps them (in a field, in a
 * task argument) must not cut them to 32 bits on a 64-bit host.  An
 * identifier is never 0 (0 means "none", or "the calling task" where a call
 * says so) and never ERROR.
 *
 * Calls that answer STATUS give OK or ERROR; on ERROR, errno holds a host
 * errno value, so that strerror() (and an exception built from errno) says
 * what went wrong.
 */
#ifndef ZQRT_TYPES_H
#define ZQRT_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int STATUS;

#ifndef OK
#define OK 0
#endif
#ifndef ERROR
#define ERROR (-1)
#endif

/* Timeouts of blocking calls, in clock ticks (see sysClkRateGet). */
#ifndef WAIT_FOREVER
#define WAIT_FOREVER (-1)
#endif
#ifndef NO_WAIT
#define NO_WAIT 0
#endif

typedef intptr_t TASK_ID;
typedef intptr_t SEM_ID;

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_TYPES_H */
