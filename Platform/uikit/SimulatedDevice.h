#pragma once
// The device the host stands for: its screen, user-interface idiom, system
// version and hardware model. The default is a phone with a 320 x 480 point
// screen at scale 1; `--device FILE` replaces it with a JSON profile:
//   { "screenWidth": 320, "screenHeight": 480, "screenScale": 2,
//     "idiom": "phone", "systemVersion": "6.1", "model": "iPhone3,1",
//     "motionManager": true, "gyroscope": true, "languages": ["de", "en"],
//     "reachability": "carrier", "locationServices": true, "compass": true,
//     "name": "Ada's iPhone", "modelName": "iPhone", "hardwareAddress": "02:00:00:00:00:01" }
// Every key is optional; a key left out keeps the default. The screen size is
// in portrait points. Main thread; set it before the application launches.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum UIUserInterfaceIdiom
{
    kUIUserInterfaceIdiomPhone = 0,
    kUIUserInterfaceIdiomPad = 1,
};

enum SimulatedReachability
{
    kNotReachable = 0,
    kReachableThroughCarrier = 1,
    kReachableThroughLocalNetwork = 2,
};

// A camera of the simulated device: its pictures are the PNG images of a
// folder, played in name order and looped.
struct SimulatedCamera
{
    std::string name;
    bool front = false;
    // Absolute, or relative to the working directory.
    std::string framesFolder;
    // The capture presets it accepts ("low", "medium", "640x480",
    // "1280x720"); all four by default.
    std::vector<std::string> presets = {"low", "medium", "640x480", "1280x720"};
};

struct SimulatedDevice
{
    // [Limit: > 0, <= 16384] [Units: points]
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    // [Limit: > 0, <= 8]
    float screenScale = 1.0f;
    UIUserInterfaceIdiom idiom = kUIUserInterfaceIdiomPhone;
    // Dotted version text, compared number by number.
    std::string systemVersion = "6.1";
    // The hardware model text ("hw.machine").
    std::string model = "iPhone2,1";
    // Whether the system has the motion manager class, and whether the
    // motion hardware has a gyroscope.
    bool motionManager = true;
    bool gyroscope = false;
    // The user's preferred languages, most preferred first ("AppleLanguages").
    std::vector<std::string> languages = {"en"};
    // How the network is reached: "none", "carrier" (the carrier's data
    // network) or "local" (a local network).
    SimulatedReachability reachability = kReachableThroughLocalNetwork;
    // Whether the user allows location services, and whether the hardware
    // reports compass headings.
    bool locationServices = true;
    bool compass = true;
    // Whether the system has MediaPlayer's movie player (Platform/mediaplayer).
    bool mediaPlayer = false;
    // Whether the system has video capture, and its cameras in the order it
    // lists them ("cameras": [{"name", "front", "frames": a folder relative
    // to the profile, "presets"}], or "v4l2").
    bool videoCapture = false;
    std::vector<SimulatedCamera> cameras;
    // "cameras": "v4l2": the machine's own V4L2 cameras instead of the list
    // above (Platform/capture).
    bool v4l2Cameras = false;
    // The user-visible device name and the model text the system shows
    // ("iPhone", "iPod touch"), apart from the hardware model above.
    std::string name = "iPhone";
    std::string modelName = "iPhone";
    // The link-level address of the "en0" network interface, which the
    // device identifier is made from; without it the device has no such
    // interface ("hardwareAddress": ""). A made-up, locally administered
    // address: never the machine's own.
    bool hasNetworkInterface = true;
    std::array<uint8_t, 6> hardwareAddress = {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
    // The simulated GameKit's data ("gameKit": an object, which
    // Platform/gamekit reads) as JSON text; empty when the system has no
    // GameKit. Its picture files are relative to profileFolder, the folder of
    // the profile file ("" for the working directory).
    std::string gameKit;
    std::string profileFolder;
    // Whether the system has iAd (Platform/iad): banners from 4.0,
    // interstitials from 4.3.
    bool iAd = false;
    // The native kit's system screens: whether the player has the kit at all
    // ("nativeKit"), whether a mail account is set up ("mail"), the folder
    // of PNG pictures the photo picker offers in name order ("photos",
    // relative to the profile; empty for none) and the store items whose
    // product pages load ("store").
    bool nativeKit = true;
    bool mail = false;
    std::string photosFolder;
    std::vector<int64_t> storeItems;
    // Certificate authorities the device trusts besides the system's
    // ("trustedCertificates": PEM files relative to the profile's folder),
    // as paths; the host hands each to the URL loading layer.
    std::vector<std::string> trustedCertificates;
};

// Reads a profile over the defaults. False, with the reason naming the file,
// for a file that cannot be read, is not a JSON object, has an unknown key or
// a value of the wrong type or out of range; *device is then left as it was.
bool LoadSimulatedDevice(const std::string& path, SimulatedDevice* device, std::string* error);
bool ParseSimulatedDevice(const std::string& text, const std::string& sourceName, SimulatedDevice* device,
                          std::string* error);

// The profile the UIKit layer answers from.
void SetSimulatedDevice(const SimulatedDevice& device);
const SimulatedDevice& GetSimulatedDevice();
