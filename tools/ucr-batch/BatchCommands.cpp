#include "BatchCommand.h"

#include "OffenseCommand.h"
#include "ReportCommands.h"

const std::vector<TBatchCommand>& BatchCommands() {
    static const std::vector<TBatchCommand> commands = {OffenseCommand(), ListCommand(), DeleteCommand()};
    return commands;
}
