using System.Collections.Generic;
using System.Runtime.InteropServices;
using OrrexEngine;

namespace OrrexEngineSceneTests
{
    // Script components the scene tests add; each records what reached it.
    public class Receiver : MonoBehaviour
    {
        public int calls;
        public object lastValue = "never called";

        public void Ping(object value)
        {
            calls++;
            lastValue = value;
        }

        // A message without a value reaches methods without parameters.
        public void Poke()
        {
            calls++;
            lastValue = null;
        }
    }

    public class OtherReceiver : Receiver
    {
    }

    // Records the plug-in messages it gets; "relay" queues one more.
    public class PluginRelay : MonoBehaviour
    {
        public readonly List<string> texts = new List<string>();

        [DllImport("__Internal")]
        public static extern void QueuePluginMessage(string objectName, string methodName, string text);

        public void OnRelay(string text)
        {
            texts.Add(text);
            if (text == "relay")
                QueuePluginMessage(name, "OnRelay", "queued by the receiver");
        }
    }

    public class Marker : MonoBehaviour
    {
    }
}
