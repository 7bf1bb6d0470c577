// Windows paths of the system (Shift-JIS, "\" or "/", any letter case) mapped onto this file system.
#pragma once
#include <string>
#include <string_view>

namespace wincore {

// The Linux path for a Windows path. Each component is matched case-insensitively against what
// exists, also against names stored on disk in Shift-JIS bytes; a component that matches nothing
// is taken as UTF-8 (so a file can be created under that name). A drive prefix ("C:") or a
// leading separator means the root.
std::string resolve_path(std::string_view sjis_path);

}  // namespace wincore
