// The party grid of the 64 party-pool slots and the money box, which the camp and the stage's
// unit placement both show, with the look-ups and the exchange they work with.
#pragma once
#include "data/friend.h"

struct SURFACEDATA;

enum { PARTY_GRID_COLUMNS = 8, PARTY_GRID_ROWS = 8, PARTY_GRID_CELL = 32 };

// The 256 x 256 window with every party member's map chip in its cell (slot = column + 8 x row);
// the flag goes to FriendData::DrawMapChip.
void DrawPartyGrid(SURFACEDATA* lpDest, int x, int y, bool bFlag);
// "おかね %dS", and the scout points when the system record's scouting switch is on.
void DrawMoneyBox(SURFACEDATA* lpDest, int x, int y);
// The party-pool record of the cell when it holds a character, else none.
FriendData* PartyMemberAt(int nColumn, int nRow);
// The first party-pool slot whose character has a class and the leader flag, or -1.
int FindLeader();
// Exchanges two characters whole, with every member, sub-record and list.
void SwapChara(FriendData& a, FriendData& b);
