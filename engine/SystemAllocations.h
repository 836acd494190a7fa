#pragma once
// The display and sound libraries keep some memory for the whole run and
// give it back only when they are unloaded; the leak checker of sanitizer
// builds would count it against the game. Allocations made while one of
// these guards lives are left out of that count.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
namespace engine {
struct SystemAllocations {
    SystemAllocations() { __lsan_disable(); }
    ~SystemAllocations() { __lsan_enable(); }
    SystemAllocations(const SystemAllocations&) = delete;
    SystemAllocations& operator=(const SystemAllocations&) = delete;
};
}  // namespace engine
#else
namespace engine {
// Does nothing here; the destructor only marks a guard as used.
struct SystemAllocations {
    ~SystemAllocations() {}
};
}  // namespace engine
#endif
