/*
 * Declares the typed song events and the enumerations whose values become parameter texts. Each
 * event has two overloads, one with separate song arguments and one that takes the same data from
 * a SongContext; the second leads to the first, so both send the same event. The calls return
 * nothing, and an event that cannot be sent is dropped without an error to the caller.
 */
#pragma once
// The game's analytics front: one call per song event, with typed arguments. Each call fills the
// shared engagement context and sends the event with exactly the parameters it filled.
// The calls are static, so any screen can make them:
//     FirebaseManager::LogEvent_SongStart(false, song.NameOnCloud, song.Name,
//         FirebaseManager::EngagementContext_SongType::song_list, index + 1,
//         FirebaseManager::EngagementContext_ItemSource::Songlist,
//         FirebaseManager::EngagementContext_UnlockType::Default);
// or, with a SongContext (services/analytics/SongContext.h):
//     FirebaseManager::LogEvent_SongStart(SongContext::ForOwnSong(ownIndex),
//     EngagementContext_ItemSource::Others);
#include <cstdint>
#include <string>

#include "engine/core/World.h"

namespace Talmer::Services {

// A forward declaration is enough because the calls take it by reference; code that creates or
// reads a SongContext must include its own header.
struct SongContext;

// Holds no data of its own: the values of an event live in the engagement service's context, and
// the static calls work without an instance.
class FirebaseManager : public engine::Component {
    ENGINE_COMPONENT(FirebaseManager)
public:
    // Chooses only the type_song text. The isLocalSong argument is separate: it replaces the id
    // and name and marks the level.
    enum class EngagementContext_SongType : std::int32_t { song_list = 0, local_song = 1 };
    // The enumerator names are also the texts sent, written out in NameOf; renaming one here does
    // not change the reported text.
    enum class EngagementContext_ItemSource : std::int32_t {
        Songlist = 0,
        Suggestion = 1,
        Replay = 2,
        Others = 3
    };
    // The numbers index Unlock_Type, so they must stay consecutive from 0 and in the order of that
    // table.
    enum class EngagementContext_UnlockType : std::int32_t {
        Default = 0,
        Progression = 1,
        Ads = 2,
        Currency_Soft = 3,
        Currency_Hard = 4,
        Gift = 5,
    };
    // Yes is 0 and No is 1, the reverse of a bool. Choose the value by name: casting true would
    // give No.
    enum class EngagementContext_ContinueType : std::int32_t { Yes = 0, No = 1 };
    // The ad front's contexts (which screen, which purpose).
    enum class AdContext_Screen : std::int32_t { continue_game = 0, result_game = 1, home = 2, shop = 3 };
    // Continue here is a purpose of an ad, not the answer held by ContinueType.
    enum class AdContext_Type : std::int32_t { Continue = 0, Getdiamond = 1, X2diamond = 2, Unlocksong = 3 };

    using SongType = EngagementContext_SongType;
    using ItemSource = EngagementContext_ItemSource;
    using UnlockType = EngagementContext_UnlockType;
    using ContinueType = EngagementContext_ContinueType;

    // The unlock texts, indexed by UnlockType: "Default", ..., "Currency - Soft", ...
    static const char* const Unlock_Type[6];

    // Enumeration value names, as sent.
    static const char* NameOf(SongType v);
    // A number without an enumerator gives "Others".
    static const char* NameOf(ItemSource v);
    // Anything but No gives "Yes".
    static const char* NameOf(ContinueType v);
    // Unknown values give "home".
    static const char* NameOf(AdContext_Screen v);
    // Unknown values give "Continue".
    static const char* NameOf(AdContext_Type v);
    // Looks the text up in Unlock_Type; a value outside the table gives "Default".
    static const char* UnlockText(UnlockType v);

    // "4", or "4a" for an own song.
    static std::string LevelText(bool isLocalSong, int level);

