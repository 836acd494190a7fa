#pragma once
#include "engine/Audio.h"

// The source the interface's own sounds play through (a popup coming up, a
// button). The game's one (ui/UIAudioSource) registers itself while it is in
// charge; with none, interface sounds stay silent.
class InterfaceSound {
public:
    static InterfaceSound* Current() { return current_; }
    virtual void PlayAudio(const engine::ClipPtr& clip) = 0;

protected:
    ~InterfaceSound() = default;
    static inline InterfaceSound* current_ = nullptr;
};
