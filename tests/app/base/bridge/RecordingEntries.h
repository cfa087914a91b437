// A table of engine entry points for the bridges' tests: every call is
// recorded with its arguments (numbers as they are; an int or double
// pointer as the value it points to when the call is made, NaN for null;
// other pointers as their address), then answered with the test's code for
// that entry when it set one (without calling the engine), else by the
// engine's own function. A hook per entry runs before the answer. Installs
// itself while it lives.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "app/base/bridge/LomixEntries.h"

namespace orvtest {

struct tLomixCall {
  std::string name;
  std::vector<double> args;
  // The texts the call was given, in order: each text argument, the image
  // path of a label record and the image of a label frame ("(null)" for
  // none).
  std::vector<std::string> texts;
  // The frame index of each label frame the call was given (-1 for none).
  std::vector<int> frames;
};

class RecordingEntries {
 public:
  RecordingEntries();
  ~RecordingEntries() {
    SetLomixEntries(nullptr);
    s_current = nullptr;
  }
  RecordingEntries(const RecordingEntries&) = delete;
  RecordingEntries& operator=(const RecordingEntries&) = delete;

  // The calls of the entry name, in order.
  std::vector<tLomixCall> Calls(const std::string& name) const {
    std::vector<tLomixCall> out;
    for (const tLomixCall& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  int Count(const std::string& name) const { return int(Calls(name).size()); }
  // The entries named answer code without calling the engine.
  void Answer(std::initializer_list<const char*> names, int code) {
    for (const char* name : names) answers[name] = code;
  }

  std::vector<tLomixCall> calls;
  // An entry's answer instead of the engine's (entries that answer a code).
  std::map<std::string, int> answers;
  // Entries whose first argument is an output handle write this one there
  // when they answer the test's code.
  std::map<std::string, void*> handles;
  // Run when the entry is called, before it answers.
  std::map<std::string, std::function<void()>> hooks;

  static RecordingEntries* s_current;

  template <typename T>
  static void Text(std::vector<std::string>& out, T value) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      out.push_back(value != nullptr ? value : "(null)");
    } else if constexpr (std::is_same_v<T, _LomixLabel*>) {
      out.push_back(value != nullptr && value->imagePath != nullptr ? value->imagePath : "(null)");
    } else if constexpr (std::is_same_v<T, LomixLabelFrame*>) {
      out.push_back(value != nullptr && value->image != nullptr ? value->image : "(null)");
    } else if constexpr (std::is_same_v<T, LomixFaceMaterial*>) {
      // "texture u v angle" of a face material.
      if (value == nullptr) {
        out.push_back("(null)");
      } else {
        char text[512];
        std::snprintf(text, sizeof text, "%s %g %g %g", value->texture != nullptr ? value->texture : "(null)",
                      value->uScale, value->vScale, value->roofAngle);
        out.push_back(text);
      }
    }
  }

  template <typename T>
  static void FrameIndex(std::vector<int>& out, T value) {
    if constexpr (std::is_same_v<T, LomixLabelFrame*>) out.push_back(value != nullptr ? value->frameIndex : -1);
  }

  template <typename T>
  static double Arg(T value) {
    if constexpr (std::is_same_v<T, int*> || std::is_same_v<T, double*> || std::is_same_v<T, const double*>) {
      return value != nullptr ? double(*value) : std::numeric_limits<double>::quiet_NaN();
    } else if constexpr (std::is_pointer_v<T>) {
      return double(reinterpret_cast<uintptr_t>(value));
    } else {
      return double(value);
    }
  }

