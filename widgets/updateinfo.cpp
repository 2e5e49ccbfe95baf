/*
 * Builds a question window and, on yes, swaps its widgets for a progress line and a cancel answer
 * while a client writes into a save file. The file gets its final name only when ReceivedData()
 * commits it; a failure or the end of the window cancels the writing. setup() comes before onOk(),
 * which takes the URL and the question's labels from it. Both outcomes turn the cancel answer into
 * an OK that closes the window.
 */
#include "updateinfo.h"

#include "apppaths.h"
#include "cinternet.h"
#include "label.h"
#include "log.h"
#include "logcategories.h"
#include "skinapi.h"
#include "skinframe.h"
#include "texthelpers.h"
#include "windowshape.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
enum FontIndex { AnswerFont = 33, TitleFont = 36, HintFont = 37, StatusFont = 48 };

constexpr int kMargin = 20;
constexpr int kInfoPageTop = 110;
constexpr int kQuestionAboveBottom = 64;
constexpr int kAnswersAboveBottom = 42;
constexpr int kMaxFileNameLength = 100;

UpdateInfo::InfoViewFactory& infoViewFactory()
{
    // A static inside the function is built on first use, so a factory can be registered however
    // early that happens.
    static UpdateInfo::InfoViewFactory factory;
    return factory;
}

QString withPlayerName(QString text)
{
    return text.replace("##player##", AppPaths::playerName());
}

// Fills %1 where the text has it (an untranslated key has none).
QString withNumber(const QString& text, qint64 value)
{
    return text.contains(QLatin1String("%1")) ? text.arg(value) : text;
}

// The offered file's name with only plain characters, no leading dots, at most
// kMaxFileNameLength characters; empty when nothing is left.
QString cleanFileName(const QString& offered)
{
    QString name;
    for (const QChar c : offered) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || QStringView(u" ._-()+").contains(c);
        // Other characters become underscores, and leading ones are then dropped together with
        // dots and spaces: "..äb.zip" turns into ".._b.zip" and ends as "b.zip".
        name += keep ? c : QChar('_');
    }
    qsizetype start = 0;
    while (start < name.size() && QStringView(u" ._").contains(name.at(start)))
        ++start;
    name = name.mid(start).trimmed();
    if (name.size() > kMaxFileNameLength) {
        const qsizetype dot = name.lastIndexOf('.');
        // A suffix of up to 16 characters, dot included, survives the cut: 120 characters ending
        // in ".exe" keep their first 96 plus the suffix. A longer one is cut like the rest of the
        // name.
        const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        name = name.left(kMaxFileNameLength - suffix.size()) + suffix;
    }
    return name;
}
} // namespace

void UpdateInfo::setInfoViewFactory(InfoViewFactory factory)
{
    infoViewFactory() = std::move(factory);
}

UpdateInfo::UpdateInfo(QWidget* parent) : QWidget(parent) {}

UpdateInfo::~UpdateInfo()
{
    if (m_target)
        m_target->cancelWriting();
}

QString UpdateInfo::downloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

