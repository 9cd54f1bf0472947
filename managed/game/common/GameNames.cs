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
        public const string ShakeDetector = "ShakeDetector";
        public const string ChoiceMenu = "ChoiceMenu";
        public const string TouchPad = "TouchPad";
        // The play scene's link to its play manager.
        public const string SceneLink = "SceneLink";
        public const string LanguagePanel = "LanguagePanel";
        // The play scene's camera, which the grab carries the critter with.
        public const string PlayCamera = "PlayCamera";
        // The list a choice hands its content to, and the choice click.
        public const string ChoiceList = "ChoiceList";
        public const string ChoiceClick = "ChoiceClick";

        public const string PlacedItemStore = "PlacedItemStore";
        public const string ItemPanel = "ItemPanel";
        public const string BackdropController = "BackdropController";
        public const string ItemSetupPanel = "ItemSetupPanel";
        public const string PhotoImporter = "PhotoImporter";
        public const string PickerSwitch = "PickerSwitch";
        // The item list (kit scroll list and list manager), its first entry
        // and the click sounds of the entries and of the placed items' handles.
        public const string ItemList = "ItemScrollList";
        public const string FirstListEntry = "ListEntry0";
        public const string ListClickSound = "ListClickSound";
        public const string HandleClickSound = "HandleClickSound";

        public const string PageCarousel = "PageCarousel";
        public const string OptionsPage = "OptionsPage";

        // The play scene's parts the play manager finds: the end-of-game
        // sound, the overlay that covers the switch to and from play and the
        // group hidden while playing.
        public const string PlayEndSound = "PlayEndSound";
        public const string PlayOverlay = "PlayOverlay";
        public const string HiddenGroup = "HiddenGroup";

        // The four screen-corner markers; their names tell the corners apart.
        public const string CornerTopLeft = "CornerTopLeft";
        public const string CornerTopRight = "CornerTopRight";
        public const string CornerBottomRight = "CornerBottomRight";
        public const string CornerBottomLeft = "CornerBottomLeft";

        // The critter's two parts faded to their own alphas.
        public const string CritterHead = "CritterHead";
        public const string CritterTail = "CritterTail";

        // The title's parts the title screen and the intro find.
        public const string CrossingMover = "CrossingMover";
        public const string SoundSwitch = "SoundSwitch";
        public const string TitleGroup = "TitleGroup";
        public const string TitleTweener = "TitleTweener";
        public const string TitleCompanion = "TitleCompanion";
        // The title's second companion, the prop that spins on a drag.
        public const string SpinningProp = "SpinningProp";
        // The showcase page and the object it takes under itself.
        public const string ShowcasePage = "ShowcasePage";
        public const string ShowcaseDisplay = "ShowcaseDisplay";
        public const string AnimatedCardPage = "AnimatedCardPage";
        public const string InfoListPage = "InfoListPage";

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

        // The title's label shown only once a language other than the
        // default is picked.
        public const string LanguageNote = "LanguageNote";
        // The two brushes a falling critter passes without a rustle.
        public const string QuietBrushA = "QuietBrushA";
        public const string QuietBrushB = "QuietBrushB";
    }

    // Tags compared with GameObject.tag or CompareTag.
    public static class Tags
    {
        // The colliders whose trigger messages turn the creature.
        public const string CreatureTrigger = "creatureTrigger";

        // The list entries and the placed items alike.
        public const string ListEntry = "ListEntry";

        // The title's crossing mover, which the contact pulses answer.
        public const string CrossingMover = "crossingMover";

        // What a critter's trigger watch answers: a stop, a nudge, a brush.
        public const string CritterStop = "critterStop";
        public const string CritterNudge = "critterNudge";
        public const string CritterBrush = "critterBrush";
    }

    // Layer numbers, and the layer found by name (LayerMask.NameToLayer).
    public static class Layers
    {
        public const int Props = 8;
        public const int Critters = 9;
        public const int Falling = 13;
        public const string Overlay = "Overlay";
    }

    // Input axes of the settings' input manager.
    public static class Axes
    {
        public const string Horizontal = "Horizontal";
        public const string Vertical = "Vertical";
    }

    // Animation clip and sprite clip names played by name.
    public static class Clips
    {
        // The critter's transform clips.
        public const string CritterRest = "critterRest";
        public const string CritterIdle0 = "critterIdle0";
        public const string CritterIdle1 = "critterIdle1";
        public const string CritterIdle2 = "critterIdle2";
        public const string CritterIdle3 = "critterIdle3";
        public const string CritterIdle4 = "critterIdle4";
        public const string CritterStep = "critterStep";
        // The animated card page's clip.
        public const string CardPage = "cardPage";
        // The showcase's start button.
        public const string ShowcasePressOpen = "startPressOpen";
        public const string ShowcasePressClosed = "startPressClosed";
        public const string ShowcaseReset = "startReset";
        public const string ShowcaseOpening = "startOpening";
        public const string ShowcaseClosing = "startClosing";
        // The spinning prop's four idle clips.
        public const string PropIdle0 = "propIdle0";
        public const string PropIdle1 = "propIdle1";
        public const string PropIdle2 = "propIdle2";
        public const string PropIdle3 = "propIdle3";
        public const string CritterGrab = "critterGrab";
        public const string CritterHeld = "critterHeld";
        public const string CritterFlungA = "critterFlungA";
        public const string CritterFlungB = "critterFlungB";
        public const string CritterLanding = "critterLanding";
        public const string CritterStruggle = "critterStruggle";
        public const string CritterNibble = "critterNibble";
        public const string CritterEntryRest = "critterEntryRest";
        public const string CritterKnock = "critterKnock";
        // The creature's transform clips.
        public const string CreatureRest1 = "creatureRest1";
        public const string CreatureRest2 = "creatureRest2";
        public const string CreatureRest3 = "creatureRest3";
        public const string CreatureRest4 = "creatureRest4";
        public const string CreatureIdle1 = "creatureIdle1";
        public const string CreatureIdle2 = "creatureIdle2";
        public const string CreatureIdle3 = "creatureIdle3";
        public const string CreatureIdle4 = "creatureIdle4";
        public const string CreatureIdle5 = "creatureIdle5";
        public const string CreatureRun = "creatureRun";
        public const string CreatureWalkA = "creatureWalkA";
        public const string CreatureWalkB = "creatureWalkB";
        public const string CreatureRunA = "creatureRunA";
        public const string CreatureRunB = "creatureRunB";
        public const string CreatureHit = "creatureHit";

        // The title's clip, and the intro's two title sprites' clips per language.
        public const string TitleIntro = "titleIntro";
        public const string TitleSparkle = "sparkle";
        public const string IntroTitleAEn = "introTitleAEN";
        public const string IntroTitleBEn = "introTitleBEN";
        public const string IntroTitleAFr = "introTitleAFR";
        public const string IntroTitleBFr = "introTitleBFR";
        public const string IntroTitleADe = "introTitleADE";
        public const string IntroTitleBDe = "introTitleBDE";
        public const string IntroTitleAEs = "introTitleAES";
        public const string IntroTitleBEs = "introTitleBES";
        public const string IntroTitleAIt = "introTitleAIT";
        public const string IntroTitleBIt = "introTitleBIT";
        public const string IntroTitleAPt = "introTitleAPT";
        public const string IntroTitleBPt = "introTitleBPT";
        public const string IntroTitleANl = "introTitleANL";
        public const string IntroTitleBNl = "introTitleBNL";
        public const string IntroTitleAJa = "introTitleAJA";
        public const string IntroTitleBJa = "introTitleBJA";
        public const string IntroTitleAZh = "introTitleAZH";
        public const string IntroTitleBZh = "introTitleBZH";
        public const string IntroTitleAKo = "introTitleAKO";
        public const string IntroTitleBKo = "introTitleBKO";
        public const string IntroTitleARu = "introTitleARU";
        public const string IntroTitleBRu = "introTitleBRU";
        public const string IntroTitleASv = "introTitleASV";
        public const string IntroTitleBSv = "introTitleBSV";
        public const string IntroTitleADa = "introTitleADA";
        public const string IntroTitleBDa = "introTitleBDA";

        // The choice menu's decorations.
        public const string MenuLoop = "menuLoop";


        // A list entry's neutral and alternate clips per screen kind.
        // The backdrop's logo on small and on large screens.
        public const string LogoSmall = "logoSmall";
        public const string LogoLarge = "logoLarge";
        public const string EntryNeutral0 = "entryNeutral0";
        public const string EntryNeutral2 = "entryNeutral2";
        public const string EntryNeutral1 = "entryNeutral1";
        public const string EntryAlternate0 = "entryAlternate0";
        public const string EntryAlternate2 = "entryAlternate2";
        public const string EntryAlternate1 = "entryAlternate1";

        // An option switch's two looks.
        public const string SwitchOn = "optionOn";
        public const string SwitchOff = "optionOff";
    }

    // Sound clip names.
    public static class Sounds
    {
        // The critter's voiced set.
        public const string CrawlFast = "crawlFast";
        public const string CrawlSlow = "crawlSlow";
        public const string RestLoop = "restLoop";
        public const string Call1 = "call1";
        public const string Call2 = "call2";
        public const string Call3 = "call3";
        public const string Grunt1 = "grunt1";
        public const string Grunt2 = "grunt2";
        public const string Cry1 = "cry1";
        public const string Cry2 = "cry2";
        public const string Cry3 = "cry3";
        public const string Cry4 = "cry4";
        public const string Cry5 = "cry5";
        public const string Cry6 = "cry6";
        // Its plain set.
        public const string CrawlFastPlain = "crawlFastPlain";
        public const string CrawlSlowPlain = "crawlSlowPlain";
        public const string RestLoopPlain = "restLoopPlain";
        public const string CallPlain1 = "callPlain1";
        public const string CallPlain2 = "callPlain2";
        public const string CallPlain3 = "callPlain3";
        public const string Settle = "settle";
        // Both sets.
        public const string Rustle1 = "rustle1";
        public const string Rustle2 = "rustle2";
        public const string Rustle3 = "rustle3";
        public const string GrabSound = "grabSound";
        public const string CritterVoice = "critterVoice";
        // The end of a game.
        public const string PlayEnd = "playEnd";
        // The creature's eleven clips (the third also its run-away sound).
        public const string CreatureSound1 = "creatureSound1";
        public const string CreatureSound2 = "creatureSound2";
        public const string CreatureSound3 = "creatureSound3";
        public const string CreatureSound4 = "creatureSound4";
        public const string CreatureSound5 = "creatureSound5";
        public const string CreatureSound6 = "creatureSound6";
        public const string CreatureSound7 = "creatureSound7";
        public const string CreatureSound8 = "creatureSound8";
        public const string CreatureSound9 = "creatureSound9";
        public const string CreatureSound10 = "creatureSound10";
        public const string CreatureSound11 = "creatureSound11";
        // The crossing mover's pass.
        public const string Crossing = "crossing";

        // The item list's and the placed items' handles' clicks.
        public const string ListClick = "listClick";
        public const string HandleClick = "handleClick";
    }

    // Material names compared by scripts.
    public static class Materials
    {
        // The two materials the low tier exchanges on the swap objects.
        public const string SwapHighA = "propHighA";
        public const string SwapHighB = "propHighB";
    }

    // Engine classes added by name (no managed class stands for them).
    public static class Classes
    {
        public const string MeshRenderer = "MeshRenderer";
    }

    // Shader property names.
    public static class Properties
    {
        public const string MainTexture = "_MainTex";
        public const string Color = "_Color";
        // The motion vector the feed hands a material.
        public const string MotionVector = "_MotionVector";
    }

    // Paths for Resources.Load; a path ending in "/" is a folder prefix.
    public static class Resources
    {
        // The localization's settings asset, loaded from the sheets' folder
        // by its file name.
        public const string LocalizationSettings = "Languages/Settings.asset";
        // A sheet is Languages + code + SheetSeparator + sheet name.
        public const string Languages = "Languages/";
        public const string SheetSeparator = "_";
        // A language's own asset is LocalizedAssets + code + "/" + name.
        public const string LocalizedAssets = "Localized/";
    }

    // Player preference keys.
    public static class Keys
    {
        // An int: 0 or missing until the game has run once.
        public const string HasRun = "orrexHasRun";
        // The chosen language's code.
        public const string Language = "orrexLanguageKey";
    }

    // Localization: the message every root object gets when the language
    // changes, the prefix a missing key is shown with, and every key the
    // scripts ask for. Each sheet of each language holds every key
    // (the expander refuses one that lacks a key).
    public static class Text
    {
        public const string LanguageChanged = "LanguageChanged";
        public const string MissingPrefix = "Missing key: ";

        public const string Title = "title";
        public const string TitleTap = "titleTap";
        public const string TitleWelcome = "titleWelcome";
        public const string IntroLoading = "introLoading";
        public const string OptionsTitle = "optionsTitle";
        public const string OptionsSound = "optionsSound";
        public const string OptionsSoundOn = "optionsSoundOn";
        public const string OptionsSoundOff = "optionsSoundOff";
        public const string OptionsCritters = "optionsCritters";
        public const string OptionsSize = "optionsSize";
        public const string OptionsCritterSize = "optionsCritterSize";
        public const string OptionsWait = "optionsWait";
        public const string OptionsSpeed = "optionsSpeed";
        public const string OptionsTilt = "optionsTilt";
        public const string OptionsLanguage = "optionsLanguage";
        public const string PageInfo = "pageInfo";
        public const string PageInfoText = "pageInfoText";
        public const string PageMail = "pageMail";
        public const string PageWeb = "pageWeb";
        public const string PageItems = "pageItems";
        public const string PageChoices = "pageChoices";
        public const string PanelLanguage = "panelLanguage";
        public const string PanelItemAdd = "panelItemAdd";
        public const string PanelItemRemove = "panelItemRemove";
        public const string PanelItemDone = "panelItemDone";
        public const string PanelBack = "panelBack";
        public const string LookSpots = "lookSpots";
        public const string LookStripes = "lookStripes";
        public const string LookStar = "lookStar";
        public const string LookHeart = "lookHeart";
        public const string LookRing = "lookRing";
        public const string CreatureName = "creatureName";
        public const string OptionVoices = "optionVoices";
        public const string OptionRoam = "optionRoam";
        public const string OptionMixed = "optionMixed";
        public const string OptionSmallPhotos = "optionSmallPhotos";
        public const string TipTouch = "tipTouch";
        public const string TipShake = "tipShake";
        public const string TipFling = "tipFling";
        public const string TipPhoto = "tipPhoto";
        public const string TipChoose = "tipChoose";
        public const string HintPick = "hintPick";
        public const string HintPlace = "hintPlace";
        public const string HintSize = "hintSize";
        public const string HintTurn = "hintTurn";
        public const string ItemPhoto = "itemPhoto";
        public const string ItemNew = "itemNew";
        public const string ItemBirdhouse = "itemBirdhouse";
        public const string ItemCan = "itemCan";
        public const string ItemPot = "itemPot";
        public const string ItemUseNote = "itemUseNote";
        public const string ItemFull = "itemFull";
        public const string ItemFullNote = "itemFullNote";
        public const string ItemFullRoom = "itemFullRoom";
        public const string PanelKeep = "panelKeep";
        public const string PanelOk = "panelOk";
        public const string PhotoRefused = "photoRefused";
        public const string PhotoRefusedPick = "photoRefusedPick";
        public const string FlowerRose = "flowerRose";
        public const string FlowerViolet = "flowerViolet";
        public const string FlowerDaisy = "flowerDaisy";
    }

    // Save identifiers of the save-data serializer.
    public static class Identifiers
    {
        // The progress store's values: one record each, tagged with the
        // value's field name, in one file under the documents folder.
        public const string Progress = "progress.sav?tag=";

        // A placed item's slot: the file Slot + its id, one tag per value,
        // so deleting the slot identifier deletes them all.
        public const string Slot = "slot";
        public const string SlotTexture = "?tag=texture";
        public const string SlotScaleA = "?tag=scaleA";
        public const string SlotScaleB = "?tag=scaleB";
        public const string SlotScaleC = "?tag=scaleC";
        public const string SlotRotation = "?tag=rotation";
        public const string SlotState = "?tag=state";
        public static readonly string[] SlotValues =
            { SlotTexture, SlotScaleA, SlotScaleB, SlotScaleC, SlotRotation, SlotState };

        // A list entry's selected flag: its object name (or EntryPrefix and
        // its list index, for entries outside the item list) + Selected.
        public const string EntryPrefix = "entry";
        public const string Selected = ".sav?tag=selected";

        // The carousel's screenshots, carousel-<page>.png under the
        // documents folder.
        public const string CarouselShot = "carousel-";
    }

    // State texts that drive logic.
    public static class Labels
    {
        // The screen edges of ScriptMath.EdgeDistance.
        public const string EdgeTop = "T";
        public const string EdgeBottom = "B";
        public const string EdgeRight = "R";
        public const string EdgeLeft = "L";

        // The critter's activities (CritterController.stateLabel).
        public const string CritterIdleOff = "idle (not playing)";
        public const string CritterActing = "acting";
        public const string CritterChoosing = "choosing";
        public const string CritterToAppear = "to appear";
        public const string CritterStill = "still";
        public const string CritterDraw = "draw ";
        public const string CritterIdle = "idle";
        public const string CritterPoked = "poked";
        public const string CritterHurt = "hurt";
        public const string CritterToRoam = "to roam";
        public const string CritterNoRoam = "no roam";
        public const string CritterArrived = "arrived";
        public const string CritterSettling = "settling";
        public const string CritterReleased = "released";
        public const string CritterDodging = "dodging";
        public const string CritterKnocked = "knocked";
        public const string CritterFalling = "falling";
        public const string CritterGrabbed = "grabbed";
        public const string CritterHeld = "held";
        public const string CritterTossed = "tossed";
        public const string CritterFlung = "flung";
        public const string CritterLanding = "landing";
        public const string CritterAppearing = "appearing";
        public const string CritterWaiting = "waiting ";
        public const string CritterAppearWait = "appear wait";
        public const string CritterPlaced = "placed";
        public const string CritterTarget = "target ";
        public const string CritterWander = "wander";
        public const string CritterBackUp = "back up";
        public const string CritterLookAround = "look around";
        public const string CritterRoam = "roam";
        public const string CritterResting = "resting";
        public const string CritterNibble = "nibble";
        public const string CritterPokeKnock = "poke and knock";
        public const string CritterCrawlOut = "crawl out";
        public const string CritterFlee = "flee";
        public const string CritterHop = "hop away";
        public const string CritterSideRun = "side run";
        public const string CritterBackOff = "back off";
        public const string CritterReady = "ready";

        // The creature's activities (CreatureController.stateText).
        public const string CreatureRunAway = "creature runs away";
        public const string CreatureReact = "creature reacts";
        public const string CreatureTwitch = "creature twitches";
        public const string CreatureDash = "creature dashes";
        public const string CreaturePivotTurn = "creature turns";
        public const string CreatureExplore = "creature explores";
        // Where a dash from an edge first turns (CreatureController.dashDirection).
        public const string CreatureToBottomRight = "to bottom right";
        public const string CreatureToTopRight = "to top right";
        public const string CreatureToBottomLeft = "to bottom left";
        public const string CreatureToTopLeft = "to top left";
        public const string CreatureToRightCentre = "to right centre";
        public const string CreatureToLeftCentre = "to left centre";
        public const string CreatureToBottomCentre = "to bottom centre";
        public const string CreatureToTopCentre = "to top centre";
        // The creature's sound cues (CreatureController.PlaySoundCue).
        public const string CueWalk = "walk";
        public const string CueRun = "run";
        public const string CueAlarm = "alarm";
        public const string CueHit = "hit";
        public const string CueQuiet = "quiet";
        // Coroutines started and stopped by name: each is its method's name.
        public const string CreatureWiggleRoutine = "Wiggle";
        public const string CreatureFaceRoutine = "FaceToward";
        public const string CreatureRotateRoutine = "RotateTo";
        public const string CreaturePushRoutine = "PushLoop";
        public const string TiltRoutine = "TiltTracker";

        // The status overlay's three line prefixes.
        public const string OverlayAspect = "aspect: ";
        public const string OverlayState = "state: ";
        public const string OverlayImporter = "importer: ";
    }

    // The quality levels of the three device tiers (tier 1 the strongest).
    public static class Quality
    {
        public const string Tier1 = "High";
        public const string Tier2 = "Medium";
        public const string Tier3 = "Low";
    }

    // Methods the kit's controls call by name.
    public static class Methods
    {
        public const string Tap = "Tap";
        public const string Press = "Press";
        public const string Open = "Open";
        public const string Use = "Use";
        public const string Close = "Close";
        public const string CloseVariant = "CloseVariant";
        public const string Turn = "Turn";
        public const string Confirm = "Confirm";
        public const string AddItem = "AddItem";
        public const string DismissNotice = "DismissNotice";
        // A tap on the title's spinning prop plays one of its idle clips.
        public const string PlayRandomClip = "PlayRandomClip";
    }

    // Web addresses.
    public static class Urls
    {
        // The web view panel's start page and its second page.
        public const string WebStart = "https://example.org/";
        public const string WebSecond = "https://example.org/more-apps";
        // The info page's three links and its mail.
        public const string InfoLinkA = "https://example.org/about";
        public const string InfoLinkB = "https://example.org/help";
        public const string InfoLinkC = "https://example.org/credits";
        public const string MailTo = "hello@example.org";
        public const string MailSubject = "About the game";
        public const string MailBody = "Hello,";
    }

    // The store pages of the more-apps panel: App Store item ids (this game
    // first), and the key the product view takes an id under.
    public static class Store
    {
        public const int StartItem = 310000001;
        public const int PuzzlesItem = 310000002;
        public const int RacingItem = 310000003;
        public const int GardenItem = 310000004;
        public const string ItemKey = "id";
    }
}
