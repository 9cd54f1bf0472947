using System;
using System.Collections.Generic;
using System.IO;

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
        }

        public const string Source = "localization/settings.json";

        public readonly List<Sheet> Sheets = new List<Sheet>();
        public string AssetResource;  // null when the settings name no asset
        public string AssetScript;
        public JsonObject AssetFields;

        public Localization(Content content)
        {
            string folder = Path.Combine(content.ContentDir, "localization");
            if (!File.Exists(Path.Combine(content.ContentDir, Source)))
                return;
            SourceFile settings = Content.ReadSource(content.ContentDir, Source);
            var where = new Where(Source);
            string unknown = settings.Root.UnknownKey("asset", "sheets");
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
            var sheets = settings.Root.Get("sheets") as JsonArray;
            if (settings.Root.Has("sheets") && sheets == null)
                throw where.Fault("\"sheets\" must be a list");
            var resources = new HashSet<string>(StringComparer.OrdinalIgnoreCase);
            if (AssetResource != null)
                resources.Add(AssetResource);
            for (int i = 0; sheets != null && i < sheets.Count; ++i)
            {
                var sheetWhere = where.With("sheet " + i);
                var entry = sheets[i] as JsonObject;
                if (entry == null || entry.UnknownKey("resource", "file") != null || !(entry.Get("file") is JsonString))
                    throw sheetWhere.Fault("must be {\"resource\": path, \"file\": name}");
                var sheet = new Sheet { Resource = ResourcePath(content, entry.Get("resource"), sheetWhere), File = Values.Text(entry["file"]) };
                if (Path.IsPathRooted(sheet.File) || sheet.File.Contains(".."))
                    throw sheetWhere.Fault("the file \"" + sheet.File + "\" must lie under localization/");
                if (!resources.Add(sheet.Resource))
                    throw sheetWhere.Fault("the resource path \"" + sheet.Resource + "\" is used twice");
                string path = Path.Combine(folder, sheet.File);
                if (!File.Exists(path))
                    throw sheetWhere.Fault("the file localization/" + sheet.File + " is missing");
                sheet.Text = File.ReadAllText(path);
                Sheets.Add(sheet);
            }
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
