// The authored game's files that start-up loads: their paths, System.dat and the five databases
// in their fixed order (each record's fix-ups check against the lists loaded before it).
#pragma once
#include <string>

#include "platform/vector.h"

extern const char SystemDatPath[];
extern const char LandDatPath[];
extern const char SkillDatPath[];
extern const char ItemDatPath[];
extern const char ClassDatPath[];
extern const char FriendDatPath[];

class FriendData;

// Friend.dat's framing, then record 0 gets class 0: the "none" record never counts as a character.
bool LoadFriendDatabase(const char* lpPath, Vector<FriendData>& list);

// System.dat into GameSystem, carriage returns stripped.
bool LoadSystemData();
// Land, Skill, Item, Class and Friend.dat into their lists; record 0 of FriendList gets class 0.
// On failure `strFailedPath` names the file that could not be loaded.
bool LoadDatabases(std::string& strFailedPath);
