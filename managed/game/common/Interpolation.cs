using System;
using System.Collections;
using OrrexEngine;

// The curves of Interpolation.EasingFor, in this order.
public enum EasingKind
{
    Linear = 0,
    QuadIn = 1,
    QuadOut = 2,
    QuadInOut = 3,
    CubicIn = 4,
    CubicOut = 5,
    CubicInOut = 6,
    QuartIn = 7,
    QuartOut = 8,
    QuartInOut = 9,
    QuintIn = 10,
    QuintOut = 11,
    QuintInOut = 12,
    SineIn = 13,
    SineOut = 14,
    SineInOut = 15,
    ExpoIn = 16,
    ExpoOut = 17,
    ExpoInOut = 18,
    CircIn = 19,
    CircOut = 20,
    CircInOut = 21,
}

// Easing by kind and the lazy point sequences built on it: eased paths,
// eased Bézier curves through nodes that may move, Catmull-Rom splines, and
// the timer and counter that drive them. A sequence yields one value per
// MoveNext (a Vector3, a float for Timer, an int for Counter), typically
// once a frame, and cannot be restarted.
public static class Interpolation
{
    public delegate float EasingFunction(float start, float distance, float elapsed, float duration);
    public delegate Vector3 PointOfTransform(Transform t);
    public delegate Vector3 PointOfVector(Vector3 v);

    delegate float Curve(float t, float b, float c, float d);

    // Easing's curves with the elapsed time held at the duration, so a
    // consumer that overshoots the end still gets the end value.
    static readonly EasingFunction[] s_Curves =
    {
        Held(Easing.Linear),
        Held(Easing.QuadIn), Held(Easing.QuadOut), Held(Easing.QuadInOut),
        Held(Easing.CubicIn), Held(Easing.CubicOut), Held(Easing.CubicInOut),
        Held(Easing.QuartIn), Held(Easing.QuartOut), Held(Easing.QuartInOut),
        Held(Easing.QuintIn), Held(Easing.QuintOut), Held(Easing.QuintInOut),
        Held(Easing.SineIn), Held(Easing.SineOut), Held(Easing.SineInOut),
        Held(Easing.ExpoIn), Held(Easing.ExpoOut), Held(Easing.ExpoInOut),
        Held(Easing.CircIn), Held(Easing.CircOut), Held(Easing.CircInOut),
    };

    static EasingFunction Held(Curve curve)
    {
        return (start, distance, elapsed, duration) =>
            curve(elapsed > duration ? duration : elapsed, start, distance, duration);
    }

    // A kind outside 0..21 gives Linear.
    public static EasingFunction EasingFor(EasingKind kind)
    {
        int index = (int)kind;
        return s_Curves[index >= 0 && index < s_Curves.Length ? index : 0];
    }

    public static Vector3 EaseVector(EasingFunction f, Vector3 start, Vector3 distance, float elapsed, float duration)
    {
        return new Vector3(f(start.x, distance.x, elapsed, duration), f(start.y, distance.y, elapsed, duration),
                           f(start.z, distance.z, elapsed, duration));
    }

    public static IEnumerator EasedPath(EasingFunction f, Vector3 start, Vector3 end, float duration)
    {
        return Eased(f, start, end, duration, Timer(duration));
    }

    // slices + 2 points from start to end inclusive.
    public static IEnumerator EasedPathSlices(EasingFunction f, Vector3 start, Vector3 end, int slices)
    {
        return Eased(f, start, end, slices + 1, Counter(0, slices + 1, 1));
    }

    static IEnumerator Eased(EasingFunction f, Vector3 start, Vector3 end, float duration, IEnumerator driver)
    {
        Vector3 distance = end - start;
        while (driver.MoveNext())
            yield return EaseVector(f, start, distance, Elapsed(driver.Current), duration);
    }

    public static IEnumerator BezierPath(EasingFunction f, Transform[] nodes, float duration)
    {
        return Bezier(f, Refill(nodes, PositionOf), Count(nodes), duration, Timer(duration));
    }

    public static IEnumerator BezierPathSlices(EasingFunction f, Transform[] nodes, int slices)
    {
        return Bezier(f, Refill(nodes, PositionOf), Count(nodes), slices + 1, Counter(0, slices + 1, 1));
    }

    public static IEnumerator BezierPath(EasingFunction f, Vector3[] nodes, float duration)
    {
        return Bezier(f, Refill(nodes, Same), Count(nodes), duration, Timer(duration));
    }

