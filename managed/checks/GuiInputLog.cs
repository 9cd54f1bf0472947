using System.Collections.Generic;
using System.Globalization;
using OrrexEngine;
using OrrexGuiKit;

// Watches the GuiKitChecks controls: logs every input record one of them
// hands it, as "GuiInputLog: ButtonA 1 (60, 240) touch 0", and keeps them
// for the tests, with whether this behaviour's Update had run yet in the
// frame the record came (the kit's driver goes first).
public class GuiInputLog : MonoBehaviour
{
    public struct Entry
    {
        public GuiControl control;
        public GuiInput input;
        public int frame;
        public bool afterUpdate;
    }

    public GuiControl[] controls;

    private readonly List<Entry> m_Entries = new List<Entry>();
    private int m_UpdatedFrame = -1;

    public List<Entry> entries
    {
        get { return m_Entries; }
    }

    void Awake()
    {
        foreach (GuiControl control in controls)
        {
            GuiControl watched = control;
            watched.AddInputDelegate(input => Record(watched, input));
        }
    }

    void Update()
    {
        m_UpdatedFrame = Time.frameCount;
    }

    private void Record(GuiControl control, GuiInput input)
    {
        int frame = Time.frameCount;
        m_Entries.Add(new Entry { control = control, input = input, frame = frame, afterUpdate = m_UpdatedFrame == frame });
        Debug.Log("GuiInputLog: " + control.name + " " + input.code + " (" + F(input.position.x) + ", " +
                  F(input.position.y) + ") touch " + input.touchId);
    }

    static string F(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
