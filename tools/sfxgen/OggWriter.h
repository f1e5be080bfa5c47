// Encoding a Signal as Ogg Vorbis in memory.
#pragma once

#include "Synth.h"

#include <cstdint>
#include <vector>

// Encodes the left channel (mono) or both channels (stereo) with VBR
// quality `quality` (-0.1..1). The stream serial number is fixed, so the
// same input gives the same bytes. False when the encoder refuses.
bool encodeOgg(const synth::Signal &s, bool stereo, float quality, std::vector<uint8_t> *out);

// Decodes an Ogg Vorbis stream from memory and returns its largest absolute
// sample (1.0 = full scale), or -1 when it does not decode. Lossy coding
// can push peaks above those of the input, so the encoder's caller checks
// the decoded result.
float decodedPeak(const std::vector<uint8_t> &ogg);
