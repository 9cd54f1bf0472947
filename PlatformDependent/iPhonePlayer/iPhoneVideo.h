#pragma once
// Vibration and full-screen movies (Handheld, iPhoneUtils). Main thread.

// Plays the system sound that makes the device vibrate.
void Vibrate();
