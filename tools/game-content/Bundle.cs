using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;

namespace GameContent
{
    // One bundle described for orrex-data: the game (its levels in the
    // settings' order) or a check (one level). Level i goes to "mainData"
    // (i = 0) or "level<i-1>", the assets it is first to use to
    // "sharedassets<i>.assets", the resources to "resources.assets".
    public sealed class Bundle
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

        // --- Levels and prefabs ---

        void BuildLevel(LevelSource level, FileOut file, FileOut assetFile)
        {
            JsonObject root = level.Source.Root;
            var where = new Where(level.Source.Name);
            string unknown = check ? root.UnknownKey("keepRoots", "objects", "assets", "sheets") : root.UnknownKey("keepRoots", "objects");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            if (check)
            {
                ReadCheckAssets(root.Get("assets"), where.With("assets"));
                checkSheets.AddRange(Localization.ReadSheets(content, root, where, "checks", GameResourcePaths()));
            }
            bool keep = false;
            if (root.Has("keepRoots"))
            {
                if (!(root["keepRoots"] is JsonBool))
                    throw where.Fault("\"keepRoots\" must be true or false");
                keep = ((JsonBool)root["keepRoots"]).Value;
            }
            var objects = root.Get("objects") as JsonArray;
            if (objects == null)
                throw where.Fault("\"objects\" must be a list of root objects");
            var scope = new Scope { File = file, AssetFile = assetFile, HalfAtlases = level.HalfAtlases, Check = check };
            foreach (Json item in objects.Items)
            {
                SceneObject built = BuildObject(item, level.Source, scope, null, where);
                scope.Roots.Add(built);
                if (keep && !built.Components.Any(c => c.Script != null && c.Script.FullName == KeepScript))
                    built.Components.Add(KeepComponent(built, file));
            }
            CheckSiblingNames(scope.Roots, where);
            foreach (SceneObject built in scope.Roots)
                Emit(built, scope);
        }

        SceneComponent KeepComponent(SceneObject owner, FileOut file)
        {
            ScriptClass script = content.Scripts.Find(KeepScript);
            if (script == null || script.ChecksOnly)
                throw owner.Where.Fault("\"keepRoots\" needs the script " + KeepScript + " of the game");
            return new SceneComponent
            {
                NativeClass = "MonoBehaviour",
                ClassID = ClassTable.MonoBehaviourID,
                Script = script,
                Fields = new JsonObject(),
                LocalID = file.Allocate(),
                Where = owner.Where.With(KeepScript),
            };
        }

        static void CheckSiblingNames(List<SceneObject> siblings, Where where)
        {
            var seen = new HashSet<string>();
            foreach (SceneObject sibling in siblings)
            {
                if (!seen.Add(sibling.Name))
                    throw sibling.Where.Fault("another object beside it has the same name, so '#' paths cannot tell them apart");
            }
        }

        SceneObject BuildObject(Json item, SourceFile source, Scope scope, SceneObject parent, Where parentWhere)
        {
            var spec = item as JsonObject;
            if (spec == null)
                throw parentWhere.Fault("an object must be a JSON object");
            if (spec.Has("prefab"))
                return BuildClone(spec, source, scope, parent, parentWhere);

            string unknown = spec.UnknownKey(ObjectKeys);
            var obj = new SceneObject { Parent = parent, Scope = scope };
            obj.Name = ObjectName(spec.Get("name"), parent, new Where(source.Name, parent == null ? null : parent.Path));
            obj.Where = new Where(source.Name, obj.Path);
            if (unknown != null)
                throw obj.Where.Fault("unknown key \"" + unknown + "\"");
            ApplyPlacement(obj, spec);
            obj.GameObjectID = scope.File.Allocate();
            obj.TransformID = scope.File.Allocate();
            ObjectNames.Add(obj.Name);

            var components = spec.Get("components");
            if (components != null && !(components is JsonArray))
                throw obj.Where.Fault("\"components\" must be a list");
            if (components != null)
            {
                var list = (JsonArray)components;
                for (int i = 0; i < list.Count; ++i)
                    AddComponent(obj, list[i], obj.Where.With("component " + i));
            }
            var children = spec.Get("children");
            if (children != null && !(children is JsonArray))
                throw obj.Where.Fault("\"children\" must be a list");
            if (children != null)
            {
                foreach (Json child in ((JsonArray)children).Items)
                    obj.Children.Add(BuildObject(child, source, scope, obj, obj.Where));
                CheckSiblingNames(obj.Children, obj.Where);
            }
            return obj;
        }

        string ObjectName(Json value, SceneObject parent, Where where)
        {
            if (value == null)
                throw where.Fault("an object needs a \"name\"");
            string name = Values.Name(content.Names, value, where, "\"name\"");
            if (name.Length == 0 || name.IndexOfAny(new[] { '/', ':' }) >= 0 || name.StartsWith("#", StringComparison.Ordinal))
                throw where.Fault("the object name \"" + name + "\" is empty, holds '/' or ':' or starts with '#'");
            return name;
        }

        // A prefab's tree copied in; the clone may rename and place its root.
        SceneObject BuildClone(JsonObject spec, SourceFile source, Scope scope, SceneObject parent, Where parentWhere)
        {
            string id = spec["prefab"] is JsonString ? Values.Text(spec["prefab"]) : "";
            var where = new Where(source.Name, parent == null ? null : parent.Path, "prefab \"" + id + "\"");
            string unknown = spec.UnknownKey(CloneKeys);
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            SourceFile prefab;
            if (!content.Prefabs.TryGetValue(id, out prefab))
                throw where.Fault("there is no prefabs/" + id + ".json");
            if (prefabStack.Contains(id))
                throw where.Fault("the prefab holds itself");
            prefabStack.Push(id);
            var prefabScope = new Scope { File = scope.File, AssetFile = scope.AssetFile, HalfAtlases = scope.HalfAtlases, Check = scope.Check };
            JsonObject root = (JsonObject)prefab.Root.Copy();
            if (spec.Has("name"))
                root["name"] = spec["name"];
            SceneObject clone = BuildObject(root, prefab, prefabScope, parent, parentWhere);
            prefabStack.Pop();
            prefabScope.PrefabRoot = clone;
            prefabScope.Roots.Add(clone);
            clone.Where = new Where(source.Name, clone.Path);
            ApplyPlacement(clone, spec);
            return clone;
        }

