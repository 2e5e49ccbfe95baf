#include "channeldelegate.h"
#include "channelfetchhost.h"
#include "channelview.h"
#include "colourskin.h"
#include "fakewebservice.h"
#include "playercontrol.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "stationrows.h"
#include "testenv.h"
#include "tooltippopup.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

namespace
{

using StationList = StationRows::List<ChannelView, ChannelDelegate>;

// Station ids of the fixture.
enum Id {
    Climber = 101,   // 3rd, 7th before, 7 stars over 2 votes
    Faller = 102,    // 7th, 3rd before
    Entry = 103,     // 5th, not in the chart before
    Returner = 104,  // 9th, 150th before
    Steady = 105,    // 4th both times, no votes
    Voted = 106,     // for the vote test
    Streaming = 107, // has a stream that keeps it connecting
    Own = kUserStationOffset + 1,
};

const QColor kLogo(1, 2, 3);

// Records what the controller asks of the main window.
class ControlHost : public PlayerPanelHost, public ChannelFetchHost
{
public:
    ControlHost()
    {
        PlayerPanelHost::setInstance(this);
        ChannelFetchHost::setInstance(this);
    }
    ~ControlHost() override { PlayerPanelHost::setInstance(nullptr); }
    void fetchChannel(int id, Done) override { updateRequests.append(id); }
    void dropChannel(int) override {}
    QList<int> updateRequests;
};

QColor code(int picture)
{
    return skinColourCode(picture, 0);
}

// How many pixels of the image's rectangle (from the line fromY down) differ from the text
// drawn there in a skin font on the plain row background (a row of the same width without
// content there; without one, the row's middle colour).
int textDifference(const QImage& image, const QRect& rect, int top, const QImage& background,
                   int flags, const QString& text, int fontIndex, int fromY = -1)
{
    QImage expected = background.copy(rect.translated(0, -top));
    if (background.isNull()) {
        expected = QImage(rect.size(), QImage::Format_ARGB32);
        expected.fill(code(26));
    }
    QPainter painter(&expected);
    const Font* font = SkinAtlas::instance()->font(fontIndex);
    painter.setFont(*font);
    painter.setPen(font->color());
    painter.drawText(QRect(QPoint(0, 0), rect.size()), flags, text);
    painter.end();
    const QImage shown = image.copy(rect);
    int differing = 0;
    for (int y = qMax(0, fromY - rect.top()); y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    return differing;
}

// A click on the row's text, through the window as the listener's comes.
void clickRow(StationList& list, int row)
{
    const QPoint place(100, list.rowTop(row) + 30);
    QTest::mouseClick(list.window.windowHandle(), Qt::LeftButton, {},
                      list.view->viewport()->mapTo(&list.window, place));
}

int countColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) == colour.rgba() ? 1 : 0;
    return count;
}

} // namespace

// Station rows painted on the colour-coded skin and checked pixel by pixel, and the clicks on
// a station row.
class TestChannelView : public QObject
{
    Q_OBJECT

