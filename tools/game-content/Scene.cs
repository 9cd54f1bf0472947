using System;
using System.Collections.Generic;
using System.Linq;

namespace GameContent
{
    // A serialized file being described: its objects and the next free local ID.
    public sealed class FileOut
    {
        public readonly string Name;
        public int NextID;
        public readonly JsonArray Objects = new JsonArray();

        public FileOut(string name, int firstID)
        {
            Name = name;
            NextID = firstID;
        }

        public int Allocate()
        {
            return NextID++;
        }

        // extra: keys beside "fields" (an image, a TrueType file).
        public void Add(string className, int localID, JsonObject fields, string origin, JsonObject extra = null)
        {
            var obj = new JsonObject();
            obj["class"] = new JsonString(className);
            obj["localID"] = new JsonNumber(localID);
            if (origin != null)
                obj["origin"] = new JsonString(origin);
            if (extra != null)
            {
                foreach (var member in extra.Members)
                    obj[member.Key] = member.Value;
            }
            obj["fields"] = fields;
            Objects.Add(obj);
        }
    }

    public sealed class SceneComponent
    {
        public string NativeClass; // "Camera", "MonoBehaviour", ...
        public int ClassID;
        public ScriptClass Script;  // for script components
        public JsonObject Fields;   // as the source gives them
        public bool? Enabled;
        public int LocalID;
        public QuadSpec Quad;       // a quad's mesh filter (its renderer follows as a component of its own)
        public bool QuadRenderer;
        public SpriteSpec Sprite;   // a sprite's mesh filter, renderer and kit component
        public LabelSpec Label;     // a label's text mesh, renderer and TextLabel
        public Where Where;
    }

    // The "sprite" shorthand: a KitSprite showing Frame, or an AnimatedSprite
    // playing Clips of the sheet.
    public sealed class SpriteSpec
    {
        public string Sheet, Frame, DefaultClip;
        public List<string> Clips;
        public double[] Size, Colour, Scale;
    }

    public sealed class QuadSpec
    {
        public string Sheet, Frame;
        public double Width, Height;
    }

    // The "label" shorthand: a TextLabel over a text mesh in the game's font.
    public sealed class LabelSpec
    {
        public string Key = "", Text = "";
        public double BaseSize;
        public double[] Colour;
        public int Anchor, Alignment;
    }

    public sealed class SceneObject
    {
        public string Name;
        public SceneObject Parent;
        public readonly List<SceneObject> Children = new List<SceneObject>();
        public readonly List<SceneComponent> Components = new List<SceneComponent>();
        public Scope Scope;
        public Where Where;
        public int Tag, Layer;
        public bool Active = true;
        public double[] Position = { 0, 0, 0 };
        public double[] Rotation = { 0, 0, 0, 1 };
        public double[] Scale = { 1, 1, 1 };
        public int GameObjectID, TransformID;

        public string Path { get { return Parent == null ? Name : Parent.Path + "/" + Name; } }

        public IEnumerable<SceneObject> SelfAndDescendants()
        {
            yield return this;
            foreach (SceneObject child in Children)
            {
                foreach (SceneObject inner in child.SelfAndDescendants())
                    yield return inner;
            }
        }
    }

    // Where '#' paths start: a level's root objects, or a prefab's root
    // (the prefab's own paths are relative to it, "#" naming the root).
    public sealed class Scope
    {
        public readonly List<SceneObject> Roots = new List<SceneObject>();
        public SceneObject PrefabRoot;
        public FileOut File;
        public FileOut AssetFile; // where assets the scope first uses go
        public bool HalfAtlases;
        public bool Check;
    }
}
