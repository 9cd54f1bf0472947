using System.Linq;

namespace GameContent
{
    // Writing the objects: each object and its components into its file, and
    // the references of their fields.
    public sealed partial class Bundle
    {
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
