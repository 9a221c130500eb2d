// The remembered file and the question whether it changed since.

#include "ini/document/ini_file_state.h"

#include <stdio.h>
#include <sys/stat.h>

#include "zqrt/zqrt_fs.h"

void iniRememberFile(IniHandle* handle, const char* path, time_t modificationTime) {
    snprintf(handle->path, sizeof handle->path, "%s", path);
    handle->modificationTime = modificationTime;
}

int32_t IniFileChanged(const IniHandle* handle) {
    if (handle == nullptr) return IniErrInvalid;
    if (handle->path[0] == '\0') return IniErrEmptyPath;
    struct stat status;
    if (zqrtStat(handle->path, &status) != 0) return IniErrInvalid;
    return status.st_mtime != handle->modificationTime ? 1 : 0;
}
