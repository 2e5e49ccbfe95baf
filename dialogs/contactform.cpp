/*
 * Shows a title and a column of clickable labels, each tied to a slot that names one fixed path on
 * the maker's site. The slot passes the path to open, which has address put the configured host in
 * front of it and hands the result to DetailPageActions::openHomepage. Without a configured host,
 * a click only leaves a debug line in the log.
 */
#include "contactform.h"

#include "apppaths.h"
#include "detailpageactions.h"
#include "label.h"
#include "log.h"
#include "logcategories.h"
#include "settingspage.h"
#include "skinapi.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
constexpr int kLinkFont = 15;
} // namespace

ContactForm::ContactForm(QWidget* parent)
    : QWidget(parent),
      m_title(new Label(SettingsPage::TitleFont, tr("TEXT_CONFIG_CONTACT_TITEL"), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(9, 10, 9, 0);
    outer->addWidget(m_title);
    auto* row = new QHBoxLayout();
    row->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout();
    column->setSpacing(13);
    column->addSpacing(9);
    // The order of the entries is the order on screen, in m_links and in the tab order built from
    // it.
    const std::pair<QString, void (ContactForm::*)()> entries[] = {
        {tr("TEXT_CONFIG_CONTACT_GENERAL"), &ContactForm::slotGeneralQuestions},
        {tr("TEXT_CONFIG_CONTACT_STATIONSUGG"), &ContactForm::slotVoteChannel},
        {tr("TEXT_CONFIG_CONTACT_PODSUGG"), &ContactForm::slotVotePodcasts},
        {tr("TEXT_CONFIG_CONTACT_BUGS"), &ContactForm::slotSendBug},
        {tr("TEXT_CONFIG_CONTACT_STATIONS"), &ContactForm::slotContactForRadioStations},
    };
    for (const auto& [text, slot] : entries) {
        auto* link = new Label(kLinkFont, text, this);
        link->setClickable(true);
        link->setHandCursor(true);
        link->setBackgroundPicture(SkinPicture::LinkButton);
        link->setIcon(SkinPicture::LinkArrow, 0, 5, 5, 200);
        link->setAccessibleName(text);
        connect(link, &Label::clicked, this, slot);
        column->addWidget(link);
        m_links.append(link);
    }
    row->addLayout(column);
    row->addStretch();
    outer->addLayout(row);
    // The expanding spacer takes the spare height, so the links stay at the top of the page.
    outer->addItem(new QSpacerItem(20, 54, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Focus starts at the title and then runs down the links.
    QList<QWidget*> order{m_title};
    for (Label* link : std::as_const(m_links))
        order.append(link);
    SettingsPage::addToTabOrder(this, order);
}

// Joins host and path without a separator, so the path must begin with a slash. Trimming makes a
// host entry of spaces only count as no host.
QString ContactForm::address(const QString& path)
{
    const QString host = AppPaths::iniValue(QStringLiteral("web/host")).trimmed();
    if (host.isEmpty())
        return QString();
    return QStringLiteral("http://") + host + path;
}

void ContactForm::open(const char* path)
{
    const QString url = address(QString::fromLatin1(path));
    if (url.isEmpty()) {
        qCDebug(lcDialogs).noquote() << QStringLiteral("ContactForm: no web host in the ini file");
        return;
    }
    DetailPageActions::openHomepage(url);
}

void ContactForm::slotGeneralQuestions()
{
    open("/quillmere_player/support/allgemeine_fragen.php");
}

void ContactForm::slotVoteChannel()
{
    open("/quillmere_player/support/sender_vorschlagen.php");
}

void ContactForm::slotVotePodcasts()
{
    open("/darezivizuro/podcasts/podcast_melden/");
}

void ContactForm::slotSendBug()
{
    open("/quillmere_player/support/bugreport.php");
}

void ContactForm::slotContactForRadioStations()
{
    open("/quillmere_player/support/radiosender.php");
}
