using System;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameSmallBehaviourTests
{
    // The small behaviours over the SmallChecks scene (a collector every 30
    // frames, a scene link with no play manager yet, a roller on a device
    // tilted two g) and objects the cases make.
    public class SmallBehaviourTests
    {
        static T Find<T>(string name) where T : Component
        {
            return GameObject.Find(name).GetComponent<T>();
        }

        static void Seconds(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                NativeFixtures.PlayFrames(1);
        }

        static void Near(float expected, float actual, float within, string what)
        {
            Assert.IsTrue(Math.Abs(expected - actual) <= within, what + ": " + expected + " expected, got " + actual);
        }

        // A major collection is counted in the frame whose number the
        // interval divides, and in no other.
        [Test]
        public static void TheCollectorCollectsOnEveryThirtiethFrameAndAnIntervalBelowOneOnlyLogs()
        {
            int generation = GC.MaxGeneration;
            var collected = new System.Collections.Generic.List<int>();
            NativeFixtures.PlayFrames(1);
            int first = Time.frameCount;
            while (Time.frameCount < first + 95)
            {
                int before = GC.CollectionCount(generation);
                NativeFixtures.PlayFrames(1);
                if (GC.CollectionCount(generation) > before)
                    collected.Add(Time.frameCount);
            }
            Assert.IsTrue(collected.Count >= 3, "three collections in 95 frames, got " + collected.Count);
            foreach (int frame in collected)
                Assert.AreEqual(0, frame % 30, "a collection at frame " + frame);

            PeriodicCollector idle = new GameObject("IdleCollector").AddComponent<PeriodicCollector>();
            idle.interval = 0;
            Find<PeriodicCollector>("Collector").enabled = false;
            int count = GC.CollectionCount(generation);
            string[] log = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(70));
            int lines = 0;
            foreach (string entry in log)
            {
                if (entry.Contains("PeriodicCollector: the interval 0 is not positive"))
                    ++lines;
            }
            Assert.AreEqual(1, lines, "one line for the interval 0");
            Assert.AreEqual(count, GC.CollectionCount(generation), "nothing collected");
            Find<PeriodicCollector>("Collector").enabled = true;
            UnityDestroy(idle.gameObject);
        }

        static void UnityDestroy(GameObject made)
        {
            OrrexEngine.Object.Destroy(made);
        }

        // A link started by the test looks one second after its start and
        // then each second: a manager made at 2.5 s is found at 3 s and asked
        // for one corner. The scene's own link is stopped so only this one looks.
        [Test]
        public static void TheSceneLinkRetriesEachSecondThenAsksForOneCorner()
        {
            Find<SceneLink>("Link").StopAllCoroutines();
            GameObject linkObject = new GameObject("TestLink");
            linkObject.SetActiveRecursively(false);
            SceneLink link = linkObject.AddComponent<SceneLink>();
            link.enabledAtStart = true;
            linkObject.SetActiveRecursively(true);
            NativeFixtures.PlayFrames(1);
            float start = Time.time;
            while (Time.time < start + 2.5f)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(link.sceneObject == null && link.controller == null, "nothing found yet");
            GameObject made = new GameObject(GameNames.Objects.PlayManager);
            // Its own set-up needs the play scene; the link only reads and sets a field.
            made.SetActiveRecursively(false);
            PlayManager manager = made.AddComponent<PlayManager>();
            manager.enabled = false;
            made.SetActiveRecursively(true);
            Assert.AreEqual(2, manager.cornersNeeded, "two corners by default");
            while (Time.time < start + 2.9f)
                NativeFixtures.PlayFrames(1);
            Assert.AreEqual(2, manager.cornersNeeded, "not before the next look");
            while (Time.time < start + 3.1f)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(link.controller == manager && link.sceneObject == made, "found at the look at 3 s");
            Assert.AreEqual(1, manager.cornersNeeded, "one corner ends a game");
            UnityDestroy(made);
            UnityDestroy(linkObject);
        }

        [Test]
        public static void TheRollerCutsATwoGTiltToUnitLengthAndReadsTheAxesWhenAsked()
        {
            NativeFixtures.PlayFrames(2);
            TiltRoller roller = Find<TiltRoller>("Roller");
            Assert.AreEqual(new Vector3(1f, 0f, 0f), roller.dir, "two g cut to one");
            Assert.IsTrue(roller.rigidbody.velocity.x > 0f, "pushed to the right: " + roller.rigidbody.velocity);
            roller.useAxes = true;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(Vector3.zero, roller.dir, "no axis pressed");
            roller.useAxes = false;
        }

        // fadeDistance 1: half a unit deeper is half the range less alpha,
        // a unit or more the whole range.
        [Test]
        public static void TheDepthFadeTakesAlphaByTheDepthGoneUpToTheFadeDistance()
        {
            DepthFade fade = Find<DepthFade>("Fader");
            Seconds(1.6f);
            Vector3 settled = fade.transform.position;
            Near(1f, fade.startAlpha, 1e-4f, "the sprite's alpha at start");
            Near(0.8f, fade.fadeRange, 1e-4f, "the range down to minAlpha");
            var cases = new[] { new { deeper = 0.5f, alpha = 0.6f }, new { deeper = -0.5f, alpha = 0.6f },
                                new { deeper = 1f, alpha = 0.2f }, new { deeper = 3f, alpha = 0.2f },
                                new { deeper = 0f, alpha = 1f } };
            foreach (var c in cases)
            {
                fade.transform.position = settled + new Vector3(0f, 0f, c.deeper);
                NativeFixtures.PlayFrames(1);
                Near(c.alpha, fade.sprite.color.a, 1e-4f, c.deeper + " deeper");
            }
        }

        [Test]
        public static void TheLayerSetterPutsTheObjectAndWithRecursiveItsDescendantsOnTheNamedLayer()
        {
            LayerSetter setter = Find<LayerSetter>("Layered");
            GameObject deep = GameObject.Find("Layered/Middle/Deep");
            Seconds(1.2f);
            int overlay = LayerMask.NameToLayer(GameNames.Layers.Overlay);
            Assert.IsTrue(overlay > 0, "the layer has a number");
            Assert.AreEqual(overlay, setter.gameObject.layer);
            Assert.AreEqual(overlay, GameObject.Find("Layered/Middle").layer);
            Assert.AreEqual(overlay, deep.layer, "the grandchild too");

            setter.recursive = false;
            setter.layerName = "Default";
            setter.Apply(setter.gameObject);
            Assert.AreEqual(0, setter.gameObject.layer);
            Assert.AreEqual(overlay, deep.layer, "without recursive the descendants stay");
        }

        // Draws by seed: from 0.5 to 0.75 every hundredth from 0.50 to 0.74;
        // 0.52 as the upper bound is 51, so 0.50 only.
        [Test]
        public static void TheScrollerDrawsItsSpeedInHundredthsBelowTheCutUpperBound()
        {
            Scroller scroller = new GameObject("Scrolled").AddComponent<Scroller>();
            scroller.speedMin = 0.5f;
            scroller.speedMax = 0.75f;
            var seen = new System.Collections.Generic.HashSet<int>();
            for (int seed = 1; seed <= 2000; ++seed)
            {
                OrrexEngine.Random.seed = seed;
                float speed = scroller.DrawSpeed();
                int hundredths = (int)Math.Round(speed * 100f);
                Near(hundredths / 100f, speed, 1e-6f, "a speed in hundredths");
                seen.Add(hundredths);
            }
            Assert.AreEqual(25, seen.Count, "every hundredth drawn");
            for (int h = 50; h <= 74; ++h)
                Assert.IsTrue(seen.Contains(h), "0." + h + " drawn");

            scroller.speedMax = 0.52f;
            for (int seed = 1; seed <= 200; ++seed)
            {
                OrrexEngine.Random.seed = seed;
                Near(0.5f, scroller.DrawSpeed(), 1e-6f, "0.52's bound is 51");
            }
            scroller.speedMin = scroller.speedMax = 0.6f;
            Near(0.6f, scroller.DrawSpeed(), 0f, "equal bounds");
            UnityDestroy(scroller.gameObject);
        }

        // Started with its bounds, it runs from where it is to endX, then
        // again from startX.
        [Test]
        public static void TheScrollerRunsToItsEndAndStartsAgainFromItsStart()
        {
            GameObject made = new GameObject("Scrolling");
            made.transform.localPosition = new Vector3(0f, 5f, 2f);
            Scroller scroller = made.AddComponent<Scroller>();
            scroller.startX = -10f;
            scroller.endX = 10f;
            scroller.speedMin = scroller.speedMax = 20f;
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(scroller.running, "running");
            Seconds(0.4f);
            Assert.IsTrue(made.transform.localPosition.x > 5f && made.transform.localPosition.x < 10f,
                          "on its way: " + made.transform.localPosition);
            Seconds(0.2f);
            Assert.IsTrue(made.transform.localPosition.x < 0f, "from the start again: " + made.transform.localPosition);
            Near(5f, made.transform.localPosition.y, 0f, "y kept");
            scroller.Stop();
            UnityDestroy(made);
        }

        static Material Plain()
        {
            return new Material("Shader \"Tests/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
        }

        [Test]
        public static void TheRenderQueueSetterLeavesTheMaterialsBeyondItsValues()
        {
            GameObject made = new GameObject("Queued");
            made.SetActiveRecursively(false);
            Renderer renderer = (Renderer)made.AddComponent("MeshRenderer");
            renderer.sharedMaterials = new Material[] { Plain(), Plain() };
            int kept = renderer.sharedMaterials[1].renderQueue;
            RenderQueueSetter setter = made.AddComponent<RenderQueueSetter>();
            setter.queues = new int[] { 3100 };
            made.SetActiveRecursively(true);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(3100, renderer.sharedMaterials[0].renderQueue);
            Assert.AreEqual(kept, renderer.sharedMaterials[1].renderQueue, "the second slot as it was");
            Assert.IsTrue(kept != 3100, "the shader's own queue differs");
            UnityDestroy(made);
        }

        static VisibilityGroup Group(bool rendererMode)
        {
            GameObject root = GameObject.Find("Group");
            VisibilityGroup group = root.GetComponent<VisibilityGroup>();
            if (group == null)
                group = root.AddComponent<VisibilityGroup>();
            group.members = new GameObject[] { GameObject.Find("Group/Caption"), null };
            group.panel = GameObject.Find("Group/Panel");
            group.rendererHolder = GameObject.Find("Group/Holder");
            group.rendererMode = rendererMode;
            return group;
        }

        [Test]
        public static void AVisibilityGroupSwitchesItsPanelOrItsRendererAndLeavesTheLabelsDim()
        {
            VisibilityGroup group = Group(false);
            TextLabel caption = group.members[0].GetComponent<TextLabel>();
            Color white = caption.color;
            group.HideGroup();
            Assert.IsFalse(group.panel.active, "panel mode: the panel off");
            Assert.IsTrue(group.rendererHolder.renderer.enabled, "its renderer untouched");
            Assert.AreEqual(white, caption.color, "no dimming in panel mode");
            group.ShowGroup();
            Assert.IsTrue(group.panel.active, "the panel on again");

            // A null member is skipped when the labels are dimmed.
            group = Group(true);
            group.HideGroup();
            Assert.IsTrue(group.panel.active, "renderer mode leaves the panel");
            Assert.IsFalse(group.rendererHolder.renderer.enabled, "the renderer off");
            Assert.AreEqual(group.dimColour, caption.color, "the label dimmed");
            group.ShowGroup();
            Assert.IsTrue(group.rendererHolder.renderer.enabled, "the renderer on again");
            Assert.AreEqual(group.dimColour, caption.color, "the label still dim");
            Assert.IsTrue(caption.renderer.enabled, "members' renderers untouched without hideMembers");

            group.members = new GameObject[] { group.members[0] };
            group.hideMembers = true;
            group.HideGroup();
            Assert.IsFalse(caption.renderer.enabled, "hideMembers: the member's renderer off");
            group.ShowGroup();
            Assert.IsTrue(caption.renderer.enabled, "and on");
            group.hideMembers = false;
        }

        [Test]
        public static void TheLanguageVariantSwitchShowsTheDefaultObjectOrTheOtherRenderer()
        {
            GameObject root = GameObject.Find("Variant");
            LanguageVariantSwitch variant = root.GetComponent<LanguageVariantSwitch>();
            if (variant == null)
                variant = root.AddComponent<LanguageVariantSwitch>();
            variant.defaultLanguageObject = GameObject.Find("Variant/Default");
            GameObject defaultChild = GameObject.Find("Variant/Default/Inner");
            variant.otherLanguageObject = GameObject.Find("Variant/Other");
            GameEvents hub = root.GetComponent<GameEvents>();
            if (hub == null)
                hub = root.AddComponent<GameEvents>();

            hub.RaiseLanguageChosen("DE");
            Assert.IsFalse(variant.defaultLanguageObject.active || defaultChild.active, "another language: the default object off");
            Assert.IsTrue(variant.otherLanguageObject.renderer.enabled, "the other renderer shown");
            hub.RaiseLanguageChosen(LocalizationSettings.DefaultCode);
            Assert.IsTrue(variant.defaultLanguageObject.active && defaultChild.active, "the default object on, with its child");
            Assert.IsFalse(variant.otherLanguageObject.renderer.enabled, "the other renderer hidden");

            variant.enabled = false;
            hub.RaiseLanguageChosen("FR");
            Assert.IsTrue(variant.defaultLanguageObject.active, "disabled, it hears nothing");
            variant.enabled = true;
        }
    }
}
