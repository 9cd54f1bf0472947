/*
 * Paints the simulated system screens and the pages of visible web views over a finished RGBA
 * frame, using cairo. DrawSystemScreens copies the frame into a cairo surface, draws the web pages
 * and then the screens from their layouts in points, and copies the colours back.
 * HasSystemScreensToDraw tells beforehand whether there is anything to paint, and SystemScreenArea
 * gives the size in points to lay out for. Shrunken album pictures stay in a cache between frames
 * that has no lock, so drawing belongs on one thread.
 */
#include "Platform/uikit/SystemScreenDrawing.h"

#include "Platform/uikit/AlbumPicture.h"
#include "Platform/uikit/SystemScreenFont.h"
#include "Platform/uikit/SystemScreenLayout.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIWebView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// The largest side a picture is kept at for the grid. [Units: pixels]
const int kThumbnailSide = 256;
// Counts entries, including those for pictures that could not be read. Reaching it empties the
// whole cache instead of removing the oldest entry.
const size_t kThumbnailsKept = 64;

// Borrows the view, so a list of these is good only while the view tree stays unchanged; it is
// gathered and used within a single call.
struct VisibleWebView
{
    const UIWebView* view;
    CGRect frame; // in the root's points
};

// Walks the tree depth first, a parent before its children and siblings in list order, so pages
// found later are painted over earlier ones. A hidden view hides everything below it. The origin
// is the top left corner of view in the root's points.
void FindWebViews(const UIView& view, const CGPoint& origin, std::vector<VisibleWebView>* found)
{
    for (const UIView* child : view.GetSubviews())
    {
        if (child->IsHidden())
            continue;
        const CGRect& bounds = child->GetBounds();
        CGPoint at;
        // A view is placed by its centre, and the parent's bounds origin acts as a scroll offset.
        // A child 300 wide centred at 160 starts at 160 - 150 = 10; with the parent scrolled by 40
        // it starts at -30.
        at.x = origin.x + child->GetCenter().x - bounds.size.width * 0.5f - view.GetBounds().origin.x;
        at.y = origin.y + child->GetCenter().y - bounds.size.height * 0.5f - view.GetBounds().origin.y;
        if (const UIWebView* web = dynamic_cast<const UIWebView*>(child))
        {
            VisibleWebView visible;
            visible.view = web;
            visible.frame = CGRectMake(at.x, at.y, bounds.size.width, bounds.size.height);
            found->push_back(visible);
        }
        FindWebViews(*child, at, found);
    }
}

std::vector<VisibleWebView> WebViewsOf(const UIView* root)
{
    std::vector<VisibleWebView> found;
    if (root != nullptr && !root->IsHidden())
        FindWebViews(*root, CGPoint(), &found);
    return found;
}

