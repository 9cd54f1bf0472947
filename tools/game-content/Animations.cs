using System;
using System.Collections.Generic;
using System.Linq;

namespace GameContent
{
    // Transform clips of the animated models (content/game/animations/*.json):
    // per child path, position, rotation (Euler degrees) and scale curves
    // from keys or from a sine or a ramp generator, turned into the
    // AnimationClip's Vector3 and quaternion curves.
    public sealed class Animations
    {
        sealed class Key
        {
            public double Time;
            public double[] Value;
            public double[] InSlope, OutSlope;
        }

        public sealed class Clip
        {
            public string Name, Source;
            public JsonObject Fields; // the AnimationClip's description fields
        }

        public readonly SortedDictionary<string, Clip> Clips = new SortedDictionary<string, Clip>(StringComparer.Ordinal);

        static readonly Dictionary<string, int> WrapModes = new Dictionary<string, int>
        {
            { "default", 0 }, { "once", 1 }, { "loop", 2 }, { "pingPong", 4 }, { "clamp", 8 },
        };

        public void Read(SourceFile file, Content content)
        {
            var where = new Where(file.Name);
            string unknown = file.Root.UnknownKey("clips");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            var clips = file.Root.Get("clips") as JsonArray;
            if (clips == null)
                throw where.Fault("\"clips\" must be a list");
            for (int i = 0; i < clips.Count; ++i)
            {
                var clip = clips[i] as JsonObject;
                var clipWhere = where.With("clip " + i);
                if (clip == null || !(clip.Get("name") is JsonString) || !Values.IsPlainId(Values.Text(clip["name"])))
                    throw clipWhere.Fault("needs a \"name\" of letters, digits, '_' and '-'");
                string name = Values.Text(clip["name"]);
                clipWhere = where.With("clip \"" + name + "\"");
                Clip existing;
                if (Clips.TryGetValue(name, out existing))
                    throw clipWhere.Fault("is also in " + existing.Source);
                Clips[name] = new Clip { Name = name, Source = file.Name, Fields = ReadClip(clip, name, clipWhere) };
            }
        }

        static JsonObject ReadClip(JsonObject clip, string name, Where where)
        {
            string unknown = clip.UnknownKey("name", "length", "wrap", "sampleRate", "curves");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            double length = Values.Number(clip.Get("length") ?? new JsonNull(), where, "\"length\"");
            if (length <= 0)
                throw where.Fault("\"length\" must be above 0");
            string wrap = clip.Has("wrap") ? Values.Text(clip["wrap"]) : "default";
            if (!WrapModes.ContainsKey(wrap))
                throw where.Fault("\"wrap\" must be one of " + string.Join(", ", WrapModes.Keys));
            double sampleRate = clip.Has("sampleRate") ? Values.Number(clip["sampleRate"], where, "\"sampleRate\"") : 60;
            if (sampleRate <= 0)
                throw where.Fault("\"sampleRate\" must be above 0");
            var curves = clip.Get("curves") as JsonArray;
            if (curves == null)
                throw where.Fault("\"curves\" must be a list");

            var positions = new JsonArray();
            var rotations = new JsonArray();
            var scales = new JsonArray();
            var paths = new HashSet<string>();
            for (int i = 0; i < curves.Count; ++i)
            {
                var curve = curves[i] as JsonObject;
                var curveWhere = where.With("curve " + i);
                if (curve == null)
                    throw curveWhere.Fault("must be an object");
                unknown = curve.UnknownKey("path", "position", "rotation", "scale");
                if (unknown != null)
                    throw curveWhere.Fault("unknown key \"" + unknown + "\"");
                string path = curve.Has("path") ? Values.Text(curve["path"]) : "";
                if (!paths.Add(path))
                    throw curveWhere.Fault("the path \"" + path + "\" has curves already");
                curveWhere = where.With("path \"" + path + "\"");
                if (curve.Has("position"))
                    positions.Add(VectorCurve(ReadKeys(curve["position"], length, curveWhere.With("position"), false), path));
                if (curve.Has("rotation"))
                    rotations.Add(QuaternionCurve(ReadKeys(curve["rotation"], length, curveWhere.With("rotation"), true), path));
                if (curve.Has("scale"))
                    scales.Add(VectorCurve(ReadKeys(curve["scale"], length, curveWhere.With("scale"), false), path));
            }

            var fields = new JsonObject();
            fields["m_Name"] = new JsonString(name);
            fields["m_Compressed"] = new JsonBool(false);
            fields["m_RotationCurves"] = rotations;
            fields["m_PositionCurves"] = positions;
            fields["m_ScaleCurves"] = scales;
            fields["m_SampleRate"] = new JsonNumber(sampleRate);
            fields["m_WrapMode"] = new JsonNumber(WrapModes[wrap]);
            return fields;
        }

