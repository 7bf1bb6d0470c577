// Vox.dll, the outside Ogg Vorbis library, as the program and the library both see it: one
// declaration, since the order of the object's functions is the library's interface.
#pragma once
#include <windows.h>

// The player object, reached only through its table of functions; the reserved entries do
// nothing and are never called.
class Vox {
 public:
  virtual BOOL Load(const char* lpPath) = 0;  // non-zero on success
  virtual BOOL Play() = 0;                    // plays, or continues where it paused
  virtual BOOL Pause() = 0;                   // keeps the position
  virtual BOOL Unload() = 0;
  virtual BOOL SetLoop(int nCount) = 0;
  virtual BOOL Reserved5() = 0;
  virtual BOOL SetVolume(float fVolume) = 0;  // 0.0 to 1.0
  virtual BOOL Reserved7() = 0;
  virtual BOOL Reserved8() = 0;
  virtual void Delete() = 0;
  virtual BOOL Reserved10() = 0;
  virtual BOOL Reserved11() = 0;
  virtual BOOL Seek(int nSample) = 0;

 protected:
  virtual ~Vox() = default;
};
typedef Vox*(WINAPI* CREATEVOX)();
