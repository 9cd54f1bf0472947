/*
 * Checks how a device profile, a JSON text, is laid over the default phone, which texts are
 * refused and with what reason, and what the screen and the main bundle answer afterwards. Parsing
 * fills the caller's struct and returns false with a reason in a string; it doesn't make the
 * device current. That takes SetSimulatedDevice, whose effect outlasts a test, so the fixture puts
 * the default device back. The bundle test stands outside the fixture and works on the shared main
 * bundle, which reads its Info.json when its path is set.
 */
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIView.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
class SimulatedDeviceTest : public testing::Test
{
protected:
    // The current device is shared by the whole process; without this, a test that set scale 2 or
    // another system version would change what later tests see.
    void TearDown() override { SetSimulatedDevice(SimulatedDevice()); }
};

TEST_F(SimulatedDeviceTest, AProfileReplacesTheDefaultPhoneKeyByKey)
{
    // Stays untouched to the end of the test, as the reference for what a profile without a given
    // key must leave standing.
    const SimulatedDevice phone;
    EXPECT_EQ(320.0f, phone.screenWidth);
    EXPECT_EQ(480.0f, phone.screenHeight);
    EXPECT_EQ(1.0f, phone.screenScale);
    EXPECT_EQ(kUIUserInterfaceIdiomPhone, phone.idiom);

    SimulatedDevice device;
    std::string error;
    ASSERT_TRUE(ParseSimulatedDevice(R"({"screenWidth": 768, "screenHeight": 1024, "screenScale": 2,
                                         "idiom": "pad", "systemVersion": "5.1.1", "model": "iPad3,4"})",
                                     "pad.json", &device, &error))
        << error;
    EXPECT_EQ(768.0f, device.screenWidth);
    EXPECT_EQ(1024.0f, device.screenHeight);
    EXPECT_EQ(2.0f, device.screenScale);
    EXPECT_EQ(kUIUserInterfaceIdiomPad, device.idiom);
    EXPECT_EQ("5.1.1", device.systemVersion);
    EXPECT_EQ("iPad3,4", device.model);

    EXPECT_TRUE(phone.locationServices && phone.compass) << "a phone with location services and a compass";
    // A fresh struct for this profile, so that no value from the one before can pass for a default
    // or for a parsed key.
    SimulatedDevice sensors;
    ASSERT_TRUE(ParseSimulatedDevice(R"({"compass": false, "locationServices": false})", "s.json", &sensors, &error));
    EXPECT_FALSE(sensors.compass);
    EXPECT_FALSE(sensors.locationServices);

    SimulatedDevice named;
    // The address mixes small and capital hexadecimal digits on purpose: both must parse, so "B1"
    // gives 0xb1.
    ASSERT_TRUE(ParseSimulatedDevice(R"({"name": "Ada's iPad", "modelName": "iPad", "hardwareAddress": "a0:B1:c2:D3:e4:F5"})",
                                     "n.json", &named, &error))
        << error;
    EXPECT_EQ("Ada's iPad", named.name);
    EXPECT_EQ("iPad", named.modelName);
    EXPECT_TRUE(named.hasNetworkInterface);
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<uint8_t, 6>{{0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}}), named.hardwareAddress);
    // Parsed into the same struct, whose flag is true by now, so the empty text has to switch the
    // interface off and not merely leave a default. For "name" or "model" an empty text is an
    // error; here it's a value.
    ASSERT_TRUE(ParseSimulatedDevice(R"({"hardwareAddress": ""})", "n.json", &named, &error));
    EXPECT_FALSE(named.hasNetworkInterface) << "no \"en0\" interface";
    EXPECT_TRUE(phone.hasNetworkInterface) << "the default phone has one";

    SimulatedDevice partial;
    ASSERT_TRUE(ParseSimulatedDevice(R"({"screenScale": 2})", "p.json", &partial, &error));
    EXPECT_EQ(320.0f, partial.screenWidth) << "keys left out keep the default";
    EXPECT_EQ(2.0f, partial.screenScale);
    EXPECT_FALSE(partial.mediaPlayer);
    EXPECT_FALSE(partial.videoCapture);
    EXPECT_FALSE(partial.iAd);

    SimulatedDevice ads;
    ASSERT_TRUE(ParseSimulatedDevice(R"({"iAd": true})", "a.json", &ads, &error)) << error;
    SimulatedDevice media;
    // Folders are resolved against the folder of the profile's path: "shots" beside
    // "profiles/m.json" becomes "profiles/shots", while the absolute "/abs/shots" stays as it is.
    // None of these folders has to exist for the parse to succeed.
    ASSERT_TRUE(ParseSimulatedDevice(R"({"mediaPlayer": true, "cameras": [
        {"name": "Cam", "front": true, "frames": "shots"},
        {"name": "Back", "frames": "/abs/shots", "presets": ["low", "1280x720"]}]})",
                                     "profiles/m.json", &media, &error))
        << error;
    EXPECT_TRUE(media.mediaPlayer);
    EXPECT_TRUE(ads.iAd);
    // The profile has no key for this; listing cameras is what turns video capture on.
    EXPECT_TRUE(media.videoCapture);
    ASSERT_EQ(2u, media.cameras.size());
    EXPECT_EQ("Cam", media.cameras[0].name);
    EXPECT_TRUE(media.cameras[0].front);
    EXPECT_EQ("profiles/shots", media.cameras[0].framesFolder) << "relative to the profile";
    // The first camera names no presets and gets a default set of four; the second one's list
    // replaces that set and isn't added to it.
    EXPECT_EQ(4u, media.cameras[0].presets.size());
    EXPECT_FALSE(media.cameras[1].front);
    EXPECT_EQ("/abs/shots", media.cameras[1].framesFolder);
    EXPECT_EQ((std::vector<std::string>{"low", "1280x720"}), media.cameras[1].presets);
    EXPECT_FALSE(media.v4l2Cameras);

    EXPECT_TRUE(phone.nativeKit && !phone.mail && phone.photosFolder.empty() && phone.storeItems.empty())
        << "the kit, no mail account, no album, no store items";
    SimulatedDevice kit;
    ASSERT_TRUE(ParseSimulatedDevice(R"({"nativeKit": false, "mail": true, "photos": "album",
                                         "store": [284417350, 7]})",
                                     "profiles/k.json", &kit, &error))
        << error;
    EXPECT_FALSE(kit.nativeKit);
    EXPECT_TRUE(kit.mail);
    EXPECT_EQ("profiles/album", kit.photosFolder) << "relative to the profile";
    // The order of the profile is kept, the larger number first, so the items aren't sorted.
    EXPECT_EQ((std::vector<int64_t>{284417350, 7}), kit.storeItems);

    SimulatedDevice machine;
    // The text "v4l2" in place of an array also turns capture on, but leaves the camera list
    // empty; code reading the list must look at the flag too.
    ASSERT_TRUE(ParseSimulatedDevice(R"({"cameras": "v4l2"})", "m.json", &machine, &error)) << error;
    EXPECT_TRUE(machine.videoCapture);
    EXPECT_TRUE(machine.v4l2Cameras);
    EXPECT_TRUE(machine.cameras.empty());
}

