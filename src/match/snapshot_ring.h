// The latest saved states of a match, one per frame saved, in a ring of fixed size: the replay
// keeps a state every few seconds to seek with, a rollback keeps the last few frames to go back
// to. Nothing is allocated after construction; when the ring is full the oldest state gives way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class State>
class SnapshotRing {
public:
    explicit SnapshotRing(std::size_t capacity = 0) : entries_(capacity) {}

    std::size_t capacity() const { return entries_.size(); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }

    // Keeps `state` as the match at `frame`. States kept for this frame or later ones are dropped
    // first: they belong to a course of the match that is being played again.
    void save(int frame, const State& state) {
        if (entries_.empty()) return;
        while (count_ > 0 && at(count_ - 1).frame >= frame) --count_;
        if (count_ == entries_.size()) {
            first_ = (first_ + 1) % entries_.size();
            --count_;
        }
        at(count_) = {frame, state};
        ++count_;
    }

    // The latest state kept at or before `frame`, or nullptr when there is none.
    const State* latestAtOrBefore(int frame) const {
        const std::size_t after = firstAfter(frame);
        return after == 0 ? nullptr : &at(after - 1).state;
    }
    // The state kept nearest `frame` that is not later, or else the oldest, and its frame in
    // `keptFrame`; nullptr when the ring is empty.
    const State* nearest(int frame, int& keptFrame) const {
        if (count_ == 0) return nullptr;
        const Entry& e = at(std::max<std::size_t>(firstAfter(frame), 1) - 1);
        keptFrame = e.frame;
        return &e.state;
    }
    // The frame of the oldest and of the newest state kept (the ring must not be empty).
    int oldestFrame() const { return at(0).frame; }
    int newestFrame() const { return at(count_ - 1).frame; }

private:
    struct Entry {
        int frame = 0;
        State state{};
    };
    // The index of the first state kept for a frame after `frame` (count_ when none is).
    std::size_t firstAfter(int frame) const {
        std::size_t low = 0, high = count_;  // the answer lies at or below `high`
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (at(mid).frame <= frame)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    Entry& at(std::size_t i) { return entries_[(first_ + i) % entries_.size()]; }
    const Entry& at(std::size_t i) const { return entries_[(first_ + i) % entries_.size()]; }

    std::vector<Entry> entries_;
    std::size_t first_ = 0, count_ = 0;
};
