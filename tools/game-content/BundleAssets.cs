using System;
using System.Collections.Generic;
using System.Globalization;

namespace GameContent
{
    // The assets a bundle places: textures, materials, meshes, clips, sounds,
    // prefabs and a check's own assets, each in the asset file of its first
    // user.
    public sealed partial class Bundle
    {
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
    }
}
