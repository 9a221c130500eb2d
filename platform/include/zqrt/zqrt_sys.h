/*
 * Board-support calls of the stand-in: the system clock's rate and the
 * board's Ethernet addresses.
 */
#ifndef ZQRT_SYS_H
#define ZQRT_SYS_H

#include "zqrt/zqrt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Ticks of the system clock per second: the unit of taskDelay and semTake. */
int sysClkRateGet(void);

/*
 * Writes the six-byte hardware address of Ethernet unit `unit` to address.
 * On the host, unit 0 is the first interface that is not a loopback and has
 * a six-byte address that is not all zero, in the order of the host's
 * interface indexes; unit 1 the next, and so on.  ERROR with errno ENODEV
 * when there is no such unit, EINVAL for a negative unit or a null buffer.
 */
STATUS sysEnetAddrGet(int unit, unsigned char* address);

/*
 * For tests: the host directory read for the interfaces, laid out as
 * /sys/class/net is (one directory per interface with the files "ifindex",
 * "type" and "address"); a null pointer restores /sys/class/net.  Not safe
 * against calls of sysEnetAddrGet running at the same time.
 */
void zqrtSetNetDirectory(const char* hostDirectory);

#ifdef __cplusplus
}
#endif

#endif /* ZQRT_SYS_H */
