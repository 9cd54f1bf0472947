#include "SheetRecipe.h"

#include "tools/recipe-json/RecipeJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
using Json = nlohmann::json;

const int kLargestFrame = 2048;

bool Fail(std::string* error, const std::string& text)
{
    *error = text;
    return false;
}

bool ReadColourValue(const Json& value, PaletteColour* colour)
{
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        return false;
    colour->rgba[3] = 255;
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (!value[i].is_number_integer() || value[i].get<int64_t>() < 0 || value[i].get<int64_t>() > 255)
            return false;
        colour->rgba[i] = uint8_t(value[i].get<int>());
    }
    return true;
}

bool Near(const PaletteColour& a, const PaletteColour& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) > kSignatureDistance)
            return false;
    }
    return true;
}

bool ReadNumber(const Json& value, double* number)
{
    if (!value.is_number())
        return false;
    *number = value.get<double>();
    return std::isfinite(*number);
}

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

class SheetReader
{
public:
    SheetReader(const std::string& source, const Palette& palette, std::string* error)
        : m_Source(source), m_Palette(palette), m_Error(error)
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
            if (!m_FrameNames.insert(frame.name).second)
                return Fail(m_Error, m_Source + ": frame \"" + frame.name + "\" is named twice");
            sheet->frames.push_back(frame);
        }
        if (!json.contains("clips"))
            return true;
        if (!json["clips"].is_array())
            return Fail(m_Error, m_Source + ": \"clips\" must be a list");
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
    bool ReadFrame(const Json& json, size_t index, FrameRecipe* frame)
    {
        std::string where = m_Source + ": frame " + std::to_string(index);
        if (!json.is_object())
            return Fail(m_Error, where + " must be an object");
        if (!json.contains("name") || !json["name"].is_string() || !IsPlainRecipeName(json["name"].get<std::string>()))
            return Fail(m_Error, where + " needs a \"name\" of letters, digits, '_' and '-'");
        frame->name = json["name"].get<std::string>();
        where = m_Source + ": frame \"" + frame->name + "\"";
        const std::string unknown = UnknownRecipeKey(json, {"name", "size", "pivot", "draw"});
        if (!unknown.empty())
            return Fail(m_Error, where + ": unknown key \"" + unknown + "\"");
        const Json* size = json.contains("size") ? &json["size"] : nullptr;
        if (size == nullptr || !size->is_array() || size->size() != 2 || !(*size)[0].is_number_integer() ||
            !(*size)[1].is_number_integer() || (*size)[0].get<int64_t>() < 1 || (*size)[1].get<int64_t>() < 1 ||
            (*size)[0].get<int64_t>() > kLargestFrame || (*size)[1].get<int64_t>() > kLargestFrame)
            return Fail(m_Error, where + ": \"size\" must be [width, height] in whole pixels, 1 to " +
                                     std::to_string(kLargestFrame));
        frame->width = (*size)[0].get<int>();
        frame->height = (*size)[1].get<int>();
        if (json.contains("pivot") && (!ReadNumbers(json["pivot"], 2, frame->pivot) || frame->pivot[0] < 0 ||
                                       frame->pivot[0] > 1 || frame->pivot[1] < 0 || frame->pivot[1] > 1))
            return Fail(m_Error, where + ": \"pivot\" must be [x, y], each from 0 to 1");
        if (!json.contains("draw") || !json["draw"].is_array())
            return Fail(m_Error, where + ": \"draw\" must be a list of shapes");
        for (size_t i = 0; i < json["draw"].size(); ++i)
        {
            Shape shape;
            if (!ReadShape(json["draw"][i], where + ": shape " + std::to_string(i), &shape))
                return false;
            frame->shapes.push_back(shape);
        }
        return true;
    }

    bool ReadColour(const Json& json, const char* key, const std::string& where, bool* has, PaletteColour* colour)
    {
        if (!json.contains(key))
            return true;
        if (!json[key].is_string())
            return Fail(m_Error, where + ": \"" + key + "\" must name a colour of the palette");
        auto found = m_Palette.colours.find(json[key].get<std::string>());
        if (found == m_Palette.colours.end())
            return Fail(m_Error, where + ": \"" + json[key].get<std::string>() + "\" is not a colour of the palette");
        *has = true;
        *colour = found->second;
        return true;
    }

    bool ReadShape(const Json& json, const std::string& where, Shape* shape)
    {
        if (!json.is_object() || !json.contains("shape") || !json["shape"].is_string())
            return Fail(m_Error, where + " needs a \"shape\"");
        const std::string kind = json["shape"].get<std::string>();
        static const std::map<std::string, ShapeKind> kinds = {
            {"rect", ShapeKind::kRect},         {"roundRect", ShapeKind::kRoundRect}, {"ellipse", ShapeKind::kEllipse},
            {"ring", ShapeKind::kRing},         {"triangle", ShapeKind::kTriangle},   {"stripes", ShapeKind::kStripes},
            {"number", ShapeKind::kNumber},
        };
        auto found = kinds.find(kind);
        if (found == kinds.end())
            return Fail(m_Error, where + ": unknown shape \"" + kind + "\"");
        shape->kind = found->second;
        const std::string named = where + " (" + kind + ")";
        std::string unknown;
        switch (shape->kind)
        {
        case ShapeKind::kRect:
        case ShapeKind::kEllipse: unknown = UnknownRecipeKey(json, {"shape", "at", "fill", "outline", "line"}); break;
        case ShapeKind::kRoundRect: unknown = UnknownRecipeKey(json, {"shape", "at", "fill", "outline", "line", "radius"}); break;
        case ShapeKind::kRing: unknown = UnknownRecipeKey(json, {"shape", "at", "fill", "line"}); break;
        case ShapeKind::kTriangle: unknown = UnknownRecipeKey(json, {"shape", "points", "fill", "outline", "line"}); break;
        case ShapeKind::kStripes: unknown = UnknownRecipeKey(json, {"shape", "at", "fill", "line", "gap", "direction"}); break;
        case ShapeKind::kNumber: unknown = UnknownRecipeKey(json, {"shape", "at", "fill", "scale"}); break;
        }
        if (!unknown.empty())
            return Fail(m_Error, named + ": unknown key \"" + unknown + "\"");
        if (!ReadColour(json, "fill", named, &shape->hasFill, &shape->fill) ||
            !ReadColour(json, "outline", named, &shape->hasOutline, &shape->outline))
            return false;
        const bool fillOnly =
            shape->kind == ShapeKind::kRing || shape->kind == ShapeKind::kStripes || shape->kind == ShapeKind::kNumber;
        if (fillOnly ? !shape->hasFill : !shape->hasFill && !shape->hasOutline)
            return Fail(m_Error, named + (fillOnly ? ": needs a \"fill\"" : ": needs a \"fill\" or an \"outline\""));
        if (json.contains("line") && (!ReadNumber(json["line"], &shape->line) || shape->line <= 0))
            return Fail(m_Error, named + ": \"line\" must be a number above 0");
        if (shape->kind == ShapeKind::kTriangle)
        {
            const Json* points = json.contains("points") ? &json["points"] : nullptr;
            bool good = points != nullptr && points->is_array() && points->size() == 3;
            for (size_t i = 0; good && i < 3; ++i)
                good = ReadNumbers((*points)[i], 2, shape->points[i]);
            if (!good)
                return Fail(m_Error, named + ": \"points\" must be three [x, y] corners");
            return true;
        }
        const size_t atCount = shape->kind == ShapeKind::kNumber ? 2 : 4;
        if (!json.contains("at") || !ReadNumbers(json["at"], atCount, shape->at))
            return Fail(m_Error, named + ": \"at\" must be " + (atCount == 2 ? "[x, y]" : "[x, y, width, height]"));
        if (atCount == 4 && (shape->at[2] <= 0 || shape->at[3] <= 0))
            return Fail(m_Error, named + ": \"at\" needs a width and a height above 0");
        if (shape->kind == ShapeKind::kRoundRect &&
            (!json.contains("radius") || !ReadNumber(json["radius"], &shape->radius) || shape->radius < 0 ||
             2 * shape->radius > std::min(shape->at[2], shape->at[3])))
            return Fail(m_Error, named + ": \"radius\" must be from 0 to half the shorter side");
        if (shape->kind == ShapeKind::kStripes)
        {
            if (!json.contains("gap") || !ReadNumber(json["gap"], &shape->gap) || shape->gap <= 0)
                return Fail(m_Error, named + ": \"gap\" must be a number above 0");
            const std::string direction = json.value("direction", std::string("horizontal"));
            if (direction == "horizontal")
                shape->direction = StripeDirection::kHorizontal;
            else if (direction == "vertical")
                shape->direction = StripeDirection::kVertical;
            else if (direction == "diagonal")
                shape->direction = StripeDirection::kDiagonal;
            else
                return Fail(m_Error, named + ": \"direction\" must be \"horizontal\", \"vertical\" or \"diagonal\"");
        }
        if (shape->kind == ShapeKind::kNumber && json.contains("scale"))
        {
            if (!json["scale"].is_number_integer() || json["scale"].get<int64_t>() < 1 || json["scale"].get<int64_t>() > 64)
                return Fail(m_Error, named + ": \"scale\" must be a whole number from 1 to 64");
            shape->scale = json["scale"].get<int>();
        }
        return true;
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
            if (!frame.is_string() || m_FrameNames.count(frame.get<std::string>()) == 0)
                return Fail(m_Error, where + ": " + (frame.is_string() ? "\"" + frame.get<std::string>() + "\"" : frame.dump()) +
                                         " is not a frame of this sheet");
            clip->frames.push_back(frame.get<std::string>());
        }
        if (!json.contains("rate") || !ReadNumber(json["rate"], &clip->rate) || clip->rate <= 0 || clip->rate > 1000)
            return Fail(m_Error, where + ": \"rate\" must be frames a second, above 0 and at most 1000");
        clip->wrap = json.value("wrap", std::string("loop"));
        if (clip->wrap != "once" && clip->wrap != "loop" && clip->wrap != "pingPong" && clip->wrap != "clamp")
            return Fail(m_Error, where + ": \"wrap\" must be \"once\", \"loop\", \"pingPong\" or \"clamp\"");
        return true;
    }

    std::string m_Source;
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
    std::map<std::string, PaletteColour> signature;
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
    SheetReader reader(source, palette, error);
    return reader.Read(json, sheet);
}
