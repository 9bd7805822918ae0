#pragma once
// The common base of the records stored in the save file. It holds nothing of its own, so it
// adds no members to the stored classes.
struct ProfileType {
    virtual ~ProfileType() = 0;
};

inline ProfileType::~ProfileType() = default;
