// EPoint: a point of two coordinates of one type (x, y).
#pragma once

template <typename T>
struct EPoint {
  T x{};
  T y{};

  constexpr EPoint() = default;
  constexpr EPoint(T px, T py) : x(px), y(py) {}
};
