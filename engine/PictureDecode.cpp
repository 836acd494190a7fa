// What both builds' picture downloads share: which addresses are fetched,
// and the decoding of a body into a picture (SDL_image), its size read from
// the header first.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/PictureDownload.h"

namespace engine {

namespace {

// The first byte is widened before its shift, since a byte of 0x80 or more moved 24 places would
// not fit a signed int. Bytes 00 00 01 00 give 256.
uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The width and height a PNG or JPEG says it has, read from its header
// before anything is decoded; false for any other body.
bool headerSize(const std::string& body, int& w, int& h) {
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    const size_t n = body.size();
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // "IHDR", then 4 each for width and height.
    if (n >= 24 && std::memcmp(b, png, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        // Capped so that a huge unsigned value stays positive as an int and is then refused by the
        // size limit in decode().
        w = int(std::min<uint32_t>(bigEndian(b + 16), 1u << 30));
        h = int(std::min<uint32_t>(bigEndian(b + 20), 1u << 30));
        return true;
    }
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    // Starts after the two-byte start marker and hops from segment to segment until one holds the
    // frame's size.
    size_t i = 2;
    while (i + 9 < n) {
        if (b[i] != 0xFF) return false;
        const unsigned char m = b[i + 1];
        // Extra 0xFF bytes may pad the space before a marker, so step over one and look again.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        const size_t len = (size_t(b[i + 2]) << 8) | b[i + 3];
        // Markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditions).
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // After the marker come two length bytes and one of sample precision, then the height
            // before the width.
            h = (b[i + 5] << 8) | b[i + 6];
            w = (b[i + 7] << 8) | b[i + 8];
            return true;
        }
        // The length counts its own two bytes but not the marker's, so less than 2 is malformed. A
        // length of 16 at offset 2 leads to offset 20.
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

}  // namespace

// The match is case-sensitive and needs at least one character after the scheme, which may not be
// one that leaves the host empty. Whitespace anywhere refuses the address.
bool PictureDownload::allowedAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const size_t len = std::strlen(scheme);
        if (url.size() > len && url.compare(0, len, scheme) == 0) {
            const char c = url[len];
            return c != '/' && c != '?' && c != '#' && c != '@' && url.find_first_of(" \r\n\t") == std::string::npos;
        }
    }
    return false;
}

PicturePtr PictureDownload::decode(const std::string& body, int maxSide, std::string& error) {
    int w = 0, h = 0;
    if (!headerSize(body, w, h)) {
        error = "the body is not a PNG or JPEG picture";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
                std::to_string(maxSide) + " pixels a side";
        return nullptr;
    }
    // The stream reads straight from `body` without copying it; the 1 passed to IMG_Load_RW closes
    // the stream whether or not loading succeeds.
    SDL_RWops* rw = SDL_RWFromConstMem(body.data(), int(body.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        error = std::string("the picture could not be read: ") + IMG_GetError();
        return nullptr;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is Picture's
    // layout.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // The copy below trusts w and h from the header, so the decoded surface must have the same
    // size.
    if (!rgba || rgba->w != w || rgba->h != h) {
        if (rgba) SDL_FreeSurface(rgba);
        error = "the picture could not be converted";
        return nullptr;
    }
    auto pic = std::make_shared<Picture>(w, h);
    // Copied row by row because a surface's pitch may be wider than w * 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(pic->at(0, y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(w) * 4);
    SDL_FreeSurface(rgba);
    pic->touch();
    return pic;
}

}  // namespace engine
