// An LD_PRELOAD library that makes every pipe2() the window module itself
// calls fail with EMFILE, as in a process out of descriptors, while those of
// the program, of SDL and of the libraries under it go through: the window
// then fails to open after the probe found that one can be shown.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

static const char module_name[] = "/torveld-window.so";

// Whether the code at `address` belongs to the window module.
static int in_window_module(void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == NULL) return 0;
    const size_t length = strlen(info.dli_fname);
    const size_t suffix = sizeof module_name - 1;
    return length >= suffix && strcmp(info.dli_fname + length - suffix, module_name) == 0;
}

int pipe2(int fds[2], int flags) {
    if (in_window_module(__builtin_return_address(0))) {
        errno = EMFILE;
        return -1;
    }
    // ISO C converts no object pointer to a function pointer: the bytes are copied.
    void* symbol = dlsym(RTLD_NEXT, "pipe2");
    int (*real)(int[2], int) = NULL;
    memcpy(&real, &symbol, sizeof real);
    return real(fds, flags);
}
