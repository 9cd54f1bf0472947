// The binding function of a row whose native side is a target.
//
// A target names what the binding calls, in C++:
//   Camera.SetFov                    the instance resolved as Camera, its member
//   GetPreloadManager().SetThreadPriority   a call on what an accessor returns
//   GetTimeManagerPtr()->GetDeltaTime        the same through a pointer; a null
//                                    pointer gives 0, false, null, an empty
//                                    string or an all-zero struct, and drops
//                                    a write
// The converted managed arguments are appended as the call's arguments (an
// array of numbers or of reference-free mirrored structs as its elements and
// their count). A
// target that ends with ')' is a call written out, and one that begins with
// '=' an expression used as it is (a field, a constant); in both, a managed
// parameter's name stands for its converted value and `self` for the resolved
// instance. Each line of generated code carries the row's file and line, so
// the compiler reports a wrong target at its row.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

internal class ForwardWriter
{
    private readonly NativeTypes types;
    public readonly SortedSet<string> Headers = new SortedSet<string>(StringComparer.Ordinal);

    private static readonly HashSet<string> cppKeywords = new HashSet<string> {
        "and", "auto", "bool", "break", "case", "catch", "char", "class", "const", "continue", "default", "delete",
        "do", "double", "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
        "int", "long", "namespace", "new", "not", "nullptr", "operator", "or", "private", "protected", "public",
        "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw",
        "true", "try", "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
        "instance", "pointer",
    };

    public ForwardWriter(NativeTypes types)
    {
        this.types = types;
    }

    private class Token
    {
        public string Text;
        public bool Identifier;
        // Not a member or a qualified part: not after '.', '->' or '::'.
        public bool Leading;
    }

    private class Parameter
    {
        public string Name;
        public string NativeType;
        public Type ManagedType;
        public bool ByRef;
        public bool Used;
    }

    private static List<Token> Tokenize(string text)
    {
        List<Token> tokens = new List<Token>();
        int i = 0;
        while (i < text.Length)
        {
            char c = text[i];
            int start = i;
            Token token = new Token();
            if (c == '"' || c == '\'')
            {
                i++;
                while (i < text.Length && text[i] != c)
                    i += text[i] == '\\' ? 2 : 1;
                i = Math.Min(i + 1, text.Length);
            }
            else if (Char.IsLetter(c) || c == '_')
            {
                while (i < text.Length && (Char.IsLetterOrDigit(text[i]) || text[i] == '_'))
                    i++;
                token.Identifier = true;
            }
            else if (Char.IsDigit(c))
            {
                while (i < text.Length && (Char.IsLetterOrDigit(text[i]) || text[i] == '.' || text[i] == '_'))
                    i++;
            }
            else if (i + 1 < text.Length && ((c == '-' && text[i + 1] == '>') || (c == ':' && text[i + 1] == ':')))
                i += 2;
            else
                i++;
            token.Text = text.Substring(start, i - start);
            tokens.Add(token);
        }
        string previous = "";
        foreach (Token token in tokens)
        {
            if (token.Text.Trim().Length == 0)
                continue;
            token.Leading = token.Identifier && previous != "." && previous != "->" && previous != "::";
            previous = token.Text;
        }
        return tokens;
    }

    private static string CppName(string name)
    {
        return cppKeywords.Contains(name) || name == "self" ? name + "_" : name;
    }

    private static string Literal(string text)
    {
        return "\"" + text.Replace("\\", "\\\\").Replace("\"", "\\\"") + "\"";
    }

    private void Error(ManifestRow row, string format, params object[] values)
    {
        Report.Error(row.File, row.Line, format, values);
    }

    private void Include(string name)
    {
        string header;
        if (types.Headers.TryGetValue(name, out header))
            Headers.Add(header);
    }

    // The converted value of a managed argument where the target uses it;
    // inside an expression a struct is parenthesised, so that "position.x"
    // reads its field.
    private string Argument(Parameter parameter, ManifestRow row, bool inExpression)
    {
        parameter.Used = true;
        if (parameter.ByRef)
            return inExpression ? "(*" + parameter.Name + ")" : "*" + parameter.Name;
        Type type = parameter.ManagedType;
        if (type.FullName == "System.Boolean")
            return "(" + parameter.Name + " != 0)";
        if (type.FullName == "System.String")
            return "StringArgument(" + parameter.Name + ")";
        // An array of plain values appended to a call is its elements and
        // their count; written out, the target gets the array itself.
        if (!inExpression && IsValueArray(type))
            return String.Format("ArrayElements<{0}>({1}), ArrayLength({1})",
                                 AssemblyCalls.NativeTypeName(type.GetElementType(), types, row), parameter.Name);
        if (AssemblyCalls.IsEngineObject(type))
        {
            NativeClass native = AssemblyCalls.NearestClass(type, types);
            if (native == null || native.Record)
            {
                Error(row, "the argument '{0}' is a {1}, which has no native class in any {2}", parameter.Name, type.FullName, BindingArea.TypesFile);
                return parameter.Name;
            }
            Headers.Add(native.Header);
            return "ObjectArgument<" + native.NativeType + ">(" + parameter.Name + ")";
        }
        return parameter.Name;
    }

