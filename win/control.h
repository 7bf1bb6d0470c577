// The stand-in's test control: the one door through which tests (never the system's own code)
// steer the platform: scripted message-box answers, a settable clock and injected faults.
// Every setting can also come from the environment (KORV_* variables, read once at start-up),
// so that an end-to-end test can steer the real program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wincontrol {

// Message boxes. While an answer is scripted, MessageBoxA returns it without showing anything
// and records the box; answers are used in order, the last one repeating.
// KORV_MSGBOX_ANSWERS=6,7,1 scripts the same from the environment.
struct MessageBoxRecord {
  std::string text_utf8;
  std::string caption_utf8;
  unsigned type;
  int answer;
};
void script_message_box_answers(std::vector<int> answers);
void clear_message_box_script();
std::vector<MessageBoxRecord> message_boxes();  // the boxes recorded so far
void clear_message_box_records();

// The clock behind timeGetTime and GetTickCount. Once set, it moves only when the test moves it
// (Sleep then advances it instead of sleeping, except on a thread that owns a window while other
// threads present the frames: there it only yields). KORV_CLOCK_START=ms sets it from the environment.
void set_clock(uint32_t milliseconds);
void advance_clock(uint32_t milliseconds);
void use_real_clock();
bool clock_is_manual();

// Named faults: the call with that name fails its next `count` times (count < 0: always).
// KORV_FAULTS=name:count,name:count from the environment.
void inject_fault(const std::string& name, int count = 1);
void clear_faults();
// For the stand-in itself: true (and one use taken) when the named fault is armed.
bool take_fault(const std::string& name);

// The show command that the process entry hands to WinMain (default SW_SHOWDEFAULT);
// KORV_SHOW_COMMAND from the environment.
int show_command();

// ---- Input and the desktop ----
// Keys and joysticks by frame. A frame is one presented frame, counted by the host, and a test
// can also step frames itself; input scripted for a frame that has come already acts at once.
// From the environment: KORV_KEYS=frame:vk:d,frame:vk:u,... (vk decimal, 0x hex, or a letter
// or digit) and KORV_PADS=frame:joystick:x:y:buttons,... or frame:joystick:off.
struct JoystickState {
  bool attached = true;
  uint32_t x = 32767, y = 32767;  // 0..65535, 32767 at rest
  uint32_t buttons = 0;           // bit i: button i + 1
};
void script_key(uint64_t frame, int vk, bool down);
// A scripted key also reaches the shown window as WM_KEYDOWN or WM_KEYUP. The close box of the
// shown window is clicked at a frame by script_close_box, or by KORV_KEYS item frame:close.
void script_close_box(uint64_t frame);
void script_joystick(uint64_t frame, unsigned joystick, const JoystickState& state);
void step_frames(unsigned count = 1);
uint64_t presented_frames();
// Drops what is still scripted, releases scripted keys and detaches scripted joysticks.
void clear_input_script();

// The desktop's size (GetSystemMetrics, GetDesktopWindow); the host's display, or headless
// 1920 x 1080. KORV_DESKTOP=WxH from the environment.
void set_desktop_size(int width, int height);

// Resets every setting above to its start-up state (environment not re-read).
void reset();

// Graphics and the window host.
// Faults (inject_fault names): "Direct3DCreate9"; "CreateDevice" (refused with either vertex
// processing) and "CreateDevice.HardwareVertexProcessing" (refused only with hardware vertex
// processing); "Present.DeviceLost" (that Present reports a lost device; TestCooperativeLevel
// then answers lost once, and once more for each armed "TestCooperativeLevel.Lost", then
// not-reset until Reset); "Reset"; "CreateTexture.OutOfVideoMemory" (default and managed pools);
// "CreateTexture"; "LockRect"; "BeginScene"; "CreateVertexBuffer"; "CreateOffscreenPlainSurface";
// "ChangeDisplaySettings" (the display refuses the mode, tests included); "SetDisplayMode" and
// "SetDisplayMode.RefreshRate" (only modes asked with a refresh rate are refused);
// "DirectDrawCreateEx"; "SetCooperativeLevel"; "CreateSurface"; "CreateSurface.VideoMemory"
// (video memory is full: surfaces that may go to system memory do); "GetAttachedSurface";
// "CreatePalette"; "SetPalette"; "CreateClipper"; "SetHWnd"; "SetClipper"; "Lock";
// "DirectDraw.SurfaceLost" (the next IsLost, Blt, BltFast, Flip or Lock finds every
// video-memory surface of the DirectDraw object lost, its pixels gone); "Restore.WrongMode" (that
// Restore answers that the surface was made in another display mode; it stays lost).
// KORV_HEADLESS=1, KORV_DESKTOP_BPP=16 from the environment; KORV_SAVE_FRAMES=120:a.png,300:b.bmp
// writes presented frames 120 and 300 (counted from 1) to those files; KORV_FRAME_TIMES=path
// writes, at exit, one line per presented frame: its number and when it was presented (the
// monotonic clock, CLOCK_MONOTONIC, in microseconds).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // X8R8G8B8, top row first
};
int presented_frame_count();
Frame last_presented_frame();
// Writes the last presented frame as a PNG file or, for a name ending in .bmp, a BMP file.
bool save_last_frame(const std::string& path);
// Headless: no window on the display; frames are kept in memory and focus counts as gained
// when the window is shown. Chosen at start-up when there is no display.
void set_headless(bool headless);
bool headless();
void set_desktop_bpp(int bpp);  // 16 or 32 (default 32); 8 and 24 to test refusals
void set_texture_caps(bool pow2, bool square_only, int max_width, int max_height);  // default none, 4096
void set_display_refresh_rate(int hertz);  // default 60
// Calls counted since the last reset: "BeginScene", "SetRenderTarget", "Present", "Flip".
int graphics_call_count(const std::string& name);
// Back to the start-up settings of this block, counters and frames cleared.
void reset_graphics();

