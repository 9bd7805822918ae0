#pragma once
// A live record that converts to and from its stored form.
#include <optional>

template <class TStorage>
class IProfile {
public:
    virtual ~IProfile() = default;
    // A new stored record copied from the live one; it shares nothing with it.
    virtual TStorage Encode() const = 0;
    // The stored record read from the save file, or nothing when there is none to read.
    virtual std::optional<TStorage> Decode() = 0;
};
