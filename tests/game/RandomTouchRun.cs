using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameScreensTests
{
    // A run of the game over an input file, read through the engine frame by
    // frame as a player would see it: what fails it is an error or an
    // exception in the log, a screen that is none of the plan's states, and
    // a tap on a way out of the state shown that gets no answer: neither a
    // change on the screen within AnswerFrames frames of its end nor a line
    // new to the log (one not logged in the AnswerFrames before, its numbers
    // apart) while it is tapped. The system's own screens over the game
    // (SystemScreensDrawn) are states too. The run is on the default phone:
    // input points are screen pixels (320 x 480 at scale 1), y from the top.
    public sealed class RandomTouchRun
    {
        public const int AnswerFrames = 60;
        // The screen is told every this many frames, at every tap and, while
        // a tap waits for its answer, every frame.
        const int SampleEvery = 10;
        // What each finding may repeat before the rest are only counted.
        const int ShownFindings = 20;

        sealed class Waiting
        {
            public TouchTap tap;
            public string state;
            public string wayOut;
            public long screen;
            public bool answered;
        }

        readonly List<ScreenState> m_States;
        readonly List<TouchTap> m_Taps;
        int m_NextTap;
        readonly List<Waiting> m_Waiting = new List<Waiting>();
        readonly List<string> m_Findings = new List<string>();
        readonly Dictionary<string, int> m_FindingCounts = new Dictionary<string, int>();
        readonly Dictionary<string, int> m_StateSamples = new Dictionary<string, int>();
        readonly Dictionary<string, int> m_WayOutsAnswered = new Dictionary<string, int>();
        // Each log line, its numbers left out, and the frame it was last logged in.
        readonly Dictionary<string, int> m_LastLogged = new Dictionary<string, int>();
        static readonly Regex Digits = new Regex("[0-9]+");
        int m_Samples;
        int m_Frame;
        // With trace, each change of state is printed as it is seen.
        readonly bool m_Trace;
        string m_Shown = "";
        string m_MemoryAtStart = "";
        readonly Stopwatch m_Clock = new Stopwatch();

        public RandomTouchRun(List<ScreenState> states, List<TouchTap> taps, bool trace)
        {
            m_States = states;
            m_Taps = taps;
            m_Trace = trace;
        }

        public List<string> findings
        {
            get { return m_Findings; }
        }

        // Whether a tap on the way out ("STATE: WAY OUT", as the summary
        // names it) was answered at least once.
        public bool Answered(string wayOut)
        {
            return m_WayOutsAnswered.ContainsKey(wayOut);
        }

        // Plays from the frames played so far up to `frames`.
        public void Play(int frames)
        {
            m_Clock.Start();
            for (m_Frame = 0; m_Frame < frames; ++m_Frame)
            {
                if (m_Frame == 100)
                    m_MemoryAtStart = Memory();
                while (m_NextTap < m_Taps.Count && m_Taps[m_NextTap].began < m_Frame)
                    ++m_NextTap;
                bool tapping = m_NextTap < m_Taps.Count && m_Taps[m_NextTap].began == m_Frame;
                // The first frame shows the launch image only.
                if (m_Frame > 0 && (m_Frame % SampleEvery == 0 || tapping || m_Waiting.Count > 0))
                    Look();
                NativeFixtures.BeginLogCapture();
                NativeFixtures.PlayFrames(1);
                Read(NativeFixtures.EndLogCapture());
                Expire();
                // The runner's recording device keeps every call it is made;
                // let go of them, so the memory figures are the game's.
                GraphicsFixtures.ClearDeviceCalls();
            }
            m_Clock.Stop();
        }

        // The screen now, before the frame that takes the next touches.
        void Look()
        {
            ++m_Samples;
            List<Drawn> drawn = ScreenScan.Scan();
            drawn.AddRange(SystemScreensDrawn.Scan());
            ScreenState state = ScreenStates.Of(m_States, drawn);
            long screen = Signature(drawn);
            foreach (Waiting waiting in m_Waiting)
                waiting.answered |= screen != waiting.screen;
            string shown = state != null ? state.name : "none of the plan's states: " + Panels(drawn);
            if (m_Trace && shown != m_Shown)
                Console.WriteLine("frame " + m_Frame + ": " + shown);
            m_Shown = shown;
            if (state == null)
            {
                Find("the screen is " + shown);
                return;
            }
            int seen;
            m_StateSamples.TryGetValue(state.name, out seen);
            m_StateSamples[state.name] = seen + 1;
            for (; m_NextTap < m_Taps.Count && m_Taps[m_NextTap].began == m_Frame; ++m_NextTap)
                Tapped(m_Taps[m_NextTap], state, drawn, screen);
        }

        // A tap on a way out of the state shown waits for its answer.
        void Tapped(TouchTap tap, ScreenState state, List<Drawn> drawn, long screen)
        {
            Vector2 pixel = new Vector2(tap.point.x, Screen.height - tap.point.y);
            foreach (string wayOut in state.waysOut)
            {
                foreach (Drawn item in ScreenScan.Named(drawn, wayOut))
                {
                    if (!item.rect.Contains(pixel))
                        continue;
                    Waiting waiting = new Waiting();
                    waiting.tap = tap;
                    waiting.state = state.name;
                    waiting.wayOut = wayOut;
                    waiting.screen = screen;
                    m_Waiting.Add(waiting);
                    return;
                }
            }
        }

        void Read(string[] entries)
        {
            foreach (string entry in entries)
            {
                int bar = entry.IndexOf('|');
                int mode = Convert.ToInt32(entry.Substring(0, bar), 16);
                string message = entry.Substring(entry.IndexOf('|', bar + 1) + 1);
                int end = message.IndexOf('\n');
                string line = (end >= 0 ? message.Substring(0, end) : message).Trim();
                if (IsError(mode))
                    Find("an error in the log: " + line);
                // The input file's own lines are no answer of the game's.
                if (line.StartsWith("Scripted input line"))
                    continue;
                string key = Digits.Replace(line, "#");
                int last;
                bool fresh = !m_LastLogged.TryGetValue(key, out last) || m_Frame - last > AnswerFrames;
                m_LastLogged[key] = m_Frame;
                if (!fresh)
                    continue;
                // A control answers in the frames of its tap; what is logged
                // later is the game going on.
                foreach (Waiting waiting in m_Waiting)
                    waiting.answered |= m_Frame <= waiting.tap.ended + 1;
            }
        }

        // Logs, warnings and the scripts' own of each are not errors.
        static bool IsError(int mode)
        {
            return mode != 0x4 && mode != 0x200 && mode != 0x4200 && mode != 0x4400;
        }

        void Expire()
        {
            for (int i = m_Waiting.Count - 1; i >= 0; --i)
            {
                Waiting waiting = m_Waiting[i];
                if (waiting.answered)
                {
                    string key = waiting.state + ": " + waiting.wayOut;
                    int answered;
                    m_WayOutsAnswered.TryGetValue(key, out answered);
                    m_WayOutsAnswered[key] = answered + 1;
                    m_Waiting.RemoveAt(i);
                }
                else if (m_Frame >= waiting.tap.ended + AnswerFrames)
                {
                    Find(waiting.state + ": its way out " + waiting.wayOut + ", tapped at (" + waiting.tap.point.x + ", " +
                         waiting.tap.point.y + "), logged nothing new and changed nothing on the screen within " +
                         AnswerFrames + " frames of its end");
                    m_Waiting.RemoveAt(i);
                }
            }
        }

        void Find(string what)
        {
            int count;
            m_FindingCounts.TryGetValue(what, out count);
            m_FindingCounts[what] = count + 1;
            if (count == 0)
                m_Findings.Add("frame " + m_Frame + ": " + what);
        }

        // What is drawn where, as the player sees it: each thing's path,
        // place, colour's alpha and frame or text.
        static long Signature(List<Drawn> drawn)
        {
            List<string> parts = new List<string>(drawn.Count);
            foreach (Drawn item in drawn)
            {
                Rect r = item.rect;
                string look;
                if (item.renderer == null)
                    look = "";
                else if (item.text != null)
                    look = item.text.text + " " + item.text.color;
                else
                {
                    KitSprite sprite = item.renderer.GetComponent<KitSprite>();
                    look = sprite != null ? sprite.frame + " " + sprite.color.a : "";
                }
                parts.Add(item.path + " " + Mathf.RoundToInt(r.xMin) + " " + Mathf.RoundToInt(r.yMin) + " " +
                          Mathf.RoundToInt(r.xMax) + " " + Mathf.RoundToInt(r.yMax) + " " + look);
            }
            parts.Sort(string.CompareOrdinal);
            // FNV-1a over the sorted parts.
            ulong hash = 14695981039346656037ul;
            foreach (string part in parts)
            {
                foreach (char c in part)
                    hash = (hash ^ c) * 1099511628211ul;
                hash = (hash ^ '\n') * 1099511628211ul;
            }
            return (long)hash;
        }

        // The panels drawn, each with how many things it draws and, for a
        // few of them, what they are.
        static string Panels(List<Drawn> drawn)
        {
            SortedDictionary<string, List<string>> panels = new SortedDictionary<string, List<string>>();
            foreach (Drawn item in drawn)
            {
                List<string> paths;
                if (!panels.TryGetValue(item.panel, out paths))
                    panels[item.panel] = paths = new List<string>();
                paths.Add(item.path);
            }
            if (panels.Count == 0)
                return "nothing drawn";
            List<string> names = new List<string>();
            foreach (KeyValuePair<string, List<string>> panel in panels)
            {
                List<string> paths = panel.Value;
                paths.Sort(string.CompareOrdinal);
                string some = string.Join(", ", paths.GetRange(0, Math.Min(3, paths.Count)).ToArray());
                names.Add(panel.Key + " (" + paths.Count + ": " + some + (paths.Count > 3 ? ", ..." : "") + ")");
            }
            return string.Join("; ", names.ToArray());
        }

        // The process's resident memory now and its peak so far.
        static string Memory()
        {
            string rss = "?", peak = "?";
            foreach (string line in File.ReadAllLines("/proc/self/status"))
            {
                if (line.StartsWith("VmRSS:"))
                    rss = line.Substring(6).Trim();
                else if (line.StartsWith("VmHWM:"))
                    peak = line.Substring(6).Trim();
            }
            return "resident " + rss + ", peak " + peak;
        }

        public string Summary()
        {
            StringBuilder text = new StringBuilder();
            text.Append("random-touch run: " + m_Frame + " frames in " + m_Clock.Elapsed.TotalSeconds.ToString("0.0") + " s, " +
                        m_Samples + " screens read, " + m_Taps.Count + " taps\n");
            text.Append("  memory at frame 100: " + m_MemoryAtStart + "; at the end: " + Memory() + "\n");
            foreach (KeyValuePair<string, int> state in m_StateSamples)
                text.Append("  state \"" + state.Key + "\": " + state.Value + " screens read\n");
            foreach (KeyValuePair<string, int> wayOut in m_WayOutsAnswered)
                text.Append("  way out " + wayOut.Key + ": answered " + wayOut.Value + " times\n");
            int shown = 0;
            foreach (string finding in m_Findings)
            {
                if (shown++ == ShownFindings)
                {
                    text.Append("  ... and " + (m_Findings.Count - ShownFindings) + " other findings\n");
                    break;
                }
                string what = finding.Substring(finding.IndexOf(": ") + 2);
                text.Append("  FINDING " + finding + " (" + m_FindingCounts[what] + " times)\n");
            }
            return text.ToString();
        }
    }
}
