// C3DStatic2: a 3D model file shown at a place on the globe. It is an
// attachable object that owns one engine model bridge (CLomix3D) and keeps
// the model's file, scale, flip-texture flag, model type, animation rate
// and best level-of-detail size; the engine model is recreated whenever the
// file, the flip flag or the model type differs from the ones it was made
// with, and placed, scaled and turned at every draw. Its record is a line
// of the project's STATIC_3D_OBJECTS section or an object stream with code
// 4000; the model file is an entry of the store's model list.
//
// Heights: a relative-height model hands the engine its height minus
// 8,000,000 (the engine's relative-height marker); a height below
// -8,000,000 given to SetPosition already carries the marker.
//
// Also here: TreeCompare, the order of store entries by their tree keys.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixModel.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CArmy2;
class CFieldValueMap;

class C3DStatic2 : public CAttachmentMoveable {
 public:
  // ModelTypeCode: 1 is the animated model.
  static constexpr int kModelTypeAnimated = 1;
  static constexpr int kModelTypeCount = 3;
  // The engine's marker of a height relative to the terrain.
  static constexpr double kRelativeMarker = 8000000.0;
  // The engine object parameter that makes a model a ground object.
  static constexpr unsigned long kParamGround = 1;
  static constexpr double kDegToRad = 0.01745329;
  // The record's tags of the flip flag and the model file.
  static constexpr const char* kTagFlip = "FT";
  static constexpr const char* kTagModelSource = "MdlSrc";
  // The "File Name" property field.
  static constexpr unsigned long kFieldFileName = 0x20062;

  explicit C3DStatic2(int kind);
  ~C3DStatic2() override;

  // --- The store entry and the placeable object ---
  void Show(int show) override;
  int GetDefaultList() override { return m_nDefaultList; }
  CString GetType() override { return CString("3D Model"); }
  int GetIconIndex() override { return 3; }
  void* GetNextInstance(int& cursor) const override;
  int IsValid() override { return m_Model.GetInstance() != nullptr; }
  int MinimumRequirement() override { return m_strModelFile.IsEmpty() ? 0 : 1; }
  int IsMustFieldNotFilled() const override { return m_strModelFile.IsEmpty() ? int(kFieldFileName) : 0; }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  int GetExposureQuality(double* seconds) override;
  int ResetExposureQuality() override;
  // Stores the flag; with an engine instance sets engine parameter bit 1
  // with it and answers that, else 0.
  int SetGroundObject(int ground) override;
  // Measures the model in its own frame: (a, b, c) are its width, depth and
  // height along the object's axes.
  void GetDimensions(double& a, double& b, double& c) override;
  // Multiplies the scale so that the model takes the wanted dimensions
  // (flags: bit 1 a, bit 2 b, exactly 3 the larger, bit 4 c).
  void SetDimensions(double wantA, double wantB, double wantC, unsigned long& flags) override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  // Follows a video's current position (never reported on this platform).
  int Move() override;
  CString GetStringToSave() override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  int Load(const CString& record) override;
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  // A model of a standard file takes its target's pitch; any other keeps
  // its own (yaw and roll always follow the target).
  double AttachedPitch(const CMoveable2& target) override;

  // --- This class's own slots ---
  virtual CString GetFilter();
  // Trims "\t\n\r " from both ends, stores and redraws; 1.
  virtual int SetModelFileName(CString file);
  // Stores unchanged without drawing; 1 when not empty.
  virtual int SetModelFileName2(CString file);

  void SetScale(double scale);
  void SetFlipTexture(int flip);
  // Only without an engine instance, and only 0, 1 or 2: 1 when stored.
  int SetModelType(int type);
  // Only for an ".xpl" file: stores the size and hands it to the engine.
  void SetModelBestFit(double size);

  // 0 for the six standard model extensions (any case), else 1.
  static int IsNotStandardModel(const CString& file);
  // The page's factory: a new, registered model, or null.
  static C3DStatic2* ComCreateModel(double x, double y, double height, double yaw, double pitch, double roll,
                                    double scale, CString file, int heightType, int modelType, long parentGroup,
                                    CString name);

  CLomix3D m_Model;
  double m_dScale = 0.0;
  CString m_strModelFile;
  CString m_strCreatedFile;
  int m_bLoading = 0;
  int m_bFlipTexture = 0;
  int m_bCreatedFlipTexture = 0;
  int m_nModelType = 0;
  int m_nCreatedModelType = 0;
  double m_dAnimationRate = 1.0;
  double m_dBestFitSize = 0.0;
  int m_nDefaultList = 1;
  int m_bFollowVideo = 1;

 protected:
  // The height in the object's own type, as stored.
  double OwnHeight() const { return m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight; }
  // Reads the positional items and the tags "FT" and "MdlSrc"; the index.
  // Positional items are required (the reader's error goes to the caller).
  struct tPositional {
    int index = -1;
    double scale = 0, rate = 0, x = 0, y = 0, height = 0, yaw = 0, pitch = 0, roll = 0;
    int heightType = 0;
    // Whether every number can be used: a place, angle, scale or rate that
    // is not finite refuses the record.
    bool Finite() const;
  };
  tPositional ReadPositional(const CString& record);
  // The "FT" item: 1 when missing, 0 when unreadable.
  void ReadFlipTexture(const CString& record);
  // The record's "MdlSrc" item: true with the file when the tag stands
  // there, with readable false when its string is unreadable.
  static bool ReadModelSource(const CString& record, CString& file, bool& readable);
  // The object store the model lives in (null without one).
  static CArmy2* Store();
  // Stores the positional items.
  void ApplyPositional(const tPositional& items);
  // The engine model: created from path with the engine kind; false on a
  // failure (both file texts emptied).
  bool CreateModel(const CString& path, int kind);
  // Scale, ground parameter, placement and visibility distances.
  void PlaceModel();
  // Sets the loading flag while a scope runs.
  class CLoadingScope {
   public:
    explicit CLoadingScope(C3DStatic2* model) : m_pModel(model) { m_pModel->m_bLoading = 1; }
    ~CLoadingScope() { m_pModel->m_bLoading = 0; }
    CLoadingScope(const CLoadingScope&) = delete;
    CLoadingScope& operator=(const CLoadingScope&) = delete;

   private:
    C3DStatic2* m_pModel;
  };
};

// The order of two store entries (IArmyMan*) by their tree order keys,
// unsigned: 1, -1 or 0; 0 when either is not a tree item.
int TreeCompare(const void* a, const void* b);
