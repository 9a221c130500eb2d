// What the file calls ask of the interface for host programs
// (zqrt/zqrt_host.h): whether anybody observes them, the report of one
// answered call, and the files whose reads are answered.
#ifndef ZQRT_SRC_HOST_HOOKS_H
#define ZQRT_SRC_HOST_HOOKS_H

#include <stdio.h>

#include "zqrt/zqrt_host.h"

// Whether an observer is in place; the calls build no report without one.
bool zqrtObserving();

// Hands the report to every observer; errno is the same afterwards.
void zqrtReportFileCall(const zqrtFileCall& call);

// Whether reads of hostPath are answered; if so, *fd (opened with the
// O_CLOEXEC of flags) or *stream holds the answer, or -1 / null with errno
// when it could not be made.
bool zqrtAnsweredOpen(const char* hostPath, int flags, int* fd);
bool zqrtAnsweredFopen(const char* hostPath, FILE** stream);

#endif  // ZQRT_SRC_HOST_HOOKS_H
