// recfile: inspects and converts the authored game's record files.
//   recfile upgrade <game-folder> <file> <out-file>   load as start-up would, write at 520
//   recfile dump <game-folder> <file>                 the same load, printed as JSON
//   recfile newest <game-folder> <stage-file>         the numbered copy a world-map point loads
//   recfile ini <System.ini> <game-folder>            the nine settings as start-up takes them
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "app/settings.h"
#include "data/database.h"
#include "data/enemy.h"
#include "data/friend.h"
#include "data/eventdata.h"
#include "data/gamedata.h"
#include "data/save.h"
#include "data/stagedata.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "scene/globals.h"
#include "text/sjis.h"

namespace {

// The finished line is converted to UTF-8 in one go, so the path must arrive in Shift-JIS like the
// message around it. Paths too long for the buffer are cut.
void PrintLoadError(const std::string& strPath) {
  char szText[1024];
  snprintf(szText, sizeof szText, "%s のロードに失敗！", strPath.c_str());
  fprintf(stderr, "%s\n", wincore::sjis_to_utf8(szText).c_str());
}

// A small JSON writer: records as their declared members and strings, then their lists.
class Json {
 public:
  std::string Text() const { return m_str; }
  void Raw(const std::string& s) { m_str += s; }
  void Int(int n) { m_str += std::to_string(n); }
  // Seventeen significant digits are enough for a double to read back as exactly the same value.
  void Real(double d) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.17g", d);
    m_str += buf;
  }
  // Conversion comes before escaping because the second byte of a Shift-JIS character can be 0x5C,
  // the backslash; escaping the raw bytes would tear such characters apart. The loop variable is
  // unsigned so that UTF-8 bytes from 0x80 up are not taken for control characters.
  void Str(const std::string& strSjis) {
    m_str += '"';
    for (unsigned char c : wincore::sjis_to_utf8(strSjis)) {
      if (c == '"' || c == '\\') {
        m_str += '\\';
        m_str += static_cast<char>(c);
      } else if (c < 0x20) {
        char buf[8];
        snprintf(buf, sizeof buf, "\\u%04x", c);
        m_str += buf;
      } else {
        m_str += static_cast<char>(c);
      }
    }
    m_str += '"';
  }
  // Takes built-in arrays as well as containers, since it needs only std::size and indexing. An
  // empty list gives "[]". The list is not const because records are handed on by plain reference.
  template <class L, class F>
  void List(L& list, F each) {
    m_str += '[';
    for (size_t i = 0; i < std::size(list); i++) {
      if (i) m_str += ',';
      each(list[i]);
    }
    m_str += ']';
  }
  void Ints(const Vector<int>& list) {
    List(list, [this](int n) { Int(n); });
  }

  // The record's block; `lists` adds its lists as further keys.
  void Record(SerialRecord& rec, const std::function<void()>& lists = {}) {
    // The declarations point into the record itself, so values are read from it while printing.
    // Members come out by position, without names, in declared order.
    const Declarations decl = rec.Declared();
    m_str += "{\"members\":";
    List(decl.vMembers, [this](const MemberDesc& desc) { Member(desc); });
    m_str += ",\"strings\":";
    List(decl.vStrings, [this](const std::string* str) { Str(*str); });
    // Runs before the closing brace, so whatever it writes lands in the same object as the members
    // and strings.
    if (lists) lists();
    m_str += '}';
  }
  template <class T>
  void Records(Vector<T>& list) {
    List(list, [this](T& rec) { Record(rec); });
  }
  // Writes the comma first, so it may only be called where the open object already holds a value.
  // The name is not escaped and must need no escaping.
  void Key(const char* lpName) {
    m_str += ",\"";
    m_str += lpName;
    m_str += "\":";
  }

