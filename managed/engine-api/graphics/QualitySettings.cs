using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The player's quality levels: which one is current, and the settings of
    // the current one. Out-of-range levels are clamped; the choice is kept in
    // the player preference "OrrexGraphicsQuality". The properties come from
    // the manifest.
    public sealed partial class QualitySettings : Object
    {
        public QualitySettings()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetQualityLevel();

        // Expensive changes rebuild the drawing surface when the new level's
        // anti-aliasing or vertical sync differ from the old one's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetQualityLevel(int index, bool applyExpensiveChanges);

        public static void SetQualityLevel(int index)
        {
            SetQualityLevel(index, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IncreaseLevel(bool applyExpensiveChanges);

        public static void IncreaseLevel()
        {
            IncreaseLevel(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DecreaseLevel(bool applyExpensiveChanges);

        public static void DecreaseLevel()
        {
            DecreaseLevel(false);
        }
    }
}
