#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/ScrollRect.h"
#include "framework/BasePopup.h"

// The frame shared by the game services' full-screen lists: a background
// that takes every tap, a titled panel, a round close button, the back key,
// and one open copy at a time over every scene.
class ServiceScreen : public BasePopup {
public:
    ServiceScreen(const std::string& name, const std::string& title, engine::Vec2 panelSize);

    engine::Image* panel = nullptr;
    engine::Button* closeButton = nullptr;
    engine::ScrollRect* list = nullptr;

    // The panel's scrolling list of `size`; returns its column of rows.
    engine::VerticalLayout* makeList(engine::Vec2 size, float spacing);

    void Close();
    void OnBackKey() override;
    void OnFinishHiding() override;
    virtual void Refresh() {}

protected:
    // Opens T on top of everything; an open one is refreshed and brought to the front instead.
    template <class T>
    static T* OpenOnTop(T*& current) {
        if (current && !current->isDestroyed()) {
            current->Refresh();
            current->setAsLastSibling();
            current->AnimateShow();
            return current;
        }
        auto* s = engine::Engine::get().persistentRoot()->make<T>();
        s->dontDestroyOnLoad();
        s->setAsLastSibling();
        s->AnimateShow();
        return s;
    }
};