 private:
  // Prints one declared member in one of three forms: a pair of ints as [a,b], a single value
  // bare, or several values as an array, so a count of 3 gives something like [1,2,3].
  void Member(const MemberDesc& desc) {
    if (desc.pSecond) {
      m_str += '[';
      Int(*static_cast<int*>(desc.pData));
      m_str += ',';
      Int(*static_cast<int*>(desc.pSecond));
      m_str += ']';
      return;
    }
    if (desc.nCount > 1) m_str += '[';
    for (int i = 0; i < desc.nCount; i++) {
      if (i) m_str += ',';
      // Size alone decides the type: eight bytes are read as a double, anything else as an int. A
      // member of another width would need its own branch here.
      if (desc.nSize == 8) {
        Real(static_cast<double*>(desc.pData)[i]);
      } else {
        Int(static_cast<int*>(desc.pData)[i]);
      }
    }
    if (desc.nCount > 1) m_str += ']';
  }

  std::string m_str;
};

// The lists are added through the callback of Record, so they become further keys of the one
// system object.
void DumpSystem(Json& json, SystemData& sys) {
  json.Record(sys, [&] {
    json.Key("attributes");
    json.Records(sys.m_vAttribute);
    json.Key("skillTypes");
    json.Records(sys.m_vSkillType);
    json.Key("itemTypes");
    json.Records(sys.m_vItemType);
    json.Key("campMenu");
    json.Records(sys.m_vCampMenu);
    json.Key("placementMenu");
    json.Records(sys.m_vPlaceMenu);
    json.Key("unitMenu");
    json.Records(sys.m_vUnitMenu);
    json.Key("mapMenu");
    json.Records(sys.m_vMapMenu);
    json.Key("battleMenu");
    json.Records(sys.m_vBattleMenu);
    json.Key("iniKeys");
    json.Records(sys.m_vIniKey);
  });
}

// One overload per record type; those with lists of their own add them as keys. DumpRecordList
// picks the overload from the element type, so a new record type needs one here to be listed that
// way.
void DumpRecord(Json& json, LandData& land) { json.Record(land); }
void DumpRecord(Json& json, SkillData& skill) { json.Record(skill); }
void DumpRecord(Json& json, ItemData& item) { json.Record(item); }
void DumpRecord(Json& json, ClassData& cls) {
  json.Record(cls, [&] {
    json.Key("aptitudes");
    json.Ints(cls.m_vAptitude);
    json.Key("attributeRates");
    json.Ints(cls.m_vAttributeRate);
  });
}
// The character body after the member block.
void DumpCharaLists(Json& json, CharaData& chara) {
  // Shared by friends and enemies. It opens with a key, so it has to be called from inside the
  // list callback of Record, never on its own.
  json.Key("stats");
  json.List(chara.m_Stat, [&](StatValue& stat) { json.Record(stat); });
  json.Key("equipment");
  json.List(chara.m_Equip, [&](ItemSlot& slot) { json.Record(slot); });
  json.Key("growth");
  // Growth is a list of int lists and prints as nested arrays.
  json.List(chara.m_vGrowth, [&](const Vector<int>& growth) { json.Ints(growth); });
  json.Key("aptitudes");
  json.Ints(chara.m_vAptitude);
  json.Key("skills");
  json.Records(chara.m_vSkill);
  json.Key("skillPlans");
  json.Records(chara.m_vSkillPlan);
}

void DumpRecord(Json& json, FriendData& chara) {
  json.Record(chara, [&] { DumpCharaLists(json, chara); });
}

void DumpRecord(Json& json, AiAction& action) {
  json.Record(action, [&] {
    json.Key("conditions");
    json.Records(action.m_vCondition);
  });
}

// Unlike Json::Records, this goes through DumpRecord and so keeps the inner lists of the elements.
// The overload for enemies is declared further down and is still found, because the Json argument
// brings this unnamed namespace into the lookup when the template is instantiated.
template <class T>
void DumpRecordList(Json& json, Vector<T>& list) {
  json.List(list, [&](T& rec) { DumpRecord(json, rec); });
}

void DumpRecord(Json& json, EnemyData& enemy) {
  json.Record(enemy, [&] {
    DumpCharaLists(json, enemy);
    json.Key("mapRules");
    json.Records(enemy.m_vAiOrder);
    json.Key("battleRules");
    // Battle rules carry conditions of their own, which a plain Records call would leave out.
    DumpRecordList(json, enemy.m_vAiAction);
  });
}