 private:
  tLomixEntries m_table{};
};

inline RecordingEntries* RecordingEntries::s_current = nullptr;

template <std::size_t N>
struct tEntryName {
  char text[N];
  constexpr tEntryName(const char (&t)[N]) { std::copy_n(t, N, text); }
};

template <tEntryName Name, auto Field, typename = decltype(Field)>
struct RecordedEntry;

template <tEntryName Name, auto Field, typename R, typename... A>
struct RecordedEntry<Name, Field, R (*tLomixEntries::*)(A...)> {
  static R Call(A... a) {
    RecordingEntries& r = *RecordingEntries::s_current;
    tLomixCall call{Name.text, {RecordingEntries::Arg(a)...}, {}, {}};
    (RecordingEntries::Text(call.texts, a), ...);
    (RecordingEntries::FrameIndex(call.frames, a), ...);
    r.calls.push_back(call);
    auto hook = r.hooks.find(Name.text);
    if (hook != r.hooks.end() && hook->second) hook->second();
    if constexpr (std::is_same_v<R, int>) {
      auto answer = r.answers.find(Name.text);
      if (answer != r.answers.end()) {
        if constexpr (sizeof...(A) > 0) {
          using First = std::tuple_element_t<0, std::tuple<A...>>;
          if constexpr (std::is_same_v<First, void**>) {
            auto handle = r.handles.find(Name.text);
            void** out = std::get<0>(std::tie(a...));
            if (handle != r.handles.end() && out != nullptr) *out = handle->second;
          }
        }
        return answer->second;
      }
    }
    return (LomixEngineEntries().*Field)(a...);
  }
};

#define ORV_RECORD(field) m_table.field = &RecordedEntry<#field, &tLomixEntries::field>::Call

inline RecordingEntries::RecordingEntries() {
  ORV_RECORD(Initialize);
  ORV_RECORD(UnInit);
  ORV_RECORD(ReSetInitParameters);
  ORV_RECORD(GetActiveGraphicLib);
  ORV_RECORD(IsWorkingWithHW);
  ORV_RECORD(GetErrorString);
  ORV_RECORD(MPTOpen);
  ORV_RECORD(MPTSetEngineType);
  ORV_RECORD(MPTUnload);
  ORV_RECORD(MPTSetTerrainTextureMorph);
  ORV_RECORD(ProjectOpen);
  ORV_RECORD(ProjectClose);
  ORV_RECORD(MPTGetGeoCoords);
  ORV_RECORD(MPTGetHeight);
  ORV_RECORD(MPTGetType);
  ORV_RECORD(SetAbortCB);
  ORV_RECORD(GetParam);
  ORV_RECORD(SetParam);
  ORV_RECORD(Render);
  ORV_RECORD(ViewRender);
  ORV_RECORD(SetCameraPosition);
  ORV_RECORD(World2Screen);
  ORV_RECORD(ScreenToWorld);
  ORV_RECORD(LockZbuffer);
  ORV_RECORD(UnLockZbuffer);
  ORV_RECORD(GetZbufferValue);
  ORV_RECORD(GetZbuffer);
  ORV_RECORD(GetRenderDC);
  ORV_RECORD(ReleaseRenderDC);
  ORV_RECORD(IsRenderVisible);
  ORV_RECORD(SetExposureTimeParams);
  ORV_RECORD(ResetExposureTime);
  ORV_RECORD(SetProgressCB);
  ORV_RECORD(LabelAddText);
  ORV_RECORD(LabelSetVisible);
  ORV_RECORD(LabelRemove);
  ORV_RECORD(PrimitiveSetUserData);
  ORV_RECORD(PrimitiveSetMinMaxVisibilityDistance);
  ORV_RECORD(D3DGetObjectParams);
  ORV_RECORD(D3DSetObjectParams);
  ORV_RECORD(GeoDist);
  ORV_RECORD(GeoAim);
  ORV_RECORD(GeoMove);
  ORV_RECORD(GeoCreateCoordSys);
  ORV_RECORD(GeoReleaseCoordSys);
  ORV_RECORD(GeoLatLong2Metric);
  ORV_RECORD(LabelAddImage);
  ORV_RECORD(LabelSetPosition);
  ORV_RECORD(LabelSetOrientation);
  ORV_RECORD(LabelSetLockMode);
  ORV_RECORD(LabelSetScale);
  ORV_RECORD(LabelGetScale);
  ORV_RECORD(LabelGetSize);
  ORV_RECORD(LabelSetMinSize);
  ORV_RECORD(LabelSetMinHeight);
  ORV_RECORD(LabelSetLimitedGrowing);
  ORV_RECORD(LabelSetLine);
  ORV_RECORD(LabelRemoveLine);
  ORV_RECORD(LabelSetSelection);
  ORV_RECORD(LabelRemoveSelection);
  ORV_RECORD(LabelGetExposureTime);
  ORV_RECORD(LabelResetExposureTime);
  ORV_RECORD(GetNumberOfFrames);
  ORV_RECORD(PrimitiveRemove);
  ORV_RECORD(PrimitiveAddVector);
  ORV_RECORD(PrimitiveAddSplineVector);
  ORV_RECORD(PrimitiveAddBuilding);
  ORV_RECORD(PrimitiveAddBuildingMesh2);
  ORV_RECORD(PrimitiveAddIndexedBuilding);
  ORV_RECORD(PrimitiveAddCircle);
  ORV_RECORD(PrimitiveAddArc);
  ORV_RECORD(PrimitiveAddPoint);
  ORV_RECORD(PrimitiveAddIndexedVector);
  ORV_RECORD(PrimitiveAddTerrainVectorGradient);
  ORV_RECORD(GradientCreate);
  ORV_RECORD(GradientRelease);
  ORV_RECORD(PrimitiveSetGradient);
  ORV_RECORD(PrimitiveSetContureInfo);
  ORV_RECORD(PrimitiveSetPosition);
  ORV_RECORD(PrimitiveSetPivot);
  ORV_RECORD(PrimitiveSetPivotMode);
  ORV_RECORD(PrimitiveMovePosition);
  ORV_RECORD(PrimitiveSetOrientation);
  ORV_RECORD(PrimitiveScale);
  ORV_RECORD(PrimitiveRotateMat);
  ORV_RECORD(PrimitiveRotateAngle);
  ORV_RECORD(PrimitiveSetVisible);
  ORV_RECORD(PrimitiveSetDrawingMode);
  ORV_RECORD(PrimitiveSetFillMode);
  ORV_RECORD(PrimitiveSetOutlineColor);
  ORV_RECORD(PrimitiveSetFillColor);
  ORV_RECORD(PrimitiveSetLineBackColor);
  ORV_RECORD(PrimitiveSetLineWidth);
  ORV_RECORD(PrimitiveSetLinePattern);
  ORV_RECORD(PrimitiveSetOrder);
  ORV_RECORD(BuildingSetWallColor);
  ORV_RECORD(BuildingSetWallTexture);
  ORV_RECORD(PrimitiveSetTexture);
  ORV_RECORD(PrimitiveSetGeoTexture);
  ORV_RECORD(PrimitiveSetGeoTextureScaleAndOffset);
  ORV_RECORD(PrimitiveGetTextureGeoInfo);
  ORV_RECORD(D3DLoad);
  ORV_RECORD(D3DUnload);
  ORV_RECORD(D3DAdd);
  ORV_RECORD(D3DRemove);
  ORV_RECORD(D3DGetObject);
  ORV_RECORD(D3DPosition);
  ORV_RECORD(D3DRotateAngle);
  ORV_RECORD(D3DScale);
  ORV_RECORD(D3DSetVisible);
  ORV_RECORD(D3DGetWorldBox);
  ORV_RECORD(D3DGetExposureTime);
  ORV_RECORD(D3DResetExposureTime);
  ORV_RECORD(SetLoadingCompletedCallBack);
  ORV_RECORD(SetTextureLoadingCallBack);
  ORV_RECORD(PrimitiveSetTextureFromLabel);
  ORV_RECORD(PrimitiveAttachLabel);
  ORV_RECORD(PrimitiveSetTextureGeoInfo);
  ORV_RECORD(PrimitiveSetTextureImageKeyColor);
  ORV_RECORD(PrimitiveGetGeoTexturePlug);
  ORV_RECORD(PrimitiveSetTextureElevationNullValue);
  ORV_RECORD(CPTSetATIBug);
  s_current = this;
  SetLomixEntries(&m_table);
}

#undef ORV_RECORD

}  // namespace orvtest
