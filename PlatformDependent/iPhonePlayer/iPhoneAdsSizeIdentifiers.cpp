// Banner size identifier codes and the system's identifier texts.
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"

#include "Platform/iad/ADBannerView.h"

namespace
{
struct ChosenIdentifiers
{
    // A flag of its own, because the texts can be null even after the choice was made.
    bool chosen = false;
    const char* portrait = nullptr;
    const char* landscape = nullptr;
};

ChosenIdentifiers& Chosen()
{
    static ChosenIdentifiers identifiers;
    if (!identifiers.chosen)
    {
        identifiers.chosen = true;
        // The pair is taken whole: if either orientation's identifier is absent, both come from
        // the fixed-size names, so the two kinds are not mixed.
        if (ADBannerContentSizeIdentifierPortrait() != nullptr && ADBannerContentSizeIdentifierLandscape() != nullptr)
        {
            identifiers.portrait = ADBannerContentSizeIdentifierPortrait();
            identifiers.landscape = ADBannerContentSizeIdentifierLandscape();
        }
        else
        {
            identifiers.portrait = ADBannerContentSizeIdentifier320x50();
            identifiers.landscape = ADBannerContentSizeIdentifier480x32();
        }
    }
    return identifiers;
}
} // namespace

const char* SizeIdentifierForCode(int code)
{
    if (code == kADSizeIdentifierPortrait)
        return Chosen().portrait;
    if (code == kADSizeIdentifierLandscape)
        return Chosen().landscape;
    return nullptr;
}

int CodeForSizeIdentifier(const std::string& identifier)
{
    // The null test must come first, since comparing a std::string with a null pointer is
    // undefined.
    if (Chosen().portrait != nullptr && identifier == Chosen().portrait)
        return kADSizeIdentifierPortrait;
    if (Chosen().landscape != nullptr && identifier == Chosen().landscape)
        return kADSizeIdentifierLandscape;
    return kADSizeIdentifierNone;
}

void ResetSizeIdentifiersForTests()
{
    // Chosen() may fill the pair first, but the assignment then clears the flag, so the next
    // lookup chooses again.
    Chosen() = ChosenIdentifiers();
}
