using System.Runtime.CompilerServices;
using OrrexEngine;

// Lighting bindings from scripts, as a script flickering a light or moving a
// line every frame does, against empty internal calls of the same shape.
namespace OrrexBench
{
    public static class LightingLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyFloatCall(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int EmptyStaticIntCall();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyPositionCall(object self, int index, ref Vector3 position);

        public static Light NewLight()
        {
            return new GameObject("Bench light").AddComponent<Light>();
        }

        public static LineRenderer NewLine()
        {
            LineRenderer line = new GameObject("Bench line").AddComponent<LineRenderer>();
            line.SetVertexCount(2);
            return line;
        }

        public static void IntensitySets(Light light, int count)
        {
            for (int i = 0; i < count; i++)
                light.intensity = (i & 1) == 0 ? 0.5f : 0.75f;
        }

        public static void EmptyFloatCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyFloatCall((i & 1) == 0 ? 0.5f : 0.75f);
        }

        public static void PositionSets(LineRenderer line, int count)
        {
            Vector3 position = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
            {
                position.x = i;
                line.SetPosition(i & 1, position);
            }
        }

        public static void EmptyPositionCalls(LineRenderer line, int count)
        {
            Vector3 position = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
            {
                position.x = i;
                EmptyPositionCall(line, i & 1, ref position);
            }
        }

        public static int PixelLightCountReads(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
                sum += QualitySettings.pixelLightCount;
            return sum;
        }

        public static int EmptyStaticIntCalls(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
                sum += EmptyStaticIntCall();
            return sum;
        }
    }
}
