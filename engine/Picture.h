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

    Picture(int w, int h, std::string n = {}) : width(w), height(h), pixels(size_t(w) * h * 4, 0), name(std::move(n)), id(nextId()) {
        count(int64_t(pixels.size()));
    }
    ~Picture() { count(-counted_); }
    Picture(const Picture& o) : width(o.width), height(o.height), name(o.name), id(o.id), version(o.version) {
        o.ensure();
        pixels = o.pixels;
        count(int64_t(pixels.size()));
    }
    Picture(Picture&& o) noexcept
        : width(o.width), height(o.height), pixels(std::move(o.pixels)), name(std::move(o.name)), id(o.id),
          version(o.version), deferred_(std::move(o.deferred_)) {
        count(o.counted_);
        o.count(-o.counted_);
    }
    Picture& operator=(const Picture& o) {
        if (this == &o) return *this;
        o.ensure();
        width = o.width; height = o.height; pixels = o.pixels; name = o.name; id = o.id; version = o.version;
        deferred_ = nullptr;
        count(int64_t(pixels.size()) - counted_);
        return *this;
    }
    Picture& operator=(Picture&& o) noexcept {
        if (this == &o) return *this;
        width = o.width; height = o.height; pixels = std::move(o.pixels); name = std::move(o.name); id = o.id;
        version = o.version; deferred_ = std::move(o.deferred_);
        count(o.counted_ - counted_);
        o.count(-o.counted_);
        return *this;
    }
    // Bytes of pixels held by all pictures alive (as made or last painted).
    static int64_t liveBytes() { return total().load(); }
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
    // not showing costs neither time nor memory.
    static std::shared_ptr<Picture> later(int w, int h, std::string n, std::function<void(Picture&)> paint) {
        auto p = std::make_shared<Picture>(0, 0, std::move(n));
        p->width = w;
        p->height = h;
        p->deferred_ = std::move(paint);
        return p;
    }
    // Paints a picture made by later() now; nothing for any other.
    void ensure() const {
        if (!deferred_) return;
        auto& self = const_cast<Picture&>(*this);
        auto paint = std::move(self.deferred_);
        self.deferred_ = nullptr;
        self.pixels.assign(size_t(width) * height * 4, 0);
        paint(self);
        self.touch();
        self.count(int64_t(self.pixels.size()) - self.counted_);
    }
    bool painted() const { return !deferred_; }
    static uint64_t nextId() {
        static std::atomic<uint64_t> n{1};
        return n++;
    }

private:
    std::function<void(Picture&)> deferred_;
    int64_t counted_ = 0;
    static std::atomic<int64_t>& total() {
        static std::atomic<int64_t> bytes{0};
        return bytes;
    }
public:
    static std::mutex& regMu() { static std::mutex m; return m; }
    static std::set<const Picture*>& reg() { static std::set<const Picture*> r; return r; }
    static std::string top() {
        std::lock_guard l(regMu());
        std::map<std::string, std::pair<int64_t,int>> by;
        for (auto* p : reg()) { auto& e = by[p->name]; e.first += int64_t(p->pixels.capacity()); e.second++; }
        std::vector<std::pair<int64_t, std::string>> v;
        for (auto& [n, e] : by) v.push_back({e.first, n + " x" + std::to_string(e.second)});
        std::sort(v.rbegin(), v.rend());
        std::string out;
        for (size_t i = 0; i < v.size() && i < 25; ++i) out += "   " + std::to_string(v[i].first / 1024) + " KB " + v[i].second + "\n";
        return out;
    }
private:
    void count(int64_t delta) {
        if (counted_ == 0 && delta != 0) { std::lock_guard l(regMu()); reg().insert(this); }
        counted_ += delta;
        total() += delta;
        if (counted_ == 0) { std::lock_guard l(regMu()); reg().erase(this); }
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
