// Key classes of the ordered list and the ordered map: each gives the 64-bit word under which
// the hash index finds an item. The key has nothing to do with ownership.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

template <class T>
class basekey {
public:
    virtual ~basekey() = default;
    virtual std::uint64_t key(const T& item) const = 0;
};

// The item itself: a pointer unchanged, an integer sign-extended to 64 bits.
template <class T>
class voidkey : public basekey<T> {
public:
    std::uint64_t key(const T& item) const override {
        if constexpr (std::is_pointer_v<T>) {
            return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(item));
        } else {
            static_assert(std::is_integral_v<T>, "voidkey keys pointers and integers; use constkey for values");
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(item));
        }
    }
};

// The same key, 0, for every item: the index then only says whether some item was entered
// after the last removal, and values are searched by scanning.
template <class T>
class constkey : public basekey<T> {
public:
    std::uint64_t key(const T&) const override { return 0; }
};

class intkey : public basekey<int> {
public:
    std::uint64_t key(const int& item) const override {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(item));
    }
};

// floor(1e8 x item) as a 64-bit integer.
class doublekey : public basekey<double> {
public:
    std::uint64_t key(const double& item) const override {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(100000000.0 * item)));
    }
};

// The key class a list or map takes by default: the item itself for pointers and integers,
// the constant key for value types such as positions.
template <class T>
using aqv_default_key =
    std::conditional_t<std::is_pointer_v<T> || std::is_integral_v<T> || std::is_enum_v<T>, voidkey<T>, constkey<T>>;
