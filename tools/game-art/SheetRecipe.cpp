/*
 * Reads the palette and the sheet recipes from JSON and checks them as it goes; the first fault
 * writes one line to *error and ends the read with false. The palette has to be read first,
 * because each frame's SVG is checked against its colours. Within a sheet the frames come before
 * the clips, since a clip may only name frames already read. Results are appended as they pass, so
 * after a failure the output can hold the entries before the fault. ReadSheetRecipe fills in the
 * frames and clips and leaves the sheet's name and source as the caller set them.
 */
#include "SheetRecipe.h"

#include "FramePicture.h"
#include "tools/recipe-json/RecipeJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace
{
using Json = nlohmann::json;

const int kLargestFrame = 2048;

// Returns false so that a caller can report and leave in one statement. The pointer is written
// without a check, so it must not be null.
bool Fail(std::string* error, const std::string& text)
{
    *error = text;
    return false;
}

// On false the colour may be partly written, so callers must drop it.
bool ReadColourValue(const Json& value, PaletteColour* colour)
{
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        return false;
    // Alpha is opaque unless a fourth number replaces it: [10, 20, 30] becomes 10, 20, 30, 255.
    colour->rgba[3] = 255;
    for (size_t i = 0; i < value.size(); ++i)
    {
        // The range is tested on 64 bits before the value is narrowed, so 256 is refused instead
        // of wrapping to 0. A number with a fraction part, even 255.0, is not an integer to the
        // JSON library and is refused too.
        if (!value[i].is_number_integer() || value[i].get<int64_t>() < 0 || value[i].get<int64_t>() > 255)
            return false;
        colour->rgba[i] = uint8_t(value[i].get<int>());
    }
    return true;
}

// True when red, green and blue all lie within kSignatureDistance, the limit included; alpha is
// ignored. 100 against 124 is near, and one channel at 100 against 125 is enough to make two
// colours distinct.
bool Near(const PaletteColour& a, const PaletteColour& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) > kSignatureDistance)
            return false;
    }
    return true;
}

// A dot followed by a later '/' belongs to a folder, so "a.b/c" stays whole, while
// "sprites/title.json" becomes "sprites/title".
std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || path.find('/', dot) != std::string::npos ? path : path.substr(0, dot);
}

// Refusing values that are not finite matters to the callers' range tests: a NaN would slip
// through "below 0 or above 1", as both comparisons are false.
bool ReadNumber(const Json& value, double* number)
{
    if (!value.is_number())
        return false;
    *number = value.get<double>();
    return std::isfinite(*number);
}

// The list must have exactly count entries, and numbers must have room for them. Entries before a
// bad one are already stored when this returns false.
bool ReadNumbers(const Json& value, size_t count, double* numbers)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!ReadNumber(value[i], &numbers[i]))
            return false;
    }
    return true;
}

// Reads one sheet per instance: m_FrameNames grows while the frames are read and then serves the
// clips. The palette and the error string are borrowed and must outlive the reader.
class SheetReader
{
public:
    // The frames' pictures are in the folder named as the sheet's file
    // without ".json": {path, as named in messages}.
    SheetReader(const std::string& path, const std::string& source, const Palette& palette, std::string* error)
        : m_Source(source), m_Folder(WithoutExtension(path), WithoutExtension(source)), m_Palette(palette),
          m_Error(error)
    {
    }

