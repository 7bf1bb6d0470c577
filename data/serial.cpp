/*
 * Moves records between memory and a file by walking lists of pointers to their fields. Each
 * operation on a record borrows a Declaring, which has DeclareMembers fill scratch lists for one
 * data version, and then loops over those lists. OpenRead has to come before a record's Read,
 * because it sets the nFileVersion that Read declares at; writing, clearing and copying declare at
 * nDataVersion. Errors are not returned by the records but gather in the RecordFile's failed flag,
 * which is tested once at the end. LoadFile reads into a clone and takes it over only after that
 * test.
 */
#include "data/serial.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/textutil.h"

int nFileVersion = 0;
int nDataVersion = DATA_VERSION;

RecordFile* RecordFile::ForReading(std::string&& strBytes) {
  RecordFile* fp = new RecordFile;
  fp->m_strBytes = std::move(strBytes);
  return fp;
}

RecordFile* RecordFile::ForWriting(FILE* fpOut) {
  RecordFile* fp = new RecordFile;
  fp->m_fp = fpOut;
  return fp;
}

RecordFile::~RecordFile() {
  // Only a file being written has a stream. Close sets it to null, so the stream is not closed
  // twice; a file deleted without Close loses the news of a failed last write.
  if (m_fp) fclose(m_fp);
}

bool RecordFile::ReadBytes(void* pDest, size_t nBytes) {
  // m_nPos moves only after this test passes, so it never exceeds the size and BytesLeft cannot
  // wrap below zero.
  if (m_bFailed || nBytes > BytesLeft()) {
    m_bFailed = true;
    return false;
  }
  // An empty list may hand over a null pointer, which memcpy must not get even for zero bytes.
  if (nBytes) memcpy(pDest, m_strBytes.data() + m_nPos, nBytes);
  m_nPos += nBytes;
  return true;
}

bool RecordFile::ReadInt(int& nValue) {
  unsigned char b[4];
  if (!ReadBytes(b, 4)) return false;
  // The low byte comes first: 08 02 00 00 gives 8 + 2 * 256 = 520. The top byte is made unsigned
  // before its shift, since 0x80 or more shifted by 24 does not fit an int.
  nValue = static_cast<int>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24);
  return true;
}

bool RecordFile::ReadCount(int& nCount, size_t nMinBytes) {
  int n = 0;
  if (!ReadInt(n)) return false;
  // Dividing the bytes left avoids the overflow that multiplying the count could cause: with 10
  // bytes left and 4 per element, 2 passes and 3 fails. nMinBytes must not be 0. On failure nCount
  // keeps the caller's value.
  if (n < 0 || static_cast<size_t>(n) > BytesLeft() / nMinBytes) {
    m_bFailed = true;
    return false;
  }
  nCount = n;
  return true;
}

bool RecordFile::ReadString(std::string& str) {
  int nLength = 0;
  if (!ReadInt(nLength)) return false;
  // The stored length counts the terminator, so 1 means an empty string. WriteString puts no bytes
  // after it, so none may be consumed here.
  if (nLength == 1) {
    str.clear();
    return true;
  }
  if (nLength < 1 || static_cast<size_t>(nLength) > BytesLeft()) {
    m_bFailed = true;
    return false;
  }
  const char* p = m_strBytes.data() + m_nPos;
  // The text ends at the first zero byte, but the position moves by the full stored length, so the
  // next field is still found where it starts.
  str.assign(p, strnlen(p, nLength));
  m_nPos += nLength;
  return true;
}

void RecordFile::WriteBytes(const void* pSrc, size_t nBytes) {
  // A file opened for reading has no stream, so writing to it marks it failed.
  if (m_bFailed || !m_fp) {
    m_bFailed = true;
    return;
  }
  if (fwrite(pSrc, 1, nBytes, m_fp) != nBytes) m_bFailed = true;
}

void RecordFile::WriteInt(int nValue) {
  const unsigned u = static_cast<unsigned>(nValue);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  WriteBytes(b, 4);
}

void RecordFile::WriteString(const std::string& str) {
  // Text after an embedded zero byte is not stored, which agrees with where ReadString stops.
  // "abc" is written as length 4 and four bytes, an empty string as length 1 alone.
  const size_t nLength = strlen(str.c_str());
  WriteInt(static_cast<int>(nLength + 1));
  if (nLength == 0) return;
  WriteBytes(str.c_str(), nLength + 1);
}

