using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;

namespace GameContent
{
    // content/game/settings.json: the player settings, the build's levels,
    // tags and layers, the quality levels and the other global managers'
    // fields, shared by the game bundle and the check bundles.
    public sealed class Settings
    {
        public sealed class Level
        {
            public string Name;   // as the build lists it, and Application.LoadLevel takes it
            public string Source; // the levels/ file's stem
            public bool HalfAtlases;
            public Where Where;
        }

        static readonly string[] Orientations = { "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight" };
        // The system's names of the orientations above, in Info.json.
        static readonly string[] InterfaceNames = {
            "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
            "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft",
        };
        static readonly string[] AutorotateFields = {
            "allowedAutorotateToPortrait", "allowedAutorotateToPortraitUpsideDown",
            "allowedAutorotateToLandscapeLeft", "allowedAutorotateToLandscapeRight",
        };
        // defaultScreenOrientation of a single orientation; 4 rotates between several.
        static readonly int[] DefaultOrientations = { 0, 1, 3, 2 };
        static readonly Dictionary<string, int> BuiltinTags = new Dictionary<string, int>
        {
            { "Untagged", 0 }, { "Respawn", 1 }, { "Finish", 2 }, { "EditorOnly", 3 }, { "MainCamera", 5 }, { "Player", 6 }, { "GameController", 7 },
        };
        static readonly Dictionary<string, int> BuiltinLayers = new Dictionary<string, int>
        {
            { "Default", 0 }, { "TransparentFX", 1 }, { "Ignore Raycast", 2 }, { "Water", 4 },
        };
        // The stored fields of a quality level, with the values a level
        // takes unless the source says otherwise.
        static readonly string[][] QualityDefaults = {
            new[] { "pixelLightCount", "1" }, new[] { "shadows", "0" }, new[] { "shadowResolution", "0" },
            new[] { "shadowProjection", "1" }, new[] { "shadowCascades", "1" }, new[] { "shadowDistance", "20" },
            new[] { "blendWeights", "2" }, new[] { "textureQuality", "0" }, new[] { "anisotropicTextures", "0" },
            new[] { "antiAliasing", "0" }, new[] { "softParticles", "false" }, new[] { "softVegetation", "false" },
            new[] { "vSyncCount", "0" }, new[] { "lodBias", "1" }, new[] { "maximumLODLevel", "0" },
        };

        public readonly List<Level> Levels = new List<Level>();
        public readonly List<string> Tags = new List<string>();
        public readonly SortedDictionary<int, string> Layers = new SortedDictionary<int, string>();
        public JsonObject Player = new JsonObject();
        public JsonObject Quality = new JsonObject();
        public JsonObject Input, Time, Physics, Audio;
        public JsonObject Info = new JsonObject();
        // The bundles' identifier; null lets orrex-data make one from the names.
        public string BundleIdentifier;
        public readonly List<string> QualityNames = new List<string>();
        public int FontSize = 32;
        // Script classes by full name, with the execution order their
        // MonoScripts give their behaviours (lower updates first).
        public readonly SortedDictionary<string, int> ExecutionOrder = new SortedDictionary<string, int>(StringComparer.Ordinal);

        readonly Content content;

        public Settings(Content content)
        {
            this.content = content;
            SourceFile file = content.Settings;
            var where = new Where(file.Name);
            JsonObject root = file.Root;
            string unknown = root.UnknownKey("product", "player", "orientations", "levels", "tags", "layers", "quality",
                                             "input", "time", "physics", "audio", "font", "executionOrder");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            ReadProduct(root.Get("product"), where.With("product"));
            ReadOrientations(root.Get("orientations"), where.With("orientations"));
            ReadLevels(root.Get("levels"), where.With("levels"));
            ReadTags(root.Get("tags"), where.With("tags"));
            ReadLayers(root.Get("layers"), where.With("layers"));
            ReadQuality(root.Get("quality"), where.With("quality"));
            ReadExecutionOrder(root.Get("executionOrder"), where.With("executionOrder"));
            Input = Fields(root, "input", where);
            Time = Fields(root, "time", where);
            Physics = Fields(root, "physics", where);
            Audio = Fields(root, "audio", where);
            if (root.Has("font"))
            {
                var font = root["font"] as JsonObject;
                if (font == null || font.UnknownKey("size") != null || !(font.Get("size") is JsonNumber) ||
                    !((JsonNumber)font["size"]).IsInteger || Values.Int(font["size"]) < 8 || Values.Int(font["size"]) > 128)
                    throw where.With("font").Fault("must be {\"size\": pixels from 8 to 128}");
                FontSize = Values.Int(font["size"]);
            }
        }

        JsonObject Fields(JsonObject root, string key, Where where)
        {
            if (!root.Has(key))
                return null;
            var fields = root[key] as JsonObject;
            if (fields == null)
                throw where.With(key).Fault("must be an object of the manager's stored fields");
            return (JsonObject)Values.Convert(fields, content.Names, NoReferences.Instance, where.With(key));
        }

