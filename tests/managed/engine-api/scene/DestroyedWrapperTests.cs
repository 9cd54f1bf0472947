using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    // Every instance member of the root classes and the behaviours, called on a wrapper
    // whose object is gone, raises NullReferenceException with an empty
    // message, except the members that resolve nothing.
    public class DestroyedWrapperTests
    {
        private static readonly string[] resolveNothing = {
            "Object.Equals", "Object.GetHashCode", "Object.GetInstanceID", "Object.ToString",
            "GameObject.get_gameObject", "GameObject.PlayAnimation", "GameObject.StopAnimation",
            "Transform.GetEnumerator",
            // A null target does nothing.
            "Transform.LookAt(Transform)", "Transform.LookAt(Transform, Vector3)",
        };

        private static string Describe(Type type, MethodInfo method)
        {
            List<string> parameters = new List<string>();
            foreach (ParameterInfo parameter in method.GetParameters())
                parameters.Add(parameter.ParameterType.Name);
            return type.Name + "." + method.Name + "(" + String.Join(", ", parameters.ToArray()) + ")";
        }

        // Null for references, zero for values; strings name a defined tag so
        // that the tag look-ups do not raise first.
        private static object[] Arguments(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
            {
                Type type = parameters[i].ParameterType;
                if (type == typeof(string))
                    arguments[i] = "Untagged";
                else if (type == typeof(System.Collections.IEnumerator))
                    arguments[i] = new List<int>().GetEnumerator();
                else if (type.IsValueType)
                    arguments[i] = Activator.CreateInstance(type);
            }
            return arguments;
        }

        private static bool ResolvesNothing(Type type, MethodInfo method)
        {
            string described = Describe(type, method);
            foreach (string name in resolveNothing)
                if (described == name || (name.IndexOf('(') < 0 && described.StartsWith(name + "(")))
                    return true;
            return false;
        }

        [Test]
        public static void EveryInstanceMemberOfADestroyedWrapperRaisesOrResolvesNothing()
        {
            GameObject gameObject = new GameObject("Gone", typeof(Receiver));
            Transform transform = gameObject.transform;
            Receiver behaviour = gameObject.GetComponent<Receiver>();
            Object.DestroyImmediate(gameObject);
            Dictionary<Type, Object> wrappers = new Dictionary<Type, Object>();
            wrappers[typeof(Object)] = gameObject;
            wrappers[typeof(GameObject)] = gameObject;
            wrappers[typeof(Component)] = transform;
            wrappers[typeof(Transform)] = transform;
            wrappers[typeof(Behaviour)] = behaviour;
            wrappers[typeof(MonoBehaviour)] = behaviour;

            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, Object> pair in wrappers)
            {
                foreach (MethodInfo declared in pair.Key.GetMethods(flags))
                {
                    MethodInfo method = declared.IsGenericMethodDefinition ? declared.MakeGenericMethod(typeof(Transform)) : declared;
                    string described = Describe(pair.Key, declared);
                    Exception raised = null;
                    try
                    {
                        method.Invoke(pair.Value, Arguments(method));
                    }
                    catch (TargetInvocationException e)
                    {
                        raised = e.InnerException;
                    }
                    called++;
                    if (ResolvesNothing(pair.Key, declared))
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
            Assert.IsTrue(called > 150, "every member was called (" + called + ")");
        }
    }
}
