// Threads, waits, message queues and boxes of the stand-in, with real threads.
#include <windows.h>

#include <atomic>
#include <thread>

#include "control.h"
#include "core/clock.h"
#include "support/tempdir.h"

namespace {

// Exercises window and thread messages, waits, thread termination, message boxes and the clock,
// mostly between two real threads. TestProc records its calls and the thread it ran on in these
// two globals, which lets a test prove that a send from elsewhere ran on the window's owner.
// Scripted answers and the manual clock belong to the whole process, so the tests that set them
// put them back at the end.
std::atomic<int> procCalls{0};
std::atomic<DWORD> procThread{0};

// Returning the sum proves that both parameters and the result made the trip: 40 and 2 come back
// as 42. The 7 posted on WM_DESTROY later shows up as the quit code.
LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1) {
    ++procCalls;
    procThread = GetCurrentThreadId();
    return static_cast<LRESULT>(wParam + lParam);
  }
  if (msg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterTestClass() {
  // The static runs the registration once per process, since a second one under the same name
  // would fail. A failed ASSERT here leaves only this helper, not the calling test.
  static bool done = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "TestWindow";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

TEST(Messages, SendFromAnotherThreadRunsOnTheOwnerWhenItTakesMessages) {
  RegisterTestClass();
  // The class was registered as "TestWindow"; class names match without regard to case.
  HWND hwnd = CreateWindowExA(0, "testwindow", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  DWORD owner = GetCurrentThreadId();
  procCalls = 0;

  std::atomic<LRESULT> result{0};
  std::thread sender([&] { result = SendMessageA(hwnd, WM_USER + 1, 40, 2); });
  // The owner takes messages until the send has been handled; the sender waits meanwhile.
  MSG msg;
  for (int i = 0; i < 2000 && procCalls == 0; ++i) {
    // A message sent by another thread runs inside this call and is not returned in msg, so there
    // is nothing to dispatch.
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    Sleep(1);
  }
  // procCalls rises before the sender has stored its return value, so result may be read only
  // after the join.
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(procThread, owner);

  // Same thread: a direct call.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 1, 1), 2);

  // Closing destroys the window; WM_DESTROY's quit message ends the loop with its code.
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  int quitCode = -1;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  // GetMessageA returns 0 for WM_QUIT and leaves the exit code in wParam.
  quitCode = static_cast<int>(msg.wParam);
  EXPECT_EQ(quitCode, 7);
  EXPECT_FALSE(IsWindow(hwnd));
  // The same send gave 2 while the window lived; a destroyed window gives 0.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 1, 1), 0);
}

TEST(Messages, SendGivesUpWhenTheOwnerThreadEnds) {
  RegisterTestClass();
  HWND hwnd = nullptr;
  std::atomic<bool> release{false};
  std::thread owner([&] {
    hwnd = CreateWindowExA(0, "TestWindow", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // never takes messages
  });
  while (!hwnd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The delay lets the send below start waiting first. The owner then ends without ever taking a
  // message, and the send must return 0 instead of waiting on.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 1, 1), 0);
  owner.join();
  releaser.join();
}

TEST(Messages, ThreadMessagesReachAThreadFromItsStart) {
  std::atomic<int> received{0};
  DWORD threadId = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* total = static_cast<std::atomic<int>*>(p);
        Sleep(20);  // posts made before the thread first looks at its queue are kept
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0))
          if (msg.message == WM_USER) *total += static_cast<int>(msg.wParam);
        return static_cast<DWORD>(msg.wParam);
      },
      &received, 0, &threadId);
  ASSERT_NE(thread, nullptr);
  // The thread adds 2 and 3 to reach 5; WM_QUIT then ends its loop and the 11 becomes its exit
  // code.
  EXPECT_TRUE(PostThreadMessageA(threadId, WM_USER, 2, 0));
  EXPECT_TRUE(PostThreadMessageA(threadId, WM_USER, 3, 0));
  EXPECT_TRUE(PostThreadMessageA(threadId, WM_QUIT, 11, 0));
  EXPECT_EQ(WaitForSingleObject(thread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 11u);
  EXPECT_EQ(received, 5);
  CloseHandle(thread);
  EXPECT_FALSE(PostThreadMessageA(threadId, WM_USER, 1, 0));  // the thread is gone
}

TEST(Threads, TerminateUnwindsAtTheNextBlockingCall) {
  struct Guard {
    std::atomic<bool>* flag;
    ~Guard() { *flag = true; }
  };
  static std::atomic<bool> unwound{false};
  static std::atomic<bool> started{false};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        Guard guard{&unwound};
        started = true;
        // The loop has no exit of its own, so only termination can end it. The wait of 2000 ms
        // below outlasts one full sleep.
        for (;;) Sleep(1000);
      },
      nullptr, 0, nullptr);
  while (!started) Sleep(1);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(TerminateThread(thread, 99));
  EXPECT_EQ(WaitForSingleObject(thread, 2000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 99u);
  CloseHandle(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_FAILED));
}

