// What the test control offers the stand-in's own calls (not the tests).
#pragma once
#include <string>

namespace wincore {

// When the test control scripts an answer: records the box, stores the answer, returns true.
// The Windows version that GetVersionExA reports.
void set_reported_version(unsigned major, unsigned minor, unsigned platform_id);

bool scripted_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type, int* answer);

}  // namespace wincore
