// A line of output built in a fixed buffer: no allocation per line, and the
// length of a literal part known where it is written.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tempix {

class TLineBuffer {
  public:
    static constexpr std::size_t Capacity = 512;

    void Clear() { size_ = 0; }
    const char* Data() const { return buf_.data(); }
    std::size_t Size() const { return size_; }

    // What does not fit is cut off: the parts written are bounded, far
    // below the capacity, so this never happens to a line of this program.
    [[gnu::always_inline]] void Add(std::string_view text) {
        // Tested apart from the copy, so that a literal's copy is of a
        // length known where it is written: a few moves, not a call.
        if (text.size() <= Room()) {
            std::memcpy(buf_.data() + size_, text.data(), text.size());
            size_ += text.size();
            return;
        }
        const std::size_t n = Room();
        std::memcpy(buf_.data() + size_, text.data(), n);
        size_ += n;
    }
    void Add(char c) {
        if (Room() != 0) {
            buf_[size_++] = c;
        }
    }
    // A number with at least width digits, zeros in front.
    void AddPadded(unsigned value, unsigned width) {
        std::array<char, 12> digits{};
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while ((value != 0 || n < width) && n < digits.size());
        while (n > 0 && Room() != 0) {
            buf_[size_++] = digits[--n];
        }
    }
    // Two digits of 0..99, as dates and times are written.
    void AddTwoDigits(unsigned value) {
        if (value > 99 || Room() < 2) {
            AddPadded(value, 2);
            return;
        }
        buf_[size_++] = static_cast<char>('0' + value / 10);
        buf_[size_++] = static_cast<char>('0' + value % 10);
    }
    template <typename T> void AddNumber(T value) {
        const auto res = std::to_chars(buf_.data() + size_, buf_.data() + buf_.size(), value);
        if (res.ec == std::errc{}) {
            size_ = static_cast<std::size_t>(res.ptr - buf_.data());
        }
    }

  private:
    std::size_t Room() const { return buf_.size() - size_; }

    std::array<char, Capacity> buf_{};
    std::size_t size_ = 0;
};

} // namespace tempix
