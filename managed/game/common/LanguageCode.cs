// Language codes: the text form (the member's name) is what the saved
// progress and the sheets' paths hold. 0 is no language. Only the codes of
// the game's sheets so far; the numbers follow the system-language table.
public enum LanguageCode
{
    None = 0,
    DE = 22,
    EN = 25,
    FR = 34,
}
