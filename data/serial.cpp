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
  if (m_fp) fclose(m_fp);
}

bool RecordFile::ReadBytes(void* pDest, size_t nBytes) {
  if (m_bFailed || nBytes > BytesLeft()) {
    m_bFailed = true;
    return false;
  }
  if (nBytes) memcpy(pDest, m_strBytes.data() + m_nPos, nBytes);
  m_nPos += nBytes;
  return true;
}

bool RecordFile::ReadInt(int& nValue) {
  unsigned char b[4];
  if (!ReadBytes(b, 4)) return false;
  nValue = static_cast<int>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24);
  return true;
}

bool RecordFile::ReadCount(int& nCount, size_t nMinBytes) {
  int n = 0;
  if (!ReadInt(n)) return false;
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
  if (nLength == 1) {
    str.clear();
    return true;
  }
  if (nLength < 1 || static_cast<size_t>(nLength) > BytesLeft()) {
    m_bFailed = true;
    return false;
  }
  const char* p = m_strBytes.data() + m_nPos;
  str.assign(p, strnlen(p, nLength));
  m_nPos += nLength;
  return true;
}

void RecordFile::WriteBytes(const void* pSrc, size_t nBytes) {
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
  const size_t nLength = strlen(str.c_str());
  WriteInt(static_cast<int>(nLength + 1));
  if (nLength == 0) return;
  WriteBytes(str.c_str(), nLength + 1);
}

bool RecordFile::Close() {
  if (!m_fp) return !m_bFailed;
  if (fclose(m_fp) != 0) m_bFailed = true;
  m_fp = nullptr;
  return !m_bFailed;
}

namespace {

// A path that would not fit the platform's path buffer is refused rather than cut, so that no
// other file is opened in its place.
FILE* OpenRaw(const char* lpPath, const char* lpMode) {
  if (!lpPath || !*lpPath) lpPath = "err";
  if (strlen(lpPath) >= MAX_PATH) return nullptr;
  FILE* fp = nullptr;
  if (fopen_s(&fp, lpPath, lpMode) != 0) return nullptr;
  return fp;
}

}  // namespace

RecordFile* OpenRead(const char* lpPath) {
  FILE* fp = OpenRaw(lpPath, "rb");
  if (!fp) return nullptr;
  std::string strBytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) strBytes.append(buf, n);
  const bool bError = ferror(fp) != 0;
  fclose(fp);
  if (bError) return nullptr;
  RecordFile* file = RecordFile::ForReading(std::move(strBytes));
  int nVersion = 0;
  if (file->ReadInt(nVersion)) nFileVersion = nVersion;
  return file;
}

RecordFile* OpenWrite(const char* lpPath) {
  FILE* fp = OpenRaw(lpPath, "wb");
  if (!fp) return nullptr;
  RecordFile* file = RecordFile::ForWriting(fp);
  file->WriteInt(DATA_VERSION);
  return file;
}

bool CloseFile(RecordFile* fp) {
  if (!fp) return false;
  const bool bOk = fp->Close();
  delete fp;
  return bOk;
}

void ReadIntList(RecordFile* fp, Vector<int>& list) {
  int nCount = 0;
  list.clear();
  if (!fp->ReadCount(nCount, 4)) return;
  list.resize(nCount);
  fp->ReadBytes(list.data(), 4 * static_cast<size_t>(nCount));
}

void WriteIntList(RecordFile* fp, const Vector<int>& list) {
  fp->WriteInt(static_cast<int>(list.size()));
  for (int n : list) fp->WriteInt(n);
}

void SerialRecord::DeclareMembers(int) { ClearMembers(); }

void SerialRecord::ClearMembers() {
  m_vMembers.clear();
  m_vStrings.clear();
}

void SerialRecord::AddMember(int* pValue, int nCount) {
  m_vMembers.push_back({pValue, static_cast<int>(sizeof(int)), nCount, nullptr});
}

void SerialRecord::AddMember(double* pValue, int nCount) {
  m_vMembers.push_back({pValue, static_cast<int>(sizeof(double)), nCount, nullptr});
}

void SerialRecord::AddMemberPair(int* pFirst, int* pSecond) {
  m_vMembers.push_back({pFirst, static_cast<int>(sizeof(int)), 2, pSecond});
}

void SerialRecord::AddStringMembers(std::string* pFirst, int nCount) {
  for (int i = 0; i < nCount; i++) m_vStrings.push_back(pFirst + i);
}

namespace {

// Either grouping of a pair holds the same eight bytes.
void ReadMember(RecordFile* fp, const MemberDesc& desc) {
  if (desc.pSecond) {
    fp->ReadBytes(desc.pData, 4);
    fp->ReadBytes(desc.pSecond, 4);
    return;
  }
  fp->ReadBytes(desc.pData, static_cast<size_t>(desc.nSize) * desc.nCount);
}

}  // namespace

