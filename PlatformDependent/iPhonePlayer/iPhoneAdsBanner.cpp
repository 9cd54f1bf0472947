// Banners over the GL view: the record behind a managed ADBannerView, its
// delegate and the observer that lays it out as the screen turns.
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"

#include "Platform/iad/ADBannerView.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "PlatformDependent/iPhonePlayer/PauseHost.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAdsError.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/Settings/ScreenManager.h"

#include <memory>

namespace
{
// The host view controller's rotation notifications.
const char* const kViewWillRotate = "kOrrexViewWillRotate";
// LayOutBanners posts this name too, so a changed setting and a real turn of the screen run the
// same layout code.
const char* const kViewDidRotate = "kOrrexViewDidRotate";

// Receives the ad view's events for one record: it keeps the last load error, attaches the view
// after a successful load and pauses the player around an ad action.
class iPhoneADBannerViewDelegate final : public ADBannerViewDelegate
{
public:
    const iPhoneADError* GetError() const { return m_Error.Get(); }
    void ResetError() { m_Error.Reset(); }

    void BannerViewDidLoadAd(ADBannerView* banner) override
    {
        ResetError();
        // The banner joins the GL view only once an ad has loaded. Later loads find a superview
        // and leave it in place; without a GL view it stays unattached until another load.
        if (banner->GetSuperview() == nullptr)
        {
            if (UIView* glView = FindGLView())
                glView->AddSubview(banner);
        }
    }
    void BannerViewDidFailToReceiveAdWithError(ADBannerView*, const NSError& error) override { m_Error.Store(error); }
    bool BannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication) override
    {
        // The player is paused here only when the action stays inside the application. The action
        // is allowed to go on either way.
        if (!willLeaveApplication)
            PauseHost(true);
        return true;
    }
    void BannerViewActionDidFinish(ADBannerView*) override { PauseHost(false); }

private:
    AdErrorRecord m_Error;
};

// Ties one record to the screen's rotation: it hides the banner when a turn begins, then lays it
// out and shows it again when the turn ends. Copying is ruled out because the notification centre
// holds this object's address, and a copy's destructor would remove the same two registrations.
class ADBannerViewObserver
{
public:
    explicit ADBannerViewObserver(iPhoneADBannerView* view);
    ~ADBannerViewObserver();
    ADBannerViewObserver(const ADBannerViewObserver&) = delete;
    ADBannerViewObserver& operator=(const ADBannerViewObserver&) = delete;

private:
    static void OrientationWillChange(const NSNotification&, void* observer);
    static void OrientationDidChange(const NSNotification&, void* observer);

    // Not owned. The record owns this observer, and BannerDestroy frees the observer before the
    // view it reads.
    iPhoneADBannerView* m_View;
    // Tells the did-rotate step whether the banner was showing when the turn began.
    bool m_Visible;
    NSNotificationCenter::ObserverID m_WillRotate;
    NSNotificationCenter::ObserverID m_DidRotate;
};
} // namespace

// Without the system's banner class the three pointers stay null and only the auto settings carry
// values, which is why the functions below test view or delegate first. The struct stands before
// the observer's method bodies because they read its fields.
struct iPhoneADBannerView
{
    std::unique_ptr<ADBannerView> view;
    std::unique_ptr<iPhoneADBannerViewDelegate> delegate;
    std::unique_ptr<ADBannerViewObserver> observer;
    bool autoSize = false;
    int autoPosition = kADBannerPositionNone;
};

namespace
{
ADBannerViewObserver::ADBannerViewObserver(iPhoneADBannerView* view)
    : m_View(view), m_Visible(view->view != nullptr && !view->view->IsHidden())
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    m_WillRotate = center.AddObserver(kViewWillRotate, &OrientationWillChange, this);
    m_DidRotate = center.AddObserver(kViewDidRotate, &OrientationDidChange, this);
}

ADBannerViewObserver::~ADBannerViewObserver()
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.RemoveObserver(m_WillRotate);
    center.RemoveObserver(m_DidRotate);
}