bool RecordFile::Close(bool bToDevice) {
  // Without a stream the file was opened for reading or is already closed; the answer is then
  // whether anything has failed so far.
  if (!m_fp) return !m_bFailed;
  // A buffered write that failed may only show in the stream's error state.
  if (fflush(m_fp) != 0 || ferror(m_fp)) m_bFailed = true;
  // fflush has to come first: it hands the C library's buffer to the system, and _commit makes the
  // system write what it holds to the disk.
  if (bToDevice && !m_bFailed && _commit(_fileno(m_fp)) != 0) m_bFailed = true;
  // The stream is closed even after a failure, so the handle is released either way.
  if (fclose(m_fp) != 0) m_bFailed = true;
  m_fp = nullptr;
  return !m_bFailed;
}

namespace {

// A path that would not fit the platform's path buffer is refused rather than cut, so that no
// other file is opened in its place.
FILE* OpenRaw(const char* lpPath, const char* lpMode) {
  if (!lpPath || !*lpPath) lpPath = "err";
  // MAX_PATH includes the terminator, so a path of exactly that length is already too long.
  if (strlen(lpPath) >= MAX_PATH) return nullptr;
  FILE* fp = nullptr;
  if (fopen_s(&fp, lpPath, lpMode) != 0) return nullptr;
  return fp;
}

}  // namespace

RecordFile* OpenRead(const char* lpPath) {
  FILE* fp = OpenRaw(lpPath, "rb");
  if (!fp) return nullptr;
  // The whole file at once when its size is known, in pieces otherwise.
  std::string strBytes;
  if (fseek(fp, 0, SEEK_END) == 0) {
    const long nSize = ftell(fp);
    fseek(fp, 0, SEEK_SET);
    if (nSize > 0) {
      strBytes.resize(static_cast<size_t>(nSize));
      // fread may deliver less than the size promised; the second resize cuts the string to what
      // arrived.
      strBytes.resize(fread(strBytes.data(), 1, strBytes.size(), fp));
    }
  }
  // This loop also runs after the sized read and picks up whatever lies beyond the measured size.
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) strBytes.append(buf, n);
  // The error state must be taken before fclose ends the stream.
  const bool bError = ferror(fp) != 0;
  fclose(fp);
  if (bError) return nullptr;
  RecordFile* file = RecordFile::ForReading(std::move(strBytes));
  int nVersion = 0;
  // A file shorter than four bytes leaves nFileVersion as it was and is returned already failed,
  // so callers learn of it from Failed and not from a null pointer.
  if (file->ReadInt(nVersion)) nFileVersion = nVersion;
  return file;
}

RecordFile* OpenWrite(const char* lpPath) {
  FILE* fp = OpenRaw(lpPath, "wb");
  if (!fp) return nullptr;
  RecordFile* file = RecordFile::ForWriting(fp);
  // Records are laid out at nDataVersion, so that must equal this word for the file to read back.
  // A failed write here shows up in CloseFile.
  file->WriteInt(DATA_VERSION);
  return file;
}

bool CloseFile(RecordFile* fp, bool bToDevice) {
  if (!fp) return false;
  const bool bOk = fp->Close(bToDevice);
  delete fp;
  return bOk;
}

void ReadIntList(RecordFile* fp, Vector<int>& list) {
  int nCount = 0;
  list.clear();
  if (!fp->ReadCount(nCount, 4)) return;
  list.resize(nCount);
  // The bytes go straight into the ints, which relies on four-byte, low-byte-first ints in memory.
  // ReadCount has already proved that they are there.
  fp->ReadBytes(list.data(), 4 * static_cast<size_t>(nCount));
}

void WriteIntList(RecordFile* fp, const Vector<int>& list) {
  fp->WriteInt(static_cast<int>(list.size()));
  for (int n : list) fp->WriteInt(n);
}

