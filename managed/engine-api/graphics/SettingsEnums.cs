namespace OrrexEngine
{
    // How fog thickens with distance.
    public enum FogMode
    {
        Linear = 1,
        Exponential = 2,
        ExponentialSquared = 3,
    }

    // How the shadow distance is fitted to the view.
    public enum ShadowProjection
    {
        CloseFit = 0,
        StableFit = 1,
    }

    // How many bones move each skinned vertex.
    public enum BlendWeights
    {
        OneBone = 1,
        TwoBones = 2,
        FourBones = 4,
    }
}
