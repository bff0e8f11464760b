/* The driver contract is C: this file includes it alone, as a driver written in C would, and is built
   as strict C11. It checks what a C driver would rely on: the layouts' sizes and the export names. */
#include "contract/driver_contract.h"

#include <string.h>

int main(void) {
    if (sizeof(FileCaps) != 45 || sizeof(FieldNode) != 3 * sizeof(void*) + 4)
        return 1;
    if (strcmp(kAttachHostName, "AttachHost") != 0 || kDriverContractVersion >> 16 != 1)
        return 1;
    return 0;
}
