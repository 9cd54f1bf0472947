using OrrexEngine;

// Makes the menu decorations' clip repeat.
public class LoopingAnimation : MonoBehaviour
{
    public new Animation animation;

    void Start()
    {
        AnimationState state = animation != null ? animation[GameNames.Clips.MenuLoop] : null;
        if (state == null)
        {
            Debug.LogError("LoopingAnimation: no clip " + GameNames.Clips.MenuLoop + " on " + gameObject.name);
            return;
        }
        state.wrapMode = WrapMode.Loop;
    }
}
