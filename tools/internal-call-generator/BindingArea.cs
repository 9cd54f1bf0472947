// One area of the bindings as its folder describes it: the internal calls of
// InternalCalls.tsv, the native types of NativeTypes.tsv and, for the core
// area, the component getters of ComponentGetters.tsv.
using System;
using System.Collections.Generic;
using System.IO;

// Every error names a file and a line, as a compiler does.
internal static class Report
{
    public static readonly List<string> Errors = new List<string>();

    public static void Error(string file, int line, string format, params object[] values)
    {
        string where = line > 0 ? file + ":" + line : file;
        Errors.Add(String.Format("{0}: error: {1}", where, String.Format(format, values)));
    }
}

// A line of an area's manifest:
//   full name | managed signature | owning subsystem folder | native side | managed side
// The native side is empty for a hand-written binding of the default name, "-"
// while unbound, or a target the generator turns into the binding. The managed
// side is empty while the C# is hand-written, or the access of the property
// the generator writes.
internal class ManifestRow
{
    public string File;
    public int Line;
    public string Name;
    public string ManagedSignature;
    public string Owner;
    public string Native;
    public string Managed;
    // The target gives an object result as Component*: its managed class's
    // header is not needed (the component getters).
    public bool ResultAsComponent;
    // The comment lines right above the row, without their '#'.
    public List<string> Comments = new List<string>();

    public bool Unbound { get { return Native == "-"; } }
    public bool HandWritten { get { return Native.Length == 0; } }
    public bool Generated { get { return !Unbound && !HandWritten; } }
    public string ClassName { get { return Name.Substring(0, Name.IndexOf("::", StringComparison.Ordinal)); } }
    public string MethodName { get { return Name.Substring(Name.IndexOf("::", StringComparison.Ordinal) + 2); } }
    public string FunctionName { get { return DefaultFunctionName(Name); } }

    public static string DefaultFunctionName(string name)
    {
        char[] text = name.Replace("::", "_").ToCharArray();
        for (int i = 0; i < text.Length; i++)
            if (!Char.IsLetterOrDigit(text[i]))
                text[i] = '_';
        return new string(text);
    }
}

// A managed value type and the native record with the same layout. Members
// name the native fields in the order of the managed ones; "name[n]" stands
// for the n elements of an array member. A by-value mirror (one 32-bit
// integer field, such as a player number) may also cross by value: the C
// ABI and the runtime both pass and return it in a register, as its integer.
internal class NativeMirror
{
    public string ManagedClass;
    public string NativeType;
    public string Header;
    public string[] Members;
    public bool ByValue;
    public string File;
    public int Line;

    public List<string> Fields()
    {
        List<string> fields = new List<string>();
        foreach (string member in Members)
        {
            int open = member.IndexOf('[');
            if (open < 0)
            {
                fields.Add(member);
                continue;
            }
            string name = member.Substring(0, open);
            int count = Int32.Parse(member.Substring(open + 1, member.Length - open - 2));
            for (int i = 0; i < count; i++)
                fields.Add(name + "[" + i + "]");
        }
        return fields;
    }
}

// A managed engine class and the native class its converter resolves to; or,
// for a managed pointer class, the native record and the message a gone
// record raises.
internal class NativeClass
{
    public string ManagedClass;
    public string NativeType;
    public string Header;
    public bool Record;
    public string MissingMessage;

    // The name targets use: the native type without its namespace.
    public string ShortName
    {
        get
        {
            int colon = NativeType.LastIndexOf("::", StringComparison.Ordinal);
            return colon < 0 ? NativeType : NativeType.Substring(colon + 2);
        }
    }
}

internal class BindingArea
{
    public string Name;
    public string Folder;
    public List<ManifestRow> Rows = new List<ManifestRow>();
    public List<NativeMirror> Mirrors = new List<NativeMirror>();
    public List<NativeClass> Classes = new List<NativeClass>();
    // Native name (class, function, variable) -> the header that declares it.
    public Dictionary<string, string> Headers = new Dictionary<string, string>();
    // Hand-written functions the area's registration calls after registering
    // its calls, each with the header that declares it, in file order.
    public List<KeyValuePair<string, string>> Setups = new List<KeyValuePair<string, string>>();

