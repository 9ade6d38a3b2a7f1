#pragma once

#include "provisioning/connection/connection.h"

namespace bolvexa {

// The named server lock, held while one create run or drop goes on: a second one, from another window or the
// command-line tool, stops before it sends anything that changes the server (runLockHeldError names the holder).
class RunLock {
public:
    explicit RunLock(Connection& connection);
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock();

private:
    Connection& connection_;
};

} // namespace bolvexa
