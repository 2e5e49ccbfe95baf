/*
 * Tries to load the MP3 encoder with a short-lived probe object. When that fails, the default
 * recording settings go from MP3 to WAV first, and only then is the user told.
 */
#include "lamecheck.h"

#include "clamemp3.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "recordingsettings.h"

#include <QCoreApplication>

bool LameCheck::checkLameEncDll()
{
    {
        cLameMP3 probe{QString()};
        if (probe.LoadEncoder(0, false, false, 0))
            return true;
    }
    qCDebug(lcApp).noquote() << QStringLiteral("LameCheck: the encoder library ") +
                                    cLameMP3::libraryFileName() +
                                    QStringLiteral(" is missing, recordings default to WAV");
    fallBackToWav();
    // Without a notice host only the message is skipped: the format is already changed and the
    // result is still false.
    if (NoticeHost::instance())
        NoticeHost::windowNotice(
            QCoreApplication::translate("Player", "TEXT_POPUP_LAME_TITEL"),
            QCoreApplication::translate("Player", "TEXT_POPUP_LAME_MISSING_TEXT"), 1);
    return false;
}

void LameCheck::fallBackToWav()
{
    cRecordingSettings defaults;
    defaults.load(0);
    // A default other than MP3 is the user's choice and stays unsaved and untouched.
    if (defaults.getAufnahmeFormat() != 0)
        return;
    defaults.setAufnahmeFormat(1);
    defaults.save();
}
