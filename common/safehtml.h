#pragma once

#include <QString>

// An HTML fragment (a catalogue's name, title or description) as the program shows it. Tags that
// only format text stay (without attributes; a colour of font and span stays), every other tag
// goes and leaves its text, and comments, scripts and style sheets go with their content, so
// that nothing is fetched or run. A "<" that opens no tag, as in "1 < 2" or "<3", is text.
QString safeHtml(const QString& fragment);

// The safe fragment wrapped in "<html><body>" and "</body></html>", as rich text labels show it.
QString safeHtmlDocument(const QString& fragment);