// The whole of a dump: the version the file was read at, then its content under `lpKey`.
template <class F>
void DumpFile(Json& json, const char* lpKey, F content) {
  // The version comes from a global rather than a parameter, so the dump has to follow directly on
  // the load of the file it describes. It also serves as the first value that Key needs before its
  // comma.
  json.Raw("{\"version\":");
  json.Int(nFileVersion);
  json.Key(lpKey);
  content();
  json.Raw("}");
}

template <class T>
void DumpDatabase(Json& json, Vector<T>& list) {
  DumpFile(json, "records", [&] { DumpRecordList(json, list); });
}

// What is done with a loaded file: written back, or printed.
struct Action {
  // Borrowed, not owned: the string behind it must outlive the handling of the file.
  const char* lpOut;  // none: dump
};

// Loads a file, then writes it back at 520 or prints it.
template <class LoadF, class SaveF, class DumpF>
int HandleLoaded(const std::string& strFile, const Action& action, LoadF load, SaveF save, DumpF dump) {
  // A failed load ends here with exit code 1, before anything is written or printed.
  if (!load()) {
    PrintLoadError(strFile);
    return 1;
  }
  if (action.lpOut) {
    if (!save(action.lpOut)) {
      fprintf(stderr, "recfile: cannot write %s\n", action.lpOut);
      return 1;
    }
    return 0;
  }
  // The text is built up in full and printed once, so standard output gets a single line of JSON.
  Json json;
  dump(json);
  printf("%s\n", json.Text().c_str());
  return 0;
}

// The loader is passed in because friends have one of their own, while saving is the same for all.
// The record type is deduced from the loader's signature, so callers do not name it twice.
template <class T>
int HandleDatabase(const std::string& strFile, const Action& action, bool (*Load)(const char*, Vector<T>&)) {
  Vector<T> list;
  return HandleLoaded(
      strFile, action, [&] { return Load(strFile.c_str(), list); },
      [&](const char* lpOut) { return SaveDatabase(lpOut, list); }, [&](Json& json) { DumpDatabase(json, list); });
}

// A file that holds one record: loaded with carriage returns stripped from its own strings.
template <class T, class Dump>
int HandleOneRecord(const std::string& strFile, const Action& action, T& rec, Dump dump) {
  // The record comes from the caller by reference: some pass a local, others the game's global
  // object. The same object is then saved or dumped, so what is written is the state after
  // loading, not a copy of the input bytes.
  return HandleLoaded(
      strFile, action, [&] { return rec.LoadFile(strFile.c_str(), true); },
      [&](const char* lpOut) { return rec.SaveFile(lpOut); },
      [&](Json& json) { DumpFile(json, "record", [&] { dump(json, rec); }); });
}

// Fills a local object, apart from the GameSystem whose key table the ini command uses.
int HandleSystem(const std::string& strFile, const Action& action) {
  SystemData sys;
  return HandleOneRecord(strFile, action, sys, DumpSystem);
}

// The nesting mirrors the data: event, pages, commands, and for a command its parameters, texts
// and goods. Each inner lambda runs within the Record call around it, which is what puts its keys
// at the right level.
void DumpEvent(Json& json, EventSet& event) {
  json.Record(event, [&] {
    json.Key("pages");
    json.List(event.m_vPage, [&](EventPage& page) {
      json.Record(page, [&] {
        json.Key("commands");
        json.List(page.m_vAct, [&](EventAct& act) {
          json.Record(act, [&] {
            json.Key("params");
            json.Ints(act.m_nValParam);
            json.Key("texts");
            json.Records(act.m_vText);
            json.Key("goods");
            json.Records(act.m_vGoods);
          });
        });
      });
    });
  });
}

