#pragma once
// The compass's heading from a magnetometer sample and an accelerometer
// sample, both in the device's frame: x to the right of the screen, y to its
// top, z out of its face. The accelerometer at rest reads gravity, pointing
// down (face up on a table: 0, 0, -1).

// [Units: degrees clockwise from magnetic north, 0 to below 360] The way the
// device's top points, seen on the horizontal plane the gravity sample
// gives; held nearer upright than flat, the way its back points (where its
// camera looks), as the top then points up or down. False, leaving heading
// as it was, when the samples give no heading: no gravity, or a field with no
// horizontal part (zero, or along gravity).
bool MagneticHeadingFromField(const double field[3], const double gravity[3], double* heading);

// [Units: degrees, 0 to below 360] heading plus an angle, turned back into
// one turn.
double WrapHeading(double heading, double turn);
