// TQmWholeCommand: marks a command whose database work must never go on
// half-way in a new server session (a report run). While one lives in a
// thread, a connection used since it began whose session is then found lost
// fails with EQmConnectionLostError instead of connecting again; one first
// used after its session ended connects again as at any other time.
#pragma once

class TQmWholeCommand {
public:
    TQmWholeCommand();
    ~TQmWholeCommand();
    TQmWholeCommand(const TQmWholeCommand&) = delete;
    TQmWholeCommand& operator=(const TQmWholeCommand&) = delete;

    // Whether Connection was used before within the command of this thread;
    // notes it as used. False when no command is going.
    static bool UsedBefore(const void* connection);
};
