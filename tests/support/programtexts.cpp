/*
 * Loads the key translator from the application's folder and installs it, or deletes it when
 * loading fails.
 */
#include "programtexts.h"

#include "keytranslator.h"

#include <QCoreApplication>

bool installProgramTexts()
{
    auto* translator = new KeyTranslator(QCoreApplication::instance());
    if (!translator->loadFromProgramFolder(QCoreApplication::applicationDirPath())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
