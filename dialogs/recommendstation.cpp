/*
 * Collects two addresses and a message for one item and hands them to a cInternet request.
 * buildContent() creates the fields, so it has to run before onOk(), which checks the addresses,
 * works out the item's type and id for the service and starts the request. OnVerschickt() receives
 * the end of that request and either finishes the dialog or offers another try. m_request ties
 * these steps together: while it is set, a further OK is ignored.
 */
#include "recommendstation.h"

#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "font.h"
#include "label.h"
#include "lineedit.h"
#include "multitextedit.h"
#include "playerpopup.h"
#include "podcast.h"
#include "sendung.h"
#include "skinatlas.h"

#include <QEvent>
#include <QGridLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace
{
constexpr int kLabelFont = 32;
constexpr int kFieldFont = 34;
constexpr int kWarningFont = 35;
constexpr int kLabelMaxWidth = 180;
constexpr int kLabelMinWidthCap = 140;
constexpr int kMessageWidth = 183;
constexpr int kMessageHeight = 97;

// Service item types of a station, a broadcast and a podcast.
constexpr int kStationType = 1;
constexpr int kBroadcastType = 4;
constexpr int kPodcastType = 5;

// A dot-atom address; text that is, or can still become, one passes the validator.
const char* const kAddressPattern =
    R"re([a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?)re";

// Inks whose red, green and blue differ by less than this in sum look alike beside each other.
constexpr int kVisibleInkDistance = 96;

// Adds up the differences of the three channels. (200,0,0) and (160,40,0) differ by 40 + 40 + 0 =
// 80 and count as alike; pure red and black differ by 255 and do not.
bool looksAlike(const QColor& one, const QColor& other)
{
    return qAbs(one.red() - other.red()) + qAbs(one.green() - other.green()) +
               qAbs(one.blue() - other.blue()) <
           kVisibleInkDistance;
}

bool isAddress(const LineEdit* field)
{
    QString text = field->text();
    int position = 0;
    const QValidator* validator = field->validator();
    return !text.isEmpty() && text.contains('@') &&
           (!validator || validator->validate(text, position) == QValidator::Acceptable);
}
} // namespace

const char* const RecommendStation::SenderKey = "MyRecommendEmailAddress";

RecommendStation::RecommendStation(int itemId, int kind, QWidget* host)
    : PopupWidget(host), m_itemId(itemId), m_kind(kind), m_host(host)
{
}

QString RecommendStation::titleText() const
{
    const QString title = tr("TEXT_POPUP_EMPFEHLEN_TITEL: ");
    Database* database = Database::instance();
    // An item that the database no longer finds, or an unknown kind, leaves the title without a
    // name.
    switch (m_kind) {
    case Station:
        if (const cChannel* channel = database->getChannel(m_itemId))
            return title + channel->getPlainDisplayName();
        break;
    case Broadcast:
        if (const cSendung* broadcast = database->getSendung(m_itemId))
            return title + broadcast->getPlainDisplayTitle();
        break;
    case Podcast:
        if (const cPodcast* podcast = database->getPodcast(m_itemId))
            return title + podcast->getTitel();
        break;
    default:
        break;
    }
    return title;
}

QString RecommendStation::buttonText() const
{
    return tr("TEXT_POPUP_SEND");
}

Label* RecommendStation::addLabel(QGridLayout* grid, int row)
{
    auto* label = new Label(kLabelFont, QString(), grid->parentWidget());
    label->setWordWrap(false);
    label->setClickable(false);
    label->setMaximumWidth(kLabelMaxWidth);
    // The first two rows hold one-line fields, so their captions are centred on them; the message
    // caption stays at the top of its taller field.
    label->setAlignment(row < 2 ? Qt::AlignRight | Qt::AlignVCenter
                                : Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(label, row, 0);
    return label;
}

void RecommendStation::buildContent(QWidget* container)
{
    auto* grid = new QGridLayout(container);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);

    m_senderLabel = addLabel(grid, 0);
    m_sender = new LineEdit(kFieldFont, QString(), container);
    grid->addWidget(m_sender, 0, 1);
    m_recipientLabel = addLabel(grid, 1);
    m_recipient = new LineEdit(kFieldFont, QString(), container);
    grid->addWidget(m_recipient, 1, 1);
    m_messageLabel = addLabel(grid, 2);
    m_message = new MultiTextEdit(kFieldFont, QString(), container);
    m_message->setMaximumSize(kMessageWidth, kMessageHeight);
    grid->addWidget(m_message, 2, 1);
    // Has to follow the creation of all three labels, because it writes to each of them without a
    // null check.
    retranslateLabels();

    const QRegularExpression address(QString::fromLatin1(kAddressPattern));
    for (LineEdit* field : {m_sender, m_recipient})
        field->setValidator(new QRegularExpressionValidator(address, field));
    // Filled with the address that onOk() stored under the same key.
    m_sender->setText(Database::instance()->getSysVal(QString::fromLatin1(SenderKey), true));
}

