using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineAnimationTests
{
    // Every instance member of Animation and AnimationClip on a wrapper whose
    // object is gone, and of AnimationState on one whose state is gone,
    // raises NullReferenceException with an empty message; none crashes.
    public class DestroyedAnimationWrapperTests
    {
        // Members that reach no native object.
        private static readonly string[] resolveNothing = { "Animation.GetEnumerator" };

        private static object[] Arguments(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsByRef)
                    type = type.GetElementType();
                if (type.IsValueType)
                    arguments[i] = Activator.CreateInstance(type);
                else if (type == typeof(string))
                    arguments[i] = "s";
                else if (type == typeof(Type))
                    arguments[i] = typeof(Transform);
            }
            return arguments;
        }

        private static void CallEvery(Type type, object target, List<string> wrong, ref int called)
        {
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.Name == "Finalize")
                    continue;
                string described = type.Name + "." + method.Name;
                Exception raised = null;
                object result = null;
                try
                {
                    result = method.Invoke(target, Arguments(method));
                }
                catch (TargetInvocationException e)
                {
                    raised = e.InnerException;
                }
                called++;
                if (Array.IndexOf(resolveNothing, described) >= 0)
                {
                    if (raised != null)
                        wrong.Add(described + " raised " + raised.GetType().Name + ": " + raised.Message);
                }
                else if (!(raised is NullReferenceException) || raised.Message != "")
                {
                    wrong.Add(described + (raised == null ? " raised nothing (" + result + ")" : " raised " + raised.GetType().Name + ": " + raised.Message));
                }
            }
        }

        [Test]
        public static void EveryInstanceMemberOfAGoneAnimationClipOrStateRaises()
        {
            Animation animation = AnimationScene.WithClip("Gone", 1);
            AnimationState state = animation["s"];
            AnimationClip clip = AnimationScene.MovingClip(1, 0, 1);
            Object.DestroyImmediate(animation.gameObject);
            Object.DestroyImmediate(clip);

            List<string> wrong = new List<string>();
            int called = 0;
            CallEvery(typeof(Animation), animation, wrong, ref called);
            CallEvery(typeof(AnimationClip), clip, wrong, ref called);
            CallEvery(typeof(AnimationState), state, wrong, ref called);
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called > 90, "every member was called (" + called + ")");
        }
    }
}
