/*
 * Loads the system record and then, through one shared helper, the five databases into their
 * global lists. Loading stops at the first failure and reports that path to the caller.
 */
#include "data/gamedata.h"

#include "data/database.h"
#include "data/friend.h"
#include "data/system.h"

const char SystemDatPath[] = "data\\database\\System.dat";
const char LandDatPath[] = "data\\database\\Land.dat";
const char SkillDatPath[] = "data\\database\\Skill.dat";
const char ItemDatPath[] = "data\\database\\Item.dat";
const char ClassDatPath[] = "data\\database\\Class.dat";
const char FriendDatPath[] = "data\\database\\Friend.dat";

bool LoadFriendDatabase(const char* lpPath, Vector<FriendData>& list) {
  if (!LoadDatabase(lpPath, list)) return false;
  // Class 0 makes the cost formula and the member count treat this record as empty, whatever the
  // file says.
  if (!list.empty()) list[0].m_nClass = 0;
  return true;
}

bool LoadSystemData() { return GameSystem.LoadFile(SystemDatPath, true); }

namespace {

// The loader is a parameter because friends need their extra step; the path is written only on
// failure.
template <class T>
bool LoadOrName(const char* lpPath, Vector<T>& list, std::string& strFailedPath,
                bool (*Load)(const char*, Vector<T>&) = LoadDatabase<T>) {
  if (Load(lpPath, list)) return true;
  strFailedPath = lpPath;
  return false;
}

}  // namespace

bool LoadDatabases(std::string& strFailedPath) {
  // The order is carried by short-circuit evaluation. After a failure, the lists already loaded
  // keep their new contents.
  if (!LoadOrName(LandDatPath, LandList, strFailedPath) || !LoadOrName(SkillDatPath, SkillList, strFailedPath) ||
      !LoadOrName(ItemDatPath, ItemList, strFailedPath) || !LoadOrName(ClassDatPath, ClassList, strFailedPath) ||
      !LoadOrName(FriendDatPath, FriendList, strFailedPath, LoadFriendDatabase)) {
    return false;
  }
  return true;
}
