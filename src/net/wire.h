// The byte-level reading and writing of the game's packets and beacons: little-endian numbers and
// texts of a length byte and that many bytes, into and out of fixed buffers, never allocating.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "net/protocol.h"

namespace net::wire {

inline bool printableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Writes little-endian values into a fixed buffer; `ok` turns false for good at the first value
// that does not fit.
class Writer {
public:
    explicit Writer(std::span<std::uint8_t> out) : out_(out) {}

    void bytes(const void* data, std::size_t size) {
        if (!ok || out_.size() - at_ < size) {
            ok = false;
            return;
        }
        if (size > 0) std::memcpy(out_.data() + at_, data, size);
        at_ += size;
    }
    template <typename T>
    void number(T value) {
        std::uint8_t le[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) le[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
        bytes(le, sizeof le);
    }
    template <std::size_t N>
    void text(const FixedText<N>& t) {
        number<std::uint8_t>(t.size);
        bytes(t.bytes.data(), t.size);
    }
    std::size_t length() const { return ok ? at_ : 0; }

    bool ok = true;

private:
    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
};

// Reads what Writer writes; `ok` turns false for good at the first value that is missing or bad.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    template <typename T>
    T number() {
        if (!ok || in_.size() - at_ < sizeof(T)) {
            ok = false;
            return T{};
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(in_[at_ + i]) << (8 * i);
        at_ += sizeof(T);
        return T(v);
    }
    // A number that must lie in first..last.
    template <typename T>
    T ranged(T first, T last) {
        const T v = number<T>();
        if (v < first || v > last) ok = false;
        return ok ? v : first;
    }
    bool flag() { return ranged<std::uint8_t>(0, 1) != 0; }
    template <typename E>
    E choice(int count) {
        return E(ranged<std::uint8_t>(0, std::uint8_t(count - 1)));
    }
    // A text of 1..N bytes that passes `valid`.
    template <std::size_t N>
    FixedText<N> text(bool (*valid)(std::string_view)) {
        FixedText<N> t;
        const std::size_t size = number<std::uint8_t>();
        if (!ok || size == 0 || size > N || in_.size() - at_ < size) {
            ok = false;
            return t;
        }
        std::memcpy(t.bytes.data(), in_.data() + at_, size);
        at_ += size;
        t.size = std::uint8_t(size);
        if (!valid(t.view())) ok = false;
        return t;
    }
    // Consumes `expected` when the input starts with it; otherwise the read fails.
    void expect(std::span<const std::uint8_t> expected) {
        for (std::uint8_t b : expected)
            if (number<std::uint8_t>() != b) ok = false;
    }
    bool atEnd() const { return ok && at_ == in_.size(); }

    bool ok = true;

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace net::wire
