#include "registrar/linux_registrar.h"

CvksLinuxRegistrar::CvksLinuxRegistrar(const WCHAR* path) : CvksDidevurRegistrar(path, false) {
    Initialise();
}

CvksLinuxRegistrar::~CvksLinuxRegistrar() = default;
