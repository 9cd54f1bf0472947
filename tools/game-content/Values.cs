using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Text.RegularExpressions;

namespace GameContent
{
    // Where a value stands, for the one line a fault prints: the source file,
    // the object path inside it and what of the object.
    public sealed class Where
    {
        public string File;
        public string Path; // object names from the root, "/" between; may be empty
        public string Detail;

        public Where(string file, string path = null, string detail = null)
        {
            File = file;
            Path = path;
            Detail = detail;
        }

        public Where With(string detail)
        {
            return new Where(File, Path, Detail == null ? detail : Detail + ": " + detail);
        }

        public ContentException Fault(string reason)
        {
            return new ContentException(this + ": " + reason);
        }

        public override string ToString()
        {
            string text = File;
            if (!string.IsNullOrEmpty(Path))
                text += ": " + Path;
            if (!string.IsNullOrEmpty(Detail))
                text += ": " + Detail;
            return text;
        }
    }

    // What a field value's references resolve to in the file being written.
    public interface IReferences
    {
        // "#path" or "#path:Class".
        Json Path(string path, string className, Where where);
        // "kind:id".
        Json Asset(string kind, string id, Where where);
    }

    // Source values turned into description values: @ names become their
    // constants, references their targets, `colour:` names their colours;
    // any other text is a literal and may not equal a GameNames text.
    public static class Values
    {
        public static readonly string[] AssetKinds = { "prefab", "sheet", "material", "clip", "sound", "font", "asset", "colour" };
        static readonly Regex AssetReference = new Regex("^(" + string.Join("|", AssetKinds) + "):(.+)$");

        public static bool IsPlainId(string id)
        {
            return id.Length > 0 && id.All(c => char.IsLetterOrDigit(c) || c == '_' || c == '-') && id.All(c => c < 128);
        }

        public static string Text(Json value)
        {
            var text = value as JsonString;
            if (text == null)
                throw new InvalidOperationException("a text expected");
            return text.Value;
        }

        public static int Int(Json value)
        {
            return int.Parse(((JsonNumber)value).Text, CultureInfo.InvariantCulture);
        }

        public static Json Constant(object value)
        {
            if (value is string)
                return new JsonString((string)value);
            if (value is bool)
                return new JsonBool((bool)value);
            if (value is int || value is long || value is short || value is byte || value is uint)
                return new JsonNumber(System.Convert.ToInt64(value, CultureInfo.InvariantCulture));
            if (value is float)
                return new JsonNumber((double)(float)value);
            if (value is double)
                return new JsonNumber((double)value);
            throw new InvalidOperationException("a constant of type " + value.GetType());
        }

        // The member a symbol names, or the fault.
        public static NameMember Symbol(Names names, string symbol, Where where)
        {
            NameMember member = names.Find(symbol);
            if (member == null)
                throw where.Fault("unknown name " + symbol);
            return member;
        }

        // A literal text: refused when it equals the value of a GameNames member.
        public static void CheckLiteral(Names names, string text, Where where)
        {
            List<NameMember> same = names.WithText(text);
            if (same.Count == 0)
                return;
            throw where.Fault("the text \"" + text + "\" is " + string.Join(" and ", same.Select(m => m.FullName)) +
                              ": write " + string.Join(" or ", same.Select(m => m.Symbol)));
        }

        // A name given as @Kind.Member (a text member) or as a literal text.
        public static string Name(Names names, Json value, Where where, string what)
        {
            var text = value as JsonString;
            if (text == null)
                throw where.Fault(what + " must be a text");
            if (Names.IsSymbol(text.Value))
            {
                NameMember member = Symbol(names, text.Value, where);
                if (!(member.Value is string))
                    throw where.Fault(text.Value + " is not a text");
                return (string)member.Value;
            }
            CheckLiteral(names, text.Value, where);
            return text.Value;
        }

