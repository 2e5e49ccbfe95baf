#pragma once

#include <QString>

// Plain records that the feed handlers fill from the web service's replies and the catalogue
// writers store. Integer fields are read and written directly; texts through their accessors.

// One radio station (a row of rdb_stations).
class StationRecord
{
public:
    int id = 0;
    int typeId = 0;    // define_stationtyp id (typ_id)
    int countryId = 0; // define_land id (land_id)

    QString getName() const { return m_name; }
    QString getHomepage() const { return m_homepage; }
    // Logo file name, relative to the setting SenderLogoBaseUrl (logo60).
    QString getLogo() const { return m_logo; }
    void setName(const QString& name) { m_name = name; }
    void setHomepage(const QString& homepage) { m_homepage = homepage; }
    void setLogo(const QString& logo) { m_logo = logo; }

    // Fills the record from the station's row; without a row it stays as it was.
    void load(int stationId);

private:
    QString m_name;
    QString m_homepage;
    QString m_logo;
};

// One stream of a channel (a row of rdb_streams).
class StreamRecord
{
public:
    int formatId = 0; // define_streamformat id
    int id = 0;
    int channelId = 0;
    int quality = 0; // higher is better

    QString getUrl() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

    // Takes the id and fills the rest from the stream's row (empty and 0 without a row).
    void load(int streamId);

private:
    QString m_url;
};

// One item of a definition list (genres, countries, languages, station types, formats,
// broadcast genres).
class DefineRecord
{
public:
    int id = 0;
    int sequence = 0; // display order

    QString getName() const { return m_name; }
    QString getNameEng() const { return m_nameEng; }
    // Related item ids as text, turned into relation rows by the define-list writers.
    QString getRel() const { return m_rel; }
    void setName(const QString& name) { m_name = name; }
    void setNameEng(const QString& name) { m_nameEng = name; }
    void setRel(const QString& rel) { m_rel = rel; }

private:
    QString m_name;
    QString m_nameEng;
    QString m_rel;
};

// One rating entry of a channel or podcast as the service counts it.
class RatingRecord
{
public:
    int id = 0;
    int sum = 0;   // stored into ratingsum
    int count = 0; // stored into ratingcount
};

// One entry of the top-station or top-podcast list.
class TopsenderRecord
{
public:
    qint64 t = 0; // time value of a top station, count of a top podcast
    int id = 0;
};
