// The record file format: a version word, then member blocks, string blocks and counted lists,
// all driven by the members that each record declares for a data version.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "platform/vector.h"

// The data version of this program: files are always written at it.
constexpr int DATA_VERSION = 520;

// The version word of the file being read; every declaration tests it while a file is read.
extern int nFileVersion;
// The version declared for writing, clearing and copying.
extern int nDataVersion;

// An open record file. A file being read is held in memory with its bytes left, so that every
// count and length is checked before anything is allocated; the first read that cannot be
// satisfied marks the file failed and every later read fails too, so one test at the end
// tells whether the whole record was read. A file being written remembers a failed write.
class RecordFile {
 public:
  static RecordFile* ForReading(std::string&& strBytes);
  static RecordFile* ForWriting(FILE* fp);
  ~RecordFile();

  bool ReadBytes(void* pDest, size_t nBytes);
  bool ReadInt(int& nValue);
  // A count of elements of which each takes at least `nMinBytes`: a negative count, or one the
  // bytes left cannot hold, fails the file.
  bool ReadCount(int& nCount, size_t nMinBytes);
  bool ReadString(std::string& str);

  void WriteBytes(const void* pSrc, size_t nBytes);
  void WriteInt(int nValue);
  void WriteString(const std::string& str);

  size_t BytesLeft() const { return m_strBytes.size() - m_nPos; }
  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }
  // Closes a file being written, first flushing it to the device when asked; false when any
  // write, the flush or the close failed.
  bool Close(bool bToDevice = false);

 private:
  RecordFile() = default;
  std::string m_strBytes;
  size_t m_nPos = 0;
  FILE* m_fp = nullptr;
  bool m_bFailed = false;
};

// Opens a file for reading; on success nFileVersion holds its version word.
RecordFile* OpenRead(const char* lpPath);
// Creates or empties a file for writing and writes the version word 520.
RecordFile* OpenWrite(const char* lpPath);
// Closes the file when there is one (a file being written flushed to the device first when
// asked); false when writing it failed.
bool CloseFile(RecordFile* fp, bool bToDevice = false);

// Opens a file, lets `read` take what it holds and closes it; true when the file opened and held
// all that was read.
template <class F>
bool ReadRecordFile(const char* lpPath, F read) {
  RecordFile* fp = OpenRead(lpPath);
  if (!fp) return false;
  read(fp);
  const bool bComplete = !fp->Failed();
  CloseFile(fp);
  return bComplete;
}

// Creates or empties a file, lets `write` add to the version word and closes it; false when the
// file could not be made or any write failed.
template <class F>
bool WriteRecordFile(const char* lpPath, F write) {
  RecordFile* fp = OpenWrite(lpPath);
  if (!fp) return false;
  write(fp);
  return CloseFile(fp);
}

// One declared member: `nCount` values of `nSize` bytes. A pair names two separate values that
// the file holds together (the editor may have declared them as one member or as two).
struct MemberDesc {
  void* pData;
  int nSize;
  int nCount;
  void* pSecond;
};

// The two declaration lists of a record: its members and its strings, in file order.
struct Declarations {
  Vector<MemberDesc> vMembers;
  Vector<std::string*> vStrings;
};

class SerialRecord {
 public:
  SerialRecord() = default;
  // The declarations point into the record itself, so a copy never takes them along.
  SerialRecord(const SerialRecord&) {}
  SerialRecord& operator=(const SerialRecord&) { return *this; }
  virtual ~SerialRecord() = default;

  virtual void DeclareMembers(int nVersion);
  virtual void Read(RecordFile* fp);
  virtual void Write(RecordFile* fp);

  void Clear();
  void Assign(const SerialRecord& other);
  void StripCR();
  // False when the file cannot be opened or does not hold the whole record; the record is then
  // left as it was.
  bool LoadFile(const char* lpPath, bool bStrip);
  bool SaveFile(const char* lpPath);
  // Loads the highest generation "<path with ext>_NNN" that exists and loads; the chosen name
  // goes to `pChosen` when given.
  bool LoadNewestNumbered(const char* lpPath, const char* lpExt, bool bStrip, std::string* pChosen = nullptr);

  // The declarations of the current version, for inspecting a record as it is stored.
  Declarations Declared();
  // The fewest bytes the record's block takes in a file of the version being read: its declared
  // members, both counts and the length word of each declared string.
  size_t MinFileBytes();

 protected:
  void ClearMembers();
  void AddMember(int* pValue, int nCount = 1);
  void AddMember(double* pValue, int nCount = 1);
  void AddMemberPair(int* pFirst, int* pSecond);
  void AddStringMembers(std::string* pFirst, int nCount = 1);

  // A whole copy of the record, and the taking over of one, so that a load can read into a copy
  // and commit only what was read completely.
  virtual std::unique_ptr<SerialRecord> Clone() const = 0;
  virtual void Adopt(SerialRecord& other) = 0;

 private:
  class Declaring;
  bool LoadInto(const char* lpPath, bool bStrip);

  // The lists that DeclareMembers fills: scratch storage lent for one operation, so that the
  // many small records of a file allocate nothing of their own.
  Declarations* m_pDecl = nullptr;
};

// Gives a record class its whole copy.
template <class Derived, class Base = SerialRecord>
class RecordOf : public Base {
 public:
  using Base::Base;

 protected:
  std::unique_ptr<SerialRecord> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  void Adopt(SerialRecord& other) override {
    static_cast<Derived&>(*this) = std::move(static_cast<Derived&>(other));
  }
};

// The smallest block a record of the class takes in a file of the version being read. Members
// are declared by version alone, so one answer serves every list of the file.
template <class T>
size_t MinRecordBytes() {
  thread_local int nVersion = -1;
  thread_local size_t nBytes = 0;
  if (nVersion != nFileVersion) {
    nBytes = T().MinFileBytes();
    nVersion = nFileVersion;
  }
  return nBytes;
}

// A counted list of records: emptied, made count new elements long, each reading itself. The
// count is bounded by the smallest block an element can take, so that a damaged count cannot
// make a list many times the size of the file.
template <class T>
void ReadRecordList(RecordFile* fp, Vector<T>& list) {
  int nCount = 0;
  list.clear();
  if (!fp->ReadCount(nCount, MinRecordBytes<T>())) return;
  list.resize(nCount);
  for (T& rec : list) {
    if (fp->Failed()) return;
    rec.Read(fp);
  }
}

template <class T>
void WriteRecordList(RecordFile* fp, Vector<T>& list) {
  fp->WriteInt(static_cast<int>(list.size()));
  for (T& rec : list) rec.Write(fp);
}

// A counted list of int32 replacing the list's content.
void ReadIntList(RecordFile* fp, Vector<int>& list);
void WriteIntList(RecordFile* fp, const Vector<int>& list);

// Cuts or lengthens a list to `nSize` entries; added entries are `fill`.
template <class T>
void ResizeList(Vector<T>& list, int nSize, const T& fill = T()) {
  list.resize(nSize > 0 ? nSize : 0, fill);
}

// An index into a list of `nCount` entries: one not below the count (compared without sign, so a
// negative one too) becomes 0.
inline void ClampIndex(int& nIndex, size_t nCount) {
  if (static_cast<unsigned>(nIndex) >= nCount) nIndex = 0;
}

// Lengthens a list to at least `nSize` entries; nothing it holds is lost.
template <class T>
void GrowList(Vector<T>& list, int nSize) {
  if (static_cast<int>(list.size()) < nSize) list.resize(nSize);
}
