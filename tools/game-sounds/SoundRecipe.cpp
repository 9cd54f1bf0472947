/*
 * Turns clip recipes in JSON into checked SoundRecipe values, synthesizes them into 16-bit samples
 * and writes those as WAV through libsndfile. The three public functions are meant to run in that
 * order for a clip. SynthesizeSound makes no checks of its own and relies on the ranges ReadRecipe
 * enforces, such as a length above zero. It keeps no state between calls, and its noise depends on
 * the clip's name alone.
 */
#include "SoundRecipe.h"

#include "tools/recipe-json/RecipeJson.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace
{
using Json = nlohmann::json;

const double kPi = 3.14159265358979323846;
// In seconds. At the highest rate, 44100, this allows 2,646,000 samples for a clip.
const double kLongestSound = 60.0;

bool Fail(std::string* error, const std::string& text)
{
    *error = text;
    return false;
}

// A number from the recipe within [low, high]; absent keeps *value.
bool ReadNumber(const Json& clip, const char* key, double low, double high, double* value, bool required,
                const std::string& where, std::string* error)
{
    // An absent optional key succeeds without reaching Fail; an absent required one goes through
    // it and yields false.
    if (!clip.contains(key))
        return !required || Fail(error, where + ": needs \"" + key + "\"");
    const Json& number = clip[key];
    // The type test stands first because get<double> throws on a value that is not a number. Both
    // bounds are allowed, and *value changes only on success.
    if (!number.is_number() || !std::isfinite(number.get<double>()) || number.get<double>() < low ||
        number.get<double>() > high)
    {
        // A stream prints the bounds briefly, 5512.5 where std::to_string would give 5512.500000.
        std::ostringstream range;
        range << where << ": \"" << key << "\" must be a number from " << low << " to " << high;
        return Fail(error, range.str());
    }
    *value = number.get<double>();
    return true;
}

// The order of the checks matters: the kind decides which keys are allowed, the rate limits the
// frequencies and the length limits the envelope, so each is read before what depends on it.
bool ReadRecipe(const Json& clip, size_t index, const std::string& source, SoundRecipe* recipe, std::string* error)
{
    std::string where = source + ": clip " + std::to_string(index);
    if (!clip.is_object() || !clip.contains("name") || !clip["name"].is_string() ||
        !IsPlainRecipeName(clip["name"].get<std::string>()))
        return Fail(error, where + " needs a \"name\" of letters, digits, '_' and '-'");
    recipe->name = clip["name"].get<std::string>();
    recipe->source = source;
    where = source + ": clip \"" + recipe->name + "\"";
    const std::string unknown = UnknownRecipeKey(clip, {"name", "kind", "wave", "rate", "length", "frequency", "to",
                                                  "envelope", "loudness", "loop"});
    if (!unknown.empty())
        return Fail(error, where + ": unknown key \"" + unknown + "\"");

    static const std::map<std::string, SoundKind> kinds = {
        {"tone", SoundKind::kTone}, {"chirp", SoundKind::kChirp}, {"noise", SoundKind::kNoise}, {"click", SoundKind::kClick}};
    const std::string kind = clip.contains("kind") && clip["kind"].is_string() ? clip["kind"].get<std::string>() : "";
    if (kinds.count(kind) == 0)
        return Fail(error, where + ": \"kind\" must be \"tone\", \"chirp\", \"noise\" or \"click\"");
    recipe->kind = kinds.at(kind);
    if (clip.contains("wave"))
    {
        static const std::map<std::string, Waveform> waves = {
            {"sine", Waveform::kSine}, {"square", Waveform::kSquare}, {"triangle", Waveform::kTriangle}, {"saw", Waveform::kSaw}};
        // Chirps and clicks are synthesized as sines whatever the wave, so the key is refused
        // there instead of being ignored.
        if (recipe->kind != SoundKind::kTone)
            return Fail(error, where + ": only a tone has a \"wave\"");
        if (!clip["wave"].is_string() || waves.count(clip["wave"].get<std::string>()) == 0)
            return Fail(error, where + ": \"wave\" must be \"sine\", \"square\", \"triangle\" or \"saw\"");
        recipe->wave = waves.at(clip["wave"].get<std::string>());
    }
    if (clip.contains("rate"))
    {
        const Json& rate = clip["rate"];
        if (!rate.is_number_integer() || (rate.get<int64_t>() != 11025 && rate.get<int64_t>() != 22050 &&
                                          rate.get<int64_t>() != 44100))
            return Fail(error, where + ": \"rate\" must be 11025, 22050 or 44100");
        recipe->rate = rate.get<int>();
    }
    // Half the rate is the highest frequency the samples can carry: 11025 Hz at the default rate
    // of 22050.
    const double nyquist = recipe->rate / 2.0;
    if (!ReadNumber(clip, "length", 0.001, kLongestSound, &recipe->length, true, where, error) ||
        !ReadNumber(clip, "loudness", 0, 1, &recipe->loudness, false, where, error))
        return false;
    // Noise must not have a frequency; the other kinds must.
    const bool pitched = recipe->kind != SoundKind::kNoise;
    if (!pitched && clip.contains("frequency"))
        return Fail(error, where + ": noise has no \"frequency\"");
    if (pitched && !ReadNumber(clip, "frequency", 1, nyquist, &recipe->frequency, true, where, error))
        return false;
    if (recipe->kind == SoundKind::kChirp)
    {
        if (!ReadNumber(clip, "to", 1, nyquist, &recipe->to, true, where, error))
            return false;
    }
    else if (clip.contains("to"))
    {
        return Fail(error, where + ": only a chirp has \"to\"");
    }
    if (clip.contains("envelope"))
    {
        const Json& envelope = clip["envelope"];
        if (!envelope.is_object())
            return Fail(error, where + ": \"envelope\" must be {\"attack\": s, \"release\": s}");
        const std::string unknownPart = UnknownRecipeKey(envelope, {"attack", "release"});
        if (!unknownPart.empty())
            return Fail(error, where + ": envelope: unknown key \"" + unknownPart + "\"");
        if (!ReadNumber(envelope, "attack", 0, recipe->length, &recipe->attack, false, where + ": envelope", error) ||
            !ReadNumber(envelope, "release", 0, recipe->length, &recipe->release, false, where + ": envelope", error))
            return false;
        // Each part was held to the length on its own, but 0.6 s and 0.6 s in a 1 s clip make 1.2
        // s and are refused. A sum equal to the length passes.
        if (recipe->attack + recipe->release > recipe->length)
            return Fail(error, where + ": the envelope's attack and release are longer than the clip");
    }
    if (clip.contains("loop"))
    {
        if (!clip["loop"].is_boolean())
            return Fail(error, where + ": \"loop\" must be true or false");
        recipe->loop = clip["loop"].get<bool>();
    }
    return true;
}

// FNV-1a of the name seeds an xorshift generator.
struct NoiseGenerator
{
    explicit NoiseGenerator(const std::string& name)
    {
        // The standard 64-bit FNV offset basis; the loop multiplies by the matching prime. Taking
        // the characters as unsigned gives the same hash whether or not the platform's char is
        // signed.
        uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        // An xorshift state of zero would stay zero for good.
        state = hash != 0 ? hash : 1;
    }
    // Uniform in [-1, 1).
    double Next()
    {
        // The shifts and their order define the sequence; changing them changes every noise clip.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits fit a double exactly. Dividing by 2^52 gives 0 up to just under 2, and
        // subtracting 1 centres that on zero.
        return double(state >> 11) / double(1ull << 52) - 1.0;
    }
    uint64_t state;
};

// The phase counts cycles, not radians, and may be any finite number.
double Wave(Waveform wave, double phase)
{
    // Only the fraction matters: phase 2.25 gives 0.25, where the sine is 1, the square 1, the
    // triangle 0 and the saw -0.5.
    const double cycle = phase - std::floor(phase);
    switch (wave)
    {
    case Waveform::kSine: return std::sin(2 * kPi * cycle);
    case Waveform::kSquare: return cycle < 0.5 ? 1.0 : -1.0;
    // Climbs from -1 to 1 over the first half cycle and falls back over the second, so unlike the
    // sine it starts at -1.
    case Waveform::kTriangle: return cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
    case Waveform::kSaw: return 2 * cycle - 1;
    }
    return 0;
}
} // namespace

