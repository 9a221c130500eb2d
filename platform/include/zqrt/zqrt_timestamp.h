/*
 * The maker's high-resolution timestamp: a 64-bit counter that never
 * decreases, on the host the monotonic clock in nanoseconds.
 */
#ifndef ZQRT_TIMESTAMP_H
#define ZQRT_TIMESTAMP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The counter's current reading. */
uint64_t zqTimestamp64(void);

/* The counter's ticks per second (1,000,000,000). */
uint64_t zqTimestampFreq(void);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_TIMESTAMP_H */
