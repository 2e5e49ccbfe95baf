// Screenshot: the start-up splash with the default skin, part way through its time.

#include "playerfixture.h"

#include "label.h"
#include "player.h"
#include "playerprogram.h"
#include "splash.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTimeLine>
#include <QTranslator>

namespace
{
// Sample texts in place of the translation file.
class SampleTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* key, const char*, int) const override
    {
        static const QHash<QString, QString> texts = {
            {"TEXT_SPLASH_PLUS", "##player## is starting\u2026"},
            {"TEXT_SPLASH_CLOSE", "Close"},
        };
        return texts.value(QString::fromLatin1(key));
    }
};
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    SampleTexts texts;
    QCoreApplication::installTranslator(&texts);
    PlayerFixture::prepare(QStringLiteral("quillmere"));
    PlayerProgram program;
    PlayerFixture::buildPanels(program.window());

    QPointer<Splash> splash = new Splash(Player::instance()->GetName());
    splash->setup();
    splash->timeLine()->stop();
    splash->onSetSplashTimer(20);
    splash->timeLine()->stop();
    splash->timeInterval(0.62);

    const int margin = 24;
    QImage image(splash->size() + QSize(2 * margin, 2 * margin),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor("#4a5863"));
    splash->render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    painter.end();
    const bool saved = saveScreenshot(image, QStringLiteral("player_splash"));
    delete splash.data();
    return saved ? 0 : 1;
}