// Appends to *recipes, so clips before a faulty one remain there on failure. An empty list is
// accepted, and repeated names are left to the caller to detect.
bool ReadSoundRecipes(const std::string& path, const std::string& source, std::vector<SoundRecipe>* recipes,
                      std::string* error)
{
    Json json;
    if (!ReadRecipeJson(path, source, &json, error))
        return false;
    const std::string unknown = UnknownRecipeKey(json, {"clips"});
    if (!unknown.empty())
        return Fail(error, source + ": unknown key \"" + unknown + "\"");
    if (!json.contains("clips") || !json["clips"].is_array())
        return Fail(error, source + ": \"clips\" must be a list");
    for (size_t i = 0; i < json["clips"].size(); ++i)
    {
        SoundRecipe recipe;
        if (!ReadRecipe(json["clips"][i], i, source, &recipe, error))
            return false;
        recipes->push_back(recipe);
    }
    return true;
}

std::vector<int16_t> SynthesizeSound(const SoundRecipe& recipe)
{
    // Rounded to the nearest whole sample: the shortest clip, 0.001 s at 11025 Hz, is 11.025
    // samples and becomes 11.
    const size_t count = size_t(std::lround(recipe.length * recipe.rate));
    std::vector<int16_t> samples(count);
    // Built afresh in each call, so a clip repeats exactly; renaming a noise clip changes its
    // samples.
    NoiseGenerator noise(recipe.name);
    double phase = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Computed from the index rather than summed, so rounding errors do not build up.
        const double t = double(i) / recipe.rate;
        double value = 0;
        switch (recipe.kind)
        {
        case SoundKind::kTone: value = Wave(recipe.wave, recipe.frequency * t); break;
        case SoundKind::kChirp:
        {
            // The phase grows by the frequency of the moment, so the sweep has no jumps.
            const double frequency = recipe.frequency + (recipe.to - recipe.frequency) * t / recipe.length;
            // Multiplying the momentary frequency by t instead would sweep too far: from 400 to
            // 800 Hz it would arrive at 1200. The value is taken before the phase advances, so the
            // first sample is 0.
            value = std::sin(2 * kPi * phase);
            phase += frequency / recipe.rate;
            break;
        }
        case SoundKind::kNoise: value = noise.Next(); break;
        // The decay is scaled to the length, so any click ends near exp(-6), about 0.0025 of its
        // starting strength.
        case SoundKind::kClick: value = std::sin(2 * kPi * recipe.frequency * t) * std::exp(-6.0 * t / recipe.length); break;
        }
        double envelope = 1.0;
        if (recipe.attack > 0 && t < recipe.attack)
            envelope = t / recipe.attack;
        const double left = recipe.length - t;
        // With a length of 1 and a release of 0.2, t = 0.9 leaves 0.1 and gives half volume.
        // ReadRecipe keeps the two ramps from overlapping; for a recipe built otherwise, the
        // quieter one wins.
        if (recipe.release > 0 && left < recipe.release)
            envelope = std::min(envelope, left / recipe.release);
        // Clamping comes before the cast, so the result always fits 16 bits, from -32767 to 32767.
        // A value of 1 with envelope 0.5 and loudness 0.5 gives 8191.75, stored as 8192.
        samples[i] = int16_t(std::lround(std::clamp(value * envelope * recipe.loudness, -1.0, 1.0) * 32767.0));
    }
    return samples;
}

bool WriteSoundWav(const SoundRecipe& recipe, const std::vector<int16_t>& samples, const std::string& path,
                   std::string* error)
{
    SF_INFO info = {};
    info.samplerate = recipe.rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // There is no handle after a failed open, and a null one asks libsndfile for the error of that
    // open.
    if (file == nullptr)
        return Fail(error, "cannot write " + path + ": " + sf_strerror(nullptr));
    if (recipe.loop)
    {
        // Zeroed first, so the low key and velocity stay 0 and, with the highs at 127, span the
        // whole MIDI range. Note 60 is middle C.
        SF_INSTRUMENT instrument = {};
        instrument.basenote = 60;
        instrument.velocity_hi = 127;
        instrument.key_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = 0;
        instrument.loops[0].end = unsigned(samples.size());
        // In the sampler chunk a play count of 0 means looping without end.
        instrument.loops[0].count = 0;
        // Sent before any samples are written, while the header can still take the sampler chunk.
        sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument));
    }
    const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    // Closed before the count is tested, so the failing path releases the handle too.
    sf_close(file);
    if (written != sf_count_t(samples.size()))
        return Fail(error, path + " is incomplete");
    return true;
}
