#pragma once

#include "registeredhost.h"

#include <QString>

class QObject;

// What the catalogue update needs of the main window and the screens above the service layer.
// The main window registers its implementation at start-up; without one the splash counts as
// closed, the browse screen as hidden (so no notice is shown) and no wizard as open. Called on
// the GUI thread.
class UpdaterHost : public RegisteredHost<UpdaterHost>
{
public:
    virtual ~UpdaterHost() = default;

    // The main window's splash-closed flag.
    virtual bool isSplashClosed() const = 0;
    // The browse screen's host area exists and is visible.
    virtual bool isBrowseScreenVisible() const = 0;
    // Shows the update notice over the browse screen's host area: a popup that does not close by
    // itself, with the skin's animated update picture. Returns the popup (or null when none was
    // shown); it is handed back to closeUpdateNotice() unless it was destroyed meanwhile.
    virtual QObject* showUpdateNotice(const QString& title, const QString& text) = 0;
    virtual void closeUpdateNotice(QObject* notice) = 0;
    // Activates the first-start wizard's window; false when no wizard is open.
    virtual bool activateWizard() = 0;
    // Raises the first-start wizard above the notice, if it is still open.
    virtual void raiseWizard() = 0;
};
