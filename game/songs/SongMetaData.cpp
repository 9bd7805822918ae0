/*
 * Keeps the file name of each song id and picks the route by which its audio is loaded. A resource
 * that fails to decode falls through to the data folder, so OnFailed can come only from that
 * second route.
 */
#include "songs/SongMetaData.h"

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "songs/AudioManager.h"
#include "songs/ClipResources.h"
#include "songs/SongStorage.h"
#include "songs/SystemPath.h"

void SongMetaData::Add(const std::string& id, const std::string& path) {
    soundTracks_[id] = path;
    engine::log::Debug("Add" + id);
}

// Only the part before the first dot is used, so "tune.mp3" gives "Audio/Songs/tune"; a name
// without a dot is used whole.
std::string SongMetaData::ResourceNameFor(const std::string& fileName) {
    return std::string(SystemPath::SongResources) + fileName.substr(0, fileName.find('.'));
}

void SongMetaData::LoadSong(const std::string& id, engine::Component& host, std::function<void()> OnLoaded,
                            std::function<void()> OnFailed) {
    auto it = soundTracks_.find(id);
    // Neither callback runs here, so a caller that waits for one must have added the id first.
    if (it == soundTracks_.end()) return;
    const std::string& fileName = it->second;
    std::string resource = ResourceNameFor(fileName);
    if (!ResolveClipResource(resource).empty()) {
        engine::audio::DecodeResult r = LoadClipResource(resource);
        if (r.Ok()) {
            // Stored before OnLoaded runs, so the callback can already use the new clip.
            if (AudioManager* catalogue = GameContext::Get<AudioManager>()) catalogue->Song = r.clip;
            if (OnLoaded) OnLoaded();
            return;
        }
        // A damaged resource is no clip: the data folder is tried instead, as for any other song.
        engine::log::Error("The song resource " + resource + " could not be decoded: " + r.error);
    }
    // The temporary SongStorage may be destroyed at once, because the routine owns its copy of the
    // name and shares the clip slot.
    SongStorage().GetAudioClip(host, fileName, std::move(OnLoaded), std::move(OnFailed));
}