        void ApplyPlacement(SceneObject obj, JsonObject spec)
        {
            Where where = obj.Where;
            if (spec.Has("active"))
            {
                if (!(spec["active"] is JsonBool))
                    throw where.Fault("\"active\" must be true or false");
                obj.Active = ((JsonBool)spec["active"]).Value;
            }
            if (spec.Has("tag"))
                obj.Tag = settings.TagNumber(Values.Name(content.Names, spec["tag"], where, "\"tag\""), where);
            if (spec.Has("layer"))
                obj.Layer = LayerNumber(spec["layer"], where);
            if (spec.Has("position"))
                obj.Position = Values.Numbers(spec["position"], 3, where, "\"position\"");
            if (spec.Has("rotation"))
                obj.Rotation = Values.EulerToQuaternion(Values.Numbers(spec["rotation"], 3, where, "\"rotation\" (Euler degrees)"));
            if (spec.Has("scale"))
            {
                if (spec["scale"] is JsonNumber)
                {
                    double s = ((JsonNumber)spec["scale"]).Value;
                    obj.Scale = new[] { s, s, s };
                }
                else
                {
                    obj.Scale = Values.Numbers(spec["scale"], 3, where, "\"scale\"");
                }
            }
        }

        int LayerNumber(Json value, Where where)
        {
            var text = value as JsonString;
            if (text != null && Names.IsSymbol(text.Value))
            {
                object constant = Values.Symbol(content.Names, text.Value, where).Value;
                if (constant is int)
                    return CheckLayer((int)constant, where);
                return settings.LayerNumber((string)constant, where);
            }
            var number = value as JsonNumber;
            if (number != null && number.IsInteger)
                return CheckLayer(Values.Int(number), where);
            return settings.LayerNumber(Values.Name(content.Names, value, where, "\"layer\""), where);
        }

        static int CheckLayer(int layer, Where where)
        {
            if (layer < 0 || layer > 31)
                throw where.Fault("the layer " + layer + " is not from 0 to 31");
            return layer;
        }

        void AddComponent(SceneObject obj, Json item, Where where)
        {
            var spec = item as JsonObject;
            if (spec == null)
                throw where.Fault("a component must be a JSON object");
            FileOut file = obj.Scope.File;
            if (spec.Has("quad"))
            {
                string extra = spec.UnknownKey("quad");
                if (extra != null)
                    throw where.Fault("unknown key \"" + extra + "\"");
                QuadSpec quad = ReadQuad(spec["quad"], where.With("quad"));
                obj.Components.Add(new SceneComponent { NativeClass = "MeshFilter", ClassID = content.Classes.ID("MeshFilter"), Quad = quad, LocalID = file.Allocate(), Where = where.With("quad") });
                obj.Components.Add(new SceneComponent { NativeClass = "MeshRenderer", ClassID = content.Classes.ID("MeshRenderer"), Quad = quad, QuadRenderer = true, LocalID = file.Allocate(), Where = where.With("quad") });
                return;
            }
            if (spec.Has("sprite"))
            {
                string extra = spec.UnknownKey("sprite");
                if (extra != null)
                    throw where.Fault("unknown key \"" + extra + "\"");
                AddSprite(obj, ReadSprite(spec["sprite"], where.With("sprite")), where.With("sprite"));
                return;
            }
            if (spec.Has("label"))
            {
                string extra = spec.UnknownKey("label");
                if (extra != null)
                    throw where.Fault("unknown key \"" + extra + "\"");
                AddLabel(obj, ReadLabel(spec["label"], where.With("label")), where.With("label"));
                return;
            }
            string unknown = spec.UnknownKey("class", "script", "enabled", "fields");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            var component = new SceneComponent { Fields = spec.Get("fields") as JsonObject ?? new JsonObject() };
            if (spec.Has("fields") && !(spec["fields"] is JsonObject))
                throw where.Fault("\"fields\" must be an object");
            if (spec.Has("enabled"))
            {
                if (!(spec["enabled"] is JsonBool))
                    throw where.Fault("\"enabled\" must be true or false");
                component.Enabled = ((JsonBool)spec["enabled"]).Value;
            }
            if (spec.Has("script") == spec.Has("class"))
                throw where.Fault("a component has either a \"class\", a \"script\", a \"quad\", a \"sprite\" or a \"label\"");
            if (spec.Has("script"))
            {
                string name = spec["script"] is JsonString ? Values.Text(spec["script"]) : "";
                ScriptClass script = content.Scripts.Find(name);
                if (script == null || script.ScriptableObject)
                    throw where.Fault("no assembly has the behaviour script \"" + name + "\"");
                if (script.ChecksOnly && !obj.Scope.Check)
                    throw where.Fault("the script \"" + name + "\" is only for check bundles");
                component.NativeClass = "MonoBehaviour";
                component.ClassID = ClassTable.MonoBehaviourID;
                component.Script = script;
                component.Where = where.With(script.FullName);
            }
            else
            {
                string name = spec["class"] is JsonString ? Values.Text(spec["class"]) : "";
                ClassTable.Entry entry = content.Classes.Find(name);
                if (entry == null || !content.Classes.DerivesFrom(entry, ClassTable.ComponentID))
                    throw where.Fault("\"" + name + "\" is not a component class of the engine");
                if (entry.Abstract || entry.Placeholder)
                    throw where.Fault("the class \"" + name + "\" cannot be made" + (entry.Placeholder ? " yet" : ""));
                if (name == "Transform" || name == "MonoBehaviour")
                    throw where.Fault(name == "Transform" ? "every object has its Transform already" : "a script component is written {\"script\": class}");
                component.NativeClass = name;
                component.ClassID = entry.ID;
                component.Where = where.With(name);
            }
            component.LocalID = file.Allocate();
            obj.Components.Add(component);
        }

        QuadSpec ReadQuad(Json value, Where where)
        {
            var spec = value as JsonObject;
            if (spec == null)
                throw where.Fault("must be {\"sheet\", \"frame\"[, \"size\" | \"scale\"]}");
            string unknown = spec.UnknownKey("sheet", "frame", "size", "scale");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            string sheetName = spec.Get("sheet") is JsonString ? Values.Text(spec["sheet"]) : "";
            SheetTable sheet;
            if (!content.Sheets.TryGetValue(sheetName, out sheet))
                throw where.Fault("there is no sheet \"" + sheetName + "\" (sprites/" + sheetName + ".json)");
            string frameName = spec.Get("frame") is JsonString ? Values.Text(spec["frame"]) : "";
            SheetFrame frame = sheet.Frame(frameName);
            if (frame == null)
                throw where.Fault("the sheet \"" + sheetName + "\" has no frame \"" + frameName + "\"");
            var quad = new QuadSpec { Sheet = sheetName, Frame = frameName, Width = frame.Width, Height = frame.Height };
            if (spec.Has("size") && spec.Has("scale"))
                throw where.Fault("give \"size\" or \"scale\", not both");
            if (spec.Has("size"))
            {
                double[] size = Values.Numbers(spec["size"], 2, where, "\"size\"");
                quad.Width = size[0];
                quad.Height = size[1];
            }
            if (spec.Has("scale"))
            {
                double scale = Values.Number(spec["scale"], where, "\"scale\"");
                quad.Width *= scale;
                quad.Height *= scale;
            }
            if (quad.Width <= 0 || quad.Height <= 0)
                throw where.Fault("the quad's size must be above 0");
            return quad;
        }

