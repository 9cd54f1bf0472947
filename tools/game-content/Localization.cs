using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text.RegularExpressions;

namespace GameContent
{
    // content/game/localization/settings.json: the markup sheets, each a text
    // asset under its Resources.Load path, and the values of the localization
    // settings asset (a scriptable object of the game's script class).
    public sealed class Localization
    {
        public sealed class Sheet
        {
            public string Resource; // the Resources.Load path
            public string File;     // under localization/
            public string Text;
            public string Origin;   // the file as faults name it
        }

        // A language's own texture: the atlas of a sheet of sprites/, under
        // a Resources.Load path whose file name is the texture's name.
        public sealed class TextureEntry
        {
            public string Resource;
            public string SheetName;
        }

        public const string Source = "localization/settings.json";

        // GameNames.Text members that are not sheet keys.
        public static readonly string[] NotKeys = { "LanguageChanged", "MissingPrefix" };
        // The entries' keys as the sheets write them (the markup reader's form).
        static readonly Regex EntryKey = new Regex("<entry +name=\"([^\"]*)\"");

        public readonly List<Sheet> Sheets = new List<Sheet>();
        public readonly List<TextureEntry> Textures = new List<TextureEntry>();
        public string AssetResource;  // null when the settings name no asset
        public string AssetScript;
        public JsonObject AssetFields;

        public Localization(Content content)
        {
            if (!File.Exists(Path.Combine(content.ContentDir, Source)))
                return;
            SourceFile settings = Content.ReadSource(content.ContentDir, Source);
            var where = new Where(Source);
            string unknown = settings.Root.UnknownKey("asset", "sheets", "textures");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            var asset = settings.Root.Get("asset") as JsonObject;
            if (settings.Root.Has("asset"))
            {
                var assetWhere = where.With("asset");
                if (asset == null)
                    throw assetWhere.Fault("must be {\"resource\", \"script\", \"fields\"}");
                unknown = asset.UnknownKey("resource", "script", "fields");
                if (unknown != null)
                    throw assetWhere.Fault("unknown key \"" + unknown + "\"");
                AssetResource = ResourcePath(content, asset.Get("resource"), assetWhere);
                if (!(asset.Get("script") is JsonString))
                    throw assetWhere.Fault("needs the \"script\" class of the asset");
                AssetScript = Values.Text(asset["script"]);
                AssetFields = asset.Get("fields") as JsonObject ?? new JsonObject();
            }
            var resources = new HashSet<string>(StringComparer.OrdinalIgnoreCase);
            if (AssetResource != null)
                resources.Add(AssetResource);
            Sheets.AddRange(ReadSheets(content, settings.Root, where, "localization", resources));
            string[] keys = content.Names.OfKind("Text").Where(m => !NotKeys.Contains(m.Member) && m.Value is string)
                                   .Select(m => (string)m.Value).ToArray();
            foreach (Sheet sheet in Sheets)
            {
                var present = new HashSet<string>(EntryKey.Matches(sheet.Text).Cast<Match>().Select(m => m.Groups[1].Value));
                string lacking = keys.FirstOrDefault(k => !present.Contains(k));
                if (lacking != null)
                    throw new Where(sheet.Origin).Fault("lacks the key \"" + lacking + "\" of GameNames.Text");
            }
            var textures = settings.Root.Get("textures") as JsonArray;
            if (settings.Root.Has("textures") && textures == null)
                throw where.Fault("\"textures\" must be a list");
            for (int i = 0; textures != null && i < textures.Count; ++i)
            {
                var textureWhere = where.With("texture " + i);
                var entry = textures[i] as JsonObject;
                if (entry == null || entry.UnknownKey("resource", "sheet") != null || !(entry.Get("sheet") is JsonString))
                    throw textureWhere.Fault("must be {\"resource\": path, \"sheet\": sprite sheet}");
                var texture = new TextureEntry { Resource = ResourcePath(content, entry.Get("resource"), textureWhere),
                                                 SheetName = Values.Text(entry["sheet"]) };
                if (!resources.Add(texture.Resource))
                    throw textureWhere.Fault("the resource path \"" + texture.Resource + "\" is used twice");
                Textures.Add(texture);
            }
        }

        // The "sheets" of a source: text files under folder, each under its
        // Resources.Load path (none used twice, counting those in resources).
        public static List<Sheet> ReadSheets(Content content, JsonObject root, Where where, string folderName,
                                             HashSet<string> resources)
        {
            var read = new List<Sheet>();
            string folder = Path.Combine(content.ContentDir, folderName);
            var sheets = root.Get("sheets") as JsonArray;
            if (root.Has("sheets") && sheets == null)
                throw where.Fault("\"sheets\" must be a list");
            for (int i = 0; sheets != null && i < sheets.Count; ++i)
            {
                var sheetWhere = where.With("sheet " + i);
                var entry = sheets[i] as JsonObject;
                if (entry == null || entry.UnknownKey("resource", "file") != null || !(entry.Get("file") is JsonString))
                    throw sheetWhere.Fault("must be {\"resource\": path, \"file\": name}");
                var sheet = new Sheet { Resource = ResourcePath(content, entry.Get("resource"), sheetWhere), File = Values.Text(entry["file"]) };
                if (Path.IsPathRooted(sheet.File) || sheet.File.Contains(".."))
                    throw sheetWhere.Fault("the file \"" + sheet.File + "\" must lie under " + folderName + "/");
                if (!resources.Add(sheet.Resource))
                    throw sheetWhere.Fault("the resource path \"" + sheet.Resource + "\" is used twice");
                string path = Path.Combine(folder, sheet.File);
                if (!File.Exists(path))
                    throw sheetWhere.Fault("the file " + folderName + "/" + sheet.File + " is missing");
                sheet.Text = File.ReadAllText(path);
                sheet.Origin = folderName + "/" + sheet.File;
                read.Add(sheet);
            }
            return read;
        }

        static string ResourcePath(Content content, Json value, Where where)
        {
            string path = Values.Name(content.Names, value ?? new JsonNull(), where, "\"resource\"");
            if (path.Length == 0 || path.StartsWith("/", StringComparison.Ordinal) || path.EndsWith("/", StringComparison.Ordinal))
                throw where.Fault("the resource path \"" + path + "\" must name a file under the resources");
            return path;
        }
    }
}
