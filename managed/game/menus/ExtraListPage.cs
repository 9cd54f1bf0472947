using System.Collections;
using OrrexEngine;

// A plain list page: its list scrolls only when Play is called by name, and
// keeps its place when the page leaves the view.
public class ExtraListPage : ScrollListPage, CarouselPage
{
    protected override string pageName { get { return "ExtraListPage"; } }

    public override void SetUp()
    {
        SetUpCard();
        HookList();
        ComputeListLength();
    }

    public void Select()
    {
        ShowCard(true);
        Debug.Log("ExtraListPage: selected");
        selected = true;
        StartCoroutine(CheckLater());
    }

    public void Deselect()
    {
        Debug.Log("ExtraListPage: deselected");
        selected = false;
        ShowCard(false);
        StartCoroutine(StopLater());
    }

    // The page does not start its own scroll: only Play by name does.
    IEnumerator CheckLater()
    {
        yield return new WaitForSeconds(playDelay);
    }

    IEnumerator StopLater()
    {
        yield return new WaitForSeconds(1f);
        if (!selected)
            playing = false;
    }
}
