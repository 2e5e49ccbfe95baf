#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Label;

// The contact page of the options panel: five links to pages of the maker's web site, opened
// in the desktop's browser.
class ContactForm : public QWidget
{
    Q_OBJECT
public:
    explicit ContactForm(QWidget* parent = nullptr);

    Label* title() const { return m_title; }
    const QList<Label*>& links() const { return m_links; }
    // The address a link opens: http:// + the maker's web host (ini "web/host") + the path;
    // empty without a host.
    static QString address(const QString& path);

public slots:
    void slotGeneralQuestions();
    void slotVoteChannel();
    void slotVotePodcasts();
    void slotSendBug();
    void slotContactForRadioStations();

private:
    static void open(const char* path);

    Label* m_title;
    QList<Label*> m_links;
};
