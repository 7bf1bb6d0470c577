// Builds the bytes of record files by hand, as the editor writes them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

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
  const std::string& str() const { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};
