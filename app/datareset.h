#pragma once

// The full reset of the listener's data: the listener's tables are emptied, the settings of the
// window, folders, proxy and navigation dropped and the defaults of a first start written again,
// and the proxy password leaves the keyring. Once the keyring has answered (or after
// kKeyringWaitMs without an answer) the process ends at once (exit code 0) without running the
// destructors of threads that may still run; every statement is committed before.
constexpr int kKeyringWaitMs = 10000;
void resetListenerData();
