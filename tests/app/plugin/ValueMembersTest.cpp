// The plug-in's own access to a value object's members: each getter reads
// back what its setter stored, answers 0, and tolerates a null output.
#include <gtest/gtest.h>

#include "app/plugin/ValueObjects.h"

namespace {

TEST(ValueObjectMembers, PlanePositionGettersReadWhatTheSettersStored) {
  nsBVPlanePosition p;
  using Set = void (nsBVPlanePosition::*)(double);
  using Get = int (nsBVPlanePosition::*)(double*) const;
  const struct {
    const char* name;
    Set set;
    Get get;
    double value;
  } members[] = {
      {"X", &nsBVPlanePosition::SetX, &nsBVPlanePosition::GetX, 1.5},
      {"Y", &nsBVPlanePosition::SetY, &nsBVPlanePosition::GetY, -2.5},
      {"Height", &nsBVPlanePosition::SetHeight, &nsBVPlanePosition::GetHeight, 300.0},
      {"Yaw", &nsBVPlanePosition::SetYaw, &nsBVPlanePosition::GetYaw, 45.0},
      {"Pitch", &nsBVPlanePosition::SetPitch, &nsBVPlanePosition::GetPitch, -10.0},
      {"Roll", &nsBVPlanePosition::SetRoll, &nsBVPlanePosition::GetRoll, 3.0},
      {"CameraDeltaYaw", &nsBVPlanePosition::SetCameraDeltaYaw, &nsBVPlanePosition::GetCameraDeltaYaw, 7.0},
      {"CameraDeltaPitch", &nsBVPlanePosition::SetCameraDeltaPitch, &nsBVPlanePosition::GetCameraDeltaPitch,
       -8.0},
  };
  // Distinct values in every member first, so a getter reading the wrong
  // member shows.
  for (const auto& m : members) (p.*m.set)(m.value);
  for (const auto& m : members) {
    double out = 99.0;
    EXPECT_EQ((p.*m.get)(&out), 0) << m.name;
    EXPECT_EQ(out, m.value) << m.name;
    EXPECT_EQ((p.*m.get)(nullptr), 0) << m.name;
  }
}

}  // namespace
