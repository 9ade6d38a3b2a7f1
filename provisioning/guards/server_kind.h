#pragma once
// The kind of server a create run or a drop refuses to change, read before anything changes.

#include "provisioning/connection/connection.h"

#include <string_view>

namespace bolvexa {

// Reads, before a create run or a drop (action, as the message names it) changes anything, what the server is, and
// raises DatabaseError for a server the run must not change: a read-only server, a replica (naming its primary where
// the server knows it), a Galera node whose wsrep_mode does not replicate MyISAM rows (naming the setting). A primary
// that writes a binary log is fine: its replicas receive the database through replication. Where the login may not read
// replication status, that part is passed over; such a login cannot grant the account its privileges either.
void refuseUnsuitableServer(Connection& connection, std::string_view action = "the create run");

} // namespace bolvexa
