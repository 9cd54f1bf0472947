using OrrexEngine;

// Time.deltaTime and Random.value read from scripts, in loops long enough to
// spread the cost of entering managed code; the baseline is MathLoops.EmptyCalls.
namespace OrrexBench
{
    public static class TimeRandomLoops
    {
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
