using OrrexEngine;
using OrrexTesting;

namespace GameLayoutTests
{
    // The device profile's layout over the game bundle's Title level, for
    // each screen kind (set on the scene's profile).
    public class LayoutTests
    {
        static readonly string[] Moved = {
            GameNames.Objects.LayoutBackA, GameNames.Objects.LayoutBackB, GameNames.Objects.LayoutRaiseA,
            GameNames.Objects.LayoutRaiseB, GameNames.Objects.LayoutRaiseC, GameNames.Objects.LayoutRaiseD,
            GameNames.Objects.LayoutRaiseE, GameNames.Objects.LayoutRaiseF, GameNames.Objects.LayoutTuneA,
            GameNames.Objects.LayoutTuneB, GameNames.Objects.LayoutTuneC, GameNames.Objects.LayoutTuneD,
            GameNames.Objects.LayoutTuneE, GameNames.Objects.LayoutDropA, GameNames.Objects.LayoutDropB,
        };

        static DeviceProfile Profile()
        {
            return GameObject.Find(GameNames.Objects.DeviceProfile).GetComponent<DeviceProfile>();
        }

        static Vector3[] Positions()
        {
            Vector3[] positions = new Vector3[Moved.Length];
            for (int i = 0; i < Moved.Length; ++i)
                positions[i] = GameObject.Find(Moved[i]).transform.localPosition;
            return positions;
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).magnitude < 1e-4f, what + ": expected " + expected + " but was " + actual);
        }

        static void LoadTitle()
        {
            AsyncOperation load = Application.LoadLevelAsync(GameNames.Levels.Title);
            for (int frame = 0; frame < 100 && !load.isDone; ++frame)
                NativeFixtures.PlayFrames(1);
            NativeFixtures.PlayFrames(1);
        }

        // The intro loads the title by itself (unless stopped), and the title
        // then loads Play; roots made before that load would go with it.
        static TitleScreen WaitForPlay()
        {
            float until = Time.time + 20f;
            TitleScreen title = null;
            while (Time.time < until)
            {
                GameObject found = GameObject.Find(GameNames.Objects.TitleScreen);
                title = found != null ? found.GetComponent<TitleScreen>() : null;
                if (title != null && title.gameReady)
                    return title;
                NativeFixtures.PlayFrames(1);
            }
            Assert.IsTrue(false, "the title never had Play loaded");
            return null;
        }

        static void Layout(int kind)
        {
            DeviceProfile profile = Profile();
            int kept = profile.screenKind;
            profile.screenKind = kind;
            profile.StartLayout();
            NativeFixtures.PlayFrames(50);
            profile.screenKind = kept;
        }

        // Started in Start, the routine looks for the title every 1.5 s: the
        // title arriving at about 2 s is laid out at the second look, 3 s.
        // The intro's own load (at about 1 s) is stopped so the title comes
        // when the test loads it.
        [Test]
        public static void BeforeTheTitleExistsTheLayoutLooksForItEveryOneAndAHalfSeconds()
        {
            Assert.IsTrue(GameObject.Find(GameNames.Objects.TitleScreen) == null, "the title not loaded yet");
            // One frame so the intro has started what it would stop.
            NativeFixtures.PlayFrames(1);
            GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>().StopAllCoroutines();
            DeviceProfile profile = Profile();
            int kept = profile.screenKind;
            profile.screenKind = 2;
            profile.StartLayout();
            float started = Time.time;
            while (Time.time < started + 1.6f)
                NativeFixtures.PlayFrames(1);
            LoadTitle();
            Transform drop = GameObject.Find(GameNames.Objects.LayoutDropA).transform;
            float before = drop.localPosition.y;
            Assert.IsTrue(Time.time < started + 2.9f, "loaded before the second look: " + (Time.time - started));
            while (Time.time < started + 2.95f)
                NativeFixtures.PlayFrames(1);
            Assert.AreEqual(before, drop.localPosition.y, "not laid out between the looks");
            while (Time.time < started + 3.1f)
                NativeFixtures.PlayFrames(1);
            profile.screenKind = kept;
            Assert.AreEqual(-0.47f, drop.localPosition.y, "laid out at the second look");
        }

        [Test]
        public static void EachScreenKindMovesItsObjects()
        {
            // Made after Play's load, so no level load takes them away.
            TitleScreen title = WaitForPlay();
            GameObject itemA = new GameObject("FirstRunItemA");
            GameObject itemB = new GameObject("FirstRunItemB");
            GameObject firstRun = new GameObject("FirstRunObject");
            itemB.transform.localPosition = new Vector3(1f, 2f, 3f);
            title.firstRunItems = new[] { itemA, itemB };
            title.firstRunObject = firstRun;
            // The title's logo stands in for the first button's sprite.
            GameObject logo = title.transform.Find("Logo").gameObject;
            title.firstButton = logo;
            OrrexSpriteKit.KitSprite logoSprite = logo.GetComponent<OrrexSpriteKit.KitSprite>();
            try
            {
                Vector3[] before = Positions();
                Layout(1);
                Vector3[] after = Positions();
                Vector3[] offsets = {
                    new Vector3(0f, 0f, -0.1f), new Vector3(0f, 0f, -0.1f),
                    new Vector3(0f, 100f, 0f), new Vector3(0f, 100f, 0f), new Vector3(0f, 100f, 0f),
                    new Vector3(0f, 100f, 0f), new Vector3(0f, 100f, 0f), new Vector3(0f, 100f, 0f),
                    new Vector3(0f, -0.08f, -0.03f), new Vector3(0f, -0.15f, 0f), new Vector3(0f, 0.091f, 0f),
                    new Vector3(-0.03f, 0f, 0f), new Vector3(0.03f, 0f, 0f), Vector3.zero, Vector3.zero,
                };
                for (int i = 0; i < Moved.Length; ++i)
                    Near(before[i] + offsets[i], after[i], "kind 1: " + Moved[i]);
                Near(new Vector3(0f, 0.095f, 0f), itemA.transform.localPosition, "kind 1: a first-run item");
                Near(new Vector3(1f, 2.095f, 3f), itemB.transform.localPosition, "kind 1: the other");
                Vector3 panel = title.titlePanel.transform.localPosition;
                Assert.AreEqual(new Vector3(327.35211f, 347.0f, 0.1582222f).ToString("F7"), panel.ToString("F7"), "kind 1: the panel");

                GameObject.Find(GameNames.Objects.LayoutDropA).transform.localPosition = new Vector3(4f, 5f, 6f);
                Layout(2);
                Near(new Vector3(4f, -0.47f, 6f), GameObject.Find(GameNames.Objects.LayoutDropA).transform.localPosition,
                     "kind 2: dropped, x and z kept");

                GameObject.Find(GameNames.Objects.LayoutDropB).transform.localPosition = new Vector3(7f, 8f, 9f);
                Layout(0);
                Near(new Vector3(4f, -0.45f, 6f), GameObject.Find(GameNames.Objects.LayoutDropA).transform.localPosition,
                     "kind 0: the first dropped");
                Near(new Vector3(7f, -0.4f, 9f), GameObject.Find(GameNames.Objects.LayoutDropB).transform.localPosition,
                     "kind 0: the second dropped");
                Near(new Vector3(0.1f, 0.1f, 0.1f), firstRun.transform.localScale, "kind 0: the first-run object");
                Near(new Vector3(0.38f, 0.38f, 0.38f), logoSprite.scale, "kind 0: the first button's sprite");
            }
            finally
            {
                title.firstRunItems = null;
                title.firstRunObject = null;
                title.firstButton = null;
                logoSprite.scale = Vector3.one;
                Object.DestroyImmediate(itemA);
                Object.DestroyImmediate(itemB);
                Object.DestroyImmediate(firstRun);
            }
        }
    }
}
