namespace GameScreensTests
{
    // Where the screen plan (content/game/README.md) lays one thing over
    // another: the layout checks let these overlaps through and no other.
    public static class ScreenPlan
    {
        // { under, over }: parts of the drawn paths.
        static readonly string[,] Over = {
            // The carousel's pages lie in the page band on the title panel.
            { "TitleScreen/Panel/", "PageCarousel/" },
            // The language panel's shown place is over the logo.
            { "TitleScreen/Logo", "LanguagePanel/" },
            // Play happens on the backdrop: everything of play lies over it.
            { "Backdrop", "" },
            // The item rows lie on their board.
            { "ItemBoard", "ItemScrollList/" },
            // The critters and the creature roam over everything of play.
            { "", "Critter" },
            { "", "CreatureHome/" },
            // The set-up panel's backdrop covers play; its well, hints,
            // buttons and notice lie over it.
            { "ItemSetupPanel/PanelBackdrop", "" },
            // The item panel's cover (its root, which holds the touches its
            // buttons do not take) covers play; its card and buttons lie
            // over it.
            { "ItemPanel$", "ItemPanel/" },
            // The opened entry's marker is zoomed to its row's middle, under
            // the panel's card.
            { "ItemScrollList/", "ItemPanel" },
            // The choices and their hints lie over the crossing path along
            // the bottom, the ground, the mover and the intro's pulses.
            { "TitleGroup/", "ChoiceList/" },
            { "TitleGroup/", "ChoiceMenu/Link" },
            { "IntroDirector/Pulses/", "ChoiceMenu/Link" },
            { "IntroDirector/Pulses/", "ChoiceList/" },
            { "TitleGroup/", "IntroDirector/Pulses/" },
        };

        // { a, b }: kept apart even where a row above lets one lie over the
        // other. The creature roams under the item rows and the add button.
        static readonly string[,] Apart = {
            { "CreatureHome/", "ItemScrollList/" },
            { "CreatureHome/", "AddButton" },
        };

        public static bool LiesOver(Drawn a, Drawn b)
        {
            return !Pairs(Apart, a, b) && Pairs(Over, a, b);
        }

        // A row of the table names a and b, in either order.
        static bool Pairs(string[,] table, Drawn a, Drawn b)
        {
            for (int i = 0; i < table.GetLength(0); ++i)
            {
                if (Holds(a.path, table[i, 0]) && Holds(b.path, table[i, 1]) || Holds(b.path, table[i, 0]) && Holds(a.path, table[i, 1]))
                    return true;
            }
            return false;
        }

        // A part ending with "$" is the whole path of a root object.
        static bool Holds(string path, string part)
        {
            if (part.EndsWith("$"))
                return path == part.Substring(0, part.Length - 1);
            return part.Length == 0 || ("/" + path).Contains("/" + part) || path.StartsWith(part);
        }
    }
}
