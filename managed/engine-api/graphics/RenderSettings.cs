namespace OrrexEngine
{
    // The loaded level's fog, ambient light, halo and flare strengths and
    // default skybox. Every property comes from the manifest; a level
    // without render settings reads 0 or null and ignores writes.
    public sealed partial class RenderSettings : Object
    {
        public RenderSettings()
        {
        }
    }
}
