/*
 * Collects the screens below it, subscribes each once and leaves them hidden; on destruction it
 * unsubscribes those still alive and subscribed.
 */
#include "framework/CanvasManager.h"

#include <exception>

#include "engine/Log.h"

void CanvasManager::Setup() {
    if (setUp_) return;
    setUp_ = true;
    canvasElements.clear();
    alive_.clear();
    for (auto& c : children()) c->collect(canvasElements, true);
    for (CanvasElement* el : canvasElements) {
        alive_.push_back(el->lifeToken());
        // One screen that fails to set up must not leave the others unsubscribed.
        try {
            el->Activate();
            // Set before Subscribe(), so a screen that throws halfway is still unsubscribed later.
            el->subscribed_ = true;
            el->Subscribe();
        } catch (const std::exception& e) {
            engine::Log::error("Screen '" + el->name + "' failed to subscribe: " + e.what(), el->path());
        }
        el->Deactivate();
    }
}

void CanvasManager::start() { Setup(); }

void CanvasManager::onDestroy() {
    for (size_t i = 0; i < canvasElements.size(); ++i) {
        CanvasElement* el = canvasElements[i];
        // The pointers are not owned: the token is tested first, since a destroyed screen must not
        // be read.
        if (alive_[i].expired() || !el->subscribed_) continue;
        el->subscribed_ = false;
        el->Unsubscribe();
    }
}
