using System.Collections;
using OrrexEngine;
using OrrexGuiKit;

// Steps the menu carousel from page to page: the new page is selected, the
// old one deselected, the kit's panel manager slides, and further steps wait
// until the step has settled. Steps are taken only while the title is up.
public class PageCarousel : MonoBehaviour
{
    // A component whose enabled flag makes each settled step save a screenshot.
    public Behaviour screenshotSwitch;
    public GuiPanelManager panelManager;
    public TitleScreen titleScreen;
    public GameObject[] pageObjects;
    public CarouselPage[] pages;
    public int pageCount;
    // [Units: s] Between a step and the next one allowed.
    public float settleDelay = 0.1f;
    public int currentIndex;
    public int previousIndex;
    public bool busy;

    const float ScreenshotWait = 1.5f;
    const int ScreenshotScale = 4;

    void Start()
    {
        SetUp();
    }

    public void SetUp()
    {
        pageCount = pageObjects != null ? pageObjects.Length : 0;
        panelManager = GetComponent<GuiPanelManager>();
        if (panelManager == null)
            Debug.LogError("PageCarousel: no panel manager on " + name);
        GameObject title = GameObject.Find(GameNames.Objects.TitleScreen);
        titleScreen = title != null ? title.GetComponent<TitleScreen>() : null;
        if (titleScreen == null)
            Debug.LogError("PageCarousel: no " + GameNames.Objects.TitleScreen + " found");
        pages = new CarouselPage[pageCount];
        for (int i = 0; i < pageCount; ++i)
        {
            pages[i] = FindPage(pageObjects[i]);
            if (pages[i] == null)
                Debug.LogError("PageCarousel: page object " + i + " has no page");
        }
        if (pageCount == 0)
            Debug.LogError("PageCarousel: no page objects");
    }

    // Each page class implements the interface itself; none derives from another.
    static CarouselPage FindPage(GameObject pageObject)
    {
        if (pageObject == null)
            return null;
        MonoBehaviour[] behaviours = pageObject.GetComponents<MonoBehaviour>();
        for (int i = 0; i < behaviours.Length; ++i)
        {
            CarouselPage page = behaviours[i] as CarouselPage;
            if (page != null)
                return page;
        }
        return null;
    }

    public void ShowNext()
    {
        Step(1);
    }

    public void ShowPrevious()
    {
        Step(-1);
    }

    // Used by the menu and by the showcase; it does not wait for the busy flag.
    public void ShowFirst()
    {
        if (busy || !OnTitle() || pageCount == 0)
            return;
        busy = true;
        currentIndex = 0;
        SwapPages();
        if (panelManager != null)
            panelManager.BringIn(0);
        StartCoroutine(Settle());
    }

    void Step(int direction)
    {
        if (TitleScreen.menuBusy)
        {
            Debug.Log("PageCarousel: the menu is busy, no step");
            return;
        }
        if (busy || !OnTitle() || pageCount == 0)
            return;
        TitleScreen.menuBusy = true;
        busy = true;
        currentIndex += direction;
        if (currentIndex >= pageCount)
            currentIndex = 0;
        else if (currentIndex < 0)
            currentIndex = pageCount - 1;
        SwapPages();
        if (panelManager != null)
        {
            if (direction > 0)
                panelManager.MoveForward();
            else
                panelManager.MoveBack();
        }
        StartCoroutine(Settle());
    }

    bool OnTitle()
    {
        return titleScreen != null && titleScreen.onTitle;
    }

    void SwapPages()
    {
        CarouselPage next = pages[currentIndex];
        if (next != null)
            next.Select();
        CarouselPage previous = previousIndex >= 0 && previousIndex < pageCount ? pages[previousIndex] : null;
        if (previous != null)
            previous.Deselect();
    }

    IEnumerator Settle()
    {
        yield return new WaitForSeconds(settleDelay);
        previousIndex = currentIndex;
        busy = false;
        if (titleScreen != null)
            titleScreen.EnableButtons();
        TitleScreen.menuBusy = false;
        if (screenshotSwitch == null || !screenshotSwitch.enabled)
            yield break;
        yield return new WaitForSeconds(ScreenshotWait);
        string file = GameNames.Identifiers.CarouselShot + currentIndex + ".png";
        Debug.Log("PageCarousel: saving the screenshot " + file);
        Application.CaptureScreenshot(file, ScreenshotScale);
    }
}
