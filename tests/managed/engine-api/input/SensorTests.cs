using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineInputTests
{
    // The location service, the compass and the gyroscope over the scripted
    // feed (feed.txt, frames 20 to 58) on a device with all three.
    public class SensorTests
    {
        // Degrees, within a thousandth, 0 and 360 the same.
        static void AssertHeading(float expected, float actual, string what)
        {
            float apart = Mathf.Abs(expected - actual) % 360f;
            Assert.IsTrue(Mathf.Min(apart, 360f - apart) < 1e-3f, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public static void TheSensorObjectsAreMadeOnce()
        {
            Assert.IsTrue(ReferenceEquals(Input.gyro, Input.gyro), "one gyroscope");
            Assert.IsTrue(ReferenceEquals(Input.location, Input.location), "one location service");
            Assert.IsTrue(ReferenceEquals(Input.compass, Input.compass), "one compass");
            Compass none = null;
            Assert.Throws<System.NullReferenceException>(() => { float unused = none.magneticHeading; });
        }

        [Test]
        public static void LocationAndHeadingArriveAfterTheyWereStarted()
        {
            LocationService location = Input.location;
            Assert.IsTrue(location.isEnabledByUser, "the profile allows it");
            Assert.AreEqual(LocationServiceStatus.Stopped, location.status);
            Assert.AreEqual(0.0, location.lastData.timestamp, "zeros before the first fix");

            NativeFixtures.PlayUntilFrame(20);
            location.Start();
            location.Stop();
            Assert.AreEqual(LocationServiceStatus.Initializing, location.status, "a stop while starting does nothing");
            Input.compass.enabled = true;
            Assert.IsFalse(Input.compass.enabled, "not before the first heading");

            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(LocationServiceStatus.Running, location.status);
            LocationInfo fix = location.lastData;
            Assert.AreEqual(1700000000.5, fix.timestamp);
            Assert.AreEqual(51.5f, fix.latitude);
            Assert.AreEqual(-0.125f, fix.longitude);
            Assert.AreEqual(35f, fix.altitude);
            Assert.AreEqual(5f, fix.horizontalAccuracy);
            Assert.AreEqual(8f, fix.verticalAccuracy);

            Compass compass = Input.compass;
            Assert.IsTrue(compass.enabled, "running once a heading arrived");
            AssertHeading(45f, compass.magneticHeading, "from the raw field, portrait needs no correction");
            AssertHeading(10f, compass.trueHeading, "turned by the declination");
            Assert.AreEqual(new Vector3(-20f, 20f, -40f), compass.rawVector);
            Assert.AreEqual(1700000001.25, compass.timestamp);

            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(LocationServiceStatus.Failed, location.status, "frame 23's failure");
            Assert.IsFalse(compass.enabled, "the compass failed with it");
            Assert.AreEqual(51.5f, location.lastData.latitude, "the last fix is kept");
            compass.enabled = false;
            location.Stop();
            Assert.AreEqual(LocationServiceStatus.Failed, location.status, "a stop acts only while running");
        }

        [Test]
        public static void TheGyroscopeKeepsItsIntervalInRange()
        {
            Gyroscope gyro = Input.gyro;
            Assert.IsFalse(Input.isGyroAvailable, "no motion manager before it is enabled");
            Assert.AreEqual(0f, gyro.updateInterval, "no interval before a manager exists");
            gyro.enabled = true;
            Assert.IsTrue(gyro.enabled && Input.isGyroAvailable, "the profile's gyroscope");
            gyro.updateInterval = 0.001f;
            Assert.AreEqual(1f / 60f, gyro.updateInterval);
            gyro.updateInterval = 5f;
            Assert.AreEqual(1f, gyro.updateInterval);

            NativeFixtures.PlayUntilFrame(26);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(new Vector3(0.5f, 0.25f, -1f), gyro.rotationRate);
            Assert.AreEqual(new Vector3(0f, -1f, 0f), gyro.gravity);
            Quaternion attitude = gyro.attitude;
            Assert.IsTrue(attitude.z == 0.6f && attitude.w == 0.8f, "the attitude quaternion");
            Assert.AreEqual(Vector3.zero, gyro.userAcceleration);
            gyro.enabled = false;
        }

        [Test]
        public static void TheDistanceFilterHoldsBackFixesUntilTheDeviceHasMovedThatFar()
        {
            LocationService location = Input.location;
            NativeFixtures.PlayUntilFrame(31);
            // The fixes say 65 m: a hint of 5 m does not change what they are.
            location.Start(5f, 100f);
            // Frame by frame, the time of the fix scripts see: the first, then
            // only those 100 m or more from the last one delivered.
            double[] seen = { 1000, 1000, 1000, 1003, 1003, 1005, 1005, 1007 };
            string[] why = { "the first fix", "60 m", "99.9 m", "100 m", "50 m on", "150.5 m on", "only higher",
                             "100 m east" };
            for (int i = 0; i < seen.Length; i++)
            {
                NativeFixtures.PlayFrames(1);
                Assert.AreEqual(seen[i], location.lastData.timestamp, why[i]);
            }
            LocationInfo fix = location.lastData;
            Assert.AreEqual(65f, fix.horizontalAccuracy, "the fix's own accuracy");
            Assert.AreEqual(500f, fix.altitude, "the climb was held back");
            Assert.AreEqual(11.001344071888f, fix.longitude);

            // kCLDistanceFilterNone: every fix, the same place again too.
            location.Stop();
            location.Start(5f, -1f);
            NativeFixtures.PlayUntilFrame(40);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1008.0, location.lastData.timestamp, "the first fix after a start");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(1009.0, location.lastData.timestamp, "not moved, delivered");
            location.Stop();
        }

        [Test]
        public static void HeadingsAreTheFieldsDirectionTiltedByTheAccelerometer()
        {
            Compass compass = Input.compass;
            NativeFixtures.PlayUntilFrame(50);
            compass.enabled = true;
            // Worked by hand: north 20 and down 40 as the device's frame sees
            // them lying flat and turned, with a declination, its top raised
            // 30 degrees (flat reckoning would say 180), rolled 30 degrees
            // to the right (would say 315), standing up with its back to the
            // east.
            float[] magnetic = { 0f, 90f, 180f, 270f, 45f, 0f, 0f, 90f };
            float[] trueNorth = { 0f, 90f, 180f, 10f, 10f, 0f, 0f, 90f };
            string[] pose = { "flat, top north", "flat, top east", "flat, top south", "flat, top west, declination 100",
                              "flat, top north-east, declination -35", "top raised", "rolled", "upright" };
            for (int i = 0; i < magnetic.Length; i++)
            {
                NativeFixtures.PlayFrames(1);
                Assert.AreEqual(2000.0 + i, compass.timestamp, pose[i]);
                AssertHeading(magnetic[i], compass.magneticHeading, pose[i]);
                AssertHeading(trueNorth[i], compass.trueHeading, pose[i]);
            }
            Assert.AreEqual(new Vector3(-20f, -40f, 0f), compass.rawVector);

            string[] log = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(1));
            Assert.AreEqual(2007.0, compass.timestamp, "a field straight down on a flat device gives no heading");
            Assert.IsTrue(log.Length == 1 && log[0].Contains("heading ignored"), "the line is warned about");
            compass.enabled = false;
        }
    }
}
