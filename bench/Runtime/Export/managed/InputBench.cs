using OrrexEngine;

// Input.GetAxis and Input.GetKey read from scripts, as a script polls them
// every frame; the baseline is MathLoops.EmptyCalls.
namespace OrrexBench
{
    public static class InputLoops
    {
        public static float AxisReads(int count, string name)
        {
            float sum = 0f;
            for (int i = 0; i < count; i++)
                sum += Input.GetAxis(name);
            return sum;
        }

        public static int KeyReads(int count)
        {
            int held = 0;
            for (int i = 0; i < count; i++)
            {
                if (Input.GetKey(32))
                    held++;
            }
            return held;
        }
    }
}
