// The wake-up timer program: resident beside the player, it starts the player in time for a
// planned recording, wakes the machine for it and asks before the session ends while one is due.

#include "myapplication.h"

int main(int argc, char* argv[])
{
    myapplication app(argc, argv);
    return app.run();
}
