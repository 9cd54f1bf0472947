using OrrexEngine;

namespace OrrexTweens
{
    // Anything with a colour that Tween.Tint can animate. A target that is
    // an engine object ends its tints, without callbacks, once destroyed.
    public interface IColorTarget
    {
        Color color { get; set; }
    }
}
