/*
 * Carries configuration values through three maps: a worker thread reads and parses the source
 * into fetched_, Activate copies that into active_ and writes it to disk, and GetValue looks in
 * active_ before defaults_. mutex_ guards the maps, the flags and info_, while reading and parsing
 * a fetched source run outside it so that getters are not held up. worker_ is not under the mutex,
 * so calls to Fetch must not overlap one another or the destructor.
 */
#include "remoteconfig/RemoteConfig.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Resources.h"

namespace sdk::remoteconfig {

namespace {

using Json = nlohmann::json;

bool IsHttpAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

struct Body {
    std::string text;
    std::uint64_t limit = 0;
    bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the text never grows past the limit: with a limit of 100 and 90
    // bytes held, a piece of 11 is refused whole.
    if (body->text.size() + n > body->limit) {
        body->tooLarge = true;
        return 0;  // stops the transfer
    }
    body->text.append(data, n);
    return n;
}

// One GET on the calling thread: http(s) only, also on redirects, certificates checked.
bool HttpGet(const std::string& url, std::uint64_t limit, long timeoutSeconds, std::string& text,
             std::string& error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "could not start an HTTP transfer";
        return false;
    }
    Body body;
    body.limit = limit;
    // Starts empty, so the failure path below can tell whether libcurl left details here or needs
    // the general text for the code.
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which do not mix with running on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Collect's refusal also makes the transfer fail with a write error, so the size is tested
    // before rc to report the real cause.
    if (body.tooLarge) {
        error = url + ": the answer is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    if (rc != CURLE_OK) {
        error = url + ": " + (curlError[0] ? curlError : curl_easy_strerror(rc));
        return false;
    }
    if (status != 200) {
        error = url + ": HTTP status " + std::to_string(status);
        return false;
    }
    text = std::move(body.text);
    return true;
}

// A string is taken as it is, since dump would put quotes round it. Other values become their JSON
// text, so 42 gives "42" and true gives "true", which ConfigValue can read.
std::string TextOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);  // numbers, true/false, nested
}

}  // namespace

// No lock is needed for loading, as no other thread can know the object yet.
RemoteConfig::RemoteConfig(RemoteConfigOptions options) : options_(std::move(options)) { LoadActive(); }

RemoteConfig::~RemoteConfig() {
    // The worker uses the members, so it has to end before they are destroyed; destroying a
    // joinable std::thread would also end the program.
    if (worker_.joinable()) worker_.join();
}

bool RemoteConfig::ParseDocument(const std::string& text, std::map<std::string, std::string>& out,
                                 std::string* error) {
    // The last argument turns exceptions off: a syntax error gives a discarded value, refused
    // below along with arrays and bare values.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "not a JSON object of keys and values";
        return false;
    }
    // Reached only for a good document, so a failed parse leaves the caller's map as it was. Null
    // entries are dropped: {"a": 1, "b": null} yields only "a", and "b" can still come from the
    // defaults.
    out.clear();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!it.value().is_null()) out[it.key()] = TextOf(it.value());
    return true;
}

void RemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults) {
    std::lock_guard lock(mutex_);
    defaults_ = defaults;
}

bool RemoteConfig::SetDefaultsFromFile(const std::string& path, std::string* error) {
    std::string why;
    auto text = engine::ReadRegularFile(path, options_.maxBytes, &why);
    std::map<std::string, std::string> values;
    if (!text || !ParseDocument(*text, values, &why)) {
        if (error) *error = text ? path + ": " + why : why;
        return false;
    }
    SetDefaults(values);
    return true;
}

void RemoteConfig::SetDeveloperMode(bool on) {
    std::lock_guard lock(mutex_);
    developerMode_ = on;
}

bool RemoteConfig::ReadSource(std::string& text, std::string& error) const {
    if (options_.source.empty()) {
        error = "no source to fetch from is configured";
        return false;
    }
    if (IsHttpAddress(options_.source))
        return HttpGet(options_.source, options_.maxBytes, options_.timeoutSeconds, text, error);
    auto read = engine::ReadRegularFile(options_.source, options_.maxBytes, &error);
    if (!read) return false;
    text = std::move(*read);
    return true;
}

