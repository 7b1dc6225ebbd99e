// An LD_PRELOAD library whose iconv_open fails with the error number that
// TORVELD_ICONV_OPEN_ERRNO gives (unset: the system's iconv_open), as when
// memory runs out (ENOMEM) or a conversion is missing (EINVAL).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <stdlib.h>

iconv_t iconv_open(const char* to, const char* from) {
    const char* failing = getenv("TORVELD_ICONV_OPEN_ERRNO");
    if (failing != NULL) {
        errno = atoi(failing);
        return (iconv_t)-1;
    }
    // Through an object pointer, as POSIX has dlsym's result converted.
    iconv_t (*system_iconv_open)(const char*, const char*);
    *(void**)&system_iconv_open = dlsym(RTLD_NEXT, "iconv_open");
    return system_iconv_open(to, from);
}
