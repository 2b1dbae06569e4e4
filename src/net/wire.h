// The byte-level form of the game's packets and beacons: little-endian numbers and texts of a
// length byte and that many bytes, in fixed buffers, never allocating. A Writer and a Reader offer
// the same calls, so that one description of a layout serves both directions: the writer refuses
// to write what the reader would refuse to read.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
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

using TextCheck = bool (*)(std::string_view);

// Writes into a fixed buffer; `ok` turns false for good at the first value that does not fit or
// lies outside its range.
class Writer {
public:
    explicit Writer(std::span<std::uint8_t> out) : out_(out) {}

    void expect(std::span<const std::uint8_t> bytes) { put(bytes.data(), bytes.size()); }
    template <typename T>
    void number(const T& value) {
        std::uint8_t le[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) le[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
        put(le, sizeof le);
    }
    template <typename T>
    void ranged(const T& value, T first, T last) {
        check(value >= first && value <= last);
        number(value);
    }
    void flag(const bool& value) { number(std::uint8_t(value)); }
    // A finite number of magnitude up to `limit`, as its 64 bits.
    void real(const double& value, double limit) {
        check(std::isfinite(value) && std::fabs(value) <= limit);
        number(std::bit_cast<std::uint64_t>(value));
    }
    template <typename E>
    void choice(const E& value, int count) {
        check(int(value) >= 0 && int(value) < count);
        number(std::uint8_t(value));
    }
    // A text of 1..N bytes that passes `valid`.
    template <std::size_t N>
    void text(const FixedText<N>& t, TextCheck valid) {
        check(t.size >= 1 && t.size <= N && valid(t.view()));
        if (!ok) return;
        number(t.size);
        put(t.bytes.data(), t.size);
    }
    void check(bool condition) { ok = ok && condition; }
    std::size_t length() const { return ok ? at_ : 0; }

    bool ok = true;

private:
    void put(const void* data, std::size_t size) {
        if (!ok || out_.size() - at_ < size) {
            ok = false;
            return;
        }
        if (size > 0) std::memcpy(out_.data() + at_, data, size);
        at_ += size;
    }

    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
};

// Reads what Writer writes; `ok` turns false for good at the first value that is missing or bad.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    // Consumes `bytes` when the input starts with them.
    void expect(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            std::uint8_t got = 0;
            number(got);
            check(got == b);
        }
    }
    template <typename T>
    void number(T& value) {
        if (!ok || in_.size() - at_ < sizeof(T)) {
            ok = false;
            return;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(in_[at_ + i]) << (8 * i);
        at_ += sizeof(T);
        value = T(v);
    }
    template <typename T>
    void ranged(T& value, T first, T last) {
        number(value);
        check(value >= first && value <= last);
    }
    void flag(bool& value) {
        std::uint8_t v = 0;
        ranged<std::uint8_t>(v, 0, 1);
        value = v != 0;
    }
    void real(double& value, double limit) {
        std::uint64_t bits = 0;
        number(bits);
        value = std::bit_cast<double>(bits);
        check(std::isfinite(value) && std::fabs(value) <= limit);
    }
    template <typename E>
    void choice(E& value, int count) {
        std::uint8_t v = 0;
        ranged<std::uint8_t>(v, 0, std::uint8_t(count - 1));
        value = ok ? E(v) : E{};
    }
    template <std::size_t N>
    void text(FixedText<N>& t, TextCheck valid) {
        t = {};
        std::uint8_t size = 0;
        number(size);
        check(size >= 1 && size <= N && in_.size() - at_ >= size);
        if (!ok) return;
        std::memcpy(t.bytes.data(), in_.data() + at_, size);
        at_ += size;
        t.size = size;
        check(valid(t.view()));
    }
    void check(bool condition) { ok = ok && condition; }
    bool atEnd() const { return ok && at_ == in_.size(); }

    bool ok = true;

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace net::wire
