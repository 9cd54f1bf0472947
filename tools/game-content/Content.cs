using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;

namespace GameContent
{
    // A source file as read: its name as messages give it ("levels/play.json")
    // and its JSON.
    public sealed class SourceFile
    {
        public string Name;
        public string Id; // the file's stem
        public JsonObject Root;
    }

    // A frame of a sheet's frame table (written by game-art).
    public sealed class SheetFrame
    {
        public string Name;
        public int Width, Height;
        public double PivotX, PivotY;
        public int[] Rect, HalfRect; // x, y, width, height from the atlas's bottom-left
    }

    public sealed class SheetTable
    {
        public string Name, Source;
        public string AtlasFile, HalfAtlasFile;
        public int AtlasWidth, AtlasHeight, HalfWidth, HalfHeight;
        public readonly List<SheetFrame> Frames = new List<SheetFrame>();
        public readonly List<string> Clips = new List<string>();
        public readonly List<SheetClip> ClipTables = new List<SheetClip>();
        public SheetFrame Frame(string name) { return Frames.FirstOrDefault(f => f.Name == name); }
        public SheetClip Clip(string name) { return ClipTables.FirstOrDefault(c => c.Name == name); }
    }

    public sealed class SheetClip
    {
        public string Name, Wrap;
        public string[] Frames;
        public double Rate;
    }

    public sealed class SoundEntry
    {
        public string Name, Source, File;
        public bool Loop;
    }

    // Everything the bundles are made from, read once: the names, the class
    // table, the script assemblies, the sources and the generators' tables.
    public sealed class Content
    {
        public readonly Names Names = new Names();
        public ClassTable Classes;
        public Scripts Scripts;
        public string ContentDir;
        public SourceFile Settings;
        public readonly SortedDictionary<string, SourceFile> Levels = new SortedDictionary<string, SourceFile>(StringComparer.Ordinal);
        public readonly SortedDictionary<string, SourceFile> Prefabs = new SortedDictionary<string, SourceFile>(StringComparer.Ordinal);
        public readonly SortedDictionary<string, SourceFile> Checks = new SortedDictionary<string, SourceFile>(StringComparer.Ordinal);
        public readonly SortedDictionary<string, SheetTable> Sheets = new SortedDictionary<string, SheetTable>(StringComparer.Ordinal);
        public readonly SortedDictionary<string, SoundEntry> Sounds = new SortedDictionary<string, SoundEntry>(StringComparer.Ordinal);
        public readonly Animations Animations = new Animations();
        public Localization Localization;
        public readonly SortedDictionary<string, double[]> Colours = new SortedDictionary<string, double[]>(StringComparer.Ordinal);
        public string SpriteShaderText, FontShaderText;
        public string FontFile; // as the descriptions name it, relative to their folder

        // The characters the game's font is rendered with: the printable ASCII
        // codes, the missing-glyph box U+25A1 and every other character of the sources' texts and the
        // localization sheets, in code order.
        public string GlyphSet
        {
            get
            {
                var codes = new SortedSet<int>();
                for (int c = 32; c <= 126; ++c)
                    codes.Add(c);
                // The box a label draws for a character the font lacks.
                codes.Add(0x25A1);
                var sources = new List<SourceFile> { Settings };
                sources.AddRange(Levels.Values);
                sources.AddRange(Prefabs.Values);
                sources.AddRange(Checks.Values);
                foreach (SourceFile source in sources)
                    AddCharacters(source.Root, codes);
                foreach (Localization.Sheet sheet in Localization.Sheets)
                    AddCharacters(sheet.Text, codes);
                var text = new System.Text.StringBuilder();
                foreach (int code in codes)
                    text.Append((char)code);
                return text.ToString();
            }
        }

        static void AddCharacters(Json value, SortedSet<int> codes)
        {
            if (value is JsonString)
                AddCharacters(((JsonString)value).Value, codes);
            else if (value is JsonArray)
                foreach (Json item in ((JsonArray)value).Items)
                    AddCharacters(item, codes);
            else if (value is JsonObject)
                foreach (var member in ((JsonObject)value).Members)
                    AddCharacters(member.Value, codes);
        }

        // Characters outside the Basic Multilingual Plane are not rendered,
        // so surrogates are left out.
        static void AddCharacters(string text, SortedSet<int> codes)
        {
            foreach (char c in text)
            {
                if (c > 126 && !char.IsSurrogate(c) && !char.IsControl(c))
                    codes.Add(c);
            }
        }

        public static SourceFile ReadSource(string contentDir, string name)
        {
            string path = Path.Combine(contentDir, name);
            string text;
            try
            {
                text = File.ReadAllText(path);
            }
            catch (Exception failure)
            {
                throw new ContentException(name + ": cannot be read: " + failure.Message);
            }
            var root = Json.Parse(text, name) as JsonObject;
            if (root == null)
                throw new ContentException(name + ": must be a JSON object");
            return new SourceFile { Name = name, Id = Path.GetFileNameWithoutExtension(name), Root = root };
        }