void SerialRecord::Read(RecordFile* fp) {
  DeclareMembers(nFileVersion);
  int nMembers = 0;
  if (fp->ReadInt(nMembers)) {
    const int nDeclared = static_cast<int>(m_vMembers.size());
    const int nPairs = static_cast<int>(std::count_if(m_vMembers.begin(), m_vMembers.end(),
                                                       [](const MemberDesc& d) { return d.pSecond != nullptr; }));
    // A file that declares its paired members one by one holds a member more for each pair.
    const bool bSplit = nPairs > 0 && nMembers == nDeclared + nPairs;
    if (nMembers < 0 || (nMembers > nDeclared && !bSplit)) {
      fp->Fail();
    } else {
      const int nRead = bSplit ? nDeclared : nMembers;
      for (int i = 0; i < nRead && !fp->Failed(); i++) ReadMember(fp, m_vMembers[i]);
    }
  }
  int nStrings = 0;
  if (fp->ReadInt(nStrings)) {
    if (nStrings < 0 || nStrings > static_cast<int>(m_vStrings.size())) {
      fp->Fail();
    } else {
      for (int i = 0; i < nStrings && !fp->Failed(); i++) fp->ReadString(*m_vStrings[i]);
    }
  }
  if (nFileVersion != DATA_VERSION) DeclareMembers(nDataVersion);
}

void SerialRecord::Write(RecordFile* fp) {
  DeclareMembers(nDataVersion);
  fp->WriteInt(static_cast<int>(m_vMembers.size()));
  for (const MemberDesc& desc : m_vMembers) {
    if (desc.pSecond) {
      fp->WriteBytes(desc.pData, 4);
      fp->WriteBytes(desc.pSecond, 4);
    } else {
      fp->WriteBytes(desc.pData, static_cast<size_t>(desc.nSize) * desc.nCount);
    }
  }
  fp->WriteInt(static_cast<int>(m_vStrings.size()));
  for (const std::string* str : m_vStrings) fp->WriteString(*str);
}

void SerialRecord::Clear() {
  DeclareMembers(nDataVersion);
  for (const MemberDesc& desc : m_vMembers) {
    if (desc.pSecond) {
      memset(desc.pData, 0, 4);
      memset(desc.pSecond, 0, 4);
    } else {
      memset(desc.pData, 0, static_cast<size_t>(desc.nSize) * desc.nCount);
    }
  }
  for (std::string* str : m_vStrings) str->clear();
}

void SerialRecord::Assign(const SerialRecord& other) {
  SerialRecord& src = const_cast<SerialRecord&>(other);
  DeclareMembers(nDataVersion);
  src.DeclareMembers(nDataVersion);
  for (size_t i = 0; i < m_vMembers.size() && i < src.m_vMembers.size(); i++) {
    const MemberDesc& to = m_vMembers[i];
    const MemberDesc& from = src.m_vMembers[i];
    if (to.pSecond) {
      memcpy(to.pData, from.pData, 4);
      memcpy(to.pSecond, from.pSecond, 4);
    } else {
      memcpy(to.pData, from.pData, static_cast<size_t>(to.nSize) * to.nCount);
    }
  }
  for (size_t i = 0; i < m_vStrings.size() && i < src.m_vStrings.size(); i++) *m_vStrings[i] = *src.m_vStrings[i];
}

void SerialRecord::StripCR() {
  DeclareMembers(nDataVersion);
  for (std::string* str : m_vStrings) str->erase(std::remove(str->begin(), str->end(), '\r'), str->end());
}

bool SerialRecord::LoadInto(const char* lpPath, bool bStrip) {
  RecordFile* fp = OpenRead(lpPath);
  if (!fp) return false;
  Read(fp);
  const bool bComplete = !fp->Failed();
  CloseFile(fp);
  if (bComplete && bStrip) StripCR();
  return bComplete;
}

bool SerialRecord::LoadFile(const char* lpPath, bool bStrip) {
  std::unique_ptr<SerialRecord> copy = Clone();
  if (!copy->LoadInto(lpPath, bStrip)) return false;
  Adopt(*copy);
  return true;
}

bool SerialRecord::SaveFile(const char* lpPath) {
  RecordFile* fp = OpenWrite(lpPath);
  if (!fp) return false;
  Write(fp);
  return CloseFile(fp);
}

bool SerialRecord::LoadNewestNumbered(const char* lpPath, const char* lpExt, bool bStrip, std::string* pChosen) {
  char szBase[MAX_PATH];
  ChangeExt(szBase, lpPath, lpExt, sizeof szBase);
  for (int n = 999; n >= 0; n--) {
    char szName[MAX_PATH + 8];
    snprintf(szName, sizeof szName, "%s_%d%d%d", szBase, n / 100, n / 10 % 10, n % 10);
    if (GetFileAttributesA(szName) == INVALID_FILE_ATTRIBUTES) continue;
    if (LoadFile(szName, bStrip)) {
      if (pChosen) *pChosen = szName;
      return true;
    }
  }
  return false;
}

const Vector<MemberDesc>& SerialRecord::DeclaredMembers() {
  DeclareMembers(nDataVersion);
  return m_vMembers;
}

const Vector<std::string*>& SerialRecord::DeclaredStrings() {
  DeclareMembers(nDataVersion);
  return m_vStrings;
}
