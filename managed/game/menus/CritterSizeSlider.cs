// The critters' size index (counter4), 0 to 6. Its largest step opens the
// options page's panel B, once per run.
public class CritterSizeSlider : LabelledOptionSlider
{
    protected override int bound
    {
        get { return progress.counter4; }
        set { progress.counter4 = value; }
    }

    protected override void Changed()
    {
        if (progress.counter4 != 6 || progress.option7)
            return;
        if (optionsPage != null)
            optionsPage.OpenPanelB();
        progress.option7 = true;
        progress.RequestSave();
    }
}
