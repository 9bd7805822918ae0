#pragma once
// Everything of the audio module: clips, decoding and its limits, WAV files and the mixer.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DecodeLimits.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"
