#include "newstation.h"

#include "browsedialogs.h"
#include "database.h"
#include "filtermanager.h"
#include "lineedit.h"
#include "userdefinedstation.h"

#include <QGridLayout>

namespace
{
constexpr int kOwnStationOffset = 1000000;
}

NewStation::NewStation(int stationId, QWidget* host)
    : PopupWidget(host),
      m_recordId(stationId >= kOwnStationOffset ? stationId - kOwnStationOffset : stationId)
{
}

QString NewStation::titleText() const
{
    return tr("TEXT_POPUP_ADDOWN_TITEL");
}

QString NewStation::buttonText() const
{
    return tr("TEXT_POPUP_SAVE");
}

void NewStation::buildFrame()
{
    PopupWidget::buildFrame();
    if (m_name)
        m_name->setFocus(Qt::OtherFocusReason);
}

void NewStation::buildContent(QWidget* container)
{
    cUserDefinedStation station;
    const bool known = m_recordId > 0 && station.load(m_recordId);
    QGridLayout* grid = BrowseDialogForm::makeGrid(container);
    m_name = BrowseDialogForm::addField(grid, tr("TEXT_POPUP_ADDOWN_NAME"),
                                        known ? station.getDisplayName() : QString());
    m_url = BrowseDialogForm::addField(grid, tr("TEXT_POPUP_ADDOWN_URL"),
                                       known ? station.getStreamUrl() : QString());
    m_homepage = BrowseDialogForm::addField(grid, tr("TEXT_POPUP_ADDOWN_HOMEPAGE"),
                                            known ? station.getHomepage() : QString());
}

void NewStation::onOk()
{
    using namespace BrowseDialogForm;
    const QString name = m_name->text().trimmed();
    const QString url = m_url->text().trimmed();
    const QString homepage = m_homepage->text().trimmed();
    const bool valid = check(m_name, !name.isEmpty()) & check(m_url, isWebAddress(url)) &
                       check(m_homepage, homepage.isEmpty() || isWebAddress(homepage));
    if (!valid)
        return;

    cUserDefinedStation station;
    if (m_recordId > 0)
        station.load(m_recordId);
    station.setName(name);
    station.setStreamUrl(url);
    station.setHomepage(homepage);
    if (!station.save()) {
        showNotice(parentWidget(), tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                   tr("TEXT_POPUP_ADDOWN_FAIL_TEXT"), 1);
        return;
    }
    m_savedId = station.getId();
    // The player and the lists read own stations through the record cache: an edited station
    // must play and show its new values at once.
    if (auto* cached = dynamic_cast<cUserDefinedStation*>(
            Database::instance()->getChannel(m_savedId + kUserStationOffset)))
        cached->load(m_savedId);
    emit stationChanged();
    FilterManager::instance()->updateModel();
    PopupWidget::onOk();
}