    // A managed pointer class: a record line of some area stands for it.
    private bool IsRecordClass(Type type)
    {
        NativeClass native = AssemblyCalls.NearestClass(type, types);
        return native != null && native.Record;
    }

    // One-dimensional arrays of numbers, or of mirrored structs that hold no
    // references (a Vector3[], a Matrix4x4[]): their elements are read in
    // place.
    private bool IsValueArray(Type type)
    {
        if (!type.IsArray || type.GetArrayRank() != 1)
            return false;
        Type element = type.GetElementType();
        return element.IsPrimitive || (types.MirrorOf(element.FullName) != null && HoldsNoReferences(element));
    }

    private static bool HoldsNoReferences(Type type)
    {
        if (type.IsPrimitive || type.IsEnum)
            return true;
        if (!type.IsValueType)
            return false;
        foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance))
            if (!HoldsNoReferences(field.FieldType))
                return false;
        return true;
    }

    // The class-table entry the instance resolves with: the one named by the
    // target's prefix, else the nearest of the call's class.
    private NativeClass InstanceClass(Type declaring, string prefix, ManifestRow row)
    {
        if (prefix == null)
        {
            NativeClass nearest = AssemblyCalls.NearestClass(declaring, types);
            if (nearest == null)
                Error(row, "{0} has no native class in any {1} to resolve the instance with", AssemblyCalls.ManagedClassName(declaring), BindingArea.TypesFile);
            return nearest;
        }
        NativeClass best = null;
        int bestDistance = Int32.MaxValue;
        foreach (NativeClass type in types.Classes)
        {
            if (type.ShortName != prefix)
                continue;
            int distance = 0;
            for (Type t = declaring; t != null; t = t.BaseType, distance++)
            {
                if (AssemblyCalls.ManagedClassName(t) == type.ManagedClass && distance < bestDistance)
                {
                    best = type;
                    bestDistance = distance;
                }
            }
        }
        if (best == null)
            Error(row, "the instance of {0} cannot be resolved as {1}: no {1} of {2} stands for that class or a base of it",
                  AssemblyCalls.ManagedClassName(declaring), prefix, BindingArea.TypesFile);
        return best;
    }

    private bool IsClassName(string name)
    {
        foreach (NativeClass type in types.Classes)
            if (type.ShortName == name)
                return true;
        return false;
    }

    // One generated binding function, on one line after the row's position.
    public string Write(ManifestRow row, ManagedInternalCall call)
    {
        MethodBase method = call.Method;
        MethodInfo info = method as MethodInfo;
        Type returnType = info != null ? info.ReturnType : typeof(void);
        string nativeReturn = AssemblyCalls.NativeReturnType(method, types, row);
        List<string> nativeTypes = AssemblyCalls.NativeParameterTypes(method, row.Name, types, row);

        // The instance: this, or the first parameter "self" (an engine object
        // or a managed pointer object) of a static INTERNAL_CALL_ form.
        List<Parameter> parameters = new List<Parameter>();
        List<Parameter> ordered = new List<Parameter>();
        Parameter instance = null;
        int nativeIndex = 0;
        if (!method.IsStatic)
        {
            instance = new Parameter { Name = "self", NativeType = nativeTypes[nativeIndex++], ManagedType = method.DeclaringType };
            ordered.Add(instance);
        }
        foreach (ParameterInfo managed in method.GetParameters())
        {
            Parameter parameter = new Parameter();
            parameter.NativeType = nativeTypes[nativeIndex++];
            parameter.ByRef = managed.ParameterType.IsByRef;
            parameter.ManagedType = parameter.ByRef ? managed.ParameterType.GetElementType() : managed.ParameterType;
            ordered.Add(parameter);
            if (instance == null && parameters.Count == 0 && managed.Name == "self" && !parameter.ByRef &&
                (AssemblyCalls.IsEngineObject(parameter.ManagedType) || IsRecordClass(parameter.ManagedType)))
            {
                parameter.Name = "self";
                instance = parameter;
                continue;
            }
            parameter.Name = CppName(managed.Name);
            parameters.Add(parameter);
        }

        // INTERNAL_get_X fills its one out struct.
        Parameter output = null;
        if (row.MethodName.StartsWith("INTERNAL_get_", StringComparison.Ordinal) && returnType == typeof(void) &&
            parameters.Count == 1 && parameters[0].ByRef)
        {
            output = parameters[0];
            output.Used = true;
        }

        string target = row.Native;
        bool asWritten = false;
        if (target.StartsWith("=", StringComparison.Ordinal))
        {
            asWritten = true;
            target = target.Substring(1).Trim();
        }
        else if (target.EndsWith(")", StringComparison.Ordinal))
            asWritten = true;

        List<Token> tokens = Tokenize(target);
        Dictionary<string, Parameter> byName = new Dictionary<string, Parameter>();
        foreach (Parameter parameter in parameters)
            byName[parameter.Name] = parameter;

        // A leading class name before '.' resolves the instance as that class.
        string prefix = null;
        List<Token> significant = tokens.FindAll(t => t.Text.Trim().Length != 0);
        if (significant.Count > 1 && significant[0].Identifier && significant[1].Text == "." &&
            significant[0].Text != "self" && !byName.ContainsKey(significant[0].Text) && IsClassName(significant[0].Text))
        {
            prefix = significant[0].Text;
            significant[0].Text = "self";
        }

        bool usesInstance = false;
        StringBuilder expression = new StringBuilder();
        int depth = 0;
        int pointerEnd = -1;
        foreach (Token token in tokens)
        {
            if (token.Text == "(" || token.Text == "[")
                depth++;
            else if (token.Text == ")" || token.Text == "]")
                depth--;
            if (token.Text == "->" && depth == 0 && pointerEnd < 0)
                pointerEnd = expression.Length;
            if (token.Leading && token.Text == "self")
            {
                usesInstance = true;
                expression.Append("instance");
                continue;
            }
            Parameter parameter;
            if (token.Leading && byName.TryGetValue(token.Text, out parameter))
            {
                expression.Append(Argument(parameter, row, true));
                continue;
            }
            if (token.Leading)
                Include(token.Text);
            expression.Append(token.Text);
        }
        string written = expression.ToString();
        string pointer = null;
        if (pointerEnd >= 0)
        {
            pointer = written.Substring(0, pointerEnd).Trim();
            written = "pointer" + written.Substring(pointerEnd);
        }
        if (!asWritten)
        {
            List<string> arguments = new List<string>();
            foreach (Parameter parameter in parameters)
                if (parameter != output)
                    arguments.Add(Argument(parameter, row, false));
            written += "(" + String.Join(", ", arguments.ToArray()) + ")";
        }

        List<string> statements = new List<string>();
        if (usesInstance)
        {
            if (instance == null)
            {
                Error(row, "'{0}' is static and has no instance for the target to use", row.Name);
                return "";
            }
            instance.Used = true;
            if (method.DeclaringType.IsValueType && instance.ManagedType == method.DeclaringType && !method.IsStatic)
            {
                if (prefix != null)
                    Error(row, "the instance of a value type is not resolved: write 'self', not '{0}.'", prefix);
                statements.Add("const auto& instance = *self;");
            }
            else
            {
                NativeClass native = InstanceClass(instance.ManagedType, prefix, row);
                if (native == null)
                    return "";
                Headers.Add(native.Header);
                statements.Add(native.Record
                                   ? String.Format("{0}& instance = ResolveRecord<{0}>(self, {1});", native.NativeType, Literal(native.MissingMessage))
                                   : String.Format("{0}& instance = ResolveInstance<{0}>(self);", native.NativeType));
            }
        }
        else if (instance != null && !row.Native.StartsWith("=", StringComparison.Ordinal))
        {
            Error(row, "the target of '{0}' does not use its instance; name its class ('Class.Member') or 'self'", row.Name);
        }
        if (pointer != null)
        {
            statements.Add("auto* pointer = " + pointer + ";");
            if (output != null)
                statements.Add(String.Format("if (pointer == nullptr) {{ *{0} = ZeroValue<{1}>(); return; }}", output.Name, output.NativeType.TrimEnd('*')));
            else
                statements.Add(returnType == typeof(void) ? "if (pointer == nullptr) return;"
                               : returnType.FullName == "System.String" ? "if (pointer == nullptr) return StringResult(\"\");"
                               : returnType.IsValueType && !returnType.IsEnum && !returnType.IsPrimitive
                                   ? String.Format("if (pointer == nullptr) return ZeroValue<{0}>();", nativeReturn)
                                   : "if (pointer == nullptr) return {};");
        }
        // An object result converts to its wrapper through Object, which needs its class complete.
        if (AssemblyCalls.IsEngineObject(returnType) && !row.ResultAsComponent)
        {
            NativeClass resultClass = AssemblyCalls.NearestClass(returnType, types);
            if (resultClass != null && !resultClass.Record)
                Headers.Add(resultClass.Header);
        }
        statements.Add(ResultStatement(returnType, nativeReturn, output, written));

        List<string> signature = new List<string>();
        foreach (Parameter parameter in ordered)
            signature.Add(parameter.NativeType + (parameter.Used ? " " + parameter.Name : ""));
        return String.Format("#line {0} \"{1}\"\n{2} {3}({4}) {{ {5} }}\n", row.Line, row.File, nativeReturn, row.FunctionName,
                             String.Join(", ", signature.ToArray()), String.Join(" ", statements.ToArray()));
    }

    private static string ResultStatement(Type type, string nativeReturn, Parameter output, string expression)
    {
        if (output != null)
            return "*" + output.Name + " = " + expression + ";";
        if (type == typeof(void))
            return expression + ";";
        if (type.FullName == "System.Boolean")
            return "return static_cast<bool>(" + expression + ");";
        if (type.FullName == "System.String")
            return "return StringResult(" + expression + ");";
        if (AssemblyCalls.IsEngineObject(type))
            return "return ObjectResult(" + expression + ");";
        if (type.IsEnum)
            return "return static_cast<" + nativeReturn + ">(" + expression + ");";
        return "return " + expression + ";";
    }
}
