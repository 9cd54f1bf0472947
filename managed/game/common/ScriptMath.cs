using System.Globalization;
using OrrexEngine;

// Small numeric helpers of the game's behaviours. The ones that meet values
// they cannot use log a line and answer a neutral value, so a behaviour
// with a bad setting keeps running.
public static class ScriptMath
{
    const string Separator = ":";
    const string Pad = "0";

    public static float Difference(float a, float b)
    {
        return a > b ? a - b : b - a;
    }

    public static float Absolute(float a)
    {
        return a < 0f ? -a : a;
    }

    public static float Ratio(float a, float b)
    {
        return a / b;
    }

    public static float Fraction(float a, float b)
    {
        return a / b;
    }

    public static float Share(float a, float b)
    {
        return a / b;
    }

    // (b / a) * c: c scaled by how b compares with a.
    public static float ScaleBy(float a, float b, float c)
    {
        return b / a * c;
    }

    public static float Product(float a, float b)
    {
        return a * b;
    }

    // Whether a is nearer the target than b.
    public static bool IsCloser(float a, float b, float target)
    {
        return Difference(a, target) < Difference(b, target);
    }

    // Both ends included.
    public static int RandomInt(int min, int max)
    {
        return Random.Range(min, max + 1);
    }

    public static int RollPercent()
    {
        return RandomInt(1, 100);
    }

    public static bool CoinFlip()
    {
        return RandomInt(0, 1) == 0;
    }

    public static Vector3 Scale(Vector3 a, Vector3 b)
    {
        return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
    }

    // Each component moved by that fraction of its distance to the target.
    public static Vector3 StepToward(Vector3 from, Vector3 to, float fraction)
    {
        return new Vector3(Step(from.x, to.x, fraction), Step(from.y, to.y, fraction), Step(from.z, to.z, fraction));
    }

    static float Step(float from, float to, float fraction)
    {
        if (from > to)
            return from - Difference(from, to) * fraction;
        if (from < to)
            return from + Difference(from, to) * fraction;
        return from;
    }

    // v from [inMin, inMax] onto [outMin, outMax], not clamped; lines for
    // a value outside the range and for empty or reversed ranges.
    public static float Remap(float v, float inMin, float inMax, float outMin, float outMax)
    {
        if (v < inMin || v > inMax)
            Debug.Log("ScriptMath.Remap: " + v + " is outside its input range");
        if (inMax <= inMin)
            Debug.Log("ScriptMath.Remap: the input range is empty or reversed");
        if (outMax <= outMin)
            Debug.Log("ScriptMath.Remap: the output range is empty or reversed");
        return (v - inMin) / Difference(inMin, inMax) * Difference(outMin, outMax) + outMin;
    }

    // v from [inMin, inMax] onto [outMin, outMax] (either may run downward),
    // held to the input range's ends.
    public static float RemapClamped(float v, float inMin, float inMax, float outMin, float outMax)
    {
        if (v == inMin)
            return outMin;
        if (v == inMax)
            return outMax;
        if (inMin == inMax)
        {
            Debug.Log("ScriptMath.RemapClamped: the input range is empty");
            return outMin;
        }
        if (outMin == outMax)
        {
            Debug.Log("ScriptMath.RemapClamped: the output range is empty");
            return outMin;
        }
        float w = v;
        if (v < inMin && inMin < inMax)
        {
            Debug.Log("ScriptMath.RemapClamped: " + v + " is below its input range");
            w = inMin;
        }
        else if (inMax < inMin && inMin < v)
        {
            Debug.Log("ScriptMath.RemapClamped: " + v + " is beyond its input range");
            w = inMax;
        }
        float r = Difference(outMin, outMax) * (Difference(w, inMin) / Difference(inMin, inMax));
        return outMin > outMax ? outMin - r : outMin + r;
    }