TEST(Threads, EventsAndCriticalSections) {
  // FALSE, TRUE make an auto-reset event that starts signalled: the first wait uses up the signal
  // and the second times out.
  HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread setter([&] {
    Sleep(20);
    SetEvent(manual);
  });
  EXPECT_EQ(WaitForSingleObject(manual, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  // A manual-reset event stays signalled after a successful wait, so this one succeeds at once.
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  setter.join();
  CloseHandle(autoReset);
  CloseHandle(manual);

  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  int counter = 0;
  std::thread a([&] {
    for (int i = 0; i < 10000; ++i) {
      EnterCriticalSection(&cs);
      ++counter;
      LeaveCriticalSection(&cs);
    }
  });
  for (int i = 0; i < 10000; ++i) {
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // re-entrant on the same thread
    ++counter;
    // The section is freed only after as many leaves as enters; with one missing, the other thread
    // would stay blocked.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
  }
  a.join();
  DeleteCriticalSection(&cs);
  // counter is a plain int, so updates lost through overlapping access would leave it below 20000.
  EXPECT_EQ(counter, 20000);
}

TEST(MessageBox, AnsweredByTheTestControlFromAnyThread) {
  wincontrol::reset();
  wincontrol::script_message_box_answers({IDNO, IDYES});
  int first = 0, second = 0;
  // The text is passed as Shift-JIS bytes and recorded as UTF-8. Joining before the second box
  // fixes the order in which the answers are used: IDNO, then IDYES.
  std::thread t([&] { first = MessageBoxA(nullptr, "\x83\x47\x83\x89\x81\x5B", "cap", MB_YESNO); });
  t.join();
  second = MessageBoxA(nullptr, "again", "cap", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(first, IDNO);
  EXPECT_EQ(second, IDYES);
  auto boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text_utf8, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");  // エラー
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
  wincontrol::reset();
}

TEST(Clock, ManualClockDrivesTimeAndSleep) {
  wincontrol::set_clock(0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  // The clock wraps at 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10. Setting it with one call and reading
  // it with the other shows that they share one clock.
  Sleep(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  wincontrol::use_real_clock();
  DWORD a = timeGetTime();
  Sleep(20);
  // Unsigned subtraction stays right even if the clock wraps in between; 19 allows for a
  // millisecond of rounding.
  EXPECT_GE(timeGetTime() - a, 19u);
}

TEST(System, VersionMemoryAndDisk) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(info.szCSDVersion).rfind("Linux", 0), 0u);
  MEMORYSTATUS memory{};
  GlobalMemoryStatus(&memory);
  EXPECT_GT(memory.dwTotalPhys, 0u);
  EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
  ULARGE_INTEGER available{};
  EXPECT_TRUE(GetDiskFreeSpaceExA(nullptr, &available, nullptr, nullptr));
  EXPECT_GT(available.QuadPart, 0u);
}

}  // namespace

// A program's message loop sleeps while its game thread makes the frames: the manual clock moves
// with the frames alone, so that two runs present the same frames.
TEST(Clock, AWindowThreadThatLeavesTheFramesToAnotherOnlyYields) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ClockLoop";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  // Owning a window is what sets this thread apart from the worker below, whose sleep does move
  // the clock.
  HWND window = CreateWindowExA(0, "ClockLoop", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  wincontrol::set_clock(1000);
  Sleep(5);  // not even before the first frame does the window's thread move the clock
  EXPECT_EQ(timeGetTime(), 1000u);
  std::thread game([] {
    wincore::clock_mark_presenting_thread();  // as the host does at each presented frame
    Sleep(16);
  });
  game.join();
  EXPECT_EQ(timeGetTime(), 1016u);
  for (int i = 0; i < 100; ++i) Sleep(1);  // the message loop
  EXPECT_EQ(timeGetTime(), 1016u);
  std::thread worker([] { Sleep(3); });  // a thread without a window still moves it
  worker.join();
  // 1000 + 16 + 3: the 5 ms and 100 ms slept on the window's thread added nothing.
  EXPECT_EQ(timeGetTime(), 1019u);
  DestroyWindow(window);
  wincontrol::use_real_clock();
}
