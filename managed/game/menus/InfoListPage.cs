using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexNativeKit;

// A list page with three link buttons and a mail button. Its list scrolls
// by itself once the page has stayed in view for playDelay, and takes
// touches only while the page is selected.
public class InfoListPage : ScrollListPage, CarouselPage
{
    public GuiListItem[] items;
    public GameObject removedObject;

    protected override string pageName { get { return "InfoListPage"; } }
    protected override GuiListItem[] lengthItems { get { return items; } }

    public override void SetUp()
    {
        SetUpCard();
        SetTouchable(false);
        items = listItems;
        if (removedObject != null)
            Destroy(removedObject);
        HookList();
        ComputeListLength();
    }

    void SetTouchable(bool on)
    {
        if (list != null && list.gameObject.collider != null)
            list.gameObject.collider.enabled = on;
    }

    public void Select()
    {
        ShowCard(true);
        Debug.Log("InfoListPage: selected");
        selected = true;
        SetTouchable(true);
        StartCoroutine(PlayLater());
    }

    public void Deselect()
    {
        Debug.Log("InfoListPage: deselected");
        selected = false;
        ShowCard(false);
        SetTouchable(false);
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
        playing = false;
        if (list != null)
            list.scrollPosition = 0f;
    }

    public void OpenLinkA()
    {
        OpenLink(GameNames.Urls.InfoLinkA);
    }

    public void OpenLinkB()
    {
        OpenLink(GameNames.Urls.InfoLinkB);
    }

    public void OpenLinkC()
    {
        OpenLink(GameNames.Urls.InfoLinkC);
    }

    // The player only records the address, so the log shows which one.
    static void OpenLink(string address)
    {
        Debug.Log("InfoListPage: opening " + address);
        Application.OpenURL(address);
    }

    public void SendMail()
    {
        Debug.Log("InfoListPage: mail");
        if (NativeKit.IsMailAvailable())
            NativeKit.ShowMailComposer(GameNames.Urls.MailTo, GameNames.Urls.MailSubject, GameNames.Urls.MailBody, false);
    }
}
