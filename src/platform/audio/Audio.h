#pragma once
// The audio layer: an engine with one mastering voice (the output device) and
// source voices that play queued buffers of samples at their own rate and
// volume. The system's output runs on SDL's audio alone; SDL's "disk" driver
// records what was played to a file. A caller's own output device asks for
// the mix when it likes: the player's tests play it on their own clock.
#include "platform/audio/Engine.h"
#include "platform/audio/MasteringVoice.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/SourceVoice.h"
#include "platform/audio/WaveFormat.h"
