// Builds the bytes of record files by hand, as the editor writes them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/serial.h"

class RecBytes {
 public:
  RecBytes& Int(int32_t n) {
    char b[4];
    memcpy(b, &n, 4);
    m_bytes.append(b, 4);
    return *this;
  }
  RecBytes& Ints(int32_t n, int count) {
    for (int i = 0; i < count; i++) Int(n);
    return *this;
  }
  RecBytes& Real(double d) {
    char b[8];
    memcpy(b, &d, 8);
    m_bytes.append(b, 8);
    return *this;
  }
  // A stored string: length + 1, then the text and its NUL (nothing for the empty string).
  RecBytes& Str(const std::string& s) {
    Int(static_cast<int32_t>(s.size() + 1));
    if (!s.empty()) m_bytes.append(s).push_back('\0');
    return *this;
  }
  RecBytes& Raw(const std::string& s) {
    m_bytes += s;
    return *this;
  }
  RecBytes& Add(const RecBytes& other) { return Raw(other.m_bytes); }
  // A counted list: the count, then each record.
  RecBytes& List(const std::vector<RecBytes>& records) {
    Int(static_cast<int32_t>(records.size()));
    for (const RecBytes& r : records) Add(r);
    return *this;
  }
  const std::string& str() const { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};

// Reads one record from bytes as a file of the version holds it (the version word is not among
// the bytes); false when the bytes do not hold the whole record.
template <class T>
bool ReadFromBytes(T& rec, int nVersion, const RecBytes& bytes) {
  nFileVersion = nVersion;
  RecordFile* fp = RecordFile::ForReading(std::string(bytes.str()));
  rec.Read(fp);
  const bool bComplete = !fp->Failed();
  CloseFile(fp);
  return bComplete;
}

// The bytes that a record writes (without the version word).
template <class T>
std::string WriteToBytes(T& rec) {
  FILE* tmp = tmpfile();
  RecordFile* fp = RecordFile::ForWriting(tmp);
  rec.Write(fp);
  fflush(tmp);
  std::string bytes;
  rewind(tmp);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, tmp)) > 0) bytes.append(buf, n);
  CloseFile(fp);
  return bytes;
}