    bool Read(const Json& json, SheetRecipe* sheet)
    {
        const std::string unknown = UnknownRecipeKey(json, {"frames", "clips"});
        if (!unknown.empty())
            return Fail(m_Error, m_Source + ": unknown key \"" + unknown + "\"");
        if (!json.contains("frames") || !json["frames"].is_array() || json["frames"].empty())
            return Fail(m_Error, m_Source + ": \"frames\" must be a list of at least one frame");
        for (size_t i = 0; i < json["frames"].size(); ++i)
        {
            FrameRecipe frame;
            if (!ReadFrame(json["frames"][i], i, &frame))
                return false;
            // insert reports false in second when the set already holds the name.
            if (!m_FrameNames.insert(frame.name).second)
                return Fail(m_Error, m_Source + ": frame \"" + frame.name + "\" is named twice");
            sheet->frames.push_back(frame);
        }
        if (!json.contains("clips"))
            return true;
        if (!json["clips"].is_array())
            return Fail(m_Error, m_Source + ": \"clips\" must be a list");
        // Clip names have a set of their own, so a clip may share its name with a frame but not
        // with another clip.
        std::set<std::string> clipNames;
        for (size_t i = 0; i < json["clips"].size(); ++i)
        {
            SpriteClip clip;
            if (!ReadClip(json["clips"][i], i, &clip))
                return false;
            if (!clipNames.insert(clip.name).second)
                return Fail(m_Error, m_Source + ": clip \"" + clip.name + "\" is named twice");
            sheet->clips.push_back(clip);
        }
        return true;
    }

private:
    // The name is settled first, because the picture's path and the later messages are built from
    // it.
    bool ReadFrame(const Json& json, size_t index, FrameRecipe* frame)
    {
        // Until the name is known, messages can only point at the frame by its position, counted
        // from 0.
        std::string where = m_Source + ": frame " + std::to_string(index);
        if (!json.is_object())
            return Fail(m_Error, where + " must be an object");
        // The name becomes part of a file path below, so it must pass IsPlainRecipeName before it
        // is used.
        if (!json.contains("name") || !json["name"].is_string() || !IsPlainRecipeName(json["name"].get<std::string>()))
            return Fail(m_Error, where + " needs a \"name\" of letters, digits, '_' and '-'");
        frame->name = json["name"].get<std::string>();
        where = m_Source + ": frame \"" + frame->name + "\"";
        const std::string unknown = UnknownRecipeKey(json, {"name", "pivot"});
        if (!unknown.empty())
            return Fail(m_Error, where + ": unknown key \"" + unknown + "\"");
        // Without a "pivot" the frame keeps its default, the centre. ReadNumbers runs first, so
        // the range tests see two numbers that were really read; 0 and 1 themselves are allowed.
        if (json.contains("pivot") && (!ReadNumbers(json["pivot"], 2, frame->pivot) || frame->pivot[0] < 0 ||
                                       frame->pivot[0] > 1 || frame->pivot[1] < 0 || frame->pivot[1] > 1))
            return Fail(m_Error, where + ": \"pivot\" must be [x, y], each from 0 to 1");
        // The same picture has two paths: this one for messages, such as "sprites/title/logo.svg"
        // for frame "logo" of "sprites/title.json", and the one below for opening it.
        frame->file = m_Folder.second + "/" + frame->name + ".svg";
        // Binary mode keeps the SVG text byte for byte, with no newline translation.
        std::ifstream file(m_Folder.first + "/" + frame->name + ".svg", std::ios::binary);
        if (!file)
            return Fail(m_Error, frame->file + ": cannot be read");
        frame->svg.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The picture is measured only once its colours have passed, and a fault in either step
        // leaves its line in m_Error.
        return CheckFrameColours(*frame, m_Palette, m_Error) &&
               MeasureFramePicture(*frame, kLargestFrame, &frame->width, &frame->height, m_Error);
    }

