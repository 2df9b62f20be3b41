/*
 * Converts between Euler angles, axis turns, directions and quaternions, and adds small helpers
 * for movement, interpolation and ground distance. The rotation functions share one order, z
 * first, then x, then y, so toEulerDegrees must change whenever eulerDegrees does. Degenerate
 * input yields identity or an end point instead of a division by zero.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace jb {

Quat eulerDegrees(const Vec3& d) {
    Quat qx = glm::angleAxis(glm::radians(d.x), Vec3{1, 0, 0});
    Quat qy = glm::angleAxis(glm::radians(d.y), Vec3{0, 1, 0});
    Quat qz = glm::angleAxis(glm::radians(d.z), Vec3{0, 0, 1});
    return qy * qx * qz;
}

Vec3 toEulerDegrees(const Quat& q) {
    // Inverse of R = Ry * Rx * Rz: the third column gives x and y, the second row gives z.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the element just past 1, where asin gives NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = ±90 degrees (beyond about 89.2) y and z turn about the same axis, so y takes
        // the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // Negative angles gain a full turn: an x of -30 comes back as 330.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        return deg < 0 ? deg + 360.0f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Quat angleAxisDegrees(float angleDegrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len <= 0.0f || !std::isfinite(len)) return Quat{1, 0, 0, 0};
    return glm::angleAxis(glm::radians(angleDegrees), axis / len);
}

Quat lookRotation(const Vec3& direction, const Vec3& up) {
    float len = glm::length(direction);
    if (len <= 1e-6f || !std::isfinite(len)) return Quat{1, 0, 0, 0};
    Vec3 z = direction / len;
    Vec3 x = glm::cross(up, z);
    // up parallel to the direction gives no cross product, so world z, then world x, stands in.
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3{0, 0, 1}, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3{1, 0, 0}, z);
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters when maxDelta is negative, which otherwise moves away from target.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float lerpClamped(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

float groundSegmentDistance(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec2 A(a.x, a.z), B(b.x, b.z), C(c.x, c.z);
    const Vec2 ab = B - A;
    const float len2 = glm::dot(ab, ab);
    // For a (0,0), b (4,0), c (7,4), t is 28/16, clamped to 1, and the distance is 5.
    const float t = len2 > 0 ? std::clamp(glm::dot(C - A, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(A + ab * t - C);
}

}  // namespace jb
