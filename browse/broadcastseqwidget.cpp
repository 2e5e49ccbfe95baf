/*
 * Rebuilds the whole list on each call instead of updating lines in place. Every line carries its
 * position as id and reports clicks to the base class's slotSetId, so ids and positions must keep
 * matching.
 */
#include "broadcastseqwidget.h"

#include "sendung.h"
#include "seqzeile.h"
#include "texthelpers.h"

BroadcastSeqWidget::BroadcastSeqWidget(QWidget* parent) : SeqWidget(parent) {}

void BroadcastSeqWidget::setSendung(cSendung* row, int position, const QList<cSendung*>& related)
{
    clear();
    // The old lines are already gone here, so a null row leaves an empty list.
    if (!row)
        return;
    const bool series = row->loadGroupInfo() == cSendung::SeriesGroup;
    auto addLine = [this](int id, const QString& title, const QString& date, bool enabled) {
        auto* line = new SeqZeile;
        line->setMinimumWidth(width() - 20);
        line->setMaximumWidth(width());
        line->setText(title, date);
        line->setEnabled(enabled);
        line->setId(id);
        connect(line, &SeqZeile::clicked, this, &SeqWidget::slotSetId);
        addWidget(line);
    };
    addLine(0, series ? row->getPlainDisplayTitle() : row->getPlainSendungName(), QString(),
            position != 0);
    // Counting starts at 1 because id 0 is taken by the row's own line; id 3 is related.at(2).
    for (int j = 1; j <= related.size(); ++j) {
        const cSendung* broadcast = related.at(j - 1);
        const int part = broadcast->getVorschauAktuellerTeil();
        // A part number of 0 is shown as 1, so part 0 of 6 reads as 1 of 6.
        const QString title = series ? tr("TEXT_DETAILS_CONTENT_FOLGE")
                                           .arg(part == 0 ? 1 : part)
                                           .arg(broadcast->getVorschauAnzahlTeile())
                                     : broadcast->getPlainDisplayTitle();
        const QDateTime start = dateTimeFromString(broadcast->getDatum());
        addLine(j, title, start.isValid() ? start.toString(QStringLiteral("dd.MM.")) : QString(),
                j != position);
    }
    addWidget(nullptr);
}
