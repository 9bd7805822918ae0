#include "songs/SongCache.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Resources.h"
#include "songs/SongMetaData.h"
#include "songs/SongStorage.h"

bool SongFilesPresent(const std::string& localName) {
    if (!SongStorage::IsPlainFileName(localName)) return false;
    std::string chart =
        localName.substr(0, localName.find('.')) + std::string(SongStorage::ExtensionLevelData);
    std::error_code ec;
    std::filesystem::path audioPath = SongStorage::LocalPathRaw() + localName;
    bool audio = std::filesystem::is_regular_file(audioPath, ec) &&
                 std::filesystem::file_size(audioPath, ec) > kSmallestCachedAudioBytes && !ec;
    if (audio && std::filesystem::is_regular_file(SongStorage::LocalPathRaw() + chart, ec)) return true;
    std::string resource = SongMetaData::ResourceNameFor(localName);
    return engine::Resources::IsSafeName(resource) &&
           !engine::Resources::Resolve(resource, {".mp3", ".wav", ".ogg", ".bin"}).empty();
}
