// The C# of the rows whose managed side is generated: partial classes holding
// the internal-call properties (get_X/set_X), the struct properties over
// their INTERNAL_get_X/INTERNAL_set_X pairs and the methods over their
// INTERNAL_CALL_X (ManagedMethod.cs); and, for every call that returns a
// struct, its caller (StructResultCaller.cs). It runs before the managed
// engine API is compiled, so it knows the calls only from the manifest.
using System;
using System.Collections.Generic;
using System.Text;

internal class ManagedWriter
{
    private readonly NativeTypes types;

    public ManagedWriter(NativeTypes types)
    {
        this.types = types;
    }

    public static readonly HashSet<string> AccessWords = new HashSet<string> { "public", "internal", "protected", "private", "new" };

    // The get and set rows of one property.
    private class Property
    {
        public string Name;
        public bool Pair;
        public ManifestRow Getter;
        public ManifestRow Setter;
        public string Type;
        public bool Static;
        public string Access;
        public List<string> Comments = new List<string>();
    }

    private class ManagedClass
    {
        public string Namespace;
        public string Name;
        public List<Property> Properties = new List<Property>();
        public List<ManagedMethod> Methods = new List<ManagedMethod>();
        public List<StructResultCaller> Callers = new List<StructResultCaller>();
    }

    private static void Error(ManifestRow row, string format, params object[] values)
    {
        Report.Error(row.File, row.Line, format, values);
    }

    // A manifest type name as C#: engine types by their global name.
    public static string CSharpType(string type)
    {
        if (type.IndexOf('.') < 0)
            return type;
        return "global::" + type.Replace('/', '.');
    }

    public static bool Split(ManifestRow row, out bool isStatic, out string result, out string[] parameters)
    {
        string signature = row.ManagedSignature;
        isStatic = signature.StartsWith("static ", StringComparison.Ordinal);
        if (isStatic)
            signature = signature.Substring(7);
        int open = signature.IndexOf(" (", StringComparison.Ordinal);
        result = null;
        parameters = null;
        if (open < 0 || !signature.EndsWith(")", StringComparison.Ordinal))
        {
            Error(row, "'{0}' is not a managed signature (result (parameters))", row.ManagedSignature);
            return false;
        }
        result = signature.Substring(0, open);
        string list = signature.Substring(open + 2, signature.Length - open - 3);
        parameters = list.Length == 0 ? new string[0] : list.Split(new string[] { ", " }, StringSplitOptions.None);
        return true;
    }

    public string Write(IEnumerable<BindingArea> areas)
    {
        List<ManagedClass> classes = new List<ManagedClass>();
        Dictionary<string, ManagedClass> byName = new Dictionary<string, ManagedClass>();
        foreach (BindingArea area in areas)
        {
            foreach (ManifestRow row in area.Rows)
            {
                StructResultCaller caller = StructResultCaller.For(row, types);
                if (row.Managed.Length == 0 && caller == null)
                    continue;
                if (row.Managed.Length != 0 && row.ClassName.IndexOf('/') >= 0)
                {
                    Error(row, "the C# of a nested class's calls is written by hand");
                    continue;
                }
                ManagedClass owner;
                if (!byName.TryGetValue(row.ClassName, out owner))
                {
                    owner = new ManagedClass();
                    int dot = row.ClassName.LastIndexOf('.');
                    owner.Namespace = dot < 0 ? "" : row.ClassName.Substring(0, dot);
                    owner.Name = row.ClassName.Substring(dot + 1);
                    byName[row.ClassName] = owner;
                    classes.Add(owner);
                }
                if (caller != null)
                    owner.Callers.Add(caller);
                if (row.Managed.Length != 0)
                    Add(owner, row);
            }
        }

        StringBuilder text = new StringBuilder();
        text.Append("// AUTO GENERATED from the Runtime/Export/<area>/ manifests by InternalCallGenerator. DO NOT EDIT.\n");
        text.Append("using System.Runtime.CompilerServices;\n");
        foreach (ManagedClass owner in classes)
        {
            bool valueType = types.MirrorOf(owner.Namespace.Length == 0 ? owner.Name : owner.Namespace + "." + owner.Name) != null;
            string indent = owner.Namespace.Length == 0 ? "" : "    ";
            text.Append("\n");
            if (owner.Namespace.Length != 0)
                text.AppendFormat("namespace {0}\n{{\n", owner.Namespace);
            text.AppendFormat("{0}partial {1} {2}\n{0}{{\n", indent, valueType ? "struct" : "class", owner.Name);
            bool first = true;
            foreach (Property property in owner.Properties)
            {
                if (!first)
                    text.Append("\n");
                first = false;
                WriteProperty(text, indent + "    ", property);
            }
            foreach (ManagedMethod method in owner.Methods)
            {
                if (!first)
                    text.Append("\n");
                first = false;
                method.Write(text, indent + "    ");
            }
            if (owner.Callers.Count != 0)
            {
                if (!first)
                    text.Append("\n");
                text.AppendFormat("{0}    private static class {1}\n{0}    {{\n", indent, StructResultCaller.ClassName);
                for (int i = 0; i < owner.Callers.Count; i++)
                {
                    if (i != 0)
                        text.Append("\n");
                    owner.Callers[i].Write(text, indent + "        ");
                }
                text.AppendFormat("{0}    }}\n", indent);
            }
            text.AppendFormat("{0}}}\n", indent);
            if (owner.Namespace.Length != 0)
                text.Append("}\n");
        }
        return text.ToString();
    }

