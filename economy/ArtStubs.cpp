// temporary
#include "economy/Art.h"
#include "economy/ArtKit.h"
namespace Art {
static engine::PicturePtr stub(int w, int h) { return kit::make(w, h, "stub"); }
engine::PicturePtr TierEmblem(int) { return stub(256, 256); }
engine::PicturePtr Emoji(int) { return stub(128, 128); }
// The list is returned by reference, so it lives in a function static that outlasts the call. It
// holds one name.
const std::vector<std::string>& FlagNames() { static std::vector<std::string> v{"flag_DEFAULT"}; return v; }
engine::PicturePtr Flag(const std::string&) { return stub(120, 80); }
}
