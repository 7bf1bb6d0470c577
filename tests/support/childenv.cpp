/*
 * Builds the child's environment as owned "NAME=value" strings, then an array of pointers into
 * them that ends in null, as execve expects.
 */
#include "support/childenv.h"

extern char** environ;

ChildEnvironment::ChildEnvironment(const std::string& folder, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = {{"KORV_HEADLESS", "1"},
                                            {"SDL_VIDEODRIVER", "dummy"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"KORV_SOUND_DEVICE", "none"},
                                            {"KORV_RUNTIME_DIR", folder + "/.runtime"}};
  for (const auto& [name, value] : env) all[name] = value;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!all.count(entry.substr(0, entry.find('=')))) entries_.push_back(entry);
  }
  for (const auto& [name, value] : all) entries_.push_back(name + "=" + value);
  // Taken only once entries_ is complete: a later push_back could move the strings and leave these
  // pointers dangling.
  for (std::string& s : entries_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}
