#include "engine/Scene.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

void SceneManager::registerScene(int index, const std::string& name, Builder b) {
    scenes_[index] = Entry{name, std::move(b)};
}

int SceneManager::indexOf(const std::string& name) const {
    for (auto& [i, e] : scenes_)
        if (e.name == name) return i;
    return -1;
}

std::string SceneManager::nameOf(int index) const {
    auto it = scenes_.find(index);
    return it == scenes_.end() ? std::string() : it->second.name;
}

SceneLoadPtr SceneManager::loadAsync(int index) {
    auto l = std::make_shared<SceneLoad>();
    l->index = index;
    l->name = nameOf(index);
    if (!has(index)) {
        Log::error("Scene with build index " + std::to_string(index) + " couldn't be loaded because it has not been added to the build");
        l->isDone = true;
        return l;
    }
    for (const SceneLoadPtr& old : std::exchange(pending_, {})) supersede(*old);
    pending_.push_back(l);
    return l;
}

void SceneManager::supersede(SceneLoad& l) {
    Log::info("Scene load of '" + l.name + "' replaced by a newer request");
    l.superseded = true;
    l.isDone = true;
}

void SceneManager::cancel(const SceneLoadPtr& load) {
    auto it = std::find(pending_.begin(), pending_.end(), load);
    if (it == pending_.end()) return;
    pending_.erase(it);
    supersede(*load);
}

SceneLoadPtr SceneManager::loadAsync(const std::string& name) {
    int i = indexOf(name);
    if (i < 0) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
        auto l = std::make_shared<SceneLoad>();
        l->name = name;
        l->isDone = true;
        return l;
    }
    return loadAsync(i);
}

int SceneManager::onLoaded(std::function<void(int)> cb) {
    loaded_[nextCb_] = std::move(cb);
    return nextCb_++;
}
void SceneManager::removeOnLoaded(int id) { loaded_.erase(id); }

void SceneManager::tick(Node* engineRoot) {
    if (pending_.empty()) return;
    // Only this list holds the handle: nobody is left to allow it.
    const bool orphaned = pending_.front().use_count() == 1;
    auto l = pending_.front();
    ++l->framesLoading;
    // Scenes are built in code, so a load is ready at its first frame:
    // progress stops at 0.9 until activation is allowed, and an allowed load
    // is built in that same frame.
    l->progress = 0.9f;
    if (!l->allowSceneActivation && !orphaned) return;
    pending_.erase(pending_.begin());
    activate(l, engineRoot);
}

void SceneManager::activate(const SceneLoadPtr& l, Node* engineRoot) {
    auto& e = scenes_[l->index];
    // The old scene goes (its nodes are destroyed at once, hooks first); kept nodes live under the persistent root.
    if (sceneRoot_) {
        // Everything of the old scene counts as destroyed before any of its
        // hooks runs (its disable hooks too), so a hook that destroys a node
        // queues nothing that would outlive the scene.
        std::vector<Node*> stack{sceneRoot_}, active;
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (n->activeInHierarchy()) active.push_back(n);
            n->destroyed_ = true;
            for (auto& c : n->children()) stack.push_back(c.get());
        }
        // The disable hooks the scene going inactive runs, in the same order.
        for (Node* n : active) {
            n->stopAllRoutines();
            n->onDisable();
        }
        sceneRoot_->setActive(false);
        sceneRoot_->runDestroyHooks();
        auto old = engineRoot->release(sceneRoot_);
        sceneRoot_ = nullptr;
        old.reset();
    }
    auto root = std::make_unique<Node>("Scene:" + e.name);
    root->size = {720, 1280};
    root->pivot = {0, 0};
    sceneRoot_ = root.get();
    ++generation_;
    engineRoot->adopt(std::move(root), 0);  // below the persistent nodes
    active_ = l->index;
    try {
        if (e.builder) e.builder(sceneRoot_);
    } catch (const std::exception& ex) {
        Log::error("Building scene '" + e.name + "' failed: " + ex.what());
    }
    l->progress = 1;
    l->isDone = true;
    auto cbs = loaded_;
    for (auto& [id, cb] : cbs) cb(l->index);
    for (auto& cb : l->completed) cb();
}

}  // namespace engine
