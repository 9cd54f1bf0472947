using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;

namespace GameContent
{
    // game-content: expands content/game's sources into orrex-data
    // descriptions, one per bundle: "Game" (the levels of settings.json) and
    // one per checks/*.json (a single level for a managed test). Writes
    // NAME.json (the description), NAME.Info.json and bundles.txt (the
    // names, the game first) into --out. The first fault prints one line
    // naming the source file and the object and exits with status 1;
    // nothing is written then.
    public static class Program
    {
        const string Usage =
            "usage: game-content --content DIR --art DIR --sounds DIR --classes ClassTable.def --managed DIR\n" +
            "                    --game-assemblies A.dll,... [--check-assemblies B.dll,...]\n" +
            "                    --sprite-shader FILE --font-shader FILE --font NAME --out DIR";

        static readonly string[] Required = { "content", "art", "sounds", "classes", "managed", "game-assemblies", "sprite-shader", "font-shader", "font", "out" };

        public static int Main(string[] args)
        {
            var options = new Dictionary<string, string>();
            for (int i = 0; i < args.Length; ++i)
            {
                if (!args[i].StartsWith("--", StringComparison.Ordinal) || i + 1 >= args.Length)
                    return Fail(Usage, 2);
                string key = args[i].Substring(2);
                if (!Required.Contains(key) && key != "check-assemblies")
                    return Fail(Usage, 2);
                options[key] = args[++i];
            }
            if (Required.Any(k => !options.ContainsKey(k)))
                return Fail(Usage, 2);
            try
            {
                Run(options);
                return 0;
            }
            catch (ContentException fault)
            {
                return Fail("game-content: " + fault.Message, 1);
            }
        }

        static int Fail(string message, int status)
        {
            Console.Error.WriteLine(message);
            return status;
        }

        static List<string> List(Dictionary<string, string> options, string key)
        {
            string value;
            if (!options.TryGetValue(key, out value))
                return new List<string>();
            return value.Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries).ToList();
        }

        static string ReadFile(string path, string what)
        {
            try
            {
                return File.ReadAllText(path);
            }
            catch (Exception failure)
            {
                throw new ContentException("cannot read " + what + " " + path + ": " + failure.Message);
            }
        }

        static void Run(Dictionary<string, string> options)
        {
            var content = new Content { ContentDir = options["content"] };
            content.Classes = new ClassTable(options["classes"]);
            content.Scripts = new Scripts(options["managed"], List(options, "game-assemblies"), List(options, "check-assemblies"));
            content.SpriteShaderText = ReadFile(options["sprite-shader"], "the sprite shader");
            content.FontShaderText = ReadFile(options["font-shader"], "the font shader");
            content.FontFile = options["font"];
            content.ReadSheetTables(options["art"]);
            content.ReadSoundTable(options["sounds"]);
            content.ReadSources();
            var settings = new Settings(content);

            var outputs = new List<KeyValuePair<string, Bundle>>();
            var gameLevels = settings.Levels.Select(l => new Bundle.LevelSource
            {
                Name = l.Name,
                Source = content.Levels[l.Source],
                HalfAtlases = l.HalfAtlases,
            }).ToList();
            var game = new Bundle(content, settings, gameLevels, false);
            outputs.Add(new KeyValuePair<string, Bundle>("Game", game));
            foreach (SourceFile check in content.Checks.Values)
            {
                if (check.Id == "Game")
                    throw new ContentException(check.Name + ": the name \"Game\" is the game bundle's");
                var level = new Bundle.LevelSource { Name = check.Id, Source = check };
                outputs.Add(new KeyValuePair<string, Bundle>(check.Id, new Bundle(content, settings, new List<Bundle.LevelSource> { level }, true)));
            }

            var written = new List<KeyValuePair<string, string>>();
            foreach (var output in outputs)
            {
                written.Add(new KeyValuePair<string, string>(output.Key + ".json", output.Value.Describe().ToJson()));
                written.Add(new KeyValuePair<string, string>(output.Key + ".Info.json", output.Value.InfoDictionary().ToJson()));
            }
            CheckProviders(content, settings, game);

            string outDir = options["out"];
            Directory.CreateDirectory(outDir);
            foreach (var file in written)
                File.WriteAllText(Path.Combine(outDir, file.Key), file.Value + "\n", new UTF8Encoding(false));
            File.WriteAllText(Path.Combine(outDir, "bundles.txt"), string.Join("\n", outputs.Select(o => o.Key)) + "\n");
        }

        // Every member of the kinds scripts look up must be provided by some
        // source of the game, else a script would look for what is not there.
        static void CheckProviders(Content content, Settings settings, Bundle game)
        {
            foreach (string kind in Names.ProvidedKinds)
            {
                foreach (NameMember member in content.Names.OfKind(kind))
                {
                    if (!Provided(content, settings, game, member))
                        throw new ContentException(member.FullName + " (\"" + member.Value + "\"): no source provides it");
                }
            }
        }

        static bool Provided(Content content, Settings settings, Bundle game, NameMember member)
        {
            string text = member.Value as string;
            switch (member.Kind)
            {
            case "Objects": return text != null && game.ObjectNames.Contains(text);
            case "Tags": return text != null && (settings.Tags.Contains(text) || Settings.IsBuiltinTag(text));
            case "Layers":
                if (member.Value is int)
                    return settings.Layers.ContainsKey((int)member.Value) || Settings.IsBuiltinLayer((int)member.Value);
                return text != null && (settings.Layers.ContainsValue(text) || Settings.IsBuiltinLayer(text));
            case "Clips":
                return text != null && (content.Animations.Clips.ContainsKey(text) || content.Sheets.Values.Any(s => s.Clips.Contains(text)));
            case "Sounds": return text != null && content.Sounds.ContainsKey(text);
            case "Resources":
                if (text == null)
                    return false;
                // A text of no letters is a path separator, not a path.
                if (!text.Any(char.IsLetterOrDigit))
                    return true;
                var paths = content.Localization.Sheets.Select(s => s.Resource).ToList();
                paths.AddRange(content.Localization.Textures.Select(t => t.Resource));
                if (content.Localization.AssetResource != null)
                    paths.Add(content.Localization.AssetResource);
                // An asset's file path names the resource of its name.
                if (Path.HasExtension(text) && !text.EndsWith("/", StringComparison.Ordinal))
                    text = text.Substring(0, text.Length - Path.GetExtension(text).Length);
                if (text.EndsWith("/", StringComparison.Ordinal))
                    return paths.Any(p => p.StartsWith(text, StringComparison.OrdinalIgnoreCase));
                return paths.Any(p => string.Equals(p, text, StringComparison.OrdinalIgnoreCase));
            case "Levels": return text != null && settings.Levels.Any(l => l.Name == text);
            }
            return true;
        }
    }
}
