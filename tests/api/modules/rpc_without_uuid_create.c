/* A module that loads like the RPC module but offers no UuidCreate, for
 * vksCreateGuid's tests. */

int vksRpcWithoutUuidCreateVersion(void);

int vksRpcWithoutUuidCreateVersion(void) { return 1; }
