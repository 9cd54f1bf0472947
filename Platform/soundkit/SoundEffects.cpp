/*
 * Processes stereo float blocks in place with filters, echo, distortion, chorus and reverb.
 * CreateSoundEffect builds the effect, whose range table supplies its starting values;
 * SetParameter then clamps each change to that table, so Process relies on values in range. Delay
 * lines, filter states and phases carry over from one Process call to the next, so an instance
 * must be fed one continuous signal. Nothing here locks, so parameter changes and processing must
 * not overlap.
 */
#include "Platform/soundkit/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SoundKit
{

namespace
{
const double kPi = 3.14159265358979323846;

// 2000 millibels are 20 dB, a factor of 10: -2000 gives 0.1, and the tables' lowest value, -10000,
// gives 0.00001, which is very quiet but not zero.
float MillibelGain(float millibels)
{
    return std::pow(10.0f, millibels / 2000.0f);
}

// A delay line of whole samples; Read(d) is the sample written d writes ago.
class DelayLine
{
public:
    // Must run before the first Read or Write, as the buffer starts empty. Repeating the same
    // length keeps the contents, so effects can call it on every block; a new length clears the
    // line to silence.
    void Resize(size_t length)
    {
        if (m_Buffer.size() != length)
        {
            m_Buffer.assign(length, 0.0f);
            m_Write = 0;
        }
    }
    size_t Length() const { return m_Buffer.size(); }
    void Write(float value)
    {
        m_Buffer[m_Write] = value;
        m_Write = m_Write + 1 == m_Buffer.size() ? 0 : m_Write + 1;
    }
    // 1 <= delay <= Length().
    float Read(size_t delay) const
    {
        // m_Write is the next slot to be overwritten and so holds the oldest sample. With length 5
        // and m_Write 2, a delay of 4 reads slot 3, and a delay of 5 reads slot 2 itself.
        const size_t at = m_Write >= delay ? m_Write - delay : m_Write + m_Buffer.size() - delay;
        return m_Buffer[at];
    }
    // Linear between whole delays; 1 <= delay <= Length() - 1.
    float ReadFractional(double delay) const
    {
        // A delay of 2.25 mixes three quarters of Read(2) with one quarter of Read(3), which is
        // why the largest delay is one less than the length.
        const size_t whole = size_t(delay);
        const float t = float(delay - double(whole));
        return Read(whole) + (Read(whole + 1) - Read(whole)) * t;
    }

private:
    std::vector<float> m_Buffer;
    size_t m_Write = 0;
};

// Moves its state a fixed fraction of the way to each input. The starting coefficient of 1 passes
// the input through, and a new cutoff keeps the state, so the output does not jump to zero.
class OnePoleLowPass
{
public:
    void SetCutoff(double frequency, int sampleRate)
    {
        // A 5000 Hz cutoff at 48000 Hz gives a coefficient of about 0.48.
        m_Coefficient = float(1.0 - std::exp(-2.0 * kPi * frequency / sampleRate));
    }
    float Process(float x)
    {
        m_State += (x - m_State) * m_Coefficient;
        return m_State;
    }

private:
    float m_Coefficient = 1.0f;
    float m_State = 0.0f;
};

// 3 low-pass and 5 high-pass.
class BiquadEffect : public SoundEffect
{
public:
    explicit BiquadEffect(bool highPass) : SoundEffect(kRanges, 2), m_HighPass(highPass) {}

    void Process(float* samples, unsigned int frames, int sampleRate) override
    {
        UpdateCoefficients(sampleRate);
        for (unsigned int i = 0; i < frames; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                State& s = m_State[c];
                const double x = samples[i * 2 + c];
                const double y = m_B0 * x + m_B1 * s.x1 + m_B2 * s.x2 - m_A1 * s.y1 - m_A2 * s.y2;
                // The older value must be saved before the newer one replaces it, for inputs and
                // outputs alike.
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                samples[i * 2 + c] = float(y);
            }
        }
    }

private:
    static const Range kRanges[2];
    struct State
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    void UpdateCoefficients(int sampleRate)
    {
        // Keeps the cutoff below half the sample rate: at 22050 Hz, 22000 becomes 10804.5. Above
        // half the rate the sine below turns negative and the filter would be unstable.
        const float cutoff = std::min(m_Values[0], 0.49f * float(sampleRate));
        // Recomputes just when a setting or the rate differs. The starting values of -1 and 0
        // match no real setting, which forces the first computation.
        if (cutoff == m_Cutoff && m_Values[1] == m_Q && sampleRate == m_Rate)
            return;
        m_Cutoff = cutoff;
        m_Q = m_Values[1];
        m_Rate = sampleRate;
        const double w0 = 2.0 * kPi * cutoff / sampleRate;
        const double cosine = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * m_Q);
        const double a0 = 1.0 + alpha;
        // This choice makes the low-pass gain 1 at 0 Hz, while the high-pass coefficients edge, -2
        // edge and edge sum to 0 and block it.
        const double edge = m_HighPass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
        m_B0 = edge / a0;
        m_B1 = (m_HighPass ? -2.0 * edge : 2.0 * edge) / a0;
        m_B2 = edge / a0;
        m_A1 = -2.0 * cosine / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    bool m_HighPass;
    float m_Cutoff = -1.0f, m_Q = -1.0f;
    int m_Rate = 0;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    State m_State[2];
};
// Each row gives low, high and initial: first the cutoff in Hz, then Q. Q stays at 1 or more, so
// the division by it is defined.
const SoundEffect::Range BiquadEffect::kRanges[2] = {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}};

