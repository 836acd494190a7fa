#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Renderer.h"

namespace engine {

// The listeners of one widget event (a click, a new value), called oldest
// first. The list is looked at again before every call, so a listener may
// add or remove listeners while the event is being invoked: a removed one is
// not called any more, one added during the call waits for the next (the
// rule of the game's named events too).
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    // Returns an id for removeListener().
    int addListener(Listener fn) {
        if (!fn) return 0;
        entries_.push_back({next_, std::move(fn)});
        return next_++;
    }
    void removeListener(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void removeAllListeners() { entries_.clear(); }
    size_t listenerCount() const { return entries_.size(); }
    void invoke(Args... args) const {
        // Entries are in increasing id order; walk up to the newest one
        // present when the call began.
        const int last = next_ - 1;
        for (int cursor = 0;;) {
            auto it = std::upper_bound(entries_.begin(), entries_.end(), cursor,
                                       [](int c, const Entry& e) { return c < e.id; });
            if (it == entries_.end() || it->id > last) return;
            cursor = it->id;
            Listener fn = it->fn;  // stays alive if the listener removes itself
            fn(args...);
        }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> entries_;
    int next_ = 1;
};

// A picture (or, with none, a solid rectangle of `color`) stretched over the
// node's rect, tinted by `color`. Fill methods cut it for bars and rings.
class Image : public Node {
public:
    explicit Image(std::string name = "Image");
    Image(std::string name, PicturePtr pic, Vec2 size, Color tint = Color(255, 255, 255));

    PicturePtr picture;
    Color color{255, 255, 255};
    bool preserveAspect = false;  // fit the picture inside the rect, centred
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Where the picture lands in the node's space.
    Rect drawRect() const;
    // Size becomes the picture's own size.
    void setNativeSize();

    void draw(DrawContext& ctx) override;
    bool interactable() const override { return acceptsInput(); }

protected:
    virtual bool acceptsInput() const { return true; }
    void drawTinted(DrawContext& ctx, Color tint);
};

// An image that the player operates (button, toggle, slider, input field).
// A control that is not interactable ignores the pointer and is drawn dimmed.
class Selectable : public Image {
public:
    explicit Selectable(std::string name = "Selectable");

    bool interactable = true;
    static constexpr Color kDisabledTint{200, 200, 200, 128};

    // Taps count right now: interactable and shown.
    bool isInteractable() const { return interactable && activeInHierarchy(); }
    void draw(DrawContext& ctx) override;

protected:
    bool acceptsInput() const override { return interactable; }
};

// Multiplies two colours channel by channel.
Color multiply(Color a, Color b);

}  // namespace engine
