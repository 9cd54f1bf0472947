using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;
using OrrexTweens;

// The carousel's first page, with the start button. In view it opens (its
// object turns and grows in, the companions move); out of view it closes,
// and the companions stop 2 s later unless it came back meanwhile.
public class ShowcasePage : MonoBehaviour, CarouselPage
{
    public AudioSource sound;
    public AmbientSpriteAnimator ambientAnimator;
    public GameObject animatedObject;
    public GuiControl button;
    public AnimatedSprite buttonSprite;
    public TitleScreen titleScreen;
    public PageCarousel carousel;
    public GameObject displayObject;
    public CrossingMover crossingMover;
    public SpinningProp secondCompanion;
    public TweenHandle scaleAnimation;
    public TweenHandle rotationAnimation;
    public bool useAmbientAnimator = true;
    public bool selected;
    public float animationTime = 0.5f;
    public bool opened = true;
    public Vector3 openScale = new Vector3(1f, 1f, 1f);
    public Vector3 closedScale = new Vector3(0.5f, 0.5f, 0.5f);
    public Vector3 openRotation = new Vector3(0f, 0f, 0f);
    public Vector3 closedRotation = new Vector3(0f, 0f, 90f);

    void Start()
    {
        SetUp();
    }

    public void SetUp()
    {
        displayObject = GameObject.Find(GameNames.Objects.ShowcaseDisplay);
        if (displayObject != null)
            displayObject.transform.parent = transform;
        crossingMover = Find<CrossingMover>(GameNames.Objects.CrossingMover);
        secondCompanion = Find<SpinningProp>(GameNames.Objects.SpinningProp);
        titleScreen = Find<TitleScreen>(GameNames.Objects.TitleScreen);
        carousel = Find<PageCarousel>(GameNames.Objects.PageCarousel);
        // The carousel comes from a prefab that cannot point into the title.
        if (ambientAnimator == null && titleScreen != null)
            ambientAnimator = titleScreen.ambientAnimator;
        openScale = new Vector3(1f, 1f, 1f);
        closedScale = new Vector3(0.5f, 0.5f, 0.5f);
        openRotation = new Vector3(0f, 0f, 0f);
        closedRotation = new Vector3(0f, 0f, 90f);
        if (button != null)
            button.AddInputDelegate(OnButtonInput);
    }

    static T Find<T>(string name) where T : Component
    {
        GameObject found = GameObject.Find(name);
        return found != null ? found.GetComponent<T>() : null;
    }

    public void Select()
    {
        Debug.Log("ShowcasePage: selected");
        selected = true;
        if (secondCompanion != null)
            secondCompanion.Resume();
        if (crossingMover != null)
            crossingMover.ResetCrossing();
        Open();
        if (crossingMover != null)
            crossingMover.soundOn = true;
        if (useAmbientAnimator && ambientAnimator != null)
            ambientAnimator.StartAnimation();
    }

    public void Deselect()
    {
        selected = false;
        Close();
        StartCoroutine(StopLater());
    }

    public void SpareOperation1()
    {
    }

    public void SpareOperation2()
    {
    }

    public void Open()
    {
        opened = true;
        Animate(openRotation, animationTime + 1f, openScale, animationTime + 0.5f, GameNames.Clips.ShowcaseOpening);
    }

    public void Close()
    {
        opened = false;
        Animate(closedRotation, animationTime, closedScale, animationTime, GameNames.Clips.ShowcaseClosing);
    }

    // The running pair is stopped first, so the object never turns or
    // grows toward two targets at once.
    void Animate(Vector3 rotation, float rotationTime, Vector3 scale, float scaleTime, string clip)
    {
        if (sound != null)
            sound.Play();
        if (rotationAnimation != null)
            rotationAnimation.Stop();
        if (scaleAnimation != null)
            scaleAnimation.Stop();
        if (animatedObject != null)
        {
            rotationAnimation = Tween.Rotate(animatedObject, TweenMode.To, rotation, Ease.QuartOut, rotationTime);
            scaleAnimation = Tween.Scale(animatedObject, TweenMode.To, scale, Ease.QuartOut, scaleTime);
        }
        PlayClip(clip);
    }

    void PlayClip(string clip)
    {
        if (buttonSprite != null)
            buttonSprite.Play(clip);
    }

    public void OnButtonInput(GuiInput input)
    {
        if (input.code == GuiInputCode.Press)
            PlayClip(opened ? GameNames.Clips.ShowcasePressOpen : GameNames.Clips.ShowcasePressClosed);
    }

    public void PressButton()
    {
        if (TitleScreen.menuBusy)
        {
            Debug.Log("ShowcasePage: the menu is busy, the button waits");
            return;
        }
        TitleScreen.menuBusy = true;
        if (opened)
        {
            PlayClip(GameNames.Clips.ShowcasePressOpen);
            if (titleScreen != null)
                titleScreen.StartGame();
        }
        else
        {
            PlayClip(GameNames.Clips.ShowcasePressClosed);
            if (carousel != null)
                carousel.ShowFirst();
        }
    }

    public void ResetShowcase()
    {
        if (titleScreen != null)
            titleScreen.EnableButtons();
        opened = true;
        PlayClip(GameNames.Clips.ShowcaseReset);
        if (titleScreen != null)
            titleScreen.EnableButtons();
        TitleScreen.menuBusy = false;
    }

    IEnumerator StopLater()
    {
        yield return new WaitForSeconds(2f);
        if (selected)
            yield break;
        if (secondCompanion != null)
            secondCompanion.Halt();
        if (crossingMover != null)
        {
            crossingMover.StopCrossing();
            crossingMover.soundOn = false;
        }
        if (useAmbientAnimator && ambientAnimator != null)
            ambientAnimator.StopAnimation();
    }
}
