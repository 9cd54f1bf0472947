using System.Collections.Generic;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexNativeKit
{
    // The game object the native half's results reach through the plug-in
    // message queue, one JSON text each; made on first use and kept across
    // level loads. Results are raised as events in the frame the queue
    // delivers them.
    internal sealed class KitReceiver : MonoBehaviour
    {
        internal const string ObjectName = "OrrexNativeKit";
        private static KitReceiver s_Current;

        internal static KitReceiver Current
        {
            get
            {
                if (s_Current == null)
                {
                    GameObject host = new GameObject(ObjectName);
                    Object.DontDestroyOnLoad(host);
                    s_Current = host.AddComponent<KitReceiver>();
                }
                return s_Current;
            }
        }

        internal static void Ensure()
        {
            if (Current == null)
                Debug.LogError("OrrexNativeKit: the receiver could not be made");
        }

        void OnNativeKitMessage(string text)
        {
            Dictionary<string, object> message;
            try
            {
                message = Json.Parse(text) as Dictionary<string, object>;
            }
            catch (JsonException e)
            {
                Debug.LogError("OrrexNativeKit: a message that is not JSON (" + e.Message + ") dropped: " + text);
                return;
            }
            string name = message != null ? message.ContainsKey("event") ? message["event"] as string : null : null;
            if (name == null || !Dispatch(name, message))
                Debug.LogError("OrrexNativeKit: a message with an unknown event dropped: " + text);
        }

        private static bool Dispatch(string name, Dictionary<string, object> message)
        {
            string channel = Field(message, "channel");
            if (channel == "dialogs")
                return Dialogs.Receive(name, message);
            if (channel == "bindings")
                return ProductViewController.Receive(name, message);
            return NativeKit.Receive(name, message);
        }

        internal static string Field(Dictionary<string, object> message, string key)
        {
            object value;
            return message.TryGetValue(key, out value) ? value as string : null;
        }

        internal static long Number(Dictionary<string, object> message, string key)
        {
            object value;
            return message.TryGetValue(key, out value) && value is double ? (long)(double)value : 0;
        }
    }
}
