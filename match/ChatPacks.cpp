#include "match/ChatPacks.h"

#include <functional>
#include <string_view>

#include "engine/Log.h"
#include "framework/Format.h"

namespace ChatPacks {

namespace {

// Reports a fault of one stored text once, however often it is read.
void reportOnce(const std::string& key, const std::string& list, const std::string& what) {
    static std::set<std::pair<std::string, size_t>> reported;
    if (!reported.insert({key + what, std::hash<std::string>{}(list)}).second) return;
    engine::Log::warning("\"" + key + "\" " + what + "; the chat screens leave it out.");
}

// The pack index of an item "'i'", or -1 when the item is no mark.
int markIndex(std::string_view item) {
    if (item.size() < 3 || item.size() > 6 || item.front() != '\'' || item.back() != '\'') return -1;
    int v = 0;
    for (char c : item.substr(1, item.size() - 2)) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::set<int> Owned(const std::string& list, int packCount, const std::string& key) {
    std::set<int> owned;
    // "error" is what the profile reads for a list it never stored.
    if (list.empty() || list == "error") return owned;
    if (list.size() > kMaxListChars) {
        reportOnce(key, list, "holds " + std::to_string(list.size()) + " characters, far more than a pack list");
        return owned;
    }
    bool garbage = false, unknown = false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view item = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (item.empty()) continue;
        const int pack = markIndex(item);
        if (pack < 0)
            garbage = true;
        else if (pack >= packCount)
            unknown = true;
        else
            owned.insert(pack);
    }
    if (garbage) reportOnce(key, list, "holds text that is no pack mark");
    if (unknown) reportOnce(key, list, "marks a pack that does not exist");
    return owned;
}

std::string PriceText(long long price) {
    std::string s = Format::Grouped(price);
    for (char& c : s)
        if (c == ',') c = ' ';
    return s;
}

}  // namespace ChatPacks
