#pragma once
// Whether a song's files need fetching from the content server: they do not when the data folder
// holds its audio (more than 10240 bytes; anything smaller is a broken transfer) and its chart, or
// when the song's audio is part of the game's resources. Downloads arrive under a temporary name
// and are renamed only when whole, so a file under the final name is a complete transfer.
#include <cstdint>
#include <string>

inline constexpr std::uintmax_t kSmallestCachedAudioBytes = 10240;
// A cached audio that ends this much before its chart's last note is damaged (cut short).
inline constexpr float kAudioShortOfChartSeconds = 2.0f;

// `localName` is FileName + FileExtension; the chart is its stem + ".bin".
bool SongFilesPresent(const std::string& localName);

// Deletes the cached audio and chart of `localName` from the data folder, so the next fetch
// downloads them again (a cached file that does not decode, or decodes too short).
void ForgetCachedSong(const std::string& localName);

// False when audio of `audioSeconds` ends well before the chart's last note at `lastNoteSeconds`.
bool AudioCoversChart(double audioSeconds, double lastNoteSeconds);
