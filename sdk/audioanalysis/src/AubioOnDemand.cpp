// aubio is loaded when one of its onset methods is first used, not when the program starts: through
// its file reading it brings in over a hundred libraries (audio and video codecs, network and
// crypto), whose loading took a short run of `ravlune analyze` some 20 ms, while our own detector
// needs none of it. These are the functions of aubio the detector calls, each passed on to the
// library. Should it not load, new_aubio_onset and new_fvec give null and the detector says so.
#include <aubio/aubio.h>
#include <dlfcn.h>

namespace {

void* Library() {
    static void* const handle = dlopen(RAVLUNE_AUBIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename F>
F* Resolve(const char* name) {
    void* const library = Library();
    return library ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
}

// aubio's own result for a setting it refuses.
constexpr uint_t kFail = 1;

}  // namespace

#define RAVLUNE_AUBIO_FUNCTION(name) static auto* const real = Resolve<decltype(name)>(#name)

extern "C" {

aubio_onset_t* new_aubio_onset(const char_t* method, uint_t buf_size, uint_t hop_size, uint_t samplerate) {
    RAVLUNE_AUBIO_FUNCTION(new_aubio_onset);
    return real ? real(method, buf_size, hop_size, samplerate) : nullptr;
}

void del_aubio_onset(aubio_onset_t* o) {
    RAVLUNE_AUBIO_FUNCTION(del_aubio_onset);
    if (real) real(o);
}

void aubio_onset_do(aubio_onset_t* o, const fvec_t* input, fvec_t* onset) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_do);
    if (real) real(o, input, onset);
}

smpl_t aubio_onset_get_last_s(const aubio_onset_t* o) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_get_last_s);
    return real ? real(o) : 0;
}

smpl_t aubio_onset_get_descriptor(const aubio_onset_t* o) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_get_descriptor);
    return real ? real(o) : 0;
}

uint_t aubio_onset_set_threshold(aubio_onset_t* o, smpl_t threshold) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_set_threshold);
    return real ? real(o, threshold) : kFail;
}

uint_t aubio_onset_set_silence(aubio_onset_t* o, smpl_t silence) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_set_silence);
    return real ? real(o, silence) : kFail;
}

uint_t aubio_onset_set_minioi_s(aubio_onset_t* o, smpl_t minioi) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_set_minioi_s);
    return real ? real(o, minioi) : kFail;
}

uint_t aubio_onset_set_awhitening(aubio_onset_t* o, uint_t enable) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_set_awhitening);
    return real ? real(o, enable) : kFail;
}

uint_t aubio_onset_set_compression(aubio_onset_t* o, smpl_t lambda) {
    RAVLUNE_AUBIO_FUNCTION(aubio_onset_set_compression);
    return real ? real(o, lambda) : kFail;
}

fvec_t* new_fvec(uint_t length) {
    RAVLUNE_AUBIO_FUNCTION(new_fvec);
    return real ? real(length) : nullptr;
}

void del_fvec(fvec_t* s) {
    RAVLUNE_AUBIO_FUNCTION(del_fvec);
    if (real) real(s);
}

}  // extern "C"
