#pragma once

class I_RJCommand;

// Whoever gets the progress commands of a worker (a tool, a scanner, the HTTP
// client). The command belongs to the caller: the receiver may change its id
// and forward it, but keeps nothing of it after returning. Null asks the
// receiver to report its current state again.
class I_RJCommandReceive {
public:
    virtual void CommandReceive(I_RJCommand* command) = 0;
    virtual ~I_RJCommandReceive();
};
