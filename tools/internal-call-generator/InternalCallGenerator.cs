// Build steps of the bindings, from the manifests of the Runtime/Export/<area>/
// folders (README.md there describes them):
//
//   mono InternalCallGenerator.exe managed <out.cs> <area folder>...
//       the C# of the generated properties and of the struct results'
//       callers, compiled into OrrexEngine.dll
//   mono InternalCallGenerator.exe native <area folder> <OrrexEngine.dll> <out folder> <area folder>...
//       checks the area's rows against the assembly; writes the declarations of
//       its bindings, the generated ones and the area's registration
//   mono InternalCallGenerator.exe registration <OrrexEngine.dll> <out folder> <area folder>...
//       checks that every internal call of the assembly is listed once; writes
//       RegisterBindings, the mirrors' layouts and the list of listed calls
//
// The area folders after the first arguments are every area, for the native
// types they declare. Any error names its file and line and fails the build.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;

internal static class InternalCallGenerator
{
    private const string Usage =
        "usage: InternalCallGenerator managed <out.cs> <area>...\n" +
        "       InternalCallGenerator native <area> <assembly.dll> <out folder> <area>...\n" +
        "       InternalCallGenerator registration <assembly.dll> <out folder> <area>...";

    private static int Main(string[] args)
    {
        if (args.Length < 3)
        {
            Console.Error.WriteLine(Usage);
            return 2;
        }
        switch (args[0])
        {
            case "managed":
                return RunManaged(args[1], ReadAreas(args, 2));
            case "native":
                if (args.Length < 5)
                    break;
                return RunNative(args[1], args[2], args[3], ReadAreas(args, 4));
            case "registration":
                if (args.Length < 4)
                    break;
                return RunRegistration(args[1], args[2], ReadAreas(args, 3));
        }
        Console.Error.WriteLine(Usage);
        return 2;
    }

    private static List<BindingArea> ReadAreas(string[] args, int first)
    {
        List<BindingArea> areas = new List<BindingArea>();
        for (int i = first; i < args.Length; i++)
            areas.Add(BindingArea.Read(args[i]));
        return areas;
    }

    private static int Finish(string what)
    {
        if (Report.Errors.Count == 0)
            return 0;
        HashSet<string> printed = new HashSet<string>();
        foreach (string error in Report.Errors)
            if (printed.Add(error))
                Console.Error.WriteLine(error);
        Console.Error.WriteLine("InternalCallGenerator: {0} error(s) {1}.", printed.Count, what);
        return 1;
    }

    private static void WriteIfChanged(string path, string content)
    {
        if (File.Exists(path) && File.ReadAllText(path) == content)
            return;
        File.WriteAllText(path, content);
    }

    private static string Header(string source)
    {
        return "// AUTO GENERATED from " + source + " by InternalCallGenerator. DO NOT EDIT.\n";
    }

    private static int RunManaged(string output, List<BindingArea> areas)
    {
        string text = new ManagedWriter(new NativeTypes(areas)).Write(areas);
        if (Finish("in the managed side of the manifests") != 0)
            return 1;
        WriteIfChanged(output, text);
        return 0;
    }

    private static BindingArea FindArea(List<BindingArea> areas, string folder)
    {
        string name = Path.GetFileName(folder.TrimEnd('/'));
        BindingArea found = areas.Find(a => a.Name == name);
        return found ?? BindingArea.Read(folder);
    }

    // The declared native function of a bound row: "Result Name(Parameters)".
    private static string Declaration(ManifestRow row, ManagedInternalCall call, NativeTypes types)
    {
        return AssemblyCalls.NativeReturnType(call.Method, types, row) + " " + row.FunctionName + "(" +
               String.Join(", ", AssemblyCalls.NativeParameterTypes(call.Method, row.Name, types, row).ToArray()) + ")";
    }

    private static void CheckRows(BindingArea area, Dictionary<string, ManagedInternalCall> managed)
    {
        HashSet<string> names = new HashSet<string>();
        foreach (ManifestRow row in area.Rows)
        {
            if (!names.Add(row.Name))
                Report.Error(row.File, row.Line, "'{0}' is listed twice", row.Name);
            ManagedInternalCall call;
            if (!managed.TryGetValue(row.Name, out call))
            {
                Report.Error(row.File, row.Line, "'{0}' is not an internal call of the managed assembly", row.Name);
                continue;
            }
            if (call.ManagedSignature != row.ManagedSignature)
                Report.Error(row.File, row.Line, "managed signature of '{0}' is '{1}' in the assembly, '{2}' here", row.Name, call.ManagedSignature, row.ManagedSignature);
        }
    }

