using System.Collections.Generic;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;

namespace GameScreensTests
{
    // One thing drawn on the screen: its renderer, the camera that draws it
    // last and its rectangle in screen pixels (origin bottom left).
    public class Drawn
    {
        public Renderer renderer;
        public Camera view;
        public int viewOrder;
        public Rect rect;
        public TextLabel text;
        public bool opaque;
        public string path;
        public string panel;

        // Drawn after the other: a later camera, a later queue, or nearer.
        public bool After(Drawn other)
        {
            if (viewOrder != other.viewOrder)
                return viewOrder > other.viewOrder;
            int queue = Queue(renderer), otherQueue = Queue(other.renderer);
            if (queue != otherQueue)
                return queue > otherQueue;
            return Depth() < other.Depth() - 0.01f;
        }

        float Depth()
        {
            return view.transform.InverseTransformPoint(renderer.bounds.center).z;
        }

        static int Queue(Renderer renderer)
        {
            Material material = renderer.sharedMaterial;
            return material != null ? material.renderQueue : 3000;
        }
    }

    // What the cameras show, read from the scene: every enabled renderer of
    // an active object that an enabled camera sees, with the cameras before
    // the last one that clears the whole screen left out (it paints over
    // them), and so what a full-screen opaque sprite is drawn over.
    public static class ScreenScan
    {
        const float FaintAlpha = 0.05f;
        const float OpaqueAlpha = 0.99f;

        public static List<Drawn> Scan()
        {
            List<Camera> views = Views();
            List<Drawn> drawn = new List<Drawn>();
            Object[] renderers = Object.FindObjectsOfType(typeof(Renderer));
            foreach (Object found in renderers)
            {
                Renderer renderer = (Renderer)found;
                if (!renderer.enabled || !renderer.gameObject.active)
                    continue;
                TextLabel text = renderer.GetComponent<TextLabel>();
                KitSprite sprite = renderer.GetComponent<KitSprite>();
                float alpha = text != null ? text.color.a : sprite != null ? sprite.color.a : 1f;
                if (alpha < FaintAlpha || (text != null && string.IsNullOrEmpty(text.text)))
                    continue;
                for (int i = views.Count - 1; i >= 0; --i)
                {
                    Rect rect;
                    if (!Sees(views[i], renderer, out rect))
                        continue;
                    Drawn item = new Drawn();
                    item.renderer = renderer;
                    item.view = views[i];
                    item.viewOrder = i;
                    item.rect = rect;
                    item.text = text;
                    item.opaque = text == null && alpha >= OpaqueAlpha;
                    item.path = PathOf(renderer.transform);
                    item.panel = PanelOf(renderer.transform);
                    drawn.Add(item);
                    break;
                }
            }
            return Uncovered(drawn);
        }

        // What a full-screen opaque cover (a modal panel's backdrop, a fade
        // at its end) is drawn over is not seen at all: it is left out.
        static List<Drawn> Uncovered(List<Drawn> drawn)
        {
            List<Drawn> covers = new List<Drawn>();
            foreach (Drawn item in drawn)
            {
                Rect r = item.rect;
                if (item.opaque && r.xMin <= 0f && r.yMin <= 0f && r.xMax >= Screen.width && r.yMax >= Screen.height)
                    covers.Add(item);
            }
            List<Drawn> seen = new List<Drawn>();
            foreach (Drawn item in drawn)
            {
                bool hidden = false;
                foreach (Drawn cover in covers)
                    hidden |= cover != item && cover.After(item);
                if (!hidden)
                    seen.Add(item);
            }
            return seen;
        }

        // The enabled cameras by depth, from the last that clears the screen.
        static List<Camera> Views()
        {
            List<Camera> views = new List<Camera>();
            foreach (Camera view in Camera.allCameras)
            {
                if (view != null && view.enabled)
                    views.Add(view);
            }
            views.Sort((a, b) => a.depth.CompareTo(b.depth));
            int first = 0;
            for (int i = 0; i < views.Count; ++i)
            {
                Rect r = views[i].rect;
                if (views[i].clearFlags == CameraClearFlags.SolidColor && r.x <= 0f && r.y <= 0f && r.width >= 1f && r.height >= 1f)
                    first = i;
            }
            return views.GetRange(first, views.Count - first);
        }

