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

// Reads members by name. Records of older builds lack ShopStorage, LocalSongPaths, HighScore or
// UserProgression: those read as absent (nullopt, like a null) or 0. Throws nrbf::FormatError
// when the bytes are not such a graph, its root is another class, or a record's members are not
// the class's own (a name the class lacks, a member twice or of another type, one missing that
// every record has).
ProfileStorage DecodeProfileStorage(std::span<const std::uint8_t> bytes);
