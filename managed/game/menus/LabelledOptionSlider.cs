using OrrexEngine;
using OrrexSpriteKit;

// A seven-step slider that shows only its current step's label.
public abstract class LabelledOptionSlider : OptionSlider
{
    public TextLabel[] valueLabels;
    public Color activeColour;
    public Color inactiveColour;

    protected override void Start()
    {
        // White, as the options page's other texts: a mid grey is too faint
        // on its dark card.
        activeColour = Color.white;
        inactiveColour = new Color(1f, 1f, 1f, 0f);
        base.Start();
    }

    protected override void MakeSteps()
    {
        MakeSevenSteps();
    }

    protected override int StepOf(int value)
    {
        int step = SevenStepOf(value, GetType().Name);
        return step;
    }

    protected override void Show()
    {
        if (valueLabels == null)
            return;
        for (int i = 0; i < valueLabels.Length; ++i)
            if (valueLabels[i] != null)
                valueLabels[i].color = i == current ? activeColour : inactiveColour;
    }
}
