#pragma once
// Where the downloadable songs come from and how long a transfer may sit idle. The content base
// address is the stored setting "ContentBaseUrl", or, for one run only, the command line's
// --content-url (not stored, so a development server's address never sticks). The server keeps a
// primary tree "Quenby/" and a mirror "Ravlune/" under that address.
#include <chrono>
#include <string>

namespace download {

inline constexpr const char* kContentBaseUrlKey = "ContentBaseUrl";
// Seconds without data before a transfer is given up (stored setting; default 10).
inline constexpr const char* kDownloadTimeoutKey = "DownloadTimeoutSeconds";
// The probe that picks primary or mirror waits at most this long, or the inactivity time if shorter.
inline constexpr std::chrono::milliseconds kProbeTimeout{3000};

// The base address with a trailing "/", or "" when none is set.
std::string ContentBaseUrl();
// Overrides the stored setting for this run ("" goes back to the setting).
void SetContentBaseUrlForThisRun(const std::string& url);

// The inactivity time-out callers pass to the downloader: the stored setting, else `fallback`;
// kept within 1 s .. 10 min.
int DownloadTimeoutSeconds(int fallback);

}  // namespace download
