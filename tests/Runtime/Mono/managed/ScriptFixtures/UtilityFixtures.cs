using System.Collections;
using OrrexEngine;

// Targets of the scripting utilities: invokes, messages by name, searches.
namespace ScriptFixtures
{
    public class InvokeTargets : MonoBehaviour
    {
        void M() { Native.Trace(name + ".M"); }
        void Other() { Native.Trace(name + ".Other"); }
        void WithParameter(int value) { Native.Trace(name + ".WithParameter"); }
    }

    public class SendTargets : MonoBehaviour
    {
        void Ping() { Native.Trace(name + ".Ping"); }
        void PingWith(int value) { Native.Trace(name + ".PingWith " + value); }
        IEnumerator PingRoutine() { Native.Trace(name + ".PingRoutine"); yield return null; Native.Trace(name + ".PingRoutine resumed"); }
        void Hooked() { Native.Trace("hooked " + GetInstanceID()); Native.Hook(this); }
    }

    // The same message name as SendTargets with another parameter type.
    public class OtherSendTargets : MonoBehaviour
    {
        void PingWith(float value) { Native.Trace(name + ".PingWith float " + value); }
    }

    public class Findable : MonoBehaviour
    {
    }
}
