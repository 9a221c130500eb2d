// The buffered file sink.  A write that stores fewer bytes than asked is
// continued with the rest; one that fails or stores nothing ends the save.

#include "ini/document/ini_file_sink.h"

#include <string.h>

#include "foundation/osdep/whole_file.h"
#include "ini/ini.h"
#include "ini/store/ini_alloc.h"

namespace {

constexpr size_t k_SinkBuffer = 64 * 1024;

}  // namespace

struct IniFileSink {
    int fd;
    int32_t error;
    size_t used;
    char buffer[k_SinkBuffer];
};

IniFileSink* iniFileSinkNew(int fd) {
    IniFileSink* sink = static_cast<IniFileSink*>(iniMalloc(sizeof(IniFileSink)));
    if (sink == nullptr) return nullptr;
    sink->fd = fd;
    sink->error = 0;
    sink->used = 0;
    return sink;
}

void iniFileSinkDispose(IniFileSink* sink) { iniFree(sink); }

int32_t iniFileSinkFlush(IniFileSink* sink) {
    if (sink->error < 0) return sink->error;
    if (sink->used > 0 && !writeAllBytes(sink->fd, sink->buffer, sink->used)) {
        sink->error = IniErrWrite;
    }
    sink->used = 0;
    return sink->error;
}

int32_t iniFileSinkWrite(IniFileSink* sink, const char* bytes, size_t count) {
    if (sink->error < 0) return sink->error;
    if (count > k_SinkBuffer - sink->used) {
        if (iniFileSinkFlush(sink) < 0) return sink->error;
        if (count >= k_SinkBuffer) {
            if (!writeAllBytes(sink->fd, bytes, count)) sink->error = IniErrWrite;
            return sink->error;
        }
    }
    memcpy(sink->buffer + sink->used, bytes, count);
    sink->used += count;
    return 0;
}

int32_t iniFileSinkLine(void* sinkPointer, const char* text, size_t length) {
    IniFileSink* sink = static_cast<IniFileSink*>(sinkPointer);
    const char* p = text;
    for (;;) {
        const char* lineFeed = static_cast<const char*>(memchr(p, '\n', length));
        const size_t segment = lineFeed ? static_cast<size_t>(lineFeed - p) : length;
        if (iniFileSinkWrite(sink, p, segment) < 0 || iniFileSinkWrite(sink, "\r\n", 2) < 0) {
            return sink->error;
        }
        if (lineFeed == nullptr) return 0;
        length -= segment + 1;
        p = lineFeed + 1;
    }
}