void RemoteConfig::Fetch(double cacheExpirationHours, FetchDone done) {
    // A finished worker stays joinable too, and assigning over it would end the program. As `done`
    // runs on this thread, it must not call Fetch itself.
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(mutex_);
        const auto age = std::chrono::system_clock::now() - info_.fetchTime;
        // With an expiry of 12 hours, values fetched 3 hours ago are fresh. After a failed fetch,
        // or before the first one since the start, the source is read whatever the expiry.
        const bool fresh = hasFetched_ && info_.lastFetchStatus == LastFetchStatus::Success &&
                           !developerMode_ &&
                           age < std::chrono::duration<double, std::ratio<3600>>(cacheExpirationHours);
        info_.lastFetchStatus = LastFetchStatus::Pending;
        if (fresh) {
            info_.lastFetchStatus = LastFetchStatus::Success;
            // Even with nothing to read, `done` runs on a worker and after Fetch has let go of the
            // mutex or while it is about to, so callers meet one behaviour.
            worker_ = std::thread([done = std::move(done)] {
                if (done) done(TaskStatus::Completed);
            });
            return;
        }
    }
    worker_ = std::thread([this, done = std::move(done)] {
        std::string text, error;
        std::map<std::string, std::string> values;
        const bool ok = ReadSource(text, error) && ParseDocument(text, values, &error);
        {
            std::lock_guard lock(mutex_);
            if (ok) {
                fetched_ = std::move(values);
                hasFetched_ = true;
                info_.fetchTime = std::chrono::system_clock::now();
                info_.lastFetchStatus = LastFetchStatus::Success;
                info_.lastError.clear();
            } else {
                // fetched_ and fetchTime stay untouched, so values from an earlier successful
                // fetch can still be activated.
                info_.lastFetchStatus = LastFetchStatus::Failure;
                info_.lastFetchFailureReason = FetchFailureReason::Error;
                info_.lastError = error;
            }
        }
        // Called after the lock is released, so `done` may call Activate or the getters without
        // deadlock.
        if (done) done(ok ? TaskStatus::Completed : TaskStatus::Faulted);
    });
}

bool RemoteConfig::Activate() {
    std::lock_guard lock(mutex_);
    // A second Activate without a different fetch ends here and does not write the file again.
    if (!hasFetched_ || fetched_ == active_) return false;
    active_ = fetched_;
    KeepActive();
    return true;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
    return {};
}

std::vector<std::string> RemoteConfig::GetKeys() const {
    std::lock_guard lock(mutex_);
    // The map merges keys found in both sources and gives the sorted order.
    std::map<std::string, bool> keys;
    for (auto& [k, v] : defaults_) keys[k] = true;
    for (auto& [k, v] : active_) keys[k] = true;
    std::vector<std::string> out;
    for (auto& [k, v] : keys) out.push_back(k);
    return out;
}

ConfigInfo RemoteConfig::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

// Reads active_ without locking, so the caller must hold mutex_, as Activate does.
void RemoteConfig::KeepActive() {
    if (options_.dataFolder.empty()) return;
    Json doc = Json::object();
    // Values are written as JSON strings, which ParseDocument gives back unchanged at the next
    // start.
    for (auto& [k, v] : active_) doc[k] = v;
    engine::WriteFileAtomically(options_.dataFolder + "/" + kActiveFileName,
                                doc.dump(2, ' ', false, Json::error_handler_t::replace), nullptr, false);
}

void RemoteConfig::LoadActive() {
    if (options_.dataFolder.empty()) return;
    auto text = engine::ReadRegularFile(options_.dataFolder + "/" + kActiveFileName, options_.maxBytes);
    std::map<std::string, std::string> values;
    // With no readable file, as at a first start, active_ stays empty and GetValue falls to the
    // defaults.
    if (text && ParseDocument(*text, values, nullptr)) active_ = std::move(values);
}

}  // namespace sdk::remoteconfig
