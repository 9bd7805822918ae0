/*
 * Runs each decode on its own thread and brings the result back by polling. Import starts a Job,
 * the worker fills it and sets `finished`, and a later Update joins the thread, keeps the clip and
 * calls the handler. job_ is the current import; a replaced one waits in abandoned_ until its
 * thread has ended. Only the Job's contents are shared with the worker, so the other members have
 * no lock.
 */
#include "audioimport/AudioImporter.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/audio/Mp3Decoder.h"

namespace sdk::audioimport {

// One decode: the worker fills it, the main thread reads it once `finished` is set.
struct AudioImporter::Job {
    // The worker sets this last, with release order; a reader that sees true with acquire order
    // also sees the finished clip and error.
    std::atomic<bool> finished{false};
    std::mutex mutex;
    engine::audio::ClipPtr clip;
    std::string error;
    std::thread worker;

    // Can be called again on the same job: after a failed decode each Update comes back here, and
    // a joined thread is no longer joinable.
    void Join() {
        if (worker.joinable()) worker.join();
    }
};

AudioImporter::AudioImporter(engine::audio::SampleFormat format) : format_(format) {}

AudioImporter::~AudioImporter() {
    if (job_) job_->Join();
    for (auto& j : abandoned_) j->Join();
}

void AudioImporter::OnLoaded(LoadedHandler handler) { onLoaded_ = std::move(handler); }

void AudioImporter::Import(const std::string& path) {
    ReapFinishedWorkers();
    // The old worker still writes through a raw pointer to its Job, so the Job must outlive it.
    // Destroying a Job whose thread is still joinable would also terminate the program.
    if (job_) abandoned_.push_back(std::move(job_));
    path_ = path;
    done_ = false;
    clip_.reset();
    job_ = std::make_shared<Job>();
    Job* job = job_.get();
    job->worker = std::thread([job, path, format = format_] {
        // The decoder names the clip after the file without folder and extension (ClipNameForPath).
        engine::audio::DecodeResult r = engine::audio::DecodeMp3File(path, format);
        {
            std::lock_guard lock(job->mutex);
            job->clip = std::move(r.clip);
            job->error =
                r.error.empty() && !job->clip ? "The file could not be decoded." : std::move(r.error);
        }
        job->finished.store(true, std::memory_order_release);
    });
}

void AudioImporter::Update() {
    ReapFinishedWorkers();
    if (!job_ || done_ || !job_->finished.load(std::memory_order_acquire)) return;
    job_->Join();
    engine::audio::ClipPtr clip;
    {
        std::lock_guard lock(job_->mutex);
        clip = job_->clip;
    }
    if (!clip) return;  // failed: Error() says why
    clip_ = clip;
    // Set before the handler runs, so the handler already finds IsDone() true and Clip() filled.
    done_ = true;
    if (onLoaded_) onLoaded_(clip);
}

bool AudioImporter::IsDone() const { return done_; }

bool AudioImporter::IsBusy() const { return job_ && !job_->finished.load(std::memory_order_acquire); }

std::string AudioImporter::Error() const {
    if (!job_ || !job_->finished.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(job_->mutex);
    return job_->error;
}

engine::audio::ClipPtr AudioImporter::Clip() const { return clip_; }

void AudioImporter::ReapFinishedWorkers() {
    std::erase_if(abandoned_, [](const std::shared_ptr<Job>& j) {
        if (!j->finished.load(std::memory_order_acquire)) return false;
        j->Join();
        return true;
    });
}

}  // namespace sdk::audioimport
