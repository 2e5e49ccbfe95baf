#pragma once

#include "popupwidget.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class Button;
class ComboBox;
class Label;
class LineEdit;
class PlayerPopup;
class PlayerPopupBig;
class RefusalNote;
class cTestMaster;
class cUserDefinedStation;

// Adds an own station (number 0) or edits one (its row id, with or without the 1000000 offset):
// name, homepage, genre and stream address. OK plays the stream briefly first; a stream that
// plays is stored with the format of the codec that played it, one that fails can be changed or
// stored anyway as MP3. The test has a time limit and can be cancelled; a dialog closed while it
// runs stores nothing.
class NewStation : public PopupWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultStreamTestLimitMs = 20000;

    NewStation(int stationId, QWidget* host);
    ~NewStation() override;

    QString titleText() const override;
    QString buttonText() const override;
    void buildContent(QWidget* container) override;
    void buildFrame() override;

    // The stored format id for the name of the codec a stream played with.
    static int formatIdForCodec(const QString& codec);

    void setStreamTestLimit(int ms) { m_testLimitMs = ms; }
    LineEdit* nameField() const { return m_name; }
    LineEdit* urlField() const { return m_url; }
    LineEdit* homepageField() const { return m_homepage; }
    ComboBox* genreBox() const { return m_genre; }
    Label* nameLabel() const { return m_nameLabel; }
    Label* streamLabel() const { return m_streamLabel; }
    Button* helpButton() const { return m_help; }
    RefusalNote* refusal() const { return m_refusal.get(); }
    PlayerPopup* waitPopup() const;
    PlayerPopup* warningPopup() const;
    bool isTesting() const { return !m_tester.isNull(); }
    // The row id of the station being edited or stored last; 0 before the first save.
    int savedId() const;

signals:
    void stationChanged();

public slots:
    void onOk() override;
    void StreamTestResult(bool played, const QString& codec);
    void slotShowUrlHelp();
    void slotWarnPopupButtonClicked();
    // Stops a running stream test and shows the dialog again.
    void cancelStreamTest();

private:
    void fillGenres();
    void stopTester();
    void markStreamField();

    QPointer<QWidget> m_host;
    std::unique_ptr<cUserDefinedStation> m_created; // a new station, once tested
    cUserDefinedStation* m_station = nullptr;       // m_created or the cached station
    QStringList m_genreNames;
    Label* m_nameLabel = nullptr;
    LineEdit* m_name = nullptr;
    Label* m_genreLabel = nullptr;
    ComboBox* m_genre = nullptr;
    Label* m_homepageLabel = nullptr;
    LineEdit* m_homepage = nullptr;
    Label* m_streamLabel = nullptr;
    LineEdit* m_url = nullptr;
    Button* m_help = nullptr;
    std::unique_ptr<RefusalNote> m_refusal;
    QPointer<PlayerPopupBig> m_waitPopup;
    QPointer<PlayerPopup> m_warningPopup;
    QPointer<cTestMaster> m_tester;
    int m_testLimitMs = DefaultStreamTestLimitMs;
};
