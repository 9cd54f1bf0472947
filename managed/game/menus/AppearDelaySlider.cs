using OrrexSpriteKit;

// The critters' appear delay in seconds (counter2), from a table of 14.
public class AppearDelaySlider : OptionSlider
{
    static readonly int[] Delays = { 1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40 };

    public TextLabel valueText;

    public AppearDelaySlider()
    {
        stepCount = 14;
    }

    protected override int bound
    {
        get { return progress.counter2; }
        set { progress.counter2 = value; }
    }

    protected override bool NeedsDeviceProfile
    {
        get { return false; }
    }

    protected override void MakeSteps()
    {
        stepCount = Delays.Length;
        stepValues = (int[])Delays.Clone();
    }

    protected override int StepOf(int value)
    {
        return TableStepOf(value);
    }

    protected override void Show()
    {
        if (valueText != null)
            valueText.text = stepValues[current].ToString();
    }
}
