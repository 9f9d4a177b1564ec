/// @file Trigonometry from basic arithmetic only, so that the pictures come out the same
/// bytes on every machine (the C library's functions may differ in their last bit
/// between machines and versions).
#pragma once

#include <cmath>

namespace datagen {

constexpr double PI = 3.14159265358979323846;

inline double dsin(double x)
{
    const double twoPi = 2 * PI;
    double r = x - std::floor(x / twoPi + 0.5) * twoPi; // -pi..pi
    if (r > PI / 2) r = PI - r;
    else if (r < -PI / 2) r = -PI - r;
    double r2 = r * r;
    return r * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 +
           r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));
}

inline double dcos(double x) { return dsin(x + PI / 2); }

/// Arc tangent of z in 0..1: two halvings, then the series.
inline double atanUnit(double z)
{
    z = z / (1 + std::sqrt(1 + z * z));
    z = z / (1 + std::sqrt(1 + z * z));
    double z2 = z * z, sum = 0, term = z;
    for (int k = 0; k < 12; ++k)
    {
        sum += (k % 2 ? -term : term) / (2 * k + 1);
        term *= z2;
    }
    return 4 * sum;
}

inline double datan2(double y, double x)
{
    if (x == 0 && y == 0) return 0;
    double ax = std::fabs(x), ay = std::fabs(y);
    double a = ay <= ax ? atanUnit(ay / ax) : PI / 2 - atanUnit(ax / ay);
    if (x < 0) a = PI - a;
    return y < 0 ? -a : a;
}

inline double dhypot(double x, double y) { return std::sqrt(x * x + y * y); }

} // namespace datagen
