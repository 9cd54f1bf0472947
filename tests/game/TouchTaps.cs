using System;
using System.Collections.Generic;
using System.IO;
using OrrexEngine;

namespace GameScreensTests
{
    // A touch of an input file that ends where it began, without moving: a
    // tap or a long press.
    public struct TouchTap
    {
        public int began;
        public int ended;
        // [Units: points from the top left of the screen]
        public Vector2 point;
    }

    // The taps of a scripted input file (Platform/uikit/README.md, its
    // format), in the order they begin; other lines are passed over.
    public static class TouchTaps
    {
        public static List<TouchTap> Read(string path)
        {
            List<TouchTap> taps = new List<TouchTap>();
            Dictionary<string, TouchTap> down = new Dictionary<string, TouchTap>();
            Dictionary<string, bool> moved = new Dictionary<string, bool>();
            int frame = 0;
            foreach (string line in File.ReadAllLines(path))
            {
                string[] words = line.Split(new[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries);
                if (words.Length == 2 && words[0] == "frame")
                    frame = int.Parse(words[1]);
                if (words.Length < 3 || words[0] != "touch")
                    continue;
                string id = words[1];
                if (words[2] == "began" && words.Length >= 5)
                {
                    TouchTap tap = new TouchTap();
                    tap.began = frame;
                    tap.point = new Vector2(Number(words[3]), Number(words[4]));
                    down[id] = tap;
                    moved[id] = false;
                }
                else if (words[2] == "moved" && down.ContainsKey(id))
                    moved[id] = true;
                else if (words[2] == "ended" && down.ContainsKey(id))
                {
                    TouchTap tap = down[id];
                    tap.ended = frame;
                    if (!moved[id])
                        taps.Add(tap);
                    down.Remove(id);
                }
                else if (words[2] == "cancelled" || words[2] == "lost")
                    down.Remove(id);
            }
            taps.Sort((a, b) => a.began.CompareTo(b.began));
            return taps;
        }

        static float Number(string word)
        {
            return float.Parse(word, System.Globalization.CultureInfo.InvariantCulture);
        }
    }
}
