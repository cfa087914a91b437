// The base of everything the engine loads from a file or a URL and may share
// (models, images, text and font types): its kind, its load state, a
// reference count, the names it was asked for and the names it is read from.
// A name that is a URL is looked up in the URL disk cache and, when absent,
// handed to the download pool. Used on the browser's thread only.
#pragma once

#include <cstdint>

struct _LomixLabel;
struct _LomixVec;
class CLomixList;

// The kind of a loadable (a 32-bit integer).
typedef int32_t tLoadableType;
constexpr tLoadableType LOADABLE_OWN_MODEL_FIRST = 1;  // 1 to 3: the graphics manager's own models
constexpr tLoadableType LOADABLE_MODEL = 4;            // a 3D model reader
constexpr tLoadableType LOADABLE_NEVER_DOWNLOADED = 11;
constexpr tLoadableType LOADABLE_SCREEN_TEXTURE = 13;

// What a type plays, beside its kind (GetMediaKind): nothing special, a point
// cloud or a video.
constexpr int kMediaNone = 0;
constexpr int kMediaPointCloud = 3;
constexpr int kMediaVideo = 4;

// Load states.
constexpr int LOAD_STATE_NOTHING = 0;      // the file name is empty
constexpr int LOAD_STATE_QUEUED = 1;       // waiting in the download pool
constexpr int LOAD_STATE_READY = 2;        // the resolved names name a local file
constexpr int LOAD_STATE_DOWNLOADING = 3;  // moved into the pool's work
// Set by no code of the engine itself; a loadable destroyed in this state is
// withdrawn from the download pool like one that is downloading.
constexpr int LOAD_STATE_DOWNLOADING_OTHER = 4;

class CLomixLoadable {
 public:
  explicit CLomixLoadable(tLoadableType kind);
  CLomixLoadable(const char* folder, const char* name, tLoadableType kind);
  // Splits the path at its last '\', else its last '/'; a path with neither
  // is all folder with an empty file name.
  CLomixLoadable(const char* path, tLoadableType kind);
  // Withdraws a download that still names this object.
  virtual ~CLomixLoadable();
  CLomixLoadable(const CLomixLoadable&) = delete;
  CLomixLoadable& operator=(const CLomixLoadable&) = delete;

  // 1 when the requested folder and file name equal these (case-sensitive).
  virtual int Compare(const char* folder, const char* name);
  virtual int Compare(const char* folder, const char* name, int extra);
  virtual int Compare(_LomixLabel* label);
  virtual int Compare(unsigned long pattern);
  // (Re)loads from the resolved names; 0 or an engine error code.
  virtual int Refresh() = 0;
  virtual int DependsOn(CLomixLoadable* loadable);
  virtual int CompareTypesList(CLomixList* list);
  virtual int SetScale(double x, double y, double z);
  virtual int SetQuality(int quality);
  virtual int Add3DType(CLomixLoadable* loadable);
  virtual int GetBoxSize(_LomixVec* size);
  virtual int ResetLODLoadState();
  // The resource this loadable waits for that is queued for download (a
  // composite's first queued member), or null: a plain loadable names none.
  virtual CLomixLoadable* FindWaitingResourse() const { return nullptr; }
  // What the type plays (kMediaNone, kMediaPointCloud, kMediaVideo). No type
  // of this platform plays a point cloud or a video.
  virtual int GetMediaKind() const { return kMediaNone; }

  // Replaces the resolved folder and file name by copies.
  void SetPath(const char* folder, const char* name);
  // A "file://" name becomes the path after the scheme (an absolute path
  // keeps its leading '/'), each valid %XX escape decoded once and any other
  // '%' kept; the first '|' becomes ':'. Writes at most size bytes with the NUL.
  static void FilePathToLocalPath(const char* in, char* out, int size);
  // Keeps the requested names and resolves them: a local name at once, a URL
  // from the URL disk cache or, failing that, through the download pool.
  void ProcessFileName(const char* folder, const char* name);

  void AddRef() { ++m_nRefCount; }
  // Drops one reference; at the last one the object deletes itself. The new count.
  int Release();

  tLoadableType GetKind() const { return m_nKind; }
  int GetLoadState() const { return m_nLoadState; }
  void SetLoadState(int state) { m_nLoadState = state; }
  int GetRefCount() const { return m_nRefCount; }
  const char* GetFileName() const { return m_pszFileName; }
  const char* GetFolder() const { return m_pszFolder; }
  const char* GetRequestedFolder() const { return m_pszReqFolder; }
  const char* GetRequestedName() const { return m_pszReqName; }

 private:
  tLoadableType m_nKind;
  int32_t m_nLoadState = LOAD_STATE_NOTHING;
  int32_t m_nRefCount = 1;
  char* m_pszFileName = nullptr;  // resolved
  char* m_pszFolder = nullptr;    // resolved
  char* m_pszReqFolder = nullptr;
  char* m_pszReqName = nullptr;
};