        SpriteSpec ReadSprite(Json value, Where where)
        {
            var spec = value as JsonObject;
            if (spec == null)
                throw where.Fault("must be {\"sheet\", \"frame\" | \"clips\" + \"defaultClip\"[, \"size\", \"colour\", \"scale\"]}");
            string unknown = spec.UnknownKey("sheet", "frame", "clips", "defaultClip", "size", "colour", "scale");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            string sheetName = spec.Get("sheet") is JsonString ? Values.Text(spec["sheet"]) : "";
            SheetTable sheet = Sheet(sheetName, where);
            var sprite = new SpriteSpec { Sheet = sheetName };
            if (spec.Has("frame") == spec.Has("clips"))
                throw where.Fault("give \"frame\" or \"clips\", not both or neither");
            if (spec.Has("frame"))
            {
                if (spec.Has("defaultClip"))
                    throw where.Fault("\"defaultClip\" goes with \"clips\"");
                sprite.Frame = spec["frame"] is JsonString ? Values.Text(spec["frame"]) : "";
                if (sheet.Frame(sprite.Frame) == null)
                    throw where.Fault("the sheet \"" + sheetName + "\" has no frame \"" + sprite.Frame + "\"");
            }
            else
            {
                var clips = spec["clips"] as JsonArray;
                if (clips == null || clips.Items.Count == 0)
                    throw where.Fault("\"clips\" must be a list of the sheet's clip names");
                sprite.Clips = new List<string>();
                foreach (Json item in clips.Items)
                {
                    string name = Values.Name(content.Names, item, where, "a clip name");
                    if (sheet.Clip(name) == null)
                        throw where.Fault("the sheet \"" + sheetName + "\" has no clip \"" + name + "\"");
                    if (sprite.Clips.Contains(name))
                        throw where.Fault("the clip \"" + name + "\" is listed twice");
                    sprite.Clips.Add(name);
                }
                if (spec.Has("defaultClip"))
                {
                    sprite.DefaultClip = Values.Name(content.Names, spec["defaultClip"], where, "\"defaultClip\"");
                    if (!sprite.Clips.Contains(sprite.DefaultClip))
                        throw where.Fault("the default clip \"" + sprite.DefaultClip + "\" is not one of \"clips\"");
                }
                // Shown until a clip plays: the default clip's first frame, or the first clip's.
                sprite.Frame = sheet.Clip(sprite.DefaultClip ?? sprite.Clips[0]).Frames[0];
            }
            if (spec.Has("size"))
            {
                sprite.Size = Values.Numbers(spec["size"], 2, where, "\"size\"");
                if (!(sprite.Size[0] > 0 && sprite.Size[1] > 0))
                    throw where.Fault("the sprite's size must be above 0");
            }
            if (spec.Has("colour"))
            {
                string name = spec["colour"] is JsonString ? Values.Text(spec["colour"]) : "";
                if (!content.Colours.TryGetValue(name, out sprite.Colour))
                    throw where.Fault("the palette has no colour \"" + name + "\"");
            }
            if (spec.Has("scale"))
            {
                if (spec["scale"] is JsonNumber)
                {
                    double s = ((JsonNumber)spec["scale"]).Value;
                    sprite.Scale = new[] { s, s, s };
                }
                else
                {
                    sprite.Scale = Values.Numbers(spec["scale"], 3, where, "\"scale\"");
                }
            }
            return sprite;
        }

        void AddSprite(SceneObject obj, SpriteSpec sprite, Where where)
        {
            FileOut file = obj.Scope.File;
            string className = sprite.Clips != null ? "OrrexSpriteKit.AnimatedSprite" : "OrrexSpriteKit.KitSprite";
            ScriptClass script = content.Scripts.Find(className);
            if (script == null)
                throw where.Fault("no assembly has the behaviour script \"" + className + "\"");
            obj.Components.Add(new SceneComponent { NativeClass = "MeshFilter", ClassID = content.Classes.ID("MeshFilter"), Sprite = sprite, LocalID = file.Allocate(), Where = where });
            obj.Components.Add(new SceneComponent { NativeClass = "MeshRenderer", ClassID = content.Classes.ID("MeshRenderer"), Sprite = sprite, LocalID = file.Allocate(), Where = where });
            obj.Components.Add(new SceneComponent { NativeClass = "MonoBehaviour", ClassID = ClassTable.MonoBehaviourID, Script = script, Sprite = sprite,
                                                    Fields = new JsonObject(), LocalID = file.Allocate(), Where = where.With(className) });
        }

        // The kit component's stored fields: the sheet's frames with their
        // atlas rectangles (of the scope's atlas) and the clips it plays.
        void WriteSpriteFields(JsonObject fields, SpriteSpec sprite, Scope scope)
        {
            SheetTable sheet = content.Sheets[sprite.Sheet];
            int atlasWidth = scope.HalfAtlases ? sheet.HalfWidth : sheet.AtlasWidth;
            int atlasHeight = scope.HalfAtlases ? sheet.HalfHeight : sheet.AtlasHeight;
            var frames = new JsonArray();
            foreach (SheetFrame frame in sheet.Frames)
            {
                int[] rect = scope.HalfAtlases ? frame.HalfRect : frame.Rect;
                var uv = new JsonObject();
                uv["x"] = new JsonNumber((double)(float)((double)rect[0] / atlasWidth));
                uv["y"] = new JsonNumber((double)(float)((double)rect[1] / atlasHeight));
                uv["width"] = new JsonNumber((double)(float)((double)rect[2] / atlasWidth));
                uv["height"] = new JsonNumber((double)(float)((double)rect[3] / atlasHeight));
                var entry = new JsonObject();
                entry["name"] = new JsonString(frame.Name);
                entry["uv"] = uv;
                entry["size"] = Vector2(frame.Width, frame.Height);
                entry["pivot"] = Vector2(frame.PivotX, frame.PivotY);
                frames.Add(entry);
            }
            fields["m_Sheet"] = new JsonString(sprite.Sheet);
            fields["m_Frames"] = frames;
            fields["m_Frame"] = new JsonString(sprite.Frame);
            if (sprite.Size != null)
                fields["m_Size"] = Vector2(sprite.Size[0], sprite.Size[1]);
            if (sprite.Colour != null)
                fields["m_Color"] = Values.Colour(sprite.Colour);
            if (sprite.Scale != null)
                fields["m_Scale"] = Values.Vector(sprite.Scale[0], sprite.Scale[1], sprite.Scale[2]);
            if (sprite.Clips == null)
                return;
            var clips = new JsonArray();
            foreach (string name in sprite.Clips)
            {
                SheetClip clip = sheet.Clip(name);
                var entry = new JsonObject();
                entry["name"] = new JsonString(clip.Name);
                entry["frames"] = new JsonArray(clip.Frames.Select(f => (Json)new JsonString(f)));
                entry["rate"] = new JsonNumber(clip.Rate);
                // The kit's wraps: once (a clamped clip also stops on its last frame), loop, back and forth.
                entry["wrap"] = new JsonNumber(clip.Wrap == "loop" ? 1 : clip.Wrap == "pingPong" ? 2 : 0);
                clips.Add(entry);
            }
            fields["m_Clips"] = clips;
            fields["m_DefaultClip"] = new JsonString(sprite.DefaultClip ?? "");
        }

