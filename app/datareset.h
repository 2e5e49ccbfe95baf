#pragma once

// The full reset of the listener's data: the listener's tables are emptied, the settings of the
// window, folders, proxy and navigation dropped and the defaults of a first start written again,
// and the proxy password leaves the keyring. Once the keyring has confirmed the removal, or
// where there is no keyring (no session bus, no keyring service on it), the process ends at once
// (exit code 0) without running the destructors of threads that may still run; every statement
// is committed before. When a keyring does not confirm it within keyringWaitMs (or refuses), the
// listener is told that the password is still in the keyring, and the process ends once the
// message is closed.
constexpr int kKeyringWaitMs = 10000;
void resetListenerData(int keyringWaitMs = kKeyringWaitMs);
