#include "Platform/corelocation/MagneticHeading.h"

#include <cmath>

namespace
{
void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

const double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
} // namespace

bool MagneticHeadingFromField(const double field[3], const double gravity[3], double* heading)
{
    const double gravityLength = Length(gravity);
    const double fieldLength = Length(field);
    if (!(gravityLength > 0.0) || !(fieldLength > 0.0))
        return false;
    const double down[3] = {gravity[0] / gravityLength, gravity[1] / gravityLength, gravity[2] / gravityLength};
    // Down cross the field is east, as long as the horizontal part of the
    // field; a field within a millionth of vertical gives no direction.
    double east[3];
    Cross(down, field, east);
    const double eastLength = Length(east);
    if (!(eastLength > 1e-6 * fieldLength))
        return false;
    for (double& value : east)
        value /= eastLength;
    double north[3];
    Cross(east, down, north);

    // The top's projection shrinks as the device stands up; past halfway
    // the back's is the longer one, and points the same way while the top
    // is raised.
    const bool useTop = std::fabs(down[1]) <= std::fabs(down[2]);
    const double alongEast = useTop ? east[1] : -east[2];
    const double alongNorth = useTop ? north[1] : -north[2];
    *heading = WrapHeading(std::atan2(alongEast, alongNorth) * kRadiansToDegrees, 0.0);
    return true;
}

double WrapHeading(double heading, double turn)
{
    double wrapped = std::fmod(heading + turn, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // A tiny negative remainder rounds up to a whole turn.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}
