/*
 * Answers a key from the asked context first and from the shared one after that.
 */
#include "keytranslator.h"

#include <QDir>

KeyTranslator::KeyTranslator(QObject* parent) : QTranslator(parent) {}

bool KeyTranslator::loadFromProgramFolder(const QString& folder)
{
    return load(QDir(folder).filePath(QStringLiteral("i18n/qlplayer_de.qm")));
}

QString KeyTranslator::translate(const char* context, const char* sourceText,
                                 const char* disambiguation, int n) const
{
    const QString own = QTranslator::translate(context, sourceText, disambiguation, n);
    // Only a null string counts as a miss; a miss in the shared context itself is not looked up
    // twice.
    if (!own.isNull() || (context && qstrcmp(context, kSharedContext) == 0))
        return own;
    return QTranslator::translate(kSharedContext, sourceText, disambiguation, n);
}
