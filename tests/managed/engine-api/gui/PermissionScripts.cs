using System;
using OrrexEngine;

namespace OrrexEnginePermissionTests
{
    // Counts the GUI events it is given.
    public class GUICounter : MonoBehaviour
    {
        public int events;

        void OnGUI()
        {
            events++;
        }
    }

    public static class PermissionScripts
    {
        public const string kTooSmall = "The screen is too small for the permission dialog (385 x 155 needed); the request is denied.";

        // The messages of captured log entries, joined.
        public static string Messages(string[] entries)
        {
            return string.Join("; ", Array.ConvertAll(entries, e => e.Substring(e.IndexOf('|', e.IndexOf('|') + 1) + 1)));
        }
    }
}
