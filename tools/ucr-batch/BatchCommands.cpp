/*
 * Lists every command of the tool in one table; its order is the usage order and FindCommand's
 * search order.
 */
#include "ArrestCommand.h"
#include "BatchCommand.h"
#include "ExportCommand.h"
#include "LocksCommand.h"
#include "OffenseCommand.h"
#include "PrintCommand.h"
#include "ReportCommands.h"
#include "ValidateCommand.h"

const std::vector<TBatchCommand>& BatchCommands() {
    // Built once on first call; later calls return the same vector.
    static const std::vector<TBatchCommand> commands = {
        OffenseCommand(), ArrestCommand(),    ValidateCommand(), ListCommand(), DeleteCommand(),
        PrintCommand(),   ArresteesCommand(), ExportCommand(),   LocksCommand()};
    return commands;
}