QString UpdateInfo::targetFileName(const QUrl& url, const QString& folder)
{
    QString name = cleanFileName(url.fileName());
    if (name.isEmpty())
        name = QStringLiteral("quillmere-update");
    // A number goes before the first suffix: "name-1.tar.gz".
    const qsizetype dot = name.indexOf('.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    // Each try is built from the base, not from the last try, so numbers don't pile up: "a.zip",
    // "a-1.zip", "a-2.zip".
    for (int n = 1; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = QString("%1-%2%3").arg(base).arg(n).arg(suffix);
    return name;
}

void UpdateInfo::setup(const QString& url, const QString& infoUrl, const QString& infoSize)
{
    bool showInfo = false;
    const QStringList parts = infoSize.split(',');
    int infoWidth = 0;
    int infoHeight = 0;
    // Only a size of exactly two parts makes room for the page. With "400,200" a window of 380 by
    // 250 grows to 444 by 450. A part that is not a number counts as 0.
    if (parts.size() == 2) {
        infoWidth = parts.at(0).trimmed().toInt();
        infoHeight = parts.at(1).trimmed().toInt();
        resize(qMax(width(), infoWidth + 44), height() + infoHeight);
        showInfo = !infoUrl.isEmpty();
    }

    WindowShape::makeTopLevel(this, Qt::Dialog);
    downloadUrl = url;
    setAttribute(Qt::WA_DeleteOnClose);

    // The frame and the window shape are made from the current size, and paintEvent() draws the
    // picture unscaled, so the resize above has to come first.
    background = paintSkinFrame(size(), kPanelFrame);
    WindowShape::applyShape(this, background);
    place();

    titleLabel = new Label(TitleFont, tr("TEXT_UPDATE_TITEL"), this);
    titleLabel->setGeometry(kMargin, kMargin, width() - 2 * kMargin, titleLabel->textHeight());
    hintLabel = new Label(HintFont, withPlayerName(tr("TEXT_UPDATE_HINWEIS")), this);
    hintLabel->setWordWrap(true);
    const int hintTop = 74;
    // The hint fills the space down to the question, less the page's height, but never gets less
    // than its text needs. At a height of 300 without a page that space is 300 - 64 - 74 = 162.
    hintLabel->setGeometry(kMargin, hintTop, width() - 2 * kMargin,
                           qMax(hintLabel->textHeight(), height() - kQuestionAboveBottom - hintTop -
                                                             (showInfo ? infoHeight : 0)));
    statusLabel = new Label(HintFont, tr("TEXT_UPDATE_FRAGE"), this);
    statusLabel->setGeometry(kMargin, height() - kQuestionAboveBottom, width() - 2 * kMargin,
                             statusLabel->textHeight());

    noLabel = addAnswer(tr("TEXT_POPUP_NEIN"));
    separatorLabel = new Label(AnswerFont, tr("TEXT_EXTRA_TRENNER"), this);
    separatorLabel->setEnabled(false);
    yesLabel = addAnswer(tr("TEXT_POPUP_JA"));
    layoutAnswers();
    connect(noLabel, &Label::clicked, this, &QWidget::close);
    connect(yesLabel, &Label::clicked, this, &UpdateInfo::onOk);

    // The page is optional at each step: no factory, or a factory that returns null, leaves the
    // offer without one, though the room for it stays.
    if (showInfo && infoViewFactory()) {
        infoView = infoViewFactory()(this, QUrl(infoUrl));
        if (infoView)
            infoView->setGeometry((width() - infoWidth) / 2, kInfoPageTop, infoWidth, infoHeight);
    }
}

Label* UpdateInfo::addAnswer(const QString& text)
{
    auto* answer = new Label(AnswerFont, text, this);
    answer->setWordWrap(false);
    answer->setClickable(true);
    answer->setHandCursor(true);
    return answer;
}

void UpdateInfo::layoutAnswers()
{
    // Right-aligned: no, separator, yes.
    int right = width() - kMargin;
    // Works inwards from the right edge, so the last label in the list ends up leftmost. In a
    // window 400 wide, a yes text of 20 gets a width of 24 and starts at 380 - 24 = 356.
    for (Label* label : {yesLabel, separatorLabel, noLabel}) {
        const int w = label->textWidth() + 4;
        right -= w;
        label->setGeometry(right, height() - kAnswersAboveBottom, w, label->textHeight());
    }
}

void UpdateInfo::place()
{
    const QWidget* main = parentWidget();
    if (!main)
        return;
    // Sits 40 pixels right of the exact centre: a main window at x 100, 1000 wide, puts an offer
    // 400 wide at 100 + 300 + 40 = 440.
    move(main->x() + (main->width() - width()) / 2 + 40,
         main->y() + (main->height() - height()) / 2);
}

void UpdateInfo::onParentWindowMoved(QPoint)
{
    place();
}

void UpdateInfo::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, background);
}

QString UpdateInfo::statusText() const
{
    return statusLabel ? statusLabel->text() : QString();
}

void UpdateInfo::setStatus(const QString& text)
{
    if (statusLabel)
        statusLabel->setText(text);
}

