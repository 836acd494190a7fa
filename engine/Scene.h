#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// A scene load in progress. Progress reaches 0.9 at the load's first frame
// and stays there until activation is allowed. A load that a newer
// one replaced before it activated ends as done and superseded, its scene
// never built.
struct SceneLoad {
    int index = -1;
    std::string name;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool superseded = false;
    int framesLoading = 0;
    std::vector<std::function<void()>> completed;
};
using SceneLoadPtr = std::shared_ptr<SceneLoad>;

// Scenes by build index and by name. A builder lays out the scene's nodes
// under the given root.
class SceneManager {
public:
    using Builder = std::function<void(Node* root)>;
    void registerScene(int index, const std::string& name, Builder b);
    bool has(int index) const { return scenes_.count(index) > 0; }
    int indexOf(const std::string& name) const;  // -1 when unknown
    std::string nameOf(int index) const;

    // Asynchronous: the old scene goes and the new one is built at the start
    // of the next frame once activation is allowed (never during the frame of
    // the call). A load allowed from the start is built at the next frame.
    // One load is pending at a time: a newer request replaces a pending one.
    // A held-back load whose handle nobody keeps any more (so nobody can
    // allow it) activates as if allowed, rather than block every later load.
    SceneLoadPtr loadAsync(int index);
    SceneLoadPtr loadAsync(const std::string& name);
    // Loads at the next frame.
    SceneLoadPtr load(int index) { return loadAsync(index); }
    SceneLoadPtr load(const std::string& name) { return loadAsync(name); }

    int activeIndex() const { return active_; }  // -1 before the first scene
    std::string activeName() const { return nameOf(active_); }
    Node* sceneRoot() const { return sceneRoot_; }
    // Counts the scenes built so far. A new scene's root may be allocated
    // where the freed old one was, so a reader that wants to notice a scene
    // change compares this, never the root's address.
    uint64_t generation() const { return generation_; }

    // Ends a pending load without building its scene (done, superseded).
    void cancel(const SceneLoadPtr& load);

    // Called after a scene was built: (index).
    int onLoaded(std::function<void(int)> cb);
    void removeOnLoaded(int id);

    // Engine internals.
    void tick(Node* engineRoot);
    bool loading() const { return !pending_.empty(); }

private:
    struct Entry { std::string name; Builder builder; };
    std::map<int, Entry> scenes_;
    std::vector<SceneLoadPtr> pending_;
    int active_ = -1;
    uint64_t generation_ = 0;
    Node* sceneRoot_ = nullptr;
    std::map<int, std::function<void(int)>> loaded_;
    int nextCb_ = 1;
    void activate(const SceneLoadPtr& l, Node* engineRoot);
    static void supersede(SceneLoad& l);
};

}  // namespace engine