// ---- Sound (not touched by reset) ----
// The mixed output (16-bit stereo, 44,100 Hz) can be captured to a WAV file; the file is
// finished by end_sound_capture, by the next capture_sound and at exit (KORV_SOUND_CAPTURE=path).
// Without a sound device (KORV_SOUND_DEVICE=none) DirectSound finds none and MIDI streams do
// not open. In manual mode the device plays silence and the mixer moves only when a test calls
// mix_sound, so that what it mixes is exact. Faults by name: "DirectSoundCreate",
// "CreateSoundBuffer", "DuplicateSoundBuffer", "midiStreamOpen", "CreateVox".
bool capture_sound(const std::string& path);
void end_sound_capture();
void set_sound_device_missing(bool missing);
void set_sound_manual(bool manual);
std::vector<int16_t> mix_sound(int frames);  // interleaved left, right

// ---- Run-time libraries (not touched by reset) ----
// The built-in Vox.dll is present unless made missing; GuruGuruSMF4.dll loads only when a file
// of that name lies beside the program. KORV_MISSING_MODULES=Vox.dll,GuruGuruSMF4.dll from the
// environment. The program's path (a Linux path; by default the working folder at first use and
// the program's name) is what GetModuleFileNameW reports.
void set_module_missing(const std::string& file_name, bool missing);
void set_program_path(const std::string& linux_path);

// ---- The system's description of itself ----
// The Windows version GetVersionExA reports (default NT 6.1) and the driver interface text of
// the display device that the DirectX diagnostics report (default "9"); reset() restores both.
void set_windows_version(unsigned major, unsigned minor, unsigned platform_id = 2);
void set_display_ddi_version_text(const std::string& text);
std::string display_ddi_version_text();
// DirectX diagnostics providers created so far (never reset).
int dxdiag_providers_created();

}  // namespace wincontrol

// ---- The program's start: dialogs, other copies, the editor ----
namespace wincontrol {

// Dialogs (DialogBoxParamA). While answers are scripted, a dialog is answered without being
// shown: each answer is the controls clicked in order (a radio button is selected, a check box
// toggled, a push button or IDCANCEL (Esc) sent as WM_COMMAND); answers are used in order, the
// last one repeating. KORV_DIALOG_ANSWERS=108,109,1000;1001 scripts the same from the
// environment, and KORV_DIALOG_LOG=path appends one line per dialog shown to that file.
struct DialogControlRecord {
  int id;
  std::string kind;  // "static", "picture", "group", "radio", "check", "push", "default"
  std::string text_utf8;
  bool checked;
};
struct DialogRecord {
  int resource;
  std::string caption_utf8;
  std::vector<DialogControlRecord> controls;  // as the dialog showed them, before the answer
  std::vector<int> clicks;
  intptr_t result;
};
void script_dialog_answers(std::vector<std::vector<int>> answers);
std::vector<DialogRecord> dialogs();  // recorded so far
void clear_dialogs();

// Another copy holding a named mutex: inject_fault("CreateMutex.AlreadyExists") makes the next
// CreateMutexA report ERROR_ALREADY_EXISTS. The named mutexes and the registry of top-level
// windows that FindWindowA searches across processes live in one folder per user, or in
// KORV_RUNTIME_DIR (each test its own, so that runs side by side do not meet).
void set_runtime_dir(const std::string& path);  // empty: back to the environment's

// The editor of a test play: a window of class "Korvanth_Editor" titled "Korvanth" that records
// the WM_COPYDATA notices sent to it, by this process or by another (the program run as a child). KORV_EDITOR_LOG=path makes it from the environment, one line
// per notice appended to the file: "<dwData> <first int32 of the data> <wParam != 0>".
struct EditorNotice {
  uintptr_t data_kind;       // COPYDATASTRUCT::dwData
  std::vector<uint8_t> data;  // the copied bytes
  uintptr_t window;           // wParam: the sender's window
};
void open_editor_window();
void close_editor_window();
std::vector<EditorNotice> editor_notices();

}  // namespace wincontrol