void UpdateInfo::onOk()
{
    // While the client exists another call does nothing, so a second yes can't replace the file
    // being written.
    if (client)
        return;
    const QUrl url(downloadUrl);
    const QString folder = downloadFolder();
    // QSaveFile collects the data in a temporary file, so a broken download leaves nothing under
    // the final name.
    m_target = std::make_unique<QSaveFile>(QDir(folder).filePath(targetFileName(url, folder)));

    client = new cInternet(this);
    connect(client, &cInternet::RequestComplete, this, &UpdateInfo::ReceivedData);
    connect(client, &cInternet::DownloadingProgress, this, &UpdateInfo::OnDownloadProgress);
    // Back to unknown, so that the first progress report asks the client for the length.
    contentLength = -1;

    for (QWidget* widget : {static_cast<QWidget*>(yesLabel), static_cast<QWidget*>(noLabel),
                            static_cast<QWidget*>(separatorLabel), static_cast<QWidget*>(hintLabel),
                            infoView.data()}) {
        if (widget)
            widget->hide();
    }
    // The question's label gives way to a new one with the status font and the busy picture.
    // Children made after the window is on screen stay hidden until their own show().
    delete statusLabel;
    statusLabel = new Label(StatusFont, withNumber(tr("TEXT_UPDATE_STATUS"), 0), this);
    statusLabel->setIcon(SkinPicture::BusyAnimation, -3, 0, 5, 200);
    statusLabel->setGeometry(64, 80, width() - 64, 40);
    statusLabel->show();

    cancelLabel = addAnswer(tr("TEXT_POPUP_CANCEL"));
    const int w = cancelLabel->textWidth() + 4;
    cancelLabel->setGeometry(width() - kMargin - w, height() - kAnswersAboveBottom, w,
                             cancelLabel->textHeight());
    // Cancel goes to the client alone and leaves the window open.
    connect(cancelLabel, &Label::clicked, client, &cInternet::DownloadAbbrechen);
    cancelLabel->show();

    // Opening comes after the cancel label is made, because showFailure() turns that label into
    // the OK answer. No request is sent in this case.
    if (!m_target->open(QIODevice::WriteOnly)) {
        showFailure(m_target->fileName() + " " + m_target->errorString());
        return;
    }
    // The client refuses every scheme but http and https; that ends as a failure.
    client->Download(downloadUrl, -1, m_target.get());
}

void UpdateInfo::OnDownloadProgress(qint64 bytes)
{
    if (contentLength < 0 && client)
        contentLength = client->lastResponse().contentLength();
    // With a known length the status is a whole percentage, capped at 100: 1500000 of 4000000
    // bytes gives 37. Without one it shows the byte count, which also avoids a division by zero.
    if (contentLength > 0)
        setStatus(
            withNumber(tr("TEXT_UPDATE_STATUS"), qMin<qint64>(bytes * 100 / contentLength, 100)));
    else
        setStatus(withNumber(tr("TEXT_UPDATE_STATUS_BYTES"), bytes));
}

void UpdateInfo::ReceivedData()
{
    if (statusLabel)
        statusLabel->removeIcon();
    if (cancelLabel)
        cancelLabel->hide();
    // The order matters: commit() gives the file its final name, so it runs only after the client
    // reports success. A commit that fails counts as a failed download.
    const bool ok = client && client->success() && m_target && m_target->commit();
    if (!ok) {
        showFailure(client ? urlForLog(client->downloadUrl()) : QString());
        return;
    }
    m_savedFile = m_target->fileName();
    m_target.reset();
    qCDebug(lcWidgets).noquote() << "Update gespeichert: " + m_savedFile;
    setStatus(withPlayerName(tr("TEXT_UPDATE_KOMPLETT")) + "\n" +
              QDir::toNativeSeparators(m_savedFile));
    // The icon is gone, so the text moves back to the margin and wraps over the height down to the
    // answers, which leaves room for a long path.
    statusLabel->setWordWrap(true);
    statusLabel->setGeometry(kMargin, 80, width() - 2 * kMargin,
                             height() - 80 - kAnswersAboveBottom);
    // Without this the OK click would still call the client's cancel as well.
    cancelLabel->disconnect();
    cancelLabel->setText(tr("TEXT_POPUP_OK"));
    connect(cancelLabel, &Label::clicked, this, &QWidget::close);
    cancelLabel->show();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_savedFile).absolutePath()));
}

void UpdateInfo::showFailure(const QString& source)
{
    // The writing is cancelled before the file object goes, so no partial file takes the final
    // name. The source text goes only to the log; the window shows a general message.
    if (m_target) {
        m_target->cancelWriting();
        m_target.reset();
    }
    qCDebug(lcWidgets).noquote() << "Update: Download fehlgeschlagen " + source;
    setStatus(tr("TEXT_UPDATE_FEHLER"));
    if (statusLabel)
        statusLabel->move(kMargin, 80);
    // A failure can also arrive before any cancel label exists; then there is no answer to change.
    if (!cancelLabel)
        return;
    cancelLabel->disconnect();
    cancelLabel->setText(tr("TEXT_POPUP_OK"));
    connect(cancelLabel, &Label::clicked, this, &QWidget::close);
    cancelLabel->show();
}
