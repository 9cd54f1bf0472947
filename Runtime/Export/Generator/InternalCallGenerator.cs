// Build step of the bindings: checks the internal-call manifest against the
// compiled managed engine API and writes the native declarations and the
// registration of every bound call, and the layouts of the native mirrors of
// the managed value types.
//
//   mono InternalCallGenerator.exe <manifest.tsv> <OrrexEngine.dll> <declarations.h> <registration.cpp> <mirrors.h>
//
// Manifest lines: full name, managed signature, native signature, owning
// subsystem folder, binding function ("-" while unbound), tab-separated.
// Any difference between the manifest and the assembly, or a native signature
// that does not follow from the managed one, fails the build.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;

internal class ManifestEntry
{
    public string Name;
    public string ManagedSignature;
    public string NativeSignature;
    public string Owner;
    public string Binding;
    public int Line;
}

internal class ManagedInternalCall
{
    public string Name;
    public string ManagedSignature;
    public string NativeSignature;
}

// A managed value type and the native record with the same layout. Members
// name the native fields in the order of the managed ones; "name[n]" stands
// for the n elements of an array member.
internal class NativeMirror
{
    public string ManagedClass;
    public string NativeType;
    public string Header;
    public string[] Members;

    public NativeMirror(string managedClass, string nativeType, string header, params string[] members)
    {
        ManagedClass = managedClass;
        NativeType = nativeType;
        Header = header;
        Members = members;
    }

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

internal static class InternalCallGenerator
{
    private static readonly List<string> errors = new List<string>();
    private static string manifestPath;

    // The native mirrors of the managed value types that cross internal calls.
    // A mirror has the managed type's size and field offsets and stays
    // trivially copyable, so that the C++ ABI returns it in registers as the
    // runtime expects (ExportTests' layout test checks all three). In
    // signatures a ref or out struct is a pointer to its mirror, the instance
    // of a value type a const pointer, and a struct result returns by value;
    // a struct passed by value is refused.
    private static readonly NativeMirror[] mirrors = {
        new NativeMirror("OrrexEngine.Vector2", "Vector2f", "Runtime/Math/Vector2.h", "x", "y"),
        new NativeMirror("OrrexEngine.Vector3", "Vector3f", "Runtime/Math/Vector3.h", "x", "y", "z"),
        new NativeMirror("OrrexEngine.Vector4", "Vector4f", "Runtime/Math/Vector4.h", "x", "y", "z", "w"),
        new NativeMirror("OrrexEngine.Quaternion", "Quaternionf", "Runtime/Math/Quaternion.h", "x", "y", "z", "w"),
        new NativeMirror("OrrexEngine.Matrix4x4", "Matrix4x4f", "Runtime/Math/Matrix4x4.h", "m_Data[16]"),
        new NativeMirror("OrrexEngine.Color", "ColorRGBAf", "Runtime/Math/Color.h", "r", "g", "b", "a"),
        new NativeMirror("OrrexEngine.Color32", "ColorRGBA32", "Runtime/Math/Color.h", "r", "g", "b", "a"),
        new NativeMirror("OrrexEngine.Rect", "Rectf", "Runtime/Math/Rect.h", "x", "y", "width", "height"),
        new NativeMirror("OrrexEngine.Bounds", "AABB", "Runtime/Geometry/AABB.h", "m_Center", "m_Extent"),
        new NativeMirror("OrrexEngine.Ray", "Ray", "Runtime/Geometry/Ray.h", "m_Origin", "m_Direction"),
        new NativeMirror("OrrexEngine.Plane", "Plane", "Runtime/Geometry/Plane.h", "normal", "distance"),
        new NativeMirror("OrrexEngine.Resolution", "ScriptingResolution", "Runtime/Export/ScriptingResolution.h",
                         "width", "height", "refreshRate", "reserved"),
        new NativeMirror("OrrexEngine.Touch", "Touch", "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h",
                         "id", "pos", "deltaPos", "deltaTime", "tapCount", "phase"),
        new NativeMirror("OrrexEngine.AccelerationEvent", "Acceleration", "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h",
                         "acc", "deltaTime"),
        new NativeMirror("OrrexEngine.LocationInfo", "LocationInfo", "PlatformDependent/iPhonePlayer/iPhoneLocationService.h",
                         "timestamp", "latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy"),
    };

