using OrrexEngine;

// Script audio filters: each records the blocks it is handed.
namespace ScriptFixtures
{
    public class HalfGainFilter : MonoBehaviour
    {
        public static int calls;
        public static int lastLength;
        public static int lastChannels;

        void OnAudioFilterRead(float[] data, int channels)
        {
            calls++;
            lastLength = data.Length;
            lastChannels = channels;
            for (int i = 0; i < data.Length; i++)
                data[i] *= 0.5f;
        }
    }

    public class ThrowingFilter : MonoBehaviour
    {
        public static int calls;

        void OnAudioFilterRead(float[] data, int channels)
        {
            calls++;
            for (int i = 0; i < data.Length; i++)
                data[i] = 1.0f;
            throw new System.InvalidOperationException("filter broke");
        }
    }

    // Makes its own sound: a constant 0.25 on every sample.
    public class ConstantGenerator : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; i++)
                data[i] = 0.25f;
        }
    }
}
