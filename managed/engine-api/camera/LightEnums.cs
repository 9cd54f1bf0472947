namespace OrrexEngine
{
    // What a light is: a cone, parallel rays or a point lighting all around.
    public enum LightType
    {
        Spot = 0,
        Directional = 1,
        Point = 2,
    }

    // The shadows a light would cast; lights store them only.
    public enum LightShadows
    {
        None = 0,
        Hard = 1,
        Soft = 2,
    }

    // Whether a light lights per pixel, per vertex, or as its importance says.
    public enum LightRenderMode
    {
        Auto = 0,
        ForcePixel = 1,
        ForceVertex = 2,
    }
}
