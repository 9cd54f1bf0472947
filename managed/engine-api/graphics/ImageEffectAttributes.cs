using System;

namespace OrrexEngine
{
    // On a script's OnRenderImage: the effect runs right after the opaque
    // objects and the skybox, before the transparent ones.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // On a script's OnRenderImage: the effect turns HDR input into LDR output.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
