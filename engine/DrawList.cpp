#include "engine/DrawList.h"

#include <cmath>

namespace engine {

namespace {

constexpr PixelBox kScreen{0, 0, Renderer::kLogicalWidth, Renderer::kLogicalHeight};

int toInt(float v) { return int(std::lround(std::clamp(v, -1e7f, 1e7f))); }

// The renderer rounds each clip to whole pixels and intersects them.
PixelBox clipBox(Rect r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return {};
    return {toInt(r.x), toInt(r.y), toInt(r.x + r.w), toInt(r.y + r.h)};
}

// Every pixel a quad can touch, filtering and edge coverage included.
PixelBox reach(const Affine& world, Rect local) {
    Vec2 q[4] = {world.apply({local.x, local.y}), world.apply({local.x + local.w, local.y}),
                 world.apply({local.x, local.y + local.h}), world.apply({local.x + local.w, local.y + local.h})};
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (auto& p : q) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return {};
    auto lo = [](float v) { return int(std::floor(std::clamp(v, -1e6f, 1e6f))) - 2; };
    auto hi = [](float v) { return int(std::ceil(std::clamp(v, -1e6f, 1e6f))) + 2; };
    return {lo(x0), lo(y0), hi(x1), hi(y1)};
}

bool sameAffine(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

uint64_t keyOf(const DrawList::Command& c) { return (c.node << 12) ^ c.index; }

}  // namespace

bool DrawList::Command::sameLook(const Command& o) const {
    return solid == o.solid && picId == o.picId && picVersion == o.picVersion && picData == o.picData &&
           sameAffine(world, o.world) && sameRect(local, o.local) && tint == o.tint && alpha == o.alpha &&
           fill.method == o.fill.method && fill.amount == o.fill.amount && fill.origin == o.fill.origin &&
           fill.clockwise == o.fill.clockwise && clip == o.clip;
}

void addDamage(std::vector<PixelBox>& boxes, PixelBox b) {
    b = b.intersect(kScreen);
    if (b.empty()) return;
    // Boxes that overlap are merged, so each pixel is redrawn once.
    for (size_t i = 0; i < boxes.size();) {
        if (boxes[i].overlaps(b)) {
            b = b.unite(boxes[i]);
            boxes[i] = boxes.back();
            boxes.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    boxes.push_back(b);
    // Many small boxes cost more in overhead than the pixels they save.
    if (boxes.size() > 16) {
        PixelBox all;
        for (auto& x : boxes) all = all.unite(x);
        boxes.assign(1, all);
    }
}

void DrawList::clearRecording() {
    cur_.clear();
    clips_.clear();
    clip_ = kScreen;
    node_ = 0;
    index_ = 0;
}

DrawList::Command& DrawList::push(const Affine& world, Rect local) {
    Command& c = cur_.emplace_back();
    c.node = node_;
    c.index = index_++;
    c.world = world;
    c.local = local;
    c.clip = clip_;
    c.box = reach(world, local).intersect(clip_);
    return c;
}

void DrawList::drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                           const FillSpec& fill) {
    Command& c = push(world, local);
    c.pic = &pic;
    c.picId = pic.id;
    c.picVersion = pic.version;
    c.picData = pic.pixels.data();
    c.tint = tint;
    c.alpha = alpha;
    c.fill = fill;
}

void DrawList::fillRect(const Affine& world, Rect local, Color col, float alpha) {
    Command& c = push(world, local);
    c.solid = true;
    c.tint = col;
    c.alpha = alpha;
}

void DrawList::pushClip(Rect logical) {
    clips_.push_back(clip_);
    clip_ = clip_.intersect(clipBox(logical));
}

void DrawList::popClip() {
    if (clips_.empty()) return;
    clip_ = clips_.back();
    clips_.pop_back();
}

std::vector<PixelBox> DrawList::damage() {
    std::vector<PixelBox> out;
    if (full_) {
        full_ = false;
        out.push_back(kScreen);
        prev_.swap(cur_);
        return out;
    }
    prevIndex_.clear();
    matched_.assign(prev_.size(), 0);
    bool indexed = false;
    long maxPrev = -1;
    for (size_t i = 0; i < cur_.size(); ++i) {
        const Command& c = cur_[i];
        long pj = -1;
        if (i < prev_.size() && prev_[i].node == c.node && prev_[i].index == c.index) {
            pj = long(i);
        } else {
            if (!indexed) {
                for (size_t j = 0; j < prev_.size(); ++j) prevIndex_[keyOf(prev_[j])] = uint32_t(j);
                indexed = true;
            }
            auto it = prevIndex_.find(keyOf(c));
            if (it != prevIndex_.end() && prev_[it->second].node == c.node && prev_[it->second].index == c.index)
                pj = it->second;
        }
        if (pj < 0) {
            addDamage(out, c.box);
            continue;
        }
        const Command& p = prev_[size_t(pj)];
        matched_[size_t(pj)] = 1;
        // Drawn before something it used to be drawn after: where it lies changes.
        if (!c.sameLook(p) || pj < maxPrev) {
            addDamage(out, c.box);
            addDamage(out, p.box);
        }
        maxPrev = std::max(maxPrev, pj);
    }
    for (size_t j = 0; j < prev_.size(); ++j)
        if (!matched_[j]) addDamage(out, prev_[j].box);
    prev_.swap(cur_);
    return out;
}

void DrawList::replay(Renderer& r, const PixelBox* region) const {
    // After damage() the recording is the last frame's list.
    for (const Command& c : prev_) {
        PixelBox clip = region ? c.clip.intersect(*region) : c.clip;
        if (clip.empty() || (region && !c.box.overlaps(*region))) continue;
        const bool clipped = !(clip == kScreen);
        if (clipped) r.pushClip(clip.rect());
        if (c.solid)
            r.fillRect(c.world, c.local, c.tint, c.alpha);
        else if (c.pic)
            r.drawPicture(*c.pic, c.world, c.local, c.tint, c.alpha, c.fill);
        if (clipped) r.popClip();
    }
}

}  // namespace engine
