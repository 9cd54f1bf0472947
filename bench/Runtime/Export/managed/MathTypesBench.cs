using System;
using System.Runtime.CompilerServices;
using OrrexEngine;

// The managed value types against the same arithmetic on plain floats, and a
// native quaternion call against an empty internal call, in loops long enough
// to spread the cost of entering managed code.
namespace OrrexBench
{
    public static class MathLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyCall();

        // Four operations per step: +, Dot, Lerp and normalized.
        public static float Vector3Steps(int steps)
        {
            Vector3 sum = new Vector3(0.5f, 0.25f, 0.125f);
            Vector3 step = new Vector3(0.001f, -0.002f, 0.003f);
            float checksum = 0f;
            for (int i = 0; i < steps; i++)
            {
                sum = sum + step;
                checksum += Vector3.Dot(sum, step);
                Vector3 blended = Vector3.Lerp(sum, step, 0.5f);
                sum = blended.normalized;
            }
            return checksum + sum.x + sum.y + sum.z;
        }

        // Vector3Steps spelled out on floats, clamp and length test included.
        public static float FloatSteps(int steps)
        {
            float x = 0.5f, y = 0.25f, z = 0.125f;
            float sx = 0.001f, sy = -0.002f, sz = 0.003f;
            float checksum = 0f;
            for (int i = 0; i < steps; i++)
            {
                x = x + sx;
                y = y + sy;
                z = z + sz;
                checksum += x * sx + y * sy + z * sz;
                float t = 0.5f;
                t = t < 0f ? 0f : (t > 1f ? 1f : t);
                float bx = x + (sx - x) * t, by = y + (sy - y) * t, bz = z + (sz - z) * t;
                float length = (float)Math.Sqrt((double)(bx * bx + by * by + bz * bz));
                if (length > 1E-05f)
                {
                    x = bx / length;
                    y = by / length;
                    z = bz / length;
                }
                else
                {
                    x = 0f;
                    y = 0f;
                    z = 0f;
                }
            }
            return checksum + x + y + z;
        }

        public static float Slerps(int count)
        {
            Quaternion from = Quaternion.identity;
            Quaternion to = new Quaternion(0f, 0.70710677f, 0f, 0.70710677f);
            float checksum = 0f;
            for (int i = 0; i < count; i++)
                checksum += Quaternion.Slerp(from, to, (i & 255) * 0.00390625f).y;
            return checksum;
        }

        public static void EmptyCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyCall();
        }
    }
}
