using System;
using System.Collections.Generic;
using System.IO;
using System.Text.RegularExpressions;

namespace GameScreensTests
{
    // One state of the screen plan as a test tells it from what is drawn:
    // every name of `drawn` is drawn (a drawn path ends with it) and none
    // of `notDrawn`; `waysOut` are the controls that leave it.
    public sealed class ScreenState
    {
        public string name;
        public string[] drawn;
        public string[] notDrawn;
        public string[] waysOut;

        public bool Matches(List<Drawn> shown)
        {
            foreach (string name in drawn)
            {
                if (ScreenScan.Named(shown, name).Count == 0)
                    return false;
            }
            foreach (string name in notDrawn)
            {
                if (ScreenScan.Named(shown, name).Count > 0)
                    return false;
            }
            return true;
        }
    }

    // The plan's table of the states on the screen (content/game/README.md,
    // "The states on the screen"), in its order: the first row that matches
    // names the screen, and a state may have several rows.
    public static class ScreenStates
    {
        public const string Header = "| state | drawn | not drawn | ways out |";
        static readonly Regex Name = new Regex("`([^`]+)`");

        // Refused: a file without the table, or a row without a state or
        // with nothing drawn (ArgumentException).
        public static List<ScreenState> Read(string readme)
        {
            string[] lines = File.ReadAllLines(readme);
            int at = Array.IndexOf(lines, Header);
            if (at < 0)
                throw new ArgumentException(readme + " has no table \"" + Header + "\"");
            List<ScreenState> states = new List<ScreenState>();
            for (int i = at + 2; i < lines.Length && lines[i].StartsWith("|"); ++i)
            {
                string[] cells = lines[i].Trim().Trim('|').Split('|');
                if (cells.Length != 4)
                    throw new ArgumentException(readme + ":" + (i + 1) + ": not four cells");
                ScreenState state = new ScreenState();
                state.name = cells[0].Trim();
                state.drawn = Names(cells[1]);
                state.notDrawn = Names(cells[2]);
                state.waysOut = Names(cells[3]);
                if (state.name.Length == 0 || state.drawn.Length == 0)
                    throw new ArgumentException(readme + ":" + (i + 1) + ": a row needs its state and what is drawn");
                states.Add(state);
            }
            return states;
        }

        // The state the screen shows, null for none of the plan.
        public static ScreenState Of(List<ScreenState> states, List<Drawn> shown)
        {
            foreach (ScreenState state in states)
            {
                if (state.Matches(shown))
                    return state;
            }
            return null;
        }

        static string[] Names(string cell)
        {
            List<string> names = new List<string>();
            foreach (Match match in Name.Matches(cell))
                names.Add(match.Groups[1].Value);
            return names.ToArray();
        }
    }
}
