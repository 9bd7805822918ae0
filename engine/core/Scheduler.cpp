// The routine scheduler: which routine resumes when, and stopping routines with their owner.
#include <algorithm>
#include <memory>
#include <vector>

#include "CoreState.h"
#include "Store.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

using Entry = detail::RoutineEntry;
using Scheduler = detail::RoutineState;

Scheduler& Sch() { return detail::Core().routines; }

// Finished entries stay listed until Compact, so they are skipped here; null means the id was
// never issued or its routine has ended.
Entry* FindEntry(RoutineId id) {
    for (auto& e : Sch().entries)
        if (e->id == id && !e->finished) return e.get();
    return nullptr;
}

void Finish(Entry* e);

// Resumes one routine; returns when it waits again or has ended.
void Resume(Entry* e) {
    if (e->killed || e->finished) return;
    Scheduler& s = Sch();
    // Calls nest: a running routine can start another, or end and let its parent go on, so the
    // previous current is put back afterwards.
    Entry* prev = s.current;
    s.current = e;
    e->running = true;
    // The old wait is cleared first; the next co_await fills it in again during the resume.
    e->h.promise().wait = {};
    e->h.resume();
    e->running = false;
    s.current = prev;
    if (e->h.promise().error) {
        try {
            std::rethrow_exception(e->h.promise().error);
        } catch (const std::exception& ex) {
            log::Error(std::string("Routine stopped by an exception: ") + ex.what());
        } catch (...) {
            log::Error("Routine stopped by an unknown exception");
        }
        e->killed = true;
    }
    // A stop requested while the routine was running takes effect here, once it has suspended.
    if (e->killed || e->h.done()) Finish(e);
}

void Finish(Entry* e) {
    if (e->finished) return;
    // Set before the frame is destroyed: destructors of the routine's locals may call back into
    // the scheduler, and must find this entry already ended.
    e->finished = true;
    if (e->h) {
        e->h.destroy();
        e->h = {};
    }
    // Parents waiting on this routine go on at once.
    RoutineId id = e->id;
    // Collected before resuming, because a resumed parent can start routines and grow the entry
    // list. The parent goes on whether the child completed, threw or was stopped.
    std::vector<Entry*> waiting;
    for (auto& other : Sch().entries)
        if (!other->finished && !other->running && other->h &&
            other->h.promise().wait.kind == WaitKind::Routine && other->h.promise().wait.child == id)
            waiting.push_back(other.get());
    for (Entry* w : waiting) Resume(w);
}

void Compact() {
    auto& v = Sch().entries;
    if (Sch().current) return;  // never while a routine runs: callers hold entry pointers
    std::erase_if(v, [](const std::unique_ptr<Entry>& e) { return e->finished; });
}

// Entries are fetched by index each time, since a resumed routine can add entries and reallocate
// the vector. The count is fixed at the start: with 3 entries, a fourth started during the pass is
// left for a later one, having already run to its first wait in StartEntry.
template <class Ready>
void ResumeWhere(Ready ready) {
    auto& v = Sch().entries;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n && i < v.size(); ++i) {
        Entry* e = v[i].get();
        if (e->finished || e->killed || e->running || !e->h) continue;
        if (ready(e->h.promise().wait)) Resume(e);
    }
    Compact();
}

// Runs the routine at once up to its first wait, so it may already have ended when the id is
// returned.
RoutineId StartEntry(Handle owner, Routine::CoHandle h) {
    Scheduler& s = Sch();
    auto e = std::make_unique<Entry>();
    e->id = s.nextId++;
    e->owner = owner;
    e->h = h;
    // Needed before the first resume: a nested co_await finds its own entry through this id.
    h.promise().id = e->id;
    Entry* raw = e.get();
    s.entries.push_back(std::move(e));
    Resume(raw);
    return raw->id;
}

}  // namespace

// Awaiting a routine starts it as an entry of its own with the parent's owner, so stopping that
// component's routines stops both. Returning false lets the parent carry on without suspending.
bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    CoHandle child = Release();
    if (!child) return false;
    Entry* self = FindEntry(parent.promise().id);
    Handle owner = self ? self->owner : engine::Handle{};
    RoutineId id = StartEntry(owner, child);
    Entry* ce = FindEntry(id);
    if (!ce) return false;  // it ended at once: go on without suspending
    // Recorded only after the child has run: a child that ends at once finds no waiting parent in
    // Finish, and the parent simply continues.
    parent.promise().wait = {};
    parent.promise().wait.kind = WaitKind::Routine;
    parent.promise().wait.child = id;
    return true;
}