        // Keys of three values: given, or from a generator over the clip.
        static List<Key> ReadKeys(Json source, double length, Where where, bool rotation)
        {
            var spec = source as JsonObject;
            if (spec == null || spec.Count != 1)
                throw where.Fault("must be {\"keys\": ...}, {\"sine\": ...} or {\"ramp\": ...}");
            if (spec.Has("keys"))
                return GivenKeys(spec["keys"], where);
            if (spec.Has("sine"))
                return SineKeys(spec["sine"], length, where.With("sine"));
            if (spec.Has("ramp"))
                return RampKeys(spec["ramp"], length, where.With("ramp"));
            throw where.Fault("unknown curve kind \"" + spec.Members.First().Key + "\"");
        }

        static List<Key> GivenKeys(Json source, Where where)
        {
            var list = source as JsonArray;
            if (list == null || list.Count == 0)
                throw where.Fault("\"keys\" must list [time, [x, y, z]] pairs");
            var keys = new List<Key>();
            foreach (Json item in list.Items)
            {
                var pair = item as JsonArray;
                if (pair == null || pair.Count != 2)
                    throw where.Fault("a key is [time, [x, y, z]]");
                double time = Values.Number(pair[0], where, "a key's time");
                if (keys.Count > 0 && time <= keys[keys.Count - 1].Time)
                    throw where.Fault("key times must rise");
                keys.Add(new Key { Time = time, Value = Values.Numbers(pair[1], 3, where, "a key's value") });
            }
            // Each segment straight: a key's slopes are those of its two segments.
            for (int i = 0; i < keys.Count; ++i)
            {
                keys[i].InSlope = i > 0 ? Secant(keys[i - 1], keys[i]) : new double[3];
                keys[i].OutSlope = i + 1 < keys.Count ? Secant(keys[i], keys[i + 1]) : new double[3];
            }
            return keys;
        }

        static double[] Secant(Key a, Key b)
        {
            return Enumerable.Range(0, a.Value.Length).Select(c => (b.Value[c] - a.Value[c]) / (b.Time - a.Time)).ToArray();
        }

        // base + amplitude * sin(2 pi (t / period + phase)), with `keys` keys a
        // period (8 unless given) and the sine's own slopes.
        static List<Key> SineKeys(Json source, double length, Where where)
        {
            var sine = source as JsonObject;
            if (sine == null)
                throw where.Fault("must be an object");
            string unknown = sine.UnknownKey("base", "amplitude", "period", "phase", "keys");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            double[] origin = sine.Has("base") ? Values.Numbers(sine["base"], 3, where, "\"base\"") : new double[3];
            double[] amplitude = Values.Numbers(sine.Get("amplitude") ?? new JsonNull(), 3, where, "\"amplitude\"");
            double period = sine.Has("period") ? Values.Number(sine["period"], where, "\"period\"") : length;
            double phase = sine.Has("phase") ? Values.Number(sine["phase"], where, "\"phase\"") : 0;
            double perPeriod = sine.Has("keys") ? Values.Number(sine["keys"], where, "\"keys\"") : 8;
            if (period <= 0 || perPeriod < 2 || perPeriod > 64 || perPeriod != Math.Floor(perPeriod))
                throw where.Fault("\"period\" must be above 0 and \"keys\" a whole number from 2 to 64");
            int count = (int)Math.Ceiling(length / period * perPeriod);
            var keys = new List<Key>();
            for (int i = 0; i <= count; ++i)
            {
                double t = Math.Min(length, i * period / perPeriod);
                double angle = 2 * Math.PI * (t / period + phase);
                var key = new Key { Time = t, Value = new double[3], InSlope = new double[3] };
                for (int c = 0; c < 3; ++c)
                {
                    key.Value[c] = origin[c] + amplitude[c] * Math.Sin(angle);
                    key.InSlope[c] = amplitude[c] * 2 * Math.PI / period * Math.Cos(angle);
                }
                key.OutSlope = key.InSlope;
                if (keys.Count == 0 || t > keys[keys.Count - 1].Time)
                    keys.Add(key);
            }
            return keys;
        }