        static readonly string[] Anchors = { "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter", "middleRight",
                                             "lowerLeft", "lowerCenter", "lowerRight" };
        static readonly string[] Alignments = { "left", "center", "right" };

        LabelSpec ReadLabel(Json value, Where where)
        {
            var spec = value as JsonObject;
            if (spec == null)
                throw where.Fault("must be {\"key\" | \"text\"[, \"size\", \"colour\", \"anchor\", \"align\"]}");
            string unknown = spec.UnknownKey("key", "text", "size", "colour", "anchor", "align");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            if (spec.Has("key") == spec.Has("text"))
                throw where.Fault("give \"key\" or \"text\", not both or neither");
            var label = new LabelSpec();
            if (spec.Has("key"))
                label.Key = Values.Name(content.Names, spec["key"], where, "\"key\"");
            else
                label.Text = Values.Name(content.Names, spec["text"], where, "\"text\"");
            // A character size of 10 draws the font's pixels a unit each.
            double size = settings.FontSize;
            if (spec.Has("size"))
            {
                size = Values.Number(spec["size"], where, "\"size\"");
                if (!(size > 0))
                    throw where.Fault("the label's size must be above 0");
            }
            label.BaseSize = 10.0 * size / settings.FontSize;
            if (spec.Has("colour"))
            {
                string name = spec["colour"] is JsonString ? Values.Text(spec["colour"]) : "";
                if (!content.Colours.TryGetValue(name, out label.Colour))
                    throw where.Fault("the palette has no colour \"" + name + "\"");
            }
            label.Anchor = Choice(spec, "anchor", Anchors, 4, where);
            label.Alignment = Choice(spec, "align", Alignments, 1, where);
            return label;
        }

        static int Choice(JsonObject spec, string key, string[] choices, int otherwise, Where where)
        {
            if (!spec.Has(key))
                return otherwise;
            string name = spec[key] is JsonString ? Values.Text(spec[key]) : "";
            int index = Array.IndexOf(choices, name);
            if (index < 0)
                throw where.Fault("\"" + key + "\" is one of " + string.Join(", ", choices));
            return index;
        }

        void AddLabel(SceneObject obj, LabelSpec label, Where where)
        {
            FileOut file = obj.Scope.File;
            ScriptClass script = content.Scripts.Find("OrrexSpriteKit.TextLabel");
            if (script == null)
                throw where.Fault("no assembly has the behaviour script \"OrrexSpriteKit.TextLabel\"");
            obj.Components.Add(new SceneComponent { NativeClass = "TextMesh", ClassID = content.Classes.ID("TextMesh"), Label = label, LocalID = file.Allocate(), Where = where });
            obj.Components.Add(new SceneComponent { NativeClass = "MeshRenderer", ClassID = content.Classes.ID("MeshRenderer"), Label = label, LocalID = file.Allocate(), Where = where });
            obj.Components.Add(new SceneComponent { NativeClass = "MonoBehaviour", ClassID = ClassTable.MonoBehaviourID, Script = script, Label = label,
                                                    Fields = new JsonObject(), LocalID = file.Allocate(), Where = where.With("OrrexSpriteKit.TextLabel") });
        }

        void WriteLabelFields(JsonObject fields, SceneComponent component, FieldReferences references)
        {
            LabelSpec label = component.Label;
            if (component.NativeClass == "TextMesh")
            {
                fields["m_Text"] = new JsonString(label.Text);
                fields["m_CharacterSize"] = new JsonNumber((double)(float)label.BaseSize);
                fields["m_Anchor"] = new JsonNumber(label.Anchor);
                fields["m_Alignment"] = new JsonNumber(label.Alignment);
                fields["m_Font"] = references.Asset("font", "game", component.Where);
            }
            else if (component.NativeClass == "MeshRenderer")
            {
                KeyValuePair<FileOut, int> material = assets["fontMaterial:game"];
                fields["m_Enabled"] = new JsonBool(true);
                fields["m_CastShadows"] = new JsonBool(false);
                fields["m_ReceiveShadows"] = new JsonBool(false);
                fields["m_Materials"] = new JsonArray(new Json[] { Values.Reference(material.Key.Name, material.Value, references.File.Name) });
            }
            else
            {
                fields["m_Key"] = new JsonString(label.Key);
                fields["m_Text"] = new JsonString(label.Text);
                if (label.Colour != null)
                    fields["m_Color"] = Values.Colour(label.Colour);
                fields["m_BaseSize"] = new JsonNumber((double)(float)label.BaseSize);
            }
        }

        static JsonObject Vector2(double x, double y)
        {
            var vector = new JsonObject();
            vector["x"] = new JsonNumber((double)(float)x);
            vector["y"] = new JsonNumber((double)(float)y);
            return vector;
        }

        // --- Writing the objects ---

        void Emit(SceneObject obj, Scope scope)
        {
            FileOut file = scope.File;
            var references = new FieldReferences(this, obj.Scope, file);
            var components = new JsonArray();
            components.Add(ComponentEntry(content.Classes.ID("Transform"), obj.TransformID));
            foreach (SceneComponent component in obj.Components)
                components.Add(ComponentEntry(component.ClassID, component.LocalID));
            var gameObject = new JsonObject();
            gameObject["m_Component"] = components;
            gameObject["m_Layer"] = new JsonNumber(obj.Layer);
            gameObject["m_Name"] = new JsonString(obj.Name);
            gameObject["m_Tag"] = new JsonNumber(obj.Tag);
            gameObject["m_IsActive"] = new JsonNumber(obj.Active ? 1 : 0);
            file.Add("GameObject", obj.GameObjectID, gameObject, obj.Where.ToString());

            var transform = new JsonObject();
            transform["m_GameObject"] = Values.Reference(file.Name, obj.GameObjectID, file.Name);
            transform["m_LocalRotation"] = Values.Quaternion(obj.Rotation);
            transform["m_LocalPosition"] = Values.Vector(obj.Position[0], obj.Position[1], obj.Position[2]);
            transform["m_LocalScale"] = Values.Vector(obj.Scale[0], obj.Scale[1], obj.Scale[2]);
            transform["m_Children"] = new JsonArray(obj.Children.Select(c => (Json)Values.Reference(file.Name, c.TransformID, file.Name)));
            transform["m_Father"] = obj.Parent == null ? (Json)new JsonNull() : Values.Reference(file.Name, obj.Parent.TransformID, file.Name);
            file.Add("Transform", obj.TransformID, transform, obj.Where.ToString());

            foreach (SceneComponent component in obj.Components)
                EmitComponent(obj, component, references);
            foreach (SceneObject child in obj.Children)
                Emit(child, scope);
        }