    private static NativeMirror MirrorOf(Type type)
    {
        foreach (NativeMirror mirror in mirrors)
            if (mirror.ManagedClass == type.FullName)
                return mirror;
        return null;
    }

    private static int Main(string[] args)
    {
        if (args.Length != 5)
        {
            Console.Error.WriteLine("usage: InternalCallGenerator <manifest.tsv> <assembly.dll> <declarations.h> <registration.cpp> <mirrors.h>");
            return 2;
        }
        manifestPath = args[0];
        List<ManifestEntry> manifest = ReadManifest(manifestPath);
        Assembly assembly = Assembly.LoadFrom(args[1]);
        CheckMirrors(assembly);
        Dictionary<string, ManagedInternalCall> managed = ReadAssembly(assembly);
        if (errors.Count == 0)
            Compare(manifest, managed);
        if (errors.Count != 0)
        {
            foreach (string error in errors)
                Console.Error.WriteLine(error);
            Console.Error.WriteLine("InternalCallGenerator: {0} error(s); the manifest and {1} disagree.", errors.Count, Path.GetFileName(args[1]));
            return 1;
        }
        WriteIfChanged(args[2], Declarations(manifest, Path.GetFileName(args[4])));
        WriteIfChanged(args[3], Registration(manifest));
        WriteIfChanged(args[4], Mirrors());
        return 0;
    }

    private static void Error(int line, string format, params object[] values)
    {
        errors.Add(String.Format("{0}:{1}: error: {2}", manifestPath, line, String.Format(format, values)));
    }

    private static List<ManifestEntry> ReadManifest(string path)
    {
        List<ManifestEntry> entries = new List<ManifestEntry>();
        HashSet<string> names = new HashSet<string>();
        string[] lines = File.ReadAllLines(path);
        for (int i = 0; i < lines.Length; i++)
        {
            string line = lines[i];
            if (line.Trim().Length == 0 || line.StartsWith("#"))
                continue;
            string[] fields = line.Split('\t');
            if (fields.Length != 5)
            {
                Error(i + 1, "expected 5 tab-separated fields, found {0}", fields.Length);
                continue;
            }
            ManifestEntry entry = new ManifestEntry();
            entry.Name = fields[0];
            entry.ManagedSignature = fields[1];
            entry.NativeSignature = fields[2];
            entry.Owner = fields[3];
            entry.Binding = fields[4];
            entry.Line = i + 1;
            if (!names.Add(entry.Name))
                Error(entry.Line, "'{0}' is listed twice", entry.Name);
            if (entry.Binding != "-" && entry.Binding != FunctionName(entry.Name))
                Error(entry.Line, "the binding of '{0}' must be named {1} (or '-' while unbound)", entry.Name, FunctionName(entry.Name));
            entries.Add(entry);
        }
        return entries;
    }

    // Every mirror whose managed type exists has one native member per managed
    // instance field; a mirror of a type that is not written yet waits for it.
    private static void CheckMirrors(Assembly assembly)
    {
        foreach (NativeMirror mirror in mirrors)
        {
            Type type = assembly.GetType(mirror.ManagedClass);
            if (type == null)
                continue;
            if (!type.IsValueType)
            {
                errors.Add(String.Format("{0}: error: the native mirror {1} stands for {2}, which is not a value type", manifestPath, mirror.NativeType, mirror.ManagedClass));
                continue;
            }
            FieldInfo[] fields = InstanceFields(type);
            if (fields.Length != mirror.Fields().Count)
                errors.Add(String.Format("{0}: error: {1} has {2} fields but its native mirror {3} lists {4}", manifestPath, mirror.ManagedClass, fields.Length, mirror.NativeType, mirror.Fields().Count));
        }
    }

