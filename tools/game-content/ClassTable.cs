using System;
using System.Collections.Generic;
using System.IO;
using System.Text.RegularExpressions;

namespace GameContent
{
    // The engine's native classes from Runtime/BaseClasses/ClassTable.def:
    // their IDs (which a game object's component list stores), bases and
    // whether they can be made.
    public sealed class ClassTable
    {
        public sealed class Entry
        {
            public int ID;
            public string Name;
            public int BaseID;
            public bool Abstract;
            public bool Placeholder;
        }

        public const int ComponentID = 2;
        public const int MonoBehaviourID = 114;

        readonly Dictionary<string, Entry> byName = new Dictionary<string, Entry>();
        readonly Dictionary<int, Entry> byID = new Dictionary<int, Entry>();

        public ClassTable(string path)
        {
            var row = new Regex(@"^\s*ORREX_(PLACEHOLDER_)?CLASS\(\s*(\d+)\s*,\s*(\w+)\s*,\s*(\d+)\s*,\s*(kAbstract|kConcrete)");
            foreach (string line in File.ReadAllLines(path))
            {
                Match match = row.Match(line);
                if (!match.Success)
                    continue;
                var entry = new Entry
                {
                    ID = int.Parse(match.Groups[2].Value),
                    Name = match.Groups[3].Value,
                    BaseID = int.Parse(match.Groups[4].Value),
                    Abstract = match.Groups[5].Value == "kAbstract",
                    Placeholder = match.Groups[1].Success,
                };
                byName[entry.Name] = entry;
                byID[entry.ID] = entry;
            }
            if (!byName.ContainsKey("GameObject"))
                throw new ContentException(path + ": no class table rows found");
        }

        public Entry Find(string name)
        {
            Entry entry;
            return byName.TryGetValue(name, out entry) ? entry : null;
        }

        public int ID(string name)
        {
            Entry entry = Find(name);
            if (entry == null)
                throw new InvalidOperationException("no class " + name);
            return entry.ID;
        }

        public bool DerivesFrom(Entry entry, int baseID)
        {
            for (Entry at = entry; at != null;)
            {
                if (at.ID == baseID)
                    return true;
                if (at.BaseID == 0 || !byID.TryGetValue(at.BaseID, out at))
                    return false;
            }
            return false;
        }
    }
}
