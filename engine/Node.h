#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class DrawContext;
struct PointerEvent;
struct RoutineState;
class Routine;
class Engine;
class SceneManager;

// A display object of the scene tree. Children are owned; their order is the
// drawing order (last drawn on top). Positions are in the parent's space,
// y pointing down, measured from the parent's pivot point. Destroy is
// deferred to the end of the frame.
class Node {
public:
    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity and tree ---
    std::string name;
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }

    // Adds a child (last = drawn on top) and returns it typed.
    template <class T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        adopt(std::unique_ptr<Node>(std::move(child)), -1);
        return raw;
    }
    template <class T, class... A>
    T* make(A&&... args) {
        return add(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Moves this node under another parent (keeps its local placement).
    void setParent(Node* newParent, int index = -1);
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();   // bring to front
    void setAsFirstSibling();  // send to back

    // "a/b/c" from this node; "" is this node.
    Node* find(std::string_view path) const;
    // First node of that name anywhere below (depth first).
    Node* findDeep(std::string_view name) const;
    template <class T>
    T* findAs(std::string_view path) const { return dynamic_cast<T*>(find(path)); }
    std::string path() const;  // from the root, "a/b/c"
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive = true) {
        if (!includeInactive && !activeSelf_) return;
        if (auto* t = dynamic_cast<T*>(this)) out.push_back(t);
        for (auto& c : children_) c->collect(out, includeInactive);
    }
    template <class T>
    T* findParentOfType() const {
        for (Node* p = parent_; p; p = p->parent_)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }

    // --- activation ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // --- placement ---
    Vec2 position;          // local
    Vec2 scale{1, 1};
    float rotation = 0;     // degrees, clockwise on screen
    Vec2 size{0, 0};        // for hit tests and drawing
    Vec2 pivot{0.5f, 0.5f};
    float alpha = 1;        // multiplied down the tree
    bool clipChildren = false;  // children drawn only inside this node's rect
    // Neither this node nor anything below it is ever drawn (a layer of
    // places that are only positions): the frame walk passes it by.
    bool drawsNothing = false;

    Affine localTransform() const { return Affine::trs(position, rotation, scale); }
    Affine worldTransform() const;
    Vec2 worldPosition() const;
    void setWorldPosition(Vec2 p);
    float worldRotation() const;
    Vec2 worldScale() const;
    Vec2 toLocal(Vec2 world) const;  // world point into this node's space
    Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    bool hitTest(Vec2 world) const;
    float worldAlpha() const;

    // --- lifecycle ---
    void destroy();  // deferred to the end of the frame
    bool isDestroyed() const { return destroyed_; }
    void dontDestroyOnLoad();  // survives scene changes
    bool keptAcrossScenes() const { return keep_; }
    // A token that expires when the node is gone; timers and tweens watch it.
    std::weak_ptr<void> lifeToken() const { return life_; }

    // --- routines (owned by the node, stopped when it goes inactive or away) ---
    std::shared_ptr<RoutineState> startRoutine(Routine r);
    void stopRoutine(const std::shared_ptr<RoutineState>& r);
    void stopAllRoutines();
    size_t runningRoutines() const;

    // --- timed calls by name (keep running while inactive, end with the node) ---
    void invoke(const std::string& method, float delay, std::function<void()> fn);
    void invokeRepeating(const std::string& method, float delay, float rate, std::function<void()> fn);
    void cancelInvoke(const std::string& method);
    void cancelInvoke();
    bool isInvoking(const std::string& method) const;

    // --- hooks ---
    virtual void start() {}       // before the first update while active
    // A node that overrides neither is left out of the frame's update lists
    // after its first frame.
    virtual void update() { dropHook(kHookUpdate); }
    virtual void lateUpdate() { dropHook(kHookLate); }
    // True when update() or lateUpdate() acts on the passing of time (a
    // countdown, a spinner), not only on input or on state others change:
    // the idle loop then wakes now and then to let it run. The answer is
    // read when the frame's lists change and must not change over a node's life.
    virtual bool pollsTime() const { return true; }
    // A node that needs update() only at times (a button while held) turns
    // its calls off and on again; off, it costs nothing in the frame walk.
    void wantUpdates(bool on);
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void draw(DrawContext& ctx);  // draws itself; children are drawn by the engine

    // --- pointer ---
    bool raycastTarget = false;  // catches taps (and blocks what lies below)
    virtual bool interactable() const { return true; }
    virtual void onPointerDown(PointerEvent&) {}
    virtual void onPointerUp(PointerEvent&) {}
    virtual void onPointerClick(PointerEvent&) {}
    virtual bool handlesDrag() const { return false; }
    virtual void onBeginDrag(PointerEvent&) {}
    virtual void onDrag(PointerEvent&) {}
    virtual void onEndDrag(PointerEvent&) {}

    // Unique for the life of the process (pointers are reused, serials are not).
    const uint64_t serial = ++serials_;
    // Changes whenever activation, parenting or destruction changes anywhere:
    // a list of nodes gathered from the tree is stale once it differs.
    static uint64_t treeChanges() { return treeVersion; }

private:
    // The engine's own: the frame walk (Engine) and scene changes
    // (SceneManager) move nodes in and out of the tree and keep its lists.
    friend class Engine;
    friend class SceneManager;
    void adopt(std::unique_ptr<Node> child, int index);
    std::unique_ptr<Node> release(Node* child);
    void propagateActive(bool wasActive, bool nowActive);
    void runDestroyHooks();
    bool started_ = false;
    bool destroyed_ = false;
    // Bumped whenever activation, parenting or destruction changes anywhere,
    // so the frame walk knows when its list may be stale.
    static inline uint64_t treeVersion = 0;
    // Which of update() and lateUpdate() this node may override.
    static constexpr uint8_t kHookUpdate = 1, kHookLate = 2;
    uint8_t hooks_ = kHookUpdate | kHookLate;
    // Bumped whenever a node turns a hook off, so the frame walk knows when
    // its lists may hold nodes that need no calls.
    static inline uint64_t hookDrops = 0;
    void dropHook(uint8_t hook) {
        if (!(hooks_ & hook)) return;
        hooks_ &= uint8_t(~hook);
        ++hookDrops;
    }
    static inline uint64_t serials_ = 0;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool activeSelf_ = true;
    bool keep_ = false;
    std::shared_ptr<int> life_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    struct NamedCall;
    std::vector<std::shared_ptr<NamedCall>> calls_;
};

}  // namespace engine