    public static IEnumerator BezierPathSlices(EasingFunction f, Vector3[] nodes, int slices)
    {
        return Bezier(f, Refill(nodes, Same), Count(nodes), slices + 1, Counter(0, slices + 1, 1));
    }

    static int Count(Array nodes)
    {
        return nodes != null ? nodes.Length : 0;
    }

    static Action<Vector3[]> Refill(Transform[] nodes, PointOfTransform point)
    {
        return points => {
            for (int i = 0; i < points.Length; ++i)
                points[i] = point(nodes[i]);
        };
    }

    static Action<Vector3[]> Refill(Vector3[] nodes, PointOfVector point)
    {
        return points => {
            for (int i = 0; i < points.Length; ++i)
                points[i] = point(nodes[i]);
        };
    }

    // The points are read afresh for every value, so moving nodes are followed.
    static IEnumerator Bezier(EasingFunction f, Action<Vector3[]> refill, int count, float duration, IEnumerator driver)
    {
        if (count < 2)
            yield break;
        Vector3[] points = new Vector3[count];
        while (driver.MoveNext())
        {
            refill(points);
            yield return BezierPoint(f, points, Elapsed(driver.Current), duration);
        }
    }

    // De Casteljau's construction with f in place of the straight blend;
    // overwrites points.
    public static Vector3 BezierPoint(EasingFunction f, Vector3[] points, float elapsed, float duration)
    {
        for (int j = points.Length - 1; j > 0; --j)
        {
            for (int i = 0; i < j; ++i)
            {
                Vector3 a = points[i];
                Vector3 b = points[i + 1];
                points[i] = new Vector3(f(a.x, b.x - a.x, elapsed, duration), f(a.y, b.y - a.y, elapsed, duration),
                                        f(a.z, b.z - a.z, elapsed, duration));
            }
        }
        return points[0];
    }

    public static IEnumerator SplinePath(Transform[] nodes, int slices, bool loop)
    {
        return Spline(index => PositionOf(nodes[index]), Count(nodes), slices, loop);
    }

    public static IEnumerator SplinePath(Vector3[] nodes, int slices, bool loop)
    {
        return Spline(index => Same(nodes[index]), Count(nodes), slices, loop);
    }

    // A looping spline never ends.
    static IEnumerator Spline(Func<int, Vector3> point, int count, int slices, bool loop)
    {
        if (count < 2)
            yield break;
        yield return point(0);
        int last = count - 1;
        int current = 0;
        while (loop || current < last)
        {
            if (loop && current > last)
                current = 0;
            int previous = current == 0 ? (loop ? last : 0) : current - 1;
            int start = current;
            int end = current == last ? (loop ? 0 : last) : current + 1;
            int next = end == last ? (loop ? 0 : last) : end + 1;
            int steps = slices + 1;
            for (int step = 1; step <= steps; ++step)
                yield return CatmullRomPoint(point(previous), point(start), point(end), point(next), step, steps);
            ++current;
        }
    }

    public static Vector3 CatmullRomPoint(Vector3 previous, Vector3 start, Vector3 end, Vector3 next, float elapsed,
                                          float duration)
    {
        float p = elapsed / duration;
        float p2 = p * p;
        float p3 = p2 * p;
        return previous * (-0.5f * p3 + p2 - 0.5f * p) + start * (1.5f * p3 - 2.5f * p2 + 1f) +
               end * (-1.5f * p3 + 2f * p2 + 0.5f * p) + next * (0.5f * p3 - 0.5f * p2);
    }

    // Elapsed frame time from 0; the last value is the first at or past the
    // duration, so the end of a motion is never skipped. Nothing for a
    // duration of 0 or less.
    public static IEnumerator Timer(float duration)
    {
        float elapsed = 0f;
        while (elapsed < duration)
        {
            yield return elapsed;
            elapsed += Time.deltaTime;
            if (elapsed >= duration)
                yield return elapsed;
        }
    }

    public static IEnumerator Counter(int first, int last, int step)
    {
        for (int i = first; i <= last; i += step)
            yield return i;
    }

    public static Vector3 PositionOf(Transform t)
    {
        return t.position;
    }

    public static Vector3 Same(Vector3 v)
    {
        return v;
    }

    static float Elapsed(object value)
    {
        return value is int ? (int)value : (float)value;
    }
}
