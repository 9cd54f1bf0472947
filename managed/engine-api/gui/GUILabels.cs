namespace OrrexEngine
{
    // How DrawTexture fits an image into a rectangle.
    public enum ScaleMode
    {
        Stretch = 0,
        CropToFill = 1,
        FitInside = 2,
    }

    // The controls that only show something: labels, boxes and textures.
    // They draw on repaint only; a box still takes its ID on every event so
    // that the IDs of a pass are the same in each event.
    public sealed partial class GUI
    {
        public static void Label(Rect position, string text)
        {
            Label(position, GUIControlContent.ForText(text), skin.label);
        }

        public static void Label(Rect position, Texture image)
        {
            Label(position, GUIControlContent.ForImage(image), skin.label);
        }

        public static void Label(Rect position, GUIControlContent content)
        {
            Label(position, content, skin.label);
        }

        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, GUIControlContent.ForText(text), style);
        }

        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            Label(position, GUIControlContent.ForImage(image), style);
        }

        public static void Label(Rect position, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            Event current = Event.current;
            if (current.type != EventType.Repaint)
                return;
            style.Draw(position, content, false, false, false, false);
            string tip = content.tooltip;
            if (tip == null || tip == "")
                return;
            Vector2 mouse = current.mousePosition;
            if (!position.Contains(mouse) || !GUIClip.visibleRect.Contains(mouse))
                return;
            s_MouseTooltip = tip;
            lastTooltip = tip;
            Vector2 corner = GUIUtility.GUIPointToScreen(new Vector2(position.x, position.y));
            s_TooltipRect = new Rect(corner.x, corner.y, position.width, position.height);
        }

        public static void Box(Rect position, string text)
        {
            Box(position, GUIControlContent.ForText(text), skin.box);
        }

        public static void Box(Rect position, Texture image)
        {
            Box(position, GUIControlContent.ForImage(image), skin.box);
        }

        public static void Box(Rect position, GUIControlContent content)
        {
            Box(position, content, skin.box);
        }

        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, GUIControlContent.ForText(text), style);
        }

        public static void Box(Rect position, Texture image, GUIStyle style)
        {
            Box(position, GUIControlContent.ForImage(image), style);
        }

        public static void Box(Rect position, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(boxHint, 2);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ScaleMode.Stretch, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend,
                                       float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            DrawTextureArguments arguments = TextureRecord(image, alphaBlend);
            double x = position.x, y = position.y, width = position.width, height = position.height;
            double destAspect = width / height;
            double s;
            switch (scaleMode)
            {
            case ScaleMode.Stretch:
                arguments.screenRect = position;
                arguments.sourceRect = new Rect(0, 0, 1, 1);
                break;
            case ScaleMode.CropToFill:
                arguments.screenRect = position;
                if (imageAspect < destAspect)
                {
                    s = imageAspect / destAspect;
                    arguments.sourceRect = new Rect(0, (float)((1 - s) * 0.5), 1, (float)s);
                }
                else
                {
                    s = destAspect / imageAspect;
                    arguments.sourceRect = new Rect((float)(0.5 - s * 0.5), 0, (float)s, 1);
                }
                break;
            case ScaleMode.FitInside:
                arguments.sourceRect = new Rect(0, 0, 1, 1);
                if (imageAspect < destAspect)
                {
                    s = imageAspect / destAspect;
                    arguments.screenRect = new Rect((float)(x + width * (1 - s) * 0.5), (float)y, (float)(s * width),
                                                    (float)height);
                }
                else
                {
                    s = destAspect / imageAspect;
                    arguments.screenRect = new Rect((float)x, (float)(y + height * (1 - s) * 0.5), (float)width,
                                                    (float)(s * height));
                }
                break;
            default:
                return;
            }
            Graphics.DrawTexture(ref arguments);
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureRegion(position, image, texCoords, true);
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            DrawTextureArguments arguments = TextureRecord(image, alphaBlend);
            arguments.screenRect = position;
            arguments.sourceRect = texCoords;
            Graphics.DrawTexture(ref arguments);
        }

        // The cleared record with what every GUI texture draw shares.
        private static DrawTextureArguments TextureRecord(Texture image, bool alphaBlend)
        {
            DrawTextureArguments arguments = new DrawTextureArguments();
            arguments.texture = image;
            arguments.leftBorder = 0;
            arguments.rightBorder = 0;
            arguments.topBorder = 0;
            arguments.bottomBorder = 0;
            arguments.color = s_Color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            return arguments;
        }
    }
}
