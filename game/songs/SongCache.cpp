/*
 * Judges by file type and size alone, without decoding, whether a song can be loaded locally, and
 * deletes cached copies that proved bad. Checking and deleting derive the chart's name from the
 * audio name in the same way, so both act on the same pair of files.
 */
#include "songs/SongCache.h"

#include <filesystem>

#include "chart/NoteGeneration.h"
#include "engine/core/Resources.h"
#include "songs/AudioFileRequest.h"
#include "songs/SongMetaData.h"
#include "songs/SongStorage.h"

namespace {
// Only a file the loaders will accept counts as cached: a folder, FIFO or oversized file at the
// name is fetched again (the download replaces it) instead of failing at load time.
bool Usable(const std::string& path, std::uint64_t minBytes, std::uint64_t maxBytes) {
    std::uint64_t size = 0;
    return engine::CheckRegularFile(path, maxBytes, nullptr, &size) == engine::FileCheck::Ok &&
           size >= minBytes;
}
}  // namespace

bool SongFilesPresent(const std::string& localName) {
    if (!SongStorage::IsPlainFileName(localName)) return false;
    // Cuts at the first dot, not the last: "tune.mp3" gives "tune.bin", but "a.b.mp3" would give
    // "a.bin".
    std::string chart =
        localName.substr(0, localName.find('.')) + std::string(SongStorage::ExtensionLevelData);
    // The + 1 is needed because Usable accepts a size equal to its minimum: 10240 bytes is refused
    // and 10241 passes.
    const bool audio = Usable(SongStorage::LocalPathRaw() + localName, kSmallestCachedAudioBytes + 1,
                              AudioFileRequest::kMaxFileBytes);
    if (audio && Usable(SongStorage::LocalPathRaw() + chart, 0, Lumetra::ContentReader::kMaxChartFileBytes))
        return true;
    std::string resource = SongMetaData::ResourceNameFor(localName);
    return engine::Resources::IsSafeName(resource) &&
           !engine::Resources::Resolve(resource, {".mp3", ".wav", ".ogg", ".bin"}).empty();
}

void ForgetCachedSong(const std::string& localName) {
    if (!SongStorage::IsPlainFileName(localName)) return;
    const std::string chart =
        localName.substr(0, localName.find('.')) + std::string(SongStorage::ExtensionLevelData);
    // Passing ec makes a failed removal return instead of throw, so the chart is still tried when
    // the audio cannot be deleted.
    std::error_code ec;
    std::filesystem::remove(SongStorage::LocalPathRaw() + localName, ec);
    std::filesystem::remove(SongStorage::LocalPathRaw() + chart, ec);
}

bool AudioCoversChart(double audioSeconds, double lastNoteSeconds) {
    // The allowance is added to the audio: 98 s covers a last note at 100 s, 97.5 s does not.
    return audioSeconds + kAudioShortOfChartSeconds >= lastNoteSeconds;
}
