using System.Runtime.CompilerServices;
using OrrexEngine;

// Time.deltaTime and Random.value read from scripts against an empty internal
// call, in loops long enough to spread the cost of entering managed code.
namespace OrrexBench
{
    public static class TimeRandomLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyCall();

        public static void EmptyCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyCall();
        }

        public static float DeltaTimeReads(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; i++)
                sum += Time.deltaTime;
            return sum;
        }

        public static float RandomValueReads(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; i++)
                sum += Random.value;
            return sum;
        }
    }
}
