using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    public class GUIFrameTests
    {
        [Test]
        public static void OnGUIRunsEachFrame()
        {
            GameObject holder = new GameObject("Probe", typeof(GUIProbe));
            GUIProbe probe = holder.GetComponent<GUIProbe>();
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual("Layout Repaint Layout Repaint", string.Join(" ", probe.seen.ConvertAll(t => t.ToString()).ToArray()));
            Object.DestroyImmediate(holder);
        }
    }
}
