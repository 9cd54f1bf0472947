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
            Settings made = new Settings();
            Assert.IsTrue(made != null, "new gets its native object");
            Assert.IsTrue(made.GetInstanceID() != 0, "with an instance ID");
            Assert.IsTrue(Object.FindObjectOfType(typeof(Settings)) != null, "found by type");

            Settings created = ScriptableObject.CreateInstance<Settings>();
            Assert.IsTrue(created != null && created != made, "a second object");
            Assert.AreEqual(1, created.enables);
            Assert.IsTrue(ScriptableObject.CreateInstance("Settings") is Settings, "by class name");
            Assert.IsTrue(ScriptableObject.CreateInstance("Nope") == null, "an unknown class");

            created.SetDirty();
            Object.DestroyImmediate(created);
            Assert.AreEqual("", Assert.Throws<System.NullReferenceException>(() => created.SetDirty()).Message);
            Object.DestroyImmediate(made);
        }
    }
}
