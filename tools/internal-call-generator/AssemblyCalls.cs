// The internal calls of the compiled managed engine API, their managed
// signatures as the manifest writes them and the native signatures that
// follow from those.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

internal class ManagedInternalCall
{
    public string Name;
    public string ManagedSignature;
    public MethodBase Method;
}

internal static class AssemblyCalls
{
    public static Dictionary<string, ManagedInternalCall> Read(Assembly assembly)
    {
        Dictionary<string, ManagedInternalCall> calls = new Dictionary<string, ManagedInternalCall>();
        const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        foreach (Type type in assembly.GetTypes())
        {
            List<MethodBase> methods = new List<MethodBase>();
            methods.AddRange(type.GetMethods(all));
            methods.AddRange(type.GetConstructors(all));
            foreach (MethodBase method in methods)
            {
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                    continue;
                ManagedInternalCall call = new ManagedInternalCall();
                call.Name = ManagedClassName(type) + "::" + method.Name;
                call.ManagedSignature = ManagedSignature(method);
                call.Method = method;
                calls[call.Name] = call;
            }
        }
        return calls;
    }

    // Mono composes an internal call's name from the namespace, the class
    // (nested classes joined with '/') and the method.
    public static string ManagedClassName(Type type)
    {
        if (type.IsNested)
            return ManagedClassName(type.DeclaringType) + "/" + type.Name;
        return String.IsNullOrEmpty(type.Namespace) ? type.Name : type.Namespace + "." + type.Name;
    }

    public static string ManagedSignature(MethodBase method)
    {
        StringBuilder text = new StringBuilder();
        if (method.IsStatic)
            text.Append("static ");
        MethodInfo info = method as MethodInfo;
        text.Append(info == null ? "void" : ManagedTypeName(info.ReturnType));
        text.Append(" (");
        ParameterInfo[] parameters = method.GetParameters();
        for (int i = 0; i < parameters.Length; i++)
        {
            if (i != 0)
                text.Append(", ");
            Type type = parameters[i].ParameterType;
            if (type.IsByRef)
            {
                text.Append(parameters[i].IsOut ? "out " : "ref ");
                type = type.GetElementType();
            }
            text.Append(ManagedTypeName(type));
        }
        text.Append(")");
        return text.ToString();
    }

    public static string ManagedTypeName(Type type)
    {
        if (type.IsArray)
            return ManagedTypeName(type.GetElementType()) + "[" + new string(',', type.GetArrayRank() - 1) + "]";
        switch (type.FullName)
        {
            case "System.Void": return "void";
            case "System.Boolean": return "bool";
            case "System.Char": return "char";
            case "System.SByte": return "sbyte";
            case "System.Byte": return "byte";
            case "System.Int16": return "short";
            case "System.UInt16": return "ushort";
            case "System.Int32": return "int";
            case "System.UInt32": return "uint";
            case "System.Int64": return "long";
            case "System.UInt64": return "ulong";
            case "System.Single": return "float";
            case "System.Double": return "double";
            case "System.String": return "string";
            case "System.Object": return "object";
        }
        return type.FullName.Replace('+', '/');
    }

    // The native parameter types in call order, the instance first. A ref or
    // out struct is a pointer to its mirror, the instance of a value type a
    // const pointer; a struct passed by value is refused.
    public static List<string> NativeParameterTypes(MethodBase method, string name, NativeTypes types, ManifestRow row)
    {
        List<string> parameters = new List<string>();
        if (!method.IsStatic)
            parameters.Add(method.DeclaringType.IsValueType ? "const " + NativeTypeName(method.DeclaringType, types, row) + "*" : "MonoObject*");
        foreach (ParameterInfo parameter in method.GetParameters())
        {
            Type type = parameter.ParameterType;
            if (type.IsByRef)
            {
                parameters.Add(NativeTypeName(type.GetElementType(), types, row) + "*");
                continue;
            }
            NativeMirror mirror = types.MirrorOf(type.FullName);
            if (mirror != null && !mirror.ByValue)
                RowError(row, "'{0}' takes the struct {1} by value; pass it by ref, as its address", name, type.FullName);
            parameters.Add(NativeTypeName(type, types, row));
        }
        return parameters;
    }

    public static string NativeReturnType(MethodBase method, NativeTypes types, ManifestRow row)
    {
        MethodInfo info = method as MethodInfo;
        return info == null ? "void" : NativeTypeName(info.ReturnType, types, row);
    }

    public static string NativeSignature(MethodBase method, string name, NativeTypes types, ManifestRow row)
    {
        return NativeReturnType(method, types, row) + " (" + String.Join(", ", NativeParameterTypes(method, name, types, row).ToArray()) + ")";
    }

    // Booleans are 8 bits in this runtime; value types other than primitives
    // and enums need a native mirror.
    public static string NativeTypeName(Type type, NativeTypes types, ManifestRow row)
    {
        if (type.IsEnum)
            return NativeTypeName(Enum.GetUnderlyingType(type), types, row);
        if (type.IsArray)
            return "MonoArray*";
        switch (type.FullName)
        {
            case "System.Void": return "void";
            case "System.Boolean": return "MonoBoolean";
            case "System.Char": return "mono_unichar2";
            case "System.SByte": return "int8_t";
            case "System.Byte": return "uint8_t";
            case "System.Int16": return "int16_t";
            case "System.UInt16": return "uint16_t";
            case "System.Int32": return "int";
            case "System.UInt32": return "unsigned int";
            case "System.Int64": return "int64_t";
            case "System.UInt64": return "uint64_t";
            case "System.Single": return "float";
            case "System.Double": return "double";
            case "System.IntPtr": return "void*";
            case "System.String": return "MonoString*";
            case "System.Type": return "MonoReflectionType*";
        }
        NativeMirror mirror = types.MirrorOf(type.FullName);
        if (mirror != null)
            return mirror.NativeType;
        if (type.IsValueType)
        {
            RowError(row, "'{0}' uses the struct {1}, which has no native mirror in any {2}", row.Name, type.FullName, BindingArea.TypesFile);
            return type.Name;
        }
        return "MonoObject*";
    }

    // A managed engine object: derives from OrrexEngine.Object.
    public static bool IsEngineObject(Type type)
    {
        for (Type t = type; t != null; t = t.BaseType)
            if (t.FullName == "OrrexEngine.Object")
                return true;
        return false;
    }

    // The class-table entry of the type or of its nearest base that has one.
    public static NativeClass NearestClass(Type type, NativeTypes types)
    {
        for (Type t = type; t != null; t = t.BaseType)
        {
            NativeClass found = types.ClassOf(ManagedClassName(t));
            if (found != null)
                return found;
        }
        return null;
    }

    public static bool DerivesFrom(Type type, string managedClass)
    {
        for (Type t = type; t != null; t = t.BaseType)
            if (ManagedClassName(t) == managedClass)
                return true;
        return false;
    }

    private static void RowError(ManifestRow row, string format, params object[] values)
    {
        Report.Error(row.File, row.Line, format, values);
    }
}