        static JsonObject ComponentEntry(int classID, int localID)
        {
            var entry = new JsonObject();
            entry["first"] = new JsonNumber(classID);
            entry["second"] = Values.Reference("", localID, "");
            return entry;
        }

        void EmitComponent(SceneObject obj, SceneComponent component, FieldReferences references)
        {
            FileOut file = references.File;
            var fields = new JsonObject();
            fields["m_GameObject"] = Values.Reference(file.Name, obj.GameObjectID, file.Name);
            if (component.Quad != null)
            {
                QuadSpec quad = component.Quad;
                if (component.QuadRenderer)
                {
                    fields["m_Enabled"] = new JsonBool(true);
                    fields["m_CastShadows"] = new JsonBool(false);
                    fields["m_ReceiveShadows"] = new JsonBool(false);
                    fields["m_Materials"] = new JsonArray(new Json[] { references.Asset("material", quad.Sheet, component.Where) });
                }
                else
                {
                    fields["m_Mesh"] = QuadMesh(quad, references.Scope);
                }
                file.Add(component.NativeClass, component.LocalID, fields, component.Where.ToString());
                return;
            }
            if (component.Label != null)
            {
                if (component.Script != null)
                {
                    fields["m_Enabled"] = new JsonNumber(1);
                    fields["m_Script"] = ScriptReference(component.Script, file);
                    fields["m_Name"] = new JsonString("");
                }
                WriteLabelFields(fields, component, references);
                file.Add(component.NativeClass, component.LocalID, fields, component.Where.ToString());
                return;
            }
            if (component.Sprite != null && component.Script == null)
            {
                if (component.NativeClass == "MeshRenderer")
                {
                    fields["m_Enabled"] = new JsonBool(true);
                    fields["m_CastShadows"] = new JsonBool(false);
                    fields["m_ReceiveShadows"] = new JsonBool(false);
                    fields["m_Materials"] = new JsonArray(new Json[] { references.Asset("material", component.Sprite.Sheet, component.Where) });
                }
                file.Add(component.NativeClass, component.LocalID, fields, component.Where.ToString());
                return;
            }
            if (component.Script != null)
            {
                fields["m_Enabled"] = new JsonNumber(component.Enabled == false ? 0 : 1);
                fields["m_Script"] = ScriptReference(component.Script, file);
                fields["m_Name"] = new JsonString("");
                if (component.Sprite != null)
                    WriteSpriteFields(fields, component.Sprite, references.Scope);
            }
            else if (component.Enabled.HasValue)
            {
                ClassTable.Entry entry = content.Classes.Find(component.NativeClass);
                if (content.Classes.DerivesFrom(entry, content.Classes.ID("Behaviour")))
                    fields["m_Enabled"] = new JsonNumber(component.Enabled.Value ? 1 : 0);
                else if (content.Classes.DerivesFrom(entry, content.Classes.ID("Renderer")))
                    fields["m_Enabled"] = new JsonBool(component.Enabled.Value);
                else
                    throw component.Where.Fault("a " + component.NativeClass + " cannot be disabled");
            }
            foreach (var member in component.Fields.Members)
            {
                if (member.Key == "m_GameObject" || member.Key == "m_Script")
                    throw component.Where.Fault("\"" + member.Key + "\" is the expander's to write");
                fields[member.Key] = Values.Convert(member.Value, content.Names, references, component.Where.With(member.Key));
            }
            file.Add(component.NativeClass, component.LocalID, fields, component.Where.ToString());
        }

        Json ScriptReference(ScriptClass script, FileOut from)
        {
            int id;
            if (!scripts.TryGetValue(script.FullName, out id))
            {
                id = nextScriptID++;
                if (id >= FirstMainDataObjectID)
                    throw new ContentException("more than " + (FirstMainDataObjectID - FirstScriptID) + " script classes in one bundle");
                scripts[script.FullName] = id;
                scriptClasses.Add(script);
            }
            return Values.Reference(mainData.Name, id, from.Name);
        }

        // "#path" from the scope's roots (or from the prefab's root), then the
        // first component of the class when one is named.
        internal Json ResolvePath(Scope scope, FileOut from, string path, string className, Where where)
        {
            string shown = "#" + path + (className != null ? ":" + className : "");
            SceneObject target;
            string[] parts = path.Length == 0 ? new string[0] : path.Split('/');
            if (scope.PrefabRoot != null)
            {
                target = scope.PrefabRoot;
                foreach (string part in parts)
                    target = target == null ? null : target.Children.FirstOrDefault(c => c.Name == part);
            }
            else
            {
                if (parts.Length == 0)
                    throw where.Fault("\"#\" names no object in a level: give the path from a root object");
                target = scope.Roots.FirstOrDefault(r => r.Name == parts[0]);
                for (int i = 1; i < parts.Length && target != null; ++i)
                    target = target.Children.FirstOrDefault(c => c.Name == parts[i]);
            }
            if (target == null)
                throw where.Fault(shown + " names no object" + (scope.PrefabRoot != null ? " of the prefab" : " of the level"));
            if (className == null)
                return Values.Reference(scope.File.Name, target.GameObjectID, from.Name);
            if (className == "Transform" || className == "Component")
                return Values.Reference(scope.File.Name, target.TransformID, from.Name);
            foreach (SceneComponent component in target.Components)
            {
                if (component.Script != null ? ScriptMatches(component.Script, className) : NativeMatches(component.NativeClass, className))
                    return Values.Reference(scope.File.Name, component.LocalID, from.Name);
            }
            throw where.Fault(shown + ": the object has no component of the class " + className);
        }

        bool ScriptMatches(ScriptClass script, string className)
        {
            return Scripts.IsA(script, className) || NativeMatches("MonoBehaviour", className);
        }

        bool NativeMatches(string nativeClass, string className)
        {
            ClassTable.Entry wanted = content.Classes.Find(className);
            return wanted != null && content.Classes.DerivesFrom(content.Classes.Find(nativeClass), wanted.ID);
        }

        // --- Assets ---

        internal Json ResolveAsset(Scope scope, FileOut from, string kind, string id, Where where)
        {
            KeyValuePair<FileOut, int> placed;
            switch (kind)
            {
            case "colour":
                double[] colour;
                if (!content.Colours.TryGetValue(id, out colour))
                    throw where.Fault("colour:" + id + ": the palette has no colour \"" + id + "\"");
                return Values.Colour(colour);
            case "prefab": placed = Prefab(scope, id, where); break;
            case "sheet":
                int slash = id.IndexOf('/');
                if (slash < 0)
                {
                    placed = Texture(scope, Sheet(id, where), where);
                }
                else
                {
                    SheetTable sheet = Sheet(id.Substring(0, slash), where);
                    SheetFrame frame = sheet.Frame(id.Substring(slash + 1));
                    if (frame == null)
                        throw where.Fault("sheet:" + id + ": the sheet has no frame \"" + id.Substring(slash + 1) + "\"");
                    return QuadMesh(new QuadSpec { Sheet = sheet.Name, Frame = frame.Name, Width = frame.Width, Height = frame.Height }, scope, from);
                }
                break;
            case "material": placed = Material(scope, Sheet(id, where), where); break;
            case "clip": placed = Clip(scope, id, where); break;
            case "sound": placed = Sound(scope, id, where); break;
            case "font":
                if (id != "game")
                    throw where.Fault("font:" + id + ": the one font is font:game");
                placed = assets["font:game"];
                break;
            case "asset": placed = CheckAsset(scope, id, where); break;
            default: throw where.Fault("unknown reference kind \"" + kind + "\"");
            }
            return Values.Reference(placed.Key.Name, placed.Value, from.Name);
        }

