// Writes the report log of the player's start, with the machine report, into the working folder
// and prints it.
#include <windows.h>

#include <cstdio>

#include "platform/log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!ReportLogOpen("Report_Game.txt")) {
    std::fputs("Report_Game.txt cannot be created in this folder\n", stderr);
    return 1;
  }
  ReportLog("App : ver %s", "520");
  if (!WriteSystemReport()) return 1;
  FILE* fp = nullptr;
  if (fopen_s(&fp, "Report_Game.txt", "rt") != 0) return 1;
  char line[1024];
  while (std::fgets(line, sizeof line, fp)) std::fputs(line, stdout);
  std::fclose(fp);
  return 0;
}
