/*
 * Turns each typed song call into one analytics event. A call with a SongContext unpacks it and
 * goes to the overload with separate arguments; that one creates a Call, which logs the call and
 * fills the song part of the shared engagement context, then adds its own fields and sends the
 * event with one of the field lists below. The context is shared by all events and is not cleared
 * between them, so a call must fill every field its list names before it sends.
 */
#include "services/analytics/FirebaseManager.h"

#include "engine/core/Log.h"
#include "services/analytics/EngagmentAnalytics.h"
#include "services/analytics/SongContext.h"
#include "services/core/Bootstrap.h"

namespace Talmer::Services {

// The event calls are static and use no instance; the component exists so that it can be placed on
// an object.
ENGINE_REGISTER_COMPONENT(FirebaseManager)

using Lumetra::Quillon::Core::Bootstrap;
using Lumetra::Quillon::Core::EngagementContext;
using Lumetra::Quillon::Core::EngagmentAnalytics;
using F = Lumetra::Quillon::Core::EngagementField;

// The order must follow the numbers of UnlockType, since UnlockText uses the value as an index:
// Currency_Soft is 3 and gives "Currency - Soft". The texts differ from the enumerator names, so
// they cannot be derived from them.
const char* const FirebaseManager::Unlock_Type[6] = {"Default",         "Progression",     "Ads",
                                                     "Currency - Soft", "Currency - Hard", "Gift"};

// Any value other than local_song is sent as "song_list".
const char* FirebaseManager::NameOf(SongType v) {
    return v == SongType::local_song ? "local_song" : "song_list";
}

const char* FirebaseManager::NameOf(ItemSource v) {
    switch (v) {
        case ItemSource::Songlist:
            return "Songlist";
        case ItemSource::Suggestion:
            return "Suggestion";
        case ItemSource::Replay:
            return "Replay";
        case ItemSource::Others:
            return "Others";
    }
    // For a number cast to ItemSource that matches no enumerator; the switch itself handles every
    // named value.
    return "Others";
}

// Only No gives "No"; any other value counts as "Yes".
const char* FirebaseManager::NameOf(ContinueType v) { return v == ContinueType::No ? "No" : "Yes"; }

const char* FirebaseManager::NameOf(AdContext_Screen v) {
    switch (v) {
        case AdContext_Screen::continue_game:
            return "continue_game";
        case AdContext_Screen::result_game:
            return "result_game";
        case AdContext_Screen::home:
            return "home";
        case AdContext_Screen::shop:
            return "shop";
    }
    // An unknown screen number falls back to "home".
    return "home";
}

const char* FirebaseManager::NameOf(AdContext_Type v) {
    switch (v) {
        case AdContext_Type::Continue:
            return "Continue";
        case AdContext_Type::Getdiamond:
            return "Getdiamond";
        case AdContext_Type::X2diamond:
            return "X2diamond";
        case AdContext_Type::Unlocksong:
            return "Unlocksong";
    }
    // An unknown purpose falls back to "Continue".
    return "Continue";
}

const char* FirebaseManager::UnlockText(UnlockType v) {
    // The range test keeps a cast number from reading outside the table: 5 gives "Gift", while 6
    // or -1 gives "Default". A new unlock type needs a new text, a larger array and a higher limit
    // here.
    auto i = static_cast<int>(v);
    return i >= 0 && i < 6 ? Unlock_Type[i] : Unlock_Type[0];
}

// The level is sent as text because of the suffix, so level 4 becomes "4" or "4a" and an own
// song's level stays distinct from the listed song with the same number.
std::string FirebaseManager::LevelText(bool isLocalSong, int level) {
    return std::to_string(level) + (isLocalSong ? "a" : "");
}

namespace {

// The lists give both the choice and the order of the parameters. These five fields are the ones
// the Call constructor fills, so an event with this list needs no further filling.
constexpr F kSong[] = {F::SongId, F::SongName, F::SongType, F::Level, F::Unlock};
// Adds the item source, which the caller must set after creating the Call.
constexpr F kSongFrom[] = {F::SongId, F::SongName, F::SongType, F::Level, F::ItemSource, F::Unlock};
// The song part followed by the seven fields that FillResult writes.
constexpr F kResult[] = {F::SongId, F::SongName, F::SongType, F::Level,        F::Unlock,   F::Progress,
                         F::Score,  F::PlayTime, F::NoteMidi, F::PlayTimeMidi, F::Currency, F::CurrencyType};
// The result fields plus challenge, obstacle and whether the player can continue;
// LogEvent_SongFail fills these three itself.
constexpr F kFail[] = {F::SongId,   F::SongName,     F::SongType,  F::Level,    F::Unlock,
                       F::Progress, F::Score,        F::PlayTime,  F::NoteMidi, F::PlayTimeMidi,
                       F::Currency, F::CurrencyType, F::Challenge, F::Obstacle, F::AbleToContinue};
// Adds the item source and the response time to the song part.
constexpr F kAP[] = {F::SongId,     F::SongName, F::SongType,    F::Level,
                     F::ItemSource, F::Unlock,   F::ResponseTime};
// Here the unlock text comes before the item source, the reverse of kSongFrom; the parameters are
// sent in this order.
constexpr F kUnlock[] = {F::SongId, F::SongName,   F::SongType,     F::Level,
                         F::Unlock, F::ItemSource, F::NumAccumulate};

// One event call: logs it, then fills the song part of the shared context. Without the
// engagement service the event is dropped (ctx stays null).
struct Call {
    // Both pointers are set together or both stay null, so testing ctx is enough to know that
    // analytics can be used.
    EngagmentAnalytics* analytics = nullptr;
    EngagementContext* ctx = nullptr;

