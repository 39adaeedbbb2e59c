#include "BatchCommand.h"

#include "ArrestCommand.h"
#include "ExportCommand.h"
#include "OffenseCommand.h"
#include "PrintCommand.h"
#include "ReportCommands.h"

const std::vector<TBatchCommand>& BatchCommands() {
    static const std::vector<TBatchCommand> commands = {OffenseCommand(), ArrestCommand(), ListCommand(), DeleteCommand(),
                                                           PrintCommand(), ArresteesCommand(),
                                                           ExportCommand()};
    return commands;
}