    // The level is sent as given apart from the own-song suffix, so a caller with an index from 0
    // adds 1 itself.
    static void LogEvent_SongStart(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                   SongType song_type, int level, ItemSource item_source, UnlockType unlock);
    // Sends just the song part: id, name, type, level and unlock.
    static void LogEvent_SongEnd(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                 SongType song_type, int level, UnlockType unlock);
    // Adds the figures of the run to the song part. The numbers are sent unchecked and unscaled,
    // so the caller decides their range and unit.
    static void LogEvent_SongResult(bool isLocalSong, const std::string& song_id,
                                    const std::string& song_name, SongType song_type, int level,
                                    UnlockType unlock, int progress, int score, int playtime, int note_midi,
                                    int playtime_midi, int currency, const std::string& currency_type);
    // The result parameters followed by challenge, obstacle and the answer on continuing.
    // Challenge and obstacle are free text and may be empty; they are still sent.
    static void LogEvent_SongFail(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                  SongType song_type, int level, UnlockType unlock, int progress, int score,
                                  int playtime, int note_midi, int playtime_midi, int currency,
                                  const std::string& currency_type, const std::string& challenge,
                                  const std::string& obstacle, ContinueType abletocontinue);
    // Same parameters as LogEvent_SongEnd, under the name "song_revive".
    static void LogEvent_SongRevive(bool isLocalSong, const std::string& song_id,
                                    const std::string& song_name, SongType song_type, int level,
                                    UnlockType unlock);
    // The show and click events carry the same parameters, so the two can be compared for one song
    // and source.
    static void LogEvent_SongSuggestShow(bool isLocalSong, const std::string& song_id,
                                         const std::string& song_name, SongType song_type, int level,
                                         ItemSource item_source, UnlockType unlock);
    // The item source is not fixed to Suggestion; the caller passes it.
    static void LogEvent_SongSuggestClick(bool isLocalSong, const std::string& song_id,
                                          const std::string& song_name, SongType song_type, int level,
                                          ItemSource item_source, UnlockType unlock);
    // Sent as "song_preview", with the parameters of the start event.
    static void LogEvent_SongPreview(bool isLocalSong, const std::string& song_id,
                                     const std::string& song_name, SongType song_type, int level,
                                     ItemSource item_source, UnlockType unlock);
    // A separate event from LogEvent_SongPreview; neither call triggers the other.
    static void LogEvent_SongPreviewClick(bool isLocalSong, const std::string& song_id,
                                          const std::string& song_name, SongType song_type, int level,
                                          ItemSource item_source, UnlockType unlock);
    // Has no item source, while LogEvent_SongClick requires one.
    static void LogEvent_SongImpression(bool isLocalSong, const std::string& song_id,
                                        const std::string& song_name, SongType song_type, int level,
                                        UnlockType unlock);
    // Sent as "song_click", with the item source placed before the unlock text.
    static void LogEvent_SongClick(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                   SongType song_type, int level, ItemSource item_source, UnlockType unlock);
    // The response time follows all song arguments and is sent as the last parameter,
    // "response_time".
    static void LogEvent_SongAP(bool isLocalSong, const std::string& song_id, const std::string& song_name,
                                SongType song_type, int level, ItemSource item_source, UnlockType unlock,
                                int response_time);
    // Describes the song for which continuing is offered; the player's answer is not part of it.
    static void LogEvent_ContinueImpression(bool isLocalSong, const std::string& song_id,
                                            const std::string& song_name, SongType song_type, int level,
                                            ItemSource item_source, UnlockType unlock);
    // The unlock argument tells how the song was unlocked, and num_accumulate goes out as
    // "num_accumulate".
    static void LogEvent_SongUnlock(bool isLocalSong, const std::string& song_id,
                                    const std::string& song_name, SongType song_type, int level,
                                    ItemSource item_source, UnlockType unlock, int num_accumulate);

    // The same calls with the song context computed by the caller (its unlock type included).
    static void LogEvent_SongStart(const SongContext& song, ItemSource item_source);
    // No item source is needed, since "song_end" does not report one.
    static void LogEvent_SongEnd(const SongContext& song);
    // The figures keep the order of the long overload; five of the six are easy to swap unnoticed,
    // being plain integers side by side.
    static void LogEvent_SongResult(const SongContext& song, int progress, int score, int playtime,
                                    int note_midi, int playtime_midi, int currency,
                                    const std::string& currency_type);
    // The answer on continuing is an argument because it belongs to this failure, not to the song.
    static void LogEvent_SongFail(const SongContext& song, int progress, int score, int playtime,
                                  int note_midi, int playtime_midi, int currency,
                                  const std::string& currency_type, const std::string& challenge,
                                  const std::string& obstacle, ContinueType abletocontinue);
    // Takes everything it sends from the context.
    static void LogEvent_SongRevive(const SongContext& song);
    // The item source stays an argument in these calls because it depends on where the player met
    // the song.
    static void LogEvent_SongSuggestShow(const SongContext& song, ItemSource item_source);
    static void LogEvent_SongSuggestClick(const SongContext& song, ItemSource item_source);
    static void LogEvent_SongPreview(const SongContext& song, ItemSource item_source);
    static void LogEvent_SongPreviewClick(const SongContext& song, ItemSource item_source);
    // Like the end and revive calls, it needs the context alone.
    static void LogEvent_SongImpression(const SongContext& song);
    static void LogEvent_SongClick(const SongContext& song, ItemSource item_source);
    // Both the source and the response time describe the single event, so the context does not
    // supply them.
    static void LogEvent_SongAP(const SongContext& song, ItemSource item_source, int response_time);
    static void LogEvent_ContinueImpression(const SongContext& song, ItemSource item_source);
    // The unlock type sent is the one stored in the context, so it must already hold the way the
    // song was unlocked.
    static void LogEvent_SongUnlock(const SongContext& song, ItemSource item_source, int num_accumulate);
};

}  // namespace Talmer::Services
