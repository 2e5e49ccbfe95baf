#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class Label;
class QSaveFile;
class cInternet;

// The offer of a newer program version, a frameless skinned window over the main window. The
// yes answer downloads the file offered (http or https) into the user's download folder under a
// cleaned name, with progress and cancel; the file is never run: at the end the offer says where
// it is and the folder is opened through the desktop.
class UpdateInfo : public QWidget
{
    Q_OBJECT

public:
    // Builds the optional information page of the offer (the web panel registers one); without
    // a factory no page is shown.
    using InfoViewFactory = std::function<QWidget*(QWidget* parent, const QUrl& url)>;
    static void setInfoViewFactory(InfoViewFactory factory);

    // parent: the main window, which the offer is centred over.
    explicit UpdateInfo(QWidget* parent);
    ~UpdateInfo() override;

    // Builds the offer from the version row's download URL, information URL and information
    // size ("w,h"). Leaves it hidden.
    void setup(const QString& downloadUrl, const QString& infoUrl, const QString& infoSize);

    // The download's destination: the user's download folder, created when missing.
    static QString downloadFolder();
    // A file name for the download from the URL's last path segment: cleaned, capped, and never
    // empty; with a number added when the folder already holds that name.
    static QString targetFileName(const QUrl& url, const QString& folder);

    // The file written by a finished download; empty before.
    QString savedFile() const { return m_savedFile; }
    QWidget* infoPage() const { return infoView; }
    QString statusText() const;

public Q_SLOTS:
    // Starts the download (the yes answer).
    virtual void onOk();
    void OnDownloadProgress(qint64 bytes);
    // The download's end (the client's RequestComplete).
    void ReceivedData();
    // Keeps the offer placed over the moving main window.
    void onParentWindowMoved(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    Label* addAnswer(const QString& text);
    void layoutAnswers();
    void showFailure(const QString& reason);
    void setStatus(const QString& text);

    Label* yesLabel = nullptr;
    Label* noLabel = nullptr;
    Label* cancelLabel = nullptr;
    Label* separatorLabel = nullptr;
    Label* titleLabel = nullptr;
    Label* hintLabel = nullptr;
    Label* statusLabel = nullptr;
    QPixmap background;
    QString downloadUrl;
    QPointer<cInternet> client;
    qint64 contentLength = -1; // -1: not known yet; 0: the answer gives none
    QPointer<QWidget> infoView;

    std::unique_ptr<QSaveFile> m_target;
    QString m_savedFile;
};
