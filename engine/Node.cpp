/*
 * Holds the tree of nodes together with what depends on a node's life: activation, placement,
 * routines and timed calls. A parent owns its children, so a move takes the unique_ptr out of one
 * list and puts it into another. Changes of parent, order or activation bump treeVersion, which
 * marks gathered node lists as stale. A change in effective activity goes through
 * propagateActive(), which calls the hooks and ends routines. destroy() only marks the node and
 * hands it to the engine; searches pass over marked children.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace engine {

// Ties the name given to invoke() to its scheduler handle. Several entries may share a name, and
// cancelInvoke(name) cancels them all.
struct Node::NamedCall {
    std::string name;
    DelayHandle handle;
};

Node::Node(std::string n) : name(std::move(n)), life_(std::make_shared<int>(0)) {}

Node::~Node() {
    // Children go first, then our routines: nothing may call into us after this.
    children_.clear();
    // The state is shared with whoever started the routine, so it must be flagged as finished, not
    // just dropped from the list.
    for (auto& r : routines_) r->finished = true;
    routines_.clear();
    for (auto& c : calls_) c->handle->cancel();
    // From here on the tokens handed out by lifeToken() read as expired.
    life_.reset();
    if (Engine::exists()) {
        Engine::get().input.forget(this);
    }
}

void Node::adopt(std::unique_ptr<Node> child, int index) {
    if (!child) return;
    ++treeVersion;
    // Read before the parent is set: a detached node counts as active when its own flag is on.
    // Under an inactive parent it therefore gets onDisable(); under an active one no hook runs.
    bool wasActive = child->activeInHierarchy();
    child->parent_ = this;
    if (index < 0 || index >= int(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    // `child` has been moved from, so the node is looked up again. The list has grown by one:
    // adding at index 3 to three children makes the size 4, and back() is the new node.
    Node* c = (index < 0 || index >= int(children_.size()) - 1) ? children_.back().get() : children_[index].get();
    c->propagateActive(wasActive, c->activeInHierarchy());
}

// Passes ownership to the caller and runs no activation hooks; the caller compares the activity
// before and after. Gives null when `child` is not a direct child.
std::unique_ptr<Node> Node::release(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    ++treeVersion;
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

void Node::setParent(Node* newParent, int index) {
    if (!newParent || (newParent == parent_ && index < 0)) {
        if (newParent == parent_ && parent_) setAsLastSibling();
        return;
    }
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Must be read before release(), which clears parent_ and so cuts off the ancestors that
    // decide it.
    bool wasActive = activeInHierarchy();
    std::unique_ptr<Node> self;
    if (parent_) self = parent_->release(this);
    if (!self) return;  // a root we do not own
    self->parent_ = newParent;
    auto& ch = newParent->children_;
    // The index counts the siblings after this node was taken out: in a, b, c, moving a to index 1
    // of the same parent gives b, a, c.
    if (index < 0 || index >= int(ch.size()))
        ch.push_back(std::move(self));
    else
        ch.insert(ch.begin() + index, std::move(self));
    propagateActive(wasActive, activeInHierarchy());
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    auto& ch = parent_->children_;
    for (size_t i = 0; i < ch.size(); ++i)
        if (ch[i].get() == this) return int(i);
    return 0;
}

void Node::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& ch = parent_->children_;
    int cur = siblingIndex();
    i = std::clamp(i, 0, int(ch.size()) - 1);
    if (i == cur) return;
    ++treeVersion;  // the update order follows the drawing order
    auto self = std::move(ch[cur]);
    ch.erase(ch.begin() + cur);
    // `i` is the final place: in a, b, c, d, moving b to 2 leaves a, c, d and then gives a, c, b,
    // d.
    ch.insert(ch.begin() + i, std::move(self));
}
void Node::setAsLastSibling() { if (parent_) setSiblingIndex(int(parent_->children_.size()) - 1); }
void Node::setAsFirstSibling() { setSiblingIndex(0); }

Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        // The first child with a matching name is followed, with no return to a later namesake: if
        // only the second "a" holds "b", "a/b" gives null.
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name == part) { next = c.get(); break; }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

Node* Node::findDeep(std::string_view n) const {
    for (auto& c : children_) {
        if (c->destroyed_) continue;
        if (c->name == n) return c.get();
        // A child's whole subtree is searched before its next sibling, so a deeper node can be
        // found ahead of a later direct child.
        if (Node* f = c->findDeep(n)) return f;
    }
    return nullptr;
}

std::string Node::path() const {
    std::vector<const Node*> chain;
    // Stops before the topmost node, whose name is left out; the result can thus be given to that
    // node's find().
    for (const Node* p = this; p && p->parent_; p = p->parent_) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name;
    }
    return out;
}

bool Node::activeInHierarchy() const {
    for (const Node* p = this; p; p = p->parent_)
        if (!p->activeSelf_) return false;
    return true;
}

void Node::setActive(bool on) {
    if (on == activeSelf_) return;
    ++treeVersion;
    // Under an inactive parent this is false before and after, so no hook runs until the parent is
    // turned on.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    propagateActive(was, activeInHierarchy());
}

void Node::propagateActive(bool was, bool now) {
    if (was == now) return;
    // Walk the subtree; only nodes whose own flag is on change state.
    std::vector<Node*> stack{this};
    // Gathered in full before any hook runs, so hooks may add or move children without upsetting
    // the walk.
    std::vector<Node*> changed;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // This node is exempt from the check: when it is being turned off, its own flag is already
        // false, yet it must be told.
        if (n != this && !n->activeSelf_) continue;
        changed.push_back(n);
        for (auto& c : n->children_) stack.push_back(c.get());
    }
    for (Node* n : changed) {
        if (n->destroyed_) continue;
        if (now) {
            n->onEnable();
        } else {
            n->stopAllRoutines();  // routines end when their node goes inactive
            n->onDisable();
        }
    }
}

Affine Node::worldTransform() const {
    Affine m = localTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}
Vec2 Node::worldPosition() const {
    // The position is in the parent's space, so this node's own rotation and scale play no part.
    return parent_ ? parent_->worldTransform().apply(position) : position;
}
void Node::setWorldPosition(Vec2 p) {
    position = parent_ ? parent_->worldTransform().inverse().apply(p) : p;
}
float Node::worldRotation() const {
    float r = 0;
    for (const Node* p = this; p; p = p->parent_) r += p->rotation;
    return r;
}
Vec2 Node::worldScale() const {
    Vec2 s{1, 1};
    for (const Node* p = this; p; p = p->parent_) s = {s.x * p->scale.x, s.y * p->scale.y};
    return s;
}
Vec2 Node::toLocal(Vec2 world) const { return worldTransform().inverse().apply(world); }
bool Node::hitTest(Vec2 world) const {
    if (size.x <= 0 || size.y <= 0) return false;
    // Testing in local space makes the rect follow rotation and scale. Activity and clipping by
    // ancestors are not looked at here.
    return localRect().contains(toLocal(world));
}
float Node::worldAlpha() const {
    float a = 1;
    for (const Node* p = this; p; p = p->parent_) a *= p->alpha;
    return a;
}

void Node::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    ++treeVersion;
    if (Engine::exists())
        Engine::get().deferDestroy(this);
}

// Children come before their parent. onDisable() is for nodes still active, onDestroy() for each
// one.
void Node::runDestroyHooks() {
    for (auto& c : children_) c->runDestroyHooks();
    if (activeInHierarchy()) onDisable();
    onDestroy();
}

void Node::dontDestroyOnLoad() {
    keep_ = true;
    if (Engine::exists()) {
        Engine& eng = Engine::get();
        Node* root = eng.persistentRoot();
        Node* top = this;
        // The scene's root objects are the children of the scene root; a child keeps its whole root object.
        while (top->parent_ && top->parent_ != root && top->parent_ != eng.root() && top->parent_ != eng.sceneRoot())
            top = top->parent_;
        if (top->parent_ != root) top->setParent(root);
        top->keep_ = true;
    }
}

std::shared_ptr<RoutineState> Node::startRoutine(Routine r) {
    auto h = r.release();
    if (!h) return nullptr;
    auto st = std::make_shared<RoutineState>(h);
    st->owner = life_;
    st->ownerName = name;
    if (!activeInHierarchy()) {
        Log::warning("Routine couldn't be started because the node '" + name + "' is inactive");
        return nullptr;
    }
    // Listed before the first resume, so that stopAllRoutines() finds the routine if its first
    // stretch turns the node off.
    routines_.push_back(st);
    if (Engine::exists()) Engine::get().scheduler.watch(st);
    // Runs at once up to its first wait.
    if (!st->resume()) {
        // A routine that ends without waiting leaves the list at once; the caller still gets its
        // state, marked finished.
        stopRoutine(st);
    }
    return st;
}

void Node::stopRoutine(const std::shared_ptr<RoutineState>& r) {
    if (!r) return;
    r->finished = true;
    auto it = std::find(routines_.begin(), routines_.end(), r);
    if (it != routines_.end()) routines_.erase(it);
}

void Node::stopAllRoutines() {
    auto rs = std::move(routines_);
    routines_.clear();
    for (auto& r : rs) r->finished = true;
}

size_t Node::runningRoutines() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->finished) ++n;
    return n;
}

void Node::invoke(const std::string& method, float delay, std::function<void()> fn) {
    invokeRepeating(method, delay, -1, std::move(fn));
}

void Node::invokeRepeating(const std::string& method, float delay, float rate, std::function<void()> fn) {
    if (!Engine::exists()) return;
    auto e = Engine::get().scheduler.repeat(delay, rate, std::move(fn), life_, method);
    // Drops entries whose calls are over, so the list does not grow with each new invoke().
    std::erase_if(calls_, [](auto& c) { return !c->handle->pending(); });
    calls_.push_back(std::make_shared<NamedCall>(NamedCall{method, e}));
}

void Node::cancelInvoke(const std::string& method) {
    for (auto& c : calls_)
        if (c->name == method) c->handle->cancel();
    std::erase_if(calls_, [](auto& c) { return !c->handle->pending(); });
}
void Node::cancelInvoke() {
    for (auto& c : calls_) c->handle->cancel();
    calls_.clear();
}
bool Node::isInvoking(const std::string& method) const {
    for (auto& c : calls_)
        if (c->name == method && c->handle->pending()) return true;
    return false;
}

void Node::draw(DrawContext&) {}

void Node::wantUpdates(bool on) {
    if (on == bool(hooks_ & kHookUpdate)) return;
    if (on) {
        hooks_ |= kHookUpdate;
        // Turning on must make the lists stale, as this node may be absent from them; turning off
        // is reported through hookDrops instead.
        ++treeVersion;  // back into the frame walk
    } else {
        dropHook(kHookUpdate);
    }
}

}  // namespace engine
