// Reading a fuzz input as a sequence of small values.
//
// Every read is defined however short the input: once the bytes run out,
// reads give zeros and exhausted() turns true, so a target's loop ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace fuzz {

class fuzz_input {
public:
    fuzz_input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool exhausted() const { return position_ >= size_; }

    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

    uint16_t word() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }

    // Any 16-bit value, two's complement of the two bytes.
    int16_t int16() {
        uint16_t w = word();
        return static_cast<int16_t>(w);
    }

    // A device coordinate: mostly on or near the 640x200 screen, where the
    // interesting pixels are, but also the far ends of the 16-bit range.
    int16_t coordinate() {
        uint8_t kind = byte();
        switch (kind & 3) {
        case 0:
            return static_cast<int16_t>(word() % 700 - 30);
        case 1:
            return static_cast<int16_t>(word() % 260 - 30);
        default:
            return int16();
        }
    }

    // A double: one of the values that break arithmetic, or any bit pattern.
    double real() {
        static constexpr double special[] = {
            0.0,
            -0.0,
            1.0,
            -1.0,
            0.5,
            2.0,
            10.0,
            0.648,
            0.001,
            1e-10,
            1e10,
            1e16,
            1e300,
            -1e300,
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
            32767.0,
            32768.0,
            -32769.0,
            65536.0,
            2147483648.0,
            0.1,
            0.9,
            3.0,
            5.0,
            -5.0,
            100.0,
        };
        constexpr int count = sizeof special / sizeof special[0];
        uint8_t kind = byte();
        if (kind < 160) return special[kind % count];
        if (kind < 224) return (static_cast<double>(int16()) / 256.0);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A text of up to max_length bytes (any bytes but NUL).
    std::string text(size_t max_length) {
        size_t length = byte() % (max_length + 1);
        std::string s;
        for (size_t i = 0; i < length && !exhausted(); ++i) {
            char c = static_cast<char>(byte());
            if (c != '\0') s.push_back(c);
        }
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace fuzz
