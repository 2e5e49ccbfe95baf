// Desktop steps: Dialogs, the first-start wizard and the settings pages.
#include "desktoptest.h"

#include <QtTest>

void DesktopTest::addDialogFixtures() {}
