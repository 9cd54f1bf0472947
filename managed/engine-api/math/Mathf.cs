using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Single-precision math for scripts. The System.Math functions are
    // evaluated in double precision and rounded back to single.
    public partial struct Mathf
    {
        public const float Deg2Rad = 0.0174532924f;
        public const float Rad2Deg = 57.2957802f;
        // The smallest normal single, not float.Epsilon.
        public const float Epsilon = 1.17549435E-38f;
        public const float Infinity = float.PositiveInfinity;

        public static float Sin(float f)
        {
            return (float)Math.Sin((double)f);
        }

        public static float Cos(float f)
        {
            return (float)Math.Cos((double)f);
        }

        public static float Tan(float f)
        {
            return (float)Math.Tan((double)f);
        }

        public static float Asin(float f)
        {
            return (float)Math.Asin((double)f);
        }

        public static float Acos(float f)
        {
            return (float)Math.Acos((double)f);
        }

        public static float Atan(float f)
        {
            return (float)Math.Atan((double)f);
        }

        public static float Atan2(float y, float x)
        {
            return (float)Math.Atan2((double)y, (double)x);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Sqrt(float f)
        {
            return (float)Math.Sqrt((double)f);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Abs(float f)
        {
            return Math.Abs(f);
        }

        // int.MinValue raises OverflowException.
        public static int Abs(int value)
        {
            return Math.Abs(value);
        }

        // A NaN in either argument gives b.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Min(float a, float b)
        {
            return a < b ? a : b;
        }

        // 0 for an empty array.
        public static float Min(params float[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < count; i++)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        public static int Min(int a, int b)
        {
            return a < b ? a : b;
        }

        // 0 for an empty array.
        public static int Min(params int[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < count; i++)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        // A NaN in either argument gives b.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Max(float a, float b)
        {
            return a > b ? a : b;
        }

        // 0 for an empty array.
        public static float Max(params float[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < count; i++)
            {
                if (values[i] > result)
                    result = values[i];
            }
            return result;
        }

        public static int Max(int a, int b)
        {
            return a > b ? a : b;
        }

        // 0 for an empty array.
        public static int Max(params int[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < count; i++)
            {
                if (values[i] > result)
                    result = values[i];
            }
            return result;
        }

        public static float Pow(float f, float p)
        {
            return (float)Math.Pow((double)f, (double)p);
        }

        public static float Exp(float power)
        {
            return (float)Math.Exp((double)power);
        }

        // The logarithm of f to base p.
        public static float Log(float f, float p)
        {
            return (float)Math.Log((double)f, (double)p);
        }

        public static float Log(float f)
        {
            return (float)Math.Log((double)f);
        }

        public static float Log10(float f)
        {
            return (float)Math.Log10((double)f);
        }

        public static float Ceil(float f)
        {
            return (float)Math.Ceiling((double)f);
        }

        public static float Floor(float f)
        {
            return (float)Math.Floor((double)f);
        }

        // Halves go to the even neighbour: 2.5 gives 2.
        public static float Round(float f)
        {
            return (float)Math.Round((double)f);
        }

        // NaN and values outside the int range give what the runtime's
        // unchecked conversion gives (int.MinValue here).
        public static int CeilToInt(float f)
        {
            return (int)Math.Ceiling((double)f);
        }

        public static int FloorToInt(float f)
        {
            return (int)Math.Floor((double)f);
        }

        public static int RoundToInt(float f)
        {
            return (int)Math.Round((double)f);
        }

        // 1 for 0 and -0, -1 for NaN.
        public static float Sign(float f)
        {
            return f >= 0f ? 1f : -1f;
        }

        // min is not compared with max.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        // NaN stays NaN.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static float Clamp01(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        public static float Lerp(float from, float to, float t)
        {
            return from + (to - from) * Clamp01(t);
        }

        // Along the shorter way round; the result is not wrapped into a range.
        public static float LerpAngle(float a, float b, float t)
        {
            float delta = Repeat(b - a, 360f);
            if (delta > 180f)
                delta -= 360f;
            return a + delta * Clamp01(t);
        }

        // A negative maxDelta moves away from target.
        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        public static float MoveTowardsAngle(float current, float target, float maxDelta)
        {
            target = current + DeltaAngle(current, target);
            return MoveTowards(current, target, maxDelta);
        }

        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2f * t * t * t + 3f * t * t;
            return to * t + from * (1f - t);
        }

        public static float Gamma(float value, float absmax, float gamma)
        {
            bool negative = value < 0f;
            float absValue = Abs(value);
            if (absValue > absmax)
                return negative ? -absValue : absValue;
            float result = Pow(absValue / absmax, gamma) * absmax;
            return negative ? -result : result;
        }

        // Relative for large values, with an absolute floor of 8 * Epsilon near 0.
        public static bool Approximately(float a, float b)
        {
            return Abs(b - a) < Max(1E-06f * Max(Abs(a), Abs(b)), Epsilon * 8f);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        // A critically damped spring towards target; the polynomial stands in
        // for e^-x. A step that reaches or passes target ends on it, at rest.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float exp = 1f / (1f + x + 0.48f * x * x + 0.235f * x * x * x);
            float change = current - target;
            float targetIn = target;
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * exp;
            float output = target + (change + temp) * exp;
            if (targetIn - current > 0f == output > targetIn)
            {
                output = targetIn;
                currentVelocity = (output - targetIn) / deltaTime;
            }
            return output;
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        // t wrapped into [0, length) for a positive length.
        public static float Repeat(float t, float length)
        {
            return t - Floor(t / length) * length;
        }

        // t folded back and forth between 0 and length.
        public static float PingPong(float t, float length)
        {
            t = Repeat(t, length * 2f);
            return length - Abs(t - length);
        }

        // 0 when from equals to.
        public static float InverseLerp(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0f;
                if (value > to)
                    return 1f;
                value -= from;
                value /= to - from;
                return value;
            }
            if (from > to)
            {
                if (value < to)
                    return 1f;
                if (value > from)
                    return 0f;
                return 1f - (value - to) / (from - to);
            }
            return 0f;
        }

        // The shortest signed difference, in (-180, 180].
        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360f);
            if (delta > 180f)
                delta -= 360f;
            return delta;
        }

        // The nearer power of two; a tie takes the larger one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        // True for 0 as well.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        // 0 for 0 and for negative values; 2^31 comes back as int.MinValue.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        // Mostly 0..1, mirrored about both axes; 0.4653 at integer points.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);

        // Where the line through p1 and p2 crosses the one through p3 and p4;
        // false, with result untouched, for parallel lines.
        public static bool LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float t, u;
            if (!LineParameters(p1, p2, p3, p4, out t, out u))
                return false;
            result = new Vector2(p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y));
            return true;
        }

        // As LineIntersection, for the segments; their end points count as inside.
        public static bool LineSegmentIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float t, u;
            if (!LineParameters(p1, p2, p3, p4, out t, out u))
                return false;
            if (t < 0f || t > 1f || u < 0f || u > 1f)
                return false;
            result = new Vector2(p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y));
            return true;
        }

        // The crossing at p1 + t (p2 - p1) = p3 + u (p4 - p3); false when the
        // lines are parallel or degenerate. A NaN t or u passes range tests.
        private static bool LineParameters(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, out float t, out float u)
        {
            float bx = p2.x - p1.x;
            float by = p2.y - p1.y;
            float dx = p4.x - p3.x;
            float dy = p4.y - p3.y;
            float denominator = bx * dy - by * dx;
            t = 0f;
            u = 0f;
            if (denominator == 0f)
                return false;
            float cx = p3.x - p1.x;
            float cy = p3.y - p1.y;
            t = (cx * dy - cy * dx) / denominator;
            u = (cx * by - cy * bx) / denominator;
            return true;
        }
    }
}
