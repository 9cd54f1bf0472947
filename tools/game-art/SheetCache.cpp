/*
 * Recognises a sheet that was drawn before by a hash of its inputs and copies its files into or
 * out of a folder. SheetCacheKey gives the key that the other two functions compare or store. The
 * key file vouches for the three files beside it, so the order in which StoreCachedSheet touches
 * them matters.
 */
#include "SheetCache.h"

#include "FramePicture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{
// Bumped when the atlas or the frame table is written differently.
const char kCacheFormat[] = "sheet cache 1";

void Mix(uint64_t* hash, const std::string& text)
{
    // FNV-1a over the text and its length, so that neighbours cannot trade bytes.
    for (unsigned char c : text)
        *hash = (*hash ^ c) * 1099511628211ull;
    // The length goes in as eight bytes, lowest first. Without it, "ab" then "c" would hash the
    // same as "a" then "bc".
    for (size_t n = text.size(), i = 0; i < 8; ++i, n >>= 8)
        *hash = (*hash ^ (n & 0xff)) * 1099511628211ull;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// These endings must match the names WriteSheetAtlas gives its files, as storing and copying both
// go through this list.
const char* const kOutputs[] = {".png", ".half.png", ".frames.json"};
} // namespace

std::string SheetCacheKey(const SheetRecipe& sheet, const std::string& recipeText)
{
    uint64_t hash = 14695981039346656037ull;
    Mix(&hash, kCacheFormat);
    Mix(&hash, FramePictureLibrary());
    Mix(&hash, sheet.name);
    Mix(&hash, sheet.source);
    Mix(&hash, recipeText);
    // Pictures are mixed in frame order, so a changed picture or a reordered list gives another
    // key.
    for (const FrameRecipe& frame : sheet.frames)
        Mix(&hash, frame.svg);
    // Sixteen hex digits, zero-padded, and the terminator.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool CopyCachedSheet(const std::string& cacheDir, const SheetRecipe& sheet, const std::string& key,
                     const std::string& outDir)
{
    const fs::path cache(cacheDir);
    // A missing key file reads as an empty string, which cannot equal a 16-digit key, so an absent
    // entry is simply a miss.
    if (ReadText(cache / (sheet.name + ".key")) != key)
        return false;
    std::error_code failure;
    for (const char* ending : kOutputs)
    {
        fs::copy_file(cache / (sheet.name + ending), fs::path(outDir) / (sheet.name + ending),
                      fs::copy_options::overwrite_existing, failure);
        // Some files may already have been copied by now; the caller then draws the sheet again
        // and overwrites them.
        if (failure)
            return false;
    }
    return true;
}

void StoreCachedSheet(const std::string& cacheDir, const SheetRecipe& sheet, const std::string& key,
                      const std::string& outDir)
{
    const fs::path cache(cacheDir);
    std::error_code failure;
    fs::create_directories(cache, failure);
    // The key goes last, and first goes away, so a half-written entry is never taken.
    fs::remove(cache / (sheet.name + ".key"), failure);
    for (const char* ending : kOutputs)
    {
        // Copied under a temporary name and then renamed within the same folder, so a copy cut
        // short does not end up under the final name.
        const fs::path staged = cache / (sheet.name + ending + ".new");
        fs::copy_file(fs::path(outDir) / (sheet.name + ending), staged, fs::copy_options::overwrite_existing, failure);
        if (failure)
            return;
        fs::rename(staged, cache / (sheet.name + ending), failure);
        if (failure)
            return;
    }
    // The inner block closes the stream, and so flushes the key, before the file is renamed.
    const fs::path stagedKey = cache / (sheet.name + ".key.new");
    {
        std::ofstream file(stagedKey, std::ios::binary | std::ios::trunc);
        file << key;
        if (!file)
            return;
    }
    fs::rename(stagedKey, cache / (sheet.name + ".key"), failure);
}
