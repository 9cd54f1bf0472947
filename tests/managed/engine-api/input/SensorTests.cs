using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineInputTests
{
    // The location service, the compass and the gyroscope over the scripted
    // feed (feed.txt, frames 20 to 26) on a device with all three.
    public class SensorTests
    {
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
            Assert.AreEqual(10f, compass.magneticHeading, "portrait needs no correction");
            Assert.AreEqual(350f, compass.trueHeading);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), compass.rawVector);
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
    }
}