    public const string ManifestFile = "InternalCalls.tsv";
    public const string TypesFile = "NativeTypes.tsv";
    public const string GettersFile = "ComponentGetters.tsv";

    // "core" -> "Core": the area's part of generated names.
    public string Title { get { return Char.ToUpperInvariant(Name[0]) + Name.Substring(1); } }

    public static BindingArea Read(string folder)
    {
        BindingArea area = new BindingArea();
        area.Folder = folder.TrimEnd('/');
        area.Name = Path.GetFileName(area.Folder);
        string manifest = Path.Combine(area.Folder, ManifestFile);
        if (!File.Exists(manifest))
            Report.Error(area.Folder, 0, "the area has no {0}", ManifestFile);
        else
            area.ReadManifest(manifest);
        string types = Path.Combine(area.Folder, TypesFile);
        if (File.Exists(types))
            area.ReadTypes(types);
        string getters = Path.Combine(area.Folder, GettersFile);
        if (File.Exists(getters))
            area.ReadGetters(getters);
        return area;
    }

    // Lines split at tabs, comments and blank lines skipped; the comment lines
    // right above a line come with it.
    private static IEnumerable<KeyValuePair<int, string[]>> Lines(string path, List<List<string>> comments)
    {
        string[] lines = System.IO.File.ReadAllLines(path);
        List<string> pending = new List<string>();
        for (int i = 0; i < lines.Length; i++)
        {
            string line = lines[i];
            if (line.Trim().Length == 0)
            {
                pending = new List<string>();
                continue;
            }
            if (line.StartsWith("#"))
            {
                pending.Add(line.Substring(1).Trim());
                continue;
            }
            if (comments != null)
                comments.Add(pending);
            pending = new List<string>();
            yield return new KeyValuePair<int, string[]>(i + 1, line.Split('\t'));
        }
    }

    private void ReadManifest(string path)
    {
        List<List<string>> comments = new List<List<string>>();
        foreach (KeyValuePair<int, string[]> line in Lines(path, comments))
        {
            string[] fields = line.Value;
            if (fields.Length < 3 || fields.Length > 5)
            {
                Report.Error(path, line.Key, "expected 3 to 5 tab-separated fields (name, managed signature, owner, native side, managed side), found {0}", fields.Length);
                continue;
            }
            ManifestRow row = new ManifestRow();
            row.File = path;
            row.Line = line.Key;
            row.Name = fields[0].Trim();
            row.ManagedSignature = fields[1].Trim();
            row.Owner = fields[2].Trim();
            row.Native = fields.Length > 3 ? fields[3].Trim() : "";
            row.Managed = fields.Length > 4 ? fields[4].Trim() : "";
            row.Comments = comments[comments.Count - 1];
            if (row.Name.IndexOf("::", StringComparison.Ordinal) <= 0)
            {
                Report.Error(path, line.Key, "'{0}' is not a full name (Namespace.Class::Method)", row.Name);
                continue;
            }
            Rows.Add(row);
        }
    }