void DumpStage(Json& json, StageData& stage) {
  json.Record(stage, [&] {
    json.Key("cells");
    json.Ints(stage.m_vCell);
    json.Key("posGroups");
    json.List(stage.m_vPosGroup, [&](PosGroup& group) {
      json.Record(group, [&] {
        json.Key("cells");
        // A cell position is printed by hand as [x,y], so cell 4,7 reads [4,7] instead of an
        // object with members and strings.
        json.List(group.m_vCell, [&](const CellPos& pos) {
          json.Raw("[");
          json.Int(pos.x);
          json.Raw(",");
          json.Int(pos.y);
          json.Raw("]");
        });
      });
    });
    json.Key("enemyPlaces");
    json.List(stage.m_vEnemyPlace, [&](EnemyPlace& place) {
      json.Record(place, [&] {
        json.Key("aiOrders");
        json.Records(place.m_vAiOrder);
      });
    });
    json.Key("events");
    // Both event lists go through DumpEvent, the function that also prints the start event, so an
    // event looks the same wherever it is stored.
    json.List(stage.m_vEvent, [&](EventSet& event) { DumpEvent(json, event); });
    json.Key("events2");
    json.List(stage.m_vEvent2, [&](EventSet& event) { DumpEvent(json, event); });
    json.Key("victory");
    json.Records(stage.m_vVictory);
    json.Key("defeat");
    json.Records(stage.m_vDefeat);
    json.Key("other");
    json.Records(stage.m_vOther);
  });
}

void DumpWorldMap(Json& json, WorldMapData& map) {
  // The map has two point lists of the same type; one lambda gives both the same layout, with the
  // entries inside their point.
  const auto points = [&](Vector<WorldPoint>& list) {
    json.List(list, [&](WorldPoint& point) {
      json.Record(point, [&] {
        json.Key("entries");
        json.Records(point.m_vEntry);
      });
    });
  };
  json.Record(map, [&] {
    json.Key("chips");
    json.Records(map.m_vChip);
    json.Key("cells");
    json.Ints(map.m_vCell);
    json.Key("points");
    points(map.m_vPoint);
    json.Key("points2");
    points(map.m_vPoint2);
  });
}

// A stage file as the editor keeps it: data/stg/NAME.stg_NNN.
bool IsStageFileName(const std::string& strName) {
  // The suffix is five characters plus three digits, hence the 8: "map.stg_012" has the match at 3
  // and a length of 11. Names with fewer or more digits fail the length test. Expects a lower-case
  // name, as LowerBaseName returns.
  const size_t nAt = strName.rfind(".stg_");
  if (nAt == std::string::npos || strName.size() != nAt + 8) return false;
  // The length test above ensures that three characters exist here. The cast matters because
  // isdigit is undefined for negative values, which Shift-JIS bytes can be as plain char.
  return std::all_of(strName.end() - 3, strName.end(), [](char c) { return isdigit(static_cast<unsigned char>(c)); });
}

// Prints the numbered copy of a point's stage file that the game would load.
int HandleNewest(const std::string& strStageFile) {
  // The stage is really loaded, into CurrentStage, and the loader reports the copy it took. An
  // error names the path asked for, since no copy was settled on.
  std::string strChosen;
  if (!LoadStageFile(CurrentStage, strStageFile.c_str(), &strChosen)) {
    PrintLoadError(strStageFile);
    return 1;
  }
  printf("%s\n", wincore::sjis_to_utf8(strChosen).c_str());
  return 0;
}

// A save file: the progress record with its lists, then the party pool.
int HandleSave(const std::string& strFile, const Action& action) {
  // Both objects are filled by one read and must be written back together, so the three lambdas
  // share them by reference.
  ProgressData progress;
  Vector<FriendData> party;
  return HandleLoaded(
      strFile, action, [&] { return ReadSaveFile(strFile.c_str(), progress, party); },
      [&](const char* lpOut) { return WriteSaveFile(lpOut, progress, party); },
      [&](Json& json) {
        DumpFile(json, "progress", [&] {
          json.Record(progress, [&] {
            json.Key("items");
            json.Records(progress.m_vItem);
            json.Key("campGoods");
            json.Records(progress.m_vCampGoods);
            json.Key("recruits");
            DumpRecordList(json, progress.m_vRecruit);
            json.Key("fallen");
            DumpRecordList(json, progress.m_vFallen);
            json.Key("spare");
            json.Ints(progress.m_vSpare);
            json.Key("cleared");
            json.Ints(progress.m_vCleared);
            json.Key("variables");
            json.Ints(progress.m_vVariable);
          });
          // Written after the progress object has closed, so "party" sits beside "progress" at the
          // top level of the dump.
          json.Key("party");
          DumpRecordList(json, party);
        });
      });
}

