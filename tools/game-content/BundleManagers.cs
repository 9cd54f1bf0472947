using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;

namespace GameContent
{
    // The font, the resources and the managers of a bundle's main data.
    public sealed partial class Bundle
    {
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
}
