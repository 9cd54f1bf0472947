using OrrexEngine;

// The receiver of the plug-in message benchmark.
namespace OrrexPluginBench
{
    public class PluginReceiver : MonoBehaviour
    {
        public int received;

        public void OnPluginMessage(string text)
        {
            ++received;
        }
    }
}
