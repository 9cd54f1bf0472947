using System;
using System.Reflection;

namespace OrrexEngine
{
    // Prefetch of a host's socket policy through the class library's policy
    // client, found by reflection; a class library without it raises.
    public sealed class SocketPolicy
    {
        private const string PolicyAssembly = "System";
        private const string PolicyType = "System.Net.Sockets.SocketPolicyClient";
        private const string PrefetchMethod = "PrefetchSocketPolicy";

        // Timeout in milliseconds.
        public static bool PrefetchSocketPolicy(string ip, int atPort)
        {
            return PrefetchSocketPolicy(ip, atPort, 3000);
        }

        public static bool PrefetchSocketPolicy(string ip, int atPort, int timeout)
        {
            MethodInfo method = FindMethod(PrefetchMethod);
            return (bool)method.Invoke(null, new object[] { ip, atPort, timeout });
        }

        private static MethodInfo FindMethod(string name)
        {
            Type type = FindType(PolicyType, PolicyAssembly);
            if (type == null)
                throw new MissingMethodException("The class library has no socket policy client");
            MethodInfo method = type.GetMethod(name);
            if (method == null)
                throw new MissingMethodException("The socket policy client has no method " + name);
            return method;
        }

        private static Type FindType(string typeName, string assemblyName)
        {
            return Assembly.Load(assemblyName).GetType(typeName);
        }
    }
}
