#pragma once
// The engine context: every piece of the engine's state lives in this one object, so that it is
// made in one place and ended in one place (Context::Reset, which Engine::Shutdown calls), in a
// defined order. The public static API (World, SceneManager, Input, Time, ...) reads and writes
// the context behind the scenes; nothing of the engine keeps state of its own elsewhere.
//
// Order. The log is made first and lives as long as the process (the program configures its
// sinks, and lines may come from other threads at any time). Then the core's own state, in this
// order: platform, resources, stored settings, the object store, scenes, routines. Modules above
// the core (input, loop, physics, graphics) keep their state as parts, made on first use. A reset
// resets the world first (objects get OnDisable/OnDestroy while everything else still exists),
// then ends the modules' parts, newest first, then the core's state in reverse order, and starts
// again from a clean engine.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct CoreState;
struct LogState;
}  // namespace detail

class Context {
public:
    // The one context of the process, made on first use. It is never destroyed: its Reset is the
    // end of an engine run, so nothing depends on the order of static destructors at exit.
    static Context& Get() {
        static Context* const context = new Context();  // deliberately never destroyed
        return *context;
    }

    // Ends all engine state and starts a clean engine, as described above.
    static void Reset();

    // The state a module keeps in the context, made (default-constructed) on first use.
    template <class T>
    static T& Part() {
        static const std::size_t slot = NewSlot();  // a number for T, the same in every run
        Context& c = Get();
        if (slot < c.parts_.size() && c.parts_[slot]) return *static_cast<T*>(c.parts_[slot]);
        T* made = new T();
        c.Adopt(slot, made, [](void* p) { delete static_cast<T*>(p); });
        return *made;
    }

    detail::CoreState& Core() { return *core_; }
    detail::LogState& Log() { return *log_; }

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

private:
    Context();
    ~Context();  // never runs: declared for the parts' owners
    static std::size_t NewSlot();
    void Adopt(std::size_t slot, void* part, void (*destroy)(void*));
    void EndParts();

    std::unique_ptr<detail::LogState> log_;
    std::unique_ptr<detail::CoreState> core_;
    std::vector<void*> parts_;  // by slot
    struct Made {
        std::size_t slot;
        void (*destroy)(void*);
    };
    std::vector<Made> madeOrder_;
};

}  // namespace engine
