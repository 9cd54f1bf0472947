using System.Collections;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;

// What the list pages share: the card look, the list's length, and the
// scroll that runs from where the list stands to its end at a steady speed
// until a touch on the list stops it.
public abstract class ScrollListPage : MonoBehaviour
{
    public GuiScrollList list;
    public GuiListItem[] listItems;
    public KitSprite card;
    public float pressOffsetY = CardLook.PressOffsetY;
    public float pressOffsetX = CardLook.PressOffsetX;
    public Vector3 restPosition;
    public Vector3 selectedPosition;
    public Vector3 restScale = CardLook.RestScale;
    public Vector3 selectedScale = CardLook.SelectedScale;
    public Color selectedColor = CardLook.SelectedColor;
    public Color restColor = CardLook.RestColor;
    public bool playing;
    public float stepInterval = 0.025f;
    public float playDelay = 1.5f;
    public float scrollSpeed = 0.1f;
    public float listLength;
    public float scrollTime;
    public float stepCount;
    public float scrollStep;
    public bool selected;

    protected abstract string pageName { get; }
    // Whether Play logs its figures.
    protected virtual bool logsPlay { get { return true; } }

    void Start()
    {
        SetUp();
    }

    protected void SetUpCard()
    {
        if (card != null)
            restPosition = card.gameObject.transform.localPosition;
        selectedPosition = CardLook.Pressed(restPosition, pressOffsetX, pressOffsetY);
        restScale = CardLook.RestScale;
        selectedScale = CardLook.SelectedScale;
        selectedColor = CardLook.SelectedColor;
        restColor = CardLook.RestColor;
        if (card != null)
            card.color = restColor;
    }

    protected void ShowCard(bool on)
    {
        if (on)
            CardLook.Show(card, selectedPosition, selectedScale, selectedColor, pageName);
        else
            CardLook.Show(card, restPosition, restScale, restColor, pageName);
    }

    // The scene keeps the items as children; the list takes them in order.
    protected void HookList()
    {
        if (list == null)
            return;
        if (listItems != null)
        {
            foreach (GuiListItem item in listItems)
            {
                if (item != null && item.list != list)
                    list.InsertItem(item, -1);
            }
        }
        list.AddInputDelegate(OnListInput);
    }

    public abstract void SetUp();

    public void SpareOperation1()
    {
    }

    public void SpareOperation2()
    {
    }

    protected virtual GuiListItem[] lengthItems { get { return listItems; } }

    public void ComputeListLength()
    {
        listLength = 0f;
        GuiListItem[] counted = lengthItems;
        if (counted == null)
        {
            Debug.Log(pageName + ": no list items");
            return;
        }
        float sum = 0f;
        foreach (GuiListItem item in counted)
        {
            if (item == null)
                break;
            sum += item.length;
        }
        listLength = sum;
    }

    public void OnListInput(GuiInput input)
    {
        if (input.code == GuiInputCode.Press || input.code == GuiInputCode.Release)
            playing = false;
    }

    public void StopPlaying()
    {
        playing = false;
    }

    public void Play()
    {
        if (playing)
            return;
        playing = true;
        Log("list length " + listLength);
        Log("scroll speed " + scrollSpeed);
        // A list of no length has nothing to scroll; dividing by it would
        // give an endless step.
        if (listLength <= 0f || scrollSpeed <= 0f)
        {
            Debug.Log(pageName + ": nothing to scroll");
            return;
        }
        scrollTime = listLength / scrollSpeed;
        Log("scroll time " + scrollTime);
        stepCount = scrollTime / stepInterval;
        Log("step count " + stepCount);
        scrollStep = 1f / stepCount;
        Log("scroll step " + scrollStep);
        StartCoroutine(ScrollStep());
    }

    void Log(string text)
    {
        if (logsPlay)
            Debug.Log(pageName + ": " + text);
    }

    IEnumerator ScrollStep()
    {
        if (!playing || list == null)
        {
            yield return null;
            yield break;
        }
        float next = list.scrollPosition + scrollStep;
        list.scrollPosition = next;
        yield return new WaitForSeconds(stepInterval);
        if (next < 1f)
            StartCoroutine(ScrollStep());
    }
}
