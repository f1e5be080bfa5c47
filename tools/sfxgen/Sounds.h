// The game's sounds, each rendered into a Signal ready for encoding.
#pragma once

#include "Synth.h"

#include <string>

// Renders the sound of that name ("bang", "music-menu", ...). Returns
// false for an unknown name. `stereo` tells whether both channels are used.
bool renderSound(const std::string &name, synth::Signal *out, bool *stereo);

// Music loops: exact loop lengths in samples at 22050 Hz.
synth::Signal renderMenuMusic();
synth::Signal renderGameMusic();