    // In declaration (metadata) order, which sequential layout keeps.
    private static FieldInfo[] InstanceFields(Type type)
    {
        FieldInfo[] fields = type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.DeclaredOnly);
        Array.Sort(fields, delegate(FieldInfo a, FieldInfo b) { return a.MetadataToken.CompareTo(b.MetadataToken); });
        return fields;
    }

    private static Dictionary<string, ManagedInternalCall> ReadAssembly(Assembly assembly)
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
                call.NativeSignature = NativeSignature(method, call.Name);
                calls[call.Name] = call;
            }
        }
        return calls;
    }

    private static void Compare(List<ManifestEntry> manifest, Dictionary<string, ManagedInternalCall> managed)
    {
        HashSet<string> listed = new HashSet<string>();
        foreach (ManifestEntry entry in manifest)
        {
            listed.Add(entry.Name);
            ManagedInternalCall call;
            if (!managed.TryGetValue(entry.Name, out call))
            {
                Error(entry.Line, "'{0}' is not an internal call of the managed assembly", entry.Name);
                continue;
            }
            if (call.ManagedSignature != entry.ManagedSignature)
                Error(entry.Line, "managed signature of '{0}' is '{1}' in the assembly, '{2}' here", entry.Name, call.ManagedSignature, entry.ManagedSignature);
            if (call.NativeSignature != entry.NativeSignature)
                Error(entry.Line, "native signature of '{0}' must be '{1}', not '{2}'", entry.Name, call.NativeSignature, entry.NativeSignature);
        }
        foreach (ManagedInternalCall call in managed.Values)
        {
            if (!listed.Contains(call.Name))
                errors.Add(String.Format("{0}: error: internal call '{1}' of the managed assembly is missing; add:\n{1}\t{2}\t{3}\t<owner folder>\t-",
                    manifestPath, call.Name, call.ManagedSignature, call.NativeSignature));
        }
    }

    // Mono composes an internal call's name from the namespace, the class
    // (nested classes joined with '/') and the method.
    private static string ManagedClassName(Type type)
    {
        if (type.IsNested)
            return ManagedClassName(type.DeclaringType) + "/" + type.Name;
        return String.IsNullOrEmpty(type.Namespace) ? type.Name : type.Namespace + "." + type.Name;
    }

    private static string ManagedSignature(MethodBase method)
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

    private static string ManagedTypeName(Type type)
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

    private static string NativeSignature(MethodBase method, string name)
    {
        StringBuilder text = new StringBuilder();
        MethodInfo info = method as MethodInfo;
        text.Append(info == null ? "void" : NativeTypeName(info.ReturnType, name));
        text.Append(" (");
        List<string> parameters = new List<string>();
        if (!method.IsStatic)
            parameters.Add(method.DeclaringType.IsValueType ? "const " + NativeTypeName(method.DeclaringType, name) + "*" : "MonoObject*");
        foreach (ParameterInfo parameter in method.GetParameters())
        {
            Type type = parameter.ParameterType;
            if (type.IsByRef)
            {
                Type element = type.GetElementType();
                parameters.Add(NativeTypeName(element, name) + "*");
            }
            else
            {
                if (MirrorOf(type) != null)
                    errors.Add(String.Format("{0}: error: '{1}' takes the struct {2} by value; pass it by ref, as its address",
                        manifestPath, name, type.FullName));
                parameters.Add(NativeTypeName(type, name));
            }
        }
        text.Append(String.Join(", ", parameters.ToArray()));
        text.Append(")");
        return text.ToString();
    }

    // Booleans are 8 bits in this runtime; value types other than primitives
    // and enums need a native mirror.
    private static string NativeTypeName(Type type, string name)
    {
        if (type.IsEnum)
            return NativeTypeName(Enum.GetUnderlyingType(type), name);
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
        NativeMirror mirror = MirrorOf(type);
        if (mirror != null)
            return mirror.NativeType;
        if (type.IsValueType)
        {
            errors.Add(String.Format("{0}: error: '{1}' uses the struct {2}, which has no native mirror in InternalCallGenerator.cs",
                manifestPath, name, type.FullName));
            return type.Name;
        }
        return "MonoObject*";
    }

    public static string FunctionName(string name)
    {
        StringBuilder text = new StringBuilder(name.Length);
        string joined = name.Replace("::", "_");
        foreach (char c in joined)
            text.Append(Char.IsLetterOrDigit(c) ? c : '_');
        return text.ToString();
    }

    private static string Header()
    {
        return "// AUTO GENERATED from Runtime/Export/InternalCalls.tsv by InternalCallGenerator. DO NOT EDIT.\n";
    }

    // Binding functions have C linkage so that a definition whose signature
    // differs from its declaration here is a compile error.
    private static string Declarations(List<ManifestEntry> manifest, string mirrorsHeader)
    {
        StringBuilder text = new StringBuilder(Header());
        text.AppendFormat("#pragma once\n\n#include \"{0}\"\n#include \"Runtime/Mono/MonoTypes.h\"\n\n#include <stdint.h>\n\nextern \"C\" {{\n", mirrorsHeader);
        foreach (ManifestEntry entry in manifest)
        {
            if (entry.Binding == "-")
                continue;
            string signature = entry.NativeSignature;
            int open = signature.IndexOf(" (");
            text.AppendFormat("{0} {1}{2};\n", signature.Substring(0, open), entry.Binding, signature.Substring(open + 1));
        }
        text.Append("}\n");
        return text.ToString();
    }

    // The mirrors' headers, and each mirror's layout as the native side sees it.
    private static string Mirrors()
    {
        StringBuilder text = new StringBuilder(Header());
        text.Append("#pragma once\n\n");
        List<string> headers = new List<string>();
        foreach (NativeMirror mirror in mirrors)
            if (!headers.Contains(mirror.Header))
                headers.Add(mirror.Header);
        headers.Sort(String.CompareOrdinal);
        foreach (string header in headers)
            text.AppendFormat("#include \"{0}\"\n", header);
        int mostFields = 1;
        foreach (NativeMirror mirror in mirrors)
            mostFields = Math.Max(mostFields, mirror.Fields().Count);
        text.Append("\n#include <stddef.h>\n#include <type_traits>\n\n");
        text.Append("struct NativeMirrorLayout\n{\n    const char* managedClass;\n    const char* nativeType;\n    size_t size;\n");
        text.AppendFormat("    bool triviallyCopyable;\n    int fieldCount;\n    size_t fieldOffsets[{0}];\n}};\n\n", mostFields);
        text.Append("inline const NativeMirrorLayout kNativeMirrorLayouts[] = {\n");
        foreach (NativeMirror mirror in mirrors)
        {
            List<string> fields = mirror.Fields();
            List<string> offsets = new List<string>();
            foreach (string field in fields)
                offsets.Add(String.Format("offsetof({0}, {1})", mirror.NativeType, field));
            text.AppendFormat("    {{\"{0}\", \"{1}\", sizeof({1}), std::is_trivially_copyable<{1}>::value, {2}, {{{3}}}}},\n",
                mirror.ManagedClass, mirror.NativeType, fields.Count, String.Join(", ", offsets.ToArray()));
        }
        text.Append("};\n");
        return text.ToString();
    }

    private static string Registration(List<ManifestEntry> manifest)
    {
        StringBuilder text = new StringBuilder(Header());
        text.Append("#include \"InternalCallDeclarations.gen.h\"\n#include \"Runtime/Export/BindingFrame.h\"\n#include \"Runtime/Export/BindingRegistration.h\"\n\n");
        text.Append("void RegisterBindings()\n{\n");
        foreach (ManifestEntry entry in manifest)
        {
            if (entry.Binding == "-")
                continue;
            text.AppendFormat("    RegisterInternalCall(\"{0}\", BindingEntry<&{1}>());\n", entry.Name, entry.Binding);
        }
        text.Append("}\n");
        return text.ToString();
    }

    private static void WriteIfChanged(string path, string content)
    {
        if (File.Exists(path) && File.ReadAllText(path) == content)
            return;
        File.WriteAllText(path, content);
    }
}
