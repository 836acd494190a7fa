// <execinfo.h> for the browser build, which has no way to walk its own call
// stack from C: no frames are found, so a report that lists the calling
// frames lists none there.
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
static inline int backtrace(void** frames, int size) {
    (void)frames;
    (void)size;
    return 0;
}
static inline char** backtrace_symbols(void* const* frames, int size) {
    (void)frames;
    (void)size;
    return 0;
}
#ifdef __cplusplus
}
#endif
