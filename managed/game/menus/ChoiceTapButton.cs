using System.Collections;
using OrrexEngine;
using OrrexGuiKit;

// Turns touches on a kit control into taps on one item of the choice menu:
// a press released quickly and without moving far chooses the item (or
// highlights it) with a click. Every record still goes on to forwardTo.
public class ChoiceTapButton : MonoBehaviour
{
    public ChoiceItem item;
    public GuiControl forwardTo;
    public bool highlightRole;
    // [Units: s] A press may last this long and still be a tap.
    public float maxTapTime = 0.5f;
    // [Units: screen pixels] How far the pointer may move from the press.
    public float maxTapMove = 25.0f;

    public GuiControl inputElement;
    public AudioSource clickSound;
    public ChoiceMenu menu;
    public bool tracking;
    public bool cancelled;
    // A tap was taken less than a second ago.
    public bool fired;
    public float pressTime;
    public Vector3 pressPosition;
    public Vector3 currentPosition;

    void Start()
    {
        inputElement = GetComponent<GuiControl>();
        if (inputElement != null)
            inputElement.AddInputDelegate(OnInput);
        else
            Debug.LogError("ChoiceTapButton: no control on " + gameObject.name);
        GameObject click = GameObject.Find(GameNames.Objects.ChoiceClick);
        clickSound = click != null ? click.GetComponent<AudioSource>() : null;
        GameObject found = GameObject.Find(GameNames.Objects.ChoiceMenu);
        menu = found != null ? found.GetComponent<ChoiceMenu>() : null;
    }

    public void OnInput(GuiInput input)
    {
        if (forwardTo != null)
            forwardTo.ProcessInput(input);
        if (!tracking)
        {
            if (input.code == GuiInputCode.Press || input.code == GuiInputCode.Release)
            {
                tracking = true;
                pressTime = Time.time;
                cancelled = false;
                pressPosition = input.position;
            }
            return;
        }
        currentPosition = input.position;
        if (Vector3.Distance(currentPosition, pressPosition) > maxTapMove)
            cancelled = true;
        if (Time.time - pressTime > maxTapTime)
            cancelled = true;
        switch (input.code)
        {
            case GuiInputCode.ReleaseOff:
            case GuiInputCode.Release:
            case GuiInputCode.Stopped:
            case GuiInputCode.Cancelled:
                if (!cancelled)
                    OnTap();
                tracking = false;
                break;
        }
    }

    public void OnTap()
    {
        if (fired)
            return;
        fired = true;
        if (clickSound != null)
            clickSound.Play();
        if (item != null)
        {
            if (highlightRole)
                item.Highlight();
            else if (item.pressed)
            {
                if (menu != null)
                    menu.Select(item.choiceId);
            }
            else
            {
                Debug.Log("ChoiceTapButton: pressing choice " + item.choiceId + " first");
                item.Press();
            }
        }
        StartCoroutine(ReArm());
    }

    IEnumerator ReArm()
    {
        yield return new WaitForSeconds(1f);
        fired = false;
    }
}
