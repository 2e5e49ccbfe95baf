// Desktop steps: Broadcast, recording and podcast lists.
#include "desktoptest.h"

#include <QtTest>

void DesktopTest::addListFixtures() {}
