#pragma once

#include <QString>

// Opens a home page from the catalogue or a feed in the desktop's browser. Only http and https
// addresses open (one without a scheme counts as http); others are logged and dropped. True
// when the address was handed to the desktop.
bool openWebPage(const QString& address);
