/*
 * Works out the content server's base address, the two trees beneath it and the download time-out.
 * The address is built anew on each call, so an override set during the run applies from the next
 * call on.
 */
#include "songs/download/ContentSettings.h"

#include <algorithm>

#include "engine/core/Settings.h"
#include "songs/SystemPath.h"

namespace download {
namespace {
std::string& RunOverride() {
    static std::string url;
    return url;
}
// Empty stays empty, because the callers take an empty string to mean that no address is set.
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}
}  // namespace

std::string ContentBaseUrl() {
    if (!RunOverride().empty()) return WithSlash(RunOverride());
    return WithSlash(engine::Settings::GetString(kContentBaseUrlKey, ""));
}

// An empty url removes the override, and the stored setting applies again.
void SetContentBaseUrlForThisRun(const std::string& url) { RunOverride() = url; }

int DownloadTimeoutSeconds(int fallback) {
    // The fallback is clamped as well: 0 becomes 1 and 900 becomes 600.
    return std::clamp(engine::Settings::GetInt(kDownloadTimeoutKey, fallback), 1, 600);
}

}  // namespace download

std::string SystemPath::ServerResources() {
    const std::string base = download::ContentBaseUrl();
    return base.empty() ? std::string() : base + "Quenby/";
}

std::string SystemPath::ServerResourcesMirror() {
    const std::string base = download::ContentBaseUrl();
    return base.empty() ? std::string() : base + "Ravlune/";
}
