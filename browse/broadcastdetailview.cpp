/*
 * Fills the detail page of a broadcast and carries out the actions offered there. SetId() resolves
 * the list's row and the broadcast to show, which may be the row itself or one of its related
 * broadcasts, and then fills header, picture, info, status and functions from these two shared
 * pointers. The slots act on them too and afterwards call refresh(), or wait for a dialog to go
 * before they do. Changes reported by the database come back through followRecording(), which
 * compares a stored summary of the page with the current one and lays it out again if they differ.
 */
#include "broadcastdetailview.h"

#include "abstractlistview.h"
#include "broadcastseqwidget.h"
#include "browsescreen.h"
#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "deletesendung.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpageactions.h"
#include "detailstatuswidget.h"
#include "filtermanager.h"
#include "imagemanager.h"
#include "label.h"
#include "listpanels.h"
#include "log.h"
#include "logcategories.h"
#include "mp3presets.h"
#include "playercontrol.h"
#include "popupwidget.h"
#include "recordedfile.h"
#include "recordingclock.h"
#include "recordingsettings.h"
#include "recordingsteps.h"
#include "screendialoghost.h"
#include "sendung.h"
#include "skinatlas.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QTime>
#include <QTimer>

namespace
{

// Info column fonts.
constexpr int GenreFont = 52;
constexpr int LineFont = 53;
constexpr int OptionFont = 54;

// Pause between cancelling a recording and laying the page out again.
constexpr int CancelRefreshMs = 500;
// Audio books: their cast reads.
constexpr int kReadingGenre = 21;

// Free functions have no tr() of their own. The context given here is the class name, so that they
// share the catalogue entries of the members' tr(); the two have to stay equal.
QString translated(const char* key)
{
    return QCoreApplication::translate("BroadcastDetailView", key);
}

// An empty text still gets its two quotation marks, so callers that do not want them test for
// emptiness first.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Appends "<br/>", the label (plain text) and the value (HTML) when the value is set.
void appendLine(QString& text, const QString& label, const QString& value)
{
    if (!value.isEmpty())
        text += QStringLiteral("<br/>") + label.toHtmlEscaped() + value;
}

// "MP3, <rate> kbit/s".
QString mp3Text(int kbps)
{
    return translated("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3") + QStringLiteral(", ") +
           QString::number(kbps) + QLatin1Char(' ') + translated("TEXT_KBIT");
}

QString formatText(const cRecordingSettings& settings)
{
    // Any format other than 0 is shown as WAV without a rate. For 0 the preset supplies the name
    // and the rate, such as its name followed by " | MP3, 128 kbit/s"; a setting without a preset
    // gives an empty text.
    if (settings.getAufnahmeFormat() != 0)
        return translated("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV");
    const Mp3Presets::Preset* preset = Mp3Presets::find(settings.getFormatSetting());
    if (!preset)
        return QString();
    return translated(preset->key) + QStringLiteral(" | ") + mp3Text(preset->kbps);
}

// What a recording's files hold, which may differ from its options (an MP3 stream's own frames
// are recorded as they come): the kind and rate of the first readable file, named by the
// quality of that rate. The options' text when no file can be read.
QString recordedFormatText(const QStringList& files, const cRecordingSettings& settings)
{
    RecordedFile::Format format;
    // Stops at the first file with a known kind, so one unreadable file does not hide the format
    // of the others.
    for (const QString& path : files) {
        format = RecordedFile::format(path);
        if (format.kind != RecordedFile::Format::Unknown)
            break;
    }
    if (format.kind == RecordedFile::Format::Unknown)
        return formatText(settings);
    if (format.kind == RecordedFile::Format::Wav)
        return translated("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV");
    // Stays null when no preset fits, and then the rate is shown without a quality name.
    const Mp3Presets::Preset* quality = nullptr;
    if (!format.variable) {
        // A constant rate names its quality from the file itself, even where the options say
        // something else.
        quality = Mp3Presets::findConstant(format.kbps);
    } else if (settings.getAufnahmeFormat() == 0) {
        // A variable rate has no one value: the quality chosen when it was encoded so.
        const Mp3Presets::Preset* chosen = Mp3Presets::find(settings.getFormatSetting());
        if (chosen && chosen->flag)
            quality = chosen;
    }
    const QString rate = mp3Text(format.kbps);
    return quality ? translated(quality->key) + QStringLiteral(" | ") + rate : rate;
}

// "%1" filled with the minutes of a lead or overtime index; left unfilled outside the table.
QString widened(const QString& text, int index)
{
    const int minutes = RecordingSteps::leadMinutes(index);
    return minutes >= 0 ? DetailPageActions::fillPlaceholders(text, {QString::number(minutes)})
                        : text;
}

QString cutText(int cut)
{
    // Three outcomes: 0 has a text of its own, a cut without an amount shows the general text as
    // it stands, and a cut with an amount has the number filled in and its unit added.
    if (cut == 0)
        return translated("TEXT_DETAILS_TIMER_SETTINGS_CUT_PARAMS1");
    const QString text = translated("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2");
    const int amount = RecordingSteps::cutAmount(cut);
    if (amount == 0)
        return text;
    const char* unit = RecordingSteps::cutByMegabytes(cut) ? "TEXT_SETTINGS_CUTDIRECT_MB"
                                                           : "TEXT_SETTINGS_CUTDIRECT_MIN";
    return DetailPageActions::fillPlaceholders(text, {QString::number(amount)}) + QLatin1Char(' ') +
           translated(unit);
}

// An info line that shows a skin picture before its text (or only the picture).
void addIconLine(DetailInfoWidget* info, const QString& text, int picture, int gap)
{
    Label* line = info->addInfoLine(OptionFont, text, true);
    SkinAtlas* atlas = SkinAtlas::instance();
    // The line takes the picture's height. Its width is fixed just when there is no text, as it
    // would otherwise cut the text off.
    line->setFixedHeight(atlas->height(picture));
    if (text.isEmpty())
        line->setFixedWidth(atlas->width(picture));
    line->setIcon(picture, 0, 0, gap, 0);
}

AbstractListView* currentBroadcastList(BrowseScreen* screen)
{
    // Gives null for lists of any other kind and without a screen. SetId() then works without a
    // list index, and the page has no related broadcasts.
    const int kind = FilterManager::listKind(FilterManager::instance()->currentGroup());
    if (!screen || (kind != ListKinds::Broadcasts && kind != ListKinds::Recordings))
        return nullptr;
    return screen->currentListView();
}

// Subtitle and description of a programme-service broadcast by its display mode, as HTML made of
// the catalogue's fragments. The programme-tip list quotes an empty headline only in mode 3, and
// keeps the preview text of a recorded broadcast in mode 0.
void modeTexts(const cSendung* b, bool programmeTip, QString& subTitle, QString& description)
{
    // Both results are written to just where a mode has something to show, so the caller passes
    // them in empty; an unknown mode leaves them so.
    const QString preview = b->getVorschauBeschreibung();
    // The content's description stands in where there is no preview text.
    const QString previewOrContent = preview.isEmpty() ? b->getInhaltBeschreibung() : preview;
    const QString headline = b->getInhaltHeadline();
    switch (b->getVorschauDarstellungsart()) {
    case 0:
        if (programmeTip) {
            subTitle = preview;
        } else {
            // Outside the tip list a recorded broadcast skips its preview and shows the general
            // description, which also serves when the preview is empty.
            subTitle = b->getStatus() != cSendung::Recorded ? preview : QString();
            if (subTitle.isEmpty())
                subTitle = b->getSendungBeschreibung();
        }
        break;
    case 1:
        subTitle = previewOrContent;
        // In the tip list an empty headline adds nothing, which keeps a bare pair of quotation
        // marks off the page.
        if (!programmeTip || !headline.isEmpty())
            description = quoted(headline);
        appendLine(description, translated("TEXT_DETAILS_CONTENT_VON") + QLatin1Char(' '),
                   b->getInhaltInterpret());
        // The genre decides the word before the cast: one for reading, one for taking part.
        appendLine(description,
                   translated(b->getGenre() == kReadingGenre ? "TEXT_DETAILS_CONTENT_LIEST"
                                                             : "TEXT_DETAILS_CONTENT_MIT") +
                       QLatin1Char(' '),
                   b->getInhaltMitwirkende());
        appendLine(description, translated("TEXT_DETAILS_CONTENT_PRODUKTION") + QLatin1Char(' '),
                   b->getInhaltJahr());
        break;
    case 2:
        subTitle = preview;
        // The fields of this mode are joined without labels, one per line; empty ones leave no
        // blank line.
        description = b->getInhaltInterpret();
        appendLine(description, QString(), b->getInhaltWo());
        appendLine(description, QString(), b->getInhaltJahr());
        break;
    case 3:
        subTitle = previewOrContent;
        description = quoted(headline);
        appendLine(description, QString(), b->getInhaltInterpret());
        appendLine(description, QString(), b->getInhaltWo());
        appendLine(description, QString(), b->getInhaltJahr());
        appendLine(description, translated("TEXT_DETAILS_CONTENT_MIT"), b->getInhaltMitwirkende());
        break;
    default:
        break;
    }
}

// "Part n of m | " in grey before a subtitle.
QString partPrefix(const cSendung* b, bool font)
{
    // Part 0 counts as part 1. The filled text is escaped before the tags go around it, so a
    // special character in the catalogue cannot turn into markup.
    const int part = b->getVorschauAktuellerTeil() == 0 ? 1 : b->getVorschauAktuellerTeil();
    const QString parts = DetailPageActions::fillPlaceholders(
                              translated("TEXT_DETAILS_CONTENT_FOLGE"),
                              {QString::number(part), QString::number(b->getVorschauAnzahlTeile())})
                              .toHtmlEscaped();
    // The tip list asks for the font tag and the other lists for the span; the colour is the same.
    return font ? QStringLiteral("<font color=\"#666666\">") + parts + QStringLiteral(" | </font>")
                : QStringLiteral("<span style=\"color:#666666\">") + parts +
                      QStringLiteral(" | </span>");
}

} // namespace

