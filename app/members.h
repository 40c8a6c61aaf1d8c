// The application object's pages and dialogs as one owned list. Each answers the few things the
// application asks of all of them (take a received frame, follow the preset, go offline, say whether
// it changed, forget its changes, go back to its defaults, stay disabled in Rescue Mode), so that
// every walk over them is a loop and a new page or dialog is one line where the program makes it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/frame_dispatch.h"

namespace app {

// Not part of a walk.
constexpr int kNotWalked = -1;

// A member's place in each of the application's walks, lowest first (kNotWalked: not in it). The
// walks have different orders: the program has always destroyed the tuning page first, let the
// external sources follow a preset before the tuning, and told the tuning page of a lost link
// before the external-source page. The order in which the received frames meet the parsers is
// the frame dispatch's own (InDispatchOrder).
struct Places {
    int destroy = kNotWalked;  // the destructor's order
    int preset = kNotWalked;   // SelectPreset
    int offline = kNotWalked;  // going offline
    int changes = kNotWalked;  // the changed flag: asked before closing, cleared by a full write
    int reset = kNotWalked;    // Reset Settings offline
    bool rescue = false;       // created disabled in Rescue Mode
};

// One page or dialog as the application sees it; the calls of a walk it is not in are never made.
class Member {
public:
    explicit Member(const Places& places) : places_(places) {}
    virtual ~Member() = default;
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    const Places& Place() const { return places_; }
    virtual HWND Window() const = 0;

    // Puts this member's parser of received frames into its slot.
    virtual void OfferParser(MainWindowParsers& /*parsers*/) {}
    virtual void SelectPreset(int preset, int fromUser) = 0;
    virtual void GoOffline() = 0;
    virtual bool IsChanged() = 0;
    virtual void ClearChanged() = 0;
    virtual void ResetToDefaults() = 0;

private:
    Places places_;
};

// A member that owns its window object of type T.
template <class T>
class Owned : public Member {
public:
    Owned(const Places& places, std::unique_ptr<T> object) : Member(places), object_(std::move(object)) {}
    T* Get() const { return object_.get(); }
    HWND Window() const override { return object_ ? object_->GetHwnd() : nullptr; }
    void SelectPreset(int, int) override {}
    void GoOffline() override {}
    bool IsChanged() override { return false; }
    void ClearChanged() override {}
    void ResetToDefaults() override {}

private:
    std::unique_ptr<T> object_;
};

// The owned list, in the order the members were made.
class Members {
public:
    Members() = default;
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    ~Members() { DestroyAll(); }

    // Takes a member and returns its object for typed access.
    template <class M>
    auto Add(std::unique_ptr<M> member) -> decltype(member->Get()) {
        auto* object = member->Get();
        list_.push_back(std::move(member));
        return object;
    }

    // Calls f on every member in a walk, in the walk's order.
    template <class F>
    void Walk(int Places::*walk, F f) const {
        for (Member* m : InOrder(walk)) f(*m);
    }
    // Calls f on every member, in the order they were made.
    template <class F>
    void ForEach(F f) const {
        for (const auto& m : list_) f(*m);
    }

    // The object of type T, or null.
    template <class T>
    T* Find() const {
        for (const auto& m : list_)
            if (auto* owned = dynamic_cast<Owned<T>*>(m.get())) return owned->Get();
        return nullptr;
    }

    // Destroys every member in the destructor's order; the list is empty afterwards.
    void DestroyAll() {
        for (Member* m : InOrder(&Places::destroy))
            for (auto& owned : list_)
                if (owned.get() == m) owned.reset();
        list_.clear();
    }

private:
    std::vector<Member*> InOrder(int Places::*walk) const {
        std::vector<Member*> in;
        for (const auto& m : list_)
            if (m && m->Place().*walk != kNotWalked) in.push_back(m.get());
        std::stable_sort(in.begin(), in.end(),
                         [walk](const Member* a, const Member* b) { return a->Place().*walk < b->Place().*walk; });
        return in;
    }

    std::vector<std::unique_ptr<Member>> list_;
};

}  // namespace app