// The colour is packed as red, green, blue, alpha from the highest byte down: 0xD1D1D6FF is a
// light grey with full alpha.
void SetColour(cairo_t* cr, uint32_t colour)
{
    cairo_set_source_rgba(cr, ((colour >> 24) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0,
                          ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
}

void RoundedRectangle(cairo_t* cr, const CGRect& rect, double radius)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // A radius above half the shorter side would make the arcs overlap. A 100 x 20 rectangle with
    // radius 30 gets 10, which gives half-circle ends.
    radius = std::min(radius, std::min(w, h) * 0.5);
    // Keeps cairo from drawing a line from an earlier current point to the first arc. The straight
    // sides need no calls, as cairo_arc joins each arc to the end of the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The album pictures shrunk for the grid, by path and the file's time and
// size (a picture written anew is read anew); null for one that cannot be
// read (drawn as a grey square).
cairo_surface_t* Thumbnail(const std::string& path)
{
    // The cache owns the surfaces. Callers must not destroy one, nor keep it past the next call,
    // which may empty the cache.
    static std::map<std::string, cairo_surface_t*> kept;
    // With an error code the file queries do not throw, so a missing file still gets a key and is
    // then handled as unreadable.
    std::error_code unread;
    const auto written = std::filesystem::last_write_time(path, unread).time_since_epoch().count();
    const auto bytes = std::filesystem::file_size(path, unread);
    const std::string key = path + "|" + std::to_string(written) + "|" + std::to_string(unread ? 0 : bytes);
    auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    // Emptied before the new thumbnail is stored, so the surface returned below is never among
    // those destroyed. This also clears out entries for older states of rewritten files.
    if (kept.size() >= kThumbnailsKept)
    {
        for (auto& entry : kept)
        {
            if (entry.second != nullptr)
                cairo_surface_destroy(entry.second);
        }
        kept.clear();
    }
    AlbumPicture picture;
    std::string error;
    cairo_surface_t* thumbnail = nullptr;
    if (ReadAlbumPicture(path, &picture, &error))
    {
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards.
        cairo_surface_flush(whole);
        uint8_t* data = cairo_image_surface_get_data(whole);
        const int stride = cairo_image_surface_get_stride(whole);
        for (int y = 0; y < picture.height; ++y)
        {
            // Rows are found through the stride, which may be larger than four bytes per pixel. An
            // RGB24 pixel is one 32-bit number with red in bits 16 to 23, so building it by shifts
            // works in either byte order.
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            const uint8_t* from = &picture.rgba[size_t(y) * size_t(picture.width) * 4];
            for (int x = 0; x < picture.width; ++x, from += 4)
                row[x] = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[2]);
        }
        cairo_surface_mark_dirty(whole);
        // Capped at 1, so small pictures are not enlarged. A 1024 x 512 picture gets the scale
        // 0.25 and becomes 256 x 128.
        const double scale = std::min(1.0, double(kThumbnailSide) / std::max(picture.width, picture.height));
        const int w = std::max(1, int(std::lround(picture.width * scale)));
        // A very flat picture would round to nothing: 4000 x 2 gives a height of 0.128, which is
        // raised to 1.
        const int h = std::max(1, int(std::lround(picture.height * scale)));
        thumbnail = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(thumbnail);
        // Uses the rounded sizes rather than scale, so that the picture covers the thumbnail
        // exactly to its edges.
        cairo_scale(cr, double(w) / picture.width, double(h) / picture.height);
        cairo_set_source_surface(cr, whole, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(whole);
    }
    // A failure is stored as null too, so an unreadable file is not tried again for each frame
    // until its time or size changes.
    kept[key] = thumbnail;
    return thumbnail;
}

void DrawPicture(cairo_t* cr, const SystemScreenShape& shape)
{
    // The clip and the scaling below must not reach the next shape, so both ways out restore the
    // state.
    cairo_save(cr);
    cairo_rectangle(cr, shape.rect.origin.x, shape.rect.origin.y, shape.rect.size.width, shape.rect.size.height);
    cairo_clip(cr);
    cairo_surface_t* thumbnail = Thumbnail(shape.text);
    if (thumbnail == nullptr)
    {
        SetColour(cr, 0xD1D1D6FF);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    // Filling the square, its middle shown.
    const double w = cairo_image_surface_get_width(thumbnail), h = cairo_image_surface_get_height(thumbnail);
    // The larger ratio fills the square and the clip cuts the rest. A 256 x 128 thumbnail in an 80
    // x 80 square gets 0.625, becomes 160 x 80 and is moved 40 to the left.
    const double scale = std::max(shape.rect.size.width / w, shape.rect.size.height / h);
    cairo_translate(cr, shape.rect.origin.x + (shape.rect.size.width - w * scale) * 0.5,
                    shape.rect.origin.y + (shape.rect.size.height - h * scale) * 0.5);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, thumbnail, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void DrawText(cairo_t* cr, const SystemScreenShape& shape)
{
    // The font has to be chosen before measuring, since both extents depend on it.
    UseSystemScreenFont(cr, shape.fontSize, shape.bold);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t text;
    cairo_text_extents(cr, shape.text.c_str(), &text);
    double x = shape.rect.origin.x;
    if (shape.align == SystemScreenShape::kCentre)
        x += (shape.rect.size.width - text.x_advance) * 0.5;
    else if (shape.align == SystemScreenShape::kRight)
        x += shape.rect.size.width - text.x_advance;
    // Centres the font's line height, not the ink of this text, so texts in equal rows share a
    // baseline. With height 44, ascent 15 and descent 5 the baseline lies at 27, and the line
    // spans 12 to 32.
    const double baseline = shape.rect.origin.y + (shape.rect.size.height + font.ascent - font.descent) * 0.5;
    SetColour(cr, shape.colour);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, shape.text.c_str());
}

void DrawLayout(cairo_t* cr, const SystemScreenLayout& layout)
{
    // Shapes are painted in list order, later ones on top. Filling also clears the path, so each
    // shape starts with an empty one.
    for (const SystemScreenShape& shape : layout.shapes)
    {
        switch (shape.kind)
        {
        case SystemScreenShape::kFill:
            SetColour(cr, shape.colour);
            cairo_rectangle(cr, shape.rect.origin.x, shape.rect.origin.y, shape.rect.size.width, shape.rect.size.height);
            cairo_fill(cr);
            break;
        case SystemScreenShape::kRoundedFill:
            SetColour(cr, shape.colour);
            RoundedRectangle(cr, shape.rect, shape.radius);
            cairo_fill(cr);
            break;
        case SystemScreenShape::kText: DrawText(cr, shape); break;
        case SystemScreenShape::kPicture: DrawPicture(cr, shape); break;
        }
    }
}
} // namespace

// Falls back to the main screen when there is no root or its size is empty, so the layout does not
// start from an empty root's size.
CGSize SystemScreenArea(const UIView* root)
{
    if (root != nullptr && root->GetBounds().size.width > 0.0f && root->GetBounds().size.height > 0.0f)
        return root->GetBounds().size;
    return UIScreen::MainScreen().GetBounds().size;
}

bool HasSystemScreensToDraw(const UIView* root)
{
    return !SystemScreensUp().empty() || !WebViewsOf(root).empty();
}

void DrawSystemScreens(const UIView* root, const CGSize& area, uint8_t* rgba, int width, int height)
{
    const std::vector<VisibleWebView> webViews = WebViewsOf(root);
    // Also keeps the divisions by the area below from dividing by zero; the frame is then left as
    // it was.
    if ((SystemScreensUp().empty() && webViews.empty()) || width <= 0 || height <= 0 || area.width <= 0.0f ||
        area.height <= 0.0f)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const uint8_t* from = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, from += 4)
            row[x] = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | uint32_t(from[2]);
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    // From here on drawing is in points. An area of 320 x 480 on a 640 x 960 frame scales by 2,
    // and each axis has its own factor.
    cairo_scale(cr, width / double(area.width), height / double(area.height));
    // Web pages belong to the application's views, so they come first and the system screens cover
    // them.
    for (const VisibleWebView& web : webViews)
    {
        cairo_save(cr);
        cairo_rectangle(cr, web.frame.origin.x, web.frame.origin.y, web.frame.size.width, web.frame.size.height);
        // Keeps a page's layout inside its own view; the restore below lifts the clip for the next
        // one.
        cairo_clip(cr);
        DrawLayout(cr, LayoutWebPage(web.frame, web.view->GetURL(), web.view->GetPageTitle()));
        cairo_restore(cr);
    }
    for (const SystemScreen& screen : SystemScreensUp())
        DrawLayout(cr, LayoutSystemScreen(screen.content, area));
    cairo_destroy(cr);
    // Pending drawing must reach the memory before the loop reads it through data.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* to = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, to += 4)
        {
            // Undoes the packing above. The fourth byte is not written, so the frame keeps its own
            // alpha.
            to[0] = uint8_t(row[x] >> 16);
            to[1] = uint8_t(row[x] >> 8);
            to[2] = uint8_t(row[x]);
        }
    }
    cairo_surface_destroy(surface);
}
