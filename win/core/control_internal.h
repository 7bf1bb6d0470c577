// What the test control offers the stand-in's own calls (not the tests).
#pragma once
#include <string>
#include <vector>

#include "control.h"

namespace wincore {

// The Windows version that GetVersionExA reports.
void set_reported_version(unsigned major, unsigned minor, unsigned platform_id);

// When the test control scripts an answer: records the box, stores the answer, returns true.
bool scripted_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type, int* answer);

// The non-empty items of a list from the environment ("a,b,c").
std::vector<std::string> split_list(const std::string& text, char separator);

}  // namespace wincore

namespace wincore {

// The clicks scripted for the next dialog; false when none are scripted.
bool scripted_dialog(std::vector<int>* clicks);
void record_dialog(const wincontrol::DialogRecord& record);
// Makes the environment's editor window once, before the first window search.
void ensure_control_windows();

}  // namespace wincore
