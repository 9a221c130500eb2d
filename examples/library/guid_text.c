/*
 * The smallest client of the module: read a GUID from the command line, print
 * it back in the module's text forms, and release what the module allocated.
 *
 *   cc guid_text.c $(pkg-config --cflags --libs vksutils) -o guid_text
 *   ./guid_text 790f6a90-e0d8-11d3-aa15-005004d131ee
 */
#include <stdio.h>
#include <string.h>

#include <vksutils/vksutils.h>

/* The module's text is 16-bit units; these examples only print ASCII. */
static void printWide(const WCHAR* text) {
    for (; text != NULL && *text != 0; ++text) putchar(*text < 0x80 ? (int)*text : '?');
    putchar('\n');
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: guid_text GUID\n");
        return 2;
    }
    WCHAR wide[64];
    size_t length = strlen(argv[1]);
    if (length >= sizeof wide / sizeof wide[0]) length = sizeof wide / sizeof wide[0] - 1;
    for (size_t i = 0; i < length; ++i) wide[i] = (unsigned char)argv[1][i];
    wide[length] = 0;

    GUID guid = vksGuidFromString(wide);

    /* Texts the module hands out come from its heap: release them with vksFree. */
    WCHAR* text = vksGuidToString(guid);
    WCHAR* initializer = vksGuidToStructString(guid);
    if (text == NULL || initializer == NULL) {
        vksFree(text);
        vksFree(initializer);
        return 1;
    }
    printWide(text);
    printWide(initializer);
    vksFree(text);
    vksFree(initializer);
    return 0;
}
