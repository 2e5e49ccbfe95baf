#pragma once

class QThread;

// Ends a thread that runs an event loop and may be inside a statement on its database
// connection: asks it to stop, ends its loop, cuts short the statement it runs (again while it
// has not returned, as it may have begun another) and joins it. There is no time limit: a
// QThread deleted while it runs would abort the program. A thread that takes long is logged
// once under its name.
void endThread(QThread* thread, const char* name);

// Asks the thread to end without waiting: the interruption request, the end of its event loop
// and the cut of the statement it runs now. Safe from any thread.
void askThreadToEnd(QThread* thread);