BroadcastDetailView::BroadcastDetailView(QWidget* parent) : DetailView(parent)
{
    // The signal comes for any picture that has been loaded. SetBild() ignores which one it was
    // and asks again for the page's own.
    connect(ImageManager::instance(), &ImageManager::imageLoaded, this,
            &BroadcastDetailView::SetBild);
    // A recording that begins, holds its first audio or ends: the open page follows. The
    // changes of one moment are looked at once.
    m_recordingChange.setSingleShot(true);
    m_recordingChange.setInterval(0);
    connect(&m_recordingChange, &QTimer::timeout, this, &BroadcastDetailView::followRecording);
    // The queued connection lets the database finish the change it is reporting before the page
    // reads from it, and starting a running timer again merges further changes into one call.
    // qOverload picks the start() without an interval.
    connect(Database::instance(), &Database::updateRecording, &m_recordingChange,
            qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

QList<cSendung*> BroadcastDetailView::related()
{
    // Without a row, related ids or a valid list index there is nothing to ask for. getFolgen()
    // gets the index of the list, so the result depends on the row still being there.
    if (!m_rowBroadcast || m_relatedIds.isEmpty() || !m_listIndex.isValid())
        return {};
    return m_rowBroadcast->getFolgen(m_listIndex);
}

// An id that cannot be loaded, or a related position past the row's list, leaves the page as
// it was: it keeps showing, and acting on, its previous item.
void BroadcastDetailView::SetId(int id, int second)
{
    // Id 0 empties the page's state. The slots and SetBild() test these pointers and do nothing
    // while they are null.
    if (id == 0) {
        DetailView::SetId(id, second);
        m_rowBroadcast = nullptr;
        m_shownBroadcast = nullptr;
        return;
    }
    cSendung* row = Database::instance()->getSendung(id);
    if (!row)
        return;

    QPersistentModelIndex index;
    // The index is looked up anew at every call and stays invalid if the open list is of another
    // kind or does not hold the row.
    if (AbstractListView* list = currentBroadcastList(browseScreen()))
        index = list->rowIndex(list->rowOfId(id));
    QList<int> relatedIds;
    const QVariantList ids = index.isValid() ? index.data(Qt::UserRole).toList() : QVariantList();
    for (const QVariant& related : ids)
        relatedIds.append(related.toInt());

    cSendung* shown = row;
    // Positions count from 1, and 0 stands for the row itself. A value of 3 asks for the entry
    // with index 2 and needs at least three related ids.
    if (second > 0)
        shown = second - 1 < relatedIds.size() ? row->getFolge(index, second - 1) : nullptr;
    if (!shown)
        return;

    // From here on the call succeeds, and the members change together. Taking any of them over
    // before the checks above would leave the page showing one broadcast and acting on another.
    DetailView::SetId(id, second);
    m_rowBroadcast = row;
    m_shownBroadcast = shown;
    m_listIndex = index;
    m_relatedIds = relatedIds;
    // Group mode: the row has related broadcasts and none of them was picked, so the page speaks
    // for the whole group. Header, picture, options and the settings dialog depend on it.
    m_groupMode = !relatedIds.isEmpty() && second == 0;

    setHeader();
    SetBild();
    if (!contentBlock())
        return;
    // The previous item's sequence goes first, also when the new one has no related broadcasts to
    // put in its place.
    contentBlock()->setSequenceWidget(nullptr);
    if (!m_relatedIds.isEmpty()) {
        auto* sequence = new BroadcastSeqWidget;
        contentBlock()->setSequenceWidget(sequence);
        sequence->setSendung(row, second, related());
    }
    // fillInfo() uses the channel without a test of its own, so it must not run for an unknown
    // one.
    if (!Database::instance()->getChannel(shown->getChannelId()))
        return;
    fillInfo();
    fillStatus();
    fillFunctions();
    // Applies the new layout at once instead of with the next event, so that sizes are right when
    // SetId() returns.
    if (layout())
        layout()->activate();
    traceShown();
}

void BroadcastDetailView::traceShown() const
{
    // Collecting the texts walks through the labels of three blocks, which is worth doing just
    // when the category is logged.
    if (!lcBrowse().isDebugEnabled())
        return;
    QStringList texts;
    // The casts give the three block types a common one, which the braced list needs.
    for (const QWidget* block :
         {static_cast<const QWidget*>(statusBlock()), static_cast<const QWidget*>(infoBlock()),
          static_cast<const QWidget*>(functionBlock())})
        for (const Label* label : block->findChildren<Label*>()) {
            // Labels of the previous layout are hidden until they go.
            if (label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue;
            // Rich text is logged without its markup; labels that hold nothing but blanks are left
            // out.
            const QString shown = label->textFormat() == Qt::RichText
                                      ? htmlToPlainText(label->text())
                                      : label->text();
            if (const QString text = shown.trimmed(); !text.isEmpty())
                texts.append(text);
        }
    qCDebug(lcBrowse).noquote()
        << QStringLiteral("BroadcastDetailView %1 shows: %2").arg(id()).arg(texts.join(" | "));
}

void BroadcastDetailView::setHeader()
{
    DetailContentWidget* content = contentBlock();
    if (!content)
        return;
    // The tip list comes first, since there the row broadcast fills the header whatever its ids.
    // Otherwise an id of the programme service selects the full header, and a recording set by
    // hand has just its name.
    if (FilterManager::instance()->currentGroup() == FilterManager::BroadcastProgramTip) {
        setProgramContent(true);
    } else if (m_rowBroadcast->getSendungId() != 0) {
        setProgramContent(false);
    } else {
        content->setTitle(m_rowBroadcast->getSendungName());
        // Cleared on purpose: the texts of the previous broadcast would stay otherwise.
        content->setSubTitle(QString());
        content->setDescription(QString());
    }
}

// The header of a broadcast of the programme service: the programme-tip lists speak for the
// row broadcast, every other list for the shown one.
void BroadcastDetailView::setProgramContent(bool programmeTip)
{
    const cSendung* b = programmeTip ? m_rowBroadcast : m_shownBroadcast;
    const bool tip = b->getVorschauIstTipp() != 0;
    // The group is not looked up for the tip list, where series play no part in the header.
    const bool series = !programmeTip && m_shownBroadcast->loadGroupInfo() == cSendung::SeriesGroup;
    // A group that is not one series shows the programme as a whole.
    const bool wholeProgramme = !programmeTip && m_groupMode && !series;
    QString title;
    QString subTitle;
    QString description;

    if (programmeTip) {
        // An entry of the tip list that is not marked as a tip gets neither a title nor a text.
        // For a marked one the preview headline comes before the content's.
        if (tip)
            title = b->getVorschauHeadline().isEmpty() ? b->getInhaltHeadline()
                                                       : b->getVorschauHeadline();
    } else if (wholeProgramme) {
        const cChannel* channel = Database::instance()->getChannel(b->getChannelId());
        // The station followed by the quoted name of the programme; an unknown channel leaves the
        // part before the name empty.
        title = (channel ? channel->getDisplayName() : QString()) + QLatin1Char(' ') +
                quoted(b->getSendungName());
    } else {
        title = b->getDisplayTitle();
    }

    // A group that is no series has no common episode, so the programme's general description
    // takes the place of the texts by mode.
    if (wholeProgramme)
        subTitle = b->getSendungBeschreibung();
    else if (!programmeTip || tip)
        modeTexts(b, programmeTip, subTitle, description);
    // The part number belongs to one broadcast, so it is left out in group mode. A single part
    // gets no prefix.
    if (b->getVorschauAnzahlTeile() > 1 && (programmeTip || !m_groupMode))
        subTitle = partPrefix(b, programmeTip) + subTitle;
    // With related broadcasts a blank line ends whichever text comes last: the description, or the
    // subtitle when there is no description.
    if (!programmeTip && !m_relatedIds.isEmpty()) {
        if (!description.isEmpty())
            description += QStringLiteral("<br/><br/>");
        else
            subTitle += QStringLiteral("<br/><br/>");
    }
    contentBlock()->setTitle(title);
    contentBlock()->setSubTitle(subTitle);
    contentBlock()->setDescription(description);
}

void BroadcastDetailView::SetBild()
{
    // Also called by the image manager's signal, which can come before an item is set or after the
    // page was emptied.
    if (!m_rowBroadcast || !m_shownBroadcast || !contentBlock())
        return;
    // Same rule as for the list's rows: a group that is not a series gets the default logo, and
    // anything else the logo of the shown broadcast.
    const QString url = m_groupMode && m_rowBroadcast->loadGroupInfo() != cSendung::SeriesGroup
                            ? m_rowBroadcast->getLogoDefault()
                            : m_shownBroadcast->getLogoUrl();
    QImage image = ImageManager::instance()->getImage(url, false);
    // While the picture is fetched the placeholder stands in; imageLoaded() comes back here.
    if (image.isNull())
        image = SkinAtlas::instance()->picture(SkinPicture::NoGenreCover);
    contentBlock()->setPixmap(QPixmap::fromImage(image));
}

void BroadcastDetailView::fillInfo()
{
    // Needs a row, a shown broadcast and a known channel, which SetId() has made sure of.
    DetailInfoWidget* info = infoBlock();
    cSendung* shown = m_shownBroadcast;
    const QDateTime start = dateTimeFromString(shown->getDatum());
    // Stays empty for an unreadable start, and that is what selects the plain time line further
    // down.
    const QString endText = start.isValid()
                                ? start.addSecs(shown->getDauer()).toString(QStringLiteral("HH:mm"))
                                : QString();
    QString duration;
    // Recorded broadcasts alone have a duration text: 5025 seconds become " (01:23:45)". For the
    // others it is empty and can be appended without a test.
    if (shown->getStatus() == cSendung::Recorded) {
        const int seconds = shown->getDauer();
        // 24 hours or more make no time of day: no duration then.
        duration = QTime(seconds / 3600, seconds % 3600 / 60, seconds % 60)
                       .toString(QStringLiteral(" (hh:mm:ss)"));
    }

    info->clear();
    if (m_groupMode) {
        // The group's info names the row's genre and the rhythm of its recording instead of one
        // date.
        info->addInfoLine(GenreFont, m_rowBroadcast->getPlainGenreName());
        info->addInfoLine(LineFont, shown->getPeriodicalRecordingText() + duration);
    } else {
        info->addInfoLine(GenreFont, shown->getPlainGenreName());
        if (!endText.isEmpty()) {
            QString line = displayDateText(start, QStringLiteral("ddd, dd.MM.yy | HH:mm"));
            // A recorded broadcast shows how long it is, any other when it ends.
            line += shown->getStatus() == cSendung::Recorded
                        ? duration
                        : QStringLiteral(" - ") + endText + duration;
            info->addInfoLine(LineFont, line);
        } else {
            info->addInfoLine(LineFont, timeString(shown->getDatum()));
        }
    }
    const cChannel* channel = Database::instance()->getChannel(shown->getChannelId());
    info->addInfoLine(LineFont, shown->getSendungId() != 0 ? shown->getPlainChannelTitle(channel)
                                                           : channel->getPlainDisplayName());

    const bool hasHome = !m_rowBroadcast->getHomepage().isEmpty();
    // The button may be missing, so the result is tested. A broadcast without a homepage gets no
    // connection, and a click then does nothing.
    if (Label* home = info->addTopButton(tr("TEXT_OPTIONS_TOOL_HOME_BROADCAST"), hasHome);
        home && hasHome)
        connect(home, &Label::clicked, this, &BroadcastDetailView::slotGoHome);
    // Recommending needs an id of the programme service, which a recording set by hand does not
    // have.
    const bool recommendable = shown->getSendungId() != 0;
    if (Label* recommend =
            info->addSecondButton(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST"), recommendable);
        recommend && recommendable)
        connect(recommend, &Label::clicked, this, &BroadcastDetailView::slotRecommend);

    // A programme entry has no recording options, but its state is stored all the same, with an
    // empty format. Without it followRecording() would compare against the state of an earlier
    // item.
    if (shown->getStatus() != cSendung::Programme)
        addRecordingOptions();
    else
        m_recordingState = recordingState(QString());
}

// The options of the shown broadcast; in group mode those of its regular recording.
int BroadcastDetailView::settingsKey() const
{
    if (!m_groupMode)
        return m_shownBroadcast->getId();
    // A regular recording is addressed by its negative id, which keeps it apart from single
    // broadcasts: group 12 gives the key -12. Without a group the key is 0.
    const int group = Sql::firstValue("select periodical_recording_id from "
                                      "pdb_group_recording where "
                                      "pdb_group_recording.sendungen_id = ?",
                                      {id()})
                          .toInt();
    return group > 0 ? -group : 0;
}

// Recorded or being recorded: what its file holds; otherwise the options.
QString BroadcastDetailView::shownFormat(const cRecordingSettings& settings) const
{
    // A running recording has files as well, so its format can change on the page once the first
    // audio has been written.
    const int status = m_shownBroadcast->getStatus();
    const bool hasFile = status == cSendung::Recorded || status == cSendung::Recording;
    return hasFile ? recordedFormatText(m_shownBroadcast->getDateien(), settings)
                   : formatText(settings);
}

QString BroadcastDetailView::recordingState(const QString& format) const
{
    cSendung* shown = m_shownBroadcast;
    // Puts what the page shows of a recording into one text, so that a single comparison finds a
    // change. Status 3 for both broadcasts, no protection and 600 seconds begin it with 3|3|0|600.
    // A new detail on the page that follows the recording has to be added here.
    QStringList state;
    for (int value : {m_rowBroadcast->getStatus(), shown->getStatus(), shown->getGeschuetzt(),
                      shown->getDauer()})
        state.append(QString::number(value));
    // The overlap is looked up for planned recordings alone, since fillStatus() shows it just for
    // them.
    if (shown->getStatus() == cSendung::Planned)
        state.append(QString::number(shown->hasOverlappingRecording()));
    state.append(format);
    return state.join(QLatin1Char('|'));
}

void BroadcastDetailView::followRecording()
{
    if (id() == 0 || !m_rowBroadcast || !m_shownBroadcast)
        return;
    // A record the cache gave up is read afresh by the layout.
    if (Database::instance()->getSendung(id()) == m_rowBroadcast) {
        QString format;
        // Built the same way as in fillInfo() and addRecordingOptions(), including the empty
        // format for programme entries; a difference between them would make each report lay the
        // page out again.
        if (m_shownBroadcast->getStatus() != cSendung::Programme) {
            cRecordingSettings settings;
            settings.load(settingsKey());
            format = shownFormat(settings);
        }
        // Nothing visible has changed, so the page is left as it is.
        if (recordingState(format) == m_recordingState)
            return;
    }
    refresh();
}

void BroadcastDetailView::addRecordingOptions()
{
    DetailInfoWidget* info = infoBlock();
    cSendung* shown = m_shownBroadcast;
    const int key = settingsKey();
    cRecordingSettings settings;
    // In group mode the negative key loads the options of the regular recording, otherwise those
    // of the one broadcast.
    settings.load(key);
    const QString format = shownFormat(settings);
    // Stored along with what is shown, from the same format text, so that the next report is
    // measured against this layout.
    m_recordingState = recordingState(format);

    info->addSpacing(8);
    // Lead, overtime and cutting matter until the recording is done; afterwards the format and the
    // protection are left to show.
    if (shown->getStatus() == cSendung::Recorded) {
        if (shown->getGeschuetzt()) {
            info->addInfoLine(OptionFont, format + QStringLiteral(" | "), true);
            addIconLine(info, QString(), SkinPicture::ProtectedIcon, 0);
            // An empty line in font 0 follows the pieces added with true, here and at the end of
            // the method; it has to stay the last one.
            info->addInfoLine(0, QString());
        } else {
            info->addInfoLine(OptionFont, format);
        }
        return;
    }
    info->addInfoLine(OptionFont, format);
    // Lead and overtime in one text: a lead of 5 minutes gives "-5", then "/+" and the filled
    // overtime text from the catalogue.
    const QString times =
        widened(QStringLiteral("-%1"), settings.getAnfangVerlaengern()) + QStringLiteral("/+") +
        widened(tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), settings.getEndeVerlaengern());
    addIconLine(info, times, SkinPicture::TimeIcon, 2);
    info->addInfoLine(OptionFont, QStringLiteral(" | "), true);
    addIconLine(info, cutText(settings.getSchneiden()), SkinPicture::CutIcon, 2);
    // Shutdown has an icon without words, so it is shown just when it is switched on.
    if (settings.getRunterfahren()) {
        info->addInfoLine(OptionFont, QStringLiteral(" | "), true);
        addIconLine(info, QString(), SkinPicture::ShutdownIcon, 0);
    }
    info->addInfoLine(0, QString());
}

void BroadcastDetailView::fillStatus()
{
    DetailStatusWidget* status = statusBlock();
    // Cleared before the status is known: recorded broadcasts and programme entries leave the
    // block empty.
    status->clear();
    cSendung* shown = m_shownBroadcast;
    // Being in any group, a series or not, counts as regular here.
    const bool regular = shown->loadGroupInfo() != cSendung::NoGroup;
    if (shown->getStatus() == cSendung::Planned) {
        const bool overlap = shown->hasOverlappingRecording();
        status->addStatusIcon(overlap ? SkinPicture::OverlapMark : SkinPicture::PlannedMark);
        status->addStatusLine(tr(overlap ? "TEXT_STATUS_RECOVERLAP" : "TEXT_STATUS_RECOK"));
        if (regular)
            status->addStatusIcon(SkinPicture::RegularMark);
    } else if (shown->getStatus() == cSendung::Recording) {
        status->addStatusIcon(SkinPicture::RecordingNowMark);
        if (regular)
            status->addStatusIcon(SkinPicture::RegularMark);
        status->addStatusLine(tr("TEXT_STATUS_RECON"));
    }
}

void BroadcastDetailView::fillFunctions()
{
    DetailFunctionWidget* functions = functionBlock();
    functions->clear();
    // The slots are passed by name through SLOT(), so the compiler does not notice a renamed one;
    // these strings and the declarations have to change together. In each case below the first
    // function has kind 0 and the others have kind 1.
    const auto add = [&](int kind, int picture, const char* key, const char* slot) {
        functions->addFunction(kind, picture, tr(key), QString(), slot, this);
    };
    cSendung* shown = m_shownBroadcast;
    cSendung* row = m_rowBroadcast;
    switch (shown->getStatus()) {
    case cSendung::Programme:
        // Before its start a broadcast can just be planned. From then on listening comes first,
        // and the timer moves behind it.
        if (RecordingClock::now() < dateTimeFromString(shown->getDatum())) {
            add(0, SkinPicture::RecordingTimerIcon, "TEXT_OPTIONS_TIMER", SLOT(slotTimer()));
        } else {
            add(0, SkinPicture::ListenIcon, "TEXT_OPTIONS_LISTEN", SLOT(slotWiedergebenSender()));
            add(1, SkinPicture::TimerIcon, "TEXT_OPTIONS_TIMER", SLOT(slotTimer()));
        }
        break;
    case cSendung::Planned:
    case cSendung::Recording:
        // The row decides this and not the shown broadcast, because slotWiedergeben() plays by the
        // row's id.
        if (row->getStatus() == cSendung::Recording) {
            add(0, SkinPicture::ListenIcon, "TEXT_OPTIONS_LISTEN", SLOT(slotWiedergeben()));
            add(1, SkinPicture::SettingsIcon, "TEXT_OPTIONS_SETTINGS_DET",
                SLOT(slotAufnahmeEinstellungen()));
        } else {
            add(0, SkinPicture::RecordingSettingsIcon, "TEXT_OPTIONS_SETTINGS_DET",
                SLOT(slotAufnahmeEinstellungen()));
        }
        // Without a duration no regular recording is offered. The caption tells which way
        // slotRegelmaessigAufnehmen() will switch, since both test the row's group.
        if (row->getDauer() != 0)
            add(1, SkinPicture::RegularRecordingIcon,
                row->loadGroupInfo() != cSendung::NoGroup ? "TEXT_OPTIONS_REC_ONCE_DET"
                                                          : "TEXT_OPTIONS_REC_REGULAR_DET",
                SLOT(slotRegelmaessigAufnehmen()));
        add(1, SkinPicture::StopRecordingIcon, "TEXT_OPTIONS_REC_STOP_DET",
            SLOT(slotAufnahmeAbbrechen()));
        // A timer the listener set by hand can be changed.
        if (shown->getStatus() != cSendung::Recording && shown->getSendungId() == 0 && !m_groupMode)
            add(1, SkinPicture::SettingsIcon, "TEXT_OPTIONS_PROGRAMSETTINGS",
                SLOT(slotSendungsEinstellungen()));
        break;
    case cSendung::Recorded:
        add(0, SkinPicture::ListenIcon, "TEXT_OPTIONS_LISTEN", SLOT(slotWiedergeben()));
        add(1, SkinPicture::ProtectedIcon,
            shown->getGeschuetzt() ? "TEXT_OPTIONS_PROTECT_OFF" : "TEXT_OPTIONS_PROTECT",
            SLOT(slotProtect()));
        add(1, SkinPicture::CategoryIcon, "TEXT_OPTIONS_KATEGORIE", SLOT(slotAddCategory()));
        add(1, SkinPicture::DeleteIcon, "TEXT_OPTIONS_DELETE", SLOT(slotDelete()));
        break;
    default:
        break;
    }
    // Comes last, when the number of functions is known.
    functions->balanceColumns();
}

void BroadcastDetailView::popup(const char* title, const char* text, int kind)
{
    // Takes catalogue keys and translates them here, so callers pass plain literals.
    DetailPageActions::showPopup(this, tr(title), tr(text), kind);
}

void BroadcastDetailView::leaveItem()
{
    DetailPageActions::leaveItem(this);
}

void BroadcastDetailView::slotTimer()
{
    cSendung* row = m_rowBroadcast;
    // When plan() reports no success the page stays as it is and no report is sent.
    if (!row || !row->plan(DetailPageActions::popupHost(this)))
        return;
    // Read before refresh(), so that the report does not depend on the row once the page has been
    // laid out again.
    const int sendungId = row->getSendungId();
    const int vorschauId = row->getVorschauId();
    refresh();
    // A report: the request object disposes of itself.
    (new cInternet(QCoreApplication::instance()))->SendRecordingEntry(sendungId, vorschauId);
}

void BroadcastDetailView::slotAufnahmeEinstellungen()
{
    if (!m_shownBroadcast)
        return;
    QList<int> ids;
    // In group mode the dialog gets the ids of the related broadcasts, otherwise the shown one. A
    // group that yields no members opens no dialog.
    if (m_groupMode) {
        for (cSendung* member : related())
            ids.append(member->getId());
    } else {
        ids.append(m_shownBroadcast->getId());
    }
    ScreenDialogHost* dialogs = ScreenDialogHost::instance();
    if (!dialogs || ids.isEmpty())
        return;
    // The dialog's end is the sign to lay the page out again, whether the settings were changed or
    // not.
    if (PopupWidget* dialog = dialogs->openRecordingSettings(ids, m_groupMode, this))
        connect(dialog, &QObject::destroyed, this, &DetailView::refresh);
}

void BroadcastDetailView::slotRegelmaessigAufnehmen()
{
    cSendung* row = m_rowBroadcast;
    if (!row)
        return;
    // A switch: a broadcast that already belongs to a group leaves it, and one without a group
    // gets a regular recording.
    if (row->loadGroupInfo() != cSendung::NoGroup) {
        row->deletePeriodicalRecording();
        popup("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL",
              "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT", 0);
    } else if (row->getSendungId() == 0) {
        // A recording set by hand asks for its rhythm in a dialog. Nothing has changed yet when
        // the method returns, so the refresh waits until the dialog has gone.
        ScreenDialogHost* dialogs = ScreenDialogHost::instance();
        if (PopupWidget* dialog =
                dialogs ? dialogs->openRegularRecording(row->getId(), this) : nullptr)
            connect(dialog, &QObject::destroyed, this, &DetailView::refresh);
        return;
    } else {
        // The result selects the message: 1 for a regular programme, 2 for one in several parts.
        // Any other value shows none, but the list and the page are brought up to date all the
        // same.
        const int kind = row->sendRecordingEntry();
        if (kind == 1)
            popup("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL",
                  "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT", 0);
        else if (kind == 2)
            popup("TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL",
                  "TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT", 0);
    }
    // The list is renewed first, because the page takes its related broadcasts from there. The
    // base class's SetId() then sets the position back to 0 without a layout, as the old position
    // may not exist in the new group, and refresh() does the layout.
    FilterManager::instance()->updateModel();
    DetailView::SetId(id(), 0);
    refresh();
}

// A planned recording is cancelled with its armed timers, so that it does not start later.
void BroadcastDetailView::slotAufnahmeAbbrechen()
{
    // Kept in a local variable, because moving to the neighbour below changes the page's own
    // pointer while the cancelling still means this row.
    cSendung* row = m_rowBroadcast;
    if (!row)
        return;
    // The regular recording ends as well, otherwise the broadcast would still belong to a rhythm
    // after it was cancelled.
    if (row->loadGroupInfo() != cSendung::NoGroup) {
        row->deletePeriodicalRecording();
        popup("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL",
              "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT", 0);
    }
    if (row->getStatus() == cSendung::Planned) {
        const bool plannedList =
            FilterManager::instance()->currentGroup() == FilterManager::RecordingPlanned;
        // In the list of planned recordings the row is about to disappear. The page moves on while
        // the neighbours can still be found, and without one the list is shown.
        if (plannedList && !moveToNeighbour())
            if (BrowseScreen* screen = browseScreen())
                screen->showListView();
        row->AbortTimer(true);
        if (plannedList) {
            // The page has left the cancelled item, so the list is renewed and no delayed refresh
            // is needed.
            FilterManager::instance()->slotRefreshListModel();
            return;
        }
    } else {
        // Anything that is not planned is stopped as a running recording.
        row->OnStopRecordTimer();
    }
    // The timer is bound to the page, so nothing happens if the page has gone before the time is
    // up.
    QTimer::singleShot(CancelRefreshMs, this, &DetailView::refresh);
}

void BroadcastDetailView::slotSendungsEinstellungen()
{
    if (!m_rowBroadcast || !m_shownBroadcast)
        return;
    ScreenDialogHost* dialogs = ScreenDialogHost::instance();
    // Without a dialog host there is no dialog and nothing to connect; otherwise the page follows
    // when the dialog has gone.
    if (PopupWidget* dialog = dialogs
                                  ? dialogs->editManualRecording(m_rowBroadcast->getChannelId(),
                                                                 m_shownBroadcast->getId(),
                                                                 DetailPageActions::popupHost(this))
                                  : nullptr)
        connect(dialog, &QObject::destroyed, this, &DetailView::refresh);
}

void BroadcastDetailView::slotWiedergebenSender()
{
    PlayerControl* control = playerControl();
    if (!m_shownBroadcast || !control)
        return;
    // Plays the station live and not a file, so the channel of the shown broadcast is enough.
    const int channelId = m_shownBroadcast->getChannelId();
    control->playChannel(channelId);
    Log::instance()->addEntry(
        QStringLiteral("BroadcastDetailView - Play Channel %1").arg(channelId));
}

void BroadcastDetailView::slotWiedergeben()
{
    PlayerControl* control = playerControl();
    if (!m_rowBroadcast || !control)
        return;
    QStringList files;
    QStringList titles;
    int startIndex = 0;
    // Queues the files of the related broadcasts in list order and begins with the shown one. With
    // 2, 1 and 3 files and the third broadcast shown, playback starts at index 3. If the shown one
    // is not among them the index stays 0.
    for (cSendung* member : related()) {
        if (member == m_shownBroadcast)
            startIndex = files.size();
        files += member->getDateien();
        titles += member->getInfoLines();
    }
    // Without related files the recording is played by its id alone. The lists passed below are
    // local, so their addresses are good for the length of the call.
    if (files.isEmpty())
        control->playRecording(id());
    else
        control->playRecording(id(), &files, &titles, startIndex);
}

void BroadcastDetailView::slotProtect()
{
    if (!m_rowBroadcast)
        return;
    // The action reports the outcome itself and deletes itself.
    (new deleteSendung(m_rowBroadcast, DetailPageActions::popupHost(this), this))
        ->DoSchuetzen(m_rowBroadcast->getGeschuetzt() != 0);
    // Shows the new caption of the function and the protected icon.
    refresh();
}

void BroadcastDetailView::slotAddCategory()
{
    if (!m_rowBroadcast)
        return;
    // The category is created for the row's broadcast, also while the page shows a related one.
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openNewCategory(m_rowBroadcast->getId(), ScreenDialogHost::CategoryBroadcast,
                                 DetailPageActions::popupHost(this));
}

// Asks first; a recording that runs is stopped before its files go.
void BroadcastDetailView::slotDelete()
{
    cSendung* row = m_rowBroadcast;
    if (!row)
        return;
    // The answer comes later: the page may have moved on or gone by then.
    const QPointer<BroadcastDetailView> self(this);
    DetailPageActions::askYes(this, tr("TEXT_POPUP_DELETE_TITEL"), tr("TEXT_POPUP_DELETE_TEXT"),
                              [self, row] {
                                  // The row is used as a mark of identity: if the page shows
                                  // another one when the answer comes, the pointers differ and
                                  // nothing is deleted.
                                  if (self && row == self->m_rowBroadcast)
                                      self->deleteShown();
                              });
}

void BroadcastDetailView::deleteShown()
{
    cSendung* row = m_rowBroadcast;
    // Without a parent: a running recording goes once it has ended, and the listener is told
    // also when this page has gone by then.
    auto* action = new deleteSendung(row, DetailPageActions::popupHost(this));
    // Set before DoDelete(), so that the outcome is not missed if the deletion finishes at once.
    // The callback holds the page through a QPointer, as it may come long after.
    action->setDeleted([self = QPointer<BroadcastDetailView>(this), row](bool) {
        // The rows go only when every file went; otherwise the page keeps the broadcast.
        if (!self || self->m_rowBroadcast != row ||
            Sql::firstValue("select count(*) from pdb_sendungen where id = ?", {row->getId()})
                    .toInt() != 0)
            return;
        // Cleared before leaving the item, so that a late picture or a report from the database
        // finds no pointer to the deleted broadcast.
        self->m_rowBroadcast = nullptr;
        self->m_shownBroadcast = nullptr;
        self->leaveItem();
    });
    action->DoDelete();
}

void BroadcastDetailView::slotGoHome()
{
    // The homepage belongs to the row, the same source fillInfo() used to decide about the button.
    if (m_rowBroadcast)
        DetailPageActions::openHomepage(m_rowBroadcast->getHomepage());
}

void BroadcastDetailView::slotRecommend()
{
    if (!m_rowBroadcast)
        return;
    // Recommends the row's broadcast; fillInfo() connects the button when the shown one has an id
    // of the programme service.
    if (ScreenDialogHost* dialogs = ScreenDialogHost::instance())
        dialogs->openRecommend(m_rowBroadcast->getId(), ScreenDialogHost::RecommendBroadcast,
                               DetailPageActions::popupHost(this));
}
