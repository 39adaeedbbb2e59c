#include "BatchCommand.h"

#include "ExportCommand.h"
#include "OffenseCommand.h"
#include "PrintCommand.h"
#include "ReportCommands.h"
#include "ValidateCommand.h"

const std::vector<TBatchCommand>& BatchCommands() {
    static const std::vector<TBatchCommand> commands = {OffenseCommand(), ValidateCommand(), ListCommand(), DeleteCommand(),
                                                           PrintCommand(), ArresteesCommand(),
                                                           ExportCommand()};
    return commands;
}
