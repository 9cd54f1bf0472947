using OrrexEngine;

// The script filter of the script-filter benchmark: it only counts its
// calls, so the figure is the bridge's own cost.
namespace OrrexScriptFilterBench
{
    public class EmptyFilter : MonoBehaviour
    {
        public static int calls;

        void OnAudioFilterRead(float[] data, int channels)
        {
            calls++;
        }
    }
}