    private static int RunNative(string folder, string assemblyPath, string outputFolder, List<BindingArea> areas)
    {
        BindingArea area = FindArea(areas, folder);
        NativeTypes types = new NativeTypes(areas);
        Dictionary<string, ManagedInternalCall> managed = AssemblyCalls.Read(Assembly.LoadFrom(assemblyPath));
        CheckRows(area, managed);
        if (Finish("in " + Path.Combine(area.Folder, BindingArea.ManifestFile)) != 0)
            return 1;

        string declarationsName = area.Title + "InternalCalls.gen.h";
        string source = "Runtime/Export/" + area.Name + "/" + BindingArea.ManifestFile;
        SortedSet<string> mirrorHeaders = new SortedSet<string>(StringComparer.Ordinal);
        StringBuilder declarations = new StringBuilder(Header(source));
        StringBuilder registrations = new StringBuilder();
        StringBuilder forwards = new StringBuilder();
        ForwardWriter writer = new ForwardWriter(types);
        declarations.Append("#pragma once\n// Every bound internal call of the area, with the signature its manifest line implies.\n\n");
        StringBuilder functions = new StringBuilder("extern \"C\" {\n");
        foreach (ManifestRow row in area.Rows)
        {
            if (row.Unbound)
                continue;
            ManagedInternalCall call = managed[row.Name];
            functions.AppendFormat("{0};\n", Declaration(row, call, types));
            registrations.AppendFormat("    RegisterInternalCall(\"{0}\", BindingEntry<&{1}>());\n", row.Name, row.FunctionName);
            if (row.Generated)
                forwards.Append(writer.Write(row, call));
            foreach (ParameterInfo parameter in call.Method.GetParameters())
                AddMirrorHeader(mirrorHeaders, parameter.ParameterType, types);
            MethodInfo info = call.Method as MethodInfo;
            if (info != null)
                AddMirrorHeader(mirrorHeaders, info.ReturnType, types);
            if (call.Method.DeclaringType.IsValueType)
                AddMirrorHeader(mirrorHeaders, call.Method.DeclaringType, types);
        }
        functions.Append("}\n");
        if (Finish("in " + Path.Combine(area.Folder, BindingArea.ManifestFile)) != 0)
            return 1;

        declarations.Append("#include \"Runtime/Mono/MonoTypes.h\"\n");
        foreach (string header in mirrorHeaders)
            declarations.AppendFormat("#include \"{0}\"\n", header);
        declarations.Append("\n#include <stdint.h>\n\n");
        declarations.Append(functions);
        declarations.AppendFormat("\n// Registers the area's calls; RegisterBindings calls it.\nvoid Register{0}Bindings();\n", area.Title);

        StringBuilder bindings = new StringBuilder(Header(source));
        bindings.AppendFormat("#include \"{0}\"\n\n", declarationsName);
        bindings.Append("#include \"Runtime/Mono/BindingConversions.h\"\n#include \"Runtime/Mono/BindingForwards.h\"\n");
        bindings.Append("#include \"Runtime/Mono/BindingFrame.h\"\n#include \"Runtime/Mono/InternalCallRegistration.h\"\n");
        foreach (KeyValuePair<string, string> setup in area.Setups)
            writer.Headers.Add(setup.Value);
        foreach (string header in writer.Headers)
            bindings.AppendFormat("#include \"{0}\"\n", header);
        bindings.AppendFormat("\nvoid Register{0}Bindings()\n{{\n", area.Title);
        bindings.Append(registrations);
        foreach (KeyValuePair<string, string> setup in area.Setups)
            bindings.AppendFormat("    {0}();\n", setup.Key);
        bindings.Append("}\n\n");
        bindings.Append(forwards);

        Directory.CreateDirectory(outputFolder);
        WriteIfChanged(Path.Combine(outputFolder, declarationsName), declarations.ToString());
        WriteIfChanged(Path.Combine(outputFolder, area.Title + "Bindings.gen.cpp"), bindings.ToString());
        return 0;
    }

    private static void AddMirrorHeader(SortedSet<string> headers, Type type, NativeTypes types)
    {
        if (type.IsByRef || type.IsArray)
            type = type.GetElementType();
        NativeMirror mirror = types.MirrorOf(type.FullName);
        if (mirror != null)
            headers.Add(mirror.Header);
    }

