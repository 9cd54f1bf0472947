using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;

namespace GameContent
{
    // A script class of the game's, a pack's or the checks' assemblies.
    public sealed class ScriptClass
    {
        public Type Type;
        public string Assembly;  // file name, as a MonoScript names it
        public bool ScriptableObject;
        public bool ChecksOnly;  // from an assembly only check bundles load
        public string FullName { get { return Type.FullName; } }
    }

    // The script assemblies, read by reflection (no script code runs): a
    // source names a class by its full name (`IntroDirector`,
    // `OrrexGuiKit.Button`), and a component of a base class matches a
    // reference to that base.
    public sealed class Scripts
    {
        readonly List<KeyValuePair<Assembly, bool>> assemblies = new List<KeyValuePair<Assembly, bool>>();
        readonly Dictionary<string, ScriptClass> found = new Dictionary<string, ScriptClass>();
        public readonly List<string> GameAssemblies = new List<string>();

        public Scripts(string managedDir, IEnumerable<string> gameAssemblies, IEnumerable<string> checkAssemblies)
        {
            foreach (string name in gameAssemblies)
            {
                assemblies.Add(new KeyValuePair<Assembly, bool>(Load(managedDir, name), false));
                GameAssemblies.Add(name);
            }
            foreach (string name in checkAssemblies)
                assemblies.Add(new KeyValuePair<Assembly, bool>(Load(managedDir, name), true));
        }

        static Assembly Load(string managedDir, string name)
        {
            string path = Path.Combine(managedDir, name);
            if (!File.Exists(path))
                throw new ContentException("the script assembly " + path + " is missing");
            return Assembly.LoadFrom(path);
        }

        // The class, or null when no assembly has a script of that name.
        public ScriptClass Find(string name)
        {
            ScriptClass script;
            if (found.TryGetValue(name, out script))
                return script;
            foreach (var entry in assemblies)
            {
                Type type = entry.Key.GetType(name, false);
                if (type == null || !type.IsClass || type.IsAbstract)
                    continue;
                bool behaviour = Derives(type, "OrrexEngine.MonoBehaviour");
                bool scriptable = Derives(type, "OrrexEngine.ScriptableObject");
                if (!behaviour && !scriptable)
                    continue;
                script = new ScriptClass
                {
                    Type = type,
                    Assembly = Path.GetFileName(entry.Key.Location),
                    ScriptableObject = scriptable,
                    ChecksOnly = entry.Value,
                };
                break;
            }
            found[name] = script;
            return script;
        }

        static bool Derives(Type type, string baseName)
        {
            for (Type at = type.BaseType; at != null; at = at.BaseType)
            {
                if (at.FullName == baseName)
                    return true;
            }
            return false;
        }

        // The script is of the named class or derives from it.
        public static bool IsA(ScriptClass script, string className)
        {
            for (Type at = script.Type; at != null; at = at.BaseType)
            {
                if (at.FullName == className || at.Name == className && at.Namespace == null)
                    return true;
            }
            return false;
        }
    }
}
