#pragma once

// A window host for the tests (header only; include it from tests that link the widget kit). It
// hands out the widgets the test sets and counts the window calls. Registers itself while it
// lives.

#include "windowhost.h"

class WindowHostDouble : public WindowHost
{
public:
    WindowHostDouble() { setInstance(this); }

    QWidget* mainWindow() const override { return main; }
    QWidget* contentArea() const override { return content; }
    QTreeWidget* navigationTree() const override { return tree; }
    PlayerView* playerView() const override { return view; }
    void updateTabOrder() override { ++tabOrderUpdates; }
    void minimize() override { ++minimizes; }
    void closeMainWindow() override { ++closes; }
    void toggleExtraScreen() override { ++extraScreenToggles; }

    QWidget* main = nullptr;
    QWidget* content = nullptr;
    QTreeWidget* tree = nullptr;
    PlayerView* view = nullptr;
    int tabOrderUpdates = 0;
    int minimizes = 0;
    int closes = 0;
    int extraScreenToggles = 0;
};
