using System.Collections;
using OrrexEngine;

// A list page with two blinking groups that run while it is in view. Its
// list takes touches whether the page is selected or not.
public class ScrollingListPage : ScrollListPage, CarouselPage
{
    public RandomBlinker extraA;
    public RandomBlinker extraB;

    protected override string pageName { get { return "ScrollingListPage"; } }
    protected override bool logsPlay { get { return false; } }

    public ScrollingListPage()
    {
        playDelay = 4f;
    }

    public override void SetUp()
    {
        HookList();
        SetUpCard();
        ComputeListLength();
    }

    public void Select()
    {
        Debug.Log("ScrollingListPage: selected");
        selected = true;
        if (extraA != null)
            extraA.Begin();
        if (extraB != null)
            extraB.Begin();
        ShowCard(true);
        StartCoroutine(PlayLater());
    }

    public void Deselect()
    {
        selected = false;
        Debug.Log("ScrollingListPage: deselected");
        ShowCard(false);
        StartCoroutine(StopLater());
    }

    IEnumerator PlayLater()
    {
        yield return new WaitForSeconds(playDelay);
        if (selected)
            Play();
    }

    IEnumerator StopLater()
    {
        yield return new WaitForSeconds(1f);
        if (selected)
            yield break;
        if (extraA != null)
            extraA.Stop();
        if (extraB != null)
            extraB.Stop();
        playing = false;
        if (list != null)
            list.scrollPosition = 0f;
    }
}
