using System;
using OrrexEngine;

// Script classes with OnGUI that record each pass as "<game object>.OnGUI <event type>".
namespace ScriptFixtures
{
    public class GUIPassRecorder : MonoBehaviour
    {
        void OnGUI() { Native.Trace(name + ".OnGUI " + Event.current.type); }
    }

    // Records its layout pass, then throws from its repaint pass.
    public class GUIRepaintThrower : MonoBehaviour
    {
        void OnGUI()
        {
            Native.Trace(name + ".OnGUI " + Event.current.type);
            if (Event.current.type == EventType.Repaint)
                throw new InvalidOperationException("repaint pass of " + name);
        }
    }
}
