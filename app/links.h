#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One "qlradio" link as web pages, the web panel and a second start send it: its parts
// (split on "|" after "%7C" and "%7c" became "|"), the command its second part names and
// what the command asks for.
//
// Commands that change what the player stores or plays from an outside address ask the
// listener first; "quit" and "SystemToSleep" are never run from a link.
class Link
{
public:
    enum Command {
        None,          // not a link, no command or too few parts: the window only comes up
        Splash,        // lengthens the splash screen
        ChannelId,     // plays a catalogue channel
        RecordChannel, // plays a channel and records it
        Timer,         // plans a recording of a channel's programme
        Podcast,       // subscribes a podcast feed
        CustomUrl,     // plays a stream address
        StreamId,      // plays one stream of the catalogue
        AddToFav,      // adds a channel to the favourites
        Quit,          // refused
        SystemToSleep  // refused
    };

    static Link parse(const QString& text);

    QString text() const { return m_text; }
    // The text after the bar replacement.
    QString normalized() const { return m_parts.join('|'); }
    // The normalized text for the log: every address part without its user, password, query
    // and fragment.
    QString forLog() const;
    // One part for the log: an address (also a percent-encoded one) without its user, password,
    // query and fragment; any other text as it is.
    static QString partForLog(const QString& part);
    QStringList parts() const { return m_parts; }
    QString part(int index) const { return m_parts.value(index); }
    Command command() const { return m_command; }
    // The command's keyword, for the log and the questions.
    static QString keyword(Command command);

    // The command must not run from a link.
    bool isRefused() const { return m_command == Quit || m_command == SystemToSleep; }
    // The command runs only after the listener agreed.
    bool needsConfirmation() const;
    // The address of a Podcast or CustomUrl link; empty for other commands.
    QString url() const;
    // False when the command carries an address that is not http or https.
    bool hasAllowedUrl() const;

    // Numeric argument at index: every "/" removed, then read as a decimal integer (0 when it
    // is none).
    int number(int index) const;
    static int number(const QString& text);

private:
    QString m_text;
    QStringList m_parts;
    Command m_command = None;
};

// The title argument of a timer link: empty when it holds one of the escapes of characters a
// title must not carry, else the escaped blanks and signs decoded and the text cut before its
// first ";".
QString decodeLinkText(const QString& text);

// The period of a timer link ("yyyyMMddHHmmss" start and end). An end before the start lies on
// the next day. Usable only when both dates are valid, the period lasts more than 0 s and at
// most 24 h, it has not ended before now and starts at most kMaxDaysAhead days after now.
class TimerLinkPeriod
{
public:
    static constexpr int kMaxSecs = 24 * 3600;
    static constexpr int kMaxDaysAhead = 7;

    TimerLinkPeriod(const QString& start, const QString& end, const QDateTime& now);

    bool isUsable() const { return m_usable; }
    // The period ended before now.
    bool hasEnded() const { return m_ended; }
    // Why the period is not usable (for the log).
    QString problem() const { return m_problem; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QString startText() const;
    QString endText() const;
    // Seconds of the recording: start to end, plus one.
    int duration() const { return int(m_start.secsTo(m_end)) + 1; }

    static constexpr const char* kFormat = "yyyyMMddHHmmss";

private:
    QDateTime m_start;
    QDateTime m_end;
    bool m_usable = false;
    bool m_ended = false;
    QString m_problem;
};
