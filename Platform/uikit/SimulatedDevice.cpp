/*
 * Turns a JSON profile into the simulated device's settings and holds the one device that the rest
 * of the program asks about. LoadSimulatedDevice reads the file and passes its text and path to
 * ParseSimulatedDevice, which sends each key to a small reader that checks the value's type and
 * range. The readers work on a copy of the caller's device, and the copy is handed back only when
 * every key has passed. Loading does not install anything: the result takes effect through
 * SetSimulatedDevice, which replaces the shared g_Device that GetSimulatedDevice returns.
 */
#include "Platform/uikit/SimulatedDevice.h"

#include "Runtime/Core/Utilities/FileContents.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace
{
// Starts with the member defaults of SimulatedDevice, so GetSimulatedDevice has a usable answer
// even when no profile was set.
SimulatedDevice g_Device;

// The upper limit is inclusive: with a limit of 8, the value 8 passes while 8.5 and 0 are refused.
// Like the other readers, it writes *out only on success.
bool ReadPositive(const nlohmann::json& value, float limit, float* out)
{
    if (!value.is_number())
        return false;
    const double number = value.get<double>();
    // Compared as a double, before narrowing to float, so a huge number is refused here rather
    // than overflowing in the conversion. The negated test would also refuse a NaN.
    if (!(number > 0.0) || number > limit)
        return false;
    *out = float(number);
    return true;
}

bool ReadText(const nlohmann::json& value, std::string* out)
{
    // The type test has to come first, because get<std::string>() throws on a value that is not a
    // string.
    if (!value.is_string() || value.get<std::string>().empty())
        return false;
    *out = value.get<std::string>();
    return true;
}

bool ReadBool(const nlohmann::json& value, bool* out)
{
    if (!value.is_boolean())
        return false;
    *out = value.get<bool>();
    return true;
}

bool ReadTexts(const nlohmann::json& value, std::vector<std::string>* out)
{
    if (!value.is_array())
        return false;
    // Collected in a local list, so one bad item leaves the caller's list whole. An empty array is
    // accepted and gives an empty list.
    std::vector<std::string> texts;
    for (const nlohmann::json& item : value)
    {
        if (!item.is_string() || item.get<std::string>().empty())
            return false;
        texts.push_back(item.get<std::string>());
    }
    *out = texts;
    return true;
}

bool ReadIdiom(const nlohmann::json& value, UIUserInterfaceIdiom* out)
{
    // Comparing a JSON value with a text is false for any other type, so a number or null falls
    // through to the refusal without a type test.
    if (value == "phone")
        *out = kUIUserInterfaceIdiomPhone;
    else if (value == "pad")
        *out = kUIUserInterfaceIdiomPad;
    else
        return false;
    return true;
}

// "" (no interface) or six hexadecimal pairs joined by colons.
bool ReadHardwareAddress(const nlohmann::json& value, SimulatedDevice* device)
{
    if (!value.is_string())
        return false;
    const std::string text = value.get<std::string>();
    if (text.empty())
    {
        // Only the flag changes here; hardwareAddress keeps its previous bytes, so readers of the
        // address must look at hasNetworkInterface first.
        device->hasNetworkInterface = false;
        return true;
    }
    std::array<uint8_t, 6> address;
    // Six pairs of two digits and five colons make 17 characters. The fixed length keeps the
    // indexing below inside the text.
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < address.size(); ++i)
    {
        // A pair and its colon take three characters, so pair 0 starts at 0 and pair 5 at 15. The
        // last pair has no colon after it, which is why the colon test stops one short.
        const char* pair = text.c_str() + i * 3;
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])) ||
            (i + 1 < address.size() && pair[2] != ':'))
            return false;
        // The digit tests above keep std::stoi from throwing and from accepting a sign, a space or
        // an "0x" prefix. The pair "1f" gives 31.
        address[i] = uint8_t(std::stoi(std::string(pair, 2), nullptr, 16));
    }
    device->hasNetworkInterface = true;
    device->hardwareAddress = address;
    return true;
}

