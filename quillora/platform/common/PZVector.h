#pragma once

#include <quillora/platform/common/Math.h>

#include <algorithm>
#include <cmath>

namespace Kestrava::Brimvale::Common {

template <class T>
struct PZVector2T {
  T x{}, y{};

  constexpr PZVector2T() = default;
  constexpr PZVector2T(T x, T y) : x(x), y(y) {}
  template <class U>
  constexpr explicit PZVector2T(const PZVector2T<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

  constexpr bool operator==(const PZVector2T&) const = default;
  constexpr PZVector2T operator-() const { return {-x, -y}; }
  constexpr PZVector2T operator+(const PZVector2T& v) const { return {x + v.x, y + v.y}; }
  constexpr PZVector2T operator-(const PZVector2T& v) const { return {x - v.x, y - v.y}; }
  constexpr PZVector2T operator*(T s) const { return {x * s, y * s}; }
  constexpr PZVector2T operator/(T s) const { return {x / s, y / s}; }

  constexpr T dot(const PZVector2T& v) const { return x * v.x + y * v.y; }

  /// Positive when `v` points to the left of this vector.
  constexpr T cross(const PZVector2T& v) const { return x * v.y - y * v.x; }
  constexpr T lengthSquared() const { return dot(*this); }
  T length() const { return std::sqrt(lengthSquared()); }

  /// A zero vector stays zero.
  PZVector2T normalized() const { return length() > 0 ? *this / length() : PZVector2T(); }
};

template <class T>
struct PZVector3T {
  T x{}, y{}, z{};

  constexpr PZVector3T() = default;
  constexpr PZVector3T(T x, T y, T z) : x(x), y(y), z(z) {}
  constexpr explicit PZVector3T(const T* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  template <class U>
  constexpr explicit PZVector3T(const PZVector3T<U>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)) {}

  /// The three components, which lie side by side.
  const T* data() const { return &x; }
  constexpr T& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr T operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }

  constexpr bool operator==(const PZVector3T&) const = default;
  constexpr PZVector3T operator-() const { return {-x, -y, -z}; }
  constexpr PZVector3T operator+(const PZVector3T& v) const { return {x + v.x, y + v.y, z + v.z}; }
  constexpr PZVector3T operator-(const PZVector3T& v) const { return {x - v.x, y - v.y, z - v.z}; }
  constexpr PZVector3T operator*(T s) const { return {x * s, y * s, z * s}; }
  constexpr PZVector3T operator/(T s) const { return {x / s, y / s, z / s}; }
  constexpr PZVector3T& operator+=(const PZVector3T& v) { return *this = *this + v; }
  constexpr PZVector3T& operator-=(const PZVector3T& v) { return *this = *this - v; }

  constexpr T dot(const PZVector3T& v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr PZVector3T cross(const PZVector3T& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  constexpr T lengthSquared() const { return dot(*this); }
  T length() const { return std::sqrt(lengthSquared()); }
  constexpr T maxComponent() const { return std::max({x, y, z}); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  /// A zero vector stays zero.
  PZVector3T normalized() const { return length() > 0 ? *this / length() : PZVector3T(); }
};

/// Also a colour: red, green, blue and alpha in x, y, z and w.
template <class T>
struct PZVector4T {
  T x{}, y{}, z{}, w{};

  constexpr PZVector4T() = default;
  constexpr PZVector4T(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
  constexpr PZVector4T(const PZVector3T<T>& v, T w) : x(v.x), y(v.y), z(v.z), w(w) {}

  constexpr PZVector3T<T> xyz() const { return {x, y, z}; }
  constexpr bool operator==(const PZVector4T&) const = default;
  constexpr T dot(const PZVector4T& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
};

using PZVector2f = PZVector2T<float>;
using PZVector2d = PZVector2T<double>;
using PZVector3f = PZVector3T<float>;
using PZVector3d = PZVector3T<double>;
using PZVector4b = PZVector4T<unsigned char>;
using PZVector4f = PZVector4T<float>;
using PZVector4d = PZVector4T<double>;

template <class T>
constexpr PZVector3T<T> componentMin(const PZVector3T<T>& a, const PZVector3T<T>& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

template <class T>
constexpr PZVector3T<T> componentMax(const PZVector3T<T>& a, const PZVector3T<T>& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

template <class T>
bool equals(const PZVector2T<T>& a, const PZVector2T<T>& b, double tolerance = Math::Tolerance) {
  return Math::equals(a.x, b.x, tolerance) && Math::equals(a.y, b.y, tolerance);
}

template <class T>
bool equals(const PZVector3T<T>& a, const PZVector3T<T>& b, double tolerance = Math::Tolerance) {
  return Math::equals(a.x, b.x, tolerance) && Math::equals(a.y, b.y, tolerance) && Math::equals(a.z, b.z, tolerance);
}

}  // namespace Kestrava::Brimvale::Common