void ADBannerViewObserver::OrientationWillChange(const NSNotification&, void* observer)
{
    ADBannerViewObserver* self = static_cast<ADBannerViewObserver*>(observer);
    ADBannerView* banner = self->m_View->view.get();
    // Read before the banner is hidden; afterwards the answer would be false every time.
    self->m_Visible = banner != nullptr && !banner->IsHidden();
    if (banner != nullptr)
        banner->SetHidden(true);
}

void ADBannerViewObserver::OrientationDidChange(const NSNotification&, void* observer)
{
    ADBannerViewObserver* self = static_cast<ADBannerViewObserver*>(observer);
    iPhoneADBannerView* record = self->m_View;
    ADBannerView* banner = record->view.get();
    ScreenManager* screen = GetScreenManagerPtr();
    if (banner == nullptr || screen == nullptr)
        return;
    const int orientation = screen->GetScreenOrientation();
    const bool landscape = orientation == kLandscapeLeft || orientation == kLandscapeRight;
    // The size comes before the position, because the bottom position below depends on the height
    // of the size identifier set here.
    if (record->autoSize)
        BannerSetCurrentSizeIdentifier(record, landscape ? kADSizeIdentifierLandscape : kADSizeIdentifierPortrait);
    if (record->autoPosition == kADBannerPositionBottom || record->autoPosition == kADBannerPositionTop)
    {
        float y = 0.0f;
        if (record->autoPosition == kADBannerPositionBottom)
        {
            const UIView* glView = FindGLView();
            const float scale = glView != nullptr ? glView->GetContentScaleFactor() : 1.0f;
            const CGSize size = ADBannerView::SizeFromBannerContentSizeIdentifier(banner->GetCurrentContentSizeIdentifier());
            // The screen height is divided by the content scale and cut to whole points, then the
            // banner's height is taken off, so the banner's lower edge meets the screen's. A
            // height of 960 at scale 2 with a banner 50 points high gives 480 - 50 = 430.
            y = float(int(float(screen->GetHeight()) / scale)) - size.height;
        }
        else
        {
            const CGRect statusBar = UIApplication::SharedApplication().GetStatusBarFrame();
            // The offset is the status bar's thickness, which in landscape is read from the
            // frame's width: a frame 20 wide and 480 high gives 20.
            y = landscape ? statusBar.size.width : statusBar.size.height;
        }
        BannerSetPosition(record, CGPoint{0.0f, y});
    }
    // Only what the will-rotate step hid is shown again: a banner the script
    // hid since stays hidden when an auto setting lays it out.
    if (self->m_Visible)
        banner->SetHidden(false);
    // Good for one turn only: a later layout posted by a setter finds it false and leaves the
    // hidden state alone.
    self->m_Visible = false;
}

// The did-rotate notification without an object: every banner is laid out.
void LayOutBanners()
{
    NSNotificationCenter::DefaultCenter().PostNotification(kViewDidRotate, nullptr);
}
} // namespace

iPhoneADBannerView* BannerInitWrapper()
{
    iPhoneADBannerView* record = new iPhoneADBannerView();
    if (ADBannerView::IsAvailable())
    {
        record->view.reset(new ADBannerView(CGRectMake(0.0f, 0.0f, 0.0f, 0.0f)));
        // Hidden before the observer is made, since its constructor samples the hidden state. With
        // the steps swapped, m_Visible could start true and the first layout would show the banner
        // unasked.
        record->view->SetHidden(true);
        record->delegate.reset(new iPhoneADBannerViewDelegate());
        record->view->SetDelegate(record->delegate.get());
        record->observer.reset(new ADBannerViewObserver(record));
    }
    return record;
}

void BannerDestroy(iPhoneADBannerView* record)
{
    if (record == nullptr)
        return;
    // The view lets go of the delegate before the delegate is freed. The observer follows, ahead
    // of the view and the record, so no rotation notification can reach freed memory.
    if (record->view != nullptr)
        record->view->SetDelegate(nullptr);
    record->delegate.reset();
    record->observer.reset();
    if (record->view != nullptr)
        record->view->RemoveFromSuperview();
    record->view.reset();
    delete record;
}

