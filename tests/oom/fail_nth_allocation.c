// An LD_PRELOAD library that makes the N-th memory allocation of a program's
// main() fail, as when memory runs out at that moment. N comes from
// TORVELD_FAIL_ALLOCATION (unset or 0: none fails); allocations are counted
// from the start of main(), so that the C and C++ run-times have set
// themselves up. With TORVELD_COUNT_ALLOCATIONS set, the number of
// allocations main made is printed to standard error at exit. With
// TORVELD_FAILED_ALLOCATION_STACK=FILE, the shared objects on the stack of the
// allocation that failed are written to FILE, one a line, innermost first, so
// that a crash can be told to lie in a library.
//
// Only the one allocation fails; the ones after it succeed again, so every
// place that allocates is tried on its own.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static int counting = 0;
static unsigned long allocations = 0;
static unsigned long failing = 0;
static const char* stack_file = NULL;

// Writes the shared object of each frame of the stack to stack_file. Called
// with counting off: what it allocates itself is not counted.
static void write_stack(void) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    const int fd = open(stack_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        const char* object = dladdr(frames[i], &info) != 0 && info.dli_fname != NULL ? info.dli_fname : "?";
        (void)!write(fd, object, strlen(object));
        (void)!write(fd, "\n", 1);
    }
    close(fd);
}

// Whether this allocation is the one that fails.
static int fails_now(void) {
    if (!counting) return 0;
    ++allocations;
    if (failing == 0 || allocations != failing) return 0;
    if (stack_file != NULL) {
        counting = 0;
        write_stack();
        counting = 1;
    }
    return 1;
}

void* malloc(size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (fails_now()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) { return aligned_alloc(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = aligned_alloc(alignment, size);
    if (p == NULL) return ENOMEM;
    *out = p;
    return 0;
}

static void print_count(void) {
    char line[64];
    const int n = snprintf(line, sizeof line, "allocations: %lu\n", allocations);
    if (n > 0) (void)!write(2, line, (size_t)n);
}

typedef int (*MainFunction)(int, char**, char**);
static MainFunction real_main;

static int counted_main(int argc, char** argv, char** envp) {
    const char* n = getenv("TORVELD_FAIL_ALLOCATION");
    failing = n != NULL ? strtoul(n, NULL, 10) : 0;
    if (getenv("TORVELD_COUNT_ALLOCATIONS") != NULL) atexit(print_count);
    stack_file = getenv("TORVELD_FAILED_ALLOCATION_STACK");
    if (stack_file != NULL) {
        // The first backtrace loads its unwinder: done here, before counting.
        void* frame[1];
        (void)backtrace(frame, 1);
    }
    counting = 1;
    return real_main(argc, argv, envp);
}

// The C run-time's entry calls this with the program's main: counting starts
// when main does.
int __libc_start_main(MainFunction main_function, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    typedef int (*StartMain)(MainFunction, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
    // A function's address comes back as an object pointer: copied, since
    // ISO C has no cast between the two.
    void* symbol = dlsym(RTLD_NEXT, "__libc_start_main");
    StartMain real_start;
    memcpy(&real_start, &symbol, sizeof real_start);
    real_main = main_function;
    return real_start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}