    private void ReadTypes(string path)
    {
        foreach (KeyValuePair<int, string[]> line in Lines(path, null))
        {
            string[] fields = line.Value;
            string kind = fields[0];
            if (kind == "mirror" && (fields.Length == 5 || (fields.Length == 6 && fields[5] == "by-value")))
            {
                NativeMirror mirror = new NativeMirror();
                mirror.ManagedClass = fields[1];
                mirror.NativeType = fields[2];
                mirror.Header = fields[3];
                mirror.Members = fields[4].Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
                mirror.ByValue = fields.Length == 6;
                mirror.File = path;
                mirror.Line = line.Key;
                Mirrors.Add(mirror);
                AddHeader(path, line.Key, mirror.NativeType, mirror.Header);
            }
            else if ((kind == "class" && fields.Length == 4) || (kind == "record" && (fields.Length == 4 || fields.Length == 5)))
            {
                NativeClass type = new NativeClass();
                type.ManagedClass = fields[1];
                type.NativeType = fields[2];
                type.Header = fields[3];
                type.Record = kind == "record";
                type.MissingMessage = fields.Length == 5 ? fields[4] : "";
                Classes.Add(type);
                AddHeader(path, line.Key, type.ShortName, type.Header);
            }
            else if (kind == "header" && fields.Length == 3)
            {
                foreach (string name in fields[2].Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
                    AddHeader(path, line.Key, name, fields[1]);
            }
            else if (kind == "setup" && fields.Length == 3)
            {
                Setups.Add(new KeyValuePair<string, string>(fields[1], fields[2]));
            }
            else
            {
                Report.Error(path, line.Key, "expected 'mirror<TAB>managed<TAB>native<TAB>header<TAB>members[<TAB>by-value]', " +
                             "'class<TAB>managed<TAB>native<TAB>header', 'record<TAB>managed<TAB>native<TAB>header[<TAB>message]', " +
                             "'header<TAB>header<TAB>names' or 'setup<TAB>function<TAB>header'");
            }
        }
    }

    private void AddHeader(string path, int line, string name, string header)
    {
        string known;
        if (Headers.TryGetValue(name, out known) && known != header)
            Report.Error(path, line, "'{0}' is declared in {1} already", name, known);
        Headers[name] = header;
    }

    // property | managed class | class ID | exact or derived | the classes that have it
    // Each getter becomes the internal call get_<property> of each class named,
    // a generated binding and a generated public property.
    private void ReadGetters(string path)
    {
        List<List<string>> comments = new List<List<string>>();
        foreach (KeyValuePair<int, string[]> line in Lines(path, comments))
        {
            string[] fields = line.Value;
            if (fields.Length != 5 || (fields[3] != "exact" && fields[3] != "derived"))
            {
                Report.Error(path, line.Key, "expected property, managed class, class ID, 'exact' or 'derived', and the classes that have the getter");
                continue;
            }
            string match = fields[3] == "exact" ? "kExactClass" : "kDerivedClass";
            foreach (string owner in fields[4].Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries))
            {
                // A component's game object is its owner (a component without
                // one raises); a game object is its own.
                string gameObject;
                if (owner == "Component")
                    gameObject = "ComponentOwner(self)";
                else if (owner == "GameObject")
                    gameObject = "self";
                else
                {
                    Report.Error(path, line.Key, "component getters belong to Component or GameObject, not {0}", owner);
                    continue;
                }
                ManifestRow row = new ManifestRow();
                row.File = path;
                row.Line = line.Key;
                row.Name = "OrrexEngine." + owner + "::get_" + fields[0];
                row.ManagedSignature = fields[1] + " ()";
                row.Owner = "Runtime/BaseClasses";
                row.Native = String.Format("=ComponentForGetter<{0}, {1}>({2})", fields[2], match, gameObject);
                row.Managed = "public";
                row.ResultAsComponent = true;
                row.Comments = comments[comments.Count - 1];
                Rows.Add(row);
            }
        }
    }
}

// What every area declares about native types, seen together: a mirror or a
// class of one area can be used by the calls of another.
internal class NativeTypes
{
    public readonly List<NativeMirror> Mirrors = new List<NativeMirror>();
    public readonly List<NativeClass> Classes = new List<NativeClass>();
    public readonly Dictionary<string, string> Headers = new Dictionary<string, string>();

    public NativeTypes(IEnumerable<BindingArea> areas)
    {
        foreach (BindingArea area in areas)
        {
            Mirrors.AddRange(area.Mirrors);
            Classes.AddRange(area.Classes);
            foreach (KeyValuePair<string, string> header in area.Headers)
                Headers[header.Key] = header.Value;
        }
    }

    public NativeMirror MirrorOf(string managedClass)
    {
        foreach (NativeMirror mirror in Mirrors)
            if (mirror.ManagedClass == managedClass)
                return mirror;
        return null;
    }

    public NativeClass ClassOf(string managedClass)
    {
        foreach (NativeClass type in Classes)
            if (type.ManagedClass == managedClass)
                return type;
        return null;
    }
}
