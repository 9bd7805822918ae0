// Any bytes given to the save-file decoder give a profile record or a FormatError, never a
// crash, an out-of-bounds read or a runaway allocation; a record it accepts survives a
// round trip through the encoder unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "meta/nrbf/FormatError.h"
#include "meta/nrbf/GraphReader.h"
#include "meta/profile/ProfileCodec.h"

namespace {

bool SameShop(const std::optional<ShopStorage>& a, const std::optional<ShopStorage>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->ID == b->ID && a->CurrentSkin == b->CurrentSkin &&
                  a->UnlockedSkinIDs == b->UnlockedSkinIDs && a->CurrentTheme == b->CurrentTheme);
}

bool Same(const ProfileStorage& a, const ProfileStorage& b) {
    return a.ID == b.ID && a.IsFirstTime == b.IsFirstTime &&
           a.AdvancedModeUnlocked == b.AdvancedModeUnlocked && a.CurrentBGM == b.CurrentBGM &&
           a.Gem == b.Gem && a.UnlockedSongIDs == b.UnlockedSongIDs &&
           a.FavoriteSongIDs == b.FavoriteSongIDs && a.Stars == b.Stars && a.HighScore == b.HighScore &&
           SameShop(a.ShopStorage, b.ShopStorage) && a.LocalSongPaths == b.LocalSongPaths &&
           a.UserProgression == b.UserProgression;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        nrbf::ReadGraph(bytes);
    } catch (const nrbf::FormatError&) {
    }
    ProfileStorage decoded;
    try {
        decoded = DecodeProfileStorage(bytes);
    } catch (const nrbf::FormatError&) {
        return 0;
    }
    if (!Same(DecodeProfileStorage(EncodeProfileStorage(decoded)), decoded)) std::abort();
    return 0;
}
