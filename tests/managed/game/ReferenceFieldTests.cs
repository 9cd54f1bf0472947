using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameReferenceFieldTests
{
    // content/game/checks/References.json: a ReferenceProbe whose fields name
    // objects of its level by path, components by class, a prefab and a
    // scriptable-object asset of sharedassets0.assets, and arrays of these;
    // loaded, each field holds its target.
    public class ReferenceFieldTests
    {
        static GameObject Named(string name)
        {
            GameObject match = null;
            foreach (Object found in Object.FindObjectsOfType(typeof(GameObject)))
            {
                if (found.name == name)
                {
                    Assert.IsTrue(match == null, "one object named " + name);
                    match = (GameObject)found;
                }
            }
            Assert.IsTrue(match != null, "an object named " + name);
            return match;
        }

        [Test]
        public static void ObjectsAndComponentsOfTheLevelResolveToThoseObjects()
        {
            ReferenceProbe probe = Named("Probe").GetComponent<ReferenceProbe>();
            ReferenceProbe partner = Named("Partner").GetComponent<ReferenceProbe>();
            GameObject target = Named("Target");
            Assert.IsTrue(probe.target == target, "a game object");
            Assert.IsTrue(probe.targetTransform == target.transform, "its transform");
            Assert.IsTrue(probe.viewer == Named("CheckCamera").GetComponent<Camera>(), "a component by class");
            Assert.IsTrue(probe.targetRenderer == target.GetComponent<Renderer>(), "a component by its base class");
            Assert.IsTrue(probe.partner == partner, "a script component by class");
            Assert.IsTrue(partner.partner == probe, "and back");
            Assert.IsTrue(partner.target == null, "a field the source leaves out is null");
        }

        [Test]
        public static void ArraysHoldTheirTargetsInOrder()
        {
            ReferenceProbe probe = Named("Probe").GetComponent<ReferenceProbe>();
            Assert.AreEqual(3, probe.targets.Length);
            Assert.IsTrue(probe.targets[0] == Named("Target"), "element 0");
            Assert.IsTrue(probe.targets[1] == Named("Partner"), "element 1");
            Assert.IsTrue(probe.targets[2] == probe.gameObject, "element 2");
            Assert.AreEqual(2, probe.partners.Length);
            Assert.IsTrue(probe.partners[0] == Named("Partner").GetComponent<ReferenceProbe>(), "a script element");
            Assert.IsTrue(probe.partners[1] == probe, "the probe itself");
        }

        [Test]
        public static void AssetsOfTheSharedAssetsFileResolveToThoseAssets()
        {
            ReferenceProbe probe = Named("Probe").GetComponent<ReferenceProbe>();
            Assert.IsTrue(probe.critterPrefab != null, "the prefab");
            Assert.AreEqual("Critter", probe.critterPrefab.name);
            Assert.IsTrue(probe.critterPrefab.GetComponent<Renderer>() != null, "the prefab's quad");
            Assert.IsTrue(probe.settings != null, "the scriptable-object asset");
            Assert.AreEqual("probeSettings", probe.settings.name);
            Assert.AreEqual(3, probe.settings.level);
            Assert.IsTrue(probe.settings.prefab == probe.critterPrefab, "the asset's own reference, to the same prefab");
        }
    }
}
