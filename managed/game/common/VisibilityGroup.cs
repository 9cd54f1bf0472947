using OrrexEngine;
using OrrexSpriteKit;

// A group of menu objects hidden and shown together: by deactivating a
// panel object, or in renderer mode by switching a renderer off and
// dimming the group's labels. Showing again leaves the labels dimmed.
public class VisibilityGroup : MonoBehaviour
{
    public GameObject[] members;
    public GameObject panel;
    public GameObject rendererHolder;
    // Set: the members' renderers are switched too; every member must be set.
    public bool hideMembers;
    public Color dimColour = new Color(0.5f, 0.5f, 0.5f, 0f);
    public bool rendererMode;

    public void HideGroup()
    {
        if (hideMembers)
            SwitchMembers(false);
        if (!rendererMode)
        {
            if (panel != null)
                panel.active = false;
            return;
        }
        SwitchHolder(false);
        if (members == null)
            return;
        foreach (GameObject member in members)
        {
            if (member == null)
                continue;
            TextLabel label = member.GetComponent<TextLabel>();
            if (label != null)
                label.SetColor(dimColour.r, dimColour.g, dimColour.b, dimColour.a);
        }
    }

    public void ShowGroup()
    {
        if (hideMembers)
            SwitchMembers(true);
        if (!rendererMode)
        {
            if (panel != null)
                panel.active = true;
            return;
        }
        SwitchHolder(true);
    }

    void SwitchMembers(bool on)
    {
        foreach (GameObject member in members)
            member.renderer.enabled = on;
    }

    void SwitchHolder(bool on)
    {
        if (rendererHolder != null && rendererHolder.renderer != null)
            rendererHolder.renderer.enabled = on;
    }
}