    private static int RunRegistration(string assemblyPath, string outputFolder, List<BindingArea> areas)
    {
        NativeTypes types = new NativeTypes(areas);
        Assembly assembly = Assembly.LoadFrom(assemblyPath);
        Dictionary<string, ManagedInternalCall> managed = AssemblyCalls.Read(assembly);
        CheckMirrors(assembly, types);

        Dictionary<string, ManifestRow> listed = new Dictionary<string, ManifestRow>();
        foreach (BindingArea area in areas)
        {
            foreach (ManifestRow row in area.Rows)
            {
                ManifestRow other;
                if (listed.TryGetValue(row.Name, out other) && other.File != row.File)
                    Report.Error(row.File, row.Line, "'{0}' is listed in {1} already", row.Name, other.File);
                listed[row.Name] = row;
            }
        }
        List<string> missing = new List<string>(managed.Keys);
        missing.Sort(String.CompareOrdinal);
        foreach (string name in missing)
        {
            if (listed.ContainsKey(name))
                continue;
            ManagedInternalCall call = managed[name];
            Report.Error(assemblyPath, 0, "internal call '{0}' is in no manifest; add to the InternalCalls.tsv of its area:\n{0}\t{1}\t<owner folder>\t-",
                         name, call.ManagedSignature);
        }
        if (Finish("in the manifests") != 0)
            return 1;

        StringBuilder registration = new StringBuilder(Header("the Runtime/Export/<area>/ manifests"));
        registration.Append("#include \"Runtime/Export/BindingRegistration.h\"\n\n");
        foreach (BindingArea area in areas)
            registration.AppendFormat("void Register{0}Bindings();\n", area.Title);
        registration.Append("\nvoid RegisterBindings()\n{\n");
        foreach (BindingArea area in areas)
            registration.AppendFormat("    Register{0}Bindings();\n", area.Title);
        registration.Append("}\n");

        StringBuilder list = new StringBuilder(Header("the Runtime/Export/<area>/ manifests"));
        list.Append("#pragma once\n// Every listed internal call and whether it is bound.\n\n");
        list.Append("struct ListedInternalCall\n{\n    const char* name;\n    bool bound;\n};\n\n");
        list.Append("inline const ListedInternalCall kListedInternalCalls[] = {\n");
        foreach (BindingArea area in areas)
            foreach (ManifestRow row in area.Rows)
                list.AppendFormat("    {{\"{0}\", {1}}},\n", row.Name, row.Unbound ? "false" : "true");
        list.Append("};\n");

        Directory.CreateDirectory(outputFolder);
        WriteIfChanged(Path.Combine(outputFolder, "BindingRegistration.gen.cpp"), registration.ToString());
        WriteIfChanged(Path.Combine(outputFolder, "NativeMirrors.gen.h"), Mirrors(types));
        WriteIfChanged(Path.Combine(outputFolder, "ListedInternalCalls.gen.h"), list.ToString());
        return 0;
    }

    // Every mirror whose managed type exists has one native member per managed
    // instance field; a mirror of a type that is not written yet waits for it.
    private static void CheckMirrors(Assembly assembly, NativeTypes types)
    {
        foreach (NativeMirror mirror in types.Mirrors)
        {
            Type type = assembly.GetType(mirror.ManagedClass);
            if (type == null)
                continue;
            if (!type.IsValueType)
            {
                Report.Error(mirror.File, mirror.Line, "the native mirror {0} stands for {1}, which is not a value type", mirror.NativeType, mirror.ManagedClass);
                continue;
            }
            FieldInfo[] fields = type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.DeclaredOnly);
            if (fields.Length != mirror.Fields().Count)
                Report.Error(mirror.File, mirror.Line, "{0} has {1} fields but its native mirror {2} lists {3}", mirror.ManagedClass, fields.Length, mirror.NativeType, mirror.Fields().Count);
            if (mirror.ByValue && (fields.Length != 1 || (fields[0].FieldType != typeof(int) && fields[0].FieldType != typeof(uint))))
                Report.Error(mirror.File, mirror.Line, "{0} crosses by value only as one 32-bit integer field", mirror.ManagedClass);
        }
    }

    // The mirrors' headers, and each mirror's layout as the native side sees
    // it. A mirror has the managed type's size and field offsets and stays
    // trivially copyable, so that the C++ ABI returns it in registers as the
    // runtime expects (ExportTests' layout test checks all three).
    private static string Mirrors(NativeTypes types)
    {
        StringBuilder text = new StringBuilder(Header("the Runtime/Export/<area>/NativeTypes.tsv files"));
        text.Append("#pragma once\n\n");
        SortedSet<string> headers = new SortedSet<string>(StringComparer.Ordinal);
        foreach (NativeMirror mirror in types.Mirrors)
            headers.Add(mirror.Header);
        foreach (string header in headers)
            text.AppendFormat("#include \"{0}\"\n", header);
        int mostFields = 1;
        foreach (NativeMirror mirror in types.Mirrors)
            mostFields = Math.Max(mostFields, mirror.Fields().Count);
        text.Append("\n#include <stddef.h>\n#include <type_traits>\n\n");
        text.Append("struct NativeMirrorLayout\n{\n    const char* managedClass;\n    const char* nativeType;\n    size_t size;\n");
        text.AppendFormat("    bool triviallyCopyable;\n    int fieldCount;\n    size_t fieldOffsets[{0}];\n}};\n\n", mostFields);
        text.Append("inline const NativeMirrorLayout kNativeMirrorLayouts[] = {\n");
        foreach (NativeMirror mirror in types.Mirrors)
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
}
