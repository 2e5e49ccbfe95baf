#pragma once

// The states of a broadcast row (pdb_sendungen.status).
struct BroadcastStatus {
    enum Status { Programme = 0, Planned = 1, Recorded = 2, Recording = 3 };
};
