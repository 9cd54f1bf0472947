using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

// Loops of one kind of call each, so that the cost of entering managed code
// from the benchmark is spread over many calls.
namespace OrrexBench
{
    public static class Calls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int ObjectArgument(OrrexEngine.Object target);

        [DllImport("__Internal")]
        private static extern void OrrexBenchEmptyNative();

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static void EmptyManaged()
        {
        }

        public static int InternalCalls(OrrexEngine.Object target, int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
                sum += ObjectArgument(target);
            return sum;
        }

        public static void PInvokes(int count)
        {
            for (int i = 0; i < count; i++)
                OrrexBenchEmptyNative();
        }

        public static void ManagedCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyManaged();
        }
    }
}