// Folders are relative to the profile's own folder.
bool ReadCameras(const nlohmann::json& value, const std::string& sourceName, SimulatedDevice* device)
{
    if (value == "v4l2")
    {
        device->videoCapture = true;
        device->v4l2Cameras = true;
        // The list and the machine's cameras exclude each other, so a list already in the device
        // is dropped; the array form below resets v4l2Cameras in turn.
        device->cameras.clear();
        return true;
    }
    if (!value.is_array())
        return false;
    // Keeps the slash: "devices/pad.json" gives "devices/", to which a relative name is simply
    // appended. A source name without a slash gives "", so names then resolve against the working
    // directory.
    const size_t slash = sourceName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : sourceName.substr(0, slash + 1);
    std::vector<SimulatedCamera> cameras;
    for (const nlohmann::json& entry : value)
    {
        if (!entry.is_object())
            return false;
        SimulatedCamera camera;
        // A field that is misspelt or has the wrong type reaches the final else and refuses the
        // whole list, so a typing error cannot pass as a default.
        for (auto field = entry.begin(); field != entry.end(); ++field)
        {
            const nlohmann::json& item = field.value();
            if (field.key() == "name" && item.is_string() && !item.get<std::string>().empty())
                camera.name = item.get<std::string>();
            else if (field.key() == "front" && item.is_boolean())
                camera.front = item.get<bool>();
            else if (field.key() == "frames" && item.is_string() && !item.get<std::string>().empty())
            {
                const std::string frames = item.get<std::string>();
                camera.framesFolder = frames[0] == '/' ? frames : folder + frames;
            }
            else if (field.key() == "presets" && item.is_array())
            {
                // A new camera starts with all four presets. Without clearing, "presets": ["low"]
                // would add a fifth entry instead of narrowing the choice to one.
                camera.presets.clear();
                for (const nlohmann::json& preset : item)
                {
                    // A preset that is not a text differs from all four names and is refused here,
                    // so the get<std::string>() below only meets texts.
                    if (preset != "low" && preset != "medium" && preset != "640x480" && preset != "1280x720")
                        return false;
                    camera.presets.push_back(preset.get<std::string>());
                }
            }
            else
                return false;
        }
        // Tested after all fields are read, since either may be absent. "front" and "presets" may
        // be left out and keep their defaults.
        if (camera.name.empty() || camera.framesFolder.empty())
            return false;
        cameras.push_back(camera);
    }
    // Reached for an empty array too: "cameras": [] describes a system that has video capture but
    // no camera.
    device->videoCapture = true;
    device->v4l2Cameras = false;
    device->cameras = cameras;
    return true;
}

// Each a readable file, relative to the profile's folder unless absolute.
bool ReadTrustedCertificates(const nlohmann::json& value, const std::string& sourceName,
                             std::vector<std::string>* out)
{
    if (!value.is_array())
        return false;
    const size_t slash = sourceName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : sourceName.substr(0, slash + 1);
    std::vector<std::string> paths;
    for (const nlohmann::json& entry : value)
    {
        if (!entry.is_string() || entry.get<std::string>().empty())
            return false;
        const std::string name = entry.get<std::string>();
        const std::string path = name[0] == '/' ? name : folder + name;
        // The file is read only to find out now whether it can be read; the contents are dropped
        // and the path is what gets stored.
        std::string contents;
        if (!ReadStringFromFile(&contents, path))
            return false;
        paths.push_back(path);
    }
    *out = paths;
    return true;
}

bool ReadReachability(const nlohmann::json& value, SimulatedReachability* out)
{
    if (value == "none")
        *out = kNotReachable;
    else if (value == "carrier")
        *out = kReachableThroughCarrier;
    else if (value == "local")
        *out = kReachableThroughLocalNetwork;
    else
        return false;
    return true;
}
} // namespace

