// The list type of every collection: the standard dynamic array with a guarded element access,
// and the two text helpers of the records and the battle.
#pragma once
#include <string>
#include <vector>

// Logs a bad index to both logs and asks the main window to close.
void ReportBadVectorIndex(int nIndex, int nSize);

template <class T>
class Vector : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  // A bad index never reaches outside the list: it is reported, the program is asked to close,
  // and the caller carries on with element 0, or with a detached element when the list is empty.
  T& At(int nIndex) {
    if (static_cast<unsigned>(nIndex) < this->size()) return (*this)[nIndex];
    return BadIndex(nIndex);
  }
  const T& At(int nIndex) const { return const_cast<Vector*>(this)->At(nIndex); }

 private:
  T& BadIndex(int nIndex) {
    ReportBadVectorIndex(nIndex, static_cast<int>(this->size()));
    if (!this->empty()) return (*this)[0];
    thread_local T detached;
    detached = T();
    return detached;
  }
};

// printf into a 5,120-byte buffer, then replaces the destination's text.
void FormatString(std::string& strDest, const char* lpFormat, ...) __attribute__((format(printf, 2, 3)));
// printf into a 256-byte buffer, appended as the list's new last line.
void AddMessage(Vector<std::string>& list, const char* lpFormat, ...) __attribute__((format(printf, 2, 3)));
