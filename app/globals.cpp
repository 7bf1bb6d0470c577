#include "app/globals.h"

#include "platform/window.h"

// The window object reads nothing of another global while it is made, so its place before the
// threads, the cursor, the surfaces and the records of the other rooms needs no ordering here.
GameWindow MainWindow;

HINSTANCE hInstance;
int32_t bTestPlay;
uint8_t bInitialized;
int32_t bWindowed;
std::atomic<bool> bShuttingDown{false};
