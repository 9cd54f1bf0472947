#pragma once
// What a screen shows while a movie covers it: the background colour (its
// alpha ignored: the screen is opaque) with the picture placed by the
// scaling mode in the middle: its own size, the largest that fits whole,
// the smallest that covers, or stretched over all of it. Nearest pixels.
//
// The picture's pixels are picked at the placed size in the decoder's own
// YUV and converted once, straight into the placed rectangle. A screen
// keeps what it drew: the background is drawn only when the placement
// changes, and the same picture placed the same way is not drawn again.
// One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct MoviePicture;
struct SwsContext;

class MovieScreen
{
public:
    MovieScreen();
    ~MovieScreen();
    MovieScreen(const MovieScreen&) = delete;
    MovieScreen& operator=(const MovieScreen&) = delete;

    // Draws the screen of width x height; an empty picture gives only the
    // background. [Units: pixels; colour bytes]
    void Compose(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width, int height);

    // Paints [x0, x1) x [y0, y1), clipped to the screen, over what Compose
    // drew (the controls). Compose does not draw there again until the
    // picture or its placement changes: what is painted over each picture
    // is painted again after every Compose.
    void FillRectangle(int x0, int y0, int x1, int y1, const uint8_t rgb[3]);

    int GetWidth() const { return m_Placement.width; }
    int GetHeight() const { return m_Placement.height; }
    // Rows top first, 4 bytes per pixel: red, green, blue, alpha 255.
    const std::vector<uint8_t>& GetPixels() const { return m_Pixels; }

private:
    // Where the picture lies on the screen: the visible rectangle
    // [firstX, lastX) x [firstY, lastY), empty for no picture.
    struct Placement
    {
        int width = 0, height = 0;
        int sourceWidth = 0, sourceHeight = 0;
        int scalingMode = -1;
        long firstX = 0, lastX = 0, firstY = 0, lastY = 0;
        uint32_t background = 0;
        bool operator==(const Placement& other) const;
    };
    // One plane of the picture's samples at the visible size.
    struct Plane
    {
        const uint8_t* data = nullptr;
        int stride = 0;
    };

    // Also where the whole picture's top left corner lies and its scale.
    Placement Place(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width,
                    int height, long* left, long* top, double* scaleX, double* scaleY) const;
    // The background outside the placed rectangle; inside it.
    void DrawBands();
    void ClearPicture();
    void MapSamples(long left, long top, double scaleX, double scaleY, int chromaShiftX, int chromaShiftY);
    // The picture's planes at the visible size, in m_Format; false when its
    // format cannot be read.
    bool PickPlanes(const AVFrame& frame, long left, long top, double scaleX, double scaleY, Plane planes[3]);
    // Into the placed rectangle as RGBA.
    bool Convert(const Plane planes[3]);

    Placement m_Placement;
    std::vector<uint8_t> m_Pixels;
    // The picture drawn last with this placement, compared by identity: a
    // weak reference keeps its control block, so no later picture shares it.
    std::weak_ptr<const AVFrame> m_Drawn;

    // Each visible column's and row's source sample, per plane kind (luma,
    // chroma), with the step when it is constant (0 when it is not).
    std::vector<int> m_Columns[2];
    std::vector<int> m_Rows[2];
    int m_ColumnStep[2] = {0, 0};
    int m_RowStep[2] = {0, 0};
    int m_MappedFormat = -1;

    // Pictures in a format that cannot be picked from are widened to 4:4:4.
    SwsContext* m_Widen = nullptr;
    uint8_t* m_Wide[4] = {};
    int m_WideStride[4] = {};
    int m_WideWidth = 0, m_WideHeight = 0;

    uint8_t* m_Picked[4] = {};
    int m_PickedStride[4] = {};
    int m_PickedWidth = 0, m_PickedHeight = 0, m_PickedFormat = -1;

    int m_Format = -1;
    SwsContext* m_Converter = nullptr;
    SwsContext* m_TailConverter = nullptr;
    std::vector<uint8_t> m_Tail;
};
