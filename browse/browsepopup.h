#pragma once

#include <QString>

class QWidget;

// A notice popup (it closes and deletes itself) on the browse screen's host area; on the
// fallback widget while no popup host is registered.
void showBrowsePopup(const QString& title, const QString& text, QWidget* fallback);

// The text of the vote tooltip over a rating's stars: how many votes it has.
QString voteCountText(int votes);
