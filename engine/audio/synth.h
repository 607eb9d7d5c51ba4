#pragma once
// The built-in sounds and music, synthesized from oscillators and envelopes (private to the
// mixer).

#include <string_view>
#include <vector>

namespace engine::synth {

/// The built-in sound `name` as mono samples at `sampleRate` Hz, peaking at about 0.6 and
/// ending on silence; empty for a name that is not built in.
std::vector<float> BuiltIn(std::string_view name, int sampleRate);

}  // namespace engine::synth