        SheetTable Sheet(string id, Where where)
        {
            SheetTable sheet;
            if (!content.Sheets.TryGetValue(id, out sheet))
                throw where.Fault("there is no sheet \"" + id + "\" (sprites/" + id + ".json)");
            return sheet;
        }

        // The asset of key, made into the scope's asset file on first use.
        KeyValuePair<FileOut, int> Place(string key, FileOut file, Action<FileOut, int> make)
        {
            KeyValuePair<FileOut, int> placed;
            if (assets.TryGetValue(key, out placed))
                return placed;
            int id = file.Allocate();
            placed = new KeyValuePair<FileOut, int>(file, id);
            assets[key] = placed;
            make(file, id);
            return placed;
        }

        static string Variant(Scope scope)
        {
            return scope.HalfAtlases ? "@half" : "";
        }

        KeyValuePair<FileOut, int> Texture(Scope scope, SheetTable sheet, Where where)
        {
            return Place("texture:" + sheet.Name + Variant(scope), scope.AssetFile, (file, id) =>
            {
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(sheet.Name + Variant(scope));
                fields["m_MipMap"] = new JsonBool(false);
                var settingsJson = new JsonObject();
                settingsJson["m_FilterMode"] = new JsonNumber(1);
                settingsJson["m_WrapMode"] = new JsonNumber(1);
                fields["m_TextureSettings"] = settingsJson;
                var extra = new JsonObject();
                extra["image"] = new JsonString(scope.HalfAtlases ? sheet.HalfAtlasFile : sheet.AtlasFile);
                file.Add("Texture2D", id, fields, sheet.Source, extra);
            });
        }

        KeyValuePair<FileOut, int> SpriteShader(FileOut assetFile)
        {
            return Place("shader:sprite", assetFile, (file, id) =>
            {
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString("Orrex/Game Sprite");
                fields["m_Script"] = new JsonString(content.SpriteShaderText);
                file.Add("Shader", id, fields, "the game's sprite shader");
            });
        }

        static JsonObject TextureEnvironment(string name, JsonObject texture)
        {
            var scale = new JsonObject();
            scale["x"] = new JsonNumber(1);
            scale["y"] = new JsonNumber(1);
            var offset = new JsonObject();
            offset["x"] = new JsonNumber(0);
            offset["y"] = new JsonNumber(0);
            var env = new JsonObject();
            env["m_Texture"] = texture;
            env["m_Scale"] = scale;
            env["m_Offset"] = offset;
            var first = new JsonObject();
            first["name"] = new JsonString(name);
            var entry = new JsonObject();
            entry["first"] = first;
            entry["second"] = env;
            return entry;
        }

        KeyValuePair<FileOut, int> Material(Scope scope, SheetTable sheet, Where where)
        {
            return Place("material:" + sheet.Name + Variant(scope), scope.AssetFile, (file, id) =>
            {
                KeyValuePair<FileOut, int> texture = Texture(scope, sheet, where);
                KeyValuePair<FileOut, int> shader = SpriteShader(scope.AssetFile);
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(sheet.Name);
                fields["m_Shader"] = Values.Reference(shader.Key.Name, shader.Value, file.Name);
                var properties = new JsonObject();
                properties["m_TexEnvs"] = new JsonArray(new Json[] { TextureEnvironment("_MainTex", Values.Reference(texture.Key.Name, texture.Value, file.Name)) });
                fields["m_SavedProperties"] = properties;
                file.Add("Material", id, fields, sheet.Source);
            });
        }

        Json QuadMesh(QuadSpec quad, Scope scope, FileOut from = null)
        {
            SheetTable sheet = content.Sheets[quad.Sheet];
            SheetFrame frame = sheet.Frame(quad.Frame);
            string key = string.Format(CultureInfo.InvariantCulture, "mesh:{0}/{1}{2}:{3}x{4}", quad.Sheet, quad.Frame, Variant(scope), quad.Width, quad.Height);
            KeyValuePair<FileOut, int> placed = Place(key, scope.AssetFile, (file, id) =>
            {
                int[] rect = scope.HalfAtlases ? frame.HalfRect : frame.Rect;
                int width = scope.HalfAtlases ? sheet.HalfWidth : sheet.AtlasWidth;
                int height = scope.HalfAtlases ? sheet.HalfHeight : sheet.AtlasHeight;
                file.Add("Mesh", id, Meshes.Quad(quad.Sheet + "/" + quad.Frame, quad.Width, quad.Height, frame.PivotX, frame.PivotY,
                                                  rect, width, height), sheet.Source);
            });
            return Values.Reference(placed.Key.Name, placed.Value, (from ?? scope.File).Name);
        }

        KeyValuePair<FileOut, int> Clip(Scope scope, string id, Where where)
        {
            Animations.Clip clip;
            if (!content.Animations.Clips.TryGetValue(id, out clip))
                throw where.Fault("clip:" + id + ": no animations/*.json has the clip \"" + id + "\"");
            return Place("clip:" + id, scope.AssetFile, (file, localID) => file.Add("AnimationClip", localID, (JsonObject)clip.Fields.Copy(), clip.Source));
        }

        KeyValuePair<FileOut, int> Sound(Scope scope, string id, Where where)
        {
            SoundEntry sound;
            if (!content.Sounds.TryGetValue(id, out sound))
                throw where.Fault("sound:" + id + ": no sounds/*.json has the clip \"" + id + "\"");
            return Place("sound:" + id, scope.AssetFile, (file, localID) =>
            {
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(id);
                fields["m_Type"] = new JsonNumber(20);
                fields["m_3D"] = new JsonBool(false);
                fields["m_Stream"] = new JsonNumber(0);
                var data = new JsonObject();
                data["file"] = new JsonString(sound.File);
                fields["m_AudioData"] = data;
                file.Add("AudioClip", localID, fields, sound.Source);
            });
        }

