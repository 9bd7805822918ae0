#pragma once
// Whether a song's files need fetching from the content server: they do not when the data folder
// holds its audio (more than 10240 bytes; anything smaller is a broken transfer) and its chart, or
// when the song's audio is part of the game's resources.
#include <cstdint>
#include <string>

inline constexpr std::uintmax_t kSmallestCachedAudioBytes = 10240;

// `localName` is FileName + FileExtension; the chart is its stem + ".bin".
bool SongFilesPresent(const std::string& localName);
