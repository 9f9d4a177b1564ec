/// @file The camera of the meta display and the point mover of its animations.
#include "display/animator3d.h"

#include "core/clock.h"
#include "core/mxassert.h"
#include "display/Renderer.h"

#include <cmath>

// The one camera of the display: CameraAnimator::tick writes its height, the islands are projected
// through it, and Body3D::step copies its height into bodies that have BODY_FOLLOW_CAMERA set.
Camera3D metaCamera;
int metaViewChanged = 0;
int metaRebuild = 0;

namespace
{

// An eighth of a turn, so sine and cosine are both about 0.707: a point 1 above the camera moves
// 0.707 in y and is then divided by 1.707.
constexpr float TILT = 3.14159265f / 4.0f;
/// Sub-steps a second, and the length of one in game seconds.
constexpr float STEPS_PER_SECOND = 30.0f;
constexpr double SUB_STEP = 1.0 / 30.0;
/// A point this near its target (in tiles) is there.
constexpr float SNAP_DISTANCE = 2.0f / 11.0f;
constexpr float HEIGHT_SPEED = 0.5f;
/// From this camera height up the parallax divisor is 1.
constexpr float FLAT_HEIGHT = 20.0f;

} // namespace

Camera3D::Camera3D()
{
    setTilt(TILT);
}

void Camera3D::setTilt(float angle)
{
    sinTilt = std::sin(angle);
    cosTilt = std::cos(angle);
}

void Camera3D::beginAnimating()
{
    if (MX_ASSERT_TEXT(animating + 1 != 0, "animating != 0"))
        ++animating;
}

void Camera3D::endAnimating()
{
    if (MX_ASSERT_TEXT(animating != 0, "animating != 0xFFFFFFFF"))
        --animating;
}

int Camera3D::zoomFactor() const
{
    if (height >= FLAT_HEIGHT)
        return 1;
    // Below height 20 the product is positive, so the divisor never falls under 1. At height 0 it
    // is trunc(20 * 0.707 + 1) = 15, at -12 it is 23.
    return int((FLAT_HEIGHT - height) * sinTilt + 1.0f);
}

Camera3D::Projection Camera3D::project(float px, float py, float pointHeight) const
{
    const float cx = theRenderer ? theRenderer->getViewCentre().x : 0.0f;
    const float cy = theRenderer ? theRenderer->getScreenCentreBoard().y : 0.0f;
    const float above = pointHeight - height;
    const float k = above * sinTilt;
    const float shiftedY = py + above * cosTilt - cy;
    Projection p;
    // This must come before the division, which would otherwise be by zero or turn the picture
    // over. With the fixed tilt it catches points about 1.41 or more below the camera's height.
    if (k <= -1.0f)
    {
        p.x = px;
        p.y = shiftedY + cy;
        p.clipped = true;
        p.scale = 0.0f;
        return p;
    }
    p.scale = 1.0f / (1.0f + k);
    p.x = (px - cx) * p.scale + cx;
    p.y = shiftedY * p.scale + cy;
    return p;
}

Body3D::Body3D()
{
    init();
}

void Body3D::init()
{
    flags = BODY_XY_AT_REST | BODY_HEIGHT_AT_REST;
    ax = ay = heightAcceleration = vx = vy = vHeight = heightSpeed = 0.0f;
    last = frameGameTime;
    calls = 0;
}

void Body3D::setPosition(float px, float py, float pHeight)
{
    targetX = x = px;
    targetY = y = py;
    targetHeight = height = pHeight;
}

void Body3D::moveTo(float px, float py, float pHeight, int mode)
{
    // Rest bits survive from before and the other bits are replaced, so a part the mode leaves out
    // keeps resting or moving, while an earlier BODY_FOLLOW_CAMERA is dropped unless it is given
    // again.
    flags = (flags & (BODY_XY_AT_REST | BODY_HEIGHT_AT_REST)) |
            (mode & ~(BODY_XY_AT_REST | BODY_HEIGHT_AT_REST));
    if (mode & BODY_MOVE_XY)
    {
        targetX = px;
        targetY = py;
        flags &= ~BODY_XY_AT_REST;
    }
    if (mode & BODY_MOVE_HEIGHT)
    {
        targetHeight = pHeight;
        // A signed acceleration, not a speed. vHeight is kept, so a body sent back in mid-flight
        // slows down before it turns.
        heightSpeed = height > pHeight ? -HEIGHT_SPEED : HEIGHT_SPEED;
        flags &= ~BODY_HEIGHT_AT_REST;
    }
    last = frameGameTime;
}

bool Body3D::step()
{
    ++calls;
    double remaining = frameGameTime - last;
    bool stepped = false;
    // Only whole sub-steps are taken: 0.08 s gives two, and because last advances by just those
    // two, the other 0.013 s counts in the next call.
    while (remaining > SUB_STEP)
    {
        const bool xyMoving = !(flags & BODY_XY_AT_REST);
        const bool heightMoving = !(flags & BODY_HEIGHT_AT_REST);
        if (heightMoving)
            heightAcceleration = heightSpeed;
        else
            heightAcceleration = vHeight = 0.0f;
        if (!xyMoving)
            ax = ay = vx = vy = 0.0f;

        // Positions use the speed left by the previous sub-step. From rest, the first sub-step in
        // the plane sets only the acceleration, the second the speed, and the third is the first
        // to move the point.
        x += vx / STEPS_PER_SECOND;
        y += vy / STEPS_PER_SECOND;
        height += vHeight / STEPS_PER_SECOND;
        if (flags & BODY_FOLLOW_CAMERA)
            height = metaCamera.height;

        const float dx = targetX - x, dy = targetY - y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Besides ending the move, this keeps d at 2/11 or more wherever it is divided by below.
        if (xyMoving && d < SNAP_DISTANCE)
        {
            x = targetX;
            y = targetY;
            flags |= BODY_XY_AT_REST;
        }
        // Arrival means reaching or passing the target in the direction of the acceleration, since
        // a sub-step can overshoot; the height is then set to the target exactly.
        if (heightMoving &&
            (heightAcceleration == 0.0f || (heightAcceleration > 0.0f && height >= targetHeight) ||
             (heightAcceleration < 0.0f && height <= targetHeight)))
        {
            height = targetHeight;
            flags |= BODY_HEIGHT_AT_REST;
        }
        if (!(flags & BODY_XY_AT_REST))
        {
            vx += ax / STEPS_PER_SECOND;
            vy += ay / STEPS_PER_SECOND;
            float speed = std::sqrt(vx * vx + vy * vy);
            if (speed > maxSpeed)
            {
                vx = vx * (maxSpeed / speed);
                vy = vy * (maxSpeed / speed);
                speed = maxSpeed;
            }
            // 16 / 4 = 4 and 8 / 4 = 2. The drag is divided by the speed to give it a direction
            // only, hence the test for zero speed.
            const float pull = acceleration / divisor, drag = brake / divisor;
            ax = pull * dx / d - (speed > 0.0f ? drag * vx / speed : 0.0f);
            ay = pull * dy / d - (speed > 0.0f ? drag * vy / speed : 0.0f);
        }
        if (!(flags & BODY_HEIGHT_AT_REST))
            vHeight += heightAcceleration / STEPS_PER_SECOND;
        remaining -= SUB_STEP;
        last += SUB_STEP;
        stepped = true;
    }
    return stepped;
}
