#pragma once

// The web panel's page of the benchmarks' homes: a small start page, as the service's would be.
#include "fakewebservice.h"

#include <QString>

// Serves the page and returns the ini text of a program folder that uses the service and shows
// the page in its web panel.
inline QString servePanelPage(FakeWebService& service)
{
    service.setRoute("/panel.html",
                     FakeWebReply::ok("<html><body style=\"background:#fdf9ed\"><h3>Willkommen"
                                      "</h3><p>Sender entdecken</p></body></html>",
                                      "text/html; charset=utf-8"));
    return service.serviceIni() + "\n[browser]\nURL=" + service.url("/panel.html").toString() +
           "\n";
}
