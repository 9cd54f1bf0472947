using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// The simplest carousel page: its card lights up while selected, its
// animation plays while it is in view, and one object shows on the first
// run only.
public class AnimatedCardPage : MonoBehaviour, CarouselPage
{
    public Animation pageAnimation;
    public GameObject firstRunObject;
    public KitSprite card;
    public ProgressStore progress;
    public float pressOffsetY = CardLook.PressOffsetY;
    public float pressOffsetX = CardLook.PressOffsetX;
    public Vector3 restPosition;
    public Vector3 selectedPosition;
    public Vector3 restScale = CardLook.RestScale;
    public Vector3 selectedScale = CardLook.SelectedScale;
    public Color selectedColor = CardLook.SelectedColor;
    public Color restColor = CardLook.RestColor;

    const string NoAnimation = "AnimatedCardPage: no page animation";

    void Start()
    {
        SetUp();
    }

    public void SetUp()
    {
        GameObject store = GameObject.Find(GameNames.Objects.ProgressStore);
        progress = store != null ? store.GetComponent<ProgressStore>() : null;
        if (card != null)
            restPosition = card.gameObject.transform.localPosition;
        selectedPosition = CardLook.Pressed(restPosition, pressOffsetX, pressOffsetY);
        restScale = CardLook.RestScale;
        selectedScale = CardLook.SelectedScale;
        selectedColor = CardLook.SelectedColor;
        restColor = CardLook.RestColor;
        if (card != null)
            card.color = restColor;
        if (firstRunObject == null)
            return;
        if (progress == null)
        {
            Debug.LogError("AnimatedCardPage: no " + GameNames.Objects.ProgressStore + ", the first-run object stays hidden");
            firstRunObject.SetActiveRecursively(false);
            return;
        }
        firstRunObject.SetActiveRecursively(progress.firstRun);
    }

    public void Select()
    {
        CardLook.Show(card, selectedPosition, selectedScale, selectedColor, "AnimatedCardPage");
        Debug.Log("AnimatedCardPage: selected");
        PlayPageAnimation();
    }

    public void Deselect()
    {
        Debug.Log("AnimatedCardPage: deselected");
        CardLook.Show(card, restPosition, restScale, restColor, "AnimatedCardPage");
        StopPageAnimationLater();
    }

    public void SpareOperation1()
    {
    }

    public void SpareOperation2()
    {
    }

    public void PlayPageAnimation()
    {
        Debug.Log("AnimatedCardPage: the page animation plays");
        if (pageAnimation != null)
            pageAnimation.Play();
        else
            Debug.Log(NoAnimation);
    }

    public void StopPageAnimationLater()
    {
        Debug.Log("AnimatedCardPage: the page animation stops in 1 s");
        if (pageAnimation != null)
            StartCoroutine(StopLater());
        else
            Debug.Log(NoAnimation);
    }

    // Stops even when the page came back meanwhile.
    IEnumerator StopLater()
    {
        yield return new WaitForSeconds(1f);
        pageAnimation.Stop();
    }

    public void HideFirstRunObject()
    {
        if (firstRunObject != null)
            firstRunObject.SetActiveRecursively(false);
    }
}
