#include "engine/Time.h"

#include <chrono>

namespace engine {
double RealClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace engine
