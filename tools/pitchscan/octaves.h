// The pitch scan tool's octave tables (tarnova-pitchscan --octaves): the top
// keys a singer is asked for (E5..C6) and the octave above them.
//
// A tone, a whistle and a voice sung an octave above a top key must read an
// octave above it, where an octave-high answer would otherwise pass; voices
// whose fundamental is weak or missing at the keys themselves must still read
// at the key, not an octave up.
#pragma once

// Prints, per semitone from E6 (1318.5 Hz) to C7 (2093.0 Hz), the median
// reading of a steady sine, a whistle and a voice, with the blocks read an
// octave (or more) low; then, per top key E5..C6, the blocks of voices with
// a weak (-20 dB) or missing first harmonic read an octave (or more) high.
// Returns 0 when no block reads an octave off, 1 otherwise.
int runOctaves();
