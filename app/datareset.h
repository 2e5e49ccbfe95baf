#pragma once

// The full reset of the listener's data: the listener's tables are emptied, the settings of the
// window, folders, proxy and navigation dropped and the defaults of a first start written again;
// then the process ends at once (exit code 0) without running the destructors of threads that
// may still run. Every statement is committed before.
[[noreturn]] void resetListenerData();
