#pragma once

#include <QString>

// An HTML fragment (a catalogue's name, title or description) as the program shows it. Tags that
// format text or break a line stay (without attributes; a colour of font and span stays;
// blocks a rich text label does not know, such as "section", become a "p"), every other tag
// goes and leaves its text, and comments, scripts and style sheets go with their content, so
// that nothing is fetched or run. A "<" that opens no tag, as in "1 < 2" or "<3", is text.
QString safeHtml(const QString& fragment);

// A text that may be HTML or plain text (show notes): safeHtml(), and when no kept tag breaks a
// line, its line ends become line breaks, so plain text keeps its lines.
QString safeHtmlKeepingLines(const QString& text);

// The safe fragment wrapped in "<html><body>" and "</body></html>", as rich text labels show it.
QString safeHtmlDocument(const QString& fragment);

// A text as a tool tip shows it literally: one a tool tip would take for rich text (a "<b>" in a
// name, an "<img>" it would load) comes as rich text that shows the same characters.
QString plainToolTip(const QString& text);
