/*
 * Holds what the option pages share: switch rows, help bubbles, access to the options host,
 * grouped database writes and a folder field. SettingsWrite gathers several writes into one unit:
 * the first failure stops the later ones, and commit() then rolls back instead. FolderField
 * reports a typed folder through folderEntered and keeps the last accepted one in m_shown, so that
 * its owner can answer with setFolder() or refuse().
 */
#include "settingspage.h"

#include "apppaths.h"
#include "bubblepopup.h"
#include "button.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "optionshost.h"
#include "playerpopup.h"
#include "playerview.h"
#include "preferencewidget.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace
{
// Free functions have no tr(), so the translation context is named here; FolderField uses the same
// one.
QString text(const char* key)
{
    return QCoreApplication::translate("SettingsPage", key);
}

// Created at first use and empty until setChooser() fills it, which choose() takes as the sign to
// use Qt's own dialog.
FolderField::Chooser& chooserSlot()
{
    static FolderField::Chooser chooser;
    return chooser;
}
} // namespace

// The page owns the controls as their parent, but the row's layout has no parent yet: the caller
// has to add it to a layout of the page.
SettingsPage::SwitchRow SettingsPage::makeSwitchRow(QWidget* page, const QString& text,
                                                    bool withHelp)
{
    SwitchRow row;
    row.layout = new QHBoxLayout();
    row.layout->setSpacing(3);
    row.check = new Button(SkinPicture::CheckBox, page);
    row.check->setExtraHeight(1);
    row.check->setToggle(true);
    row.check->setAccessibleText(text);
    row.label = new Label(TextFont, text, page);
    row.label->setWordWrap(true);
    row.label->setFocusProxy(row.check);
    row.layout->addWidget(row.check, 0, Qt::AlignTop);
    row.layout->addWidget(row.label, 1, Qt::AlignTop);
    if (withHelp) {
        row.help = new Button(SkinPicture::HelpButton, page);
        // Keeps the help button out of the tab order; it reacts to hovering.
        row.help->setFocusPolicy(Qt::NoFocus);
        row.help->setAccessibleText(text +
                                    QCoreApplication::translate("SettingsPage", "TEXT_HILFE"));
        row.layout->addWidget(row.help, 0, Qt::AlignTop);
    }
    return row;
}

bool SettingsPage::isOn(const Button* check)
{
    // A switch that is on has two states, with and without the pointer over it. Testing for one
    // alone would misread the other as off.
    return check->state() == 2 || check->state() == 3;
}

void SettingsPage::setOn(Button* check, bool on)
{
    // Keeps the hover bit, so a switch under the pointer keeps its hover look.
    check->setState((check->state() & Button::Hover) | (on ? Button::Checked : 0));
}

QString SettingsPage::withPlayerName(QString text)
{
    return text.replace(QStringLiteral("##player##"), AppPaths::playerName());
}

BubblePopup* SettingsPage::showHelpBubble(QWidget* page, const Button* button, const QString& text)
{
    auto* bubble = new BubblePopup(true, text, page, BubbleWidth);
    // pos() is relative to the button's parent, so the parent does the mapping; the button
    // therefore must have one.
    const QPoint anchor = button->parentWidget()->mapToGlobal(button->pos());
    // Puts the bubble up and to the left of the button. With the button at 500, 400 and a bubble
    // of 300 by 100, it goes to 261, 306.
    bubble->move(anchor.x() - bubble->width() + 61, anchor.y() - bubble->height() + 6);
    bubble->show();
    QObject::connect(button, &Button::hoverActionEnd, bubble, &QWidget::close);
    return bubble;
}

void SettingsPage::addToTabOrder(QWidget* page, const QList<QWidget*>& widgets)
{
    // Walks up from the page to the nearest PreferenceWidget and does nothing if there is none.
    // Pages call this in their constructor, so they must be created with their parent already
    // given.
    for (QWidget* w = page; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PreferenceWidget*>(w)) {
            stack->addTabWidgets(widgets);
            return;
        }
    }
}

QString SettingsPage::skinValue(const QString& key)
{
    if (WindowHost* host = WindowHost::instance())
        if (PlayerView* view = host->playerView())
            return view->getSkinValue(key);
    return QString();
}

OptionsHost* SettingsPage::host()
{
    // Asked at each call, so a host registered later takes over from the fallback. Callers get a
    // host in either case and need no null check.
    if (OptionsHost* registered = OptionsHost::instance())
        return registered;
    static OptionsHost* const fallback = new OptionsHost(QCoreApplication::instance());
    return fallback;
}

void SettingsPage::reportStoreFailure(QWidget* page)
{
    new PlayerPopup(text("TEXT_POPUP_SETTINGS_NOT_SAVED_TITEL"),
                    text("TEXT_POPUP_SETTINGS_NOT_SAVED_TEXT"), 0, page->window());
}

