/*
 * Reads a settings file whole and parses it, translating the file reader's outcomes into this
 * reader's own answers.
 */
#include "ini_mgr/plain_reader.h"

#include <string>

#include "foundation/osdep/whole_file.h"
#include "vksutils/vkstypes.h"

PlainRead iniMgrReadPlain(const char* path, IniMgrSections& sections) {
    sections.clear();
    std::string bytes;
    switch (readWholeFileBytes(path, bytes)) {
        case WholeFileRead::Read:
            break;
        case WholeFileRead::Missing:
            return PlainRead::Missing;
        case WholeFileRead::NotRegular:
            return PlainRead::NotRegular;
        case WholeFileRead::Failed:
            return PlainRead::Failed;
    }
    // A parse that stops early still counts as a read; the answer tells the caller that the
    // sections may be incomplete.
    return iniMgrRead(bytes.data(), bytes.size(), sections) == S_OK ? PlainRead::Read
                                                                     : PlainRead::ReadInPart;
}