// Window.dat is read as start-up reads it (the placement kept on the desktop, the size within its
// limits) and written as the window procedure writes it.
int HandleWindowData(const std::string& strFile, const Action& action) {
  // Has its own load and save calls, so it goes to HandleLoaded directly instead of through
  // HandleOneRecord.
  WindowData placement;
  return HandleLoaded(
      strFile, action, [&] { return placement.Load(strFile.c_str()); },
      [&](const char* lpOut) { return placement.Save(lpOut); },
      [&](Json& json) { DumpFile(json, "record", [&] { json.Record(placement); }); });
}

// SaveData01.dat to SaveData99.dat.
bool IsSaveFileName(const std::string& strLowerName) {
  // The length, 8 + 2 + 4, is tested first, which keeps the fixed positions after it inside the
  // string. An rfind from position 0 that returns 0 is a prefix test.
  return strLowerName.size() == 14 && strLowerName.rfind("savedata", 0) == 0 && isdigit(static_cast<unsigned char>(strLowerName[8])) &&
         isdigit(static_cast<unsigned char>(strLowerName[9])) && strLowerName.compare(10, 4, ".dat") == 0;
}

// Accepts either slash; a path without one is taken whole. The lowered name is only for comparing,
// and files are opened under the path as given.
std::string LowerBaseName(const std::string& strPath) {
  const size_t nSep = strPath.find_last_of("/\\");
  std::string strName = nSep == std::string::npos ? strPath : strPath.substr(nSep + 1);
  for (char& c : strName) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return strName;
}

// The record kind is chosen by file name alone, never by content: "data/Land.DAT" is read as a
// land database. A renamed file is therefore refused or read as the wrong kind. An unknown name
// returns 2, a failed load or save 1.
int HandleFile(const std::string& strFile, const Action& action) {
  const std::string strName = LowerBaseName(strFile);
  if (strName == "system.dat") return HandleSystem(strFile, action);
  if (strName == "land.dat") return HandleDatabase(strFile, action, LoadDatabase<LandData>);
  if (strName == "skill.dat") return HandleDatabase(strFile, action, LoadDatabase<SkillData>);
  if (strName == "item.dat") return HandleDatabase(strFile, action, LoadDatabase<ItemData>);
  if (strName == "class.dat") return HandleDatabase(strFile, action, LoadDatabase<ClassData>);
  // The one database here with a loader of its own.
  if (strName == "friend.dat") return HandleDatabase(strFile, action, LoadFriendDatabase);
  if (strName == "enemy.dat") return HandleDatabase(strFile, action, LoadDatabase<EnemyData>);
  if (IsSaveFileName(strName)) return HandleSave(strFile, action);
  if (strName == "boot.dat") {
    BootData boot;
    return HandleOneRecord(strFile, action, boot, [](Json& json, BootData& rec) { json.Record(rec); });
  }
  if (strName == "window.dat") return HandleWindowData(strFile, action);
  // The stage's fix-ups check it against the databases loaded before, as the game does.
  if (strName == "worldmap.dat") return HandleOneRecord(strFile, action, WorldMap, DumpWorldMap);
  // This and the stage below load into the game's global objects, not into locals.
  if (strName == "startevent.dat") return HandleOneRecord(strFile, action, StartEvent, DumpEvent);
  if (IsStageFileName(strName)) return HandleOneRecord(strFile, action, CurrentStage, DumpStage);
  fprintf(stderr, "recfile: no known record kind for %s\n", strFile.c_str());
  return 2;
}