        // A prefab written whole into an asset file, referred to by its root.
        KeyValuePair<FileOut, int> Prefab(Scope scope, string id, Where where)
        {
            SourceFile prefab;
            if (!content.Prefabs.TryGetValue(id, out prefab))
                throw where.Fault("prefab:" + id + ": there is no prefabs/" + id + ".json");
            string key = "prefab:" + id + Variant(scope);
            KeyValuePair<FileOut, int> placed;
            if (assets.TryGetValue(key, out placed))
                return placed;
            if (prefabStack.Contains(id))
                throw where.Fault("prefab:" + id + ": the prefab refers to itself");
            prefabStack.Push(id);
            var prefabScope = new Scope { File = scope.AssetFile, AssetFile = scope.AssetFile, HalfAtlases = scope.HalfAtlases, Check = scope.Check };
            SceneObject root = BuildObject(prefab.Root.Copy(), prefab, prefabScope, null, new Where(prefab.Name));
            prefabScope.PrefabRoot = root;
            prefabScope.Roots.Add(root);
            placed = new KeyValuePair<FileOut, int>(scope.AssetFile, root.GameObjectID);
            assets[key] = placed;
            Emit(root, prefabScope);
            prefabStack.Pop();
            return placed;
        }

        void ReadCheckAssets(Json value, Where where)
        {
            if (value == null)
                return;
            var list = value as JsonArray;
            if (list == null)
                throw where.Fault("must be a list of {\"name\", \"script\", \"fields\"}");
            foreach (Json item in list.Items)
            {
                var asset = item as JsonObject;
                if (asset == null || asset.UnknownKey("name", "script", "fields") != null || !(asset.Get("name") is JsonString) ||
                    !(asset.Get("script") is JsonString) || !Values.IsPlainId(Values.Text(asset["name"])))
                    throw where.Fault("an asset is {\"name\": id, \"script\": class, \"fields\": {...}}");
                if (checkAssets.ContainsKey(Values.Text(asset["name"])))
                    throw where.Fault("the asset \"" + Values.Text(asset["name"]) + "\" is named twice");
                checkAssets[Values.Text(asset["name"])] = asset;
            }
        }

        KeyValuePair<FileOut, int> CheckAsset(Scope scope, string name, Where where)
        {
            JsonObject asset;
            if (!checkAssets.TryGetValue(name, out asset))
                throw where.Fault("asset:" + name + ": the check has no asset \"" + name + "\"");
            return Place("asset:" + name, scope.AssetFile, (file, id) =>
                AddScriptableObject(file, id, name, Values.Text(asset["script"]), asset.Get("fields") as JsonObject ?? new JsonObject(),
                                    scope, where.With("asset \"" + name + "\"")));
        }

        void AddScriptableObject(FileOut file, int id, string name, string scriptName, JsonObject sourceFields, Scope scope, Where where)
        {
            ScriptClass script = content.Scripts.Find(scriptName);
            if (script == null || !script.ScriptableObject)
                throw where.Fault("no assembly has the scriptable-object script \"" + scriptName + "\"");
            if (script.ChecksOnly && !check)
                throw where.Fault("the script \"" + scriptName + "\" is only for check bundles");
            var references = new FieldReferences(this, scope, file);
            var fields = new JsonObject();
            fields["m_GameObject"] = new JsonNull();
            fields["m_Enabled"] = new JsonNumber(1);
            fields["m_Script"] = ScriptReference(script, file);
            fields["m_Name"] = new JsonString(name);
            foreach (var member in sourceFields.Members)
                fields[member.Key] = Values.Convert(member.Value, content.Names, references, where.With(member.Key));
            file.Add("MonoBehaviour", id, fields, where.ToString());
        }

        // --- The font, the resources and the managers ---

        void AddFont(FileOut file)
        {
            int fontID = file.Allocate(), textureID = file.Allocate(), materialID = file.Allocate(), shaderID = file.Allocate();
            assets["font:game"] = new KeyValuePair<FileOut, int>(file, fontID);
            assets["fontMaterial:game"] = new KeyValuePair<FileOut, int>(file, materialID);
            var fields = new JsonObject();
            fields["m_Name"] = new JsonString("game");
            fields["m_FontSize"] = new JsonNumber(settings.FontSize);
            fields["m_Texture"] = Values.Reference(file.Name, textureID, file.Name);
            fields["m_DefaultMaterial"] = Values.Reference(file.Name, materialID, file.Name);
            var extra = new JsonObject();
            extra["ttf"] = new JsonString(content.FontFile);
            extra["characters"] = new JsonString(content.GlyphSet);
            file.Add("Font", fontID, fields, "the game's font", extra);

            var texture = new JsonObject();
            texture["m_Name"] = new JsonString("game font atlas");
            var textureSettings = new JsonObject();
            textureSettings["m_FilterMode"] = new JsonNumber(1);
            textureSettings["m_WrapMode"] = new JsonNumber(1);
            texture["m_TextureSettings"] = textureSettings;
            file.Add("Texture2D", textureID, texture, "the game's font");

            var material = new JsonObject();
            material["m_Name"] = new JsonString("game font");
            material["m_Shader"] = Values.Reference(file.Name, shaderID, file.Name);
            var properties = new JsonObject();
            properties["m_TexEnvs"] = new JsonArray(new Json[] { TextureEnvironment("_MainTex", Values.Reference(file.Name, textureID, file.Name)) });
            material["m_SavedProperties"] = properties;
            file.Add("Material", materialID, material, "the game's font");

            var shader = new JsonObject();
            shader["m_Name"] = new JsonString("Orrex/Font");
            shader["m_Script"] = new JsonString(content.FontShaderText);
            file.Add("Shader", shaderID, shader, "the game's font");
        }

        // A check's own text sheets, beside the game's.
        readonly List<Localization.Sheet> checkSheets = new List<Localization.Sheet>();

        HashSet<string> GameResourcePaths()
        {
            Localization localization = content.Localization;
            var paths = new HashSet<string>(localization.Sheets.Select(s => s.Resource), StringComparer.OrdinalIgnoreCase);
            paths.UnionWith(localization.Textures.Select(t => t.Resource));
            if (localization.AssetResource != null)
                paths.Add(localization.AssetResource);
            return paths;
        }

        void AddResources()
        {
            Localization localization = content.Localization;
            if (localization.Sheets.Count == 0 && localization.AssetResource == null && localization.Textures.Count == 0 &&
                checkSheets.Count == 0)
                return;
            resources = new FileOut(ResourcesFile, 1);
            files.Add(resources);
            var scope = new Scope { File = resources, AssetFile = resources, Check = check };
            if (localization.AssetResource != null)
            {
                int id = resources.Allocate();
                AddScriptableObject(resources, id, Path.GetFileName(localization.AssetResource), localization.AssetScript,
                                    localization.AssetFields, scope, new Where(Localization.Source, null, "asset"));
                AddResourceEntry(localization.AssetResource, id);
            }
            foreach (Localization.Sheet sheet in localization.Sheets.Concat(checkSheets))
            {
                int id = resources.Allocate();
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(Path.GetFileName(sheet.Resource));
                fields["m_Script"] = new JsonString(sheet.Text);
                resources.Add("TextAsset", id, fields, sheet.Origin);
                AddResourceEntry(sheet.Resource, id);
            }
            foreach (Localization.TextureEntry entry in localization.Textures)
            {
                SheetTable sheet;
                if (!content.Sheets.TryGetValue(entry.SheetName, out sheet))
                    throw new Where(Localization.Source).Fault("no sprite sheet \"" + entry.SheetName + "\" for " + entry.Resource);
                int id = resources.Allocate();
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(Path.GetFileName(entry.Resource));
                fields["m_MipMap"] = new JsonBool(false);
                var textureSettings = new JsonObject();
                textureSettings["m_FilterMode"] = new JsonNumber(1);
                textureSettings["m_WrapMode"] = new JsonNumber(1);
                fields["m_TextureSettings"] = textureSettings;
                var extra = new JsonObject();
                extra["image"] = new JsonString(sheet.AtlasFile);
                resources.Add("Texture2D", id, fields, sheet.Source, extra);
                AddResourceEntry(entry.Resource, id);
            }
        }

