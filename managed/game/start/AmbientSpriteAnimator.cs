using OrrexEngine;
using OrrexSpriteKit;

// Keeps the title's five decorative sprites alive while the title shows.
// For now it starts and stops their clips.
public class AmbientSpriteAnimator : MonoBehaviour
{
    public AnimatedSprite[] sprites = new AnimatedSprite[5];
    public bool running;

    public void StartAnimation()
    {
        running = true;
        foreach (AnimatedSprite sprite in sprites)
        {
            if (sprite == null)
                continue;
            sprite.enabled = true;
            if (!string.IsNullOrEmpty(sprite.defaultClip))
                sprite.Play(sprite.defaultClip);
        }
    }

    // A disabled sprite holds the frame it shows.
    public void StopAnimation()
    {
        running = false;
        foreach (AnimatedSprite sprite in sprites)
        {
            if (sprite != null)
                sprite.enabled = false;
        }
    }
}
