#include "browsedialogs.h"

#include "aufnahmeeinstellungen.h"
#include "label.h"
#include "lineedit.h"
#include "manuellaufnahme.h"
#include "newcategory.h"
#include "newpodcasts.h"
#include "newstation.h"
#include "newwishlist.h"
#include "playerpopup.h"
#include "recommendstation.h"
#include "regularrecording.h"
#include "screendialogs.h"

#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

class DialogsOfScreen : public ScreenDialogs
{
public:
    PopupWidget* openNewStation(int stationId, QWidget* host) override
    {
        return open(new NewStation(stationId, host));
    }
    PopupWidget* openNewPodcast(int podcastId, QWidget* host) override
    {
        return open(new NewPodcasts(podcastId, host));
    }
    PopupWidget* openNewWishList(QWidget* host) override
    {
        auto* dialog = new NewWishList(host);
        open(dialog);
        dialog->setKeywordFocus();
        return dialog;
    }
    bool deleteWishList(int id, bool silent) override
    {
        return NewWishList::deleteWishList(id, silent);
    }
    PopupWidget* openManualRecording(int stationId, QWidget* host) override
    {
        return open(new ManuellAufnahme(stationId, host));
    }
    PopupWidget* editManualRecording(int stationId, int broadcastId, QWidget* host) override
    {
        auto* dialog = new ManuellAufnahme(stationId, host);
        dialog->buildFrame();
        dialog->loadSendung(broadcastId);
        dialog->show();
        return dialog;
    }
    PopupWidget* openRegularRecording(int broadcastId, QWidget* host) override
    {
        return open(new RegularRecording(broadcastId, host));
    }
    PopupWidget* openNewCategory(int objectId, CategoryKind kind, QWidget* host) override
    {
        return open(new NewCategory(objectId, kind, host));
    }
    PopupWidget* openRecommend(int itemId, RecommendKind kind, QWidget* host) override
    {
        return open(new RecommendStation(itemId, kind, host));
    }
    PopupWidget* openRecordingSettings(const QList<int>& broadcastIds, bool group,
                                       QWidget* host) override
    {
        return open(new AufnahmeEinstellungen(broadcastIds, group, host));
    }

private:
    static PopupWidget* open(PopupWidget* dialog)
    {
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }
};

} // namespace

void registerBrowseDialogs()
{
    static DialogsOfScreen dialogs;
    ScreenDialogs::setInstance(&dialogs);
}

namespace BrowseDialogForm
{

QGridLayout* makeGrid(QWidget* container)
{
    auto* outer = new QVBoxLayout(container);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(11);
    outer->addLayout(grid);
    outer->addStretch();
    return grid;
}

LineEdit* addField(QGridLayout* grid, const QString& label, const QString& text)
{
    QWidget* parent = grid->parentWidget();
    auto* caption = new Label(32, label, parent);
    auto* field = new LineEdit(34, text, parent);
    field->setMinimumSize(180, 22);
    field->setAccessibleName(label);
    caption->setFocusProxy(field);
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, 1);
    return field;
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool check(LineEdit* field, bool valid)
{
    if (!valid)
        field->showErrorSignal();
    return valid;
}

void showNotice(QWidget* host, const QString& title, const QString& text, int kind)
{
    if (host)
        new PlayerPopup(title, text, kind, host);
}

} // namespace BrowseDialogForm
