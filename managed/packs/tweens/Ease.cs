using System;

namespace OrrexTweens
{
    // The easing curves a tween can follow, each from 0 at the start to 1 at
    // the end.
    public enum Ease
    {
        Linear,
        QuadOut,
        SineIn,
        SineOut,
        SineInOut,
        QuartOut,
    }

    internal static class EaseCurves
    {
        internal static bool IsKnown(Ease ease)
        {
            return ease >= Ease.Linear && ease <= Ease.QuartOut;
        }

        // [Limit: 0 <= p <= 1] the fraction of the run's time.
        internal static float Evaluate(Ease ease, float p)
        {
            switch (ease)
            {
                case Ease.QuadOut:
                    return -p * (p - 2f);
                case Ease.SineIn:
                    return 1f - (float)Math.Cos(p * (Math.PI / 2));
                case Ease.SineOut:
                    return (float)Math.Sin(p * (Math.PI / 2));
                case Ease.SineInOut:
                    return -0.5f * ((float)Math.Cos(Math.PI * p) - 1f);
                case Ease.QuartOut:
                    float q = p - 1f;
                    return 1f - q * q * q * q;
                default:
                    return p;
            }
        }
    }
}
