/*
 * Parses one signed decimal integer per call, skipping leading blanks and keeping its place for
 * the next call; the first failure is remembered and ends all reading.
 */
#include "data/number_reader.h"

#include <climits>

namespace {
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool NumberReader::read(int& value) {
    if (failed_) return false;
    while (pos_ < bytes_.size() && isSpace(bytes_[pos_])) ++pos_;
    std::size_t p = pos_;
    bool negative = false;
    if (p < bytes_.size() && (bytes_[p] == '-' || bytes_[p] == '+')) negative = bytes_[p++] == '-';
    long long v = 0;
    std::size_t digits = 0;
    while (p < bytes_.size() && isDigit(bytes_[p])) {
        // Stops growing once past INT_MAX, so v cannot overflow, while the remaining digits are
        // still consumed: 99999999999 is read whole and gives 2147483647.
        if (v <= INT_MAX) v = v * 10 + (bytes_[p] - '0');
        ++p;
        ++digits;
    }
    // Looking past the last digit for its end reaches the end of the text when nothing follows.
    if (p >= bytes_.size()) reachedEnd_ = true;
    if (digits == 0) {
        failed_ = true;
        return false;
    }
    if (v > INT_MAX) v = negative ? -static_cast<long long>(INT_MAX) - 1 : INT_MAX;
    value = static_cast<int>(negative ? -v : v);
    pos_ = p;
    return true;
}