// Loads what start-up loads before any other file is read.
bool LoadStartupData() {
  // System data goes first, then the databases. The first failure is reported and stops the run
  // before the requested file is opened; for the databases, strFailed brings back the name to
  // report.
  if (!LoadSystemData()) {
    PrintLoadError(SystemDatPath);
    return false;
  }
  std::string strFailed;
  if (!LoadDatabases(strFailed)) {
    PrintLoadError(strFailed);
    return false;
  }
  return true;
}

// The nine System.ini values in the key table's order as start-up takes them (every default
// again when the file does not read to its end), then whether the file read.
int HandleIni(const std::string& strIniPath) {
  // The array is filled with defaults before reading, and again after a failed read, so that
  // values taken before the failure do not mix with defaults in the output.
  int32_t nSettings[INI_SETTINGS];
  SetIniDefaults(nSettings, GameSystem.m_vIniKey);
  const bool bRead = ReadSystemIni(strIniPath.c_str(), nSettings, GameSystem.m_vIniKey);
  if (!bRead) SetIniDefaults(nSettings, GameSystem.m_vIniKey);
  // Setting k belongs to key k of the system data, so the key table needs at least INI_SETTINGS
  // entries.
  for (int k = 0; k < INI_SETTINGS; k++)
    printf("%s=%d\n", wincore::sjis_to_utf8(GameSystem.m_vIniKey.At(k).m_strName).c_str(), nSettings[k]);
  printf("%s\n", bRead ? "ok" : "failed");
  // Returns 0 even when the read failed; a script has to look at the last line, "ok" or "failed".
  return 0;
}

int Usage() {
  fprintf(stderr,
          "usage: recfile upgrade <game-folder> <file> <out-file>\n"
          "       recfile dump <game-folder> <file>\n"
          "       recfile newest <game-folder> <stage-file>\n"
          "       recfile ini <System.ini> <game-folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name counts too, so 4 is the smallest valid count: command, folder and file.
  if (argc < 4) return Usage();
  const std::string strCommand = argv[1];
  if (strCommand == "ini" && argc == 4) {
    std::error_code ec;
    // Made absolute before the folder changes; a relative path would otherwise be looked up inside
    // the game folder.
    const std::string strIni = wincore::utf8_to_sjis(std::filesystem::absolute(argv[2], ec).string());
    std::filesystem::current_path(argv[3], ec);
    if (ec) {
      fprintf(stderr, "recfile: cannot enter %s\n", argv[3]);
      return 1;
    }
    // Only the key table is needed here, so the databases are not loaded and a folder without them
    // will do.
    if (!LoadSystemData()) {
      PrintLoadError(SystemDatPath);
      return 1;
    }
    return HandleIni(strIni);
  }
  const bool bUpgrade = strCommand == "upgrade";
  const bool bNewest = strCommand == "newest";
  // The counts are exact: upgrade takes an output path, and the other two reject an extra
  // argument.
  if (!(bUpgrade && argc == 5) && !((strCommand == "dump" || bNewest) && argc == 4)) return Usage();

  std::error_code ec;
  // The output path is fixed against the caller's directory before the change below. The input
  // path is left alone, so if relative it is resolved inside the game folder.
  const std::string strOut = bUpgrade ? wincore::utf8_to_sjis(std::filesystem::absolute(argv[4], ec).string()) : std::string();
  std::filesystem::current_path(argv[2], ec);
  if (ec) {
    fprintf(stderr, "recfile: cannot enter %s\n", argv[2]);
    return 1;
  }
  if (!LoadStartupData()) return 1;
  if (bNewest) return HandleNewest(wincore::utf8_to_sjis(argv[3]));
  // Points into strOut, which lives until main returns and so outlasts the call. A null pointer
  // selects the dump.
  const Action action{bUpgrade ? strOut.c_str() : nullptr};
  return HandleFile(wincore::utf8_to_sjis(argv[3]), action);
}