void BannerShow(iPhoneADBannerView* record)
{
    if (record->view != nullptr)
        record->view->SetHidden(false);
}

void BannerHide(iPhoneADBannerView* record)
{
    if (record->view != nullptr)
        record->view->SetHidden(true);
}

bool BannerGetVisible(const iPhoneADBannerView* record)
{
    return record->view != nullptr && !record->view->IsHidden();
}

bool BannerGetLoaded(const iPhoneADBannerView* record)
{
    return record->view != nullptr && record->view->IsBannerLoaded();
}

bool BannerGetActionInProgress(const iPhoneADBannerView* record)
{
    return record->view != nullptr && record->view->IsBannerViewActionInProgress();
}

void BannerCancelAction(iPhoneADBannerView* record)
{
    if (record->view != nullptr)
        record->view->CancelBannerViewAction();
}

const iPhoneADError* BannerGetError(const iPhoneADBannerView* record)
{
    // The error belongs to the delegate, so the pointer is good only until the next load succeeds
    // or fails, or until BannerDestroy.
    return record->delegate != nullptr ? record->delegate->GetError() : nullptr;
}

void BannerSetAutoSize(iPhoneADBannerView* record, bool autoSize)
{
    record->autoSize = autoSize;
    LayOutBanners();
}

bool BannerGetAutoSize(const iPhoneADBannerView* record)
{
    return record->autoSize;
}

void BannerSetAutoPosition(iPhoneADBannerView* record, int position)
{
    record->autoPosition = position;
    LayOutBanners();
}

int BannerGetAutoPosition(const iPhoneADBannerView* record)
{
    return record->autoPosition;
}

void BannerSetCurrentSizeIdentifier(iPhoneADBannerView* record, int code)
{
    const char* identifier = SizeIdentifierForCode(code);
    if (record->view != nullptr && identifier != nullptr)
        record->view->SetCurrentContentSizeIdentifier(identifier);
}

int BannerGetCurrentSizeIdentifier(const iPhoneADBannerView* record)
{
    return record->view != nullptr ? CodeForSizeIdentifier(record->view->GetCurrentContentSizeIdentifier())
                                   : kADSizeIdentifierNone;
}

void BannerSetRequiredSizeIdentifiers(iPhoneADBannerView* record, const std::vector<int>& codes)
{
    if (record->view == nullptr)
        return;
    std::vector<std::string> identifiers;
    for (int code : codes)
    {
        if (const char* identifier = SizeIdentifierForCode(code))
            identifiers.push_back(identifier);
    }
    record->view->SetRequiredContentSizeIdentifiers(identifiers);
}

std::vector<int> BannerGetRequiredSizeIdentifiers(const iPhoneADBannerView* record)
{
    std::vector<int> codes;
    if (record->view == nullptr)
        return codes;
    for (const std::string& identifier : record->view->GetRequiredContentSizeIdentifiers())
    {
        if (const int code = CodeForSizeIdentifier(identifier))
            codes.push_back(code);
    }
    return codes;
}

// The layout step also moves the banner through this function. While the auto position is top or
// bottom, a position set by a script therefore lasts only until the next layout, which puts x back
// to 0.
void BannerSetPosition(iPhoneADBannerView* record, const CGPoint& position)
{
    if (record->view == nullptr)
        return;
    CGRect frame = record->view->GetFrame();
    frame.origin = position;
    record->view->SetFrame(frame);
}

CGPoint BannerGetPosition(const iPhoneADBannerView* record)
{
    return record->view != nullptr ? record->view->GetFrame().origin : CGPoint();
}

CGSize BannerGetSizeFromSizeIdentifier(int code)
{
    if (!ADBannerView::IsAvailable())
        return CGSize();
    const char* identifier = SizeIdentifierForCode(code);
    return identifier != nullptr ? ADBannerView::SizeFromBannerContentSizeIdentifier(identifier) : CGSize();
}
