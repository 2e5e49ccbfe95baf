/*
 * Edits the data of an own station and stores it after its stream has been tried. onOk() checks
 * the input, fades the dialog out and starts a cTestMaster, whose report goes to
 * StreamTestResult(). That method writes the fields into the station and saves it, or offers to
 * change the address or ignore the failure; ignoring leads back into the same method as if an MP3
 * stream had played. A non-null m_tester means that a test is running, and stopTester() is the one
 * place that ends it. m_station decides between adding and editing, and m_created owns it when it
 * is new.
 */
#include "newstation.h"

#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "ctestmaster.h"
#include "database.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "playerpopup.h"
#include "skinapi.h"
#include "userdefinedstation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVariant>

namespace
{
enum FontIndex { LabelFont = 32, FieldFont = 34 };
// Used directly as the format id, while the other known codecs have theirs looked up by name.
constexpr int kRealAudioFormat = 1;
constexpr int kTestTickMs = 1000;

// Runs a statement with one bound value and returns the first column of its first row; a failed
// query and an empty result both give 0.
int lookupId(const QString& statement, const QVariant& bind)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(statement);
    query.addBindValue(bind);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

// Adds the caption to the grid and ties it to the control, but leaves placing the control to the
// caller, because the stream address shares its cell with the help button. The grid must already
// be set on a widget, since parentWidget() becomes the label's parent. The label is returned so
// that a refusal can mark it later.
Label* addRow(QGridLayout* grid, int row, const QString& text, QWidget* control)
{
    auto* label = new Label(LabelFont, text, grid->parentWidget());
    label->setWordWrap(false);
    RefusalNote::reserveRoom(label);
    label->setFocusProxy(control);
    control->setAccessibleName(label->text());
    // 180 px, not more: beside a caption in the bold warning font the fields must still fit.
    control->setMinimumSize(180, 22);
    grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

NewStation::NewStation(int stationId, QWidget* host) : PopupWidget(host), m_host(host)
{
    // Both forms of the id end up at the same record: 1000007 and 7 each give record 7, which is
    // then fetched as channel 1000007. The number 0 fetches nothing and leaves the dialog adding a
    // station.
    const int recordId =
        stationId >= kUserStationOffset ? stationId - kUserStationOffset : stationId;
    // The cast gives null for a channel that is not an own station, and the dialog then behaves as
    // for a new one.
    if (recordId > 0)
        m_station = dynamic_cast<cUserDefinedStation*>(
            Database::instance()->getChannel(recordId + kUserStationOffset));
}

NewStation::~NewStation()
{
    // A test still running reports to nobody: the tester goes with the dialog.
    stopTester();
}

QString NewStation::titleText() const
{
    return m_station ? tr("TEXT_POPUP_ADDOWN_TITEL_EDIT") : tr("TEXT_POPUP_ADDOWN_TITEL");
}

QString NewStation::buttonText() const
{
    return m_station ? tr("TEXT_POPUP_SAVE") : tr("TEXT_POPUP_ADD");
}

// Defined here because converting PlayerPopupBig to its base needs the full class, which the
// header only declares.
PlayerPopup* NewStation::waitPopup() const
{
    return m_waitPopup.data();
}

PlayerPopup* NewStation::warningPopup() const
{
    return m_warningPopup.data();
}

int NewStation::savedId() const
{
    return m_station ? m_station->getId() : 0;
}

void NewStation::buildContent(QWidget* container)
{
    auto* grid = new QGridLayout(container);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(11);
    grid->setContentsMargins(0, 0, 0, 0);
    // Width left over goes to the fields, not to the captions.
    grid->setColumnStretch(1, 1);

    m_name = new LineEdit(FieldFont, QString(), container);
    m_nameLabel = addRow(grid, 1, tr("TEXT_POPUP_ADDOWN_STATION"), m_name);
    grid->addWidget(m_name, 1, 1);

    m_homepage = new LineEdit(FieldFont, QString(), container);
    m_homepageLabel = addRow(grid, 2, tr("TEXT_POPUP_ADDOWN_HOME"), m_homepage);
    grid->addWidget(m_homepage, 2, 1);

    m_genre = new ComboBox(FieldFont, container);
    m_genre->setMaxVisibleItems(6);
    m_genreLabel = addRow(grid, 3, tr("TEXT_POPUP_ADDOWN_GENRE"), m_genre);
    grid->addWidget(m_genre, 3, 1);

    m_url = new LineEdit(FieldFont, QString(), container);
    m_streamLabel = addRow(grid, 4, tr("TEXT_POPUP_ADDOWN_STREAM"), m_url);
    // Field and button together fill one grid cell. The field's minimum of 180 px is reduced by
    // the 5 px gap and the button's width: a button 20 px wide would leave 155 px.
    auto* urlRow = new QHBoxLayout();
    urlRow->setSpacing(5);
    urlRow->addWidget(m_url);
    grid->addLayout(urlRow, 4, 1);
    // Beside the field in its row: a column of its own could be squeezed under the field.
    m_help = new Button(SkinPicture::HelpButton, container);
    m_help->setToggle(false);
    connect(m_help, &Button::hoverActionStart, this, &NewStation::slotShowUrlHelp);
    urlRow->addWidget(m_help);
    // The address field and its help together are as wide as the fields above.
    m_url->setMinimumWidth(m_url->minimumWidth() - urlRow->spacing() - m_help->width());

    // The line that says why an input was refused stands where a spacer of 22 px would.
    auto* reason = new Label(LabelFont, QString(), container);
    reason->setMinimumHeight(22);
    grid->addWidget(reason, 5, 0, 1, 2);
    m_refusal = std::make_unique<RefusalNote>(reason);

    fillGenres();
}

void NewStation::fillGenres()
{
    // The join keeps the genres that no relation row names as main_id, that is, those without
    // sub-genres.
    BrowseDialogForm::fillGenreBox(
        m_genre, &m_genreNames,
        QStringLiteral(
            "SELECT name, define_genre.id FROM define_genre LEFT JOIN relation_genre_genre on "
            "define_genre.id = relation_genre_genre.main_id WHERE relation_genre_genre.id IS NULL "
            "ORDER BY define_genre.name"));
}

void NewStation::buildFrame()
{
    // The base has to run first: the fields filled below are created in buildContent().
    PopupWidget::buildFrame();
    if (m_station) {
        m_name->setText(m_station->getDisplayName());
        m_url->setText(m_station->getStreamUrl());
        m_homepage->setText(m_station->getHomepage());
        // A genre that is not offered leaves the box without a current entry.
        if (m_station->getGenreId() >= 1) {
            // findData() gives -1 for an unknown genre and 0 for the box's first entry, and
            // neither counts as a match. If nothing else is chosen, saving then stores genre 0.
            const int index = m_genre->findData(m_station->getGenreId());
            m_genre->setCurrentIndex(index > 0 ? index : -1);
        }
    }
    m_name->setFocus(Qt::OtherFocusReason);
}

// Looks for known names inside the codec text, case-sensitively and in this order, so a text
// containing both MP3 and RealAudio counts as MP3. A codec without a match gives 0, as does a name
// that has no row in define_streamformat.
int NewStation::formatIdForCodec(const QString& codec)
{
    static const char* const kFormatOfName = "SELECT id FROM define_streamformat WHERE name = ?";
    if (codec.contains(QLatin1String("MP3")))
        return lookupId(QString::fromLatin1(kFormatOfName), QStringLiteral("MP3"));
    if (codec.contains(QLatin1String("Windows Media")))
        return lookupId(QString::fromLatin1(kFormatOfName), QStringLiteral("Windows Media"));
    if (codec.contains(QLatin1String("RealAudio")))
        return kRealAudioFormat;
    return 0;
}

void NewStation::onOk()
{
    if (isTesting())
        return;
    m_refusal->clear();
    const QString name = m_name->text();
    const QString url = m_url->text().trimmed();
    // Both fields are checked before returning, so a single OK can refuse both. A name made of
    // spaces counts as empty.
    if (name.trimmed().isEmpty())
        m_refusal->refuse(m_nameLabel, m_name, tr("TEXT_POPUP_ADDOWN_NO_NAME"));
    if (url.isEmpty())
        m_refusal->refuse(m_streamLabel, m_url, tr("TEXT_POPUP_ADDOWN_NO_STREAM"));
    else if (!BrowseDialogForm::isWebAddress(url))
        m_refusal->refuse(m_streamLabel, m_url, tr("TEXT_POPUP_REFUSED_WEB_ADDRESS"));
    if (!m_refusal->reason().isEmpty())
        return;

    fadeOut();
    m_waitPopup = new PlayerPopupBig(tr("TEXT_POPUP_ADDOWN_WAIT_TITEL"),
                                     tr("TEXT_POPUP_ADDOWN_WAIT_TEXT"), 3, this);
    m_waitPopup->setAnimation(SkinPicture::BusyAnimation);
    connect(m_waitPopup->addButton(0, tr("TEXT_POPUP_CANCEL")), &Label::clicked, this,
            &NewStation::cancelStreamTest);

    m_tester = new cTestMaster();
    cTestMaster::Timing timing;
    // The tick must not be longer than the whole limit: the default of 20000 ms keeps ticks of
    // 1000 ms, while a limit of 300 ms shortens them to 300 ms.
    timing.tickMs = qMin(kTestTickMs, m_testLimitMs);
    timing.instanceLimitMs = m_testLimitMs;
    m_tester->setTiming(timing);
    // Connected before the test starts, so a report sent early is not missed.
    connect(m_tester.data(), &cTestMaster::TestFinished, this, &NewStation::StreamTestResult);
    m_tester->TestStream(url);
}

void NewStation::stopTester()
{
    if (!m_tester)
        return;
    // Cut off at once, because the tester lives on until the event loop deletes it and could still
    // report.
    m_tester->disconnect(this);
    // The tester may be inside its own report: it goes when that is done.
    m_tester->deleteLater();
    // From here on isTesting() is false and OK works again, even though the object may still
    // exist.
    m_tester = nullptr;
}

void NewStation::cancelStreamTest()
{
    stopTester();
    if (m_waitPopup)
        m_waitPopup->closePopup();
    m_waitPopup = nullptr;
    show();
}

void NewStation::markStreamField()
{
    m_refusal->clear();
    m_refusal->refuse(m_streamLabel, m_url, tr("TEXT_POPUP_ADDOWN_NOT_PLAYED"));
}

void NewStation::StreamTestResult(bool played, const QString& codec)
{
    // Neither a tester nor a waiting popup exists when slotWarnPopupButtonClicked() calls this
    // method; both steps allow for that.
    stopTester();
    if (m_waitPopup)
        m_waitPopup->closePopup();
    m_waitPopup = nullptr;

    if (!played) {
        m_warningPopup = new PlayerPopup(tr("TEXT_POPUP_ADDOWN_FAIL_TITEL"),
                                         tr("TEXT_POPUP_ADDOWN_FAIL_TEXT"), 1, this);
        Label* change = m_warningPopup->addButton(0, tr("TEXT_POPUP_CHANGE"));
        connect(change, &Label::clicked, m_warningPopup.data(), &PlayerPopup::closePopup);
        connect(change, &Label::clicked, this, &PopupWidget::show);
        connect(m_warningPopup->addButton(1, tr("TEXT_POPUP_IGNORE")), &Label::clicked, this,
                &NewStation::slotWarnPopupButtonClicked);
        // Marked before the listener answers, so the reason already stands in the dialog if it is
        // shown again.
        markStreamField();
        return;
    }

    const int formatId = formatIdForCodec(codec);
    // After a failed save m_station still points to m_created, so the next attempt saves the same
    // object instead of adding another.
    if (!m_station) {
        m_created = std::make_unique<cUserDefinedStation>();
        m_station = m_created.get();
    }
    m_station->setName(m_name->text());
    m_station->setHomepage(BrowseDialogForm::withWebScheme(m_homepage->text().trimmed()));
    m_station->setStreamUrl(m_url->text().trimmed());
    m_station->setGenreId(m_genre->currentData().toInt());
    m_station->setFormatId(formatId);
    if (!m_station->save()) {
        m_warningPopup = new PlayerPopup(tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                         tr("TEXT_POPUP_GENERAL_FAIL_TEXT"), 1, this);
        Label* ok = m_warningPopup->addButton(0, tr("TEXT_POPUP_OK"));
        connect(ok, &Label::clicked, this, &PopupWidget::show);
        return;
    }
    BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_ADDOWN_OK_TITEL"),
                                 tr("TEXT_POPUP_ADDOWN_OK_TEXT"), 0);
    // Reached after a successful save; the failure branch returns before anything is announced or
    // refreshed.
    emit stationChanged();
    FilterManager::instance()->slotRefreshListModel();
    FilterManager::instance()->updateModel();
    onFadeOutReady();
}

void NewStation::slotWarnPopupButtonClicked()
{
    // The pressed button is known through sender(), so a direct call does nothing. The id compared
    // below is the number given to addButton(), where 1 is the ignore button.
    auto* answer = qobject_cast<Label*>(sender());
    if (!answer)
        return;
    if (m_warningPopup)
        m_warningPopup->removeButtons();
    // Stored as MP3 without a further test; a failed save keeps the dialog with its notice.
    if (answer->id == 1)
        StreamTestResult(true, QStringLiteral("MP3"));
    else
        onFadeOutReady();
}

void NewStation::slotShowUrlHelp()
{
    // Reacts to a signal such as the button's hover; a direct call shows no bubble.
    if (!sender())
        return;
    BrowseDialogForm::showHelpBubble(m_help, tr("TEXT_BUBBLE_HELP_STREAMURL"), this);
}