bool ParseSimulatedDevice(const std::string& text, const std::string& sourceName, SimulatedDevice* device,
                          std::string* error)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is reported through *error like any other failure.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        *error = "device file " + sourceName + " is not a JSON object";
        return false;
    }
    // Starts from the caller's device, so keys missing from the profile keep what the caller had.
    // Every early return below leaves *device untouched.
    SimulatedDevice parsed = *device;
    // nlohmann::json keeps object keys sorted by default, so keys are handled in alphabetical
    // order and not in file order. With several mistakes in a profile, the first in that order is
    // the one reported.
    for (auto item = root.begin(); item != root.end(); ++item)
    {
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
        // Each branch must set both ok and expected, as they have no starting value and are read
        // after the chain. The unknown-key branch returns before that.
        bool ok;
        const char* expected;
        if (key == "screenWidth" || key == "screenHeight")
        {
            ok = ReadPositive(value, 16384.0f, key == "screenWidth" ? &parsed.screenWidth : &parsed.screenHeight);
            expected = "a number above 0 and at most 16384";
        }
        else if (key == "screenScale")
        {
            ok = ReadPositive(value, 8.0f, &parsed.screenScale);
            expected = "a number above 0 and at most 8";
        }
        else if (key == "idiom")
        {
            ok = ReadIdiom(value, &parsed.idiom);
            expected = "\"phone\" or \"pad\"";
        }
        else if (key == "systemVersion" || key == "model" || key == "name" || key == "modelName")
        {
            // The last alternative takes whatever is left, so a key added to the condition above
            // also needs its own line here, or its text would land in systemVersion. The flags
            // below follow the same pattern, with compass as the last.
            std::string* text = key == "model"       ? &parsed.model
                                : key == "name"      ? &parsed.name
                                : key == "modelName" ? &parsed.modelName
                                                     : &parsed.systemVersion;
            ok = ReadText(value, text);
            expected = "a text that is not empty";
        }
        else if (key == "hardwareAddress")
        {
            ok = ReadHardwareAddress(value, &parsed);
            expected = "\"\" or six hexadecimal pairs joined by colons";
        }
        else if (key == "motionManager" || key == "gyroscope" || key == "locationServices" || key == "compass" ||
                 key == "mediaPlayer")
        {
            bool* flag = key == "motionManager"      ? &parsed.motionManager
                         : key == "gyroscope"        ? &parsed.gyroscope
                         : key == "locationServices" ? &parsed.locationServices
                         : key == "mediaPlayer"      ? &parsed.mediaPlayer
                                                     : &parsed.compass;
            ok = ReadBool(value, flag);
            expected = "true or false";
        }
        else if (key == "cameras")
        {
            ok = ReadCameras(value, sourceName, &parsed);
            expected = "an array of cameras {\"name\", \"front\", \"frames\", \"presets\"} with a name and a "
                       "frames folder, or \"v4l2\"";
        }
        else if (key == "languages")
        {
            ok = ReadTexts(value, &parsed.languages);
            expected = "an array of texts that are not empty";
        }
        else if (key == "gameKit")
        {
            ok = value.is_object();
            // Stored as text again, so an empty object becomes "{}" and not an empty string, which
            // is how a device without GameKit is told apart.
            if (ok)
                parsed.gameKit = value.dump();
            expected = "an object (Platform/gamekit/README.md)";
        }
        else if (key == "iAd" || key == "nativeKit" || key == "mail")
        {
            ok = ReadBool(value, key == "iAd" ? &parsed.iAd : key == "mail" ? &parsed.mail : &parsed.nativeKit);
            expected = "true or false";
        }
        else if (key == "photos")
        {
            // The emptiness test also protects photos[0] below. The folder itself is not looked up
            // here, so a missing one does not fail the profile.
            ok = value.is_string() && !value.get<std::string>().empty();
            if (ok)
            {
                const std::string photos = value.get<std::string>();
                const size_t slash = sourceName.rfind('/');
                const std::string folder =
                    slash == std::string::npos ? std::string() : sourceName.substr(0, slash + 1);
                // With the profile "devices/pad.json", "album" becomes "devices/album", while
                // "/srv/album" stays as it is.
                parsed.photosFolder = photos[0] == '/' ? photos : folder + photos;
            }
            expected = "a folder, a text that is not empty";
        }
        else if (key == "store")
        {
            ok = value.is_array();
            std::vector<int64_t> items;
            // A value that is not an array is replaced by an empty one, so the loop does nothing
            // and ok stays false.
            for (const nlohmann::json& item : ok ? value : nlohmann::json::array())
            {
                // Whole means written as an integer: 5 passes, 5.0 is a floating-point number in
                // JSON and is refused. The loop runs on after a bad item, but ok stays false and
                // storeItems is not replaced.
                if (!item.is_number_integer())
                    ok = false;
                else
                    items.push_back(item.get<int64_t>());
            }
            if (ok)
                parsed.storeItems = items;
            expected = "an array of whole numbers";
        }
        else if (key == "trustedCertificates")
        {
            ok = ReadTrustedCertificates(value, sourceName, &parsed.trustedCertificates);
            expected = "an array of readable PEM files, relative to the profile's folder";
        }
        else if (key == "reachability")
        {
            ok = ReadReachability(value, &parsed.reachability);
            expected = "\"none\", \"carrier\" or \"local\"";
        }
        else
        {
            *error = "device file " + sourceName + ": unknown key \"" + key + "\"";
            return false;
        }
        // One message serves every key; the branch above only supplied the words for what it
        // accepts.
        if (!ok)
        {
            *error = "device file " + sourceName + ": \"" + key + "\" must be " + expected;
            return false;
        }
    }
    // Set on every success, even if the profile names no files, and taken from sourceName rather
    // than from a key.
    const size_t slash = sourceName.rfind('/');
    parsed.profileFolder = slash == std::string::npos ? std::string() : sourceName.substr(0, slash + 1);
    *device = parsed;
    return true;
}

bool LoadSimulatedDevice(const std::string& path, SimulatedDevice* device, std::string* error)
{
    std::string text;
    if (!ReadStringFromFile(&text, path))
    {
        *error = "device file " + path + " could not be read";
        return false;
    }
    // The path doubles as the source name: it appears in the error messages and gives the folder
    // that relative names start from.
    return ParseSimulatedDevice(text, path, device, error);
}

void SetSimulatedDevice(const SimulatedDevice& device)
{
    g_Device = device;
}

// The reference is to the shared object itself, so a later SetSimulatedDevice changes what a kept
// reference shows and can invalidate pointers into its texts and lists. Copy what must outlast
// such a call.
const SimulatedDevice& GetSimulatedDevice()
{
    return g_Device;
}