        static bool Sees(Camera view, Renderer renderer, out Rect rect)
        {
            rect = new Rect();
            if ((view.cullingMask & (1 << renderer.gameObject.layer)) == 0)
                return false;
            Bounds bounds = renderer.bounds;
            float xMin = float.MaxValue, yMin = float.MaxValue, xMax = float.MinValue, yMax = float.MinValue;
            for (int corner = 0; corner < 8; ++corner)
            {
                Vector3 p = bounds.center + Vector3.Scale(bounds.extents, new Vector3(
                    (corner & 1) != 0 ? 1f : -1f, (corner & 2) != 0 ? 1f : -1f, (corner & 4) != 0 ? 1f : -1f));
                Vector3 s = view.WorldToScreenPoint(p);
                if (s.z < view.nearClipPlane || s.z > view.farClipPlane)
                    return false;
                xMin = Mathf.Min(xMin, s.x);
                yMin = Mathf.Min(yMin, s.y);
                xMax = Mathf.Max(xMax, s.x);
                yMax = Mathf.Max(yMax, s.y);
            }
            Rect pixels = view.pixelRect;
            if (xMax <= pixels.xMin || xMin >= pixels.xMax || yMax <= pixels.yMin || yMin >= pixels.yMax)
                return false;
            rect = Rect.MinMaxRect(xMin, yMin, xMax, yMax);
            return true;
        }

        public static string PathOf(Transform t)
        {
            string path = t.name;
            for (Transform up = t.parent; up != null; up = up.parent)
                path = up.name + "/" + path;
            return path;
        }

        // A page of the carousel is a panel of its own; elsewhere a root
        // object is.
        static string PanelOf(Transform t)
        {
            Transform top = t;
            while (top.parent != null)
            {
                if (top.parent.name == GameNames.Objects.PageCarousel)
                    return top.parent.name + "/" + top.name;
                top = top.parent;
            }
            return top.name;
        }

        // Overlap of two rectangles each shrunk by inset pixels.
        public static bool Overlap(Rect a, Rect b, float inset)
        {
            return Mathf.Min(a.xMax, b.xMax) - Mathf.Max(a.xMin, b.xMin) > 2f * inset &&
                   Mathf.Min(a.yMax, b.yMax) - Mathf.Max(a.yMin, b.yMin) > 2f * inset;
        }

        // A control: drawn by a kit control that takes touches.
        public static bool IsControl(Drawn item)
        {
            Collider collider = item.renderer.collider;
            return item.text == null && collider != null && collider.enabled && item.renderer.GetComponent<GuiControl>() != null;
        }

        static bool Within(Rect inner, Rect outer, float slack)
        {
            return inner.xMin >= outer.xMin - slack && inner.xMax <= outer.xMax + slack &&
                   inner.yMin >= outer.yMin - slack && inner.yMax <= outer.yMax + slack;
        }

        static string Name(Drawn item)
        {
            return item.path.Replace("(Clone)", "");
        }

        // The layout faults of one screen, each a stable key (what, between
        // which objects) and the line that shows it: two controls over each
        // other, a text that runs past the sprite it lies on, sprites of two
        // panels over each other where the plan lays neither over the other,
        // a carousel page's sprite off its card, and a see-through control
        // over another panel's sprite that no opaque sprite of its own panel
        // hides.
        public static List<KeyValuePair<string, string>> LayoutFaults(List<Drawn> drawn)
        {
            List<KeyValuePair<string, string>> faults = new List<KeyValuePair<string, string>>();
            for (int i = 0; i < drawn.Count; ++i)
            {
                Drawn a = drawn[i];
                if (a.text != null)
                {
                    foreach (Drawn sprite in drawn)
                    {
                        if (sprite.text == null && Overlap(a.rect, sprite.rect, 1f) && !Within(a.rect, sprite.rect, 1f) &&
                            !Within(sprite.rect, a.rect, 0f) && !OnItsCard(drawn, a, sprite))
                            faults.Add(Fault("text past", a, sprite));
                    }
                    continue;
                }
                for (int j = i + 1; j < drawn.Count; ++j)
                {
                    Drawn b = drawn[j];
                    if (b.text != null || !Overlap(a.rect, b.rect, 2f))
                        continue;
                    if (IsControl(a) && IsControl(b) && !ScreenPlan.LiesOver(a, b))
                        faults.Add(Fault("controls over each other", a, b));
                    else if (a.panel != b.panel && !ScreenPlan.LiesOver(a, b))
                        faults.Add(Fault("panels over each other", a, b));
                    Drawn upper = a.After(b) ? a : b, lower = upper == a ? b : a;
                    KitSprite sprite = upper.renderer.GetComponent<KitSprite>();
                    if (IsControl(upper) && sprite != null && sprite.color.a < OpaqueAlpha && !Within(lower.rect, upper.rect, 0f) &&
                        lower.panel != upper.panel && !Shielded(drawn, upper, lower))
                        faults.Add(Fault("see-through over", upper, lower));
                }
                Drawn card = CardOf(drawn, a);
                if (card != null && card != a && !Within(a.rect, card.rect, 1f))
                    faults.Add(Fault("off its card", a, card));
            }
            return faults;
        }

