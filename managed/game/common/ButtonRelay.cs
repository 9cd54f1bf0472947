using OrrexEngine;
using OrrexGuiKit;

// Sits on a screen-corner marker and reports its kit control's presses and
// their ends to the play manager, only while a game is on. The object's
// name tells the manager which corner it is.
public class ButtonRelay : MonoBehaviour
{
    public GuiControl control;
    public PlayManager target;
    public MonoBehaviour partner;

    void Start()
    {
        control = GetComponent<GuiControl>();
        if (control == null)
        {
            Debug.LogError("ButtonRelay: " + name + " has no kit control");
            return;
        }
        control.AddInputDelegate(OnInput);
        GameObject manager = GameObject.Find(GameNames.Objects.PlayManager);
        target = manager != null ? manager.GetComponent<PlayManager>() : null;
        GameObject title = GameObject.Find(GameNames.Objects.TitleScreen);
        partner = title != null ? title.GetComponent<TitleScreen>() : null;
        control.scriptTarget = partner;
    }

    void OnInput(GuiInput input)
    {
        if (target == null || !target.playing)
            return;
        switch (input.code)
        {
        case GuiInputCode.Press:
            Debug.Log("ButtonRelay: corner " + name + " pressed");
            target.SetCornerTouched(name, true);
            break;
        case GuiInputCode.ReleaseOff:
        case GuiInputCode.Release:
        case GuiInputCode.Stopped:
        case GuiInputCode.Cancelled:
            target.SetCornerTouched(name, false);
            break;
        }
    }
}
