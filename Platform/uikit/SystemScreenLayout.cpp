/*
 * Turns the content of a system screen or a web page into shapes to paint and frames to tap.
 * LayoutSystemScreen picks a layout function by kind; that function appends to one layout, and
 * since shapes are painted in the order appended, backgrounds go in first and whatever must cover
 * goes in later. Text lines pass through Text, which cuts them to their rectangle, while the
 * wrapping and width functions decide the positions beforehand. All measuring goes through one
 * cairo context kept for the process. PickerColumns serves both the grid and its scroll limit, so
 * the two agree on rows.
 */
#include "Platform/uikit/SystemScreenLayout.h"

#include "Platform/uikit/SystemScreenFont.h"
#include "Platform/uikit/SystemScreenTexts.h"

#include <cairo.h>

#include <algorithm>
#include <sstream>

namespace
{
const uint32_t kInk = 0x000000FF;
const uint32_t kGrey = 0x6D6D72FF;
// The system's tint, dark enough for 4.5 : 1 on the bar.
const uint32_t kTint = 0x0A60D0FF;
const uint32_t kWhite = 0xFFFFFFFF;
const uint32_t kBar = 0xF7F7F7FF;
const uint32_t kSeparator = 0xC8C7CCFF;
const uint32_t kAlertBox = 0xF4F4F4FF;
const uint32_t kDim = 0x00000066;
const uint32_t kBanner = 0xF4F4F4FF;
const uint32_t kAddressStrip = 0xEFEFF4FF;
const char* const kEllipsis = "\xE2\x80\xA6";

// [Units: points]
const float kBarHeight = 44.0f;
const float kButtonHeight = 44.0f;
const float kRowHeight = 44.0f;
const float kAlertWidth = 270.0f;
const float kBannerHeight = 64.0f;
const float kPictureGap = 4.0f;
const float kPictureCell = 79.0f;

// A single pixel is enough, since the context is only measured with and nothing is painted on it.
// It is made on first use and kept, and it has no scaling, so the widths it gives are in points.
cairo_t* Measure()
{
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

// Where the next code point of UTF-8 text starts.
size_t NextPoint(const std::string& text, size_t at)
{
    // Steps over the first byte, then over continuation bytes (10xxxxxx), so that a cut does not
    // fall inside a character: a three-byte character starting at 0 gives 3. The position passed
    // in must lie before the end of the text.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

SystemScreenShape Fill(const CGRect& rect, uint32_t colour, float radius = 0.0f)
{
    SystemScreenShape shape;
    shape.kind = radius > 0.0f ? SystemScreenShape::kRoundedFill : SystemScreenShape::kFill;
    shape.rect = rect;
    shape.colour = colour;
    shape.radius = radius;
    return shape;
}

SystemScreenShape Text(const CGRect& rect, const std::string& text, float size, bool bold, uint32_t colour,
                       SystemScreenShape::Align align)
{
    SystemScreenShape shape;
    shape.kind = SystemScreenShape::kText;
    shape.rect = rect;
    // The cut happens here, so shape.text can be shorter than the text passed in, and a rectangle
    // too narrow for the text shows up as an ellipsis rather than as overflow.
    shape.text = FitSystemScreenText(text, size, bold, rect.size.width);
    shape.fontSize = size;
    shape.bold = bold;
    shape.colour = colour;
    shape.align = align;
    return shape;
}

SystemScreenControl Control(const CGRect& frame, SystemScreenAnswer answer, int number = 0)
{
    SystemScreenControl control;
    control.frame = frame;
    control.tap.answer = answer;
    control.tap.number = number;
    return control;
}

// A bar button's width: its caption and a margin, at least a finger's.
float BarButtonWidth(const std::string& caption, bool bold, float width)
{
    if (caption.empty())
        return 0.0f;
    // The cap is applied last and so wins over the 44 points on a narrow screen: at a width of 320
    // it is 112, at 100 it is 35. Two buttons thus take at most 70 percent of the bar.
    return std::min(std::max(44.0f, SystemScreenTextWidth(caption, 17.0f, bold) + 16.0f), width * 0.35f);
}

// The bar along the top of a full screen: its buttons at the sides (none
// for an empty caption) and its title centred on the screen, or between
// the buttons where it does not fit so.
void AddBar(SystemScreenLayout* layout, float width, const std::string& title, const std::string& left,
            bool leftBold, SystemScreenAnswer leftAnswer, const std::string& right, bool rightBold,
            SystemScreenAnswer rightAnswer)
{
    layout->shapes.push_back(Fill(CGRectMake(0.0f, 0.0f, width, kBarHeight), kBar));
    layout->shapes.push_back(Fill(CGRectMake(0.0f, kBarHeight - 1.0f, width, 1.0f), kSeparator));
    const float leftWidth = BarButtonWidth(left, leftBold, width);
    const float rightWidth = BarButtonWidth(right, rightBold, width);
    const float titleWidth = SystemScreenTextWidth(title, 17.0f, true);
    // The wider button's margin is kept on both sides, which is what centres the title. With a
    // width of 320, no left button and a right one of 60, side is 68 and the title gets 184
    // points; a longer title moves to start at 8 and gets 244.
    const float side = std::max(leftWidth, rightWidth) + 8.0f;
    CGRect titleFrame = CGRectMake(side, 0.0f, width - 2.0f * side, kBarHeight);
    if (titleWidth > titleFrame.size.width)
        titleFrame = CGRectMake(leftWidth + 8.0f, 0.0f, width - leftWidth - rightWidth - 16.0f, kBarHeight);
    layout->shapes.push_back(Text(titleFrame, title, 17.0f, true, kInk, SystemScreenShape::kCentre));
    if (leftWidth > 0.0f)
    {
        layout->shapes.push_back(Text(CGRectMake(8.0f, 0.0f, leftWidth - 8.0f, kBarHeight), left, 17.0f, leftBold, kTint,
                                      SystemScreenShape::kLeft));
        layout->controls.push_back(Control(CGRectMake(0.0f, 0.0f, leftWidth, kBarHeight), leftAnswer));
    }
    if (rightWidth > 0.0f)
    {
        layout->shapes.push_back(Text(CGRectMake(width - rightWidth, 0.0f, rightWidth - 8.0f, kBarHeight), right, 17.0f,
                                      rightBold, kTint, SystemScreenShape::kRight));
        layout->controls.push_back(Control(CGRectMake(width - rightWidth, 0.0f, rightWidth, kBarHeight), rightAnswer));
    }
}

void LayoutAlert(const SystemScreenContent& alert, const CGSize& view, SystemScreenLayout* layout)
{
    layout->shapes.push_back(Fill(CGRectMake(0.0f, 0.0f, view.width, view.height), kDim));
    const float width = std::min(kAlertWidth, view.width - 40.0f);
    const float textWidth = width - 32.0f;
    const std::vector<std::string> title = WrapSystemScreenText(alert.title, 17.0f, true, textWidth);
    std::vector<std::string> message = WrapSystemScreenText(alert.message, 13.0f, false, textWidth);
    const int count = int(alert.buttons.size());
    // Two buttons side by side, the cancel button on the left; more in a
    // column, the cancel button last.
    const int rows = count == 2 ? 1 : count;
    const float buttons = float(rows) * kButtonHeight;
    const float gap = !title.empty() && !message.empty() ? 4.0f : 0.0f;
    // The 40 is 20 points above the text and 20 below it. One title line and two message lines
    // give 40 + 22 + 4 + 34 = 100.
    float text = 40.0f + float(title.size()) * 22.0f + gap + float(message.size()) * 17.0f;
    // A message too long for the screen is cut at its last line that fits.
    const float room = view.height - 20.0f - buttons;
    // Each pass drops a line and marks the one before it as cut; if that goes too, its mark goes
    // with it. On a view 320 high with two buttons, room is 256, so under a one-line title 11
    // message lines stay (253) and a twelfth (270) is dropped. A line made too wide by the mark is
    // cut again in Text.
    while (text > room && !message.empty())
    {
        message.pop_back();
        text -= 17.0f;
        if (!message.empty())
            message.back() += kEllipsis;
    }
    const float height = text + buttons;
    const CGRect box = CGRectMake((view.width - width) * 0.5f, (view.height - height) * 0.5f, width, height);
    layout->shapes.push_back(Fill(box, kAlertBox, 12.0f));
    float y = box.origin.y + 20.0f;
    for (const std::string& line : title)
    {
        layout->shapes.push_back(Text(CGRectMake(box.origin.x + 16.0f, y, textWidth, 22.0f), line, 17.0f, true, kInk,
                                      SystemScreenShape::kCentre));
        y += 22.0f;
    }
    y += gap;
    for (const std::string& line : message)
    {
        layout->shapes.push_back(Text(CGRectMake(box.origin.x + 16.0f, y, textWidth, 17.0f), line, 13.0f, false, kInk,
                                      SystemScreenShape::kCentre));
        y += 17.0f;
    }
    const float top = box.origin.y + text;
    for (int i = 0; i < count; ++i)
    {
        CGRect frame;
        if (count == 2)
            frame = CGRectMake(box.origin.x + float(i) * width * 0.5f, top, width * 0.5f, kButtonHeight);
        else
        {
            // The numbered order with the cancel button moved to the end.
            const int row = alert.hasCancelButton && count > 2 ? (i == 0 ? count - 1 : i - 1) : i;
            // With three buttons and a cancel button, index 0 goes to row 2, index 1 to row 0 and
            // index 2 to row 1.
            frame = CGRectMake(box.origin.x, top + float(row) * kButtonHeight, width, kButtonHeight);
        }
        layout->shapes.push_back(Fill(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 1.0f), kSeparator));
        if (count == 2 && i == 1)
            layout->shapes.push_back(Fill(CGRectMake(frame.origin.x, frame.origin.y, 1.0f, kButtonHeight), kSeparator));
        const bool cancel = alert.hasCancelButton && i == 0;
        layout->shapes.push_back(Text(CGRectMake(frame.origin.x + 8.0f, frame.origin.y, frame.size.width - 16.0f,
                                                 kButtonHeight),
                                      alert.buttons[size_t(i)], 17.0f, cancel, kTint, SystemScreenShape::kCentre));
        // The tap carries the index in alert.buttons, not the row, so moving the cancel button
        // down does not change what its tap reports.
        layout->controls.push_back(Control(frame, kSystemScreenAlertButton, i));
    }
}

// The grid's columns and the side of a picture. [Units: points]
int PickerColumns(const CGSize& view, float* side)
{
    // At a width of 320 this is 316 / 79 = 4 columns, with a side of (320 - 5 * 4) / 4 = 75. At
    // 200 only 2 would fit, so the minimum of 3 holds and the side shrinks to about 61.
    const int columns = std::max(3, int((view.width - kPictureGap) / kPictureCell));
    *side = (view.width - kPictureGap * float(columns + 1)) / float(columns);
    return columns;
}

void LayoutPicker(const SystemScreenContent& picker, const CGSize& view, SystemScreenLayout* layout)
{
    layout->shapes.push_back(Fill(CGRectMake(0.0f, 0.0f, view.width, view.height), kWhite));
    if (picker.pictures.empty())
        layout->shapes.push_back(Text(CGRectMake(20.0f, view.height * 0.5f - 15.0f, view.width - 40.0f, 30.0f),
                                      GetSystemScreenText(kSystemTextNoPhotos), 17.0f, false, kGrey,
                                      SystemScreenShape::kCentre));
    float side = 0.0f;
    const int columns = PickerColumns(view, &side);
    // The stored scroll is used only within the grid's range: a negative one shows the top, one
    // past the limit the last rows. The content itself is not changed.
    const float scroll = std::min(std::max(picker.scroll, 0.0f), SystemScreenScrollLimit(picker, view));
    for (size_t i = 0; i < picker.pictures.size(); ++i)
    {
        const int column = int(i) % columns, row = int(i) / columns;
        const CGRect frame = CGRectMake(kPictureGap + float(column) * (side + kPictureGap),
                                        kBarHeight + kPictureGap + float(row) * (side + kPictureGap) - scroll, side,
                                        side);
        // Only the rows in view, under the bar.
        if (frame.origin.y + side <= kBarHeight || frame.origin.y >= view.height)
            continue;
        SystemScreenShape picture;
        picture.kind = SystemScreenShape::kPicture;
        picture.rect = frame;
        picture.text = picker.pictures[i];
        layout->shapes.push_back(picture);
        // The tap area stops at the bar and at the view's bottom, though the picture keeps its
        // full square: one at y = 10 with a side of 75 can be tapped from 44 to 85 only. Without
        // this, a tap on the bar could hit a picture beneath it.
        const float top = std::max(frame.origin.y, kBarHeight);
        layout->controls.push_back(Control(
            CGRectMake(frame.origin.x, top, side, std::min(frame.origin.y + side, view.height) - top),
            kSystemScreenPicture, int(i) + 1));
    }
    // The bar over the rows scrolled under it.
    AddBar(layout, view.width, GetSystemScreenText(kSystemTextSavedPhotos), "", false, kSystemScreenCancel,
           GetSystemScreenText(kSystemTextCancel), false, kSystemScreenCancel);
}

void AddField(SystemScreenLayout* layout, float width, float y, const char* label, const std::string& value)
{
    const float labelWidth = SystemScreenTextWidth(label, 15.0f, false);
    layout->shapes.push_back(
        Text(CGRectMake(15.0f, y, labelWidth + 1.0f, kRowHeight), label, 15.0f, false, kGrey, SystemScreenShape::kLeft));
    const float x = 15.0f + labelWidth + 6.0f;
    layout->shapes.push_back(Text(CGRectMake(x, y, std::max(0.0f, width - x - 15.0f), kRowHeight), value, 15.0f, false,
                                  kInk, SystemScreenShape::kLeft));
    layout->shapes.push_back(Fill(CGRectMake(15.0f, y + kRowHeight - 1.0f, width - 15.0f, 1.0f), kSeparator));
}

void LayoutComposer(const SystemScreenContent& mail, const CGSize& view, SystemScreenLayout* layout)
{
    layout->shapes.push_back(Fill(CGRectMake(0.0f, 0.0f, view.width, view.height), kWhite));
    AddBar(layout, view.width, mail.subject.empty() ? GetSystemScreenText(kSystemTextNewMessage) : mail.subject,
           GetSystemScreenText(kSystemTextCancel), false, kSystemScreenCancel, GetSystemScreenText(kSystemTextSend), true,
           kSystemScreenSend);
    AddField(layout, view.width, kBarHeight, GetSystemScreenText(kSystemTextTo), mail.to);
    AddField(layout, view.width, kBarHeight + kRowHeight, GetSystemScreenText(kSystemTextSubject), mail.subject);
    float y = kBarHeight + 2.0f * kRowHeight + 10.0f;
    // Lines start at 142, below the bar and two fields, and the composer does not scroll, so the
    // rest is left undrawn: on a view 480 high 16 lines fit, the last ending at 462.
    for (const std::string& line : WrapSystemScreenText(mail.message, 15.0f, false, view.width - 30.0f))
    {
        if (y + 20.0f > view.height)
            break;
        layout->shapes.push_back(
            Text(CGRectMake(15.0f, y, view.width - 30.0f, 20.0f), line, 15.0f, false, kInk, SystemScreenShape::kLeft));
        y += 20.0f;
    }
}

void LayoutStorePage(const SystemScreenContent& store, const CGSize& view, SystemScreenLayout* layout)
{
    layout->shapes.push_back(Fill(CGRectMake(0.0f, 0.0f, view.width, view.height), kWhite));
    AddBar(layout, view.width, GetSystemScreenText(kSystemTextAppStore), "", false, kSystemScreenDone,
           GetSystemScreenText(kSystemTextDone), true, kSystemScreenDone);
    const float y = kBarHeight + (view.height - kBarHeight) * 0.3f;
    if (store.itemId != 0)
        layout->shapes.push_back(Text(CGRectMake(20.0f, y, view.width - 40.0f, 30.0f), std::to_string(store.itemId),
                                      22.0f, true, kInk, SystemScreenShape::kCentre));
    // A loaded item needs no line here; a state that is neither loaded nor loading reads as
    // unavailable.
    if (store.storeState != SystemScreenContent::kStoreLoaded)
        layout->shapes.push_back(Text(CGRectMake(20.0f, y + 40.0f, view.width - 40.0f, 24.0f),
                                      GetSystemScreenText(store.storeState == SystemScreenContent::kStoreLoading
                                                              ? kSystemTextLoading
                                                              : kSystemTextItemUnavailable),
                                      15.0f, false, kGrey, SystemScreenShape::kCentre));
}

void LayoutBanner(const SystemScreenContent& banner, const CGSize& view, SystemScreenLayout* layout)
{
    // A card along the top, over whatever lies below it.
    const CGRect frame = CGRectMake(8.0f, 8.0f, std::max(0.0f, view.width - 16.0f), kBannerHeight);
    // Replaces the whole view that LayoutSystemScreen set, so that touches beside the card are not
    // the banner's.
    layout->touchArea = frame;
    // One point larger than the card on each side and drawn first, so what the card leaves
    // uncovered is a thin outline; the radius grows by the same point to keep its corners even.
    layout->shapes.push_back(Fill(CGRectMake(frame.origin.x - 1.0f, frame.origin.y - 1.0f, frame.size.width + 2.0f,
                                             frame.size.height + 2.0f),
                                  kSeparator, 14.0f));
    layout->shapes.push_back(Fill(frame, kBanner, 13.0f));
    float actionWidth = 0.0f;
    const float right = frame.origin.x + frame.size.width - 15.0f;
    if (!banner.buttons.empty())
    {
        actionWidth = std::min(SystemScreenTextWidth(banner.buttons[0], 15.0f, true), view.width * 0.3f);
        layout->shapes.push_back(Text(CGRectMake(right - actionWidth, frame.origin.y, actionWidth, kBannerHeight),
                                      banner.buttons[0], 15.0f, true, kTint, SystemScreenShape::kRight));
        // Added only after the caption is placed, as the margin between it and the message. On a
        // view 320 wide with a caption of 60, the message gets 297 - 75 - 23 = 199 points.
        actionWidth += 15.0f;
    }
    const float x = frame.origin.x + 15.0f;
    const float width = std::max(0.0f, right - actionWidth - x);
    std::vector<std::string> lines = WrapSystemScreenText(banner.message, 15.0f, false, width);
    if (lines.size() > 2)
    {
        lines.resize(2);
        lines[1] = FitSystemScreenText(lines[1] + kEllipsis, 15.0f, false, width);
    }
    float y = frame.origin.y + (kBannerHeight - 20.0f * float(lines.size())) * 0.5f;
    for (const std::string& line : lines)
    {
        layout->shapes.push_back(Text(CGRectMake(x, y, width, 20.0f), line, 15.0f, false, kInk, SystemScreenShape::kLeft));
        y += 20.0f;
    }
    layout->controls.push_back(Control(frame, kSystemScreenOpen));
}
} // namespace

float SystemScreenScrollLimit(const SystemScreenContent& picker, const CGSize& view)
{
    if (picker.kind != kSystemScreenPhotoPicker || picker.pictures.empty())
        return 0.0f;
    float side = 0.0f;
    const int columns = PickerColumns(view, &side);
    // Rounded up, so that a part-filled last row counts. 30 pictures in 4 columns give 8 rows and,
    // at a side of 75, a grid of 636 points; a view 480 high shows 436 of them, so the limit is
    // 200.
    const int rows = (int(picker.pictures.size()) + columns - 1) / columns;
    const float grid = kPictureGap + float(rows) * (side + kPictureGap);
    return std::max(0.0f, grid - (view.height - kBarHeight));
}

float SystemScreenTextWidth(const std::string& text, float fontSize, bool bold)
{
    cairo_t* cr = Measure();
    // Set on each call, because the shared context keeps the face and size of the previous
    // measurement.
    UseSystemScreenFont(cr, fontSize, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return float(extents.x_advance);
}

std::string FitSystemScreenText(const std::string& text, float fontSize, bool bold, float width)
{
    if (SystemScreenTextWidth(text, fontSize, bold) <= width)
        return text;
    // The longest start that fits with the ellipsis after it.
    std::string fitted;
    // Each start is measured whole together with the ellipsis, not summed from single characters.
    // If not even the first character fits, the ellipsis alone is returned.
    for (size_t at = 0; at < text.size();)
    {
        const size_t next = NextPoint(text, at);
        const std::string longer = text.substr(0, next);
        if (SystemScreenTextWidth(longer + kEllipsis, fontSize, bold) > width)
            break;
        fitted = longer;
        at = next;
    }
    return fitted + kEllipsis;
}

std::vector<std::string> WrapSystemScreenText(const std::string& text, float fontSize, bool bold, float width)
{
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);)
    {
        // Reading by words turns a run of spaces into one and drops those at the ends; a blank
        // paragraph has no words and so adds no line.
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;)
        {
            const std::string longer = line.empty() ? word : line + " " + word;
            if (SystemScreenTextWidth(longer, fontSize, bold) <= width)
            {
                line = longer;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            // A word wider than a line is broken where it must be.
            line.clear();
            // What is left of the broken word stays in line, so the next word can follow it: where
            // 4 characters fit, "abcdef" gives the line "abcd", and "ef" goes on.
            for (size_t at = 0; at < word.size();)
            {
                const size_t next = NextPoint(word, at);
                const std::string piece = line + word.substr(at, next - at);
                // An empty line takes a character however wide it is, so no empty line is added
                // and the loop moves on even at a width of 0.
                if (!line.empty() && SystemScreenTextWidth(piece, fontSize, bold) > width)
                {
                    lines.push_back(line);
                    line = word.substr(at, next - at);
                }
                else
                    line = piece;
                at = next;
            }
        }
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

SystemScreenLayout LayoutSystemScreen(const SystemScreenContent& content, const CGSize& view)
{
    SystemScreenLayout layout;
    layout.touchArea = CGRectMake(0.0f, 0.0f, view.width, view.height);
    switch (content.kind)
    {
    case kSystemScreenAlert: LayoutAlert(content, view, &layout); break;
    case kSystemScreenPhotoPicker: LayoutPicker(content, view, &layout); break;
    case kSystemScreenMailComposer: LayoutComposer(content, view, &layout); break;
    case kSystemScreenStorePage: LayoutStorePage(content, view, &layout); break;
    case kSystemScreenNotificationBanner: LayoutBanner(content, view, &layout); break;
    }
    return layout;
}

SystemScreenLayout LayoutWebPage(const CGRect& frame, const std::string& address, const std::string& title)
{
    SystemScreenLayout layout;
    layout.touchArea = frame;
    layout.shapes.push_back(Fill(frame, kWhite));
    // A frame lower than 20 points gets a strip of its own height, so the strip does not reach
    // below the frame; under 14 points the address is left out.
    const float strip = std::min(20.0f, frame.size.height);
    layout.shapes.push_back(Fill(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, strip), kAddressStrip));
    if (frame.size.width > 10.0f && strip >= 14.0f)
        layout.shapes.push_back(Text(CGRectMake(frame.origin.x + 5.0f, frame.origin.y, frame.size.width - 10.0f, strip),
                                     address, 11.0f, false, kGrey, SystemScreenShape::kCentre));
    float y = frame.origin.y + strip + 10.0f;
    // Title lines that would cross the frame's bottom are dropped: in a frame 100 points high they
    // start at 30, 52 and 74 from its top, and a fourth would end at 118.
    for (const std::string& line : WrapSystemScreenText(title, 17.0f, true, frame.size.width - 20.0f))
    {
        if (y + 22.0f > frame.origin.y + frame.size.height)
            break;
        layout.shapes.push_back(Text(CGRectMake(frame.origin.x + 10.0f, y, frame.size.width - 20.0f, 22.0f), line,
                                     17.0f, true, kInk, SystemScreenShape::kLeft));
        y += 22.0f;
    }
    return layout;
}