class EchoEffect : public SoundEffect
{
public:
    EchoEffect() : SoundEffect(kRanges, 5) {}

    void Process(float* samples, unsigned int frames, int sampleRate) override
    {
        // Rounds to whole samples: 500 ms at 44100 Hz is 22050. At least one is needed, since
        // DelayLine cannot read a delay of 0.
        const size_t delay = std::max<size_t>(1, size_t(double(m_Values[0]) * sampleRate / 1000.0 + 0.5));
        const float decay = m_Values[1], dry = m_Values[3], wet = m_Values[4];
        for (int c = 0; c < 2; ++c)
        {
            DelayLine& line = m_Lines[c];
            // A changed delay time clears the line, which drops the echoes still sounding.
            line.Resize(delay);
            for (unsigned int i = 0; i < frames; ++i)
            {
                float& sample = samples[i * 2 + c];
                // The read must come first: the delay equals the line's length, so Write
                // overwrites this very sample.
                const float echo = line.Read(delay);
                // With decay 0.5, a single sample of 1 comes back as 1, then 0.5, then 0.25.
                line.Write(sample + echo * decay);
                sample = sample * dry + echo * wet;
            }
        }
    }

private:
    static const Range kRanges[5];
    DelayLine m_Lines[2];
};
const SoundEffect::Range EchoEffect::kRanges[5] = {
    {10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};

class DistortionEffect : public SoundEffect
{
public:
    DistortionEffect() : SoundEffect(kRanges, 1) {}

    void Process(float* samples, unsigned int frames, int) override
    {
        // Level 1 would divide by zero in the next line, so it stops at 0.999.
        const float level = std::min(m_Values[0], 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        for (unsigned int i = 0; i < frames * 2; ++i)
        {
            // With inputs held to -1..1 the curve ends at exactly 1. Level 0.5 gives k = 2, which
            // lifts 0.5 to 0.75 and leaves 1 at 1.
            const float x = std::max(-1.0f, std::min(1.0f, samples[i]));
            samples[i] = (1.0f + k) * x / (1.0f + k * std::fabs(x));
        }
    }

private:
    static const Range kRanges[1];
};
const SoundEffect::Range DistortionEffect::kRanges[1] = {{0.0f, 1.0f, 0.5f}};

class ChorusEffect : public SoundEffect
{
public:
    ChorusEffect() : SoundEffect(kRanges, 8) {}

    void Process(float* samples, unsigned int frames, int sampleRate) override
    {
        const double samplesPerMs = sampleRate / 1000.0;
        // Room for the longest delay, 100 ms, doubled by full depth, plus a margin: 9604 samples
        // at 48000 Hz. It depends on the rate alone, so changing the delay or depth does not clear
        // the lines.
        const size_t length = size_t(2.0 * 100.0 * samplesPerMs) + 4;
        const double phaseStep = 2.0 * kPi * m_Values[5] / sampleRate;
        for (unsigned int i = 0; i < frames; ++i)
        {
            // The taps' LFOs at 0, 90 and 180 degrees: sine, cosine, -sine.
            const double sine = std::sin(m_Phase), cosine = std::cos(m_Phase);
            const double swings[3] = {sine, cosine, -sine};
            double taps[3];
            // 40 ms with depth 0.03 at 48000 Hz swings between 1862.4 and 1977.6 samples. The
            // limits keep each tap inside what ReadFractional accepts.
            for (int t = 0; t < 3; ++t)
                taps[t] = std::min(std::max(1.0, m_Values[4] * samplesPerMs * (1.0 + m_Values[6] * swings[t])),
                                   double(length - 2));
            for (int c = 0; c < 2; ++c)
            {
                DelayLine& line = m_Lines[c];
                line.Resize(length);
                float& sample = samples[i * 2 + c];
                float out = sample * m_Values[0];
                float firstTap = 0.0f;
                for (int t = 0; t < 3; ++t)
                {
                    const float tap = line.ReadFractional(taps[t]);
                    // The first tap alone feeds back into the line; the other two are just heard.
                    firstTap = t == 0 ? tap : firstTap;
                    out += tap * m_Values[1 + t];
                }
                // Written while `sample` still holds the input, before the output replaces it.
                line.Write(sample + firstTap * m_Values[7]);
                sample = out;
            }
            // Wrapping keeps the phase small, so it does not lose precision over a long run.
            m_Phase = std::fmod(m_Phase + phaseStep, 2.0 * kPi);
        }
    }

private:
    static const Range kRanges[8];
    DelayLine m_Lines[2];
    double m_Phase = 0.0;
};
const SoundEffect::Range ChorusEffect::kRanges[8] = {
    {0.0f, 1.0f, 0.5f},   {0.0f, 1.0f, 0.5f},  {0.0f, 1.0f, 0.5f},  {0.0f, 1.0f, 0.5f},
    {0.1f, 100.0f, 40.0f}, {0.0f, 20.0f, 0.8f}, {0.0f, 1.0f, 0.03f}, {0.0f, 1.0f, 0.0f}};

// Mixes the input to mono and sends it through a pre-delay read at two points. The early one is
// the reflection; the later one feeds eight parallel combs, whose sum passes two all-passes in
// series and a three-band level stage. The same wet signal is added to both channels.
class ReverbEffect : public SoundEffect
{
public:
    ReverbEffect() : SoundEffect(kRanges, 14) {}

    void Process(float* samples, unsigned int frames, int sampleRate) override
    {
        Configure(sampleRate);
        const float dry = MillibelGain(m_Values[0]);
        // Adding millibels multiplies the gains, so m_Values[1] sets the level of the tail and the
        // reflections together.
        const float tailGain = MillibelGain(m_Values[1] + m_Values[7]);
        const float reflectionsGain = MillibelGain(m_Values[1] + m_Values[5]);
        const float hfGain = MillibelGain(m_Values[2]);
        const float lfGain = MillibelGain(m_Values[12]);
        const float allPassGain = 0.7f * m_Values[9] / 100.0f;
        for (unsigned int i = 0; i < frames; ++i)
        {
            const float input = 0.5f * (samples[i * 2] + samples[i * 2 + 1]);
            // Both taps are read before the Write, because the longer delay equals the line's
            // length and its sample sits in the slot overwritten next.
            const float reflection = m_PreDelay.Read(m_ReflectionsDelay);
            const float tailIn = m_PreDelay.Read(m_TailDelay) * 0.25f;
            m_PreDelay.Write(input);
            float tail = 0.0f;
            for (Comb& comb : m_Combs)
            {
                const float delayed = comb.line.Read(comb.line.Length());
                // The loop keeps its lows at the low feedback and its highs at
                // the high one, so each band decays in its own time.
                const float low = comb.damping.Process(delayed);
                comb.line.Write(tailIn + low * comb.feedback + (delayed - low) * comb.feedbackHF);
                tail += delayed;
            }
            for (DelayLine& allPass : m_AllPasses)
            {
                const float delayed = allPass.Read(allPass.Length());
                // Each section smears the echoes in time without favouring any frequency, and its
                // output feeds the next. A gain of 0 makes it a plain delay.
                const float out = delayed - allPassGain * tail;
                allPass.Write(tail + allPassGain * out);
                tail = out;
            }
            const float lowLF = m_LowLF.Process(tail);
            const float lowHF = m_LowHF.Process(tail);
            // Splits the tail into lows, middle and highs. With both gains at 1 the parts add up
            // to the tail again.
            const float shaped = lfGain * lowLF + (lowHF - lowLF) + hfGain * (tail - lowHF);
            const float wet = shaped * tailGain + reflection * reflectionsGain;
            samples[i * 2] = samples[i * 2] * dry + wet;
            samples[i * 2 + 1] = samples[i * 2 + 1] * dry + wet;
        }
    }

private:
    static const Range kRanges[14];
    struct Comb
    {
        DelayLine line;
        OnePoleLowPass damping;
        float feedback = 0.0f, feedbackHF = 0.0f;
    };

    // Sizes the lines and derives the filters from the parameters. Process calls it first, since
    // the lines are empty until then; m_Rate starts at 0 so the first call does the work. Later
    // calls return early unless a parameter or the rate changed.
    void Configure(int sampleRate)
    {
        float key[14];
        std::copy(m_Values, m_Values + 14, key);
        if (sampleRate == m_Rate && std::equal(key, key + 14, m_Configured))
            return;
        std::copy(key, key + 14, m_Configured);
        m_Rate = sampleRate;
        static const int kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int kAllPassLengths[2] = {556, 441};
        // Lengths are given for 44100 Hz. m_Values[10] shrinks them to half at 0 and keeps them
        // whole at 100; at 50, the 1116 line becomes 837 samples.
        const double scale = sampleRate / 44100.0 * (0.5 + 0.5 * m_Values[10] / 100.0);
        const double decay = m_Values[3];
        for (int i = 0; i < 8; ++i)
        {
            Comb& comb = m_Combs[i];
            const size_t length = std::max<size_t>(1, size_t(kCombLengths[i] * scale));
            comb.line.Resize(length);
            // Picks the loop gain that drops the tail by 60 dB in `decay` seconds. For 1116
            // samples at 44100 Hz and one second it is about 0.84. The exponent is negative, so
            // the gain stays below 1 and the loop dies away.
            comb.feedback = float(std::pow(10.0, -3.0 * length / (sampleRate * decay)));
            // m_Values[4] scales the decay time of the highs: at 0.5 they fade in half the time,
            // and about 0.70 replaces 0.84.
            comb.feedbackHF = float(std::pow(10.0, -3.0 * length / (sampleRate * decay * m_Values[4])));
            comb.damping.SetCutoff(m_Values[11], sampleRate);
        }
        for (int i = 0; i < 2; ++i)
            m_AllPasses[i].Resize(std::max<size_t>(1, size_t(kAllPassLengths[i] * scale)));
        m_ReflectionsDelay = std::max<size_t>(1, size_t(m_Values[6] * sampleRate));
        m_TailDelay = std::max<size_t>(1, size_t((m_Values[6] + m_Values[8]) * sampleRate));
        // One line serves both taps, so it takes the longer delay.
        m_PreDelay.Resize(std::max(m_ReflectionsDelay, m_TailDelay));
        m_LowHF.SetCutoff(m_Values[11], sampleRate);
        m_LowLF.SetCutoff(m_Values[13], sampleRate);
    }

    int m_Rate = 0;
    float m_Configured[14] = {};
    Comb m_Combs[8];
    DelayLine m_AllPasses[2];
    DelayLine m_PreDelay;
    size_t m_ReflectionsDelay = 1, m_TailDelay = 1;
    OnePoleLowPass m_LowHF, m_LowLF;
};
// Rows follow the parameter index as low, high and initial. Row 5 starts at -10000, so reflections
// are practically silent until it is raised.
const SoundEffect::Range ReverbEffect::kRanges[14] = {
    {-10000.0f, 0.0f, 0.0f},     {-10000.0f, 0.0f, 0.0f},    {-10000.0f, 0.0f, 0.0f}, {0.1f, 20.0f, 1.0f},
    {0.1f, 2.0f, 0.5f},          {-10000.0f, 1000.0f, -10000.0f}, {0.0f, 0.3f, 0.02f}, {-10000.0f, 2000.0f, 0.0f},
    {0.0f, 0.1f, 0.04f},         {0.0f, 100.0f, 100.0f},     {0.0f, 100.0f, 100.0f},  {20.0f, 20000.0f, 5000.0f},
    {-10000.0f, 0.0f, 0.0f},     {20.0f, 1000.0f, 250.0f}};
} // namespace

// Keeps the table's address rather than a copy, so the table must outlive the effect; the static
// tables above do.
SoundEffect::SoundEffect(const Range* ranges, int count)
    : m_Ranges(ranges)
    , m_Count(count)
{
    for (int i = 0; i < count; ++i)
        m_Values[i] = ranges[i].initial;
}

void SoundEffect::SetParameter(int index, float value)
{
    // NaN is dropped and the old value stays, because it would pass through the clamp unordered.
    // An infinity is clamped to the nearest limit. `index` is not checked and must be a valid row
    // of the effect's table.
    if (std::isnan(value))
        return;
    m_Values[index] = std::max(m_Ranges[index].low, std::min(m_Ranges[index].high, value));
}

// The caller owns the new effect and must expect null for a type not listed here.
std::unique_ptr<SoundEffect> CreateSoundEffect(int type)
{
    switch (type)
    {
    case kDSPTypeLowPass:
        return std::unique_ptr<SoundEffect>(new BiquadEffect(false));
    case kDSPTypeHighPass:
        return std::unique_ptr<SoundEffect>(new BiquadEffect(true));
    case kDSPTypeEcho:
        return std::unique_ptr<SoundEffect>(new EchoEffect());
    case kDSPTypeDistortion:
        return std::unique_ptr<SoundEffect>(new DistortionEffect());
    case kDSPTypeChorus:
        return std::unique_ptr<SoundEffect>(new ChorusEffect());
    case kDSPTypeSFXReverb:
        return std::unique_ptr<SoundEffect>(new ReverbEffect());
    default:
        return nullptr;
    }
}

} // namespace SoundKit
