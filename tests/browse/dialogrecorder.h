/*
 * Takes the place of the screen's dialog opener in tests. Constructing it installs it as the host
 * instance and destroying it clears that again, so it has to live as long as the screen may ask
 * for dialogs. Requests end up in one list as a name and a number, in call order, and callers get
 * null instead of a popup.
 */
#pragma once

#include "screendialoghost.h"

#include <QList>
#include <QPair>
#include <QString>

// Records what the screen asks to open instead of opening dialogs.
class DialogRecorder : public ScreenDialogHost
{
public:
    DialogRecorder() { setInstance(this); }
    ~DialogRecorder() override { setInstance(nullptr); }
    PopupWidget* openNewStation(int id, QWidget*) override { return note("station", id); }
    PopupWidget* openNewPodcast(int id, QWidget*) override { return note("podcast", id); }
    PopupWidget* openNewWishList(QWidget*) override { return note("wishlist", 0); }
    bool deleteWishList(int id, bool, QWidget*) override
    {
        // Nothing is deleted; the caller is told that it was.
        note("delete", id);
        return true;
    }
    PopupWidget* openNewCategory(int id, CategoryKind kind, QWidget*) override
    {
        return note(QStringLiteral("category%1").arg(int(kind)), id);
    }
    PopupWidget* openRecommend(int id, RecommendKind kind, QWidget*) override
    {
        return note(QStringLiteral("recommend%1").arg(int(kind)), id);
    }
    PopupWidget* openManualRecording(int id, QWidget*) override { return note("timer", id); }
    PopupWidget* editManualRecording(int stationId, int broadcastId, QWidget*) override
    {
        // The station goes into the text: station 5 and broadcast 9 give "edit-timer5" with 9.
        return note(QStringLiteral("edit-timer%1").arg(stationId), broadcastId);
    }
    PopupWidget* openRecordingSettings(const QList<int>& ids, bool group, QWidget*) override
    {
        // Keeps the first id alone; an empty list gives 0.
        return note(group ? "settings-group" : "settings", ids.value(0));
    }
    PopupWidget* openRegularRecording(int id, QWidget*) override { return note("regular", id); }

    QList<QPair<QString, int>> opened;

private:
    PopupWidget* note(const QString& what, int id)
    {
        opened.append({what, id});
        return nullptr;
    }
};