namespace detail {

// Turns a duration into a deadline: WaitForSeconds(2) awaited at game time 10 gives until = 12.
// The frame and step stamps keep a wait from being met in the frame or step that set it.
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitState w = std::move(state);
    w.setAtFrame = Time::FrameCount();
    w.setAtStep = Time::FixedStepCount();
    if (w.kind == WaitKind::Seconds) w.until += Time::TimeSinceStart();
    if (w.kind == WaitKind::RealSeconds) w.until += Time::RealtimeSinceStartup();
    h.promise().wait = std::move(w);
}

void StopRoutinesOf(Handle component) {
    for (auto& e : Sch().entries) {
        if (e->finished || !(e->owner == component)) continue;
        e->killed = true;
        // A coroutine cannot be destroyed while it is executing, so a running one is only marked,
        // and Resume finishes it when it suspends.
        if (!e->running) Finish(e.get());
    }
    Compact();
}

// A wait set during step 7 has setAtStep 7 and is due from step 8 on.
void ResumeFixedStep() {
    std::int64_t step = Time::FixedStepCount();
    ResumeWhere([step](const WaitState& w) { return w.kind == WaitKind::FixedStep && w.setAtStep < step; });
}

void ResumeFrame() {
    std::int64_t frame = Time::FrameCount();
    double now = Time::TimeSinceStart(), real = Time::RealtimeSinceStartup();
    ResumeWhere([=](const WaitState& w) {
        // Every wait handled here lasts at least until the next frame, even zero seconds or a
        // condition that already holds.
        if (w.setAtFrame >= frame) return false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                return true;
            case WaitKind::Seconds:
                // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than
                // 1.0, yet still meet a deadline of 1.0.
                return now + 1e-9 >= w.until;
            case WaitKind::RealSeconds:
                return real + 1e-9 >= w.until;
            case WaitKind::Condition:
                // An empty condition is never met, so such a routine waits until it is stopped.
                return w.condition && w.condition();
            // The other kinds are resumed by ResumeFixedStep, ResumeEndOfFrame and, for a child
            // routine, Finish.
            default:
                return false;
        }
    });
}

void ResumeEndOfFrame() {
    ResumeWhere([](const WaitState& w) { return w.kind == WaitKind::EndOfFrame; });
}

// Destroys the frames directly instead of through Finish, so no waiting parent is resumed during
// the reset. nextId is left as it is.
void ResetRoutines() {
    Scheduler& s = Sch();
    for (auto& e : s.entries)
        if (e->h) {
            e->h.destroy();
            e->h = {};
        }
    s.entries.clear();
    s.current = nullptr;
}

std::size_t RoutineCount() {
    std::size_t n = 0;
    for (auto& e : Sch().entries)
        if (!e->finished) ++n;
    return n;
}

WaitAwaiter MakeWait(WaitKind k, double v = 0, std::function<bool()> cond = {}) {
    WaitAwaiter a;
    a.state.kind = k;
    a.state.until = v;
    a.state.condition = std::move(cond);
    return a;
}

}  // namespace detail

detail::WaitAwaiter WaitForSeconds(float seconds) { return detail::MakeWait(WaitKind::Seconds, seconds); }
detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return detail::MakeWait(WaitKind::RealSeconds, seconds);
}
detail::WaitAwaiter NextFrame() { return detail::MakeWait(WaitKind::NextFrame); }
detail::WaitAwaiter WaitForFixedUpdate() { return detail::MakeWait(WaitKind::FixedStep); }
detail::WaitAwaiter WaitForEndOfFrame() { return detail::MakeWait(WaitKind::EndOfFrame); }
detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return detail::MakeWait(WaitKind::Condition, 0, std::move(condition));
}
detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return detail::MakeWait(WaitKind::Condition, 0, [c = std::move(condition)] { return !c(); });
}

// Returns 0 when nothing was started. A nonzero id may belong to a routine that has already ended,
// which StopCoroutine then ignores.
RoutineId Component::StartCoroutine(Routine routine) {
    if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) {
        log::Warning("Coroutine couldn't be started because the game object '" +
                     (owner_ ? owner_->name : std::string("?")) + "' is inactive!");
        return 0;
    }
    // From here the scheduler owns the frame; Finish or ResetRoutines destroys it.
    Routine::CoHandle h = routine.Release();
    if (!h) return 0;
    RoutineId id = StartEntry(handle_, h);
    Compact();
    return id;
}

// Ids of routines owned by another component are ignored. A routine that stops itself still runs
// on to its next suspension or its end.
void Component::StopCoroutine(RoutineId id) {
    if (Entry* e = FindEntry(id); e && e->owner == handle_) {
        e->killed = true;
        if (!e->running) Finish(e);
        Compact();
    }
}

void Component::StopAllCoroutines() { detail::StopRoutinesOf(handle_); }

}  // namespace engine
