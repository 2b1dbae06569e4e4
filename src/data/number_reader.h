// Reads whitespace-separated decimal integers from the bytes of a small text file, the way the
// stored key and option files are read: a value that cannot be read leaves its target untouched.
#pragma once

#include <cstddef>
#include <vector>

// How much of such a file is read: far more than its handful of numbers, and a file grown huge
// costs no more than this (what lies beyond is ignored, as with any text after the numbers).
inline constexpr std::size_t kNumberFileLimit = 4096;

class NumberReader {
public:
    explicit NumberReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    // Reads one integer into `value`. False, leaving `value` as it was, when the text ends or holds
    // something else; after a failure every later read fails too.
    bool read(int& value);
    // True once a read has run into the end of the text (as when a number ends the file).
    bool reachedEnd() const { return reachedEnd_; }

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t pos_ = 0;
    bool reachedEnd_ = false;
    bool failed_ = false;
};
