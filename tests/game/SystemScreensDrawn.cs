using System.Collections.Generic;
using System.Globalization;
using OrrexEngine;
using OrrexTesting;

namespace GameScreensTests
{
    // The system's own screens drawn over the game, as things drawn: each
    // screen up is "SystemScreen/KIND" over the whole screen and each of its
    // controls "SystemScreen/KIND/CONTROL" in its frame, KIND the screen's
    // kind in one word ("PhotoPicker", "MailComposer", "Alert", "StorePage",
    // "NotificationBanner") and CONTROL "Cancel", "Send", "Done", "Open",
    // "Button" (an alert's, any of them) or "Picture" (any of the picker's),
    // so that the screen plan names them as it names the game's.
    public static class SystemScreensDrawn
    {
        public const string Panel = "SystemScreen";

        public static List<Drawn> Scan()
        {
            List<Drawn> drawn = new List<Drawn>();
            float width, height;
            SystemScreenFixtures.ScreensArea(out width, out height);
            // Points from the top left to the screen's pixels from the bottom left.
            float scale = height > 0f ? Screen.height / height : 1f;
            foreach (string line in SystemScreenFixtures.ScreensUp())
            {
                string[] parts = line.Split('|');
                Drawn item = new Drawn();
                item.panel = Panel;
                item.path = Panel + "/" + Word(parts[0]);
                if (parts.Length == 1)
                {
                    item.rect = new Rect(0f, 0f, Screen.width, Screen.height);
                }
                else
                {
                    string control = parts[1];
                    int space = control.IndexOf(' ');
                    item.path += "/" + (space > 0 ? control.Substring(0, space) : control);
                    float x = Number(parts[2]), y = Number(parts[3]), w = Number(parts[4]), h = Number(parts[5]);
                    item.rect = new Rect(x * scale, Screen.height - (y + h) * scale, w * scale, h * scale);
                }
                drawn.Add(item);
            }
            return drawn;
        }

        // "photo picker" to "PhotoPicker".
        static string Word(string kind)
        {
            string word = "";
            foreach (string part in kind.Split(' '))
                word += char.ToUpperInvariant(part[0]) + part.Substring(1);
            return word;
        }

        static float Number(string text)
        {
            return float.Parse(text, CultureInfo.InvariantCulture);
        }
    }
}
