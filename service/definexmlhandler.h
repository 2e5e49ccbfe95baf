#pragma once

#include "senderxmlhandler.h"

#include <QMap>

#include <initializer_list>
#include <utility>

class DefineRecord;

// Reads the define lists and the version information. Each list is a group element (Genre,
// Laender, Sprachen, Typen, Formate, SendungGenre) holding its timestamp and its item elements
// with the children id, name, name_eng, sequence and rel. The version reply carries the
// attribute-only elements player, skin and general, stored in values under "player_version",
// "skin_status", "general_pid" and so on (an absent attribute stores an empty value).
class DefineXMLHandler : public SenderXMLHandler
{
public:
    DefineXMLHandler();
    ~DefineXMLHandler() override;

    QMap<QString, QString>* values = nullptr;

    QList<DefineRecord*>* genreList = nullptr;
    QList<DefineRecord*>* sendungGenreList = nullptr;
    QList<DefineRecord*>* languageList = nullptr;
    QList<DefineRecord*>* countryList = nullptr;
    QList<DefineRecord*>* stationTypeList = nullptr;
    QList<DefineRecord*>* streamFormatList = nullptr;

    QString* genreTimestamp = nullptr;
    QString* sendungGenreTimestamp = nullptr;
    QString* languageTimestamp = nullptr;
    QString* countryTimestamp = nullptr;
    QString* stationTypeTimestamp = nullptr;
    QString* streamFormatTimestamp = nullptr;

    bool startElement(const QString& namespaceUri, const QString& localName, const QString& qName,
                      const XmlAttributes& attributes) override;
    bool endElement(const QString& namespaceUri, const QString& localName,
                    const QString& qName) override;

private:
    enum Group {
        NoGroup = 0,
        Genres = 1,
        Countries = 2,
        Languages = 3,
        StationTypes = 4,
        StreamFormats = 5,
        SendungGenres = 6,
    };

    QList<DefineRecord*>* listOfState() const;
    QString* timestampOfState() const;
    // Stores the attributes under their keys (key, attribute name).
    void storeAttributes(const XmlAttributes& attributes,
                         std::initializer_list<std::pair<const char*, const char*>> keys);
};