TEST_F(SimulatedDeviceTest, TrustedCertificatesAreReadableFilesBesideTheProfile)
{
    TemporaryFolder folder;
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the parse looks for it.
    std::ofstream(folder / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    const std::string profile = folder / "device.json";
    SimulatedDevice device;
    std::string error;
    // The first raw literal ends just after the opening quote of the second entry, and the path is
    // spliced in there. "/" binds tighter than "+", so the path is joined before the text is put
    // together.
    ASSERT_TRUE(ParseSimulatedDevice(R"({"trustedCertificates": ["ca.pem", ")" + folder / "ca.pem" + R"("]})", profile,
                                     &device, &error))
        << error;
    // The relative and the absolute entry come out as the same full path, and the duplicate is
    // kept.
    EXPECT_EQ((std::vector<std::string>{folder / "ca.pem", folder / "ca.pem"}), device.trustedCertificates);
    EXPECT_TRUE(SimulatedDevice().trustedCertificates.empty());

    const char* kBad = "\"trustedCertificates\" must be an array of readable PEM files, relative to the profile's folder";
    // A file that doesn't exist, a text in place of the array, an empty name and a number: they
    // share one message, so the caller learns the rule and not which entry broke it.
    for (const char* text : {R"({"trustedCertificates": ["missing.pem"]})", R"({"trustedCertificates": "ca.pem"})",
                             R"({"trustedCertificates": [""]})", R"({"trustedCertificates": [1]})"})
    {
        SimulatedDevice refused;
        EXPECT_FALSE(ParseSimulatedDevice(text, profile, &refused, &error)) << text;
        EXPECT_EQ("device file " + profile + ": " + kBad, error) << text;
        EXPECT_TRUE(refused.trustedCertificates.empty());
    }
}

TEST_F(SimulatedDeviceTest, ABrokenProfileIsRefusedWithItsReasonAndChangesNothing)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Shared by several rows below, since these keys report one rule however it is broken.
    const char* kBadAddress = "device file d.json: \"hardwareAddress\" must be \"\" or six hexadecimal pairs joined by colons";
    const char* kBadCameras = "device file d.json: \"cameras\" must be an array of cameras {\"name\", \"front\", "
                              "\"frames\", \"presets\"} with a name and a frames folder, or \"v4l2\"";
    // Rows give a profile and the exact reason. "[1]" is valid JSON but no object, so it fails
    // like the unfinished "{". Numbers must lie above 0, which makes a height of 0 an error, and
    // scale 9 is past the limit of 8. A store item of 1.5 is a number but not a whole one.
    const Case cases[] = {
        {"{", "device file d.json is not a JSON object"},
        {"[1]", "device file d.json is not a JSON object"},
        {R"({"screenWidth": 320, "colour": 1})", "device file d.json: unknown key \"colour\""},
        {R"({"screenWidth": "wide"})", "device file d.json: \"screenWidth\" must be a number above 0 and at most 16384"},
        {R"({"screenHeight": 0})", "device file d.json: \"screenHeight\" must be a number above 0 and at most 16384"},
        {R"({"screenScale": 9})", "device file d.json: \"screenScale\" must be a number above 0 and at most 8"},
        {R"({"idiom": "watch"})", "device file d.json: \"idiom\" must be \"phone\" or \"pad\""},
        {R"({"systemVersion": ""})", "device file d.json: \"systemVersion\" must be a text that is not empty"},
        {R"({"model": 3})", "device file d.json: \"model\" must be a text that is not empty"},
        {R"({"compass": 1})", "device file d.json: \"compass\" must be true or false"},
        {R"({"locationServices": "yes"})", "device file d.json: \"locationServices\" must be true or false"},
        {R"({"name": ""})", "device file d.json: \"name\" must be a text that is not empty"},
        {R"({"hardwareAddress": "02:00:00:00:00"})", kBadAddress},
        {R"({"hardwareAddress": "02-00-00-00-00-01"})", kBadAddress},
        {R"({"hardwareAddress": "02:00:00:00:00:0g"})", kBadAddress},
        {R"({"hardwareAddress": 2})", kBadAddress},
        {R"({"mediaPlayer": "yes"})", "device file d.json: \"mediaPlayer\" must be true or false"},
        {R"({"iAd": 1})", "device file d.json: \"iAd\" must be true or false"},
        {R"({"nativeKit": "no"})", "device file d.json: \"nativeKit\" must be true or false"},
        {R"({"mail": 1})", "device file d.json: \"mail\" must be true or false"},
        {R"({"photos": ""})", "device file d.json: \"photos\" must be a folder, a text that is not empty"},
        {R"({"store": [1, "2"]})", "device file d.json: \"store\" must be an array of whole numbers"},
        {R"({"store": [1.5]})", "device file d.json: \"store\" must be an array of whole numbers"},
        {R"({"store": 1})", "device file d.json: \"store\" must be an array of whole numbers"},
        {R"({"cameras": "v4l3"})", kBadCameras},
        {R"({"cameras": [{"name": "Cam"}]})", kBadCameras},
        {R"({"cameras": [{"name": "Cam", "frames": "f", "presets": ["4k"]}]})", kBadCameras},
        {R"({"cameras": [{"name": "", "frames": "f"}]})", kBadCameras},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SimulatedDevice device;
        // Differs from the default of 1, so a parse that reset the struct before it failed would
        // be caught, as well as one that wrote values from the refused text.
        device.screenScale = 3.0f;
        std::string error;
        EXPECT_FALSE(ParseSimulatedDevice(c.text, "d.json", &device, &error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(3.0f, device.screenScale);
        EXPECT_EQ(320.0f, device.screenWidth);
    }
    SimulatedDevice device;
    std::string error;
    // A file that can't be read has a reason of its own, apart from that of a text that isn't
    // JSON.
    EXPECT_FALSE(LoadSimulatedDevice("/nonexistent/d.json", &device, &error));
    EXPECT_EQ("device file /nonexistent/d.json could not be read", error);
}

TEST_F(SimulatedDeviceTest, TheScreenAndViewsAnswerTheScaleFromSystem40)
{
    SimulatedDevice device;
    device.screenScale = 2.0f;
    device.systemVersion = "4.0";
    SetSimulatedDevice(device);
    // Fetched once and used across both devices: the screen must answer from the device current at
    // the call, not from the one it was fetched under.
    const UIScreen& screen = UIScreen::MainScreen();
    EXPECT_TRUE(screen.RespondsToScale());
    EXPECT_TRUE(UIView::RespondsToContentScaleFactor());
    EXPECT_EQ(2.0f, screen.GetScale());
    // Bounds are in points, so scale 2 leaves them at 320 by 480 and doesn't double them.
    EXPECT_EQ(CGRectMake(0, 0, 320, 480), screen.GetBounds());

    // The scale is still 2 here; the older version alone must make both answers false.
    device.systemVersion = "3.1.3";
    SetSimulatedDevice(device);
    EXPECT_FALSE(screen.RespondsToScale());
    EXPECT_FALSE(UIView::RespondsToContentScaleFactor());
}

TEST(NSBundleTest, TheInformationDictionaryHoldsTextsAndArraysOfTexts)
{
    TemporaryFolder bundle;
    std::ofstream(bundle / "Info.json") << R"({"UIInterfaceOrientation": "UIInterfaceOrientationLandscapeRight",
        "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"],
        "Broken": [1, 2]})";
    // Starts before the bundle reads the file, so that complaints made while reading are caught
    // too.
    LogCapture log;
    NSBundle& main = NSBundle::MainBundle();
    main.SetBundlePath(bundle.Path());
    EXPECT_EQ(bundle.Path(), main.GetBundlePath());
    EXPECT_EQ("UIInterfaceOrientationLandscapeRight", main.GetInfoString("UIInterfaceOrientation"));
    EXPECT_EQ((std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}),
              main.GetInfoStrings("UISupportedInterfaceOrientations"));
    // Asking for one text where an array stands gives an empty text, not the array's first entry.
    EXPECT_EQ("", main.GetInfoString("UISupportedInterfaceOrientations"));
    EXPECT_TRUE(main.GetInfoStrings("Broken").empty());
    EXPECT_TRUE(log.Contains("\"Broken\" is neither a text nor an array of texts"));

    // Overwrites the file and sets the same path again: the dictionary must be read anew although
    // the path is unchanged, and the old entries must go.
    std::ofstream(bundle / "Info.json") << "not json";
    main.SetBundlePath(bundle.Path());
    EXPECT_EQ("", main.GetInfoString("UIInterfaceOrientation"));
    EXPECT_TRUE(log.Contains("Info.json is not a JSON object; it is ignored"));

    TemporaryFolder plain;
    main.SetBundlePath(plain.Path());
    EXPECT_EQ("", main.GetInfoString("UIInterfaceOrientation")) << "no Info.json: an empty dictionary";
}
} // namespace
