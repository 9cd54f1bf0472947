// Every fixed text that a script looks up and the game's data must match,
// one nested class per kind. Scripts use these members, never a literal of
// the same text; the content sources name them as @Kind.Member
// (content/game/README.md). The content expander reads them by reflection
// and refuses a member of Objects, Tags, Layers, Clips, Sounds, Resources or
// Levels that no source provides, so names and data cannot drift apart.
// Log lines stay in their scripts.
public static class GameNames
{
    // Level names of the build, in the order of content/game/settings.json.
    public static class Levels
    {
        public const string Start = "Start";
        public const string Title = "Title";
        public const string TitleLite = "TitleLite";
        public const string Play = "Play";
    }

    // Names found with GameObject.Find; each equals the class of the
    // object's main behaviour.
    public static class Objects
    {
        public const string ProgressStore = "ProgressStore";
        public const string GameEvents = "GameEvents";
        public const string DeviceProfile = "DeviceProfile";
        public const string IntroDirector = "IntroDirector";
        public const string TitleScreen = "TitleScreen";
        public const string PlayManager = "PlayManager";

        // Placeholders the device profile's layout moves on the title, by
        // how: pushed back, raised, fine-tuned, dropped.
        public const string LayoutBackA = "LayoutBackA";
        public const string LayoutBackB = "LayoutBackB";
        public const string LayoutRaiseA = "LayoutRaiseA";
        public const string LayoutRaiseB = "LayoutRaiseB";
        public const string LayoutRaiseC = "LayoutRaiseC";
        public const string LayoutRaiseD = "LayoutRaiseD";
        public const string LayoutRaiseE = "LayoutRaiseE";
        public const string LayoutRaiseF = "LayoutRaiseF";
        public const string LayoutTuneA = "LayoutTuneA";
        public const string LayoutTuneB = "LayoutTuneB";
        public const string LayoutTuneC = "LayoutTuneC";
        public const string LayoutTuneD = "LayoutTuneD";
        public const string LayoutTuneE = "LayoutTuneE";
        public const string LayoutDropA = "LayoutDropA";
        public const string LayoutDropB = "LayoutDropB";
    }

    // Tags compared with GameObject.tag or CompareTag.
    public static class Tags
    {
    }

    // Layer numbers, and the layer found by name (LayerMask.NameToLayer).
    public static class Layers
    {
        public const int Props = 8;
        public const int Critters = 9;
        public const int Falling = 13;
        public const string Overlay = "Overlay";
    }

    // Animation clip and sprite clip names played by name.
    public static class Clips
    {
    }

    // Sound clip names.
    public static class Sounds
    {
    }

    // Material names compared by scripts.
    public static class Materials
    {
    }

    // Shader property names.
    public static class Properties
    {
    }

    // Paths for Resources.Load; a path ending in "/" is a folder prefix.
    public static class Resources
    {
    }

    // Player preference keys.
    public static class Keys
    {
        // An int: 0 or missing until the game has run once.
        public const string HasRun = "orrexHasRun";
    }

    // Save identifiers of the save-data serializer.
    public static class Identifiers
    {
        // The progress store's values: one record each, tagged with the
        // value's field name, in one file under the documents folder.
        public const string Progress = "progress.sav?tag=";
    }

    // State texts that drive logic.
    public static class Labels
    {
        // The screen edges of ScriptMath.EdgeDistance.
        public const string EdgeTop = "T";
        public const string EdgeBottom = "B";
        public const string EdgeRight = "R";
        public const string EdgeLeft = "L";
    }

    // The quality levels of the three device tiers (tier 1 the strongest).
    public static class Quality
    {
        public const string Tier1 = "High";
        public const string Tier2 = "Medium";
        public const string Tier3 = "Low";
    }

    // Web addresses.
    public static class Urls
    {
    }
}
