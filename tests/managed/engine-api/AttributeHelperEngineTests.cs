using System;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class AttributeHelperEngineTests
    {
        private class Plain : MonoBehaviour { }

        [RequireComponent(typeof(Camera))]
        private class OneType : MonoBehaviour { }

        [RequireComponent(typeof(Camera), typeof(Light))]
        [RequireComponent(typeof(Rigidbody))]
        private class TwoAttributes : MonoBehaviour { }

        [RequireComponent(typeof(Light))]
        private class Deeper : OneType { }

        private class DeeperWithout : OneType { }

        [ExecuteInEditMode]
        private class EditorScript : MonoBehaviour { }

        private class BelowEditorScript : EditorScript { }

        private static object Call(string method, Type type)
        {
            Type helper = typeof(OrrexEngine.Object).Assembly.GetType("OrrexEngine.AttributeHelperEngine");
            return helper.GetMethod(method, BindingFlags.Public | BindingFlags.Static).Invoke(null, new object[] { type });
        }

        private static string Show(Type[] types)
        {
            if (types == null)
                return "null";
            string[] names = new string[types.Length];
            for (int i = 0; i < types.Length; i++)
                names[i] = types[i] == null ? "-" : types[i].Name;
            return String.Join(" ", names);
        }

        [Test]
        public static void RequiredComponentsKeepNullsOnlyRightBelowMonoBehaviour()
        {
            object[][] cases = {
                new object[] { typeof(Plain), "null" },
                new object[] { typeof(OneType), "Camera - -" },
                new object[] { typeof(TwoAttributes), "Camera Light Rigidbody" },
                new object[] { typeof(Deeper), "Light Camera" },
                // The walk reaches the single attribute right below MonoBehaviour first.
                new object[] { typeof(DeeperWithout), "Camera - -" },
                new object[] { typeof(MonoBehaviour), "null" },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(((Type)c[0]).Name + ": " + c[1], ((Type)c[0]).Name + ": " + Show((Type[])Call("GetRequiredComponents", (Type)c[0])));
        }

        [Test]
        public static void AnEditorScriptIsMarkedOnItselfOrABaseBelowMonoBehaviour()
        {
            Assert.IsTrue((bool)Call("CheckIsEditorScript", typeof(EditorScript)), "marked");
            Assert.IsTrue((bool)Call("CheckIsEditorScript", typeof(BelowEditorScript)), "a marked base");
            Assert.IsFalse((bool)Call("CheckIsEditorScript", typeof(Plain)), "unmarked");
        }
    }
}
