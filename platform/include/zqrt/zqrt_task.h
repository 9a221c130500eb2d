/*
 * Tasks of the stand-in, as far as the trace writer needs them today.
 */
#ifndef ZQRT_TASK_H
#define ZQRT_TASK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The calling thread's identifier as trace lines print it: the POSIX thread
 * handle of the caller, cut to the 32 bits the board's handles have.
 */
int32_t zqrtCallerId(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_TASK_H */
