// The C# caller of an internal call that returns a struct, for native code
// that runs the call through the runtime (the scripted input's `call` lines,
// PlatformDependent/iPhonePlayer/BoundServiceCalls.cpp). The runtime's invoke
// reads such a result wrong when it calls the internal call itself; called
// from compiled managed code, the call returns it right. Each caller is a
// method of the class's nested InternalCallCallers, named as the call, so it
// reaches private calls too, and is compiled ahead of time with the rest:
//
//   internal static object ScreenToViewportPoint(object self, object[] arguments)
//
// The arguments come boxed in the call's order; a ref or out one comes back
// in its slot, boxed anew.
using System;
using System.Collections.Generic;
using System.Text;

internal class StructResultCaller
{
    public const string ClassName = "InternalCallCallers";

    private readonly ManifestRow row;
    private readonly bool isStatic;
    private readonly string result;
    private readonly string[] parameters;

    private StructResultCaller(ManifestRow row, bool isStatic, string result, string[] parameters)
    {
        this.row = row;
        this.isStatic = isStatic;
        this.result = result;
        this.parameters = parameters;
    }

    // The caller of row when it returns a mirrored struct; null otherwise.
    public static StructResultCaller For(ManifestRow row, NativeTypes types)
    {
        bool isStatic;
        string result;
        string[] parameters;
        if (!ManagedWriter.Split(row, out isStatic, out result, out parameters) || types.MirrorOf(result) == null)
            return null;
        if (row.ClassName.IndexOf('/') >= 0)
        {
            Report.Error(row.File, row.Line, "'{0}' returns a struct, and a nested class's calls get no caller; move the call to its outer class", row.Name);
            return null;
        }
        bool property = row.MethodName.StartsWith("get_", StringComparison.Ordinal);
        if (property && parameters.Length != 0)
        {
            Report.Error(row.File, row.Line, "'{0}' is a getter with parameters, which has no caller", row.Name);
            return null;
        }
        return new StructResultCaller(row, isStatic, result, parameters);
    }

    public void Write(StringBuilder text, string indent)
    {
        string owner = ManagedWriter.CSharpType(row.ClassName);
        string method = row.MethodName;
        text.AppendFormat("{0}internal static object {1}(object self, object[] arguments)\n{0}{{\n", indent, method);
        List<string> passed = new List<string>();
        List<string> written = new List<string>();
        for (int i = 0; i < parameters.Length; i++)
        {
            string parameter = parameters[i];
            string passing = parameter.StartsWith("ref ", StringComparison.Ordinal) ? "ref "
                           : parameter.StartsWith("out ", StringComparison.Ordinal) ? "out " : "";
            string type = ManagedWriter.CSharpType(parameter.Substring(passing.Length));
            if (passing.Length == 0)
            {
                passed.Add(String.Format("({0})arguments[{1}]", type, i));
                continue;
            }
            if (passing == "ref ")
                text.AppendFormat("{0}    {1} a{2} = ({1})arguments[{2}];\n", indent, type, i);
            else
                text.AppendFormat("{0}    {1} a{2};\n", indent, type, i);
            passed.Add(passing + "a" + i);
            written.Add(String.Format("{0}    arguments[{1}] = a{1};\n", indent, i));
        }
        string target = isStatic ? owner : "((" + owner + ")self)";
        string call = method.StartsWith("get_", StringComparison.Ordinal)
            ? target + "." + method.Substring(4)
            : target + "." + method + "(" + String.Join(", ", passed.ToArray()) + ")";
        text.AppendFormat("{0}    {1} result = {2};\n", indent, ManagedWriter.CSharpType(result), call);
        foreach (string line in written)
            text.Append(line);
        text.AppendFormat("{0}    return result;\n{0}}}\n", indent);
    }
}
