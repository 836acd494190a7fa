#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/IEvent.h"

namespace event_detail {
// The class a member-function pointer belongs to, and whether it is const.
template <class M>
struct MemberTraits;
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...)> { using Class = C; static constexpr bool isConst = false; };
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...) const> { using Class = C; static constexpr bool isConst = true; };
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...) noexcept> { using Class = C; static constexpr bool isConst = false; };
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...) const noexcept> { using Class = C; static constexpr bool isConst = true; };
}  // namespace event_detail

// A target object and one of its member functions, as Handler() writes it.
// The object is held as the class that declares the member, so a screen
// subscribing through a derived pointer and unsubscribing through a base
// pointer names the same subscriber.
template <class C, class M>
struct MemberHandler {
    C* target;
    M method;
};

// Handler(this, &ToastMessage::OnRequestToast)
template <class T, class M>
auto Handler(T* target, M method) {
    using Traits = event_detail::MemberTraits<M>;
    using C = typename Traits::Class;
    static_assert(std::is_base_of_v<C, std::remove_const_t<T>>, "the member function must belong to the target's class");
    static_assert(!std::is_const_v<T> || Traits::isConst, "a const target needs a const member function");
    return MemberHandler<C, M>{const_cast<C*>(static_cast<const C*>(target)), method};
}

// A subscriber of an event taking A...: a (target, member function) pair or
// a plain function. Two callbacks are equal when they call the same function
// of the same object, however often the pair was wrapped.
template <class... A>
class Callback {
public:
    Callback() = default;

    template <class C, class M>
        requires std::is_invocable_v<M, C*, const A&...>
    Callback(MemberHandler<C, M> h) : holder_(std::make_shared<Member<C, M>>(h.target, h.method)) {}

    template <class R, class... P>
        requires std::is_invocable_v<R (*)(P...), const A&...>
    Callback(R (*fn)(P...)) : holder_(fn ? std::make_shared<Function<R (*)(P...)>>(fn) : nullptr) {}

    void operator()(const A&... args) const { holder_->invoke(args...); }
    explicit operator bool() const { return holder_ != nullptr; }
    bool operator==(const Callback& o) const {
        if (!holder_ || !o.holder_) return holder_ == o.holder_;
        return holder_->equals(*o.holder_);
    }
    // The type of the subscribed object (or of the function), for the log.
    const std::type_info& targetType() const { return holder_ ? holder_->targetType() : typeid(void); }

private:
    struct Holder {
        virtual ~Holder() = default;
        virtual void invoke(const A&... args) const = 0;
        virtual bool equals(const Holder& other) const = 0;
        virtual const std::type_info& targetType() const = 0;
    };
    template <class C, class M>
    struct Member final : Holder {
        C* target;
        M method;
        Member(C* t, M m) : target(t), method(m) {}
        void invoke(const A&... args) const override { std::invoke(method, target, args...); }
        bool equals(const Holder& other) const override {
            auto* o = dynamic_cast<const Member*>(&other);
            return o && o->target == target && o->method == method;
        }
        const std::type_info& targetType() const override { return typeid(C); }
    };
    template <class F>
    struct Function final : Holder {
        F fn;
        explicit Function(F f) : fn(f) {}
        void invoke(const A&... args) const override { std::invoke(fn, args...); }
        bool equals(const Holder& other) const override {
            auto* o = dynamic_cast<const Function*>(&other);
            return o && o->fn == fn;
        }
        const std::type_info& targetType() const override { return typeid(F); }
    };
    std::shared_ptr<const Holder> holder_;
};

// A named event whose subscribers take A... (Event<> takes nothing).
//
// Subscribers are raised newest first. The list is looked at again before
// every call, so a handler may unsubscribe itself or others while the event
// is being raised: a removed subscriber is not called any more, one added
// during the raise waits for the next (a widget's engine::UiEvent keeps the
// same rule). A handler that throws ends the raise and the exception goes on
// to the raiser.
template <class... A>
class Event final : public IEvent {
public:
    using Subscriber = Callback<A...>;

    constexpr explicit Event(std::string_view n) : IEvent(n) {}

    // A second subscription of an equal callback is logged as an error but
    // kept: its handler then runs once per subscription.
    Event& operator+=(Subscriber cb) {
        if (!cb) return *this;
        if (contains(cb)) ReportDuplicate(cb.targetType().name());
        entries_.push_back(Entry{std::move(cb), ++serial_});
        return *this;
    }

    // Removes the oldest equal subscription; an unknown one is ignored.
    Event& operator-=(const Subscriber& cb) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cb == cb; });
        if (it != entries_.end()) entries_.erase(it);
        return *this;
    }

    void Call(A... args) {
        // Entries carry increasing serials in list order; walk down from the
        // newest one present when the raise began.
        uint64_t cursor = serial_ + 1;
        for (;;) {
            auto it = std::lower_bound(entries_.begin(), entries_.end(), cursor,
                                       [](const Entry& e, uint64_t c) { return e.serial < c; });
            if (it == entries_.begin()) return;
            --it;
            cursor = it->serial;
            Subscriber cb = it->cb;  // keeps the callback alive if it unsubscribes itself
            cb(args...);
        }
    }

    bool contains(const Subscriber& cb) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cb == cb; });
    }
    size_t count() const override { return entries_.size(); }

private:
    struct Entry {
        Subscriber cb;
        uint64_t serial;
    };
    std::vector<Entry> entries_;
    uint64_t serial_ = 0;
};
