// The C# of an INTERNAL_CALL_X row whose managed side is generated: the
// internal call itself and the method that forwards to it. The managed side
// is the method's access, name and parameters, one name for each of the
// call's parameters:
//
//   public AddForce(this, force, mode = ForceApplyMode.Force)
//
// "this" stands for the first parameter, the instance (an object of the
// class, or "ref" the struct); the call's parameter is named "self". A
// struct the call takes by "ref" is a value parameter of the method unless
// its name is written "ref name". A parameter with "= value" (trailing ones
// only) also gives the overload without it, which passes the value.
using System;
using System.Collections.Generic;
using System.Text;

internal class ManagedMethod
{
    public const string Prefix = "INTERNAL_CALL_";

    private class Parameter
    {
        public string Name;
        // The call's type, without ref or out, as C#.
        public string Type;
        // "ref ", "out " or "" as the call takes it.
        public string Passing;
        // Whether the method takes it by ref too.
        public bool KeepsRef;
        public string Default;
        public bool Instance;
    }

    private ManifestRow row;
    private string access;
    private string name;
    private string result;
    private bool callStatic;
    private bool methodStatic;
    private readonly List<Parameter> parameters = new List<Parameter>();

    private static ManagedMethod Fail(ManifestRow row, string format, params object[] values)
    {
        Report.Error(row.File, row.Line, format, values);
        return null;
    }

    // Splits at the commas outside parentheses (default values may call).
    private static List<string> SplitList(string list)
    {
        List<string> items = new List<string>();
        int depth = 0;
        int start = 0;
        for (int i = 0; i < list.Length; i++)
        {
            char c = list[i];
            if (c == '(')
                depth++;
            else if (c == ')')
                depth--;
            else if (c == ',' && depth == 0)
            {
                items.Add(list.Substring(start, i - start).Trim());
                start = i + 1;
            }
        }
        string last = list.Substring(start).Trim();
        if (last.Length != 0 || items.Count != 0)
            items.Add(last);
        return items;
    }

    public static ManagedMethod Parse(ManifestRow row, bool valueType)
    {
        const string form = "the managed side of an INTERNAL_CALL_ row is 'access Name(this, name, name = value)'";
        string managed = row.Managed;
        int open = managed.IndexOf('(');
        if (open < 0 || !managed.EndsWith(")", StringComparison.Ordinal))
            return Fail(row, "{0}, not '{1}'", form, managed);
        string[] words = managed.Substring(0, open).Trim().Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        if (words.Length < 2)
            return Fail(row, "{0}, not '{1}'", form, managed);
        for (int i = 0; i < words.Length - 1; i++)
            if (!ManagedWriter.AccessWords.Contains(words[i]))
                return Fail(row, "{0}: '{1}' is not an access", form, words[i]);

        ManagedMethod method = new ManagedMethod();
        method.row = row;
        method.access = String.Join(" ", words, 0, words.Length - 1);
        method.name = words[words.Length - 1];
        string[] types;
        if (!ManagedWriter.Split(row, out method.callStatic, out method.result, out types))
            return null;
        List<string> names = SplitList(managed.Substring(open + 1, managed.Length - open - 2));
        if (names.Count != types.Length)
            return Fail(row, "the managed side names {0} parameter(s), the call has {1}", names.Count, types.Length);

        bool defaults = false;
        for (int i = 0; i < names.Count; i++)
        {
            Parameter parameter = new Parameter();
            string type = types[i];
            if (type.StartsWith("ref ", StringComparison.Ordinal) || type.StartsWith("out ", StringComparison.Ordinal))
            {
                parameter.Passing = type.Substring(0, 4);
                type = type.Substring(4);
            }
            else
                parameter.Passing = "";
            parameter.Type = ManagedWriter.CSharpType(type);
            string text = names[i];
            int equals = text.IndexOf('=');
            if (equals >= 0)
            {
                parameter.Default = text.Substring(equals + 1).Trim();
                text = text.Substring(0, equals).Trim();
            }
            if (text.StartsWith("ref ", StringComparison.Ordinal) || text.StartsWith("out ", StringComparison.Ordinal))
            {
                if (text.Substring(0, 4) != parameter.Passing)
                    return Fail(row, "parameter {0} is '{1}' in the call", text, types[i]);
                parameter.KeepsRef = parameter.Passing == "ref ";
                text = text.Substring(4).Trim();
            }
            parameter.Name = text;
            if (text == "this")
            {
                parameter.Instance = true;
                parameter.Name = "self";
                string self = valueType ? "ref " + row.ClassName : row.ClassName;
                if (i != 0 || !method.callStatic || types[i] != self || parameter.Default != null)
                    return Fail(row, "'this' stands for the first parameter of a static call, of type {0}", self);
            }
            else if (text.Length == 0 || !(Char.IsLetter(text[0]) || text[0] == '_'))
                return Fail(row, "'{0}' is not a parameter name", names[i]);
            if (parameter.Default != null)
            {
                if (parameter.Passing.Length != 0 || parameter.Default.Length == 0)
                    return Fail(row, "only a parameter passed by value has a default value, given after '='");
                defaults = true;
            }
            else if (defaults)
                return Fail(row, "the parameters with a default value come last");
            method.parameters.Add(parameter);
        }
        method.methodStatic = method.callStatic && (method.parameters.Count == 0 || !method.parameters[0].Instance);
        return method;
    }

    public void Write(StringBuilder text, string indent)
    {
        foreach (string comment in row.Comments)
            text.AppendFormat("{0}// {1}\n", indent, comment);
        // The method and then its overloads, each with one default less.
        int count = parameters.Count;
        bool first = true;
        do
        {
            if (!first)
                text.Append("\n");
            first = false;
            WriteMethod(text, indent, count);
            count--;
        }
        while (count >= 0 && parameters[count].Default != null);

        text.AppendFormat("\n{0}[MethodImpl(MethodImplOptions.InternalCall)]\n", indent);
        List<string> declared = new List<string>();
        foreach (Parameter parameter in parameters)
            declared.Add(parameter.Passing + parameter.Type + " " + parameter.Name);
        text.AppendFormat("{0}private {1}extern {2} {3}({4});\n", indent, callStatic ? "static " : "",
                          ManagedWriter.CSharpType(result), row.MethodName, String.Join(", ", declared.ToArray()));
    }

    // The method taking the first count parameters; the rest get their defaults.
    private void WriteMethod(StringBuilder text, string indent, int count)
    {
        List<string> declared = new List<string>();
        List<string> passed = new List<string>();
        for (int i = 0; i < parameters.Count; i++)
        {
            Parameter parameter = parameters[i];
            if (parameter.Instance)
            {
                passed.Add(parameter.Passing + "this");
                continue;
            }
            if (i >= count)
            {
                passed.Add(parameter.Default);
                continue;
            }
            bool byReference = parameter.Passing == "out " || parameter.KeepsRef;
            declared.Add((byReference ? parameter.Passing : "") + parameter.Type + " " + parameter.Name);
            passed.Add(parameter.Passing + parameter.Name);
        }
        string call = row.MethodName + "(" + String.Join(", ", passed.ToArray()) + ")";
        text.AppendFormat("{0}[MethodImpl(MethodImplOptions.AggressiveInlining)]\n", indent);
        text.AppendFormat("{0}{1}{2} {3} {4}({5})\n{0}{{\n", indent, access, methodStatic ? " static" : "",
                          ManagedWriter.CSharpType(result), name, String.Join(", ", declared.ToArray()));
        text.AppendFormat("{0}    {1}{2};\n{0}}}\n", indent, result == "void" ? "" : "return ", call);
    }
}
