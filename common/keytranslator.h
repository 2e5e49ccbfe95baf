#pragma once

#include <QTranslator>

// Texts are looked up by key under many contexts, some keys built at run time; the translation
// file holds each key once in one shared context. A key the asked context lacks is answered
// from the shared one, so the same key reads the same everywhere.
class KeyTranslator : public QTranslator
{
    Q_OBJECT
public:
    static constexpr const char* kSharedContext = "quillmere";

    explicit KeyTranslator(QObject* parent = nullptr);

    // Loads "<folder>/i18n/qlplayer_de.qm"; false when there is no such file or it is unreadable.
    bool loadFromProgramFolder(const QString& folder);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
};
