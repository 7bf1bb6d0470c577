/*
 * Formats text through fixed stack buffers and turns a bad list index into two log entries and a
 * request to close.
 */
#include "platform/vector.h"

#include <windows.h>

#include <cstdarg>

#include "platform/log.h"
#include "platform/textutil.h"
#include "platform/window.h"

void ReportBadVectorIndex(int nIndex, int nSize) {
  std::string text;
  FormatString(text, "err Vector外参照 [%d] ( %d , %d )", nIndex, nSize, 16);
  TraceLog(text.c_str());
  ReportLog("%s", text.c_str());
  // Posting only queues the close, so this returns and the caller runs on with its substitute
  // element until the message is handled.
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

void FormatString(std::string& strDest, const char* lpFormat, ...) {
  char buffer[5120];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(buffer, sizeof buffer, lpFormat, args);
  va_end(args);
  strDest = buffer;
}

void AddMessage(Vector<std::string>& list, const char* lpFormat, ...) {
  char buffer[256];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(buffer, sizeof buffer, lpFormat, args);
  va_end(args);
  list.push_back(buffer);
}
