// The system's own screens: where their controls lie, the touches they take
// through the scripted feed (modal, answered on the control a touch went
// down and came up on), the web view's frame, the album's pictures, the
// page titles of the bundle, the banner of a notification due while the
// application is not active, and the pixels they put over a picture.
#include "Platform/uikit/AlbumPicture.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/MFMailComposeViewController.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SKStoreProductViewController.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SimulatedScreens.h"
#include "Platform/uikit/SystemScreenDrawing.h"
#include "Platform/uikit/SystemScreenLayout.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Platform/uikit/SystemScreenTexts.h"
#include "Platform/uikit/UIAlertView.h"
#include "Platform/uikit/UIImagePickerController.h"
#include "Platform/uikit/UIWebView.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Texture/Support/ImageFileWriters.h"

#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// What reaches the application's view.
class GameView : public UIView
{
public:
    // Covers the whole 320 by 480 screen, so a touch that no system screen takes lands here
    // wherever it goes down.
    GameView() : UIView(CGRectMake(0.0f, 0.0f, 320.0f, 480.0f)) {}
    bool TakesTouches() const override { return true; }
    // Adds the touches in the set, not the calls; two fingers going down together count as two.
    void TouchesBegan(const UITouchSet& touches, const UIEvent&) override { began += int(touches.size()); }
    int began = 0;
};

// Goes round as long as a pass handled a source, so work queued by a handler is served as well.
// The first pass that handles nothing ends it. A source that signalled itself again on each pass
// would keep this from returning.
void ServeRunLoop()
{
    while (GetMainRunLoop().RunInMode(0.001, true) == RunLoop::kRunHandledSource)
    {
    }
}

CGPoint Centre(const CGRect& rect)
{
    return CGPoint{rect.origin.x + rect.size.width * 0.5f, rect.origin.y + rect.size.height * 0.5f};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One sample of 200 for each of three channels: an 8 by 6 picture takes 8 * 6 * 3 = 144 samples.
std::vector<uint8_t> Png(int width, int height)
{
    PngFileSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    return WritePngFile(spec, std::vector<uint16_t>(size_t(width * height * 3), 200));
}

// Steps three bytes at a time and sets the first of each pixel; green and blue stay 0 from the
// vector's own filling.
std::vector<uint8_t> Jpeg(int width, int height)
{
    std::vector<uint8_t> samples(size_t(width * height * 3));
    for (size_t i = 0; i < samples.size(); i += 3)
        samples[i] = 250; // red
    return WriteJpegFile(width, height, 3, samples);
}

// Gives its tests a simulated device with an empty album and one store item, a game view under the
// system's screens, and a scripted feed to touch them with. Screens and device are process-wide,
// so both are put back after a test.
class SystemScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process number keeps test programs running side by side out of each other's folder.
        // Tests in one process share the name, so what an earlier one may have left is removed
        // first.
        m_Folder = fs::temp_directory_path() / ("orrex-system-screens-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder / "album");
        SimulatedDevice device;
        device.photosFolder = (m_Folder / "album").string();
        device.storeItems = {310000002};
        SetSimulatedDevice(device);
        m_View.SetBounds(CGRectMake(0.0f, 0.0f, 320.0f, 480.0f));
    }
    void TearDown() override
    {
        // A screen still up would keep callbacks that refer to local variables of the finished
        // test, and would take touches meant for the next one.
        ClearSimulatedScreens();
        SetSimulatedDevice(SimulatedDevice());
        fs::remove_all(m_Folder);
    }

    // One frame of the feed's lines, served as the host serves them.
    void Feed(const std::string& lines)
    {
        ScriptedInputFile file;
        // The lines all fall under frame 0, so the single PostSystemEvents(0) below delivers the
        // whole gesture in order.
        file.Parse("frame 0\n" + lines, "test.txt");
        // A new feed for this call replaces the last one, so scripts start again at frame 0 and
        // can use touch number 1 again. It is a member so that it lives on after the call.
        m_Feed.reset(new ScriptedInput(std::move(file)));
        // Touches and lines such as "alert button 2" go to different receivers; both must be in
        // place before the events are posted.
        m_Feed->SetTouchView(&m_View);
        m_Feed->SetScreenSink(SimulatedScreenSink());
        m_Feed->PostSystemEvents(0);
        ServeRunLoop();
    }
    // No move comes between, so the touch is lifted where it went down and counts as a tap on what
    // lies there.
    void Tap(const CGPoint& at)
    {
        const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
        Feed("touch 1 began " + point + "\ntouch 1 ended\n");
    }
    // The top screen's control that answers so.
    CGPoint ControlOf(SystemScreenAnswer answer, int number = 0)
    {
        // Laid out anew from the present content, its scroll included, so a point from before a
        // drag is stale. A screen must be up, since back() on an empty list is undefined.
        const SystemScreenLayout layout = LayoutSystemScreen(SystemScreensUp().back().content, CGSize{320.0f, 480.0f});
        for (const SystemScreenControl& control : layout.controls)
        {
            if (control.tap.answer == answer && control.tap.number == number)
                return Centre(control.frame);
        }
        // Records the failure without ending the test; the corner point is returned just so that
        // the caller can go on.
        ADD_FAILURE() << "no such control";
        return CGPoint();
    }

    fs::path m_Folder;
    GameView m_View;
    std::unique_ptr<ScriptedInput> m_Feed;
};

