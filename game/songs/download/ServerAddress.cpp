// The address of a song's file on the content server: the primary tree when it answers a light
// probe, else the mirror.
#include "songs/SongStorage.h"
#include "songs/SystemPath.h"
#include "songs/download/ContentSettings.h"
#include "songs/download/HttpTransfer.h"

namespace {
std::string Choose(const std::string& name, std::string_view extension) {
    const std::string file = download::HttpTransfer::EscapeSegment(name) + std::string(extension);
    if (SystemPath::ServerResources().empty()) return {};
    return download::HttpTransfer::ChooseAddress(SystemPath::ServerResources() + file,
                                                 SystemPath::ServerResourcesMirror() + file,
                                                 download::kProbeTimeout);
}
}  // namespace

std::string SongStorage::GetSong(const std::string& name) { return Choose(name, ExtensionMp3); }
std::string SongStorage::GetLevel(const std::string& name) { return Choose(name, ExtensionLevelData); }
