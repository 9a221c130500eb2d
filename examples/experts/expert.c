/*
 * An expert module, as small as one can be: the store loads the experts a
 * product registers by the "FileName" of their sections.  The example system
 * directory holds one for each expert file its products name, so that it is
 * a complete installation (vkstool check finds nothing missing).
 */
#ifndef EXPERT_FILE_NAME
#error "EXPERT_FILE_NAME must name the expert file"
#endif

__attribute__((visibility("default"))) const char* vksExpertFileName(void) {
    return EXPERT_FILE_NAME;
}
