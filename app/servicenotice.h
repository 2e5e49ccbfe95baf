#pragma once

#include <QString>

// Tells the listener, once per run of the program, that the catalogue service could not be
// reached; host names the configured interface server.
void showServiceUnreachable(const QString& host);
