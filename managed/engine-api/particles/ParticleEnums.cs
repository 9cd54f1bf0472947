namespace OrrexEngine
{
    // The values are the native renderer's.
    public enum ParticleSystemRenderMode
    {
        Billboard = 0,
        Stretch = 1,
        HorizontalBillboard = 2,
        VerticalBillboard = 3,
        Mesh = 4,
    }
}

namespace OrrexEngine
{
    // How a legacy renderer lays out its quads; the values are the native
    // arrangement's.
    public enum ParticleRenderMode
    {
        Billboard = 0,
        SortedBillboard = 2,
        Stretch = 3,
        HorizontalBillboard = 4,
        VerticalBillboard = 5,
    }
}
