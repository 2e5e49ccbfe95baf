#pragma once

#include "seqwidget.h"

class cSendung;

// The list beside a broadcast's detail page: a line for the row's own broadcast (id 0) and one
// for each related broadcast (id k for the k-th), the parts of a series read as "part n of m".
// The line of the broadcast shown is disabled; a click on another shows it on the same page.
class BroadcastSeqWidget : public SeqWidget
{
    Q_OBJECT
public:
    explicit BroadcastSeqWidget(QWidget* parent = nullptr);

    // Fills the list for the row broadcast, the related position shown and the related
    // broadcasts in list order.
    void setSendung(cSendung* row, int position, const QList<cSendung*>& related);
};
