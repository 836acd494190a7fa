#include "engine/DrawList.h"

#include <cmath>
#include <optional>

namespace engine {

namespace {

constexpr PixelBox kScreen{0, 0, Renderer::kLogicalWidth, Renderer::kLogicalHeight};

// Every pixel a quad can touch, filtering and edge coverage included.
PixelBox reach(const Affine& world, Rect local) {
    return bounds(world,
                  {{local.x, local.y}, {local.x + local.w, local.y}, {local.x, local.y + local.h},
                   {local.x + local.w, local.y + local.h}},
                  2);
}

// Every pixel the ellipse inscribed in a quad can touch.
PixelBox roundReach(const Affine& world, Rect local) {
    const float rx = local.w / 2, ry = local.h / 2;
    const Vec2 c = world.apply({local.x + rx, local.y + ry});
    const float hw = std::sqrt(world.a * rx * world.a * rx + world.c * ry * world.c * ry);
    const float hh = std::sqrt(world.b * rx * world.b * rx + world.d * ry * world.d * ry);
    return bounds(Extent{c.x - hw, c.y - hh, c.x + hw, c.y + hh, std::isfinite(c.x + c.y + hw + hh)}, 2);
}

bool sameAffine(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
bool sameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

uint64_t keyOf(const DrawList::Command& c) { return (c.node << 12) ^ c.index; }

PixelBox boxOf(const Affine& world, std::initializer_list<Vec2> pts) { return bounds(world, pts, 2); }

// The point of rect `r`'s edge seen from its centre at `deg` degrees.
Vec2 rectRim(const Rect& r, float deg) {
    const float k = 3.14159265358979f / 180.f;
    const float cs = std::cos(deg * k), sn = std::sin(deg * k);
    const float m = std::max(std::fabs(cs), std::fabs(sn));
    return Vec2{r.x + r.w / 2 + cs / m * r.w / 2, r.y + r.h / 2 + sn / m * r.h / 2};
}

// Only the fill amount changed: the pixels between the old and the new edge
// of the fill, as a few boxes along it (a turn clock's ring loses a sliver a
// frame). False when that is not worth working out.
bool fillChange(const DrawList::Command& a, const DrawList::Command& b, std::vector<PixelBox>& out) {
    DrawList::Command same = b;
    same.fill.amount = a.fill.amount;
    if (a.solid || !a.sameLook(same)) return false;
    const float fa = std::clamp(a.fill.amount, 0.f, 1.f), fb = std::clamp(b.fill.amount, 0.f, 1.f);
    if (!std::isfinite(fa) || !std::isfinite(fb)) return false;
    const Rect r = a.local;
    if (a.fill.method == FillMethod::Horizontal || a.fill.method == FillMethod::Vertical) {
        // The strip between the two cut lines.
        const bool horizontal = a.fill.method == FillMethod::Horizontal;
        const float lo = std::min(fa, fb), hi = std::max(fa, fb);
        const bool fromStart = horizontal ? a.fill.origin != 1 : a.fill.origin == 1;
        const float t0 = fromStart ? lo : 1 - hi, t1 = fromStart ? hi : 1 - lo;
        if (horizontal)
            out.push_back(boxOf(a.world, {{r.x + r.w * t0, r.y}, {r.x + r.w * t1, r.y + r.h}}));
        else
            out.push_back(boxOf(a.world, {{r.x, r.y + r.h * t0}, {r.x + r.w, r.y + r.h * t1}}));
        return true;
    }
    if (a.fill.method != FillMethod::Radial360) return false;
    // A full or empty ring is drawn without a wedge; a long sweep is most of it anyway.
    if (fa <= 0 || fa >= 1 || fb <= 0 || fb >= 1 || std::fabs(fa - fb) > 0.05f) return false;
    const float start = a.fill.radialStart();
    const float sign = a.fill.clockwise ? 1.f : -1.f;
    const float da = start + sign * fa * 360, db = start + sign * fb * 360;
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    auto rim = [&r](float deg) { return rectRim(r, deg); };
    const Vec2 ea = rim(da), eb = rim(db);
    // A rect corner between the two edges belongs to the outer piece.
    const float lo = std::min(da, db), hi = std::max(da, db);
    std::optional<Vec2> corner;
    for (float q = std::ceil((lo - 45) / 90) * 90 + 45; q < hi; q += 90) corner = rim(q);
    constexpr int kPieces = 6;
    for (int i = 0; i < kPieces; ++i) {
        const float t0 = float(i) / kPieces, t1 = float(i + 1) / kPieces;
        PixelBox piece = boxOf(a.world, {c + (ea - c) * t0, c + (ea - c) * t1, c + (eb - c) * t0, c + (eb - c) * t1});
        if (i == kPieces - 1 && corner) piece = piece.unite(boxOf(a.world, {*corner}));
        out.push_back(piece.intersect(a.clip));
    }
    return true;
}

// A radial fill whose tint (and perhaps its amount) changed: only what the
// fill covers changes, the sector of its rect out to the larger amount. As
// boxes of the triangles between its edges and the rect's corners, so a
// short arc damages a quarter of the box or less, not all of it. False for
// anything else.
bool sectorChange(const DrawList::Command& a, const DrawList::Command& b, std::vector<PixelBox>& out) {
    if (a.solid || a.fill.method != FillMethod::Radial360) return false;
    DrawList::Command same = b;
    same.fill.amount = a.fill.amount;
    same.tint = a.tint;
    if (!a.sameLook(same)) return false;
    if (!std::isfinite(a.fill.amount) || !std::isfinite(b.fill.amount)) return false;
    const float f = std::max(std::clamp(a.fill.amount, 0.f, 1.f), std::clamp(b.fill.amount, 0.f, 1.f));
    // A full ring is drawn without a wedge; an empty one is not drawn.
    if (f <= 0 || f >= 1) return false;
    const float start = a.fill.radialStart();
    const float end = a.fill.clockwise ? start + f * 360 : start - f * 360;
    const float lo = std::min(start, end), hi = std::max(start, end);
    const Rect r = a.local;
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    auto rim = [&r](float deg) { return rectRim(r, deg); };
    std::vector<float> cuts{lo};
    for (float q = std::floor((lo - 45) / 90) * 90 + 45; q < hi; q += 90)
        if (q > lo) cuts.push_back(q);
    cuts.push_back(hi);
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        out.push_back(boxOf(a.world, {c, rim(cuts[i]), rim(cuts[i + 1])}).intersect(a.box));
    return true;
}

// Boxes that nearly touch become one: every box costs a pass over the
// commands that reach it, more than the few pixels a merge adds (a ring's
// sliver is cut into many thin strips where its pieces overlap). A box
// inside `keep` (what lies under a ring, kept) stays inside it.
void coalesce(std::vector<PixelBox>& boxes, const PixelBox& keep) {
    auto inKeep = [&](const PixelBox& b) { return !keep.empty() && keep.intersect(b) == b; };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
                const PixelBox u = boxes[i].unite(boxes[j]);
                const long sum = boxes[i].area() + boxes[j].area();
                if (u.area() - sum > std::max(64L, sum / 4)) continue;
                if ((inKeep(boxes[i]) || inKeep(boxes[j])) && !inKeep(u)) continue;
                bool clean = true;  // no other box may stick out of the union
                for (size_t k = 0; k < boxes.size() && clean; ++k)
                    if (k != i && k != j && boxes[k].overlaps(u) && u.intersect(boxes[k]) != boxes[k]) clean = false;
                if (!clean) continue;
                std::erase_if(boxes, [&](const PixelBox& b) { return u.intersect(b) == b; });
                boxes.push_back(u);
                merged = true;
            }
    }
}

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
    // Boxes stay disjoint, so each pixel is redrawn once: what `b` shares
    // with a box already there is cut off it.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const PixelBox e = boxes[i];
        if (!e.overlaps(b)) continue;
        if (e.intersect(b) == b) return;
        if (b.intersect(e) == e) {
            boxes[i] = boxes.back();
            boxes.pop_back();
            addDamage(boxes, b);
            return;
        }
        // The parts of b above, below, left and right of e.
        const PixelBox parts[4] = {{b.x0, b.y0, b.x1, e.y0},
                                   {b.x0, e.y1, b.x1, b.y1},
                                   {b.x0, std::max(b.y0, e.y0), e.x0, std::min(b.y1, e.y1)},
                                   {e.x1, std::max(b.y0, e.y0), b.x1, std::min(b.y1, e.y1)}};
        for (const PixelBox& p : parts)
            if (!p.empty()) addDamage(boxes, p);
        return;
    }
    boxes.push_back(b);
    // Many small boxes cost more in overhead than the pixels they save.
    if (boxes.size() > 48) {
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

void DrawList::drawPicture(const Picture& given, const Affine& world, Rect local, Color tint, float alpha,
                           const FillSpec& fill) {
    // What the renderer will draw: at another density, art painted at it.
    const Picture& pic = given.atDensity(density_);
    // A released picture stays as the renderer holds it: painting it again
    // here would only undo the release.
    if (!pic.released()) pic.ensure();
    Command& c = push(world, local);
    c.pic = &pic;
    c.picId = pic.id;
    c.picVersion = pic.version;
    c.picData = pic.dataKey();
    if (pic.round) c.box = roundReach(world, local).intersect(clip_);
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
    clip_ = clip_.intersect(pixelsOf(logical));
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
        dropBackdrop();
        streakNode_ = 0;
        return out;
    }
    prevIndex_.clear();
    matched_.assign(prev_.size(), 0);
    bool indexed = false;
    long maxPrev = -1;
    // The backdrop stays good while nothing but its own picture changes in
    // its box; a command that changed alone in place two frames running
    // becomes the one with a backdrop.
    Backdrop& bd = backdrop_;
    const bool hadBackdrop = bd.pos >= 0;
    bool keepBackdrop = hadBackdrop;
    long bdPos = -1;
    auto touches = [&](const Command& c) { return hadBackdrop && c.box.overlaps(bd.box); };
    auto isBackdrop = [&](const Command& c) { return hadBackdrop && c.node == bd.node && c.index == bd.index; };
    long inPlace = -1;  // the one command changed in place, if only one
    int changedCount = 0;
    for (size_t i = 0; i < cur_.size(); ++i) {
        const Command& c = cur_[i];
        if (isBackdrop(c)) bdPos = long(i);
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
            ++changedCount;
            if (touches(c)) keepBackdrop = false;
            continue;
        }
        const Command& p = prev_[size_t(pj)];
        matched_[size_t(pj)] = 1;
        // Drawn before something it used to be drawn after: where it lies changes.
        if (pj < maxPrev) {
            addDamage(out, c.box);
            addDamage(out, p.box);
            ++changedCount;
            if (touches(c) || touches(p) || isBackdrop(c)) keepBackdrop = false;
        } else if (!c.sameLook(p)) {
            ++changedCount;
            const bool samePlace = sameAffine(c.world, p.world) && sameRect(c.local, p.local) && c.clip == p.clip &&
                                   c.box == p.box;
            if (samePlace) inPlace = long(i);
            if (isBackdrop(c) ? !samePlace : (touches(c) || touches(p))) keepBackdrop = false;
            pieces_.clear();
            if (fillChange(p, c, pieces_) || (pieces_.clear(), sectorChange(p, c, pieces_))) {
                for (const PixelBox& b : pieces_) addDamage(out, b);
            } else {
                addDamage(out, c.box);
                addDamage(out, p.box);
            }
        }
        maxPrev = std::max(maxPrev, pj);
    }
    for (size_t j = 0; j < prev_.size(); ++j)
        if (!matched_[j]) {
            addDamage(out, prev_[j].box);
            if (touches(prev_[j]) || isBackdrop(prev_[j])) keepBackdrop = false;
        }
    if (hadBackdrop && (!keepBackdrop || bdPos < 0)) dropBackdrop();
    else if (hadBackdrop) bd.pos = bdPos;
    // A picture worth it: some thousands of pixels, changing on its own.
    if (!hadBackdrop && backdropsWork_ && changedCount <= 4 && inPlace >= 0) {
        const Command& c = cur_[size_t(inPlace)];
        const long area = c.box.area();
        const bool worth = area >= 2048 && area * 16 <= kScreen.area();
        if (worth && c.node == streakNode_ && c.index == streakIndex_) {
            bd.node = c.node;
            bd.index = c.index;
            bd.box = c.box;
            bd.pos = inPlace;
            bd.valid = false;
        }
        streakNode_ = c.node;
        streakIndex_ = c.index;
    } else if (!hadBackdrop) {
        streakNode_ = 0;
    }
    // Not kept yet: its whole box is drawn this frame, in one piece, so that
    // what lies under it can be kept.
    if (bd.pos >= 0 && !bd.valid) {
        std::vector<PixelBox> all{bd.box.intersect(kScreen)};
        for (const PixelBox& b : out) addDamage(all, b);
        out.swap(all);
    }
    coalesce(out, bd.pos >= 0 ? bd.box : PixelBox{});
    prev_.swap(cur_);
    return out;
}

void DrawList::backdropKept(bool ok) {
    if (backdrop_.pos < 0) return;
    if (ok) {
        backdrop_.valid = true;
        return;
    }
    dropBackdrop();
    backdropsWork_ = false;
}

void DrawList::replay(Renderer& r, const PixelBox* region, size_t from, size_t to) const {
    // After damage() the recording is the last frame's list.
    for (size_t i = from; i < std::min(to, prev_.size()); ++i) {
        const Command& c = prev_[i];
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
