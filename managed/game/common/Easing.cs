using OrrexEngine;

// Penner's easing curves. Each (t, b, c, d) curve runs from b at t = 0 to
// b + c at t = d: t elapsed time, b start value, c total change, d duration
// (d > 0). Single precision throughout, as the tweens that call them.
public static class Easing
{
    const float HalfPi = 1.5707964f;
    const float Pi = 3.1415927f;
    const float TwoPi = 6.2831855f;
    const float BackOvershoot = 1.70158f;

    public static float Linear(float t, float b, float c, float d)
    {
        return c * t / d + b;
    }

    // Quadratic

    public static float QuadIn(float t, float b, float c, float d)
    {
        float p = t / d;
        return c * p * p + b;
    }

    public static float QuadOut(float t, float b, float c, float d)
    {
        float p = t / d;
        return -c * p * (p - 2f) + b;
    }

    public static float QuadInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return c / 2f * h * h + b;
        float g = h - 1f;
        return -c / 2f * (g * (g - 2f) - 1f) + b;
    }

    public static float QuadOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return QuadOut(t * 2f, b, c / 2f, d);
        return QuadIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Cubic

    public static float CubicIn(float t, float b, float c, float d)
    {
        float p = t / d;
        return c * p * p * p + b;
    }

    public static float CubicOut(float t, float b, float c, float d)
    {
        float q = t / d - 1f;
        return c * (q * q * q + 1f) + b;
    }

    public static float CubicInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return c / 2f * h * h * h + b;
        float g = h - 2f;
        return c / 2f * (g * g * g + 2f) + b;
    }

    public static float CubicOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return CubicOut(t * 2f, b, c / 2f, d);
        return CubicIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Quartic

    public static float QuartIn(float t, float b, float c, float d)
    {
        float p = t / d;
        return c * p * p * p * p + b;
    }

    public static float QuartOut(float t, float b, float c, float d)
    {
        float q = t / d - 1f;
        return -c * (q * q * q * q - 1f) + b;
    }

    public static float QuartInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return c / 2f * h * h * h * h + b;
        float g = h - 2f;
        return -c / 2f * (g * g * g * g - 2f) + b;
    }

    public static float QuartOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return QuartOut(t * 2f, b, c / 2f, d);
        return QuartIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Quintic

    public static float QuintIn(float t, float b, float c, float d)
    {
        float p = t / d;
        return c * p * p * p * p * p + b;
    }

    public static float QuintOut(float t, float b, float c, float d)
    {
        float q = t / d - 1f;
        return c * (q * q * q * q * q + 1f) + b;
    }

    public static float QuintInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return c / 2f * h * h * h * h * h + b;
        float g = h - 2f;
        return c / 2f * (g * g * g * g * g + 2f) + b;
    }

    public static float QuintOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return QuintOut(t * 2f, b, c / 2f, d);
        return QuintIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Sine

    public static float SineIn(float t, float b, float c, float d)
    {
        return -c * Mathf.Cos(t / d * HalfPi) + c + b;
    }

    public static float SineOut(float t, float b, float c, float d)
    {
        return c * Mathf.Sin(t / d * HalfPi) + b;
    }

    public static float SineInOut(float t, float b, float c, float d)
    {
        return -c / 2f * (Mathf.Cos(Pi * t / d) - 1f) + b;
    }

    public static float SineOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return SineOut(t * 2f, b, c / 2f, d);
        return SineIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Exponential: no special case at the ends, so In starts at b + c/1024
    // and Out ends at b + c * (1 - 1/1024).

    public static float ExpoIn(float t, float b, float c, float d)
    {
        return c * Mathf.Pow(2f, 10f * (t / d - 1f)) + b;
    }

    public static float ExpoOut(float t, float b, float c, float d)
    {
        return c * (1f - Mathf.Pow(2f, -10f * t / d)) + b;
    }

    public static float ExpoInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return c / 2f * Mathf.Pow(2f, 10f * (h - 1f)) + b;
        return c / 2f * (2f - Mathf.Pow(2f, -10f * (h - 1f))) + b;
    }

    public static float ExpoOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return ExpoOut(t * 2f, b, c / 2f, d);
        return ExpoIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Circular

    public static float CircIn(float t, float b, float c, float d)
    {
        float p = t / d;
        return -c * (Mathf.Sqrt(1f - p * p) - 1f) + b;
    }

    public static float CircOut(float t, float b, float c, float d)
    {
        float q = t / d - 1f;
        return c * Mathf.Sqrt(1f - q * q) + b;
    }

    public static float CircInOut(float t, float b, float c, float d)
    {
        float h = t / (d / 2f);
        if (h < 1f)
            return -c / 2f * (Mathf.Sqrt(1f - h * h) - 1f) + b;
        float g = h - 2f;
        return c / 2f * (Mathf.Sqrt(1f - g * g) + 1f) + b;
    }

    public static float CircOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return CircOut(t * 2f, b, c / 2f, d);
        return CircIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // Elastic: a amplitude (below |c| means c), p period.

    public static float ElasticIn(float t, float b, float c, float d)
    {
        return ElasticIn(t, b, c, d, 0f, d * 0.3f);
    }

    public static float ElasticIn(float t, float b, float c, float d, float a, float p)
    {
        if (t == 0f || c == 0f)
            return b;
        float u = t / d;
        if (u == 1f)
            return b + c;
        float s = ElasticShift(c, ref a, p);
        float v = u - 1f;
        return -(a * Mathf.Pow(2f, 10f * v) * Mathf.Sin((v * d - s) * TwoPi / p)) + b;
    }

    public static float ElasticOut(float t, float b, float c, float d)
    {
        return ElasticOut(t, b, c, d, 0f, d * 0.3f);
    }

    public static float ElasticOut(float t, float b, float c, float d, float a, float p)
    {
        if (t == 0f || c == 0f)
            return b;
        float u = t / d;
        if (u == 1f)
            return b + c;
        float s = ElasticShift(c, ref a, p);
        return a * Mathf.Pow(2f, -10f * u) * Mathf.Sin((u * d - s) * TwoPi / p) + c + b;
    }

    public static float ElasticInOut(float t, float b, float c, float d)
    {
        return ElasticInOut(t, b, c, d, 0f, d * (0.3f * 1.5f));
    }

    public static float ElasticInOut(float t, float b, float c, float d, float a, float p)
    {
        if (t == 0f || c == 0f)
            return b;
        float u = t / (d / 2f);
        if (u == 2f)
            return b + c;
        float s = ElasticShift(c, ref a, p);
        float v = u - 1f;
        if (u < 1f)
            return -0.5f * a * Mathf.Pow(2f, 10f * v) * Mathf.Sin((v * d - s) * TwoPi / p) + b;
        return 0.5f * a * Mathf.Pow(2f, -10f * v) * Mathf.Sin((v * d - s) * TwoPi / p) + c + b;
    }

    public static float ElasticOutIn(float t, float b, float c, float d)
    {
        return ElasticOutIn(t, b, c, d, 0f, d * 0.3f);
    }

    public static float ElasticOutIn(float t, float b, float c, float d, float a, float p)
    {
        if (t < d / 2f)
            return ElasticOut(t * 2f, b, c / 2f, d, a, p);
        return ElasticIn(t * 2f - d, b + c / 2f, c / 2f, d, a, p);
    }

    static float ElasticShift(float c, ref float a, float p)
    {
        if (a < Mathf.Abs(c))
        {
            a = c;
            return p / 4f;
        }
        return p / TwoPi * Mathf.Asin(c / a);
    }

    // Back: s overshoot.

    public static float BackIn(float t, float b, float c, float d)
    {
        return BackIn(t, b, c, d, BackOvershoot);
    }

    public static float BackIn(float t, float b, float c, float d, float s)
    {
        float p = t / d;
        return c * p * p * ((s + 1f) * p - s) + b;
    }

    public static float BackOut(float t, float b, float c, float d)
    {
        return BackOut(t, b, c, d, BackOvershoot);
    }

    public static float BackOut(float t, float b, float c, float d, float s)
    {
        float q = t / d - 1f;
        return c * (q * q * ((s + 1f) * q + s) + 1f) + b;
    }

    public static float BackInOut(float t, float b, float c, float d)
    {
        return BackInOut(t, b, c, d, BackOvershoot);
    }

    public static float BackInOut(float t, float b, float c, float d, float s)
    {
        float h = t / (d / 2f);
        float wide = s * 1.525f;
        if (h < 1f)
            return c / 2f * (h * h * ((wide + 1f) * h - wide)) + b;
        float g = h - 2f;
        return c / 2f * (g * g * ((wide + 1f) * g + wide) + 2f) + b;
    }

    public static float BackOutIn(float t, float b, float c, float d)
    {
        return BackOutIn(t, b, c, d, BackOvershoot);
    }

    public static float BackOutIn(float t, float b, float c, float d, float s)
    {
        if (t < d / 2f)
            return BackOut(t * 2f, b, c / 2f, d, s);
        return BackIn(t * 2f - d, b + c / 2f, c / 2f, d, s);
    }

    // Bounce

    public static float BounceOut(float t, float b, float c, float d)
    {
        const float k = 7.5625f;
        float u = t / d;
        if (u < 0.36363637f)
            return c * (k * u * u) + b;
        if (u < 0.72727275f)
        {
            u -= 0.54545456f;
            return c * (k * u * u + 0.75f) + b;
        }
        if (u < 0.90909094f)
        {
            u -= 0.8181818f;
            return c * (k * u * u + 0.9375f) + b;
        }
        u -= 0.95454544f;
        return c * (k * u * u + 0.984375f) + b;
    }

    public static float BounceIn(float t, float b, float c, float d)
    {
        return c - BounceOut(d - t, 0f, c, d) + b;
    }

    public static float BounceInOut(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return BounceIn(t * 2f, 0f, c, d) * 0.5f + b;
        return BounceOut(t * 2f - d, 0f, c, d) * 0.5f + c * 0.5f + b;
    }

    public static float BounceOutIn(float t, float b, float c, float d)
    {
        if (t < d / 2f)
            return BounceOut(t * 2f, b, c / 2f, d);
        return BounceIn(t * 2f - d, b + c / 2f, c / 2f, d);
    }

    // An offset that swings about 0 and dies out over value 0..1 (period
    // 0.3 of the value); 0 at both ends.
    public static float Punch(float amplitude, float value)
    {
        if (value == 0f || value == 1f)
            return 0f;
        const float period = 0.3f;
        float s = period / TwoPi * Mathf.Asin(0f);
        return amplitude * Mathf.Pow(2f, -10f * value) * Mathf.Sin((value - s) * TwoPi / period);
    }

    // Overshoots b + c and settles on it at t = d; t/d is clamped to 0..1.
    public static float Spring(float t, float b, float c, float d)
    {
        float v = Mathf.Clamp01(t / d);
        float w = (Mathf.Sin(v * Pi * (0.2f + 2.5f * v * v * v)) * Mathf.Pow(1f - v, 2.2f) + v) * (1f + 1.2f * (1f - v));
        return b + c * w;
    }
}
