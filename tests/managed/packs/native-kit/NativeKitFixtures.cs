using System;
using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace NativeKitTests
{
    // Every kit event as one line, in the order they are raised.
    public static class Events
    {
        public static readonly List<string> lines = new List<string>();
        private static bool s_Listening;

        public static void Listen()
        {
            lines.Clear();
            if (s_Listening)
                return;
            s_Listening = true;
            NativeKit.pickerShown += () => lines.Add("pickerShown");
            NativeKit.pickerHidden += () => lines.Add("pickerHidden");
            NativeKit.pickerCancelled += () => lines.Add("pickerCancelled");
            NativeKit.photoChosen += path => lines.Add("photoChosen " + path);
            NativeKit.imageSized += (w, h, path) => lines.Add("imageSized " + w + " " + h + " " + path);
            Dialogs.alertDismissed += (sender, e) => lines.Add("alertDismissed " + e.button);
            Dialogs.mediaPicked += (sender, e) => lines.Add("mediaPicked " + e.image);
            Dialogs.pickerCancelled += (sender, e) => lines.Add("dialogsPickerCancelled " + (e.image == null));
        }

        public static string All
        {
            get { return string.Join(" / ", lines.ToArray()); }
        }
    }

    public static class Log
    {
        // The entries of a capture whose message holds the text.
        public static string[] With(string[] log, string text)
        {
            return Array.FindAll(log, entry => entry.Contains(text));
        }

        public static string Show(string[] log)
        {
            return string.Join(" / ", log);
        }

        // Plays up to the input's frame, serves it and delivers what it
        // queued; the log of it all.
        public static string[] Serve(int frame)
        {
            return NativeFixtures.CaptureLog(() =>
            {
                NativeFixtures.PlayUntilFrame(frame);
                NativeFixtures.PlayFrames(2);
            });
        }
    }

    public static class Pictures
    {
        // A PNG file's size from its header.
        public static string SizeOf(string path)
        {
            byte[] bytes = File.ReadAllBytes(path);
            Assert.IsTrue(bytes.Length > 24 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G', path + " is a PNG");
            int width = (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
            int height = (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23];
            return width + " x " + height;
        }

        // A PNG of that size under the persistent data folder.
        public static string Write(string name, int width, int height)
        {
            Texture2D texture = new Texture2D(width, height);
            byte[] png = texture.EncodeToPNG();
            OrrexEngine.Object.Destroy(texture);
            string path = Path.Combine(Application.persistentDataPath, name);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllBytes(path, png);
            return path;
        }
    }
}