        public static Json Convert(Json value, Names names, IReferences references, Where where)
        {
            var text = value as JsonString;
            if (text != null)
                return ConvertText(text.Value, names, references, where);
            var array = value as JsonArray;
            if (array != null)
            {
                var converted = new JsonArray();
                for (int i = 0; i < array.Count; ++i)
                    converted.Add(Convert(array[i], names, references, where));
                return converted;
            }
            var obj = value as JsonObject;
            if (obj != null)
            {
                // {"text": "..."} is a literal, checked for nothing.
                if (obj.Count == 1 && obj.Get("text") is JsonString)
                    return obj.Get("text").Copy();
                var converted = new JsonObject();
                foreach (var member in obj.Members)
                    converted[member.Key] = Convert(member.Value, names, references, where.With(member.Key));
                return converted;
            }
            return value.Copy();
        }

        static Json ConvertText(string text, Names names, IReferences references, Where where)
        {
            if (Names.IsSymbol(text))
                return Constant(Symbol(names, text, where).Value);
            if (text.StartsWith("#", StringComparison.Ordinal))
            {
                string path = text.Substring(1);
                string className = null;
                int colon = path.LastIndexOf(':');
                if (colon >= 0)
                {
                    className = path.Substring(colon + 1);
                    path = path.Substring(0, colon);
                    if (className.Length == 0)
                        throw where.Fault("\"" + text + "\" names no class after ':'");
                }
                return references.Path(path, className, where);
            }
            Match match = AssetReference.Match(text);
            if (match.Success)
                return references.Asset(match.Groups[1].Value, match.Groups[2].Value, where);
            CheckLiteral(names, text, where);
            return new JsonString(text);
        }

        public static double Number(Json value, Where where, string what)
        {
            var number = value as JsonNumber;
            if (number == null)
                throw where.Fault(what + " must be a number");
            return number.Value;
        }

        public static double[] Numbers(Json value, int count, Where where, string what)
        {
            var array = value as JsonArray;
            if (array == null || array.Count != count || array.Items.Any(i => !(i is JsonNumber)))
                throw where.Fault(what + " must be " + count + " numbers");
            return array.Items.Select(i => ((JsonNumber)i).Value).ToArray();
        }

        public static JsonObject Vector(double x, double y, double z)
        {
            var v = new JsonObject();
            v["x"] = new JsonNumber(x);
            v["y"] = new JsonNumber(y);
            v["z"] = new JsonNumber(z);
            return v;
        }

        public static JsonObject Quaternion(double[] q)
        {
            var v = new JsonObject();
            v["x"] = new JsonNumber(q[0]);
            v["y"] = new JsonNumber(q[1]);
            v["z"] = new JsonNumber(q[2]);
            v["w"] = new JsonNumber(q[3]);
            return v;
        }

        // Euler angles in degrees, applied about z, then x, then y, as a
        // quaternion (x, y, z, w). Computed in floats, as the engine holds them.
        public static double[] EulerToQuaternion(double[] degrees)
        {
            double hx = degrees[0] * Math.PI / 360, hy = degrees[1] * Math.PI / 360, hz = degrees[2] * Math.PI / 360;
            double cx = Math.Cos(hx), sx = Math.Sin(hx), cy = Math.Cos(hy), sy = Math.Sin(hy), cz = Math.Cos(hz), sz = Math.Sin(hz);
            // q = qy * qx * qz
            double[] q = {
                cy * sx * cz + sy * cx * sz,
                sy * cx * cz - cy * sx * sz,
                cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz,
            };
            for (int i = 0; i < 4; ++i)
                q[i] = (float)q[i];
            return q;
        }

        public static JsonObject Reference(string file, int localID, string fromFile)
        {
            var reference = new JsonObject();
            if (file != fromFile)
                reference["file"] = new JsonString(file);
            reference["localID"] = new JsonNumber(localID);
            return reference;
        }

        public static JsonObject Colour(double[] rgba255)
        {
            var colour = new JsonObject();
            string[] channels = { "r", "g", "b", "a" };
            for (int i = 0; i < 4; ++i)
                colour[channels[i]] = new JsonNumber((double)(float)(rgba255[i] / 255.0));
            return colour;
        }
    }
}
