#pragma once
// The attenuation of point and spot lights over their range, t = distance /
// range: 1 / (1 + 25 t), faded linearly to 0 over the last 36 % of the range
// and 0 beyond it. The light-falloff lookup texture samples it. Any thread.

inline float LightAttenuationCurve(float t)
{
    const float kFadeStart = 0.64000005f;
    const float kFadeLength = 0.35999995f;
    if (t > 1.0f)
        return 0.0f;
    const float attenuation = 1.0f / (1.0f + 25.0f * t);
    if (t < kFadeStart)
        return attenuation;
    return attenuation * (1.0f - (t - kFadeStart) / kFadeLength);
}