        // From `from` at 0 to `to` at `duration` (the clip's length unless given), straight.
        static List<Key> RampKeys(Json source, double length, Where where)
        {
            var ramp = source as JsonObject;
            if (ramp == null)
                throw where.Fault("must be an object");
            string unknown = ramp.UnknownKey("from", "to", "duration");
            if (unknown != null)
                throw where.Fault("unknown key \"" + unknown + "\"");
            double[] from = Values.Numbers(ramp.Get("from") ?? new JsonNull(), 3, where, "\"from\"");
            double[] to = Values.Numbers(ramp.Get("to") ?? new JsonNull(), 3, where, "\"to\"");
            double duration = ramp.Has("duration") ? Values.Number(ramp["duration"], where, "\"duration\"") : length;
            if (duration <= 0)
                throw where.Fault("\"duration\" must be above 0");
            var start = new Key { Time = 0, Value = from };
            var end = new Key { Time = duration, Value = to };
            double[] slope = Secant(start, end);
            start.InSlope = new double[3];
            start.OutSlope = slope;
            end.InSlope = slope;
            end.OutSlope = new double[3];
            return new List<Key> { start, end };
        }

        static JsonObject Curve(JsonArray keys, string path)
        {
            var curve = new JsonObject();
            curve["m_Curve"] = keys;
            curve["m_PreInfinity"] = new JsonNumber(2);
            curve["m_PostInfinity"] = new JsonNumber(2);
            var entry = new JsonObject();
            entry["curve"] = curve;
            entry["path"] = new JsonString(path);
            return entry;
        }

        static JsonObject VectorCurve(List<Key> keys, string path)
        {
            var list = new JsonArray();
            foreach (Key key in keys)
            {
                var k = new JsonObject();
                k["time"] = new JsonNumber(key.Time);
                k["value"] = Values.Vector(key.Value[0], key.Value[1], key.Value[2]);
                k["inSlope"] = Values.Vector(key.InSlope[0], key.InSlope[1], key.InSlope[2]);
                k["outSlope"] = Values.Vector(key.OutSlope[0], key.OutSlope[1], key.OutSlope[2]);
                list.Add(k);
            }
            return Curve(list, path);
        }

        // Euler keys become quaternions, each in the half of the sphere of the
        // one before so that the curve takes the short way; slopes come from
        // the neighbouring keys, as the Euler slopes bend them.
        static JsonObject QuaternionCurve(List<Key> keys, string path)
        {
            var quaternions = new List<double[]>();
            foreach (Key key in keys)
            {
                double[] q = Values.EulerToQuaternion(key.Value);
                if (quaternions.Count > 0 && Dot(quaternions[quaternions.Count - 1], q) < 0)
                    q = q.Select(c => -c).ToArray();
                quaternions.Add(q);
            }
            var list = new JsonArray();
            for (int i = 0; i < keys.Count; ++i)
            {
                double[] inSlope = new double[4], outSlope = new double[4];
                if (i > 0 && Slopes(keys[i].InSlope))
                    inSlope = QuaternionSecant(quaternions[i - 1], quaternions[i], keys[i].Time - keys[i - 1].Time);
                if (i + 1 < keys.Count && Slopes(keys[i].OutSlope))
                    outSlope = QuaternionSecant(quaternions[i], quaternions[i + 1], keys[i + 1].Time - keys[i].Time);
                var k = new JsonObject();
                k["time"] = new JsonNumber(keys[i].Time);
                k["value"] = Values.Quaternion(quaternions[i]);
                k["inSlope"] = Values.Quaternion(inSlope);
                k["outSlope"] = Values.Quaternion(outSlope);
                list.Add(k);
            }
            return Curve(list, path);
        }

        static bool Slopes(double[] slope)
        {
            return slope.Any(s => s != 0);
        }

        static double Dot(double[] a, double[] b)
        {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        }

        static double[] QuaternionSecant(double[] a, double[] b, double dt)
        {
            return Enumerable.Range(0, 4).Select(c => (double)(float)((b[c] - a[c]) / dt)).ToArray();
        }
    }
}
