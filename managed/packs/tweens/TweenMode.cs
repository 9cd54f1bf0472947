namespace OrrexTweens
{
    // What a tween's value means.
    public enum TweenMode
    {
        // An offset: the run goes from the start value to the start value plus it.
        By = 0,
        // A target: the run goes from the start value to it.
        To = 1,
    }
}