        // A see-through control shows its own panel's opaque sprite drawn
        // between it and the other (a panel's card), not the other.
        static bool Shielded(List<Drawn> drawn, Drawn upper, Drawn lower)
        {
            foreach (Drawn shield in drawn)
            {
                if (shield.opaque && shield.panel == upper.panel && shield != upper && upper.After(shield) && shield.After(lower) &&
                    Within(upper.rect, shield.rect, 0f))
                    return true;
            }
            return false;
        }

        // A text whole on an opaque sprite of its own panel drawn over the
        // other sprite (the panel's card) is read on that card.
        static bool OnItsCard(List<Drawn> drawn, Drawn text, Drawn other)
        {
            foreach (Drawn card in drawn)
            {
                if (card.opaque && card.panel == text.panel && card != other && card.After(other) && Within(text.rect, card.rect, 1f))
                    return true;
            }
            return false;
        }

        static KeyValuePair<string, string> Fault(string what, Drawn a, Drawn b)
        {
            string label = a.text != null ? " \"" + a.text.text + "\"" : "";
            return new KeyValuePair<string, string>(what + ": " + Name(a) + " / " + Name(b),
                what + ": " + Name(a) + label + " " + a.rect + " / " + Name(b) + " " + b.rect);
        }

        // The card of the carousel page the item is drawn on, if it has one.
        static Drawn CardOf(List<Drawn> drawn, Drawn item)
        {
            if (!item.panel.StartsWith(GameNames.Objects.PageCarousel + "/"))
                return null;
            foreach (Drawn other in drawn)
            {
                if (other.panel == item.panel && other.path.EndsWith("/" + item.panel + "/Card"))
                    return other;
            }
            return null;
        }

        // The faults of one screen, one line each: texts overprinting each
        // other, texts under an opaque sprite drawn after them, texts not
        // whole on the screen.
        public static List<string> Faults(List<Drawn> drawn)
        {
            List<string> faults = new List<string>();
            // A sprite drawn across the screen reaches well past its edges:
            // a sprite's own edge is filtered with the clear texels around
            // its frame, and on the screen it fades into the clear colour.
            float margin = Mathf.Max(Screen.width, Screen.height) * 0.02f;
            foreach (Drawn item in drawn)
            {
                Rect r = item.rect;
                if (item.opaque && r.width >= Screen.width * 0.9f && r.height >= Screen.height * 0.9f &&
                    (r.xMin > -margin || r.yMin > -margin || r.xMax < Screen.width + margin || r.yMax < Screen.height + margin))
                    faults.Add(item.path + " " + r + " is drawn across the screen but stops at its edge");
            }
            for (int i = 0; i < drawn.Count; ++i)
            {
                Drawn text = drawn[i];
                if (text.text == null)
                    continue;
                Rect r = text.rect;
                if (r.xMin < -1f || r.yMin < -1f || r.xMax > Screen.width + 1f || r.yMax > Screen.height + 1f)
                    faults.Add("\"" + text.text.text + "\" (" + text.path + ") not whole on the screen: " + r);
                for (int j = 0; j < drawn.Count; ++j)
                {
                    Drawn other = drawn[j];
                    if (j == i)
                        continue;
                    if (other.text != null && j > i && Overlap(r, other.rect, 1f))
                        faults.Add("\"" + text.text.text + "\" (" + text.path + " " + r + ") overprints \"" + other.text.text + "\" (" + other.path + " " + other.rect + ")");
                    else if (other.opaque && other.After(text) && Overlap(r, other.rect, 2f))
                        faults.Add("\"" + text.text.text + "\" (" + text.path + " " + r + ") under " + other.path + " of " + other.panel + " " + other.rect);
                }
            }
            return faults;
        }

        // The drawn things whose path ends with the given part.
        public static List<Drawn> Named(List<Drawn> drawn, string ending)
        {
            List<Drawn> found = new List<Drawn>();
            foreach (Drawn item in drawn)
            {
                if (item.path.EndsWith(ending))
                    found.Add(item);
            }
            return found;
        }
    }
}