// Lends a record scratch declaration lists for one operation and declares the members of a
// version into them. The lists belong to a per-thread stack, one level per operation in progress.
class SerialRecord::Declaring {
 public:
  Declaring(SerialRecord& rec, int nVersion) : m_rec(rec), m_pPrevious(rec.m_pDecl) {
    Stack& stack = TheStack();
    // Levels are held by pointer, so growing the vector does not move the lists that an outer
    // operation is using. They stay allocated afterwards for reuse.
    if (stack.nDepth == stack.levels.size()) stack.levels.push_back(std::make_unique<Declarations>());
    m_pDecl = stack.levels[stack.nDepth++].get();
    // The record must point at its lists before DeclareMembers runs, because AddMember writes
    // through this pointer.
    rec.m_pDecl = m_pDecl;
    rec.DeclareMembers(nVersion);
  }
  ~Declaring() {
    // Restoring the previous lists lets operations nest, provided they end in the reverse order of
    // their start, as scoped objects do.
    m_rec.m_pDecl = m_pPrevious;
    TheStack().nDepth--;
  }
  Declaring(const Declaring&) = delete;
  Declaring& operator=(const Declaring&) = delete;

  const Vector<MemberDesc>& Members() const { return m_pDecl->vMembers; }
  const Vector<std::string*>& Strings() const { return m_pDecl->vStrings; }

 private:
  struct Stack {
    std::vector<std::unique_ptr<Declarations>> levels;
    size_t nDepth = 0;
  };
  static Stack& TheStack() {
    thread_local Stack stack;
    return stack;
  }

  SerialRecord& m_rec;
  Declarations* m_pPrevious;
  Declarations* m_pDecl;
};

// A borrowed level still holds the last user's entries, so an override has to call ClearMembers
// before adding its own.
void SerialRecord::DeclareMembers(int) { ClearMembers(); }

void SerialRecord::ClearMembers() {
  m_pDecl->vMembers.clear();
  m_pDecl->vStrings.clear();
}

void SerialRecord::AddMember(int* pValue, int nCount) {
  m_pDecl->vMembers.push_back({pValue, static_cast<int>(sizeof(int)), nCount, nullptr});
}

void SerialRecord::AddMember(double* pValue, int nCount) {
  m_pDecl->vMembers.push_back({pValue, static_cast<int>(sizeof(double)), nCount, nullptr});
}

void SerialRecord::AddMemberPair(int* pFirst, int* pSecond) {
  // The pair counts as one member in the file's member count; a non-null pSecond is what marks it.
  m_pDecl->vMembers.push_back({pFirst, static_cast<int>(sizeof(int)), 2, pSecond});
}

void SerialRecord::AddStringMembers(std::string* pFirst, int nCount) {
  for (int i = 0; i < nCount; i++) m_pDecl->vStrings.push_back(pFirst + i);
}

namespace {

// The stored spans of one declaration: one run of bytes, or the two values of a pair (either
// grouping of a pair holds the same eight bytes).
template <class F>
void ForEachSpan(const MemberDesc& desc, F each) {
  if (desc.pSecond) {
    each(desc.pData, sizeof(int));
    each(desc.pSecond, sizeof(int));
  } else {
    each(desc.pData, static_cast<size_t>(desc.nSize) * desc.nCount);
  }
}

}  // namespace

// A file may hold fewer members or strings than are declared: the rest keep the values they had.
// More than declared fails the file, apart from split pairs.
void SerialRecord::Read(RecordFile* fp) {
  Declaring decl(*this, nFileVersion);
  const Vector<MemberDesc>& members = decl.Members();
  int nMembers = 0;
  if (fp->ReadInt(nMembers)) {
    const int nDeclared = static_cast<int>(members.size());
    const int nPairs = static_cast<int>(
        std::count_if(members.begin(), members.end(), [](const MemberDesc& d) { return d.pSecond != nullptr; }));
    // A file that declares its paired members one by one holds a member more for each pair.
    const bool bSplit = nPairs > 0 && nMembers == nDeclared + nPairs;
    if (nMembers < 0 || (nMembers > nDeclared && !bSplit)) {
      fp->Fail();
    } else {
      const int nRead = bSplit ? nDeclared : nMembers;
      for (int i = 0; i < nRead && !fp->Failed(); i++) {
        ForEachSpan(members[i], [fp](void* p, size_t n) { fp->ReadBytes(p, n); });
      }
    }
  }
  const Vector<std::string*>& strings = decl.Strings();
  int nStrings = 0;
  if (fp->ReadInt(nStrings)) {
    if (nStrings < 0 || nStrings > static_cast<int>(strings.size())) {
      fp->Fail();
    } else {
      for (int i = 0; i < nStrings && !fp->Failed(); i++) fp->ReadString(*strings[i]);
    }
  }
}

