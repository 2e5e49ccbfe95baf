#pragma once

#include <QObject>

// The recording options of one broadcast (key above 0), of one regular recording (key below 0:
// minus its pdb_periodical_recording id) or the defaults (key 0): a row of
// pdb_recording_settings.
class cRecordingSettings : public QObject
{
    Q_OBJECT

public:
    // Starts with the defaults (row 0; six zeros without that row).
    explicit cRecordingSettings(QObject* parent = nullptr);

    // Reads the row of the key; without a row the values stay what they were.
    void load(int key);
    // Inserts the row of the key, or updates it when it exists; false when neither worked.
    bool save();

    int getSendungenId() const { return m_key; }
    void setSendungenId(int key) { m_key = key; }
    // True once a row for a non-zero key has been read or written.
    bool isStored() const { return m_stored; }

    // Non-zero: the computer shuts down after a timed recording.
    int getRunterfahren() const { return m_runterfahren; }
    void setRunterfahren(int value) { m_runterfahren = value; }
    // Index 1..9 of the start lead; other values mean none.
    int getAnfangVerlaengern() const { return m_anfangVerlaengern; }
    void setAnfangVerlaengern(int value) { m_anfangVerlaengern = value; }
    // Index 1..9 of the end overtime; other values mean none.
    int getEndeVerlaengern() const { return m_endeVerlaengern; }
    void setEndeVerlaengern(int value) { m_endeVerlaengern = value; }
    // 0 MP3, any other value WAV.
    int getAufnahmeFormat() const { return m_aufnahmeFormat; }
    void setAufnahmeFormat(int value) { m_aufnahmeFormat = value; }
    // MP3 encoder preset 0..9.
    int getFormatSetting() const { return m_formatSetting; }
    void setFormatSetting(int value) { m_formatSetting = value; }
    // File split rule.
    int getSchneiden() const { return m_schneiden; }
    void setSchneiden(int value) { m_schneiden = value; }

private:
    int m_key = 0;
    int m_runterfahren = 0;
    int m_anfangVerlaengern = 0;
    int m_endeVerlaengern = 0;
    int m_aufnahmeFormat = 0;
    int m_formatSetting = 0;
    int m_schneiden = 0;
    bool m_stored = false;
};
