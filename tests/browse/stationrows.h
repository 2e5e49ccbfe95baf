#pragma once

#include "abstractlistview.h"
#include "abstractviewdelegate.h"
#include "catalogfixture.h"
#include "channel.h"
#include "database.h"
#include "listmodel.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>

// Station rows for the list tests and screenshots: catalogue stations with stored logos,
// ratings and chart places, and own stations, in a database of the test's own.
namespace StationRows
{

inline const QString kLogoBase = QStringLiteral("http://logos.test.invalid/");

struct Station {
    int id;          // channel id; own stations carry kUserStationOffset
    QString station; // station name
    QString channel; // channel name ("Live": the station alone)
    QString genre;
    int votes;         // ratings given
    int stars;         // their total
    int place;         // chart place now (0: not in the chart)
    int previousPlace; // chart place before (0: none)
    QColor logo;
};

inline QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 60 x 60 logo: a rounded tile of the colour with the station's initial.
inline QImage logoImage(const QColor& colour, const QString& name)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(colour);
    if (!name.isEmpty() && colour.lightness() < 200) {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, name.left(1));
    }
    return image;
}

inline void storeLogo(const QString& url, const QImage& image)
{
    Fixture::exec("delete from logos where url = ?", {url});
    Fixture::exec("insert into logos (url, logo) values (?, ?)", {url, pngOf(image)});
}

// Writes the stations; every logo is stored, so painting fetches nothing.
inline void write(const QList<Station>& stations, bool plainLogos = false)
{
    Database::instance()->setSysVal("SenderLogoBaseUrl", kLogoBase, true);
    for (const Station& s : stations) {
        const QImage logo =
            plainLogos ? logoImage(s.logo, QString()) : logoImage(s.logo, s.station);
        if (s.id >= kUserStationOffset) {
            Fixture::userStation(s.id - kUserStationOffset, s.station, "http://127.0.0.1:9/live");
            storeLogo(Database::instance()->getChannel(s.id)->getLogoUrl(), logo);
            continue;
        }
        const QString file = QStringLiteral("station%1.png").arg(s.id);
        Fixture::station(s.id, s.station, file);
        Fixture::channel(s.id, s.id, s.channel, s.votes, s.stars);
        if (!s.genre.isEmpty()) {
            Fixture::exec("insert or replace into define_genre (id, name) values (?, ?)",
                          {s.id, s.genre});
            Fixture::exec("insert into relation_channel_genre (channel_id, genre_id) values (?, ?)",
                          {s.id, s.id});
        }
        if (s.place > 0)
            Fixture::exec("insert into rdb_topsender_platzierung (channel_id, main_genre_id, "
                          "platzierung) values (?, 0, ?)",
                          {s.id, s.place});
        if (s.previousPlace > 0)
            Fixture::exec("insert into rdb_topsender_last_entry_platzierung (channel_id, "
                          "main_genre_id, platzierung) values (?, 0, ?)",
                          {s.id, s.previousPlace});
        storeLogo(kLogoBase + file, logo);
    }
}

// Writes the stations, each one a favourite.
inline void writeFavourites(const QList<Station>& stations)
{
    write(stations);
    for (const Station& station : stations)
        Fixture::exec("insert into rdb_favoriten (id) values (?)", {station.id});
}

// The rows of a list query: the ids in the given order.
inline QString rowsQuery(const QList<int>& ids)
{
    QStringList rows;
    for (int i = 0; i < ids.size(); ++i)
        rows.append(QStringLiteral("(%1, %2)").arg(i).arg(ids.at(i)));
    return "select column2 from (values " + rows.join(", ") + ") order by column1";
}

// The related-rows query giving each id its list of related ids.
inline QString relatedQuery(const QHash<int, QVariantList>& related)
{
    QStringList rows;
    for (auto it = related.constBegin(); it != related.constEnd(); ++it)
        for (int i = 0; i < it.value().size(); ++i)
            rows.append(
                QStringLiteral("(%1, %2, %3)").arg(it.key()).arg(it.value().at(i).toInt()).arg(i));
    if (rows.isEmpty())
        return QString();
    return "select column2 from (values " + rows.join(", ") +
           ") where column1 = ? order by column3";
}

// A list as the browse screen shows it: a result model of the group with the rows' ids and
// their related ids, the view wired to its delegate.
template <class View, class Delegate> struct List {
    ListModel model;
    QWidget window;
    View* view = nullptr;
    Delegate* delegate = nullptr;

    List(const QList<int>& ids, int groupNumber, const QSize& size = QSize(520, 400),
         const QHash<int, QVariantList>& related = {})
    {
        const auto group = FilterManager::Group(groupNumber);
        model.setGroup(group);
        model.setQuery(rowsQuery(ids), relatedQuery(related), group);
        view = new View(&window);
        delegate = new Delegate(view);
        view->setItemDelegate(delegate);
        view->setModel(&model);
        QObject::connect(view, &QAbstractItemView::entered, delegate,
                         &AbstractViewDelegate::setCurrentRow);
        QObject::connect(delegate, &AbstractViewDelegate::updateIndex, view,
                         qOverload<const QModelIndex&>(&QAbstractItemView::update));
        window.resize(size);
        view->setGeometry(QRect(QPoint(0, 0), size));
        delegate->setGroup(group);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the list window was not exposed");
        view->doItemsLayout();
    }

    int rowTop(int row) const { return view->visualRect(model.index(row, 0)).top(); }
    QImage grab() const
    {
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace StationRows
