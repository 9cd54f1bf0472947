// The creature's size index (counter5), 0 to 6.
public class CreatureSizeSlider : LabelledOptionSlider
{
    protected override int bound
    {
        get { return progress.counter5; }
        set { progress.counter5 = value; }
    }
}
