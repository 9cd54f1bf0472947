// String pulling: the corners of a polygon path, by a funnel in x/z that
// restarts at each new corner.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"

namespace
{
const unsigned char kCornerStart = 1;
const unsigned char kCornerEnd = 2;
const unsigned char kCornerOffMesh = 4;

// Writes corners straight into the caller's arrays and counter, so the count is right at whichever
// point the caller returns. The flags and refs arrays may be null; points may not.
struct CornerWriter
{
    float* points;
    unsigned char* flags;
    NavPolygonRef* refs;
    int* count;
    int max;

    // True when the caller must return: the end was written or the buffer is full.
    bool Append(const float* point, unsigned char flag, NavPolygonRef ref, NavMeshStatus* status)
    {
        // A corner on top of the previous one takes over its entry, so no two neighbouring corners
        // coincide. This returns false even for the end corner.
        if (*count > 0 && PointsCoincide(&points[(*count - 1) * 3], point))
        {
            if (flags != nullptr)
                flags[*count - 1] = flag;
            if (refs != nullptr)
                refs[*count - 1] = ref;
            return false;
        }
        NavVCopy(&points[*count * 3], point);
        if (flags != nullptr)
            flags[*count] = flag;
        if (refs != nullptr)
            refs[*count] = ref;
        ++*count;
        // Tested after writing, so filling the last slot reports a small buffer even if that
        // corner was the end. A path of 3 corners needs room for 4 to come back without the flag.
        if (*count >= max)
        {
            *status = kNavSuccess | kNavBufferTooSmall;
            return true;
        }
        if (flag == kCornerEnd)
        {
            *status = kNavSuccess;
            return true;
        }
        return false;
    }
};

// One side of the funnel: its point, the polygon entered there and its type,
// and the portal it came from.
struct FunnelSide
{
    float point[3];
    NavPolygonRef ref;
    unsigned char type;
    int index;

    // Moves this side in to a new portal point and notes the portal, so that the scan can restart
    // after it if the point becomes a corner.
    void Tighten(const float* to, NavPolygonRef toRef, unsigned char toType, int portal)
    {
        NavVCopy(point, to);
        ref = toRef;
        type = toType;
        index = portal;
    }
};

unsigned char CornerFlag(NavPolygonRef ref, unsigned char type)
{
    // Only the closing step at the goal passes a ref of 0, so 0 identifies the end point.
    if (ref == 0)
        return kCornerEnd;
    return type == 1 ? kCornerOffMesh : 0;
}
} // namespace

// Narrows a left and a right side portal by portal. When one side would cross the other, the side
// that was crossed becomes a corner and the scan starts again from there. Both end points are
// first moved onto the first and last polygons.
NavMeshStatus NavMeshPathQuery::BuildStraightPath(const float* startPoint, const float* endPoint, const NavPolygonRef* path,
                                                  int pathCount, int /*options*/, float* points, unsigned char* flags,
                                                  NavPolygonRef* refs, int* count, int max) const
{
    *count = 0;
    if (max <= 0 || path == nullptr || pathCount <= 0 || path[0] == 0)
        return kNavFailure | kNavInvalidParam;
    float start[3], end[3];
    if (NavStatusFailed(NearestPointOnPolygon(path[0], startPoint, start)))
        return kNavFailure | kNavInvalidParam;
    CornerWriter writer = {points, flags, refs, count, max};
    NavMeshStatus status = kNavSuccess;
    if (writer.Append(start, kCornerStart, path[0], &status))
        return status;
    if (NavStatusFailed(NearestPointOnPolygon(path[pathCount - 1], endPoint, end)))
        return kNavFailure | kNavInvalidParam;

    if (pathCount >= 2)
    {
        float apex[3];
        NavVCopy(apex, start);
        int apexIndex = 0;
        // Both sides begin at the apex, a funnel without width. The tests for coinciding points
        // below let the first portal open it.
        FunnelSide left = {{start[0], start[1], start[2]}, path[0], 0, 0};
        FunnelSide right = left;
        int restartFrom = 0; // the first portal of the current pass

        // The last turn has no portal and uses the goal instead: 3 polygons give portals at i = 0
        // and 1, and the goal at i = 2.
        for (int i = 0; i < pathCount; ++i)
        {
            float portalLeft[3], portalRight[3];
            unsigned char toType = 0;
            NavPolygonRef toRef = 0;
            if (i + 1 < pathCount)
            {
                toRef = path[i + 1];
                if (NavStatusFailed(GetCrossing(path[i], path[i + 1], portalLeft, portalRight, nullptr, &toType)))
                {
                    // The path broke here: end at the nearest rim point toward the goal.
                    float rim[3];
                    if (NavStatusFailed(NearestPointOnPolygonRim(path[i], endPoint, rim)))
                        return kNavFailure | kNavInvalidParam;
                    if (writer.Append(rim, 0, path[i], &status))
                        return status;
                    return kNavSuccess;
                }
                if (i == 0)
                {
                    float t;
                    // A start within 0.001 of the first portal already stands on it, and a funnel
                    // from there would have no usable direction.
                    if (DistancePointSegmentSquared2D(apex, portalLeft, portalRight, &t) < 1.0000001e-6f)
                        continue;
                }
            }
            else
            {
                // Giving both sides the same point closes the funnel on the goal.
                NavVCopy(portalLeft, end);
                NavVCopy(portalRight, end);
            }

            // The side that held becomes the apex, and the funnel restarts after it.
            const FunnelSide* corner = nullptr;
            // A right point that does not widen the funnel is taken if the side is still at the
            // apex or the point has not passed the left side. If it has, the path must bend round
            // the left point. The block for the left side mirrors this and is skipped once a
            // corner is found.
            if (SignedArea2D(apex, right.point, portalRight) <= 0.0f)
            {
                if (PointsCoincide(apex, right.point) || SignedArea2D(apex, left.point, portalRight) > 0.0f)
                    right.Tighten(portalRight, toRef, toType, i);
                else
                    corner = &left;
            }
            if (corner == nullptr && SignedArea2D(apex, left.point, portalLeft) >= 0.0f)
            {
                if (PointsCoincide(apex, left.point) || SignedArea2D(apex, right.point, portalLeft) < 0.0f)
                    left.Tighten(portalLeft, toRef, toType, i);
                else
                    corner = &right;
            }
            if (corner == nullptr)
                continue;
            // Finite geometry always moves the restart forward; non-finite
            // vertices of broken data would restart here for ever.
            if (corner->index < restartFrom)
                break;
            restartFrom = corner->index + 1;
            NavVCopy(apex, corner->point);
            apexIndex = corner->index;
            if (writer.Append(apex, CornerFlag(corner->ref, corner->type), corner->ref, &status))
                return status;
            const FunnelSide reset = {{apex[0], apex[1], apex[2]}, corner->ref, corner->type, apexIndex};
            left = right = reset;
            // The loop's increment resumes at the portal after the corner. If a corner from portal
            // 2 is found at i = 5, portals 3 to 5 are scanned again from the new apex.
            i = apexIndex;
        }
    }

    // A corner already at the goal is taken back, so that the end is written as a fresh entry with
    // the end flag and a ref of 0.
    if (*count > 0 && PointsCoincide(&points[(*count - 1) * 3], end))
        --*count;
    if (*count >= max)
        return kNavSuccess | kNavBufferTooSmall;
    writer.Append(end, kCornerEnd, 0, &status);
    return *count >= max ? kNavSuccess | kNavBufferTooSmall : kNavSuccess;
}
