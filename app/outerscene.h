// What the title, camp and world-map scenes share: their pictures loaded and released by
// surface number, their music started, and the fade steps that open and close them.
#pragma once

// Loads the game surfaces; on failure the graphics layer has shown its message and the
// program is asked to close. False then.
bool LoadSceneSurfaces(const int* lpNumbers, int nCount);
void ReleaseSceneSurfaces(const int* lpNumbers, int nCount);

// Music number n gets the file at volume 100, and the main thread is asked to play it.
void StartSceneMusic(int nNumber, const char* lpFile);

// One step of the scene's fade from or toward black; true when it is complete.
bool SceneFadeInStep();
bool SceneFadeOutStep();

// The end of a completed fade-out: the back buffer cleared and the next scene made current.
void FinishSceneLeave(int nLeavingScene);

// Pad 0's directions after key repeat and its newly pressed buttons.
bool PadConfirm();
bool PadCancel();
bool PadThird();
const unsigned short* PadDir();

// The menu sprites of the accessory sheet, drawn onto the back buffer with the colour key; a
// position of CURSOR_HIDDEN (a row scrolled out of view) draws nothing.
void DrawPointer(int x, int y);        // 16 x 16
void DrawHeldRow(int x, int y);        // 16 x 16, the row a choice was made on
void DrawLargePointer(int x, int y);   // 32 x 32
void DrawGridCursor(int x, int y);     // 32 x 32
void DrawHeldCell(int x, int y);       // 32 x 32, the cell a choice was made on
