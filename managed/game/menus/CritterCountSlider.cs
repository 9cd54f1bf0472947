using OrrexEngine;
using OrrexSpriteKit;

// The number of critters in a game (counter1), from minValue up to the
// number of placed items.
public class CritterCountSlider : OptionSlider
{
    public TextLabel valueText;
    public int minValue = 1;
    public int maxValue = 6;

    protected override int bound
    {
        get { return progress.counter1; }
        set { progress.counter1 = value; }
    }

    // The first run has no items yet: at least one step is kept.
    protected override void MakeSteps()
    {
        maxValue = Mathf.Max(minValue, progress.itemCount);
        Debug.Log("CritterCountSlider: up to " + maxValue + " (" + progress.itemCount + " items)");
        stepCount = maxValue - minValue + 1;
        stepValues = new int[stepCount];
        for (int i = 0; i < stepCount; ++i)
            stepValues[i] = minValue + i;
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
