// Decibels and the linear gains the unit holds: the one conversion, both ways.
#pragma once

#include <cmath>

namespace dsp {

inline double DbToLinear(double dB) { return std::pow(10.0, dB / 20.0); }

// The level stored for a linear gain of 0, which has no level in dB (20 log10 0 is minus
// infinity): -360 dB, 20 log10 of 1e-18, the floor the equalisers' curves already have. What is
// designed, drawn and sent for such a band follows from this value (1e-18 on the wire).
constexpr float kZeroGainDb = -360.0f;

// Linear to decibels at the caller's precision: float gains received from the unit are converted
// in float, as they always were, so that every stored value stays bit-identical.
inline double LinearToDb(double g) { return 20.0 * std::log10(g); }
inline float LinearToDb(float g) { return 20.0f * std::log10(g); }

// The level of a linear gain of 0 or above received from the unit: 0 (a band it silences) is held
// at kZeroGainDb.
inline float ReceivedGainDb(float linear) { return linear == 0.0f ? kZeroGainDb : LinearToDb(linear); }

// The level of a band gain read from a file: minus infinity, which a program that stores 20 log10 0
// as it comes writes for a band the unit silenced, is held at kZeroGainDb like the unit's 0; any
// other value is returned as it is, for the reader to judge.
inline float FileGainDb(float dB) { return std::isinf(dB) && dB < 0.0f ? kZeroGainDb : dB; }

}  // namespace dsp
