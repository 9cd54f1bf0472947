using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Every instance member of Mesh, MeshFilter and SkinnedMeshRenderer on a
    // wrapper whose object is gone: NullReferenceException with an empty
    // message, except the members that resolve nothing. Arguments are live
    // objects, so the wrapper itself is what is missing.
    public class DestroyedMeshWrapperTests
    {
        private static readonly string[] resolveNothing = {
            "SkinnedMeshRenderer.get_legacySkinningFlag", "SkinnedMeshRenderer.set_legacySkinningFlag",
        };

        private static object Argument(Type type, Dictionary<Type, object> live)
        {
            object value;
            if (live.TryGetValue(type, out value))
                return value;
            if (type.IsArray)
                return Array.CreateInstance(type.GetElementType(), 0);
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        [Test]
        public static void EveryMemberOfADestroyedMeshWrapperRaisesOrResolvesNothing()
        {
            Mesh liveMesh = MeshTestKit.Quad("Live");
            Dictionary<Type, object> live = new Dictionary<Type, object>();
            live[typeof(Mesh)] = liveMesh;
            live[typeof(Transform[])] = new Transform[] { new GameObject("LiveBone").transform };
            CombineInstance piece = new CombineInstance();
            piece.mesh = liveMesh;
            live[typeof(CombineInstance[])] = new CombineInstance[] { piece };
            live[typeof(Vector3[])] = new Vector3[] { Vector3.zero };

            Mesh mesh = MeshTestKit.Quad("Gone");
            GameObject gameObject = new GameObject("GoneHolder", typeof(MeshFilter), typeof(SkinnedMeshRenderer));
            Dictionary<Type, object> wrappers = new Dictionary<Type, object>();
            wrappers[typeof(Mesh)] = mesh;
            wrappers[typeof(MeshFilter)] = gameObject.GetComponent<MeshFilter>();
            wrappers[typeof(SkinnedMeshRenderer)] = gameObject.GetComponent<SkinnedMeshRenderer>();
            Object.DestroyImmediate(mesh);
            Object.DestroyImmediate(gameObject);

            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, object> pair in wrappers)
            {
                foreach (MethodInfo method in pair.Key.GetMethods(flags))
                {
                    ParameterInfo[] parameters = method.GetParameters();
                    object[] arguments = new object[parameters.Length];
                    for (int i = 0; i < parameters.Length; i++)
                        arguments[i] = Argument(parameters[i].ParameterType.IsByRef ? parameters[i].ParameterType.GetElementType() : parameters[i].ParameterType, live);
                    Exception raised = null;
                    try
                    {
                        method.Invoke(pair.Value, arguments);
                    }
                    catch (TargetInvocationException e)
                    {
                        raised = e.InnerException;
                    }
                    called++;
                    string described = pair.Key.Name + "." + method.Name + "(" + parameters.Length + ")";
                    if (Array.IndexOf(resolveNothing, pair.Key.Name + "." + method.Name) >= 0)
                    {
                        if (raised != null)
                            wrong.Add(described + " raised " + raised.GetType().Name + ": " + raised.Message);
                    }
                    else if (!(raised is NullReferenceException) || raised.Message != "")
                    {
                        wrong.Add(described + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                    }
                }
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called >= 60, "every member was called (" + called + ")");
        }
    }
}
