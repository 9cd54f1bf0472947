using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineLightingTests
{
    // Every instance member of the light and the small rendering components
    // called on a wrapper whose object is gone raises NullReferenceException
    // with an empty message, except the legacy light properties, which hold
    // nothing; the static members of the settings classes raise nothing.
    public class DestroyedRenderingComponentTests
    {
        static readonly string[] holdNothing = {
            "get_legacyFloat1", "set_legacyFloat1", "get_legacyFloat2", "set_legacyFloat2", "get_legacyFlag", "set_legacyFlag",
        };

        static Dictionary<Type, object> liveArguments;

        static object Argument(Type type)
        {
            if (type.IsByRef)
                type = type.GetElementType();
            object live;
            if (liveArguments.TryGetValue(type, out live))
                return live;
            return type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        static Exception Call(object target, MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
                arguments[i] = Argument(parameters[i].ParameterType);
            try
            {
                method.Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException;
            }
            return null;
        }

        [Test]
        public static void EveryMemberOfADestroyedComponentRaises()
        {
            Material material = new Material(Shader.Find("RenderChecks/Color"));
            Flare flare = LightingFixtures.NewFlare();
            Texture2D texture = new Texture2D(2, 2);
            liveArguments = new Dictionary<Type, object> {
                { typeof(Material), material }, { typeof(Flare), flare }, { typeof(Texture), texture },
            };
            Type[] classes = { typeof(Light), typeof(LineRenderer), typeof(TrailRenderer), typeof(Projector), typeof(LensFlare), typeof(Skybox) };
            Dictionary<Type, object> wrappers = new Dictionary<Type, object>();
            foreach (Type type in classes)
            {
                GameObject owner = new GameObject("Gone " + type.Name);
                wrappers[type] = owner.AddComponent(type);
                Object.DestroyImmediate(owner);
            }
            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (Type type in classes)
            {
                foreach (MethodInfo method in type.GetMethods(flags))
                {
                    Exception raised = Call(wrappers[type], method);
                    called++;
                    string described = type.Name + "." + method.Name;
                    if (Array.IndexOf(holdNothing, method.Name) >= 0)
                    {
                        if (raised != null)
                            wrong.Add(described + " raised " + raised.GetType().Name);
                    }
                    else if (!(raised is NullReferenceException) || raised.Message != "")
                        wrong.Add(described + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                }
            }
            // The static members of the line renderer's calls take the instance as their first argument.
            foreach (MethodInfo method in typeof(LineRenderer).GetMethods(BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
            {
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                arguments[0] = wrappers[typeof(LineRenderer)];
                for (int i = 1; i < parameters.Length; i++)
                    arguments[i] = Argument(parameters[i].ParameterType);
                Exception raised = null;
                try
                {
                    method.Invoke(null, arguments);
                }
                catch (TargetInvocationException e)
                {
                    raised = e.InnerException;
                }
                called++;
                if (!(raised is NullReferenceException) || raised.Message != "")
                    wrong.Add("LineRenderer." + method.Name + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name));
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called >= 82, "every member was called (" + called + ")");
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(flare);
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void TheSettingsClassesReadWithoutRaising()
        {
            List<string> wrong = new List<string>();
            int read = 0;
            foreach (Type type in new Type[] { typeof(QualitySettings), typeof(RenderSettings), typeof(Light) })
            {
                foreach (PropertyInfo property in type.GetProperties(BindingFlags.Static | BindingFlags.Public))
                {
                    try
                    {
                        object value = property.GetValue(null, null);
                        if (property.CanWrite)
                            property.SetValue(null, value, null);
                        read++;
                    }
                    catch (TargetInvocationException e)
                    {
                        wrong.Add(type.Name + "." + property.Name + " raised " + e.InnerException.GetType().Name);
                    }
                }
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.AreEqual(28, read, "every static property was read and, when it can be, written back");
            NativeFixtures.PlayFrames(1);
        }
    }
}