    bool ReadClip(const Json& json, size_t index, SpriteClip* clip)
    {
        std::string where = m_Source + ": clip " + std::to_string(index);
        if (!json.is_object() || !json.contains("name") || !json["name"].is_string() ||
            !IsPlainRecipeName(json["name"].get<std::string>()))
            return Fail(m_Error, where + " needs a \"name\" of letters, digits, '_' and '-'");
        clip->name = json["name"].get<std::string>();
        where = m_Source + ": clip \"" + clip->name + "\"";
        const std::string unknown = UnknownRecipeKey(json, {"name", "frames", "rate", "wrap"});
        if (!unknown.empty())
            return Fail(m_Error, where + ": unknown key \"" + unknown + "\"");
        if (!json.contains("frames") || !json["frames"].is_array() || json["frames"].empty())
            return Fail(m_Error, where + ": \"frames\" must list at least one frame");
        for (const Json& frame : json["frames"])
        {
            // The type is tested before the value is taken, as get<std::string> throws on anything
            // else. The message quotes a string and dumps other values as JSON. A frame may be
            // listed more than once, and the order is kept.
            if (!frame.is_string() || m_FrameNames.count(frame.get<std::string>()) == 0)
                return Fail(m_Error, where + ": " + (frame.is_string() ? "\"" + frame.get<std::string>() + "\"" : frame.dump()) +
                                         " is not a frame of this sheet");
            clip->frames.push_back(frame.get<std::string>());
        }
        // The rate has no default here: an absent one fails like 0 does, while 1000 still passes.
        if (!json.contains("rate") || !ReadNumber(json["rate"], &clip->rate) || clip->rate <= 0 || clip->rate > 1000)
            return Fail(m_Error, where + ": \"rate\" must be frames a second, above 0 and at most 1000");
        clip->wrap = json.value("wrap", std::string("loop"));
        if (clip->wrap != "once" && clip->wrap != "loop" && clip->wrap != "pingPong" && clip->wrap != "clamp")
            return Fail(m_Error, where + ": \"wrap\" must be \"once\", \"loop\", \"pingPong\" or \"clamp\"");
        return true;
    }

    std::string m_Source;
    // first is the folder that files are opened from, second the same folder as messages name it.
    std::pair<std::string, std::string> m_Folder;
    const Palette& m_Palette;
    std::string* m_Error;
    std::set<std::string> m_FrameNames;
};
} // namespace

bool ReadPalette(const std::string& path, const std::string& source, Palette* palette, std::string* error)
{
    Json json;
    if (!ReadRecipeJson(path, source, &json, error))
        return false;
    const std::string unknown = UnknownRecipeKey(json, {"signature", "colours"});
    if (!unknown.empty())
        return Fail(error, source + ": unknown key \"" + unknown + "\"");
    // Signature colours are kept apart as well, so that the other colours can be compared with
    // them alone.
    std::map<std::string, PaletteColour> signature;
    // This list fixes the order, whatever the file's own: all signature colours must be known
    // before the first ordinary colour is compared. Either table may be absent.
    for (const char* table : {"signature", "colours"})
    {
        if (!json.contains(table))
            continue;
        if (!json[table].is_object())
            return Fail(error, source + ": \"" + table + "\" must map names to colours");
        for (auto it = json[table].begin(); it != json[table].end(); ++it)
        {
            const std::string where = source + ": colour \"" + it.key() + "\"";
            PaletteColour colour;
            if (!IsPlainRecipeName(it.key()))
                return Fail(error, where + ": a name is letters, digits, '_' and '-'");
            if (!ReadColourValue(it.value(), &colour))
                return Fail(error, where + ": must be [r, g, b] or [r, g, b, a], each 0 to 255");
            // Catches a name used in both tables, and one the palette already held on entry.
            if (palette->colours.count(it.key()) != 0)
                return Fail(error, where + " is named twice");
            if (std::string(table) == "signature")
            {
                signature[it.key()] = colour;
            }
            else
            {
                for (const auto& kept : signature)
                {
                    // A fully transparent colour is exempt. Otherwise, with a signature colour of
                    // [255, 0, 255], the colour [240, 20, 250] differs by 15, 20 and 5, all within
                    // 24, and is refused. Signature colours are not compared with each other.
                    if (colour.rgba[3] != 0 && Near(colour, kept.second))
                        return Fail(error, where + " is within " + std::to_string(kSignatureDistance) +
                                               " of the signature colour \"" + kept.first + "\" in every channel");
                }
            }
            palette->colours[it.key()] = colour;
        }
    }
    return true;
}

bool ReadSheetRecipe(const std::string& path, const std::string& source, const Palette& palette, SheetRecipe* sheet,
                     std::string* error)
{
    Json json;
    if (!ReadRecipeJson(path, source, &json, error))
        return false;
    SheetReader reader(path, source, palette, error);
    return reader.Read(json, sheet);
}
