/*
 * Plays recordings, expands their rows and keeps the list current. Both click handlers end in
 * play(), with part 0 for the row itself and n + 1 for a related row. play() either shows the
 * details or asks playList() for the files that still exist and hands them to the player. Schedule
 * changes arrive from the database as a signal and refresh the list.
 */
#include "recordingview.h"

#include "abstractviewdelegate.h"
#include "database.h"
#include "filtermanager.h"
#include "listscreenhost.h"
#include "playercontrol.h"
#include "sendung.h"

#include <QFileInfo>

namespace
{
constexpr int kPlanned = 1;

cSendung* broadcastOf(const QModelIndex& index)
{
    return index.isValid() ? Database::instance()->getSendung(index.data().toInt()) : nullptr;
}

// Appends the files of one part that still exist, with their titles.
void appendExisting(RecordingView::PlayList& list, const QStringList& files,
                    const QStringList& titles)
{
    for (int i = 0; i < files.size(); ++i) {
        if (!QFileInfo(files.at(i)).isFile())
            continue;
        list.files.append(files.at(i));
        // value() gives an empty title where there are fewer titles than files, so both lists stay
        // equally long and one index fits both.
        list.titles.append(titles.value(i));
    }
}
} // namespace

RecordingView::RecordingView(QWidget* parent) : BroadcastView(parent)
{
    setAccessibleName(tr("Aufnahmen"));
    // Queued, so the refresh runs from the event loop and not in the middle of the database's
    // emit.
    connect(Database::instance(), &Database::updateRecording, this,
            &RecordingView::onRecordingChanged, Qt::QueuedConnection);
}

void RecordingView::onRecordingChanged()
{
    if (isVisible())
        FilterManager::instance()->slotRefreshListModel();
}

bool RecordingView::isExpanded(const QModelIndex& index) const
{
    const cSendung* broadcast = broadcastOf(index);
    return broadcast && broadcast->isExpanded();
}

void RecordingView::toggleExpanded(const QModelIndex& index)
{
    cSendung* broadcast = broadcastOf(index);
    if (!broadcast)
        return;
    broadcast->setExpanded(!broadcast->isExpanded());
    if (auto* delegate = rowDelegate(index))
        delegate->resetPixmaps();
    updateGeometries();
    doItemsLayout();
}

void RecordingView::handleLineClicked(const QModelIndex& index)
{
    if (cSendung* broadcast = broadcastOf(index))
        play(broadcast, index, 0);
}

void RecordingView::relatedRowClicked(const QModelIndex& index, int n)
{
    cSendung* broadcast = broadcastOf(index);
    if (!broadcast)
        return;
    if (cSendung* part = broadcast->getFolge(index, n))
        play(part, index, n + 1);
}

RecordingView::PlayList RecordingView::playList(cSendung* broadcast, const QModelIndex& index,
                                                int part)
{
    PlayList list;
    if (!broadcast)
        return list;
    const QList<cSendung*> parts = broadcast->getFolgen(index);
    for (int number = 1; number <= parts.size(); ++number) {
        cSendung* folge = parts.at(number - 1);
        // Noted before the part's own files are added: if part 1 has two existing files, part 2
        // starts at 2. Part 0 matches no number and leaves start at 0.
        if (number == part)
            list.start = int(list.files.size());
        const QStringList files = folge->getDateien();
        appendExisting(list, files, folge->getInfoLines());
    }
    if (parts.isEmpty())
        appendExisting(list, broadcast->getDateien(), broadcast->getInfoLines());
    // If the chosen part and those after it have no files left, start lies past the end, for
    // example 3 with three files, and playing begins at the first file. If only the chosen part is
    // gone, start already means the next part's first file.
    if (list.start >= list.files.size())
        list.start = 0;
    return list;
}

void RecordingView::play(cSendung* broadcast, const QModelIndex& index, int part)
{
    if (broadcast->getStatus() == kPlanned) {
        if (ListScreenHost* host = ListScreenHost::instance())
            host->showDetails(index.row(), part);
        return;
    }
    const PlayList list = playList(broadcast, index, part);
    if (list.files.isEmpty()) {
        // Nothing to play: the files were moved or deleted outside the program.
        showPopup(tr("TEXT_POPUP_RECORDING_FILE_MISSING_TITEL"),
                  tr("TEXT_POPUP_RECORDING_FILE_MISSING_TEXT"));
        return;
    }
    if (PlayerControl* control = playerControl())
        control->playRecording(broadcast->getId(), &list.files, &list.titles, list.start);
}
