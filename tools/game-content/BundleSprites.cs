using System;
using System.Collections.Generic;
using System.Linq;

namespace GameContent
{
    // The sprite-kit quads, sprites and labels a source's objects carry, and
    // the stored fields they are written with.
    public sealed partial class Bundle
    {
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
    }
}