void RecommendStation::markInvalid(Label* label, LineEdit* field)
{
    // The warning look's colours in the label's own face, weight and size: the label keeps the
    // width its text was measured in. A skin whose warning look has the labels' own ink would
    // leave the label as it was: it takes the red of the field's frame then.
    const Font* warning = SkinAtlas::instance()->font(kWarningFont);
    // A label without a skin font keeps its look, and only the field's error style shows the
    // problem.
    if (label->skinFont()) {
        FontDescription look = label->skinFont()->description();
        // Without a warning font the label's own description stands in. Its distance to itself is
        // 0, so the test below then picks the red.
        FontDescription colours = warning ? warning->description() : look;
        if (looksAlike(colours.colorNormal, look.colorNormal)) {
            const QColor red = LineEdit::errorColour();
            colours.colorNormal = red;
            colours.colorHover = red;
            colours.colorPressed = red;
        }
        // Only the four colours are taken over; copying the whole warning description would also
        // bring its face and size.
        look.colorNormal = colours.colorNormal;
        look.colorHover = colours.colorHover;
        look.colorPressed = colours.colorPressed;
        look.colorDisabled = colours.colorDisabled;
        Font marked(*label->skinFont());
        marked.setDescription(look);
        label->setSkinFont(&marked);
    }
    field->setErrorStyle(true);
}

void RecommendStation::onOk()
{
    if (m_request)
        return; // the recommendation is on its way
    const QString sender = m_sender->text();
    const QString recipient = m_recipient->text();
    const QString message = m_message->toPlainText();
    const bool senderValid = isAddress(m_sender);
    const bool recipientValid = isAddress(m_recipient);
    if (!senderValid || !recipientValid) {
        if (!senderValid)
            markInvalid(m_senderLabel, m_sender);
        // The recipient is marked when it is the only wrong field or when both fields are empty.
        // With "abc" as sender and an empty recipient only the sender is marked, and the
        // recipient's turn comes once the sender is valid.
        if (!recipientValid && (senderValid || (sender.isEmpty() && recipient.isEmpty())))
            markInvalid(m_recipientLabel, m_recipient);
        // The focus goes to the upper of the wrong fields, with its text selected so that typing
        // replaces it.
        LineEdit* first = senderValid ? m_recipient : m_sender;
        first->setFocus(Qt::OtherFocusReason);
        first->selectAll();
        return;
    }

    Database* database = Database::instance();
    // Saved before the request starts, so the address is kept even if sending fails.
    database->setSysVal(QString::fromLatin1(SenderKey), sender, true);

    // These defaults describe a station. A podcast changes only the type, while a broadcast is
    // sent with its getSendungId() value and its date instead of the row id held in m_itemId.
    int type = kStationType;
    int id = m_itemId;
    QString extraInfo;
    if (m_kind == Broadcast) {
        const cSendung* broadcast = database->getSendung(m_itemId);
        if (!broadcast) {
            showFailure(); // the broadcast went from the guide meanwhile
            return;
        }
        type = kBroadcastType;
        id = broadcast->getSendungId();
        extraInfo = broadcast->getDatum();
    } else if (m_kind == Podcast) {
        type = kPodcastType;
    }

    // m_request is set and the signal connected before the send call, so a completion reported
    // during that call would still arrive and be recognised by OnVerschickt().
    m_request = new cInternet(this);
    connect(m_request, &cInternet::RequestComplete, this, &RecommendStation::OnVerschickt);
    m_request->SendRecommend(sender, recipient, type, id, message, extraInfo);
}

void RecommendStation::OnVerschickt(int)
{
    // The signal's argument is unused; the outcome is read from the sending object. A completion
    // from anything but the current request is dropped.
    auto* request = qobject_cast<cInternet*>(sender());
    if (!request || request != m_request)
        return;
    const bool sent = request->success();
    // Clearing the pointer lets OK send again. The request is removed with deleteLater() because
    // it is still inside its own signal at this point.
    m_request = nullptr;
    request->deleteLater();
    if (sent) {
        if (m_host)
            new PlayerPopup(tr("TEXT_POPUP_EMPFEHLEN_OK_TITEL"), tr("TEXT_POPUP_EMPFEHLEN_OK_TEXT"),
                            0, m_host);
        // The base version is called on purpose: this class's onOk() would start another request.
        PopupWidget::onOk();
    } else {
        showFailure();
    }
}

void RecommendStation::showFailure()
{
    if (!m_host)
        return;
    auto* popup = new PlayerPopup(tr("TEXT_POPUP_EMPFEHLEN_FAIL_TITEL"),
                                  tr("TEXT_POPUP_EMPFEHLEN_FAIL_TEXT"), 1, m_host);
    Label* answer = popup->addButton(1, tr("TEXT_POPUP_OK"));
    // Answering the failure popup shows this dialog again with the entries still in its fields. As
    // the dialog is the receiver, Qt drops the connection if the dialog is destroyed first.
    connect(answer, &Label::clicked, this, &RecommendStation::show);
}

void RecommendStation::retranslateLabels()
{
    m_senderLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MAILSEND"));
    m_recipientLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MAILRECIP"));
    m_messageLabel->setText(tr("TEXT_POPUP_EMPFEHLEN_MESSAGE"));
    // A caption of 100 pixels gets a minimum of 100, one of 170 gets 140; the maximum width set in
    // addLabel() still applies.
    for (Label* label : {m_senderLabel, m_recipientLabel, m_messageLabel})
        label->setMinimumWidth(qMin(label->textWidth(), kLabelMinWidthCap));
}

void RecommendStation::changeEvent(QEvent* event)
{
    // A language change can arrive before buildContent() has made the labels, hence the null test.
    if (event->type() == QEvent::LanguageChange && m_senderLabel)
        retranslateLabels();
    PopupWidget::changeEvent(event);
}
