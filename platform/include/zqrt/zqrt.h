/*
 * Everything the stand-in for the real-time system offers, in one include.
 */
#ifndef ZQRT_H
#define ZQRT_H

#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_sym.h"
#include "zqrt/zqrt_sys.h"
#include "zqrt/zqrt_task.h"
#include "zqrt/zqrt_timestamp.h"
#include "zqrt/zqrt_types.h"

#endif /* ZQRT_H */