    // How far the object's position is from one edge of the camera's view
    // (GameNames.Labels.EdgeTop, EdgeBottom, EdgeRight, EdgeLeft): positive
    // inside the view, negative beyond that edge.
    public static float EdgeDistance(GameObject obj, Camera cam, string side)
    {
        Vector3 p = obj.transform.position;
        if (side == GameNames.Labels.EdgeTop)
        {
            Vector3 far = cam.ScreenToWorldPoint(new Vector3(cam.pixelWidth, cam.pixelHeight, p.z));
            return far.y < p.y ? -Difference(far.y, p.y) : Difference(far.y, p.y);
        }
        if (side == GameNames.Labels.EdgeBottom)
        {
            Vector3 near = cam.ScreenToWorldPoint(new Vector3(0f, 0f, p.z));
            return p.y < near.y ? -Difference(near.y, p.y) : Difference(near.y, p.y);
        }
        if (side == GameNames.Labels.EdgeRight)
        {
            Vector3 far = cam.ScreenToWorldPoint(new Vector3(cam.pixelWidth, cam.pixelHeight, p.z));
            return far.x < p.x ? -Difference(far.x, p.x) : Difference(far.x, p.x);
        }
        if (side == GameNames.Labels.EdgeLeft)
        {
            Vector3 near = cam.ScreenToWorldPoint(new Vector3(0f, 0f, p.z));
            return p.x < near.x ? -Difference(near.x, p.x) : Difference(near.x, p.x);
        }
        Debug.Log("ScriptMath.EdgeDistance: no screen edge \"" + side + "\"");
        return 0f;
    }

    // Minutes and seconds of the seconds rounded up, the minutes wrapping
    // at the hour: 61.2 gives "1:02".
    public static string ClockText(float seconds)
    {
        int n = Mathf.CeilToInt(seconds);
        int s = n % 60;
        int m = n / 60 % 60;
        string text = ((float)m).ToString("F0", CultureInfo.InvariantCulture) + Separator;
        if (s <= 9)
            text += Pad;
        return text + ((float)s).ToString("F0", CultureInfo.InvariantCulture);
    }

    // A uniform choice among the integers of [min, max] other than the
    // excluded ones; 0 with a log line when none is left.
    public static int RandomExcept(int min, int max, int excluded)
    {
        return RandomExcept(min, max, 1, excluded, excluded, excluded, excluded);
    }

    public static int RandomExcept(int min, int max, int excluded1, int excluded2)
    {
        return RandomExcept(min, max, 2, excluded1, excluded2, excluded2, excluded2);
    }

    public static int RandomExcept(int min, int max, int excluded1, int excluded2, int excluded3)
    {
        return RandomExcept(min, max, 3, excluded1, excluded2, excluded3, excluded3);
    }

    public static int RandomExcept(int min, int max, int excluded1, int excluded2, int excluded3, int excluded4)
    {
        return RandomExcept(min, max, 4, excluded1, excluded2, excluded3, excluded4);
    }

    static int RandomExcept(int min, int max, int excludedCount, int e1, int e2, int e3, int e4)
    {
        int count = max - min + 1;
        Debug.Log("ScriptMath.RandomExcept: from " + min + " to " + max + ", " + count + " candidates");
        int n = count;
        for (int k = 0; k < excludedCount; ++k)
        {
            int e = Excluded(k, e1, e2, e3, e4);
            if (e < min || e > max)
            {
                Debug.Log("ScriptMath.RandomExcept: " + e + " is not a candidate");
                continue;
            }
            // A value excluded twice leaves one candidate fewer, not two, so
            // the draws stay uniform.
            bool repeated = false;
            for (int j = 0; j < k; ++j)
                repeated |= Excluded(j, e1, e2, e3, e4) == e;
            if (!repeated)
                --n;
        }
        if (n < 1)
        {
            Debug.Log("ScriptMath.RandomExcept: every candidate is excluded");
            return 0;
        }
        for (int i = min; i < min + count; ++i)
        {
            if (IsExcluded(i, excludedCount, e1, e2, e3, e4))
                continue;
            if (Random.value <= 1f / n)
                return i;
            --n;
        }
        Debug.Log("ScriptMath.RandomExcept: no candidate was taken");
        return 0;
    }

    static int Excluded(int k, int e1, int e2, int e3, int e4)
    {
        return k == 0 ? e1 : k == 1 ? e2 : k == 2 ? e3 : e4;
    }

    static bool IsExcluded(int i, int excludedCount, int e1, int e2, int e3, int e4)
    {
        for (int k = 0; k < excludedCount; ++k)
        {
            if (Excluded(k, e1, e2, e3, e4) == i)
                return true;
        }
        return false;
    }
}
