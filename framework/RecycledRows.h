#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Node.h"
#include "engine/ScrollRect.h"

// The rows of a long scrolling list, made only for the part in view and
// filled again as it scrolls, so a list of ten thousand entries costs what
// a screenful does. The entries themselves stay with the screen: a row
// only shows entry `index` while it is bound to it, and whatever a row lets
// the player change (a tick, a sent invitation) goes back to the entries,
// not into the row, since the row shows another entry a moment later.
//
// The content is a plain node (no layout on it): rows sit at fixed pitch
// from its top, and its height gives the scroll range.
template <class Row>
class RecycledRows {
public:
    using Make = std::function<Row*(engine::Node* content)>;
    using Bind = std::function<void(Row* row, size_t index)>;

    RecycledRows() = default;
    RecycledRows(engine::ScrollRect* list, float pitch, float padding, Make make, Bind bind)
        : list_(list), pitch_(pitch), padding_(padding), make_(std::move(make)), bind_(std::move(bind)) {}

    // A list of `count` entries, every row in view filled afresh; the
    // scroll offset is kept where the list still reaches it.
    void reset(size_t count) {
        count_ = count;
        if (!list_ || !list_->content) return;
        engine::Node* content = list_->content;
        content->size = {content->size.x, std::max(list_->size.y, count * pitch_ + 2 * padding_)};
        list_->setScrollOffset(list_->scrollOffset());
        bind(true);
    }
    // Back to the top (a list opened afresh).
    void toTop() {
        if (list_) list_->setScrollOffset({0, 0});
        bind(true);
    }
    // Fills the rows whose entries scrolled into view; each frame.
    void update() { bind(false); }
    // Fills every row in view again (its entry changed).
    void refresh() { bind(true); }
    // Puts the rows away until the next reset.
    void hide() {
        for (Row* r : rows_) r->setActive(false);
        std::fill(boundTo_.begin(), boundTo_.end(), kNone);
        count_ = 0;
    }

    // Destroys the rows (a popup going away). Rows whose list is being
    // destroyed already go with it and are left alone.
    void clear() {
        bool going = false;
        for (const engine::Node* n = list_; n && !going; n = n->parent()) going = n->isDestroyed();
        if (!going)
            for (Row* r : rows_) r->destroy();
        rows_.clear();
        boundTo_.clear();
        count_ = 0;
    }

    size_t count() const { return count_; }
    const std::vector<Row*>& rows() const { return rows_; }
    // The row showing entry `index`, when it is in view.
    Row* rowOf(size_t index) const {
        for (size_t k = 0; k < rows_.size(); ++k)
            if (boundTo_[k] == index && rows_[k]->activeSelf()) return rows_[k];
        return nullptr;
    }
    // The entry a row shows (SIZE_MAX: none).
    size_t indexOf(const Row* row) const {
        for (size_t k = 0; k < rows_.size(); ++k)
            if (rows_[k] == row) return boundTo_[k];
        return kNone;
    }
    // Where entry `index` sits in the content (its centre).
    engine::Vec2 placeOf(size_t index) const {
        const float width = list_ && list_->content ? list_->content->size.x : 0;
        return {width / 2, padding_ + index * pitch_ + pitch_ / 2};
    }
    // Scrolls the least that brings entry `index` into view.
    void scrollTo(size_t index) {
        if (!list_) return;
        const float top = padding_ + index * pitch_, bottom = top + pitch_;
        engine::Vec2 o = list_->scrollOffset();
        if (top < o.y) o.y = top;
        else if (bottom > o.y + list_->size.y) o.y = bottom - list_->size.y;
        list_->setScrollOffset(o);
        bind(false);
    }

    static constexpr size_t kNone = SIZE_MAX;

private:
    engine::ScrollRect* list_ = nullptr;
    float pitch_ = 100, padding_ = 0;
    Make make_;
    Bind bind_;
    size_t count_ = 0;
    std::vector<Row*> rows_;
    std::vector<size_t> boundTo_;  // the entry each row shows

    void bind(bool force) {
        if (!list_ || !list_->content) return;
        const size_t inView = size_t(list_->size.y / pitch_) + 2;
        while (rows_.size() < std::min(inView, count_)) {
            rows_.push_back(make_(list_->content));
            boundTo_.push_back(kNone);
        }
        if (rows_.empty()) return;
        const float offset = std::max(0.f, list_->scrollOffset().y - padding_);
        const size_t first = size_t(offset / pitch_), n = rows_.size();
        // Row k shows the one entry of first..first+n-1 that is k modulo n,
        // so scrolling by one row fills one row.
        for (size_t k = 0; k < n; ++k) {
            const size_t at = first + (k + n - first % n) % n;
            Row* row = rows_[k];
            if (at >= count_) {
                row->setActive(false);
                boundTo_[k] = kNone;
                continue;
            }
            row->setActive(true);
            row->position = placeOf(at);
            if (force || boundTo_[k] != at) {
                boundTo_[k] = at;
                bind_(row, at);
            }
        }
    }
};
