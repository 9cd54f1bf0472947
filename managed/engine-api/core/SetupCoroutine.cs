using System;
using System.Reflection;

namespace OrrexEngine
{
    // Reflection calls that the scripting host makes by name when an argument
    // does not match a method's parameter natively; reflection converts it or
    // reports the mismatch to the caller.
    internal class SetupCoroutine
    {
        private const BindingFlags InstanceFlags =
            BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance;
        private const BindingFlags StaticFlags =
            BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            return behaviour.GetType().InvokeMember(name, InstanceFlags, null, behaviour, ArgumentsOf(variable), null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            return klass.InvokeMember(name, StaticFlags, null, null, ArgumentsOf(variable), null, null, null);
        }

        private static object[] ArgumentsOf(object variable)
        {
            if (variable == null)
                return null;
            return new object[] { variable };
        }
    }
}