        void ReadProduct(Json value, Where where)
        {
            var product = value as JsonObject;
            if (product == null || product.UnknownKey("name", "company", "identifier") != null)
                throw where.Fault("must be {\"name\": text, \"company\": text, \"identifier\": text (optional)}");
            var identifier = product.Get("identifier");
            if (identifier != null && !(identifier is JsonString))
                throw where.With("identifier").Fault("must be a text");
            BundleIdentifier = identifier != null ? ((JsonString)identifier).Value : null;
            Player["productName"] = new JsonString(Values.Name(content.Names, product.Get("name") ?? new JsonNull(), where, "\"name\""));
            Player["companyName"] = new JsonString(Values.Name(content.Names, product.Get("company") ?? new JsonNull(), where, "\"company\""));
            var player = content.Settings.Root.Get("player");
            if (player == null)
                return;
            var fields = player as JsonObject;
            if (fields == null)
                throw where.Fault("\"player\" must be an object of PlayerSettings fields");
            foreach (var member in fields.Members)
            {
                if (AutorotateFields.Contains(member.Key) || member.Key == "defaultScreenOrientation" ||
                    member.Key == "productName" || member.Key == "companyName")
                    throw new Where(content.Settings.Name, null, "player").Fault(
                        "\"" + member.Key + "\" follows from \"product\" and \"orientations\"");
                Player[member.Key] = Values.Convert(member.Value, content.Names, NoReferences.Instance,
                                                    new Where(content.Settings.Name, null, "player: " + member.Key));
            }
        }

        void ReadOrientations(Json value, Where where)
        {
            var list = value as JsonArray;
            if (list == null || list.Count == 0)
                throw where.Fault("must list the allowed orientations, the first the one the game starts in");
            var allowed = new List<int>();
            foreach (Json item in list.Items)
            {
                int index = item is JsonString ? Array.IndexOf(Orientations, Values.Text(item)) : -1;
                if (index < 0 || allowed.Contains(index))
                    throw where.Fault("each entry is one of " + string.Join(", ", Orientations) + ", once");
                allowed.Add(index);
            }
            for (int i = 0; i < Orientations.Length; ++i)
                Player[AutorotateFields[i]] = new JsonBool(allowed.Contains(i));
            Player["defaultScreenOrientation"] = new JsonNumber(allowed.Count == 1 ? DefaultOrientations[allowed[0]] : 4);
            Info["UIInterfaceOrientation"] = new JsonString(InterfaceNames[allowed[0]]);
            Info["UISupportedInterfaceOrientations"] = new JsonArray(allowed.Select(i => (Json)new JsonString(InterfaceNames[i])));
        }

        void ReadLevels(Json value, Where where)
        {
            var list = value as JsonArray;
            if (list == null || list.Count == 0)
                throw where.Fault("must list the build's levels, the first the one that starts");
            for (int i = 0; i < list.Count; ++i)
            {
                var levelWhere = where.With(i.ToString());
                var entry = list[i] as JsonObject;
                if (entry == null)
                    throw levelWhere.Fault("must be {\"name\", \"source\"[, \"atlases\"]}");
                string unknown = entry.UnknownKey("name", "source", "atlases");
                if (unknown != null)
                    throw levelWhere.Fault("unknown key \"" + unknown + "\"");
                var level = new Level { Name = Values.Name(content.Names, entry.Get("name") ?? new JsonNull(), levelWhere, "\"name\""), Where = levelWhere };
                if (!(entry.Get("source") is JsonString))
                    throw levelWhere.Fault("needs the \"source\" of levels/");
                level.Source = Values.Text(entry["source"]);
                if (!content.Levels.ContainsKey(level.Source))
                    throw levelWhere.Fault("there is no levels/" + level.Source + ".json");
                if (entry.Has("atlases"))
                {
                    string atlases = entry["atlases"] is JsonString ? Values.Text(entry["atlases"]) : "";
                    if (atlases != "full" && atlases != "half")
                        throw levelWhere.Fault("\"atlases\" must be \"full\" or \"half\"");
                    level.HalfAtlases = atlases == "half";
                }
                if (Levels.Any(l => string.Equals(l.Name, level.Name, StringComparison.OrdinalIgnoreCase)))
                    throw levelWhere.Fault("the level \"" + level.Name + "\" is listed twice");
                Levels.Add(level);
            }
        }

        void ReadTags(Json value, Where where)
        {
            if (value == null)
                return;
            var list = value as JsonArray;
            if (list == null)
                throw where.Fault("must be a list of tag names");
            foreach (Json item in list.Items)
            {
                string tag = Values.Name(content.Names, item, where, "a tag");
                if (tag.Length == 0 || BuiltinTags.ContainsKey(tag) || Tags.Contains(tag))
                    throw where.Fault("the tag \"" + tag + "\" is empty, built in or listed twice");
                Tags.Add(tag);
            }
        }

