using OrrexEngine;

// Reaches the device services by frame: the on-screen keyboard (typed into
// by the input file), a notification presented at once, a banner the ad
// network fills, the device generation and a full-screen movie. Each result
// is logged once, as it arrives.
public class DeviceServicesCheck : MonoBehaviour
{
    TouchScreenKeyboard keyboard;
    ADBannerView banner;
    bool keyboardDone;
    bool notified;
    bool bannerLoaded;

    void Update()
    {
        int frame = Time.frameCount;
        if (frame == 3)
        {
            keyboard = TouchScreenKeyboard.Open("", 0);
            Debug.Log("DeviceCheck: keyboard active " + keyboard.active);
        }
        if (keyboard != null && !keyboardDone && keyboard.done)
        {
            keyboardDone = true;
            Debug.Log("DeviceCheck: keyboard done " + keyboard.text);
        }
        if (frame == 10)
        {
            LocalNotification notification = new LocalNotification();
            notification.alertBody = "Wake up";
            NotificationServices.PresentLocalNotificationNow(notification);
        }
        if (!notified && NotificationServices.localNotificationCount > 0)
        {
            notified = true;
            Debug.Log("DeviceCheck: notification " + NotificationServices.GetLocalNotification(0).alertBody);
        }
        if (frame == 12)
        {
            banner = new ADBannerView();
            banner.Show();
        }
        if (banner != null && !bannerLoaded && banner.loaded)
        {
            bannerLoaded = true;
            Debug.Log("DeviceCheck: banner loaded");
        }
        if (frame == 15)
            Debug.Log("DeviceCheck: generation " + (int)iPhone.generation);
        if (frame == 20)
            Debug.Log("DeviceCheck: movie " + Handheld.PlayFullScreenMovie("clip.mp4", Color.black, 2, 1));
    }
}
