#pragma once
// Math types and the world's conventions.
//
// World axes: x right, y up, z forward; one unit is one metre. A positive turn about the up
// axis takes +z toward +x (clockwise seen from above). Angles are degrees wherever the game gives
// degrees. Euler angles are applied about z, then x, then y.

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace jb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// RGBA colour, each channel 0..1 (alpha may exceed 1 where a fade asks for it).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees (z, then x, then y).
Quat eulerDegrees(const Vec3& degrees);
/// Euler angles in degrees of a rotation, the inverse of eulerDegrees (x in -90..90).
Vec3 toEulerDegrees(const Quat& q);
/// Rotation of angleDegrees about axis (need not be normalised; a zero axis gives identity).
Quat angleAxisDegrees(float angleDegrees, const Vec3& axis);
/// Rotation whose forward (+z) points along direction and whose up is as close to up as
/// possible. A zero direction gives identity.
Quat lookRotation(const Vec3& direction, const Vec3& up = kUp);
/// Moves current toward target by at most maxDelta.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Linear interpolation with t clamped to 0..1.
float lerpClamped(float a, float b, float t);
/// Distance on the ground plane (x, z; y ignored) from c to the segment a..b.
float groundSegmentDistance(const Vec3& a, const Vec3& b, const Vec3& c);
/// True when every component is finite.
inline bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace jb