    private void Add(ManagedClass owner, ManifestRow row)
    {
        if (row.MethodName.StartsWith(ManagedMethod.Prefix, StringComparison.Ordinal))
        {
            ManagedMethod forward = ManagedMethod.Parse(row, types.MirrorOf(row.ClassName) != null);
            if (forward != null)
                owner.Methods.Add(forward);
            return;
        }
        foreach (string word in row.Managed.Split(' '))
        {
            if (!AccessWords.Contains(word))
            {
                Error(row, "the managed side is empty (written by hand) or the access of the generated property, not '{0}'", row.Managed);
                return;
            }
        }
        bool isStatic;
        string result;
        string[] parameters;
        if (!Split(row, out isStatic, out result, out parameters))
            return;

        string method = row.MethodName;
        bool pair = method.StartsWith("INTERNAL_get_", StringComparison.Ordinal) || method.StartsWith("INTERNAL_set_", StringComparison.Ordinal);
        bool getter;
        string name;
        string type;
        if (pair)
        {
            getter = method.StartsWith("INTERNAL_get_", StringComparison.Ordinal);
            name = method.Substring(13);
            string prefix = getter ? "out " : "ref ";
            if (result != "void" || parameters.Length != 1 || !parameters[0].StartsWith(prefix, StringComparison.Ordinal))
            {
                Error(row, "a generated struct property's {0} takes one {1}struct and returns nothing", getter ? "getter" : "setter", prefix);
                return;
            }
            type = parameters[0].Substring(4);
        }
        else if (method.StartsWith("get_", StringComparison.Ordinal) || method.StartsWith("set_", StringComparison.Ordinal))
        {
            getter = method.StartsWith("get_", StringComparison.Ordinal);
            name = method.Substring(4);
            if (getter ? parameters.Length != 0 : (result != "void" || parameters.Length != 1 || parameters[0].StartsWith("ref ") || parameters[0].StartsWith("out ")))
            {
                Error(row, "a generated property's {0}", getter ? "getter takes no arguments" : "setter takes the value and returns nothing");
                return;
            }
            type = getter ? result : parameters[0];
        }
        else
        {
            Error(row, "only properties (get_, set_, INTERNAL_get_, INTERNAL_set_) and INTERNAL_CALL_ methods have generated C#; write '{0}' by hand", method);
            return;
        }

        Property property = owner.Properties.Find(p => p.Name == name);
        if (property == null)
        {
            property = new Property { Name = name, Pair = pair, Type = type, Static = isStatic, Access = row.Managed };
            owner.Properties.Add(property);
        }
        else if (property.Pair != pair || property.Type != type || property.Static != isStatic || property.Access != row.Managed)
        {
            Error(row, "the getter and setter of {0} disagree on the property's form, type, static or access", name);
            return;
        }
        if ((getter ? property.Getter : property.Setter) != null)
        {
            Error(row, "{0} has its {1} twice", name, getter ? "getter" : "setter");
            return;
        }
        if (getter)
            property.Getter = row;
        else
            property.Setter = row;
        property.Comments.AddRange(row.Comments);
    }

    private static void WriteProperty(StringBuilder text, string indent, Property property)
    {
        const string internalCall = "[MethodImpl(MethodImplOptions.InternalCall)]";
        string type = CSharpType(property.Type);
        string modifiers = property.Access + (property.Static ? " static" : "");
        foreach (string comment in property.Comments)
            text.AppendFormat("{0}// {1}\n", indent, comment);
        if (!property.Pair)
        {
            text.AppendFormat("{0}{1} extern {2} {3}\n{0}{{\n", indent, modifiers, type, property.Name);
            if (property.Getter != null)
                text.AppendFormat("{0}    {1}\n{0}    get;\n", indent, internalCall);
            if (property.Setter != null)
                text.AppendFormat("{0}    {1}\n{0}    set;\n", indent, internalCall);
            text.AppendFormat("{0}}}\n", indent);
            return;
        }
        // The runtime's JIT inlines no method that makes a call unless it is
        // marked so; inlined, the property costs its internal call alone.
        const string inline = "[MethodImpl(MethodImplOptions.AggressiveInlining)]";
        text.AppendFormat("{0}{1} {2} {3}\n{0}{{\n", indent, modifiers, type, property.Name);
        if (property.Getter != null)
            text.AppendFormat("{0}    {3}\n{0}    get {{ {1} value; INTERNAL_get_{2}(out value); return value; }}\n", indent, type, property.Name, inline);
        if (property.Setter != null)
            text.AppendFormat("{0}    {2}\n{0}    set {{ INTERNAL_set_{1}(ref value); }}\n", indent, property.Name, inline);
        text.AppendFormat("{0}}}\n", indent);
        string externModifiers = "private " + (property.Static ? "static " : "") + "extern";
        if (property.Getter != null)
            text.AppendFormat("\n{0}{1}\n{0}{2} void INTERNAL_get_{3}(out {4} value);\n", indent, internalCall, externModifiers, property.Name, type);
        if (property.Setter != null)
            text.AppendFormat("\n{0}{1}\n{0}{2} void INTERNAL_set_{3}(ref {4} value);\n", indent, internalCall, externModifiers, property.Name, type);
    }
}
