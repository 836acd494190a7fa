#pragma once
#include <cstdint>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/PixelBox.h"
#include "engine/Renderer.h"

namespace engine {

// What one frame draws, recorded from the node tree as a list of commands.
// Comparing it with the last frame's list gives the pixels that changed:
// a command that is new, gone, changed or moved in the drawing order damages
// where it was and where it is. Replaying the list inside the damage draws
// exactly what a whole redraw would draw there.
class DrawList final : public Renderer {
public:
    struct Command {
        uint64_t node = 0;     // serial of the node that drew it
        uint32_t index = 0;    // its n-th command in that node's draw
        bool solid = false;    // fillRect (else drawPicture)
        const Picture* pic = nullptr;  // valid during the frame it was recorded in
        uint64_t picId = 0;
        uint32_t picVersion = 0;
        const void* picData = nullptr;
        Affine world;
        Rect local;
        Color tint;
        float alpha = 1;
        FillSpec fill;
        PixelBox clip;         // the clips in effect, intersected
        PixelBox box;          // pixels it may touch (inside clip)
        bool sameLook(const Command& o) const;
    };

    // Recording: the engine names the node before calling its draw().
    void clearRecording();
    void setNode(uint64_t serial) { node_ = serial; index_ = 0; }
    // The last frame's commands (after damage()).
    const std::vector<Command>& commands() const { return prev_; }

    // Compares this frame's recording with the last one's and makes it the
    // last one. Returns the damaged pixels as disjoint boxes.
    std::vector<PixelBox> damage();
    // Forgets the last frame: the next damage() covers the whole screen.
    void invalidate() {
        prev_.clear();
        full_ = true;
        dropBackdrop();
    }

    // Draws the recorded commands that touch `region` (nullptr: all) into `r`;
    // only those from the `from`-th up to (not including) the `to`-th.
    void replay(Renderer& r, const PixelBox* region, size_t from = 0, size_t to = SIZE_MAX) const;

    // One picture that changes on its own frame after frame, in place (a
    // clock's ring draining): what the commands before it draw inside its
    // box can be kept and put back instead of drawn again. damage() picks it
    // and tells whether the kept pixels are still good; while they are not,
    // the damage covers its whole box so that they can be kept anew.
    struct Backdrop {
        uint64_t node = 0;
        uint32_t index = 0;
        PixelBox box;
        long pos = -1;       // its place in the last frame's commands (-1: none)
        bool valid = false;  // the renderer holds what lies under it
    };
    const Backdrop& backdrop() const { return backdrop_; }
    // The renderer kept the pixels under it (or could not: none is picked again).
    void backdropKept(bool ok);

    // Renderer (recording side). The density is the one of the renderer the
    // list is replayed into; the commands stay logical.
    float density() const override { return density_; }
    bool setDensity(float s) override {
        density_ = s;
        return true;
    }
    void beginFrame(Color) override {}
    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override;
    void fillRect(const Affine& world, Rect local, Color c, float alpha) override;
    void pushClip(Rect logical) override;
    void popClip() override;
    void endFrame() override {}
    bool savePNG(const std::string&) override { return false; }
    PicturePtr capture() override { return nullptr; }

private:
    std::vector<Command> cur_, prev_;
    std::vector<PixelBox> clips_;
    PixelBox clip_;
    uint64_t node_ = 0;
    uint32_t index_ = 0;
    float density_ = 1;
    bool full_ = true;
    std::unordered_map<uint64_t, uint32_t> prevIndex_;
    std::vector<char> matched_;
    std::vector<PixelBox> pieces_;
    Backdrop backdrop_;
    uint64_t streakNode_ = 0;     // the command that changed alone in place last frame
    uint32_t streakIndex_ = 0;
    bool backdropsWork_ = true;   // false once the renderer could not keep one
    Command& push(const Affine& world, Rect local);
    void dropBackdrop() { backdrop_ = {}; }
};

// Adds `b` to a set of disjoint boxes, merging what it overlaps.
void addDamage(std::vector<PixelBox>& boxes, PixelBox b);

}  // namespace engine
