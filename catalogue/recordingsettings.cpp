/*
 * Moves the options of one key between the fields and their table row. The constructor reads the
 * default row first, so a later load() of a key without a row keeps those defaults, or whatever
 * the fields held by then, and save() can store them under the new key. The key that save() writes
 * is the one last given to load() or setSendungenId().
 */
#include "recordingsettings.h"

#include "sqlhelpers.h"

cRecordingSettings::cRecordingSettings(QObject* parent) : QObject(parent)
{
    load(0);
}

void cRecordingSettings::load(int key)
{
    // Cleared before the query, so a failed read or a missing row leaves it false. Reading the
    // defaults does not touch the flag.
    if (key != 0)
        m_stored = false;
    m_key = key;
    QSqlQuery query = Sql::run("select runterfahren,anfang_verlaengern ,ende_verlaengern "
                               ",aufnahme_format ,format_setting ,schneiden from "
                               "pdb_recording_settings where sendungen_id=?",
                               {key});
    if (!query.isActive() || !query.next())
        return;
    m_runterfahren = query.value(0).toInt();
    m_anfangVerlaengern = query.value(1).toInt();
    m_endeVerlaengern = query.value(2).toInt();
    m_aufnahmeFormat = query.value(3).toInt();
    m_formatSetting = query.value(4).toInt();
    m_schneiden = query.value(5).toInt();
    if (key != 0)
        m_stored = true;
}

bool cRecordingSettings::save()
{
    // Insert and update bind this same map, so its names must match the placeholders of both
    // statements.
    const QVariantMap values = {{":sendungen_id", m_key},
                                {":runterfahren", m_runterfahren},
                                {":anfang_verlaengern", m_anfangVerlaengern},
                                {":ende_verlaengern", m_endeVerlaengern},
                                {":aufnahme_format", m_aufnahmeFormat},
                                {":format_setting", m_formatSetting},
                                {":schneiden", m_schneiden}};
    // The key is the primary key: the insert fails when the row exists.
    const bool inserted =
        Sql::runNamed("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                      "anfang_verlaengern ,ende_verlaengern ,aufnahme_format ,format_setting "
                      ",schneiden) values (:sendungen_id,:runterfahren,:anfang_verlaengern "
                      ",:ende_verlaengern ,:aufnahme_format ,:format_setting ,:schneiden)",
                      values)
            .isActive();
    bool written = inserted;
    if (!inserted) {
        const QSqlQuery update = Sql::runNamed(
            "update pdb_recording_settings set runterfahren=:runterfahren,"
            "anfang_verlaengern=:anfang_verlaengern  ,ende_verlaengern=:ende_verlaengern "
            ",aufnahme_format=:aufnahme_format ,format_setting=:format_setting "
            ",schneiden=:schneiden where sendungen_id=:sendungen_id",
            values);
        // Without a row to update the insert failed for another reason.
        written = update.isActive() && update.numRowsAffected() > 0;
    }
    // A failed save leaves the flag as it was: a row read earlier still counts as stored.
    if (written)
        m_stored = true;
    return written;
}
