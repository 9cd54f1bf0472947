#pragma once
// The game's sounds as authored: content/game/sounds/<group>.json, one
// synthesis recipe per clip (content/game/README.md), and their synthesis
// into 16-bit mono samples. Noise comes from a generator seeded by the clip's
// name, so the same recipe always gives the same samples.

#include <cstdint>
#include <string>
#include <vector>

enum class SoundKind
{
    kTone,  // a steady wave at `frequency`
    kChirp, // a sine sliding from `frequency` to `to`
    kNoise, // white noise
    kClick, // a sine at `frequency` dying away over the clip
};

enum class Waveform
{
    kSine,
    kSquare,
    kTriangle,
    kSaw,
};

struct SoundRecipe
{
    std::string name;
    std::string source; // the file, as named in messages
    SoundKind kind = SoundKind::kTone;
    Waveform wave = Waveform::kSine;
    int rate = 22050;       // [Units: Hz]
    double length = 0;      // [Units: s]
    double frequency = 0;   // [Units: Hz] tones, chirps (start) and clicks
    double to = 0;          // [Units: Hz] a chirp's end
    double attack = 0;      // [Units: s] linear rise at the start
    double release = 0;     // [Units: s] linear fall at the end
    double loudness = 0.5;  // peak amplitude, 0 to 1 of full scale
    bool loop = false;      // the clip loops as a whole
};

// Reads every clip of one group file. False, with one line in *error naming
// the file and the clip, for bad JSON, an unknown key or a bad value.
bool ReadSoundRecipes(const std::string& path, const std::string& source, std::vector<SoundRecipe>* recipes,
                      std::string* error);

std::vector<int16_t> SynthesizeSound(const SoundRecipe& recipe);

// <path>: 16-bit mono WAV at the recipe's rate, with a whole-clip forward
// loop in its sampler chunk when the recipe loops.
bool WriteSoundWav(const SoundRecipe& recipe, const std::vector<int16_t>& samples, const std::string& path,
                   std::string* error);
