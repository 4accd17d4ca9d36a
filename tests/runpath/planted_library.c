/* Stands in for a library someone left in a folder: named like one the aqua
   libraries link (libcurl.so.4), it leaves a marker file in the current
   directory as soon as it is loaded. */
#include <stdio.h>

__attribute__((constructor)) static void LeaveMarker(void) {
    FILE* marker = fopen("planted-library-loaded", "w");
    if (marker) fclose(marker);
}
