using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGUITests
{
    // Skins: style look-up by name, the error style, the built-in skin.
    public class GUISkinTests
    {
        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        static GUISkin MakeSkin(params GUIStyle[] custom)
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.name = "Test skin";
            skin.customStyles = custom;
            Internals.CallOn(skin, "BuildStyleCache");
            return skin;
        }

        [Test]
        public static void LookUpsIgnoreCaseAndTheLastCustomStyleWins()
        {
            GUIStyle title = Named("TITLE"), first = Named("Twin"), second = Named("twin"), button = Named("Button");
            GUISkin skin = MakeSkin(title, first, second, button);
            Assert.IsTrue(skin.GetStyle("Title") == title, "found whatever the case");
            Assert.IsTrue(skin.FindStyle("TWIN") == second, "the higher index");
            Assert.IsTrue(skin.FindStyle("button") == button, "a custom style hides the slot");
            Assert.IsTrue(skin.button != button, "the slot keeps its own style");
            Assert.AreEqual("button", skin.button.name);
            Assert.IsTrue(skin.FindStyle("scrollview") == skin.scrollView, "slot keys are lower case");

            GUIStyle assigned = Named("mine");
            skin.label = assigned;
            Assert.AreEqual("label", assigned.name);
            Assert.IsTrue(skin.FindStyle("label") == assigned, "the new slot style is found");
            Object.DestroyImmediate(skin);
        }

        [Test]
        public static void AMissingStyleGivesTheErrorStyleAndAWarningEachTime()
        {
            GUISkin skin = MakeSkin();
            GUIStyle a = null, b = null;
            string[] log = GUIRun.Log(() => {
                a = skin.GetStyle("nope");
                b = skin.GetStyle("nope");
            });
            Assert.IsTrue(a != null && a == b, "the same error style");
            Assert.AreEqual(Color.red, a.normal.textColor);
            Assert.IsTrue(a.stretchHeight, "it stretches vertically");
            Assert.AreEqual(2, log.Length, string.Join("; ", log));
            Assert.IsTrue(log[0].EndsWith("|GUI style 'nope' is not in skin 'Test skin' (no event)"), log[0]);

            string[] inside = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => skin.GetStyle("nope")));
            Assert.AreEqual(1, inside.Length, string.Join("; ", inside));
            Assert.IsTrue(inside[0].EndsWith("|GUI style 'nope' is not in skin 'Test skin' (event Repaint)"), inside[0]);

            Object.DestroyImmediate(skin);
            string[] destroyed = GUIRun.Log(() => Assert.IsTrue(skin.FindStyle("button") == null, "nothing from a destroyed skin"));
            Assert.AreEqual(1, destroyed.Length, string.Join("; ", destroyed));
            Assert.IsTrue(destroyed[0].EndsWith("|The GUI skin has been destroyed; its styles cannot be looked up."), destroyed[0]);
        }

        [Test]
        public static void ASkinDestroyedWhileCurrentGivesWayToTheDefault()
        {
            GUISkin skin = MakeSkin();
            GUIRun.In(EventType.Layout, e => {
                GUI.skin = skin;
                Assert.IsTrue(GUI.skin == skin, "current");
                Object.DestroyImmediate(skin);
            });
            string[] log = GUIRun.Log(() => GUIRun.In(EventType.Repaint, e => {
                Assert.IsTrue(GUI.skin != null && GUI.skin == (GUISkin)Internals.Call(typeof(GUIUtility), "GetDefaultSkin"), "the default again");
                GUI.skin.button.Draw(new Rect(0, 0, 10, 10), GUIControlContent.none, 1);
            }));
            Assert.AreEqual(0, log.Length, string.Join("; ", log));
        }

        [Test]
        public static void CursorFlashSpeedFallsBackToThePlatforms()
        {
            GUISettings settings = new GUISettings();
            Assert.AreEqual(2f, settings.cursorFlashSpeed);
            settings.cursorFlashSpeed = 0;
            Assert.AreEqual(0f, settings.cursorFlashSpeed);
            settings.cursorFlashSpeed = -0.5f;
            Assert.AreEqual(2f, settings.cursorFlashSpeed);
        }

        [Test]
        public static void TheBuiltInSkinIsTheGameSkin()
        {
            GUIRun.In(EventType.Layout, e => {
                GUISkin skin = GUI.skin;
                Assert.AreEqual("GameSkin", skin.name);
                Texture2D button = (Texture2D)Resources.GetBuiltinResource(typeof(Texture2D), "GameSkin/button.png");
                Assert.IsTrue(button != null, "the built-in texture");
                Assert.IsTrue(skin.button.normal.background == button, "the button's background");
                Assert.AreEqual(button.GetInstanceID(), GUIFixtures.NativeStyleBackground(skin.button, 0));
                Assert.AreEqual(12, button.width);
                Assert.AreEqual("text 0.9,0.9,0.9,1 border 4,4,4,4 padding 6,6,3,3 margin 4,4,4,4 overflow 0,0,0,0 alignment 4 " +
                                "wordWrap 0 clipping 0 image 0 contentOffset 0,0 fixed 0,0 font 0",
                                GUIFixtures.NativeStyleSettings(skin.button));
                Assert.AreEqual(new Vector2(0, -18), skin.window.contentOffset);
                Assert.IsTrue(skin.label.wordWrap && skin.label.normal.background == null, "the label");
                Assert.AreEqual(0, skin.customStyles.Length);
                Assert.AreEqual(2f, skin.settings.cursorFlashSpeed);
            });
        }
    }
}