        void ReadLayers(Json value, Where where)
        {
            if (value == null)
                return;
            var layers = value as JsonObject;
            if (layers == null)
                throw where.Fault("must map layer numbers 8 to 31 to names");
            foreach (var member in layers.Members)
            {
                int layer;
                if (!int.TryParse(member.Key, out layer) || layer < 8 || layer > 31 || member.Key != layer.ToString())
                    throw where.Fault("\"" + member.Key + "\" is not a user layer (8 to 31)");
                string name = Values.Name(content.Names, member.Value, where.With(member.Key), "a layer name");
                if (name.Length == 0 || BuiltinLayers.ContainsKey(name) || Layers.ContainsValue(name))
                    throw where.With(member.Key).Fault("the layer name \"" + name + "\" is empty, built in or used twice");
                Layers[layer] = name;
            }
        }

        void ReadExecutionOrder(Json value, Where where)
        {
            if (value == null)
                return;
            var orders = value as JsonObject;
            if (orders == null)
                throw where.Fault("must map script classes to whole numbers");
            foreach (var member in orders.Members)
            {
                var number = member.Value as JsonNumber;
                int order;
                if (number == null || !number.IsInteger ||
                    !int.TryParse(number.Text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out order))
                    throw where.With(member.Key).Fault("must be a whole number (a signed 32-bit one)");
                ExecutionOrder[member.Key] = order;
            }
        }

        void ReadQuality(Json value, Where where)
        {
            var quality = value as JsonObject;
            if (quality == null || quality.UnknownKey("current", "levels") != null || !(quality.Get("levels") is JsonArray))
                throw where.Fault("must be {\"current\": name, \"levels\": [...]}");
            var levels = new JsonArray();
            var list = (JsonArray)quality["levels"];
            for (int i = 0; i < list.Count; ++i)
            {
                var levelWhere = where.With("levels/" + i);
                var entry = list[i] as JsonObject;
                if (entry == null || entry.UnknownKey("name", "fields") != null)
                    throw levelWhere.Fault("must be {\"name\": text, \"fields\": {...}}");
                string name = Values.Name(content.Names, entry.Get("name") ?? new JsonNull(), levelWhere, "\"name\"");
                if (QualityNames.Contains(name))
                    throw levelWhere.Fault("the quality level \"" + name + "\" is named twice");
                QualityNames.Add(name);
                var level = new JsonObject();
                level["name"] = new JsonString(name);
                foreach (string[] field in QualityDefaults)
                    level[field[0]] = Json.Parse(field[1], "defaults");
                var fields = entry.Get("fields") as JsonObject ?? new JsonObject();
                foreach (var member in fields.Members)
                {
                    if (!QualityDefaults.Any(f => f[0] == member.Key))
                        throw levelWhere.Fault("unknown key \"" + member.Key + "\"");
                    level[member.Key] = member.Value.Copy();
                }
                levels.Add(level);
            }
            string current = Values.Name(content.Names, quality.Get("current") ?? new JsonNull(), where, "\"current\"");
            if (!QualityNames.Contains(current))
                throw where.Fault("\"current\" names no level of the list");
            Quality["m_CurrentQuality"] = new JsonNumber(QualityNames.IndexOf(current));
            Quality["m_QualitySettings"] = levels;
        }

        public static bool IsBuiltinTag(string tag) { return BuiltinTags.ContainsKey(tag); }
        public static bool IsBuiltinLayer(string name) { return BuiltinLayers.ContainsKey(name); }
        public static bool IsBuiltinLayer(int layer) { return BuiltinLayers.ContainsValue(layer); }

        // A tag's stored number: a built-in tag's, or 20000 and up for the list's.
        public int TagNumber(string tag, Where where)
        {
            int builtin;
            if (BuiltinTags.TryGetValue(tag, out builtin))
                return builtin;
            int index = Tags.IndexOf(tag);
            if (index < 0)
                throw where.Fault("the tag \"" + tag + "\" is not in settings.json");
            return 20000 + index;
        }

        public int LayerNumber(string name, Where where)
        {
            int builtin;
            if (BuiltinLayers.TryGetValue(name, out builtin))
                return builtin;
            foreach (var layer in Layers)
            {
                if (layer.Value == name)
                    return layer.Key;
            }
            throw where.Fault("the layer \"" + name + "\" is not in settings.json");
        }

        public JsonObject TagManagerFields()
        {
            var fields = new JsonObject();
            var tags = new JsonArray(Tags.Select(t => (Json)new JsonString(t)));
            // The stored list ends in one empty name.
            tags.Add(new JsonString(""));
            fields["tags"] = tags;
            foreach (var layer in Layers)
                fields["User Layer " + layer.Key] = new JsonString(layer.Value);
            return fields;
        }
    }

    // Values of the settings, which name nothing of a level or an asset.
    sealed class NoReferences : IReferences
    {
        public static readonly NoReferences Instance = new NoReferences();
        public Json Path(string path, string className, Where where) { throw where.Fault("settings cannot refer to objects"); }
        public Json Asset(string kind, string id, Where where) { throw where.Fault("settings cannot refer to assets"); }
    }
}
