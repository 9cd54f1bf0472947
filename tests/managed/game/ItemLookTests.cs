using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameItemsTests
{
    // One run per screen kind: the list entries' looks and clips, and the
    // item panel's zoom and return.
    public class ItemLookTests
    {
        struct Look
        {
            public int kind;
            public float tintScale;
            public Vector3 body;
            public string neutral, alternate;
            public Vector3 zoom;
        }

        static readonly Look[] Looks = {
            new Look { kind = 0, tintScale = 0.215f, body = new Vector3(0.1056606f, 0.14566059f, -0.01336002f),
                       neutral = GameNames.Clips.EntryNeutral0, alternate = GameNames.Clips.EntryAlternate0,
                       zoom = new Vector3(1.42856f, 1.045915f, -9.290567f) },
            new Look { kind = 2, tintScale = 0.2f, body = new Vector3(0.0913191f, 0.1380025f, -0.01336002f),
                       neutral = GameNames.Clips.EntryNeutral2, alternate = GameNames.Clips.EntryAlternate2,
                       zoom = new Vector3(1.42856f, 1.045915f, -9.290567f) },
            new Look { kind = 1, tintScale = 0.2f, body = new Vector3(0.08163594f, 0.1515146f, -0.01336002f),
                       neutral = GameNames.Clips.EntryNeutral1, alternate = GameNames.Clips.EntryAlternate1,
                       zoom = new Vector3(1.4f, 1.045915f, -9.290567f) },
        };

        static Look Expected()
        {
            int kind = ItemScene.Profile.screenKind;
            foreach (Look look in Looks)
            {
                if (look.kind == kind)
                    return look;
            }
            Assert.IsTrue(false, "a look for screen kind " + kind);
            return Looks[0];
        }

        static void Colour(Color expected, Color actual, string what)
        {
            Assert.IsTrue(Mathf.Abs(expected.r - actual.r) < 1e-3f && Mathf.Abs(expected.g - actual.g) < 1e-3f &&
                              Mathf.Abs(expected.b - actual.b) < 1e-3f && Mathf.Abs(expected.a - actual.a) < 1e-3f,
                          what + ": expected " + expected + " but was " + actual);
        }

        [Test]
        public static void EntriesTakeTheirScreenKindsLookAndClips()
        {
            NativeFixtures.PlayFrames(3);
            Look look = Expected();
            GameEvents hub = ItemScene.Named<GameEvents>(GameNames.Objects.GameEvents);
            for (int i = 0; i < 3; ++i)
            {
                ListItemToggle entry = ItemScene.Entry(i);
                KitSprite tint = entry.tintTarget.GetComponent<KitSprite>();
                Assert.AreEqual(new Vector3(look.tintScale, look.tintScale, look.tintScale), tint.scale, entry.name + ": tint scale");
                Assert.AreEqual(look.body, entry.body.transform.localPosition, entry.name + ": body position");
                Assert.AreEqual(look.neutral, entry.sprite.clip, entry.name + ": neutral clip");
            }
            hub.RaiseEvent7(true);
            Assert.AreEqual(look.alternate, ItemScene.Entry(1).sprite.clip, "Event7(true): the alternate clip");
            Assert.IsFalse(ItemScene.Entry(1).body.collider.enabled, "Event7(true): the body untouchable");
            hub.RaiseEvent7(false);
            Assert.AreEqual(look.neutral, ItemScene.Entry(1).sprite.clip, "Event7(false): the neutral clip");
            Assert.IsTrue(ItemScene.Entry(1).body.collider.enabled, "Event7(false): the body touchable");

            ListItemToggle chosen = ItemScene.Entry(0), other = ItemScene.Entry(1);
            chosen.Press();
            Colour(chosen.white, chosen.tintTarget.GetComponent<KitSprite>().color, "selected tint");
            Colour(other.whiteHalf, other.tintTarget.GetComponent<KitSprite>().color, "deselected tint");
            Assert.IsTrue(chosen.marker.renderer.enabled && !other.marker.renderer.enabled, "the marker of the selected one only");
            Assert.IsTrue(chosen.companion.members[0].active && !other.companion.members[0].active, "the companion shown with it");
            Assert.IsTrue(!chosen.hitCollider.enabled && other.hitCollider.enabled, "only the others pressable");
            Colour(chosen.labelColorA, chosen.primaryLabels[0].color, "selected primary label");
            Colour(chosen.labelColorA, chosen.secondaryLabels[0].color, "selected secondary label");
            Colour(other.labelColorB, other.primaryLabels[0].color, "deselected primary label");
            Colour(other.clear, other.secondaryLabels[0].color, "deselected secondary label");
        }

        // A compact entry keeps only its kind's style objects of each triple.
        [Test]
        public static void ACompactEntryShowsItsKindsStyleObjects()
        {
            NativeFixtures.PlayFrames(3);
            Look look = Expected();
            ListItemToggle source = ItemScene.Entry(2);
            source.compact = true;
            GameObject copy = (GameObject)Object.Instantiate(source.gameObject);
            source.compact = false;
            NativeFixtures.PlayFrames(1);
            ListItemToggle entry = copy.GetComponent<ListItemToggle>();
            int column = look.kind == 0 ? 0 : look.kind == 2 ? 1 : 2;
            for (int i = 0; i < 3; ++i)
            {
                foreach (GameObject[] triple in new[] { entry.styleRootA, entry.styleRootB, entry.styleRootC })
                    Assert.AreEqual(i == column, triple[i].active, triple[i].name + " active only for its kind");
            }
            Assert.AreEqual(entry.styleRootB[column], entry.styleRoot, "the kind's style root");
            Assert.AreEqual(entry.styleRootC[column], entry.styleBadge, "the kind's style badge");
            Assert.AreEqual(look.body, entry.body.transform.localPosition, "the body placed");

            entry.ForceSelect();
            Assert.IsTrue(entry.styleBadge.active && !entry.selectedBadge.active && entry.altMarker.renderer.enabled,
                          "selected: the style badge and the alternate marker");
            Assert.IsTrue(ItemScene.Title.fadeTitleTexts, "selected compact: the title texts fade");
            ItemScene.Entry(0).Press();
            Assert.IsTrue(!entry.styleBadge.active && entry.selectedBadge.active && !entry.altMarker.renderer.enabled &&
                              !entry.styleRoot.active,
                          "deselected: the plain badge");
            Object.Destroy(copy);
        }

        [Test]
        public static void ThePanelZoomsTheMarkerAndPutsItBackExactly()
        {
            NativeFixtures.PlayFrames(3);
            Look look = Expected();
            ItemPanel panel = ItemScene.Panel;
            Assert.AreEqual(look.zoom, panel.zoomPosition, "the zoom position");
            foreach (int i in new[] { 0, 1 })
            {
                ListItemToggle entry = ItemScene.Entry(i);
                if (i == 0)
                    entry.Press();
                Transform marker = entry.marker.transform;
                Vector3 position = marker.localPosition, scale = marker.localScale;
                entry.Open();
                Assert.IsTrue(TitleScreen.menuBusy, entry.name + ": busy while open");
                Assert.IsFalse(entry.hitCollider.enabled, entry.name + ": Event5 takes the entries' presses");
                ItemScene.PlaySeconds(0.9f);
                Assert.AreEqual(position, marker.localPosition, entry.name + ": not zoomed before 1 s");
                Assert.IsFalse(panel.useButton.collider.enabled, entry.name + ": no buttons yet");
                ItemScene.PlaySeconds(0.2f);
                Assert.AreEqual(look.zoom, marker.localPosition, entry.name + ": zoomed");
                Assert.AreEqual(scale * 0.5f, marker.localScale, entry.name + ": at half scale");
                Assert.IsTrue(entry.marker.renderer.enabled, entry.name + ": the marker shown");
                Assert.IsTrue(panel.display1.renderer.enabled && panel.useButton.collider.enabled &&
                                  panel.closeButton.renderer.enabled,
                              entry.name + ": the displays and buttons");
                Assert.IsFalse(panel.display2.renderer.enabled || panel.variantButton.collider.enabled,
                               entry.name + ": not the variant's");
                panel.Close();
                Assert.IsTrue(marker.localPosition == position && marker.localScale == scale,
                              entry.name + ": back exactly where it was");
                Assert.AreEqual(i == 0, entry.marker.renderer.enabled, entry.name + ": shown only when selected");
                Assert.IsFalse(TitleScreen.menuBusy, entry.name + ": no longer busy");
                Assert.IsFalse(panel.display1.renderer.enabled || panel.useButton.collider.enabled,
                               entry.name + ": the displays and buttons hidden");
            }
        }
    }
}