    // Looks up the engagement service and writes the song fields into its context. The log line
    // comes first, so a dropped event still leaves a trace of the call.
    Call(const char* name, bool isLocalSong, const std::string& songId, const std::string& songName,
         FirebaseManager::SongType songType, int level, FirebaseManager::UnlockType unlock) {
        engine::log::Info(std::string("[FirebaseManager] ") + name + "()");
        analytics = Bootstrap::GetService<EngagmentAnalytics>();
        if (!analytics) {
            engine::log::Warning("[FirebaseManager] the engagement context is missing; the event is dropped");
            return;
        }
        ctx = &analytics->Context();
        // An own song is reported under the fixed kLocalSong text for both id and name; the id and
        // name passed in are then ignored. With a listed song they are sent as given.
        ctx->SongId = isLocalSong ? SongContext::kLocalSong : songId;
        ctx->SongName = isLocalSong ? SongContext::kLocalSong : songName;
        ctx->Level = FirebaseManager::LevelText(isLocalSong, level);
        // The type text comes from songType alone, not from isLocalSong, so the caller has to pass
        // a matching pair.
        ctx->SongType = FirebaseManager::NameOf(songType);
        ctx->Unlock = FirebaseManager::UnlockText(unlock);
    }
    // False when the engagement service was missing. Callers test this before they touch ctx or
    // call Send, since neither checks for null.
    explicit operator bool() const { return ctx != nullptr; }
    template <std::size_t N>
    void Send(const char* event, const F (&fields)[N]) const {
        // The array is taken by reference so that its length N is deduced from the list; a list
        // can grow without any count being changed. The context is read during this call, so all
        // fields must be set by now.
        analytics->LogEvent(event, std::span<const F>(fields, N));
    }
};

// Shared by the result and fail events. The six numbers have the same type, so the compiler cannot
// notice two swapped arguments; keep the order equal to that of the public calls.
void FillResult(EngagementContext& c, int progress, int score, int playtime, int note_midi, int playtime_midi,
                int currency, const std::string& currency_type) {
    c.Progress = progress;
    c.Score = score;
    c.PlayTime = playtime;
    c.NoteMidi = note_midi;
    c.PlayTimeMidi = playtime_midi;
    c.Currency = currency;
    c.CurrencyType = currency_type;
}

// The calls that send the song part, the item source and the unlock text.
void LogFromSource(const char* name, const char* event, bool isLocalSong, const std::string& song_id,
                   const std::string& song_name, FirebaseManager::SongType song_type, int level,
                   FirebaseManager::ItemSource item_source, FirebaseManager::UnlockType unlock) {
    // `name` appears only in the log; `event` is the name that is sent.
    Call call(name, isLocalSong, song_id, song_name, song_type, level, unlock);
    if (!call) return;
    // Set on each call, because the context still holds the source of an earlier event.
    call.ctx->ItemSource = FirebaseManager::NameOf(item_source);
    call.Send(event, kSongFrom);
}

void LogSong(const char* name, const char* event, bool isLocalSong, const std::string& song_id,
             const std::string& song_name, FirebaseManager::SongType song_type, int level,
             FirebaseManager::UnlockType unlock) {
    // The constructor has already filled everything kSong names, so the event can go out at once.
    Call call(name, isLocalSong, song_id, song_name, song_type, level, unlock);
    if (call) call.Send(event, kSong);
}

}  // namespace

void FirebaseManager::LogEvent_SongStart(bool l, const std::string& id, const std::string& n, SongType t,
                                         int level, ItemSource s, UnlockType u) {
    // For example, a listed song with id "abc", level 4, source Songlist and unlock Default sends
    // "song_start" with level "4", item_source "Songlist" and unlock "Default". With the local
    // flag set, the id is replaced and the level is "4a".
    LogFromSource("LogEvent_SongStart", "song_start", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongEnd(bool l, const std::string& id, const std::string& n, SongType t,
                                       int level, UnlockType u) {
    // Carries no score or progress; those go out with "song_result" and "song_fail".
    LogSong("LogEvent_SongEnd", "song_end", l, id, n, t, level, u);
}
void FirebaseManager::LogEvent_SongResult(bool l, const std::string& id, const std::string& n, SongType t,
                                          int level, UnlockType u, int progress, int score, int playtime,
                                          int note_midi, int playtime_midi, int currency,
                                          const std::string& currency_type) {
    Call call("LogEvent_SongResult", l, id, n, t, level, u);
    if (!call) return;
    // Must run before Send: kResult names these fields, and without it the numbers of an earlier
    // song would be sent.
    FillResult(*call.ctx, progress, score, playtime, note_midi, playtime_midi, currency, currency_type);
    call.Send("song_result", kResult);
}
void FirebaseManager::LogEvent_SongFail(bool l, const std::string& id, const std::string& n, SongType t,
                                        int level, UnlockType u, int progress, int score, int playtime,
                                        int note_midi, int playtime_midi, int currency,
                                        const std::string& currency_type, const std::string& challenge,
                                        const std::string& obstacle, ContinueType abletocontinue) {
    Call call("LogEvent_SongFail", l, id, n, t, level, u);
    if (!call) return;
    FillResult(*call.ctx, progress, score, playtime, note_midi, playtime_midi, currency, currency_type);
    // These three belong to the fail event alone; the other events leave them untouched in the
    // context and do not list them.
    call.ctx->Challenge = challenge;
    call.ctx->Obstacle = obstacle;
    // Sent as the text "Yes" or "No", not as a number.
    call.ctx->AbleToContinue = NameOf(abletocontinue);
    call.Send("song_fail", kFail);
}
void FirebaseManager::LogEvent_SongRevive(bool l, const std::string& id, const std::string& n, SongType t,
                                          int level, UnlockType u) {
    LogSong("LogEvent_SongRevive", "song_revive", l, id, n, t, level, u);
}
void FirebaseManager::LogEvent_SongSuggestShow(bool l, const std::string& id, const std::string& n,
                                               SongType t, int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_SongSuggestShow", "song_suggest_show", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongSuggestClick(bool l, const std::string& id, const std::string& n,
                                                SongType t, int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_SongSuggestClick", "song_suggest_click", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongPreview(bool l, const std::string& id, const std::string& n, SongType t,
                                           int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_SongPreview", "song_preview", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongPreviewClick(bool l, const std::string& id, const std::string& n,
                                                SongType t, int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_SongPreviewClick", "song_preview_click", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongImpression(bool l, const std::string& id, const std::string& n, SongType t,
                                              int level, UnlockType u) {
    // Takes no item source, unlike the click event below, so "song_impression" does not report
    // where the song was shown.
    LogSong("LogEvent_SongImpression", "song_impression", l, id, n, t, level, u);
}
void FirebaseManager::LogEvent_SongClick(bool l, const std::string& id, const std::string& n, SongType t,
                                         int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_SongClick", "song_click", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongAP(bool l, const std::string& id, const std::string& n, SongType t,
                                      int level, ItemSource s, UnlockType u, int response_time) {
    Call call("LogEvent_SongAP", l, id, n, t, level, u);
    if (!call) return;
    call.ctx->ItemSource = NameOf(s);
    // Passed on unchanged as a 32-bit integer; no unit is converted here.
    call.ctx->ResponseTime = response_time;
    call.Send("song_ap", kAP);
}
void FirebaseManager::LogEvent_ContinueImpression(bool l, const std::string& id, const std::string& n,
                                                  SongType t, int level, ItemSource s, UnlockType u) {
    LogFromSource("LogEvent_ContinueImpression", "continue_impression", l, id, n, t, level, s, u);
}
void FirebaseManager::LogEvent_SongUnlock(bool l, const std::string& id, const std::string& n, SongType t,
                                          int level, ItemSource s, UnlockType u, int num_accumulate) {
    Call call("LogEvent_SongUnlock", l, id, n, t, level, u);
    if (!call) return;
    call.ctx->ItemSource = NameOf(s);
    // The count is sent as the caller gives it; nothing is added up here.
    call.ctx->NumAccumulate = num_accumulate;
    call.Send("song_unlock", kUnlock);
}

// ---- with a song context ------------------------------------------------------------------------

#define RAVLUNE_SONG(c) (c).isLocalSong, (c).songId, (c).songName, (c).songType, (c).level

// The macro expands to the five leading arguments, which a function could not return as separate
// ones. The unlock type stays outside it because the item source, where there is one, comes
// between level and unlock. The argument count then selects the long overload, so this does not
// call itself.
void FirebaseManager::LogEvent_SongStart(const SongContext& c, ItemSource s) {
    LogEvent_SongStart(RAVLUNE_SONG(c), s, c.unlock);
}
void FirebaseManager::LogEvent_SongEnd(const SongContext& c) { LogEvent_SongEnd(RAVLUNE_SONG(c), c.unlock); }
void FirebaseManager::LogEvent_SongResult(const SongContext& c, int progress, int score, int playtime,
                                          int note_midi, int playtime_midi, int currency,
                                          const std::string& currency_type) {
    // The context supplies the song part, while the figures of the run come from the caller.
    LogEvent_SongResult(RAVLUNE_SONG(c), c.unlock, progress, score, playtime, note_midi, playtime_midi,
                        currency, currency_type);
}
void FirebaseManager::LogEvent_SongFail(const SongContext& c, int progress, int score, int playtime,
                                        int note_midi, int playtime_midi, int currency,
                                        const std::string& currency_type, const std::string& challenge,
                                        const std::string& obstacle, ContinueType abletocontinue) {
    // Passes through the long overload like the rest, so a missing engagement service is handled
    // there and needs no test here.
    LogEvent_SongFail(RAVLUNE_SONG(c), c.unlock, progress, score, playtime, note_midi, playtime_midi,
                      currency, currency_type, challenge, obstacle, abletocontinue);
}
void FirebaseManager::LogEvent_SongRevive(const SongContext& c) {
    LogEvent_SongRevive(RAVLUNE_SONG(c), c.unlock);
}
void FirebaseManager::LogEvent_SongSuggestShow(const SongContext& c, ItemSource s) {
    LogEvent_SongSuggestShow(RAVLUNE_SONG(c), s, c.unlock);
}
void FirebaseManager::LogEvent_SongSuggestClick(const SongContext& c, ItemSource s) {
    LogEvent_SongSuggestClick(RAVLUNE_SONG(c), s, c.unlock);
}
void FirebaseManager::LogEvent_SongPreview(const SongContext& c, ItemSource s) {
    LogEvent_SongPreview(RAVLUNE_SONG(c), s, c.unlock);
}
void FirebaseManager::LogEvent_SongPreviewClick(const SongContext& c, ItemSource s) {
    LogEvent_SongPreviewClick(RAVLUNE_SONG(c), s, c.unlock);
}
void FirebaseManager::LogEvent_SongImpression(const SongContext& c) {
    LogEvent_SongImpression(RAVLUNE_SONG(c), c.unlock);
}
void FirebaseManager::LogEvent_SongClick(const SongContext& c, ItemSource s) {
    LogEvent_SongClick(RAVLUNE_SONG(c), s, c.unlock);
}
// The unlock type goes before the response time, in the order of the long overload.
void FirebaseManager::LogEvent_SongAP(const SongContext& c, ItemSource s, int response_time) {
    LogEvent_SongAP(RAVLUNE_SONG(c), s, c.unlock, response_time);
}
void FirebaseManager::LogEvent_ContinueImpression(const SongContext& c, ItemSource s) {
    LogEvent_ContinueImpression(RAVLUNE_SONG(c), s, c.unlock);
}
// As with LogEvent_SongAP, the extra number comes last, after the unlock type taken from the
// context.
void FirebaseManager::LogEvent_SongUnlock(const SongContext& c, ItemSource s, int num_accumulate) {
    LogEvent_SongUnlock(RAVLUNE_SONG(c), s, c.unlock, num_accumulate);
}

#undef RAVLUNE_SONG

}  // namespace Talmer::Services
