/*
 * Edits the proxy settings along two storage paths. The switches, server, port and user go through
 * save() as one database change at each click or edit. The password is only marked as changed by
 * passwordEdited(); storePassword() hands it to the options host when the field is left, the page
 * is hidden or destroyed, or the host announces closing. showStored() fills the controls from both
 * stores, and enableFields() derives from the two switches which fields can be edited.
 */
#include "settingsinternet.h"

#include "bubblepopup.h"
#include "button.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "optionshost.h"
#include "proxypassword.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace
{
const char* const kUseProxy = "CFG_Internet_use_proxy";
const char* const kUseAuth = "CFG_Internet_use_auth";
const char* const kServer = "CFG_Internet_proxy_server";
const char* const kPort = "CFG_Internet_proxy_port";
const char* const kUser = "CFG_Internet_auth_user";

// The field starts disabled; enableFields() opens it once the state of its switch is known. The
// hint also serves as the accessible name, since the field has no label of its own.
LineEdit* makeField(QWidget* page, const QString& hint)
{
    auto* field = new LineEdit(SettingsPage::FieldFont, QString(), page);
    field->setHintText(hint);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setEnabled(false);
    field->setFixedHeight(SettingsPage::FieldHeight);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return field;
}

// An indented row under a switch row.
QHBoxLayout* indented()
{
    auto* row = new QHBoxLayout();
    row->addItem(new QSpacerItem(18, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    return row;
}
} // namespace

SettingsInternet::SettingsInternet(QWidget* parent)
    : QWidget(parent),
      m_proxy(SettingsPage::makeSwitchRow(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY"), true)),
      m_server(makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_ADDRESS"))),
      m_port(makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_PORT"))),
      m_auth(SettingsPage::makeSwitchRow(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH"), true)),
      m_user(makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_LOGIN"))),
      m_password(makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW"))),
      m_sessionOnly(new Label(SettingsPage::TextFont,
                              tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW_SESSION"), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 11, 6, 0);
    auto* inner = new QVBoxLayout();
    outer->addLayout(inner);

    inner->addLayout(m_proxy.layout);
    m_port->setMinimumWidth(50);
    m_port->setMaximumWidth(70);
    QHBoxLayout* serverRow = indented();
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(m_port);
    inner->addLayout(serverRow);
    inner->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    inner->addLayout(m_auth.layout);
    QHBoxLayout* authRow = indented();
    auto* authColumn = new QVBoxLayout();
    m_password->setEchoMode(QLineEdit::Password);
    m_sessionOnly->setWordWrap(true);
    m_sessionOnly->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until updateSessionNote() finds a reason to show it.
    m_sessionOnly->hide();
    authColumn->addWidget(m_user);
    authColumn->addWidget(m_password);
    authColumn->addWidget(m_sessionOnly);
    authRow->addLayout(authColumn, 1);
    inner->addLayout(authRow);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Connected once; load() fills the controls with their signals blocked, so a visit never
    // adds a second save per keystroke.
    connect(m_proxy.help, &Button::hoverActionStart, this, &SettingsInternet::slotShowHelpUseProxy);
    connect(m_auth.help, &Button::hoverActionStart, this, &SettingsInternet::slotShowHelpUseAuth);
    connect(m_proxy.check, &Button::clicked, this, &SettingsInternet::slotButtonUseProxyServer);
    connect(m_auth.check, &Button::clicked, this, &SettingsInternet::slotButtonUseAuth);
    for (LineEdit* field : {m_server, m_port, m_user})
        connect(field, &QLineEdit::textChanged, this, &SettingsInternet::save);
    connect(m_password, &QLineEdit::textChanged, this, &SettingsInternet::passwordEdited);
    // Return, or the focus going elsewhere (also to another window).
    connect(m_password, &QLineEdit::editingFinished, this, &SettingsInternet::storePassword);
    // When the program closes, the focus may still be in the field and editingFinished not yet
    // sent, so the host's signal stores the password as well.
    connect(SettingsPage::host(), &OptionsHost::closing, this, &SettingsInternet::storePassword);
    connect(SettingsPage::host(), &OptionsHost::proxyPasswordKept, this, [this](bool persistent) {
        m_passwordPersistent = persistent;
        updateSessionNote();
    });
    // Asked once here, because the signal above only tells of later changes.
    m_passwordPersistent = SettingsPage::host()->proxyPasswordPersistent();

    SettingsPage::addToTabOrder(
        this, {m_proxy.check, m_server, m_port, m_auth.check, m_user, m_password});
}

SettingsInternet::~SettingsInternet()
{
    // The password field can still be read here: Qt deletes child widgets in the base class
    // destructor, after this body.
    storePassword();
}

// Often follows an editingFinished that has already stored the password; the second call then
// finds the flag cleared and does nothing.
void SettingsInternet::hideEvent(QHideEvent* event)
{
    // The options panel closes, or another page takes this one's place.
    storePassword();
    QWidget::hideEvent(event);
}

void SettingsInternet::showStored()
{
    // What the listener typed is kept before the fields show the stored values.
    storePassword();
    Database* db = Database::instance();
    SettingsPage::setOn(m_proxy.check, db->getSysValBool(QLatin1String(kUseProxy)));
    SettingsPage::setOn(m_auth.check, db->getSysValBool(QLatin1String(kUseAuth)));
    // Must list the texts in the same order as fields below, since the loop pairs them by index.
    const QString texts[] = {db->getSysVal(QLatin1String(kServer), true),
                             db->getSysVal(QLatin1String(kPort), true),
                             db->getSysVal(QLatin1String(kUser), true), ProxyPassword::get()};
    LineEdit* fields[] = {m_server, m_port, m_user, m_password};
    for (int i = 0; i < 4; ++i) {
        // Blocked so that filling the fields neither starts a save nor marks the password as
        // edited by the listener.
        const QSignalBlocker blocker(fields[i]);
        // setText() moves the cursor to the end and clears the undo history. Skipping equal texts
        // spares the listener that when a failed save refills the page during typing.
        if (fields[i]->text() != texts[i])
            fields[i]->setText(texts[i]);
    }
    // The blocked signals told nobody about the new texts, so the enabled fields and the session
    // note are brought up to date here.
    enableFields();
}

void SettingsInternet::load()
{
    showStored();
    save();
}

void SettingsInternet::enableFields()
{
    const bool proxy = SettingsPage::isOn(m_proxy.check);
    const bool auth = SettingsPage::isOn(m_auth.check);
    m_server->setEnabled(proxy);
    m_port->setEnabled(proxy);
    m_user->setEnabled(auth);
    m_password->setEnabled(auth);
    updateSessionNote();
}

// Shows the note only if authentication is on, the password will not outlast this run and there is
// one in the field. Emptying the field or switching authentication off hides it.
void SettingsInternet::updateSessionNote()
{
    m_sessionOnly->setVisible(SettingsPage::isOn(m_auth.check) && !m_passwordPersistent &&
                              !m_password->text().isEmpty());
}

bool SettingsInternet::save()
{
    // The texts of disabled fields are kept: switching the proxy off keeps server and port.
    SettingsWrite change;
    change.setFlag(QLatin1String(kUseAuth), SettingsPage::isOn(m_auth.check));
    change.setFlag(QLatin1String(kUseProxy), SettingsPage::isOn(m_proxy.check));
    change.setText(QLatin1String(kServer), m_server->text(), true);
    change.setText(QLatin1String(kPort), m_port->text(), true);
    change.setText(QLatin1String(kUser), m_user->text(), true);
    if (change.commit())
        return true;
    SettingsPage::reportStoreFailure(this);
    // Not load(), which calls save() again: with a write that keeps failing, the two would call
    // each other without end.
    showStored();
    return false;
}

void SettingsInternet::passwordEdited()
{
    m_passwordEdited = true;
    updateSessionNote();
}

void SettingsInternet::storePassword()
{
    // Reads and clears the flag in one step, before the host is called. Several triggers can
    // follow one edit, and only the first of them stores. An emptied field counts as an edit too,
    // so its empty text is passed on.
    if (!std::exchange(m_passwordEdited, false))
        return;
    SettingsPage::host()->storeProxyPassword(m_password->text());
}

void SettingsInternet::slotButtonUseProxyServer()
{
    // Opening or closing the fields leaves their texts alone, so save() stores the same texts
    // whichever way the switch goes.
    enableFields();
    save();
}

void SettingsInternet::slotButtonUseAuth()
{
    enableFields();
    save();
}

void SettingsInternet::showHelp(Button* button, const char* key)
{
    if (m_bubbleOpen)
        return; // one bubble at a time
    m_bubbleOpen = true;
    BubblePopup* bubble =
        SettingsPage::showHelpBubble(this, button, SettingsPage::withPlayerName(tr(key)));
    // The button outlives its bubbles, and a plain connection would add one more at each hover.
    // The connection below needs no such guard, as each bubble is a new object and takes its
    // connections with it.
    connect(button, &Button::hoverActionEnd, this, &SettingsInternet::closeBubblePopupHelp,
            Qt::UniqueConnection);
    connect(button, &Button::hoverActionEnd, bubble, &BubblePopup::slotClosePopup);
}

void SettingsInternet::slotShowHelpUseProxy()
{
    showHelp(m_proxy.help, "TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP");
}

void SettingsInternet::slotShowHelpUseAuth()
{
    showHelp(m_auth.help, "TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP");
}

// Only frees the way for the next bubble; the open one is closed by its own connections to the
// same signal.
void SettingsInternet::closeBubblePopupHelp()
{
    m_bubbleOpen = false;
}
