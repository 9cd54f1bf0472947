using System;
using System.Collections.Generic;
using OrrexEngine;

namespace OrrexEngineGUITests
{
    // A behaviour whose OnGUI runs what the test hands it, on every event or
    // on one kind, and notes the event types it saw.
    public class GUIProbe : MonoBehaviour
    {
        public Action<Event> onGUI;
        public List<EventType> seen = new List<EventType>();

        public void OnGUI()
        {
            seen.Add(Event.current.rawType);
            if (onGUI != null)
                onGUI(Event.current);
        }
    }
}