        // The sources of one folder, by stem; a folder that is not there holds none.
        void ReadFolder(string folder, SortedDictionary<string, SourceFile> into)
        {
            string path = Path.Combine(ContentDir, folder);
            if (!Directory.Exists(path))
                return;
            var files = Directory.GetFiles(path, "*.json").Select(Path.GetFileName).ToList();
            files.Sort(StringComparer.Ordinal);
            foreach (string file in files)
            {
                SourceFile source = ReadSource(ContentDir, folder + "/" + file);
                if (!Values.IsPlainId(source.Id))
                    throw new ContentException(source.Name + ": a file name is letters, digits, '_' and '-'");
                into[source.Id] = source;
            }
        }

        public void ReadSources()
        {
            Settings = ReadSource(ContentDir, "settings.json");
            ReadFolder("levels", Levels);
            ReadFolder("prefabs", Prefabs);
            ReadFolder("checks", Checks);
            var animations = new SortedDictionary<string, SourceFile>(StringComparer.Ordinal);
            ReadFolder("animations", animations);
            foreach (SourceFile file in animations.Values)
                Animations.Read(file, this);
            ReadPalette();
            Localization = new Localization(this);
        }

        void ReadPalette()
        {
            SourceFile palette = ReadSource(ContentDir, "palette.json");
            foreach (string table in new[] { "signature", "colours" })
            {
                var colours = palette.Root.Get(table) as JsonObject;
                if (colours == null)
                    continue;
                foreach (var member in colours.Members)
                {
                    var rgba = member.Value as JsonArray;
                    var channels = new double[] { 0, 0, 0, 255 };
                    for (int i = 0; rgba != null && i < rgba.Count && i < 4; ++i)
                        channels[i] = ((JsonNumber)rgba[i]).Value;
                    Colours[member.Key] = channels;
                }
            }
        }

        public void ReadSheetTables(string artDir)
        {
            foreach (string path in Directory.GetFiles(artDir, "*.frames.json").OrderBy(p => p, StringComparer.Ordinal))
            {
                var root = (JsonObject)Json.Parse(File.ReadAllText(path), path);
                var table = new SheetTable
                {
                    Name = Values.Text(root["sheet"]),
                    Source = Values.Text(root["source"]),
                };
                var atlas = (JsonObject)root["atlas"];
                var half = (JsonObject)root["halfAtlas"];
                table.AtlasFile = Path.GetFileName(artDir) + "/" + Values.Text(atlas["file"]);
                table.AtlasWidth = Values.Int(atlas["width"]);
                table.AtlasHeight = Values.Int(atlas["height"]);
                table.HalfAtlasFile = Path.GetFileName(artDir) + "/" + Values.Text(half["file"]);
                table.HalfWidth = Values.Int(half["width"]);
                table.HalfHeight = Values.Int(half["height"]);
                foreach (JsonObject frame in ((JsonArray)root["frames"]).Items)
                {
                    var size = (JsonArray)frame["size"];
                    var pivot = (JsonArray)frame["pivot"];
                    table.Frames.Add(new SheetFrame
                    {
                        Name = Values.Text(frame["name"]),
                        Width = Values.Int(size[0]),
                        Height = Values.Int(size[1]),
                        PivotX = ((JsonNumber)pivot[0]).Value,
                        PivotY = ((JsonNumber)pivot[1]).Value,
                        Rect = ((JsonArray)frame["rect"]).Items.Select(Values.Int).ToArray(),
                        HalfRect = ((JsonArray)frame["halfRect"]).Items.Select(Values.Int).ToArray(),
                    });
                }
                foreach (JsonObject clip in ((JsonArray)root["clips"]).Items)
                {
                    table.Clips.Add(Values.Text(clip["name"]));
                    table.ClipTables.Add(new SheetClip
                    {
                        Name = Values.Text(clip["name"]),
                        Frames = ((JsonArray)clip["frames"]).Items.Select(Values.Text).ToArray(),
                        Rate = ((JsonNumber)clip["rate"]).Value,
                        Wrap = Values.Text(clip["wrap"]),
                    });
                }
                Sheets[table.Name] = table;
            }
        }

        public void ReadSoundTable(string soundsDir)
        {
            var list = (JsonArray)Json.Parse(File.ReadAllText(Path.Combine(soundsDir, "sounds.json")), "sounds.json");
            foreach (JsonObject entry in list.Items)
            {
                var sound = new SoundEntry
                {
                    Name = Values.Text(entry["name"]),
                    Source = Values.Text(entry["source"]),
                    File = Path.GetFileName(soundsDir) + "/" + Values.Text(entry["file"]),
                    Loop = ((JsonBool)entry["loop"]).Value,
                };
                Sounds[sound.Name] = sound;
            }
        }
    }
}
