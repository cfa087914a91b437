// The movement models' documented results, one row each: flat moves and aims,
// spherical distances, conversions, wrapping and averages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/core/geo/LatLongMove.h"
#include "engine/core/geo/LatLongTangLocalMove.h"
#include "engine/core/geo/MeterMove.h"

namespace {

using Values = std::vector<double>;

constexpr double R = kEarthRadius;

Values Of(const Point3& p) { return {p.x, p.y, p.z}; }

// Pitch and roll stay 0, so a row varies only the yaw and the three distances. The model is taken
// by reference and keeps its base afterwards, which lets a row call MovePosition again without a
// new SetBase.
Values Moved(CGeoMovement& model, Point3 base, double yaw, double a, double b, double c) {
  model.SetBase(&base, 0, yaw, 0);
  model.MovePosition(a, b, c);
  Point3 out;
  double newYaw = 0;
  model.GetNewPosition(&out, &newYaw);
  return {out.x, out.y, out.z, newYaw};
}

// Both outputs start at -1, a value no row expects, so a model that left them unwritten could not
// pass the rows that expect 0.
Values Aim(CGeoMovement&& model, Point3 from, Point3 to) {
  double pitch = -1, yaw = -1;
  model.AimToPosition(&from, &to, &pitch, &yaw);
  return {pitch, yaw};
}

double Dist(CGeoMovement&& model, Point3 a, Point3 b) { return model.CalcDist(&a, &b); }

// A flat model whose current frame something turned after its base was set.
class CTurnedMeterMove : public CMeterMove {
 public:
  using CMeterMove::CMeterMove;
  // Overwrites the current frame and reports the write through OrientationWritten, with no new
  // SetBase. The row that uses it still expects the plain 10 metre move from 100 to 110, so the
  // move has to take its frame from the base.
  void Flatten() {
    orientation.Init(0.0);
    OrientationWritten();
  }
};

// A conversion that was carried out returns 1, while the flat models return 0 further down. The
// check runs inside the row's function, so a failure is reported under the row's name.
Values ToGeo(Point3 metres) {
  CLatLongMove sphere(0, 0);
  Point3 out;
  EXPECT_EQ(sphere.Meter2LatLong(&metres, &out), 1);
  return Of(out);
}

// The function runs only when the test reaches the row. One tolerance covers all of the row's
// values, degrees and metres alike, and a tolerance of 0 demands exact equality.
struct EdgeCase {
  std::string name;
  std::function<Values()> actual;
  Values expected;
  double tolerance;
};

const std::vector<EdgeCase>& EdgeCases() {
  // Metres in one degree of a great circle at height 0. The row with a height difference cannot
  // use it: there the arc is taken at the mean of the two radii, R and R + 1000, and then combined
  // with the 1000 metres of height as the sides of a right triangle.
  const double arc1 = R * kPi / 180;
  static const std::vector<EdgeCase> cases = {
      {"flat: a move along the first axis",
       [] {
         CMeterMove flat(0, 0);
         return Moved(flat, {100, 0, 200}, 0, 10, 0, 0);
       },
       {110, 0, 200, 0}, 1e-12},
      {"flat: moving twice from one base does not accumulate",
       [] {
         CMeterMove flat(0, 0);
         // The result is dropped on purpose: this call only sets the base and makes the first
         // move. The second move starts again from x = 100, so the row expects 110 and not 120.
         Moved(flat, {100, 0, 200}, 0, 10, 0, 0);
         flat.MovePosition(10, 0, 0);
         Point3 out;
         double yaw;
         flat.GetNewPosition(&out, &yaw);
         return Of(out);
       },
       {110, 0, 200}, 1e-12},
      {"flat: a move starts from the base's frame, not the current one",
       [] {
         CTurnedMeterMove flat(0, 0);
         const Point3 base{100, 0, 200};
         flat.SetBase(&base, 0, 0, 0);
         flat.Flatten();
         flat.MovePosition(10, 0, 0);
         Point3 out;
         double yaw;
         flat.GetNewPosition(&out, &yaw);
         return Of(out);
       },
       {110, 0, 200}, 1e-12},
      {"flat: up and forward (forward is -z at yaw 0)",
       [] {
         CMeterMove flat(0, 0);
         return Moved(flat, {0, 0, 0}, 0, 0, 2, 3);
       },
       {0, 2, -3, 0}, 1e-12},
      {"flat: mirrored axes run the moves backwards",
       [] {
         // The first flag mirrors x and the second z. With both set, 1 to the side gives x = -1
         // and 3 forward gives z = 3 instead of -3.
         CMeterMove flat(1, 1);
         return Moved(flat, {0, 0, 0}, 0, 1, 0, 3);
       },
       {-1, 0, 3, 0}, 1e-12},
      {"flat: aim up at 45 degrees behind", [] { return Aim(CMeterMove(0, 0), {0, 0, 0}, {0, 10, 10}); },
       {45, 180}, 1e-12},
      {"flat: aim with mirrored z", [] { return Aim(CMeterMove(0, 1), {0, 0, 0}, {0, 10, 10}); },
       {45, 0}, 1e-12},
      {"flat: aim at the same point", [] { return Aim(CMeterMove(0, 0), {5, 5, 5}, {5, 5, 5}); },
       {0, 0}, 0},
      {"sphere: points 1 m apart by the straight line",
       [] {
         // One metre divided by the metres in a degree is the step in degrees of latitude. Both
         // points share longitude 10, so no cosine of the latitude enters.
         return Values{Dist(CLatLongMove(0, 0), {10, 0, 20}, {10, 0, 20 + 1 / (R * kPi / 180)})};
       },
       {1}, 1e-9},
      {"sphere: one degree along the equator",
       [] { return Values{Dist(CLatLongMove(0, 0), {0, 0, 0}, {1, 0, 0})}; },
       {arc1}, 1e-6},
      {"sphere: a height difference adds to the arc",
       [] { return Values{Dist(CLatLongMove(0, 0), {0, 0, 0}, {1, 1000, 0})}; },
       {std::hypot(kPi / 180 * (2 * R + 1000) / 2, 1000)}, 1e-6},
      {"sphere: aim at the same point", [] { return Aim(CLatLongMove(0, 0), {30, 0, 40}, {30, 0, 40}); },
       {0, 0}, 0},
      {"sphere: aim north and west from the equator",
       [] {
         const Values north = Aim(CLatLongMove(0, 0), {20, 0, 0}, {20, 0, 1});
         const Values west = Aim(CLatLongMove(0, 0), {20, 0, 0}, {19, 0, 0});
         // Only the yaws are compared. North is 0 and west is 90, so yaw grows to the left,
         // against the compass.
         return Values{north[1], west[1]};
       },
       {0, 90}, 1e-9},
      {"sphere: north pole", [] { return ToGeo({0, R, 0}); }, {0, 0, 90}, 1e-9},
      {"sphere: longitude 90", [] { return ToGeo({-R, 0, 0}); }, {90, 0, 0}, 1e-9},
      {"sphere: longitude -180", [] { return ToGeo({0, 0, -R}); }, {-180, 0, 0}, 1e-9},
      {"sphere: east of 90 runs on below -180", [] { return ToGeo({-R, 0, -R}); },
       {-225, std::sqrt(2.0) * R - R, 0}, 1e-8},
      {"sphere: the earth's centre", [] { return ToGeo({0, 0, 0}); }, {0, -R, 0}, 0},
      {"sphere: longitude 190 wraps to -170",
       [] {
         // All three distances are 0, so what changes is the wrapping alone: 190 - 360 = -170.
         CLatLongMove sphere(0, 0);
         return Moved(sphere, {190, 0, 10}, 0, 0, 0, 0);
       },
       {-170, 0, 10, 0}, 1e-9},
      {"sphere: longitude -190 wraps to 170, yaw 350 to -10",
       [] {
         CLatLongMove sphere(0, 0);
         return Moved(sphere, {-190, 0, 10}, 350, 0, 0, 0);
       },
       {170, 0, 10, -10}, 1e-9},
      {"sphere: average of nothing leaves the result",
       [] {
         // With a count of 0 the null pointer must not be read. The sphere leaves 7, 8, 9 as they
         // were, while the flat model in the next row writes zeros, so a caller cannot expect the
         // same from both.
         Values result = {7, 8, 9};
         CLatLongMove(0, 0).Average(nullptr, 0, result.data());
         return result;
       },
       {7, 8, 9}, 0},
      {"flat: average of nothing is zero",
       [] {
         Values result = {7, 8, 9};
         CMeterMove(0, 0).Average(nullptr, 0, result.data());
         return result;
       },
       {0, 0, 0}, 0},
      {"flat: average",
       [] {
         // Points are packed as x, y, z triples: (0, 1, 2) and (4, 3, -2) average to (2, 2, 0).
         const double points[] = {0, 1, 2, 4, 3, -2};
         Values result(3);
         CMeterMove(0, 0).Average(points, 2, result.data());
         return result;
       },
       {2, 2, 0}, 1e-12},
      {"sphere: average across the date line",
       [] {
         // Longitude -172 is the same as 188, and halfway from 170 to 188 is 179; a plain mean of
         // the numbers would give -1, on the other side of the globe. The heights average to 200
         // and the latitudes cancel to 0.
         const double points[] = {170, 100, 10, -172, 300, -10};
         Values result(3);
         CLatLongMove(0, 0).Average(points, 2, result.data());
         return result;
       },
       {179, 200, 0}, 1e-9},
      {"sphere: average of the two poles",
       [] {
         // Opposite points have no mean direction, since their vectors cancel. The row fixes the
         // answer at zeros, where dividing by the vanished length would give NaN.
         const double points[] = {0, 0, 90, 0, 0, -90};
         Values result(3);
         CLatLongMove(0, 0).Average(points, 2, result.data());
         return result;
       },
       {0, 0, 0}, 1e-9},
      {"flat models convert nothing",
       [] {
         CMeterMove flat(0, 0);
         const Point3 in = {1, 2, 3};
         // The nines show that a refused conversion leaves its output alone, besides returning 0.
         Point3 out = {9, 9, 9};
         return Values{double(flat.LatLong2Meter(&in, &out)), double(flat.Meter2LatLong(&in, &out)),
                       out.x, out.y, out.z};
       },
       {0, 0, 9, 9, 9}, 0},
      {"tangent model without transforms gives earth-centred metres",
       [] {
         CLatLongTangLocalMove tangent(0, 0);
         // Longitude 90 on the equator lies on the negative x axis, so the first three values are
         // (-R, 0, 0). The last three are the same point converted back to degrees.
         const Point3 geo = {90, 0, 0};
         Point3 out;
         tangent.LatLong2Meter(&geo, &out);
         Point3 back;
         tangent.Meter2LatLong(&out, &back);
         return Values{out.x, out.y, out.z, back.x, back.y, back.z};
       },
       {-R, 0, 0, 90, 0, 0}, 1e-8},
  };
  return cases;
}

TEST(Movement, EdgeCasesGiveTheirDocumentedResults) {
  for (const EdgeCase& c : EdgeCases()) {
    SCOPED_TRACE(c.name);
    const Values actual = c.actual();
    // Guards the indexing below. A failed ASSERT leaves the whole test, so later rows do not run;
    // a failed EXPECT_NEAR lets them go on.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      ASSERT_FALSE(std::isnan(actual[i])) << i;
      EXPECT_NEAR(actual[i], c.expected[i], c.tolerance) << i;
    }
  }
}

}  // namespace
