using System;
using System.Collections.Generic;
using System.Linq;

namespace GameContent
{
    // The levels and prefabs of a bundle: each source's objects, clones of
    // prefabs, their placement, layers and components.
    public sealed partial class Bundle
    {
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
    }
}
