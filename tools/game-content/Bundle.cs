using System;
using System.Collections.Generic;

namespace GameContent
{
    // One bundle described for orrex-data: the game (its levels in the
    // settings' order) or a check (one level). Level i goes to "mainData"
    // (i = 0) or "level<i-1>", the assets it is first to use to
    // "sharedassets<i>.assets", the resources to "resources.assets". Its
    // topics are in BundleLevels, BundleSprites, BundleObjects, BundleAssets
    // and BundleManagers.
    public sealed partial class Bundle
    {
        public sealed class LevelSource
        {
            public string Name;
            public SourceFile Source;
            public bool HalfAtlases;
        }

        const int FirstScriptID = 100;
        const int FirstMainDataObjectID = 1000;
        const string ResourcesFile = "resources.assets";
        const string KeepScript = "KeepAcrossLoads";
        static readonly string[] ObjectKeys = { "name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children" };
        static readonly string[] CloneKeys = { "prefab", "name", "active", "tag", "layer", "position", "rotation", "scale" };

        readonly Content content;
        readonly Settings settings;
        readonly bool check;
        readonly List<LevelSource> levels;
        readonly List<FileOut> files = new List<FileOut>();
        readonly FileOut mainData = new FileOut("mainData", FirstMainDataObjectID);
        readonly List<FileOut> sharedAssets = new List<FileOut>();
        FileOut resources;
        readonly Dictionary<string, KeyValuePair<FileOut, int>> assets = new Dictionary<string, KeyValuePair<FileOut, int>>();
        readonly Dictionary<string, JsonObject> checkAssets = new Dictionary<string, JsonObject>();
        readonly SortedDictionary<string, int> scripts = new SortedDictionary<string, int>(StringComparer.Ordinal);
        readonly List<ScriptClass> scriptClasses = new List<ScriptClass>();
        int nextScriptID = FirstScriptID;
        readonly Stack<string> prefabStack = new Stack<string>();
        readonly JsonArray resourceEntries = new JsonArray();

        // Object names, for the check that every GameNames.Objects member is provided.
        public readonly HashSet<string> ObjectNames = new HashSet<string>(StringComparer.Ordinal);

        public Bundle(Content content, Settings settings, List<LevelSource> levels, bool check)
        {
            this.content = content;
            this.settings = settings;
            this.levels = levels;
            this.check = check;
        }

        // The description orrex-data builds.
        public JsonObject Describe()
        {
            files.Add(mainData);
            for (int i = 0; i < levels.Count; ++i)
                sharedAssets.Add(new FileOut("sharedassets" + i + ".assets", 1));
            AddFont(sharedAssets[0]);
            for (int i = 0; i < levels.Count; ++i)
            {
                FileOut file = i == 0 ? mainData : new FileOut("level" + (i - 1), 1);
                if (i > 0)
                    files.Add(file);
                BuildLevel(levels[i], file, sharedAssets[i]);
            }
            files.AddRange(sharedAssets);
            AddResources();
            AddOrderedScripts();
            AddManagers();

            var description = new JsonObject();
            var list = new JsonArray();
            foreach (FileOut file in files)
            {
                var entry = new JsonObject();
                entry["name"] = new JsonString(file.Name);
                entry["objects"] = file.Objects;
                list.Add(entry);
            }
            description["files"] = list;
            if (settings.BundleIdentifier != null)
                description["bundleIdentifier"] = new JsonString(settings.BundleIdentifier);
            return description;
        }

        public JsonObject InfoDictionary()
        {
            return (JsonObject)settings.Info.Copy();
        }
    }
}