void SerialRecord::Write(RecordFile* fp) {
  Declaring decl(*this, nDataVersion);
  fp->WriteInt(static_cast<int>(decl.Members().size()));
  for (const MemberDesc& desc : decl.Members()) {
    ForEachSpan(desc, [fp](const void* p, size_t n) { fp->WriteBytes(p, n); });
  }
  fp->WriteInt(static_cast<int>(decl.Strings().size()));
  for (const std::string* str : decl.Strings()) fp->WriteString(*str);
}

void SerialRecord::Clear() {
  Declaring decl(*this, nDataVersion);
  // Only declared members are reached; lists that a derived class reads and writes itself are left
  // alone.
  for (const MemberDesc& desc : decl.Members()) ForEachSpan(desc, [](void* p, size_t n) { memset(p, 0, n); });
  for (std::string* str : decl.Strings()) str->clear();
}

void SerialRecord::Assign(const SerialRecord& other) {
  Declaring to(*this, nDataVersion);
  // Declaring needs a non-const record to lend its lists to, but the values of the source are only
  // read. Both records should declare alike, since sizes and pairs are taken by position.
  Declaring from(const_cast<SerialRecord&>(other), nDataVersion);
  for (size_t i = 0; i < to.Members().size() && i < from.Members().size(); i++) {
    const MemberDesc& src = from.Members()[i];
    const MemberDesc& dest = to.Members()[i];
    memcpy(dest.pData, src.pData, src.pSecond ? sizeof(int) : static_cast<size_t>(dest.nSize) * dest.nCount);
    if (dest.pSecond) memcpy(dest.pSecond, src.pSecond, sizeof(int));
  }
  for (size_t i = 0; i < to.Strings().size() && i < from.Strings().size(); i++) *to.Strings()[i] = *from.Strings()[i];
}

void SerialRecord::StripCR() {
  Declaring decl(*this, nDataVersion);
  for (std::string* str : decl.Strings()) str->erase(std::remove(str->begin(), str->end(), '\r'), str->end());
}

Declarations SerialRecord::Declared() {
  Declaring decl(*this, nDataVersion);
  // The pointers in the result aim into this record, so they are good only while it exists.
  return {decl.Members(), decl.Strings()};
}

size_t SerialRecord::MinFileBytes() {
  Declaring decl(*this, nFileVersion);
  // A PosGroup, with two ints and one string, comes to 8 for the counts, 4 for the string length
  // and 8 for the ints: 20 bytes.
  size_t nBytes = 2 * sizeof(int) + decl.Strings().size() * sizeof(int);
  for (const MemberDesc& desc : decl.Members()) ForEachSpan(desc, [&nBytes](const void*, size_t n) { nBytes += n; });
  return nBytes;
}

bool SerialRecord::LoadInto(const char* lpPath, bool bStrip) {
  if (!ReadRecordFile(lpPath, [this](RecordFile* fp) { Read(fp); })) return false;
  if (bStrip) StripCR();
  return true;
}

bool SerialRecord::LoadFile(const char* lpPath, bool bStrip) {
  // Read is virtual, so the clone also fills the lists of its derived class. A failed load throws
  // the clone away.
  std::unique_ptr<SerialRecord> copy = Clone();
  if (!copy->LoadInto(lpPath, bStrip)) return false;
  Adopt(*copy);
  return true;
}

bool SerialRecord::SaveFile(const char* lpPath) {
  return WriteRecordFile(lpPath, [this](RecordFile* fp) { Write(fp); });
}

bool SerialRecord::LoadNewestNumbered(const char* lpPath, const char* lpExt, bool bStrip, std::string* pChosen) {
  char szBase[MAX_PATH];
  ChangeExt(szBase, lpPath, lpExt, sizeof szBase);
  for (int n = 999; n >= 0; n--) {
    char szName[MAX_PATH + 8];
    // The three digits are split out one by one: 42 gives 0, 4 and 2, so the name ends in "_042".
    snprintf(szName, sizeof szName, "%s_%d%d%d", szBase, n / 100, n / 10 % 10, n % 10);
    // Skipping absent names here saves cloning the record for each of them. A file that exists but
    // does not load lets the search go on to the next lower number.
    if (GetFileAttributesA(szName) == INVALID_FILE_ATTRIBUTES) continue;
    if (LoadFile(szName, bStrip)) {
      if (pChosen) *pChosen = szName;
      return true;
    }
  }
  return false;
}