TEST_F(SystemScreensTest, AlertButtonsStandInTheSystemsOrderAndATapOnOneDismissesWithIt)
{
    struct Case
    {
        const char* name;
        std::string cancel;
        std::vector<std::string> others;
        // Left to right for two, else top to bottom: the numbered buttons.
        std::vector<int> order;
    };
    // With a cancel title, cancel is number 0 and the others count from 1, wherever they stand:
    // "Cancel" with three others is drawn as 1, 2, 3, 0. Without one, the others count from 0.
    const Case cases[] = {
        {"cancel and one: side by side, cancel left", "Cancel", {"OK"}, {0, 1}},
        {"cancel and three: a column, cancel last", "Cancel", {"One", "Two", "Three"}, {1, 2, 3, 0}},
        {"three without cancel: in order", "", {"A", "B", "C"}, {0, 1, 2}},
        {"one alone", "OK", {}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fields are set by hand for this case alone, and the handler below writes into a list
        // that lives as long as the case does.
        UIAlertViewContent content;
        content.title = "Title";
        content.message = "A message";
        content.cancelButtonTitle = c.cancel;
        content.otherButtonTitles = c.others;
        std::vector<std::string> dismissed;
        ShowAlertView(content, [&](int index, const std::string& title) {
            dismissed.push_back(std::to_string(index) + " " + title);
        });
        const SystemScreenLayout layout = LayoutSystemScreen(SystemScreensUp().back().content, CGSize{320.0f, 480.0f});
        ASSERT_EQ(c.order.size(), layout.controls.size());
        // Pairs of position and button number. Sorting compares the position first, which turns
        // the controls, in whatever order the layout lists them, into the order seen on screen.
        std::vector<std::pair<float, int>> placed;
        for (const SystemScreenControl& control : layout.controls)
        {
            EXPECT_GE(control.frame.size.height, 44.0f) << "a finger's height";
            // Two buttons share a row and are told apart by x; one, three or four are ordered by
            // y.
            placed.push_back({c.order.size() == 2 ? control.frame.origin.x : control.frame.origin.y, control.tap.number});
        }
        std::sort(placed.begin(), placed.end());
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(c.order[i], placed[i].second) << "place " << i;

        // A touch beside the box is taken, and does nothing.
        Tap(CGPoint{5.0f, 5.0f});
        EXPECT_TRUE(IsAlertViewOnScreen());
        // The highest number, which isn't always the last place: for "Cancel" with three others
        // it's 3, "Three", standing above "Cancel".
        const int last = int(c.order.size()) - 1;
        Tap(ControlOf(kSystemScreenAlertButton, last));
        EXPECT_FALSE(IsAlertViewOnScreen());
        const std::vector<std::string> titles = AlertButtonTitles(content);
        // Exactly one entry: the tap beside the box must have added none. For "Cancel" and "OK" it
        // reads "1 OK".
        EXPECT_EQ(std::vector<std::string>{std::to_string(last) + " " + titles[size_t(last)]}, dismissed);
        EXPECT_EQ(0, m_View.began) << "the game under it took no touch";
    }
    Tap(CGPoint{5.0f, 5.0f});
    EXPECT_EQ(1, m_View.began) << "with the screens gone, the game's again";
}

TEST_F(SystemScreensTest, ATouchLiftedOffItsButtonAnswersNothingAndAScriptedLineStillDoes)
{
    UIAlertViewContent content;
    content.cancelButtonTitle = "Cancel";
    content.otherButtonTitles = {"One", "Two"};
    std::vector<int> dismissed;
    ShowAlertView(content, [&](int index, const std::string&) { dismissed.push_back(index); });
    const CGPoint one = ControlOf(kSystemScreenAlertButton, 1), two = ControlOf(kSystemScreenAlertButton, 2);
    // One touch goes down on "One", slides to "Two" and is lifted there. Neither may answer,
    // because going down and coming up must be on the same control.
    Feed("touch 1 began " + std::to_string(one.x) + " " + std::to_string(one.y) + "\ntouch 1 moved " +
         std::to_string(two.x) + " " + std::to_string(two.y) + "\ntouch 1 ended\n");
    EXPECT_TRUE(dismissed.empty());
    EXPECT_TRUE(IsAlertViewOnScreen());
    // Names its button by number and goes through the screen sink, so the slide before it has no
    // bearing on it.
    Feed("alert button 2\n");
    EXPECT_EQ(std::vector<int>{2}, dismissed);
    EXPECT_TRUE(SystemScreensUp().empty());
    EXPECT_EQ(0, m_View.began);
}

TEST_F(SystemScreensTest, ThePickerOffersTheAlbumsPngAndJpegPicturesAsAGridAnsweredByTouch)
{
    // The extensions differ in case and spelling to show that "2.JPG" and "3.jpeg" are offered
    // too, while notes.txt is left out.
    WriteFile(m_Folder / "album" / "1.png", Png(8, 6));
    WriteFile(m_Folder / "album" / "2.JPG", Jpeg(8, 6));
    WriteFile(m_Folder / "album" / "3.jpeg", Jpeg(4, 4));
    WriteFile(m_Folder / "album" / "notes.txt", {'h', 'i'});
    const std::vector<std::string> pictures = ImagePickerPictures();
    ASSERT_EQ(3u, pictures.size());
    // Pictures come sorted by file name, so the second entry is 2.JPG.
    EXPECT_EQ((m_Folder / "album" / "2.JPG").string(), pictures[1]);

    std::vector<std::string> answers;
    UIImagePickerDelegate delegate;
    delegate.picked = [&](const std::string& path) { answers.push_back(path); };
    delegate.cancelled = [&] { answers.push_back("cancelled"); };
    ShowImagePicker(delegate);
    const SystemScreenLayout layout = LayoutSystemScreen(SystemScreensUp().back().content, CGSize{320.0f, 480.0f});
    int pictureControls = 0;
    for (const SystemScreenControl& control : layout.controls)
        pictureControls += control.tap.answer == kSystemScreenPicture ? 1 : 0;
    EXPECT_EQ(3, pictureControls);
    // Picture controls count from 1, so number 2 stands for pictures[1].
    Tap(ControlOf(kSystemScreenPicture, 2));
    // The pick took the first picker down; a second one is needed to try cancel.
    ShowImagePicker(delegate);
    Tap(ControlOf(kSystemScreenCancel));
    EXPECT_EQ((std::vector<std::string>{pictures[1], "cancelled"}), answers);
    EXPECT_EQ(0, m_View.began);

    AlbumPicture read;
    std::string error;
    ASSERT_TRUE(ReadAlbumPicture(pictures[1], &read, &error)) << error;
    EXPECT_EQ(8, read.width);
    EXPECT_EQ(6, read.height);
    // JPEG is lossy, so the 250 written can come back slightly changed; the check asks for clearly
    // red, not for an exact value.
    EXPECT_GT(read.rgba[0], 200) << "red";
    // JPEG has no alpha channel; the reader must fill it in as opaque.
    EXPECT_EQ(255, read.rgba[3]);
    EXPECT_FALSE(ReadAlbumPicture((m_Folder / "album" / "notes.txt").string(), &read, &error));
    EXPECT_EQ("neither a PNG nor a JPEG picture", error);
    // The picture data is 8 by 8 but the header declares a width of 9000. The refusal must
    // therefore rest on the declared size, not on how small the file is.
    WriteFile(m_Folder / "big.jpg", WriteJpegFileDeclaring(8, 8, 9000, 8));
    EXPECT_FALSE(ReadAlbumPicture((m_Folder / "big.jpg").string(), &read, &error));
    EXPECT_EQ("a picture too large or empty", error);
}

TEST_F(SystemScreensTest, ADragScrollsThePickersGridToItsLastRowAndPicksNothing)
{
    const std::vector<uint8_t> png = Png(4, 4);
    // Thirty files, 10.png to 39.png. With two digits throughout, the order by name is also the
    // order by number, so picture 30 is 39.png.
    for (int i = 10; i < 40; ++i)
        WriteFile(m_Folder / "album" / (std::to_string(i) + ".png"), png);
    std::vector<std::string> picked;
    UIImagePickerDelegate delegate;
    delegate.picked = [&](const std::string& path) { picked.push_back(fs::path(path).filename().string()); };
    ShowImagePicker(delegate);
    // Tells whether a picture has a control at the present scroll. The layout is made afresh on
    // each call, and pictures scrolled out of view get no control.
    auto controlOf = [&](int number) {
        const SystemScreenLayout layout = LayoutSystemScreen(SystemScreensUp().back().content, CGSize{320.0f, 480.0f});
        for (const SystemScreenControl& control : layout.controls)
        {
            if (control.tap.answer == kSystemScreenPicture && control.tap.number == number)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(controlOf(1));
    EXPECT_FALSE(controlOf(30)) << "30 pictures of 75 points in 4 columns: the last rows lie below";
    const float limit = SystemScreenScrollLimit(SystemScreensUp().back().content, CGSize{320.0f, 480.0f});
    // Thirty pictures in 4 columns make 8 rows. A row takes 75 points and a gap of 4, with one
    // more gap at the top: 4 + 8 * 79 = 636. Of the screen's 480 points the grid shows 436, which
    // leaves 200 to scroll.
    EXPECT_NEAR(4.0f + 8.0f * 79.0f - 436.0f, limit, 0.5f);

    // Up by more than the grid has: it stops at its last row.
    Feed("touch 1 began 160 400\ntouch 1 moved 160 300\ntouch 1 moved 160 -400\ntouch 1 ended\n");
    EXPECT_TRUE(picked.empty()) << "a drag is no tap";
    // The finger went from 400 to -400, 800 points up, against a limit of 200: the scroll is held
    // at the limit.
    EXPECT_FLOAT_EQ(limit, SystemScreensUp().back().content.scroll);
    EXPECT_FALSE(controlOf(1));
    EXPECT_TRUE(controlOf(30));
    // The control is looked up again after the drag, so the tap lands where the picture lies now.
    Tap(ControlOf(kSystemScreenPicture, 30));
    EXPECT_EQ(std::vector<std::string>{"39.png"}, picked);
    EXPECT_EQ(0, m_View.began);
}

TEST_F(SystemScreensTest, TheComposerSendsNothingAndSaysSoTheStorePageShowsItsItemUntilDone)
{
    std::vector<std::string> results;
    MailComposition mail;
    mail.to = "ada@example.com";
    mail.subject = "Hello";
    mail.body = "A body";
    ShowMailComposer(mail, [&](MailComposeResult result) { results.push_back(MailComposeResultName(result)); });
    EXPECT_EQ("ada@example.com", SystemScreensUp().back().content.to);
    {
        // The capture's block holds just the tap on Send, so the line found can't stem from
        // showing the composer.
        LogCapture log;
        Tap(ControlOf(kSystemScreenSend));
        EXPECT_TRUE(log.Contains("the mail to ada@example.com is not sent"));
    }
    // Send took the composer down with the result "failed", so it is shown again for the cancel.
    ShowMailComposer(mail, [&](MailComposeResult result) { results.push_back(MailComposeResultName(result)); });
    Tap(ControlOf(kSystemScreenCancel));
    EXPECT_EQ((std::vector<std::string>{"failed", "cancelled"}), results);

    int finished = 0;
    // The 7 names the page; the load below must give the same number to reach it.
    ShowStoreProductPage(7, [&] { ++finished; });
    EXPECT_EQ(SystemScreenContent::kStoreLoading, SystemScreensUp().back().content.storeState);
    bool loaded = false;
    // The item is the one SetUp put into the device's store. The answer arrives before the call
    // returns, as the check on the next line runs without serving the run loop.
    LoadStoreProductPage(7, 310000002, [&](bool ok, const std::string&) { loaded = ok; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(310000002, SystemScreensUp().back().content.itemId);
    EXPECT_EQ(SystemScreenContent::kStoreLoaded, SystemScreensUp().back().content.storeState);
    // The page takes a tap in its middle without closing; finishing is left to its Done control.
    Tap(CGPoint{160.0f, 240.0f});
    EXPECT_EQ(0, finished);
    Tap(ControlOf(kSystemScreenDone));
    EXPECT_EQ(1, finished);
    EXPECT_FALSE(IsStoreProductPageOnScreen());
    EXPECT_EQ(0, m_View.began);
}

TEST_F(SystemScreensTest, AWebViewTakesTheTouchesInItsFrameOnlyAndIsDrawnThere)
{
    // Covers x from 10 to 210 and y from 50 to 150; the touches and pixels below are chosen on
    // either side of these edges.
    UIWebView web(CGRectMake(10.0f, 50.0f, 200.0f, 100.0f));
    m_View.AddSubview(&web);
    web.LoadRequest("https://example.org/");
    Tap(CGPoint{100.0f, 100.0f});
    EXPECT_EQ(1, web.GetTouchesTaken());
    EXPECT_EQ(0, m_View.began);
    Tap(CGPoint{100.0f, 300.0f});
    EXPECT_EQ(1, m_View.began) << "outside its frame the game has it";

    // Drawn in its frame, white, over a black picture; nothing beside it.
    std::vector<uint8_t> picture(320 * 480 * 4, 0);
    EXPECT_TRUE(HasSystemScreensToDraw(&m_View));
    // The picture has one pixel for one point, so view coordinates can be read as pixel
    // coordinates.
    DrawSystemScreens(&m_View, CGSize{320.0f, 480.0f}, picture.data(), 320, 480);
    // Returns the first of a pixel's four bytes, enough to tell white from black.
    auto at = [&](int x, int y) { return picture[(size_t(y) * 320 + size_t(x)) * 4]; };
    // Of the three pixels, (100, 140) is inside, (5, 140) lies left of the edge at 10 and (100,
    // 160) lies below the edge at 150.
    EXPECT_EQ(255, at(100, 140));
    EXPECT_EQ(0, at(5, 140));
    EXPECT_EQ(0, at(100, 160));
    EXPECT_EQ(0, picture[(size_t(140) * 320 + 100) * 4 + 3]) << "the alpha channel is left alone";
    web.SetHidden(true);
    EXPECT_FALSE(HasSystemScreensToDraw(&m_View));
    // The web view is a local and is destroyed before m_View, so it must leave the view's list
    // first.
    web.RemoveFromSuperview();
}

TEST_F(SystemScreensTest, ABundlesOwnPageGivesItsTitleAndNoFileOutsideTheBundleIsRead)
{
    const fs::path bundle = m_Folder / "bundle";
    fs::create_directories(bundle / "Data" / "Raw");
    // The main bundle is shared by the tests in this program; its path is kept here and put back
    // at the end.
    const std::string before = NSBundle::MainBundle().GetBundlePath();
    NSBundle::MainBundle().SetBundlePath(bundle.string());
    // Mixes capitals in the tags, blanks and a line break round the title, a named entity and both
    // forms of numeric entity, all of which the title reader must cope with.
    std::ofstream(bundle / "Data" / "Raw" / "help page.html")
        << "<html><HEAD><Title>\n  Help &amp; tips &#233;t&#xE9;  </title></head></html>";
    std::ofstream(m_Folder / "secret.html") << "<title>Secret</title>";
    // The link's own path lies inside the bundle while its target does not, so comparing the
    // path's beginning isn't enough: links have to be followed first.
    fs::create_symlink(m_Folder / "secret.html", bundle / "link.html");
    const std::string root = "file://" + bundle.string();
    // "%20" is turned back into the blank of the file's name. &#233; and &#xE9; are the same
    // letter, which in UTF-8 is the bytes C3 A9, and the blanks round the title are gone.
    EXPECT_EQ("Help & tips \xC3\xA9t\xC3\xA9", BundlePageTitle(root + "/Data/Raw/help%20page.html"));
    EXPECT_EQ("", BundlePageTitle(root + "/../secret.html"));
    EXPECT_EQ("", BundlePageTitle(root + "/link.html"));
    EXPECT_EQ("", BundlePageTitle("file://" + (m_Folder / "secret.html").string()));
    EXPECT_EQ("", BundlePageTitle("https://example.org/"));
    EXPECT_EQ("", BundlePageTitle(root + "/Data/Raw/missing.html"));
    UIWebView web(CGRectMake(0.0f, 0.0f, 100.0f, 100.0f));
    web.LoadRequest(root + "/Data/Raw/help%20page.html");
    web.LoadRequest("https://example.org/");
    // The title belongs to the page showing now: the second load must not keep the bundle page's,
    // and going back must bring it up again.
    EXPECT_EQ("", web.GetPageTitle());
    web.GoBack();
    EXPECT_EQ("Help & tips \xC3\xA9t\xC3\xA9", web.GetPageTitle());
    NSBundle::MainBundle().SetBundlePath(before);
}

TEST_F(SystemScreensTest, TheSystemsOwnTextsFollowTheDevicesLanguage)
{
    struct Case
    {
        std::vector<std::string> languages;
        const char* cancel;
    };
    // "fr-CA" falls back on French. The first language with texts wins, so "de" comes before "en",
    // and "ko" is passed over for "de". With nothing left, the English text stands.
    const Case cases[] = {{{"fr-CA"}, "Annuler"}, {{"de", "en"}, "Abbrechen"}, {{"ko", "de"}, "Abbrechen"}, {{"ko"}, "Cancel"}};
    for (const Case& c : cases)
    {
        SimulatedDevice device;
        device.languages = c.languages;
        SetSimulatedDevice(device);
        EXPECT_STREQ(c.cancel, GetSystemScreenText(kSystemTextCancel)) << c.languages[0];
    }
}

// Writes down its calls in one list, so that a test can check their order across the different
// methods and not just that they came.
class BannerDelegate : public ApplicationDelegate
{
public:
    std::vector<std::string> calls;
    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions&) override { return false; }
    void DidBecomeActive() override { calls.push_back("active"); }
    void WillEnterForeground() override { calls.push_back("foreground"); }
    void DidReceiveLocalNotification(const UILocalNotification& n) override
    {
        calls.push_back("local " + n.alertBody.value_or("none"));
    }
};

TEST_F(SystemScreensTest, ANotificationDueInTheBackgroundShowsABannerWhoseTapBringsTheApplicationBack)
{
    UIApplication& application = UIApplication::SharedApplication();
    BannerDelegate delegate;
    // The application is one for the whole process and holds a pointer to this local, which is why
    // the test ends by setting it to null.
    application.SetDelegate(&delegate);
    SendApplicationEvent(kApplicationWillResignActive);
    SendApplicationEvent(kApplicationDidEnterBackground);

    UILocalNotification silent;
    application.PresentLocalNotificationNow(silent);
    EXPECT_TRUE(SystemScreensUp().empty()) << "no alert body, nothing shown";
    UILocalNotification notification;
    notification.alertBody = "The critters miss you";
    notification.alertAction = "Play";
    application.PresentLocalNotificationNow(notification);
    ASSERT_EQ(1u, SystemScreensUp().size());
    // A copy, because the tap further down takes the screen off the stack and a reference into it
    // would dangle.
    const SystemScreenContent banner = SystemScreensUp().back().content;
    EXPECT_EQ("The critters miss you", banner.message);
    EXPECT_EQ(std::vector<std::string>{"Play"}, banner.buttons);
    // Not being modal is what lets the tap at y 300 go on to the game, where an alert would have
    // taken it.
    EXPECT_FALSE(IsModalSystemScreenUp());

    Tap(CGPoint{160.0f, 300.0f});
    EXPECT_EQ(1, m_View.began) << "below the banner the touch is not its";
    EXPECT_TRUE(delegate.calls.empty());
    Tap(CGPoint{160.0f, 30.0f});
    ServeRunLoop();
    // The order is part of the check: the application enters the foreground, then receives the
    // notification, and becomes active last.
    EXPECT_EQ((std::vector<std::string>{"foreground", "local The critters miss you", "active"}), delegate.calls);
    EXPECT_TRUE(application.IsActive());
    EXPECT_TRUE(SystemScreensUp().empty());

    // Becoming active otherwise takes the banner down, the notification not
    // received; without an alert action the system's own word stands.
    delegate.calls.clear();
    // The application resigns but isn't sent to the background this time. That is enough for a
    // banner, and it's why no "foreground" is expected at the end.
    SendApplicationEvent(kApplicationWillResignActive);
    // The body stays as it was, so a banner still appears; just the button's word is now the
    // system's.
    notification.alertAction.reset();
    application.PresentLocalNotificationNow(notification);
    EXPECT_EQ(std::vector<std::string>{"View"}, SystemScreensUp().back().content.buttons);
    SendApplicationEvent(kApplicationDidBecomeActive);
    ServeRunLoop();
    EXPECT_TRUE(SystemScreensUp().empty());
    EXPECT_EQ(std::vector<std::string>{"active"}, delegate.calls);
    application.SetDelegate(nullptr);
}

TEST_F(SystemScreensTest, AnAlertDimsWhatLiesBesideItsBoxAndTheScreensCoverTheGame)
{
    UIAlertViewContent content;
    content.title = "Title";
    content.cancelButtonTitle = "OK";
    ShowAlertView(content, nullptr);
    // A tenth of the screen's size each way, so a pixel (x, y) stands for the points from (10x,
    // 10y) on, and drawing has to scale down.
    std::vector<uint8_t> picture(32 * 48 * 4, 255);
    DrawSystemScreens(&m_View, CGSize{320.0f, 480.0f}, picture.data(), 32, 48);
    // 40% black over white beside the box; the box's own grey inside it,
    // clear of its title and button.
    EXPECT_NEAR(153, picture[0], 2);
    // Pixel (4, 19) stands for the points near (40, 190). The corner pixel checked before it gives
    // 255 * 0.6 = 153; the margin of 2 allows for rounding.
    EXPECT_NEAR(0xF4, picture[(size_t(19) * 32 + 4) * 4], 2);
    // Takes the alert down so that its dimming doesn't lie over the composer's page.
    ClearAlertViews();
    MailComposition mail;
    ShowMailComposer(mail, nullptr);
    // Black now, since a white page drawn over the white picture would prove nothing.
    std::fill(picture.begin(), picture.end(), 0);
    DrawSystemScreens(&m_View, CGSize{320.0f, 480.0f}, picture.data(), 32, 48);
    EXPECT_EQ(255, picture[(size_t(40) * 32 + 16) * 4]) << "the composer's white page";
}
} // namespace
