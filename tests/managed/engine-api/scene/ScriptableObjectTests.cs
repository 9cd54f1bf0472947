using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    public class Settings : ScriptableObject
    {
        public int enables;

        public void OnEnable()
        {
            enables++;
        }
    }

    public class Unregistered : ScriptableObject
    {
    }

    public class ScriptableObjectTests
    {
        [Test]
        public static void NewAndCreateInstanceBothGiveANativeTwin()
        {
            Assert.IsTrue(new Unregistered() == null, "no script: no native object");
            Assert.IsTrue(ScriptableObject.CreateInstance<Unregistered>() == null, "no script: nothing created");
            NativeFixtures.RegisterScript(typeof(Settings));
            NativeFixtures.BeginLogCapture();
            Settings made = new Settings();
            string[] warned = NativeFixtures.EndLogCapture();
            Assert.AreEqual(1, warned.Length);
            Assert.AreEqual("200|0|OrrexEngineSceneTests.Settings must be instantiated using the ScriptableObject.CreateInstance " +
                            "method instead of new Settings.", warned[0]);
            Assert.IsTrue(made != null, "new gets its native object");
            Assert.IsTrue(made.GetInstanceID() != 0, "with an instance ID");
            Assert.IsTrue(Object.FindObjectOfType(typeof(Settings)) != null, "found by type");

            Settings created = ScriptableObject.CreateInstance<Settings>();
            Assert.IsTrue(created != null && created != made, "a second object");
            Assert.AreEqual(1, created.enables);
            Assert.IsTrue(ScriptableObject.CreateInstance("Settings") is Settings, "by class name");
            NativeFixtures.BeginLogCapture();
            Assert.IsTrue(ScriptableObject.CreateInstance("Nope") == null, "an unknown class");
            Assert.AreEqual("1|0|Instance of Nope couldn't be created because there is no script with that name.",
                            string.Join("\n", NativeFixtures.EndLogCapture()));

            created.SetDirty();
            Object.DestroyImmediate(created);
            Assert.AreEqual("", Assert.Throws<System.NullReferenceException>(() => created.SetDirty()).Message);
            Object.DestroyImmediate(made);
        }
    }
}
