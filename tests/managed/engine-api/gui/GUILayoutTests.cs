using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Layout elements and containers measured and placed directly, and the
    // layout utility driven through OnGUI: what the layout event declares,
    // what later events receive, and the mismatches between them.
    public class GUILayoutTests
    {
        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(left, right, top, bottom);
            style.stretchWidth = false;
            return style;
        }

        static GUILayoutElement Box(float width, float height, GUIStyle style)
        {
            return new GUILayoutElement(width, width, height, height, style);
        }

        static GUILayoutContainer Row(params GUILayoutElement[] children)
        {
            GUILayoutContainer row = new GUILayoutContainer();
            row.isVertical = false;
            foreach (GUILayoutElement child in children)
                row.Add(child);
            return row;
        }

        static GUILayoutContainer Column(GUIStyle style, params GUILayoutElement[] children)
        {
            GUILayoutContainer column = new GUILayoutContainer(style, null);
            foreach (GUILayoutElement child in children)
                column.Add(child);
            return column;
        }

        static void Solve(GUILayoutElement root, float width, float height)
        {
            root.MeasureWidth();
            root.PlaceHorizontally(0, width);
            root.MeasureHeight();
            root.PlaceVertically(0, height);
        }

        static GUILayoutElement Space(float width)
        {
            return new GUILayoutElement(width, width, 0, 0, GUILayoutUtility.spaceStyle);
        }

        [Test]
        public static void AnEmptyContainerMeasuresToItsPadding()
        {
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(3, 5, 7, 11);
            GUILayoutContainer empty = Column(style);
            empty.MeasureWidth();
            empty.MeasureHeight();
            Assert.AreEqual("8 8 18 18", empty.minWidth + " " + empty.maxWidth + " " + empty.minHeight + " " + empty.maxHeight);
        }

        [Test]
        public static void ConstraintsSetSizesAndStretch()
        {
            var cases = new[] {
                new { kind = GUILayoutConstraintKind.MinimumWidth, value = (object)50f, expect = "50 50 stretch 1" },
                new { kind = GUILayoutConstraintKind.MaximumWidth, value = (object)5f, expect = "5 5 stretch 0" },
                new { kind = GUILayoutConstraintKind.ExactWidth, value = (object)30f, expect = "30 30 stretch 0" },
                new { kind = GUILayoutConstraintKind.ExpandWidth, value = (object)0, expect = "10 0 stretch 0" },
                new { kind = (GUILayoutConstraintKind)9, value = (object)"ignored", expect = "10 0 stretch 1" },
            };
            foreach (var c in cases)
            {
                GUIStyle stretching = new GUIStyle();
                GUILayoutElement element = new GUILayoutElement(10, 0, 0, 0, stretching,
                                                                new[] { new GUILayoutConstraint(c.kind, c.value) });
                Assert.AreEqual(c.expect, element.minWidth + " " + element.maxWidth + " stretch " + element.stretchWidth,
                                c.kind.ToString());
            }
            Assert.Throws<InvalidCastException>(() => new GUILayoutElement(
                0, 0, 0, 0, GUIStyle.none, new[] { new GUILayoutConstraint(GUILayoutConstraintKind.ExactWidth, 3) }));

            GUILayoutContainer spaced = new GUILayoutContainer(GUIStyle.none, new[] {
                new GUILayoutConstraint(GUILayoutConstraintKind.ItemSpacing, 6),
                new GUILayoutConstraint(GUILayoutConstraintKind.MinimumHeight, 2f) });
            Assert.AreEqual("6 True False", spaced.spacing + " " + spaced.heightConstraintGiven + " " + spaced.widthConstraintGiven);
        }

        [Test]
        public static void NeighbouringMarginsCollapseIntoTheLarger()
        {
            GUILayoutElement a = Box(20, 10, Margins(4, 6, 0, 0));
            GUILayoutElement b = Box(20, 10, Margins(10, 2, 0, 0));
            GUILayoutContainer row = Row(a, b);
            Solve(row, 200, 10);
            Assert.AreEqual(10f, b.rect.x - a.rect.xMax, "the gap");
            Assert.AreEqual(50f, row.contentMinWidth, "the row's content");
            Assert.AreEqual("4 2", row.ownMargin.left + " " + row.ownMargin.right, "outer margins handed up");
        }

        [Test]
        public static void SpacesAreSkippedByCollapsingButNotBySpacing()
        {
            GUILayoutElement a = Box(20, 10, Margins(0, 6, 0, 0));
            GUILayoutElement space = Space(8);
            GUILayoutElement b = Box(20, 10, Margins(4, 0, 0, 0));
            GUILayoutContainer row = Row(a, space, b);
            row.spacing = 5;
            Solve(row, 500, 10);
            // b follows the space by the spacing, and a by a's margin of 6.
            Assert.AreEqual("0 25 44", a.rect.x + " " + space.rect.x + " " + b.rect.x);
            Assert.AreEqual(59f, row.contentMinWidth);

            GUILayoutContainer spaceFirst = Row(Space(8), Box(20, 10, Margins(4, 3, 0, 0)));
            spaceFirst.MeasureWidth();
            Assert.AreEqual("0 3", spaceFirst.ownMargin.left + " " + spaceFirst.ownMargin.right,
                            "a leading space's margin is the row's left margin");
        }

        [Test]
        public static void AColumnHandsUpItsSmallestSideMarginsOrKeepsThemInside()
        {
            GUILayoutElement a = Box(20, 10, Margins(4, 6, 0, 0));
            GUILayoutElement b = Box(20, 10, Margins(2, 8, 0, 0));

            GUILayoutContainer plain = Column(GUIStyle.none, a, b);
            Solve(plain, 100, 100);
            Assert.AreEqual("2 6", plain.ownMargin.left + " " + plain.ownMargin.right, "without a style");
            Assert.AreEqual("2 0", a.rect.x + " " + b.rect.x, "placed against the margins handed up");

            GUIStyle padded = new GUIStyle();
            padded.padding = new RectOffset(3, 3, 0, 0);
            GUILayoutContainer styled = Column(padded, a, b);
            Solve(styled, 100, 100);
            Assert.AreEqual("0 0", styled.ownMargin.left + " " + styled.ownMargin.right, "the style's own margin");
            Assert.AreEqual("4 3", a.rect.x + " " + b.rect.x, "max(padding, margin)");
            Assert.AreEqual(31f, styled.minWidth, "content 30 - 2 - 6, then max(3, 2) + max(3, 6)");

            GUILayoutContainer constrained = new GUILayoutContainer(GUIStyle.none, new[] {
                new GUILayoutConstraint(GUILayoutConstraintKind.MinimumHeight, 1f) });
            constrained.Add(Box(20, 10, Margins(4, 6, 0, 0)));
            constrained.MeasureWidth();
            Assert.AreEqual("0 30", constrained.ownMargin.left + " " + constrained.minWidth,
                            "a height constraint keeps the margins inside");
        }

        [Test]
        public static void TheRowsWidthIsSharedBetweenMinimumAndMaximum()
        {
            var cases = new[] {
                new { width = 30f, expect = "0 20 20 20", what = "below the minimum every child gets its minimum" },
                new { width = 60f, expect = "0 30 30 30", what = "half way" },
                new { width = 200f, expect = "0 40 40 40", what = "above the maximum the rest stays empty" },
            };
            foreach (var c in cases)
            {
                GUILayoutElement a = new GUILayoutElement(20, 40, 10, 10, Margins(0, 0, 0, 0));
                GUILayoutElement b = new GUILayoutElement(20, 40, 10, 10, Margins(0, 0, 0, 0));
                Solve(Row(a, b), c.width, 10);
                Assert.AreEqual(c.expect, a.rect.x + " " + a.rect.width + " " + b.rect.x + " " + b.rect.width, c.what);
            }

            GUILayoutElement fixedOne = Box(20, 10, Margins(0, 0, 0, 0));
            GUILayoutElement stretched = new GUILayoutElement(20, 20, 10, 10, new GUIStyle());
            GUILayoutElement stretchedMore = new GUILayoutElement(20, 20, 10, 10, new GUIStyle(), new[] {
                new GUILayoutConstraint(GUILayoutConstraintKind.ExpandWidth, 3) });
            Solve(Row(fixedOne, stretched, stretchedMore), 140, 10);
            Assert.AreEqual("20 40 80", fixedOne.rect.width + " " + stretched.rect.width + " " + stretchedMore.rect.width,
                            "the spare 80 by stretch units 1 and 3");
        }

        [Test]
        public static void PositionsAreRoundedWithoutAddingUpTheError()
        {
            var children = new List<GUILayoutElement>();
            for (int i = 0; i < 10; i++)
                children.Add(Box(10.5f, 10, Margins(0, 0, 0, 0)));
            GUILayoutContainer row = Row(children.ToArray());
            Solve(row, 105, 10);
            var xs = new List<string>();
            foreach (GUILayoutElement child in children)
                xs.Add(child.rect.x + "/" + child.rect.width);
            // 10.5 and 52.5 go to the even neighbour.
            Assert.AreEqual("0/10 10/10 21/10 32/10 42/10 52/10 63/10 74/10 84/10 94/10", string.Join(" ", xs.ToArray()));
        }

        [Test]
        public static void ReadingPastTheEntriesFailsWithTheCounts()
        {
            GUIRun.In(EventType.Repaint, e => {
                GUILayoutContainer one = Row(Box(1, 1, GUIStyle.none));
                one.NextEntry();
                ArgumentException raised = Assert.Throws<ArgumentException>(() => one.NextEntry());
                Assert.AreEqual("GUI layout: entry 1 of 1 requested in event Repaint; the layout event declared fewer controls",
                                raised.Message);
                Assert.Throws<ArgumentException>(() => one.PeekNextRect());

                GUILayoutContainer fresh = Row(Box(1, 1, GUIStyle.none));
                string[] logged = GUIRun.Log(() => Assert.AreEqual(GUILayoutElement.placeholderRect, fresh.LastRect()));
                Assert.AreEqual(1, Array.FindAll(logged, l => l.Contains("GUI layout: no control has been placed yet")).Length,
                                string.Join("\n", logged));
                fresh.nextIndex = 3;
                logged = GUIRun.Log(() => Assert.AreEqual(GUILayoutElement.placeholderRect, fresh.LastRect()));
                Assert.AreEqual(1, Array.FindAll(logged, l => l.Contains("GUI layout: entry 3 of 1 requested in event Repaint")).Length,
                                string.Join("\n", logged));
            });
        }

        static GUIStyle Bar(float fixedWidth, float fixedHeight)
        {
            GUIStyle bar = new GUIStyle();
            bar.fixedWidth = fixedWidth;
            bar.fixedHeight = fixedHeight;
            return bar;
        }

        static GUILayoutScrollContainer View(float contentWidth, float contentHeight)
        {
            GUILayoutScrollContainer view = new GUILayoutScrollContainer();
            view.horizontalBarStyle = Bar(0, 15);
            view.verticalBarStyle = Bar(15, 0);
            view.resetPosition = true;
            view.Add(Box(contentWidth, contentHeight, Margins(0, 0, 0, 0)));
            return view;
        }

        [Test]
        public static void AScrollContainerShowsBarsOnlyWhereTheContentDoesNotFit()
        {
            GUILayoutScrollContainer fits = View(50, 20);
            fits.MeasureWidth();
            Assert.AreEqual(32f, fits.minWidth, "the minimum width capped");
            fits.PlaceHorizontally(0, 100);
            fits.MeasureHeight();
            fits.PlaceVertically(0, 100);
            Assert.AreEqual("False 100 100", fits.showHorizontalBar + " " + fits.viewWidth + " " + fits.viewHeight);

            GUILayoutScrollContainer small = View(20, 20);
            small.MeasureWidth();
            Assert.AreEqual(20f, small.minWidth, "below the cap");

            GUILayoutScrollContainer neither = View(300, 300);
            Solve(neither, 100, 100);
            Assert.AreEqual("True 300 300", neither.showHorizontalBar + " " + neither.viewWidth + " " + neither.viewHeight,
                            "the horizontal bar and the full minimum height");
            Assert.AreEqual(new Rect(0, 0, 100, 100), neither.rect, "the view keeps its own size");
        }

        [Test]
        public static void SizedElementsMeasureFromTheirShape()
        {
            GUIStyle cell = Margins(2, 4, 1, 3);
            cell.fixedWidth = 10;
            cell.fixedHeight = 10;
            GUIControlContent[] seven = new GUIControlContent[7];
            for (int i = 0; i < 7; i++)
                seven[i] = new GUIControlContent("c");
            GUILayoutGridElement grid = new GUILayoutGridElement(seven, 3, cell, null);
            Assert.AreEqual("3 38 36", grid.RowCount() + " " + grid.minWidth + " " + grid.minHeight,
                            "3 rows; gaps 4 x 2 and 3 x 2");
            GUILayoutGridElement none = new GUILayoutGridElement(new GUIControlContent[0], 3, cell, null);
            Assert.AreEqual("0 0", none.minWidth + " " + none.minHeight, "no contents");

            GUILayoutAspectElement aspect = new GUILayoutAspectElement(2, null);
            aspect.PlaceHorizontally(0, 100);
            aspect.MeasureHeight();
            Assert.AreEqual("50 50", aspect.minHeight + " " + aspect.maxHeight);

            GUIStyle wrapping = new GUIStyle();
            wrapping.wordWrap = true;
            GUILayoutWrapElement exact = new GUILayoutWrapElement(wrapping, new GUIControlContent("a long text that wraps"),
                                                                  new[] { GUIAutoLayout.Height(30) });
            exact.PlaceHorizontally(0, 5);
            exact.MeasureHeight();
            Assert.AreEqual("30 30", exact.minHeight + " " + exact.maxHeight, "the exact height is kept");
        }

        // The rectangle GetRect gives in each event of a frame.
        [Test]
        public static void ControlsGetAPlaceholderInLayoutAndTheirRectangleAfter()
        {
            string seen = GUIRun.Feed(e => {
                GUILayoutUtility.GetRect(10, 20);
                Rect r = GUILayoutUtility.GetRect(50, 20);
                return r.ToString();
            });
            Assert.AreEqual("Layout (x:0.00, y:0.00, width:1.00, height:1.00), Repaint (x:0.00, y:20.00, width:50.00, height:20.00)",
                            seen);

            seen = GUIRun.Feed(e => {
                Rect r = GUILayoutUtility.GetRect(5000, 10);
                return e.rawType == EventType.Repaint ? (r.width == Screen.width).ToString() : null;
            });
            Assert.AreEqual("Repaint True", seen, "a root wider than the screen is the screen width");
        }

        [Test]
        public static void AUsedEventGivesPlaceholdersAndStillAddsContainers()
        {
            string seen = GUIRun.Feed(e => {
                GUILayoutUtility.GetRect(10, 10);
                GUILayoutUtility.GetRect(10, 10);
                if (e.rawType != EventType.Repaint)
                    return null;
                GUILayoutContainer root = GUILayoutUtility.currentContainer;
                e.Use();
                Assert.AreEqual(GUILayoutElement.placeholderRect, GUILayoutUtility.GetRect(10, 10));
                Assert.AreEqual(GUILayoutElement.placeholderRect, GUILayoutUtility.GetLastRect());
                Assert.AreEqual(2, root.nextIndex, "the cursor did not move");
                GUIAutoLayout.BeginHorizontal();
                GUIAutoLayout.EndHorizontal();
                return root.entries.Count + " entries";
            });
            Assert.AreEqual("Repaint 3 entries used", seen, "a new child");
        }

        // The next frame's tree keeps nothing of this one's: the area's fixed
        // size and reset position, an option's width.
        [Test]
        public static void EachLayoutEventBuildsTheTreeAfresh()
        {
            int frame = 0;
            string seen = GUIRun.Feed(e => {
                string note = null;
                if (frame == 0)
                {
                    GUIAutoLayout.BeginArea(new Rect(100, 100, 50, 50));
                    GUILayoutUtility.GetRect(10, 10, GUIAutoLayout.Width(50));
                    GUIAutoLayout.EndArea();
                }
                else
                {
                    GUILayoutUtility.GetRect(10, 10);
                    GUIAutoLayout.BeginHorizontal();
                    Rect inside = GUILayoutUtility.GetRect(10, 10);
                    GUIAutoLayout.EndHorizontal();
                    note = inside.ToString();
                }
                if (e.rawType == EventType.Repaint)
                    frame++;
                return e.rawType == EventType.Repaint ? note : null;
            }, new Event[] { null });
            Assert.AreEqual("Repaint (x:0.00, y:10.00, width:10.00, height:10.00)", seen);
        }

        [Test]
        public static void AnAreaKeepsItsSize()
        {
            string seen = GUIRun.Feed(e => {
                GUIAutoLayout.BeginArea(new Rect(10, 20, 100, 50));
                GUILayoutUtility.GetRect(300, 300);
                Rect area = GUILayoutUtility.currentContainer.rect;
                GUIAutoLayout.EndArea();
                GUIAutoLayout.BeginArea(new Rect(10, 80, 100, 50));
                GUILayoutUtility.GetRect(10, 10);
                Rect small = GUILayoutUtility.currentContainer.rect;
                GUIAutoLayout.EndArea();
                return e.rawType == EventType.Repaint ? area + " " + small : null;
            });
            Assert.AreEqual("Repaint (x:10.00, y:20.00, width:100.00, height:50.00) (x:10.00, y:80.00, width:100.00, height:50.00)",
                            seen);
        }

        [Test]
        public static void AContainerWhereTheLayoutHadAControlIsAMismatch()
        {
            Exception raised = null;
            GUIRun.Feed(e => {
                if (e.rawType == EventType.Layout)
                    GUILayoutUtility.GetRect(10, 10);
                else
                {
                    try
                    {
                        GUIAutoLayout.BeginVertical();
                    }
                    catch (Exception x)
                    {
                        raised = x;
                    }
                }
                return null;
            });
            Assert.IsTrue(raised is ArgumentException, "raised " + raised);
            Assert.AreEqual("GUI layout mismatch: a container was expected (event Repaint)", raised.Message);

            Assert.Throws<ArgumentException>(() => GUILayoutUtility.CreateContainerOfType(typeof(GUILayoutElement)));
            Assert.IsTrue(GUILayoutUtility.CreateContainerOfType(typeof(GUILayoutScrollContainer)) is GUILayoutScrollContainer, "a scroll container");
        }

        [Test]
        public static void LayoutToWidthWithoutARootIsZero()
        {
            GUIRun.In(EventType.Layout, e => {
                GUILayoutCache current = GUILayoutUtility.current;
                GUILayoutContainer root = current.container;
                current.container = null;
                try
                {
                    Assert.AreEqual(0f, GUILayoutUtility.LayoutToWidth(100));
                }
                finally
                {
                    current.container = root;
                }
                GUILayoutUtility.GetRect(10, 30);
                GUILayoutUtility.GetRect(10, 30);
                Assert.AreEqual(60f, GUILayoutUtility.LayoutToWidth(100), "the laid-out height");
            });
        }

        // More controls in a later event than in the layout, clearing the
        // caches mid-frame and unbalanced ends: each event fails on its own
        // and the next frame lays out afresh.
        [Test]
        public static void BadCallSequencesFailAndTheNextFrameLaysOutAfresh()
        {
            int frame = 0;
            var failures = new List<string>();
            string seen = GUIRun.Feed(e => {
                EventType type = e.rawType;
                try
                {
                    if (frame == 0 && type == EventType.Repaint)
                    {
                        GUILayoutUtility.GetRect(10, 10);
                        GUILayoutUtility.GetRect(10, 10);
                    }
                    else if (frame == 1 && type == EventType.Repaint)
                    {
                        Internals.Call(typeof(GUILayoutUtility), "ClearCachedLayouts");
                        GUILayoutUtility.BeginBehaviourLayout(GUIUtility.scriptInstanceID);
                        GUILayoutUtility.GetRect(10, 10);
                    }
                    else if (frame == 2 && type == EventType.Layout)
                    {
                        GUILayoutUtility.GetRect(10, 10);
                        GUIAutoLayout.EndVertical();
                    }
                    else
                        GUILayoutUtility.GetRect(10, 10);
                }
                catch (Exception x)
                {
                    failures.Add(frame + " " + type + " " + x.GetType().Name);
                }
                if (type == EventType.Repaint)
                    frame++;
                return type == EventType.Repaint ? GUILayoutUtility.GetLastRect().ToString() : null;
            }, new Event[] { null, null, null });
            Assert.AreEqual("0 Repaint ArgumentException, 1 Repaint ArgumentException, 2 Layout InvalidOperationException",
                            string.Join(", ", failures.ToArray()));
            Assert.IsTrue(seen.EndsWith("Repaint (x:0.00, y:0.00, width:10.00, height:10.00)"), seen);
        }
    }
}
