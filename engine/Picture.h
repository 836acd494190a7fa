#pragma once
#include <atomic>
#include <cstdint>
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

    Picture(int w, int h, std::string n = {}) : width(w), height(h), pixels(size_t(w) * h * 4, 0), name(std::move(n)), id(nextId()) {}
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
    void touch() { ++version; }
    static uint64_t nextId() {
        static std::atomic<uint64_t> n{1};
        return n++;
    }
};

using PicturePtr = std::shared_ptr<Picture>;

}  // namespace engine
