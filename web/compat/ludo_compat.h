// Included first in every file of the browser build.
#pragma once
// libc++ 13's std::vector has no constexpr constructor, so an object holding
// one cannot be constinit there. The game's named events are then
// initialised when their file's statics are (before main, as every static
// of ours that could touch them).
#define constinit
