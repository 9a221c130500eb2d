// The defaults a registration file is given when it cannot be read, most
// often because it does not exist yet: the store's configuration file, schema
// version 0, and the store's own data dictionary "vksdd".  They reach the
// file in one write: were each written as it is set, a process that died
// between two of them would leave a readable file without the rest, and
// since only an unreadable file gets defaults, the store's dictionary would
// never be registered.  Construction, the one caller, holds the writes of
// the document back until it ends.

#include <new>

#include "frame/system_paths.h"
#include "registrar/component_record.h"
#include "registrar/didevur/didevur_registrar.h"
#include "registrar/didevur/registration_layout.h"

namespace {

// ZulDictionaryID: the identifier of the store's own data dictionary.
constexpr GUID k_ZulDictionaryID = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

constexpr uint32_t k_DictionaryRevision = 2;

}  // namespace

void CvksDidevurRegistrar::ApplyDefaults() {
    zq::vyn::osdep::MutexHolder hold(RegistrarLock());
    const zq::vyn::WideString configFile =
        zq::vyn::WideString(k_SystemDirectoryWide) + vks_registration::k_ConfigFileBareNameWide;
    // The defaults go to the file whole or not at all: a file without one of
    // them reads and is never given defaults again.  Nothing but an exhausted
    // heap fails these steps, and it ends the construction; the next one
    // finds no file and gives the defaults afresh.
    if (FAILED(SetConfigurationPath(configFile.c_str())) || FAILED(SetSchemaVersion(0))) {
        throw std::bad_alloc();
    }

    WCHAR name[] = u"vksdd";
    WCHAR fileName[] = u"/c/zq-rt/system/vksdd.out";
    WCHAR prefix[] = u"vk";
    _vksComponent2 dictionary = {};
    dictionary.size = k_ComponentRecordSize;
    dictionary.revision = k_DictionaryRevision;
    dictionary.type = vksDataDictionary;
    dictionary.name = name;
    dictionary.identifier = k_ZulDictionaryID;
    dictionary.fileName = fileName;
    dictionary.detail.dictionary.prefix = prefix;
    if (FAILED(RegisterDataDictionary(&dictionary))) throw std::bad_alloc();
}
