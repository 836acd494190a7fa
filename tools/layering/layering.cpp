// Prints the include lines that run against the folder layering of the game
// and fails on any that its allow-list does not explain. A folder may include
// its own files and those of the folders below it:
//
//   engine < framework, art < ui < economy < services < social, table < match < app
//
// (social and table stand side by side). Usage: layering ROOT [ALLOWED], the
// list being ROOT/tools/layering/allowed.txt unless named. It also prints the
// folders that include each other round in a cycle, and allowed lines that
// are gone (those may leave the list).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, int> kRank = {{"engine", 0},   {"framework", 1}, {"art", 1}, {"ui", 2},
                                          {"economy", 3},  {"services", 4},  {"social", 5},
                                          {"table", 5},    {"match", 6},     {"app", 7}};

struct Include {
    std::string file;    // "economy/Cards.cpp"
    int line = 0;
    std::string target;  // "table/GameManager.h"
    std::string from() const { return file.substr(0, file.find('/')); }
    std::string to() const { return target.substr(0, target.find('/')); }
    std::string key() const { return file + " -> " + target; }
};

// Every quoted include of a game folder's file, in path order.
std::vector<Include> includes(const fs::path& root) {
    static const std::regex quoted(R"re(^\s*#\s*include\s+"(([a-z]+)/[^"]+)")re");
    std::vector<std::string> files;
    for (const auto& [dir, rank] : kRank) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(fs::relative(e.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Include> out;
    for (const std::string& f : files) {
        std::ifstream in(root / f);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, quoted) && kRank.count(m[2].str())) out.push_back({f, n, m[1].str()});
        }
    }
    return out;
}

// "FILE -> INCLUDED" lines; '#' starts a comment.
bool readAllowed(const fs::path& file, std::set<std::string>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string text;
    while (std::getline(in, text)) {
        text = text.substr(0, text.find('#'));
        const auto b = text.find_first_not_of(" \t\r"), e = text.find_last_not_of(" \t\r");
        if (b != std::string::npos) out.insert(text.substr(b, e - b + 1));
    }
    return true;
}

// Groups of two or more folders that reach each other through includes.
std::vector<std::vector<std::string>> cycles(const std::vector<Include>& all) {
    std::map<std::string, std::set<std::string>> edges;
    for (const Include& i : all)
        if (i.from() != i.to()) edges[i.from()].insert(i.to());
    std::map<std::string, std::set<std::string>> reach;  // what each folder reaches
    for (const auto& [dir, rank] : kRank) {
        std::vector<std::string> todo{dir};
        std::set<std::string>& seen = reach[dir];
        while (!todo.empty()) {
            const std::string d = todo.back();
            todo.pop_back();
            for (const std::string& n : edges[d])
                if (seen.insert(n).second) todo.push_back(n);
        }
    }
    std::vector<std::vector<std::string>> out;
    std::set<std::string> placed;
    for (const auto& [dir, rank] : kRank) {
        if (placed.count(dir)) continue;
        std::vector<std::string> group{dir};
        for (const auto& [other, r] : kRank)
            if (other != dir && reach[dir].count(other) && reach[other].count(dir)) group.push_back(other);
        if (group.size() < 2) continue;
        placed.insert(group.begin(), group.end());
        out.push_back(group);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: layering ROOT [ALLOWED]\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path allowedFile = argc > 2 ? fs::path(argv[2]) : root / "tools/layering/allowed.txt";
    std::set<std::string> allowed;
    if (!readAllowed(allowedFile, allowed)) {
        std::cerr << "layering: cannot read " << allowedFile.string() << "\n";
        return 2;
    }
    const std::vector<Include> all = includes(root);
    int against = 0, fresh = 0;
    std::set<std::string> used;
    for (const Include& i : all) {
        if (kRank.at(i.to()) <= kRank.at(i.from())) continue;
        ++against;
        const bool known = allowed.count(i.key()) > 0;
        if (known) used.insert(i.key());
        else ++fresh;
        std::cout << i.file << ":" << i.line << ": includes " << i.target << (known ? "" : "  (not allowed)") << "\n";
    }
    for (const std::string& a : allowed)
        if (!used.count(a)) std::cout << "allowed but gone (may leave the list): " << a << "\n";
    for (const auto& group : cycles(all)) {
        std::cout << "folders in one include cycle:";
        for (const std::string& d : group) std::cout << " " << d;
        std::cout << "\n";
    }
    std::cout << against << " include lines run against the layering, " << fresh << " of them not allowed\n";
    if (fresh > 0)
        std::cout << "a line not allowed either goes (what it needs moves down a folder) or joins "
                  << allowedFile.string() << " under the reason for it\n";
    return fresh > 0 ? 1 : 0;
}
