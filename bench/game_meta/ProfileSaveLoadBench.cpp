// Save and load of a large profile: 500 unlocked songs, 500 star entries, 100 imported songs.
// The in-memory pair is what a save or load costs besides the disk; the disk pair (with the
// flush and renames) is for reference.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"

namespace {

// Times a profile's save and load, first in memory and then through a folder on disk. Fill gives
// all four benchmarks the same content, and Context supplies the surroundings a Profile needs. The
// in-memory pair goes through Encode, EncodeProfileStorage and DecodeProfileStorage, while the
// disk pair calls Save and Load in a scratch folder that is removed after the loop.
void Fill(Profile& p) {
    for (int i = 0; i < 500; ++i) {
        std::string id = "sg" + std::to_string(1000 + i) + "-generated-song";
        p.UnlockedSongIDs.push_back(id);
        // Star counts cycle through 0 to 3: i = 7 gives "sg1007-generated-song" 3 stars.
        p.Stars[id] = i % 4;
        if (i % 5 == 0) p.FavoriteSongIDs.push_back(id);
    }
    for (int i = 0; i < 100; ++i) {
        std::string path =
            "/home/player/Music/Imported Album " + std::to_string(i) + "/Track " + std::to_string(i) + ".mp3";
        p.LocalSongPaths.push_back(path);
        // Paths share the Stars map with the song ids, so Fill sets 600 keys in it.
        p.Stars[path] = 2;
        p.HighScore[path] = 1000 * i;
    }
    p.ShopStorage.CurrentSkin = "sk01-shiningdot";
    p.ShopStorage.CurrentTheme = "tm01-midnightmountains";
    p.ShopStorage.UnlockedSkinIDs = {"sk01-shiningdot", "tm01-midnightmountains"};
    p.Gem = 123456;
    p.UserProgression = 480;
}

ProfileContext Context(const std::filesystem::path& folder) {
    ProfileContext c;
    c.dataFolder = folder;
    // The imported paths are made up, so this answers yes for them instead of asking the disk.
    c.fileExists = [](const std::string&) { return true; };
    c.log = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    return c;
}

std::filesystem::path ScratchFolder() {
    // mkdtemp creates the folder and writes its unique name over the six X's, which is why it
    // needs a string it can modify.
    std::string pattern = (std::filesystem::temp_directory_path() / "ravlune-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    return pattern;
}

void BM_SaveInMemory(benchmark::State& state) {
    Profile p(Context({}));
    Fill(p);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out = EncodeProfileStorage(p.Encode());
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveInMemory)->Unit(benchmark::kMicrosecond);

void BM_LoadInMemory(benchmark::State& state) {
    Profile p(Context({}));
    Fill(p);
    // Encoded once before the loop, so only decoding is timed.
    const std::vector<std::uint8_t> bytes = EncodeProfileStorage(p.Encode());
    for (auto _ : state) {
        ProfileStorage s = DecodeProfileStorage(bytes);
        benchmark::DoNotOptimize(s.Stars.size());
    }
}
BENCHMARK(BM_LoadInMemory)->Unit(benchmark::kMicrosecond);

void BM_SaveToDisk(benchmark::State& state) {
    auto folder = ScratchFolder();
    Profile p(Context(folder));
    Fill(p);
    // Every iteration saves into the same folder, so all but the first find an earlier save there.
    for (auto _ : state) p.Save();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDisk(benchmark::State& state) {
    auto folder = ScratchFolder();
    {
        // The inner block ends this profile's life before loading starts, leaving the saved files
        // as the only source.
        Profile p(Context(folder));
        Fill(p);
        p.Save();
    }
    for (auto _ : state) {
        // Leaves the construction of the profile out of the time. Its destruction at the end of
        // the iteration still counts.
        state.PauseTiming();
        Profile p(Context(folder));
        state.ResumeTiming();
        p.Load();  // includes the repair save of the imported-song check
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