        void AddResourceEntry(string path, int localID)
        {
            var entry = new JsonObject();
            entry["first"] = new JsonString(path.ToLowerInvariant());
            entry["second"] = Values.Reference(ResourcesFile, localID, mainData.Name);
            resourceEntries.Add(entry);
        }

        void AddManagers()
        {
            // Manager slot s is local ID s + 1.
            var managers = new List<KeyValuePair<string, JsonObject>>
            {
                new KeyValuePair<string, JsonObject>("PlayerSettings", (JsonObject)settings.Player.Copy()),
                new KeyValuePair<string, JsonObject>("InputManager", settings.Input),
                new KeyValuePair<string, JsonObject>("TagManager", settings.TagManagerFields()),
                new KeyValuePair<string, JsonObject>("AudioManager", settings.Audio),
                new KeyValuePair<string, JsonObject>("ScriptMapper", null),
                new KeyValuePair<string, JsonObject>("MonoManager", MonoManagerFields()),
                new KeyValuePair<string, JsonObject>("RenderManager", null),
                new KeyValuePair<string, JsonObject>("TimeManager", settings.Time),
                new KeyValuePair<string, JsonObject>("AnimationManager", null),
                new KeyValuePair<string, JsonObject>("DelayedCallManager", null),
                new KeyValuePair<string, JsonObject>("PhysicsManager", settings.Physics),
                new KeyValuePair<string, JsonObject>("BuildSettings", BuildSettingsFields()),
                new KeyValuePair<string, JsonObject>("NotificationManager", null),
                new KeyValuePair<string, JsonObject>("QualitySettings", (JsonObject)settings.Quality.Copy()),
                new KeyValuePair<string, JsonObject>("ResourceManager", ResourceManagerFields()),
                new KeyValuePair<string, JsonObject>("NetworkManager", null),
                new KeyValuePair<string, JsonObject>("MasterServerInterface", null),
                new KeyValuePair<string, JsonObject>("NavMeshLayers", null),
            };
            var head = new JsonArray();
            for (int slot = 0; slot < managers.Count; ++slot)
            {
                ClassTable.Entry entry = content.Classes.Find(managers[slot].Key);
                if (entry == null || entry.Placeholder)
                    continue;
                var obj = new JsonObject();
                obj["class"] = new JsonString(managers[slot].Key);
                obj["localID"] = new JsonNumber(slot + 1);
                obj["origin"] = new JsonString(content.Settings.Name);
                if (managers[slot].Value != null)
                    obj["fields"] = managers[slot].Value;
                head.Add(obj);
            }
            foreach (ScriptClass script in scriptClasses)
            {
                var fields = new JsonObject();
                fields["m_Name"] = new JsonString(script.Type.Name);
                fields["m_ClassName"] = new JsonString(script.Type.Name);
                fields["m_Namespace"] = new JsonString(script.Type.Namespace ?? "");
                fields["m_AssemblyName"] = new JsonString(script.Assembly);
                int order;
                if (settings.ExecutionOrder.TryGetValue(script.FullName, out order))
                    fields["m_ExecutionOrder"] = new JsonNumber(order);
                var obj = new JsonObject();
                obj["class"] = new JsonString("MonoScript");
                obj["localID"] = new JsonNumber(scripts[script.FullName]);
                obj["fields"] = fields;
                head.Add(obj);
            }
            mainData.Objects.Items.InsertRange(0, head.Items);
        }

        // A class with an execution order gets its MonoScript whether or not
        // a level uses it, so that a behaviour added at run time finds it.
        void AddOrderedScripts()
        {
            foreach (var order in settings.ExecutionOrder)
            {
                ScriptClass script = content.Scripts.Find(order.Key);
                if (script == null || script.ScriptableObject || script.ChecksOnly)
                    throw new Where(content.Settings.Name, null, "executionOrder").Fault(
                        "\"" + order.Key + "\" is no behaviour class of the game's or the packs' assemblies");
                ScriptReference(script, mainData);
            }
        }

        JsonObject MonoManagerFields()
        {
            var fields = new JsonObject();
            // The MonoScripts are numbered in order of first use.
            fields["m_Scripts"] = new JsonArray(scriptClasses.Select(s => (Json)Values.Reference("", scripts[s.FullName], "")));
            // The engine's assembly loads first, then the packs and the game.
            var names = new List<string> { "OrrexEngine.dll" };
            names.AddRange(content.Scripts.GameAssemblies);
            foreach (ScriptClass script in scriptClasses)
            {
                if (!names.Contains(script.Assembly))
                    names.Add(script.Assembly);
            }
            fields["m_AssemblyNames"] = new JsonArray(names.Select(n => (Json)new JsonString(n)));
            return fields;
        }

        JsonObject BuildSettingsFields()
        {
            var fields = new JsonObject();
            fields["levels"] = new JsonArray(levels.Select(l => (Json)new JsonString("Assets/" + l.Name + ".level")));
            fields["m_Version"] = new JsonString("3.5.7f6");
            return fields;
        }

        JsonObject ResourceManagerFields()
        {
            var fields = new JsonObject();
            var sorted = resourceEntries.Items.OrderBy(e => Values.Text(((JsonObject)e)["first"]), StringComparer.Ordinal);
            fields["m_Container"] = new JsonArray(sorted);
            fields["m_DependentAssets"] = new JsonArray();
            return fields;
        }
    }

    // The references of one object's fields: paths in its scope, assets
    // placed by the bundle, all written relative to the file it is in.
    sealed class FieldReferences : IReferences
    {
        readonly Bundle bundle;
        public readonly Scope Scope;
        public readonly FileOut File;

        public FieldReferences(Bundle bundle, Scope scope, FileOut file)
        {
            this.bundle = bundle;
            Scope = scope;
            File = file;
        }

        public Json Path(string path, string className, Where where)
        {
            return bundle.ResolvePath(Scope, File, path, className, where);
        }

        public Json Asset(string kind, string id, Where where)
        {
            return bundle.ResolveAsset(Scope, File, kind, id, where);
        }
    }
}
