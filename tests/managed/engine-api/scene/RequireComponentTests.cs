using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineSceneTests
{
    [RequireComponent(typeof(Marker))]
    public class NeedsMarker : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Light))]
    public class NeedsMarkerAndLight : NeedsMarker
    {
    }

    public class RequireComponentTests
    {
        [Test]
        public static void AddingAScriptAddsTheComponentsItsClassesRequire()
        {
            GameObject holder = new GameObject("Needs", typeof(NeedsMarker));
            Assert.IsTrue(holder.GetComponent<Marker>() != null, "the required script");
            holder.AddComponent<NeedsMarkerAndLight>();
            Assert.IsTrue(holder.GetComponent<Light>() != null, "the engine component of the derived class");
            Assert.AreEqual(1, holder.GetComponents<Marker>().Length);
            Object.DestroyImmediate(holder);
        }
    }
}
