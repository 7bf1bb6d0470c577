// The six event commands that act on the game progress alone (variables, music names, money,
// items, recruits, party): one table, used by a new game for the start event's commands and by
// the stage's event interpreter.
#pragma once
#include "data/eventdata.h"

// Each operation reads the command's parameters, changes Progress or PartyPool and gives 1.
typedef int (*CommandOp)(EventAct& rEventAct);

int OpVariable(EventAct& rEventAct);
int OpBgm(EventAct& rEventAct);
int OpMoney(EventAct& rEventAct);
int OpItem(EventAct& rEventAct);
int OpHireList(EventAct& rEventAct);
int OpParty(EventAct& rEventAct);

// By command kind; kinds without a progress operation are empty.
extern const CommandOp CommandOpsTable[EVENT_COMMAND_COUNT];

// Applies a command list through the table, skipping the kinds it has no operation for.
void ApplyProgressCommands(Vector<EventAct>& vAct);
