#pragma once
// The save file's bytes: one object graph in the .NET binary object-graph format, as its
// binary formatter writes it for classes ProfileStorage and ShopStorage (both deriving from a
// member-less ProfileType) in the library kSaveLibraryName. docs/save-format.md has the layout.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "meta/profile/ProfileStorage.h"

inline const std::string kSaveLibraryName = "Ravlune, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<std::uint8_t> EncodeProfileStorage(const ProfileStorage& storage);

// Reads members by name, so records that lack a member load with that member's default
// (absent ShopStorage, LocalSongPaths or HighScore read as nullopt, like a null). Throws
// nrbf::FormatError when the bytes are not such a graph or its root is another class.
ProfileStorage DecodeProfileStorage(std::span<const std::uint8_t> bytes);
