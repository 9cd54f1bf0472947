#pragma once
// Where each part of a system screen goes, in points of the view it covers
// (the GL view, origin at the top left): the shapes the host draws and the
// controls the user taps, from one layout so that a tap lands on what is
// drawn. Texts are measured in DejaVu Sans through cairo, wrapped and cut
// to fit. The system's plain style: white screens under a light bar, tinted
// button texts, an alert in a rounded box over the dimmed application.
// Main thread.

#include "Platform/uikit/CGGeometry.h"
#include "Platform/uikit/SystemScreenStack.h"

#include <cstdint>
#include <string>
#include <vector>

struct SystemScreenShape
{
    enum Kind
    {
        kFill,
        kRoundedFill,
        // One line of text in the rectangle, centred on its height.
        kText,
        // The album picture at text (a path), filling the square.
        kPicture,
    };
    Kind kind = kFill;
    CGRect rect;
    // 0xRRGGBBAA.
    uint32_t colour = 0x000000FF;
    float radius = 0.0f;
    std::string text;
    // [Units: points]
    float fontSize = 17.0f;
    bool bold = false;
    enum Align
    {
        kLeft,
        kCentre,
        kRight,
    };
    Align align = kLeft;
};

struct SystemScreenControl
{
    CGRect frame;
    SystemScreenTap tap;
};

struct SystemScreenLayout
{
    // Bottom first.
    std::vector<SystemScreenShape> shapes;
    std::vector<SystemScreenControl> controls;
    // What takes touches: the whole view for a modal screen, the banner
    // alone for a banner.
    CGRect touchArea;
};

// [Units: points] view: the covered view's size.
SystemScreenLayout LayoutSystemScreen(const SystemScreenContent& content, const CGSize& view);
// A web view's page in its frame: the address along its top and, when
// known, the page's title below it.
SystemScreenLayout LayoutWebPage(const CGRect& frame, const std::string& address, const std::string& title);

// How far the picker's grid scrolls at most: 0 while it fits the screen.
// [Units: points]
float SystemScreenScrollLimit(const SystemScreenContent& picker, const CGSize& view);

// Measuring, for the layouts and their tests. [Units: points]
float SystemScreenTextWidth(const std::string& text, float fontSize, bool bold);
// Lines of at most width: words kept whole where they fit, "\n" a break.
std::vector<std::string> WrapSystemScreenText(const std::string& text, float fontSize, bool bold, float width);
// The text, cut with "…" when it is wider than width.
std::string FitSystemScreenText(const std::string& text, float fontSize, bool bold, float width);