// ---- one change -------------------------------------------------------------------------------

SettingsWrite::SettingsWrite() : m_ok(m_unit.isActive()) {}

// Does nothing once a write has failed, so callers can queue all their writes and look only at
// commit().
void SettingsWrite::setText(const QString& key, const QString& value, bool enciphered)
{
    if (m_ok)
        m_ok = Database::instance()->setSysVal(key, value, enciphered);
}

void SettingsWrite::setFlag(const QString& key, bool on)
{
    // Stored as "1" or "0", like Database::setSysValBool, but with the result.
    setText(key, on ? QStringLiteral("1") : QStringLiteral("0"), false);
}

// Takes in the result of a write made elsewhere; once false, the change stays failed whatever
// follows.
void SettingsWrite::add(bool written)
{
    m_ok = m_ok && written;
}

bool SettingsWrite::commit()
{
    if (!m_ok) {
        // If the second of three writes fails, the third was skipped and the first is taken back
        // here.
        m_unit.rollback();
        return false;
    }
    return m_unit.commit();
}

// ---- folder field -----------------------------------------------------------------------------

FolderField::FolderField(QWidget* parent)
    : QWidget(parent), m_edit(new LineEdit(SettingsPage::FieldFont, QString(), this)),
      m_button(new Button(SkinPicture::FolderButton, m_edit)),
      m_reason(new Label(SettingsPage::TextFont, QString(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit->setFixedHeight(SettingsPage::FieldHeight);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setIsFolderLineEdit(true);
    m_button->setAccessibleText(text("TEXT_CONFIG_SETTINGS_FOLDER_CHOOSE"));
    m_reason->setWordWrap(true);
    m_reason->setFocusPolicy(Qt::NoFocus);
    m_reason->hide();
    layout->addWidget(m_edit);
    layout->addWidget(m_reason);
    // The button is a child of the line edit and in no layout, so it has to be placed again
    // whenever the edit changes size.
    connect(m_edit, &LineEdit::resized, this, &FolderField::placeButton);
    connect(m_button, &Button::clicked, this, &FolderField::chooseRequested);
    // textEdited comes from typing only, not from setText(), so the reason shown by refuse() stays
    // until the listener types again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_edit->setErrorStyle(false);
        m_reason->hide();
    });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus merely leaves the field; comparing with
        // m_shown keeps an unchanged folder from being reported.
        if (m_edit->text() != m_shown)
            emit folderEntered(m_edit->text());
    });
}

// Makes the folder the one that refuse() goes back to. The cursor goes to the front so that a long
// path shows its beginning.
void FolderField::setFolder(const QString& folder)
{
    m_shown = folder;
    const QSignalBlocker blocker(m_edit);
    m_edit->setText(folder);
    m_edit->setCursorPosition(0);
}

void FolderField::refuse(const QString& reason)
{
    {
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(m_shown);
        m_edit->setCursorPosition(0);
    }
    m_edit->setErrorStyle(true);
    m_reason->setText(reason);
    m_reason->show();
}

// Returns an empty string for a usable folder, otherwise the reason to show. This is more than a
// test: a missing folder is created with its parents, and it stays even if the write probe then
// fails.
QString FolderField::checkFolder(const QString& folder)
{
    const QString path = folder.trimmed();
    if (path.isEmpty())
        return text("TEXT_CONFIG_SETTINGS_FOLDER_EMPTY");
    if (QDir::isRelativePath(QDir::fromNativeSeparators(path)))
        return text("TEXT_CONFIG_SETTINGS_FOLDER_RELATIVE");
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return text("TEXT_CONFIG_SETTINGS_FOLDER_NO_FOLDER");
    if (!info.exists() && !QDir().mkpath(path))
        return text("TEXT_CONFIG_SETTINGS_FOLDER_NOT_CREATED");
    // Permission bits do not tell everything (read-only mounts, access lists): try it.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".quillmere-XXXXXX")));
    // The X's in the name are replaced to form an unused one, so no existing file is touched, and
    // the probe is removed when it goes out of scope.
    if (!probe.open())
        return text("TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE");
    return QString();
}

void FolderField::setChooser(Chooser chooser)
{
    chooserSlot() = std::move(chooser);
}

QString FolderField::choose(QWidget* parent, const QString& caption, const QString& start)
{
    if (chooserSlot())
        return chooserSlot()(parent, caption, start);
    // Returns an empty string when the listener cancels, so callers must check for that.
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void FolderField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void FolderField::placeButton()
{
    // Two pixels inside the right edge: in a field 200 wide, a button 20 wide goes to x = 178.
    m_button->move(m_edit->width() - m_button->width() - 2, 2);
}
