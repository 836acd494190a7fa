#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// An RGBA picture made in code (or rasterised text). Pixels are straight
// (not premultiplied) RGBA, row-major, 4 bytes per pixel.
// The renderer uploads a picture once per `version`.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width*height*4
    std::string name;
    uint64_t id;
    uint32_t version = 0;
    // Everything it shows lies inside the ellipse its rectangle inscribes (a
    // disc): turned, it damages only that ellipse's box, not its corners'.
    bool round = false;
    // Blocky: drawn at exactly twice its size on whole pixels, each pixel
    // becomes a 2x2 block, not a smoothed one (a screen-sized gradient kept
    // at half size costs a quarter of the memory and looks the same).
    bool doubled = false;

    Picture(int w, int h, std::string n = {}) : width(w), height(h), pixels(size_t(w) * h * 4, 0), name(std::move(n)), id(nextId()) {
        count();
    }
    ~Picture() { uncount(); }
    Picture(const Picture& o) : width(o.width), height(o.height), name(o.name), id(o.id), version(o.version) {
        o.ensure();
        pixels = o.pixels;
        count();
    }
    Picture& operator=(const Picture& o) {
        if (this == &o) return *this;
        o.ensure();
        uncount();
        width = o.width; height = o.height; pixels = o.pixels; name = o.name; id = o.id; version = o.version;
        deferred_ = false;
        painter_ = nullptr;
        paintDense = nullptr;
        dense_.reset();
        count();
        return *this;
    }
    uint8_t* at(int x, int y) {
        ensure();
        return &pixels[(size_t(y) * width + x) * 4];
    }
    const uint8_t* at(int x, int y) const {
        ensure();
        return &pixels[(size_t(y) * width + x) * 4];
    }
    void touch() { ++version; }

    // A picture painted only when first used (drawn, read through at(), or
    // ensure()): until then it holds no pixels, so art for screens that are
    // not showing costs neither time nor memory. The painting is kept: once
    // the renderer holds its own copy, the pixels can be let go (release())
    // and are painted again, the same, when next needed.
    static std::shared_ptr<Picture> later(int w, int h, std::string n, std::function<void(Picture&)> paint) {
        auto p = std::make_shared<Picture>(0, 0, std::move(n));
        p->width = w;
        p->height = h;
        p->painter_ = std::make_shared<const std::function<void(Picture&)>>(std::move(paint));
        p->deferred_ = true;
        return p;
    }
    // Paints a picture made by later() now; nothing for any other.
    void ensure() const {
        if (!deferred_) return;
        auto& self = const_cast<Picture&>(*this);
        self.deferred_ = false;
        self.pixels.assign(size_t(width) * height * 4, 0);
        const uint32_t before = version;
        (*painter_)(self);
        // Painted again after a release, it is the same picture: no new version.
        if (released_) self.version = before;
        else self.touch();
        self.released_ = false;
        self.paintedVersion_ = version;
        self.recount();
    }
    bool painted() const { return !deferred_; }
    // Lets go of the pixels of a picture made by later() and not changed
    // since it was painted; false (and nothing done) for any other.
    bool release() const {
        if (deferred_ || !painter_ || version != paintedVersion_ || pixels.empty()) return false;
        auto& self = const_cast<Picture&>(*this);
        std::vector<uint8_t>().swap(self.pixels);
        self.deferred_ = true;
        self.released_ = true;
        self.recount();
        return true;
    }
    // Painted once and let go since: a renderer's copy of it is still good.
    bool released() const { return released_; }

    // Art that can be painted again at a screen's density: paints the same
    // picture with `density` times its pixels each way, to be drawn over the
    // same rect on a frame of that many device pixels per logical pixel.
    // Empty for most pictures: those are drawn scaled up. Only for pictures
    // that do not change once made (what it paints is kept a density).
    std::function<std::shared_ptr<Picture>(float density)> paintDense;
    // What a frame of `density` draws for this picture: its dense copy,
    // made when first asked for, or this picture itself.
    const Picture& atDensity(float density) const {
        if (density == 1 || !paintDense) return *this;
        if (!dense_ || denseAt_ != density) {
            dense_ = paintDense(density);
            denseAt_ = density;
        }
        return dense_ && dense_->width > 0 && dense_->height > 0 ? *dense_ : *this;
    }
    // Stands for the pixel buffer when telling whether a picture changed
    // (with the version): a new buffer changes it; for a picture made by
    // later() it stays through releases and repaints, which paint the same.
    const void* dataKey() const { return painter_ ? static_cast<const void*>(painter_.get()) : pixels.data(); }
    static uint64_t nextId() {
        static std::atomic<uint64_t> n{1};
        return n++;
    }

    // Bytes of pixels held by all pictures alive.
    static int64_t liveBytes() { return registry().bytes.load(); }
    struct Owner {
        std::string name;
        int64_t bytes = 0;
        int pictures = 0;
    };
    // Pictures holding pixels, grouped by name, largest first.
    static std::vector<Owner> owners() {
        Registry& r = registry();
        std::lock_guard lock(r.mu);
        std::map<std::string, Owner> by;
        for (const Picture* p : r.holding) {
            Owner& o = by[p->name];
            o.name = p->name;
            o.bytes += p->counted_;
            ++o.pictures;
        }
        std::vector<Owner> out;
        for (auto& [n, o] : by) out.push_back(o);
        std::sort(out.begin(), out.end(), [](const Owner& a, const Owner& b) { return a.bytes > b.bytes; });
        return out;
    }

private:
    std::shared_ptr<const std::function<void(Picture&)>> painter_;
    mutable std::shared_ptr<Picture> dense_;  // atDensity(denseAt_)
    mutable float denseAt_ = 0;
    bool deferred_ = false;  // painter_ runs when the pixels are next needed
    bool released_ = false;
    uint32_t paintedVersion_ = 0;
    int64_t counted_ = 0;

    struct Registry {
        std::mutex mu;
        std::set<const Picture*> holding;
        std::atomic<int64_t> bytes{0};
    };
    // Never destroyed: pictures in static caches outlive every other static.
    static Registry& registry() {
        static Registry* r = new Registry;
        return *r;
    }
    void count() { recount(); }
    void uncount() {
        std::vector<uint8_t>().swap(pixels);
        recount();
    }
    void recount() {
        const int64_t now = int64_t(pixels.capacity());
        if (now == counted_) return;
        Registry& r = registry();
        r.bytes += now - counted_;
        std::lock_guard lock(r.mu);
        if (now == 0) r.holding.erase(this);
        else if (counted_ == 0) r.holding.insert(this);
        counted_ = now;
    }
};

using PicturePtr = std::shared_ptr<Picture>;

}  // namespace engine

namespace engine {
// A copy of `src` turned by quarter turns clockwise on screen (y down).
inline PicturePtr rotatedQuarterTurns(const Picture& src, int quarterTurns) {
    int q = ((quarterTurns % 4) + 4) % 4;
    int w = src.width, h = src.height;
    auto out = std::make_shared<Picture>(q % 2 ? h : w, q % 2 ? w : h, src.name);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = x, dy = y;
            if (q == 1) { dx = h - 1 - y; dy = x; }
            else if (q == 2) { dx = w - 1 - x; dy = h - 1 - y; }
            else if (q == 3) { dx = y; dy = w - 1 - x; }
            const uint8_t* s = src.at(x, y);
            uint8_t* d = out->at(dx, dy);
            d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = s[3];
        }
    out->touch();
    return out;
}
}  // namespace engine
