/*
 * Looks up the system's own labels in a fixed table, with the text's enum value as the row and the
 * device's language as the column. Both public calls work the column out afresh through
 * LanguageIndex and keep nothing.
 */
#include "Platform/uikit/SystemScreenTexts.h"

#include "Platform/uikit/SimulatedDevice.h"

namespace
{
// English, French, German; in the order of SystemScreenText.
const char* const kTexts[][3] = {
    {"Cancel", "Annuler", "Abbrechen"},
    {"Send", "Envoyer", "Senden"},
    {"Done", "OK", "Fertig"},
    {"Saved Photos", "Photos enregistr\xC3\xA9""es", "Gesicherte Fotos"},
    {"No Photos", "Aucune photo", "Keine Fotos"},
    {"To:", "\xC3\x80 :", "An:"},
    {"Subject:", "Objet :", "Betreff:"},
    {"New Message", "Nouveau message", "Neue E-Mail"},
    {"App Store", "App Store", "App Store"},
    {"Loading\xE2\x80\xA6", "Chargement\xE2\x80\xA6", "Laden\xE2\x80\xA6"},
    {"This item is not available.", "Cet article n\xE2\x80\x99""est pas disponible.",
     "Dieser Artikel ist nicht verf\xC3\xBCgbar."},
    {"View", "Afficher", "Anzeigen"},
};

int LanguageIndex()
{
    // The profile's order decides, not the table's: {"es", "fr-CA", "en"} passes over "es", cuts
    // "fr-CA" to "fr" and gives 1.
    for (const std::string& language : GetSimulatedDevice().languages)
    {
        // "fr", "fr-CA", "fr_FR".
        const std::string code = language.substr(0, language.find_first_of("-_"));
        if (code == "en")
            return 0;
        if (code == "fr")
            return 1;
        if (code == "de")
            return 2;
    }
    return 0;
}
} // namespace

std::string SystemScreenLanguage()
{
    // In the order of kTexts' columns, as one index serves both arrays.
    const char* const codes[] = {"en", "fr", "de"};
    return codes[LanguageIndex()];
}

const char* GetSystemScreenText(SystemScreenText text)
{
    return kTexts[text][LanguageIndex()];
}