    // Answers the stream of the station Streaming with nothing for a minute: the station keeps
    // connecting, and plays as far as the list can tell.
    FakeWebService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        ColourSkin::load();
        StationRows::write(
            {
                {Climber, "Nordwelle", "Live", "Pop", 2, 7, 3, 7, kLogo},
                {Faller, "Kanal Sued", "Live", "Jazz", 1, 5, 7, 3, kLogo},
                {Entry, "Neuland", "Live", "Rock", 0, 0, 5, 0, kLogo},
                {Returner, "Zurueck", "Live", "Folk", 0, 0, 9, 150, kLogo},
                {Steady, "Bestand", "Live", "Klassik", 0, 0, 4, 4, kLogo},
                {Voted, "Abstimmung", "Live", "Pop", 2, 7, 0, 0, kLogo},
                {Streaming, "Im Netz", "Live", "Pop", 0, 0, 0, 0, kLogo},
                {Own, "Mein Radio", "", "", 0, 0, 0, 0, kLogo},
            },
            true);
        QVERIFY(m_service.start());
        FakeWebReply silent = FakeWebReply::ok("");
        silent.delayMs = 60000;
        m_service.setRoute("/steady", silent);
        Fixture::stream(9107, Streaming, m_service.url("/steady").toString(), 2, 128);
    }

    void topRow_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("move"); // empty: no difference shown
        QTest::addColumn<QString>("wrongMove");
        QTest::addColumn<int>("mark"); // picture beside the move, -1 none
        QTest::addColumn<QPoint>("markAt");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<int>("fullStars");

        QTest::newRow("climbed 7 to 3") << int(Climber) << "3"
                                        << "+4"
                                        << "-4" << 94 << QPoint(80, 51) << false << 4;
        QTest::newRow("fell 3 to 7") << int(Faller) << "7"
                                     << "-4"
                                     << "+4" << 95 << QPoint(80, 51) << false << 5;
        QTest::newRow("new") << int(Entry) << "5"
                             << ""
                             << "" << -1 << QPoint() << true << 0;
        QTest::newRow("back from 150") << int(Returner) << "9"
                                       << ""
                                       << "" << -1 << QPoint() << true << 0;
        QTest::newRow("same place") << int(Steady) << "4"
                                    << ""
                                    << "" << 96 << QPoint(90, 51) << false << 0;
    }

    void topRow()
    {
        QFETCH(int, id);
        QFETCH(QString, place);
        QFETCH(QString, move);
        QFETCH(QString, wrongMove);
        QFETCH(int, mark);
        QFETCH(QPoint, markAt);
        QFETCH(bool, badge);
        QFETCH(int, fullStars);

        StationList list({Steady, id}, 5);
        const QImage image = list.grab();
        const int top = list.rowTop(1);
        // The second row of a list of own stations has the plain background (the first one
        // has the focus).
        const StationList plainList({Own, Own}, 3);
        const QImage plain = plainList.grab().copy(0, plainList.rowTop(1), image.width(), 73);

        // Background, logo at (4, 4), the chart mark of the group.
        QCOMPARE(image.pixelColor(66, top + 40), code(26));
        QCOMPARE(image.pixelColor(4, top + 4), kLogo);
        QCOMPARE(image.pixelColor(63, top + 63), kLogo);
        QVERIFY(image.pixelColor(3, top + 3) != kLogo);
        QCOMPARE(image.pixelColor(71, top + 2), code(93));

        // The place, below the chart mark that reaches into its box.
        const QRect placeRect(QPoint(70, top + 12), QPoint(118, top + 35));
        const int belowMark = top + 1 + SkinAtlas::instance()->height(93);
        QCOMPARE(textDifference(image, placeRect, top, QImage(), Qt::AlignCenter, place,
                                ChannelDelegate::PlaceFont, belowMark),
                 0);
        QVERIFY(textDifference(image, placeRect, top, QImage(), Qt::AlignCenter, place + "0",
                               ChannelDelegate::PlaceFont, belowMark) > 0);
        const QRect moveRect(QPoint(90, top + 49), QPoint(119, top + 69));
        if (!move.isEmpty()) {
            const int Flags = Qt::AlignLeft | Qt::AlignVCenter;
            QCOMPARE(
                textDifference(image, moveRect, top, plain, Flags, move, ChannelDelegate::MoveFont),
                0);
            QVERIFY(textDifference(image, moveRect, top, plain, Flags, wrongMove,
                                   ChannelDelegate::MoveFont) > 0);
        }
        if (mark >= 0)
            QCOMPARE(image.pixelColor(markAt + QPoint(1, top + 1)), code(mark));
        for (int other : {94, 95, 96})
            if (other != mark)
                QCOMPARE(countColour(image, QRect(0, top, 200, 73), code(other)), 0);
        const int white =
            countColour(image, QRect(QPoint(69, top + 43), QPoint(121, top + 68)), Qt::white);
        QCOMPARE(white > 20, badge);

        // Stars at (128, 50) in this group.
        SkinAtlas* atlas = SkinAtlas::instance();
        const int starWidth = atlas->width(139) / 5;
        const int starY = top + 50 + atlas->height(139) / 2;
        for (int star = 1; star <= 5; ++star) {
            const QColor expected = star <= fullStars ? code(138) : code(139);
            QCOMPARE(image.pixelColor(128 + (star - 1) * starWidth + starWidth / 2, starY),
                     expected);
        }
    }

    void favouriteRows()
    {
        StationList list({Climber, Own, Steady}, 3);
        const QImage image = list.grab();
        SkinAtlas* atlas = SkinAtlas::instance();
        const int starWidth = atlas->width(139) / 5;
        const int starLeft = 71;
        for (int row = 0; row < 3; ++row) {
            const int top = list.rowTop(row);
            QCOMPARE(image.pixelColor(4, top + 4), kLogo);
            // No chart mark, place or badge outside the top-stations group.
            QCOMPARE(countColour(image, QRect(0, top, 200, 73), code(93)), 0);
            QCOMPARE(countColour(image, QRect(69, top + 43, 52, 26), Qt::white), 0);
        }
        const int starY = atlas->height(139) / 2 + 50;
        // 7 stars over 2 votes: 3.5 rounds up to 4.
        QCOMPARE(image.pixelColor(starLeft + 3 * starWidth + 2, list.rowTop(0) + starY), code(138));
        QCOMPARE(image.pixelColor(starLeft + 4 * starWidth + 2, list.rowTop(0) + starY), code(139));
        // Own stations have no stars; no votes draw empty ones.
        QCOMPARE(countColour(image, QRect(starLeft, list.rowTop(1) + 50, 70, 14), code(139)), 0);
        QCOMPARE(countColour(image, QRect(starLeft, list.rowTop(1) + 50, 70, 14), code(138)), 0);
        QCOMPARE(image.pixelColor(starLeft + 2, list.rowTop(2) + starY), code(139));
    }

    void resizingRebuildsTheBackgrounds()
    {
        StationList list({Steady, Climber}, 3, QSize(400, 300));
        const int right = [&] {
            const QImage image = list.grab();
            return image.width() - 20;
        }();
        list.window.resize(600, 300);
        list.view->resize(600, 300);
        QTRY_VERIFY(list.view->viewport()->width() > right + 150);
        const QImage wider = list.grab();
        // The row frame follows the new width: its middle reaches past the old right edge.
        QCOMPARE(wider.pixelColor(right + 100, list.rowTop(1) + 40), code(26));
        QCOMPARE(wider.pixelColor(right, list.rowTop(1) + 40), code(26));
    }

    void starsOnTheDefaultSkin()
    {
        SkinFixture::load(QStringLiteral("default"));
        StationList list({Climber}, 3);
        const QImage image = list.grab();
        ColourSkin::load();
        // Full stars are filled amber, empty ones only outlined in a pale colour.
        const int starWidth = 14;
        auto amber = [&](int star) {
            const int x0 = 71 + (star - 1) * starWidth;
            int count = 0;
            for (int y = 50; y < 64; ++y)
                for (int x = x0; x < x0 + starWidth; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() - c.blue() > 100 ? 1 : 0;
                }
            return count;
        };
        for (int star = 1; star <= 4; ++star)
            QVERIFY2(amber(star) > 10, qPrintable(QString::number(star)));
        QCOMPARE(amber(5), 0);
    }

    // The row of the station that plays carries the mark; stop takes it away.
    void playingStationIsMarked()
    {
        ControlHost host;
        PlayerControl control;
        StationList list({Steady, Climber}, 3);
        list.view->setPlayerControl(&control);
        const QColor playing = QColor::fromRgba(ChannelDelegate::PlayingColour);
        const auto marked = [&](int row) {
            return countColour(list.grab(), QRect(0, list.rowTop(row), 4, 73), playing) > 50;
        };
        QVERIFY(!marked(0) && !marked(1));
        control.playChannel(Climber); // no streams yet: fetched, not playing
        QVERIFY(!marked(1));
        control.setPlayState(PlayerControl::Playing);
        QVERIFY(!marked(0));
        QVERIFY(marked(1));
        control.on_btn_pressed(PlayerControl::StopControl);
        QVERIFY(!marked(1));
    }

    // Reached by Tab, the list has the keys but no chosen row: Down chooses the first row in
    // sight and Enter plays it.
    void theKeyboardChoosesTheFirstRowAndPlaysIt()
    {
        ControlHost host;
        PlayerControl control;
        StationList list({Steady, Climber}, 3);
        list.view->setPlayerControl(&control);
        list.window.activateWindow();
        list.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list.view->hasFocus());
        QVERIFY(!list.view->currentIndex().isValid());
        QTest::keyClick(list.view, Qt::Key_Down);
        QCOMPARE(list.view->currentIndex().row(), 0);
        QTest::keyClick(list.view, Qt::Key_Return);
        QCOMPARE(control.channelId(), int(Steady));
        QTest::keyClick(list.view, Qt::Key_Down);
        QCOMPARE(list.view->currentIndex().row(), 1);
    }

    // A click on a row chooses it, also once the list is read anew: Down goes on from that row,
    // and Enter on the station that plays leaves it playing rather than connecting it anew.
    void theKeysGoOnFromTheClickedRow()
    {
        ControlHost host;
        PlayerControl control;
        StationList list({Streaming, Climber}, 3);
        list.view->setPlayerControl(&control);
        list.window.activateWindow();
        QSignalSpy started(&control, &PlayerControl::PlaybackStarted);
        clickRow(list, 0);
        QCOMPARE(control.playingChannelId(), int(Streaming));
        QTRY_VERIFY(list.view->hasFocus());
        QCOMPARE(list.view->currentIndex().row(), 0);
        // The lists are read anew while the station plays (its data came): the row stays chosen.
        list.model.setQuery(StationRows::rowsQuery({Streaming, Climber}), QString(),
                            list.model.group());
        QCOMPARE(list.view->currentIndex().row(), 0);
        const qsizetype starts = started.count();
        QTest::keyClick(list.view, Qt::Key_Return);
        QCOMPARE(started.count(), starts);
        QCOMPARE(control.playingChannelId(), int(Streaming));
        QTest::keyClick(list.view, Qt::Key_Down);
        QCOMPARE(list.view->currentIndex().row(), 1);
        QTest::keyClick(list.view, Qt::Key_Return);
        QCOMPARE(control.channelId(), int(Climber));
        control.OnStopButton();
    }

    // Enter leaves only the station heard live playing; paused or time-shifted, it starts anew
    // as a click on its row does.
    void enterStartsAStationThatIsNotHeardLive_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("startsAnew");
        QTest::newRow("live") << int(PlayerControl::Playing) << false;
        QTest::newRow("paused") << int(PlayerControl::Paused) << true;
        QTest::newRow("time-shifted") << int(PlayerControl::TimeShiftPlaying) << true;
        QTest::newRow("time-shift paused") << int(PlayerControl::TimeShiftPaused) << true;
    }
    void enterStartsAStationThatIsNotHeardLive()
    {
        QFETCH(int, state);
        QFETCH(bool, startsAnew);
        ControlHost host;
        PlayerControl control;
        StationList list({Climber, Streaming}, 3);
        list.view->setPlayerControl(&control);
        list.window.activateWindow();
        QSignalSpy started(&control, &PlayerControl::PlaybackStarted);
        clickRow(list, 1);
        QCOMPARE(control.playingChannelId(), int(Streaming));
        QTRY_VERIFY(list.view->hasFocus());
        control.setPlayState(state);
        const qsizetype starts = started.count();
        QTest::keyClick(list.view, Qt::Key_Return);
        QCOMPARE(started.count() > starts, startsAnew);
        QCOMPARE(control.getPlaytyp(), int(PlayerControl::Playing));
        QCOMPARE(control.playingChannelId(), int(Streaming));
        control.OnStopButton();
    }

    // The frame around the rows tells where the keyboard is; a list the mouse reached shows none.
    void onlyTheKeyboardsFocusIsFramed()
    {
        ControlHost host;
        PlayerControl control;
        StationList list({Steady, Climber}, 3);
        list.view->setPlayerControl(&control);
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        list.window.activateWindow();
        QWidget* viewport = list.view->viewport();
        const auto edge = [&] {
            return viewport->grab().toImage().copy(0, 0, 3, viewport->height());
        };
        list.view->clearFocus();
        const QImage unfocused = edge();
        list.view->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(list.view->hasFocus());
        QCOMPARE(edge(), unfocused);
        list.view->clearFocus();
        list.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list.view->hasFocus());
        QVERIFY(edge() != unfocused);
        // A click on the list while it is framed (no row chosen) hands it to the mouse.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 2, 2));
        QTRY_COMPARE(edge(), unfocused);
    }

    void starClickPlaysBeforeTheTooltipAndVotesAfter()
    {
        ControlHost host;
        PlayerControl control;
        StationList list({Own, Voted}, 3);
        list.view->setPlayerControl(&control);
        list.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.window));
        QWidget* viewport = list.view->viewport();
        const int starWidth = SkinAtlas::instance()->width(139) / 5;
        const QPoint ownStars(71 + 2 * starWidth + 3, list.rowTop(0) + 55);
        const QPoint thirdStar(71 + 2 * starWidth + 3, list.rowTop(1) + 55);

        // Own stations open no vote tooltip.
        QTest::mouseMove(viewport, ownStars);
        QTRY_COMPARE(list.view->hoveredStar(), 3);
        QCOMPARE(list.view->voteRow(), -1);
        QCOMPARE(list.view->findChildren<TooltipPopup*>().size(), 0);

        // Before the tooltip has appeared a click on the stars plays the station.
        QTest::mouseMove(viewport, thirdStar);
        QTRY_COMPARE(list.view->voteRow(), 1);
        QCOMPARE(list.view->findChildren<TooltipPopup*>().size(), 1);
        QVERIFY(!list.view->votingEnabled());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, thirdStar);
        QCOMPARE(control.channelId(), int(Voted));
        QCOMPARE(Fixture::value("select ratingsum from rdb_channels where id = ?", {Voted}).toInt(),
                 2);

        // Once it is visible the click is a vote of three stars, and the popup confirms it.
        control.playChannel(Climber);
        QTRY_VERIFY(list.view->votingEnabled());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, thirdStar);
        QCOMPARE(control.channelId(), int(Climber));
        QCOMPARE(Fixture::value("select ratingsum || '/' || ratingcount from rdb_channels where "
                                "id = ?",
                                {Voted})
                     .toString(),
                 QString("3/10"));
        QCOMPARE(list.window.findChildren<PlayerPopup*>().size(), 1);

        // The wheel closes it too.
        QTest::mouseMove(viewport, thirdStar + QPoint(1, 0));
        QTRY_VERIFY(list.view->votingEnabled());
        QWheelEvent wheel(QPointF(thirdStar), viewport->mapToGlobal(QPointF(thirdStar)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(list.view->voteRow(), -1);
        QVERIFY(!list.view->votingEnabled());
        QTRY_COMPARE(list.view->findChildren<TooltipPopup*>().size(), 0);

        // Leaving the stars closes the tooltip and ends voting.
        QTest::mouseMove(viewport, QPoint(300, list.rowTop(1) + 30));
        QTRY_COMPARE(list.view->voteRow(), -1);
        QVERIFY(!list.view->votingEnabled());
    }
};

QL_TEST_WIDGETS_MAIN(TestChannelView)
#include "tst_channelview.moc"
