// The own MIDI-file player: a standard MIDI file of format 0 or 1 read into one format-0 image
// (all tracks merged by time) and played through the multimedia MIDI stream with two event
// buffers refilled in turn from a callback thread of its own.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>

// Variable-length numbers of MIDI files: 7 bits a byte, the highest group first, at most 4 bytes.
// WriteVLQ returns the bytes written (0, writing nothing, for a value above 0x0FFFFFFF);
// ReadVLQ the bytes read (0 when the number is longer than 4 bytes or runs past `lpEnd`).
int WriteVLQ(BYTE* lpDest, DWORD dwValue);
int ReadVLQ(const BYTE* lpSrc, const BYTE* lpEnd, DWORD* pValue);

class Smf {
 public:
  explicit Smf(const char* lpPath);
  virtual ~Smf();
  Smf(const Smf&) = delete;
  Smf& operator=(const Smf&) = delete;

  void Load(const char* lpPath);
  // The format-0 image of the file's bytes, or none (with its line in the logs).
  BYTE* Check(const BYTE* lpData, DWORD dwSize);
  BYTE* ToFormat0(const BYTE* lpData, DWORD dwSize);

  static constexpr int kFirstEvent = 22;  // the offset of the image's first event

  const BYTE* Image() const { return m_lpImage; }
  DWORD ImageEnd() const;  // offset of the end of the image: 22 + the track length

 protected:
  BYTE* m_lpImage;
  std::string m_strFileName;
};

class SmfPlay : public Smf {
 public:
  explicit SmfPlay(const char* lpPath);
  ~SmfPlay() override;

  bool Open();
  void Play(int nLoop);
  void Stop(int nMode);  // 0 stop and rewind, 1 pause

  int State() const { return m_nState; }  // 0 stopped, 1 playing, 2 paused

 private:
  void QueueBuffer();
  int FillBuffer(MIDIHDR* lpHeader);  // image bytes used
  void OnPosition(const MIDIHDR* lpHeader);
  void StopLocked(int nMode);
  void PlayLocked(int nLoop);
  void ReportMidi(const char* lpStep, MMRESULT result) const;
  void CloseStream();
  static DWORD WINAPI CallbackThread(LPVOID lpParam);

  int m_nCurrent;
  HMIDISTRM m_hStream;
  MIDIHDR* m_lpHeaders;
  BYTE m_bBufferCount;
  int m_nBufferSize;
  int m_nReadPos;
  int m_nState;
  HANDLE m_hThread;
  int m_nLoop;
  DWORD m_dwThreadId;
  // Taken by every operation and by the callback thread, so that the two never work on the
  // player at the same time.
  CRITICAL_SECTION m_csLock;
};
