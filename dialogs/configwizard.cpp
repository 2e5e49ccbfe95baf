/*
 * Runs the first-start wizard: setupUi() builds the pages, the footer and the veil, and the user
 * then moves through the pages with slotNext() and slotBack(). m_index is the shared position; one
 * step past the last page leads to finish(), which applies the choices read straight from the
 * widgets. Pages that take input are checked before they are left, and RefusalNote objects show
 * why one was refused. With a newsletter request under way, finish() and onSendReady() settle
 * through m_closeAllowed which of them closes the wizard. Enter and Esc reach the same slots as
 * the links and the close button.
 */
#include "configwizard.h"

#include "animpicture.h"
#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "cinternet.h"
#include "darkendisplay.h"
#include "dbcore.h"
#include "filtermanager.h"
#include "folders.h"
#include "label.h"
#include "lineedit.h"
#include "oldinstallimport.h"
#include "playerpopup.h"
#include "recordingsettings.h"
#include "settingspage.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowshape.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
// Numbers of skin fonts, passed to Label and LineEdit or looked up through SkinAtlas::font().
enum FontIndex {
    LinkFont = 13,
    StepFont = 14,
    LabelFont = 32,
    FieldFont = 34,
    WarningFont = 35,
    TitleFont = 45,
    TextFont = 46,
    PageTitleFont = 47
};
// Shared by the stack and its pages; the record page also works out from it how much height is
// left for its refusal text.
constexpr int kPageHeight = 170;
constexpr int kMp3Format = 0;

// Indexed by ConfigWizard::Interest, so the order here must match that enum: entry 3 is Dance,
// entry 5 is Child. A new topic needs an entry in both, and also a place in the grid and in the
// newsletter request.
const char* const kInterestKeys[ConfigWizard::InterestCount] = {
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_CONCERT"),
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_DRAMA"),
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_MUSIC"),
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_DANCE"),
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_INFO"),
    QT_TRANSLATE_NOOP("ConfigWizard", "TEXT_SETTINGS_FIRST_NL_CATEG_CHILD"),
};

// Returns a reference so that the constructor and destructor can write it. As a QPointer it also
// turns null by itself when the wizard is destroyed.
QPointer<ConfigWizard>& current()
{
    static QPointer<ConfigWizard> wizard;
    return wizard;
}

// State 0 is the unticked state; slotAboNewsletter() relies on the same value to reset the topics.
Button* checkBox(QWidget* parent, bool checked)
{
    auto* box = new Button(SkinPicture::CheckBox, parent);
    box->setToggle(true);
    box->setState(checked ? Button::Checked : 0);
    return box;
}

// A positive width gives a wrapping label of that width; with 0 the label stays on one line,
// exactly as wide as its text.
Label* fixedLabel(int font, const QString& text, QWidget* parent, int width = 0)
{
    auto* label = new Label(font, text, parent);
    // Tab walks the wizard's controls, not its texts.
    label->setFocusPolicy(Qt::NoFocus);
    // The focus policy is set before a caller adds a focus proxy. Qt hands a later
    // setFocusPolicy() on to the proxy, which would take the linked field out of the Tab order.
    label->setWordWrap(width > 0);
    label->setFixedWidth(width > 0 ? width : label->textWidth());
    return label;
}
} // namespace

// Only registers the instance. The widgets don't exist until setupUi() has run, so the accessors
// return null and the slots must not be called before that.
ConfigWizard::ConfigWizard(QWidget* parent) : QWidget(parent)
{
    current() = this;
}

ConfigWizard::~ConfigWizard()
{
    // A newer wizard may have registered itself meanwhile; its entry must stay.
    if (current() == this)
        current() = nullptr;
}

ConfigWizard* ConfigWizard::getInstance()
{
    return current();
}

// Worked out anew on every call, while the pages are built just once in setupUi(). The player name
// must therefore not change while the wizard is open, or the index checks would no longer fit the
// stack.
int ConfigWizard::pageCount()
{
    return AppPaths::playerName() == QLatin1String(StandardPlayer) ? 3 : 2;
}

QString ConfigWizard::oldInstallPath(int kind)
{
    return OldInstallImport::oldInstallPath(kind);
}

// Null before setupUi() has created the stack.
QWidget* ConfigWizard::currentPage() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

void ConfigWizard::setFolderChooser(std::function<QString(const QString&)> chooser)
{
    m_folderChooser = std::move(chooser);
}

// Call it once, after giving the wizard its final size: the background is painted for size() here,
// and the close button is placed from width(). The event filters go on after all pages are built,
// so that findChildren() meets their buttons too.
void ConfigWizard::setupUi()
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_background = paintSkinFrame(size(), kPanelFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    auto* title = new Label(TitleFont, tr("TEXT_SETTINGS_FIRST_TITEL"), this);
    title->setFocusPolicy(Qt::NoFocus);
    title->setFixedSize(title->textWidth(), title->textHeight());
    layout->addWidget(title);

    m_stack = new QStackedWidget(this);
    m_stack->setFixedHeight(kPageHeight);
    // Without this page the newsletter members stay null. newsletterWanted() and
    // clearNewsletterRefusal() test for that, and the record page moves to index 0.
    if (pageCount() == 3)
        m_pages.append(buildNewsletterPage());
    m_pages.append(buildRecordPage());
    m_pages.append(buildFinalPage());
    for (QWidget* page : std::as_const(m_pages)) {
        page->setFixedHeight(kPageHeight);
        m_stack->addWidget(page);
    }
    m_index = 0;
    m_stack->setCurrentIndex(0);
    layout->addWidget(m_stack);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(3);
    m_step = new Label(StepFont, QString(), this);
    m_step->setFocusPolicy(Qt::NoFocus);
    footer->addWidget(m_step);
    footer->addStretch();
    m_back = new Label(LinkFont, tr("TEXT_SETTINGS_FIRST_BACK"), this);
    m_back->setClickable(true);
    m_back->setHandCursor(true);
    m_back->setFixedWidth(m_back->textWidth());
    footer->addWidget(m_back);
    auto* bar = new Label(LinkFont, QStringLiteral("|"), this);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAlignment(Qt::AlignCenter);
    footer->addWidget(bar);
    m_forward = new Label(LinkFont, QString(), this);
    m_forward->setClickable(true);
    m_forward->setHandCursor(true);
    setForwardText(tr("TEXT_SETTINGS_FIRST_FORWARD"));
    footer->addWidget(m_forward);
    layout->addLayout(footer);
    connect(m_back, &Label::clicked, this, &ConfigWizard::slotBack);
    connect(m_forward, &Label::clicked, this, &ConfigWizard::slotNext);
    m_step->setText(tr("TEXT_SETTINGS_FIRST_STEP").arg(1).arg(pageCount()));
    // Selected marks that there is nothing to go back to.
    m_back->setSelected(true);

    auto* closeButton = new Button(SkinPicture::CloseButton, this);
    closeButton->move(width() - SkinAtlas::instance()->width(SkinPicture::CloseButton) / 5 - 22,
                      16);
    closeButton->setToolTip(tr("TEXT_POPUP_CLOSE"));
    // Connects to this class's own close(), not QWidget::close(), so that the veil goes too and
    // the first start is stored.
    connect(closeButton, &Button::clicked, this, &ConfigWizard::close);

    // Buttons take Enter and Esc themselves: on the wizard's they go forward and close.
    for (Button* button : findChildren<Button*>())
        button->installEventFilter(this);

    // A dialog of the main window: the window system keeps it above the main window.
    placeOverWindow();
}

// Builds a six-column grid: row 0 is a spacer, 1 the title, 2 the sign-up box, 3 the address with
// its refusal line, and 4 to 6 the topics. The sign-up box starts ticked and the topics unticked,
// so going forward unchanged is refused until an address and a topic are given.
QWidget* ConfigWizard::buildNewsletterPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(7);
    grid->setHorizontalSpacing(5);
    grid->setContentsMargins(0, 0, 0, 0);
    // Width left over goes right of the topics.
    grid->setColumnStretch(5, 1);
    // The 11 px match the top offset at which the other two pages place their first texts.
    grid->addItem(new QSpacerItem(1, 11, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0, 1, 5);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(5);
    titleRow->addWidget(fixedLabel(PageTitleFont, tr("TEXT_SETTINGS_FIRST_NL_TITEL"), page, 300));
    titleRow->addStretch();
    m_newsletterHelp = new Button(SkinPicture::HelpButton, page);
    // Its help shows while the pointer is on it.
    m_newsletterHelp->setFocusPolicy(Qt::NoFocus);
    connect(m_newsletterHelp, &Button::hoverActionStart, this, &ConfigWizard::onHelpNewsletter);
    titleRow->addWidget(m_newsletterHelp);
    grid->addLayout(titleRow, 1, 0, 1, 6);

    auto* signUpRow = new QHBoxLayout();
    m_newsletter = checkBox(page, true);
    connect(m_newsletter, &Button::clicked, this, &ConfigWizard::slotAboNewsletter);
    auto* signUpText = fixedLabel(TextFont, tr("TEXT_SETTINGS_FIRST_NL_TEXT"), page, 300);
    m_newsletter->setAccessibleText(signUpText->text());
    signUpRow->addWidget(m_newsletter, 32);
    signUpRow->addWidget(signUpText);
    grid->addLayout(signUpRow, 2, 0, 1, 6);

    // The address, and right under it why it was refused, across the page in one line. The
    // room for it is kept, so a refusal moves nothing.
    auto* mailBlock = new QVBoxLayout();
    mailBlock->setSpacing(2);
    auto* mailRow = new QHBoxLayout();
    mailRow->setSpacing(10);
    auto* mailLabel = fixedLabel(TextFont, tr("TEXT_SETTINGS_FIRST_NL_MAIL"), page);
    m_email = new LineEdit(FieldFont, QString(), page);
    m_email->setMinimumSize(200, 22);
    m_email->setAccessibleName(mailLabel->text());
    mailLabel->setFocusProxy(m_email);
    mailRow->addWidget(mailLabel);
    mailRow->addWidget(m_email);
    mailRow->addStretch();
    mailBlock->addLayout(mailRow);
    auto* addressReason = new Label(WarningFont, QString(), page);
    addressReason->setFocusPolicy(Qt::NoFocus);
    addressReason->setFixedHeight(addressReason->fontMetrics().lineSpacing());
    // Ignored width keeps a long reason from widening the page; the fixed height above holds the
    // line's place while it is empty.
    addressReason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mailBlock->addWidget(addressReason);
    grid->addLayout(mailBlock, 3, 0, 1, 6);
    m_addressRefusal = std::make_unique<RefusalNote>(addressReason);
    addressReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    grid->addWidget(fixedLabel(LabelFont, tr("TEXT_SETTINGS_FIRST_NL_CATEG"), page, 120), 4, 0,
                    Qt::AlignTop);
    // Below the topics' label: why no topic will do.
    auto* reason = new Label(WarningFont, QString(), page);
    reason->setFocusPolicy(Qt::NoFocus);
    reason->setFixedWidth(120);
    grid->addWidget(reason, 5, 0, 2, 1, Qt::AlignTop);
    m_refusal = std::make_unique<RefusalNote>(reason);
    for (int interest = 0; interest < InterestCount; ++interest) {
        // Two columns of three: topics 0 to 2 use grid columns 1 and 2, topics 3 to 5 use columns
        // 3 and 4. Topic 4 (Info), for instance, gets row 4 + 4 % 3 = 5, its box in column 3 and
        // its text in column 4.
        const int row = 4 + interest % 3;
        const int column = interest < 3 ? 1 : 3;
        m_interests[interest] = checkBox(page, false);
        auto* label = new Label(FieldFont, tr(kInterestKeys[interest]), page);
        label->setFocusPolicy(Qt::NoFocus);
        // A refused page shows the topics in the bolder warning font.
        RefusalNote::reserveRoom(label);
        label->setFocusProxy(m_interests[interest]);
        m_interests[interest]->setAccessibleText(label->text());
        m_interestLabels[interest] = label;
        grid->addWidget(m_interests[interest], row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, column + 1);
    }
    return page;
}

// Places its widgets by hand instead of with a layout. Everything below the import row is measured
// from y0, so the recording part moves up as a whole when no import is offered.
QWidget* ConfigWizard::buildRecordPage()
{
    auto* page = new QWidget(this);
    auto* importTitle = fixedLabel(PageTitleFont, tr("TEXT_SETTINGS_FIRST_IMPORT_TITEL"), page);
    importTitle->move(0, 11);
    m_import = checkBox(page, false);
    m_import->move(90, 13);
    auto* importText = fixedLabel(FieldFont, tr("TEXT_SETTINGS_FIRST_IMPORT"), page, 225);
    importText->move(110, 11);
    m_import->setAccessibleText(importText->text());
    // An import is offered only for the three-page wizard and when an older installation is found.
    // finish() later reads this decision back from the box's hidden flag.
    const bool offerImport = pageCount() == 3 && !oldInstallPath(0).isEmpty();
    for (QWidget* widget : {static_cast<QWidget*>(importTitle), static_cast<QWidget*>(m_import),
                            static_cast<QWidget*>(importText)})
        widget->setVisible(offerImport);
    // With the import row the recording part starts at 53, otherwise it takes that row's place at
    // 11.
    const int y0 = offerImport ? 53 : 11;

    fixedLabel(PageTitleFont, tr("TEXT_SETTINGS_FIRST_RECORD_TITEL"), page)->move(0, y0);
    m_mp3 = checkBox(page, true);
    m_mp3->move(90, y0 + 2);
    auto* mp3Text = fixedLabel(FieldFont, tr("TEXT_SETTINGS_FIRST_RECORD_MP3"), page, 225);
    mp3Text->move(110, y0);
    m_mp3->setAccessibleText(mp3Text->text());
    auto* folderLabel = fixedLabel(FieldFont, tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), page, 225);
    folderLabel->move(90, y0 + 25);

    // Starts with the folder now in use, so going forward unchanged keeps it, provided it passes
    // checkFolder().
    m_folder = new LineEdit(FieldFont, Folders::getPath(2), page);
    m_folder->setIsFolderLineEdit(true);
    m_folder->setFixedSize(235, 22);
    m_folder->move(90, y0 + 41);
    m_folder->setAccessibleName(folderLabel->text());
    folderLabel->setFocusProxy(m_folder);
    m_folderButton = new Button(SkinPicture::FolderButton, m_folder);
    // The button is a child of the 235 px wide field and ends 2 px before its right edge: a 20 px
    // wide button would sit at x = 213.
    m_folderButton->move(233 - m_folderButton->width(), 2);
    connect(m_folderButton, &Button::clicked, this, &ConfigWizard::slotOpenSaveDir);
    auto* reason = new Label(WarningFont, QString(), page);
    reason->setFocusPolicy(Qt::NoFocus);
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Takes the rest of the page below the field: with y0 = 53 it starts at 119 and is 51 px high,
    // with y0 = 11 it starts at 77 and is 93 px high.
    reason->setGeometry(90, y0 + 66, 235, kPageHeight - y0 - 66);
    m_folderRefusal = std::make_unique<RefusalNote>(reason);
    return page;
}

QWidget* ConfigWizard::buildFinalPage()
{
    auto* page = new QWidget(this);
    auto* text = new Label(
        TextFont, tr("TEXT_SETTINGS_FIRST_MORE_TEXT").replace("##player##", AppPaths::playerName()),
        page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QRect counts both corner points as inside, so the text area is 190 px wide and 145 px high
    // and ends left of the picture at x = 205.
    text->setGeometry(QRect(QPoint(0, 11), QPoint(189, 155)));
    auto* picture = new animPicture(page);
    picture->setAnimation(SkinPicture::WizardAnimation, 120);
    picture->move(205, 11);
    return page;
}

// Refits the link's width to its text. Change the text only through here: the width is fixed, so a
// longer word set directly would be cut off.
void ConfigWizard::setForwardText(const QString& text)
{
    m_forward->setText(text);
    m_forward->setFixedWidth(m_forward->textWidth());
}

// Brings the footer in line with m_index after a step forward. The step shown counts from 1: index
// 1 of three pages reads as step 2 of 3.
void ConfigWizard::updateFooter()
{
    const int count = pageCount();
    setForwardText(m_index == count - 1 ? tr("TEXT_SETTINGS_FIRST_SAVE")
                                        : tr("TEXT_SETTINGS_FIRST_FORWARD"));
    m_forward->setSelected(false);
    m_back->setSelected(m_index == 0);
    m_step->setText(tr("TEXT_SETTINGS_FIRST_STEP").arg(qMin(m_index, count - 1) + 1).arg(count));
}

// False in the two-page wizard, where the box was never created. slotNext() and finish() rely on
// this before they touch the address or the topics.
bool ConfigWizard::newsletterWanted() const
{
    return m_newsletter && m_newsletter->isChecked();
}

// Returns true when the page may be left. Old marks go first, so that only the present fault is
// shown.
bool ConfigWizard::checkNewsletterPage()
{
    clearNewsletterRefusal();
    // One fault at a time: the address first, then the topics.
    if (!BrowseDialogForm::isMailAddress(m_email->text())) {
        m_addressRefusal->refuse(nullptr, m_email, tr("TEXT_SETTINGS_FIRST_NL_MAIL_WRONG"));
        return false;
    }
    bool topic = false;
    for (const Button* box : m_interests)
        topic = topic || box->isChecked();
    if (!topic) {
        // The topics have no text field that refuse() could mark, so their fonts and the reason
        // are set by hand here. For the same reason clearNewsletterRefusal() has to put the fonts
        // back itself.
        for (Label* label : m_interestLabels)
            label->setSkinFont(SkinAtlas::instance()->font(WarningFont));
        m_refusal->line()->setText(tr("TEXT_SETTINGS_FIRST_NL_CATEG_NONE"));
    }
    return topic;
}

// An empty reason from FolderField means the folder is accepted; any other text is shown below the
// field and keeps the page open.
bool ConfigWizard::checkFolder()
{
    m_folderRefusal->clear();
    const QString reason = FolderField::checkFolder(m_folder->text());
    if (reason.isEmpty())
        return true;
    m_folderRefusal->refuse(nullptr, m_folder, reason);
    return false;
}

// Checks the page being left, then moves on. With three pages, index 0 checks the newsletter and
// index 1 the folder; with two, index 0 is the record page. From the last page m_index becomes
// equal to the page count, which stands for finishing.
void ConfigWizard::slotNext()
{
    // Once finishing has started a further click would import a second time.
    if (m_finishing)
        return;
    if (m_index == 0 && newsletterWanted() && !checkNewsletterPage())
        return;
    const int count = pageCount();
    // The record page is the last but one in both layouts, hence count - 2 and not a fixed index.
    if (m_index == count - 2 && !checkFolder())
        return;
    clearNewsletterRefusal();
    if (m_index < count) {
        ++m_index;
        // One past the end has no page: the stack keeps showing the last one while finish() runs.
        if (m_index < count)
            m_stack->setCurrentIndex(m_index);
    }
    if (m_index == count) {
        finish();
        return;
    }
    updateFooter();
}

// Applies the choices: import first, then the newsletter request, the folder and the MP3 setting.
// Without a request it closes at once. With one, whichever of finish() and onSendReady() comes
// second does the closing, so the wizard neither vanishes before the settings are stored nor
// closes before the answer.
void ConfigWizard::finish()
{
    // Never reset: from here on slotNext() and slotBack() do nothing.
    m_finishing = true;
    m_closeAllowed = true;
    // isHidden() tells whether the box itself was hidden while the page was built. isVisible()
    // would not do, because the closing page is showing now and the box's page is not.
    if (m_import && !m_import->isHidden() && m_import->isChecked())
        doImport();
    if (newsletterWanted()) {
        auto* request = new cInternet();
        connect(request, &cInternet::RequestComplete, this, &ConfigWizard::onSendReady);
        // Forms are deleted by their creator after the answer; the wizard may be gone by then.
        connect(request, &cInternet::RequestComplete, request, &QObject::deleteLater);
        const auto flag = [this](int interest) {
            return m_interests[interest]->isChecked() ? 1 : 0;
        };
        // The flags go by position, in the order of the Interest enum, as 1 for ticked and 0 for
        // not.
        request->SendNewsletterAbo(m_email->text(), flag(Concert), flag(Drama), flag(Music),
                                   flag(Dance), flag(Info), flag(Child));
        // From here an answer that arrives before the end of finish() only sets the flag back to
        // true, and the check below then closes.
        m_closeAllowed = false;
    }
    DbCore::instance()->setSysVal(QStringLiteral("AUFNAHME_ORDNER"), m_folder->text().trimmed(),
                                  false);
    if (m_mp3->isChecked()) {
        cRecordingSettings defaults;
        // Entry 0 is loaded before the format is changed, so that its other values are carried
        // along into save(). With the box unticked the recording settings are left as they are.
        defaults.load(0);
        defaults.setAufnahmeFormat(kMp3Format);
        defaults.save();
        emit encoderNeeded();
    }
    if (m_closeAllowed) {
        emit preferencesChanged();
        close();
    } else {
        // The answer is still to come; onSendReady() will find true and close the wizard.
        m_closeAllowed = true;
    }
}

// Runs when the request completes and does not look at its outcome. If finish() has not reached
// its end yet, it leaves the closing to finish() by setting the flag.
void ConfigWizard::onSendReady()
{
    emit preferencesChanged();
    if (m_closeAllowed)
        close();
    else
        m_closeAllowed = true;
}

// Leaves the page without checking it, and what was entered stays in the widgets. On the first
// page the index stays at 0 and just the marks and the footer are refreshed.
void ConfigWizard::slotBack()
{
    if (m_finishing)
        return;
    if (m_index > 0) {
        --m_index;
        m_stack->setCurrentIndex(m_index);
    }
    clearNewsletterRefusal();
    m_folderRefusal->clear();
    setForwardText(tr("TEXT_SETTINGS_FIRST_FORWARD"));
    m_forward->setSelected(false);
    m_back->setSelected(m_index == 0);
    m_step->setText(tr("TEXT_SETTINGS_FIRST_STEP").arg(m_index + 1).arg(pageCount()));
}

// Ticking the sign-up again brings the topics back in state 0, so earlier ticks are lost. The
// address is only disabled and keeps its text.
void ConfigWizard::slotAboNewsletter()
{
    const bool on = newsletterWanted();
    for (Button* box : m_interests)
        box->setState(on ? 0 : Button::Disabled);
    m_email->setEnabled(on);
    if (!on)
        clearNewsletterRefusal();
}

// Called before each check, on a successful step forward, on a step back and when the sign-up is
// unticked. Ticking a topic does not call it, so the warning fonts stay until one of these
// happens.
void ConfigWizard::clearNewsletterRefusal()
{
    // The two-page wizard has neither these notes nor the topic labels; the loop below would run
    // over null pointers.
    if (!m_refusal)
        return;
    m_addressRefusal->clear();
    m_refusal->clear();
    for (Label* label : m_interestLabels)
        label->setSkinFont(SkinAtlas::instance()->font(FieldFont));
}

void ConfigWizard::onHelpNewsletter()
{
    // The bubble is attached to the button that sent the signal, so a direct call, which has no
    // sender, shows nothing.
    auto* help = qobject_cast<Button*>(sender());
    if (!help)
        return;
    BrowseDialogForm::showHelpBubble(help, tr("TEXT_SETTINGS_FIRST_NL_HELP"), this);
}

// Uses the replacement chooser when one is set, otherwise the system's folder dialog, starting at
// the path in the field. An empty answer means cancelled and leaves the field alone. The new path
// is not checked until the user goes forward.
void ConfigWizard::slotOpenSaveDir()
{
    const QString start = m_folder->text();
    const QString chosen =
        m_folderChooser
            ? m_folderChooser(start)
            : QFileDialog::getExistingDirectory(this, tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"),
                                                start, QFileDialog::ShowDirsOnly);
    m_folderButton->setState(0);
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
}

// Imports favourites and own stations from the older installation. Does nothing when its folder
// can no longer be found.
void ConfigWizard::doImport()
{
    const QString folder = oldInstallPath(0);
    if (folder.isEmpty())
        return;
    const OldInstallImport::Counts favourites = OldInstallImport::importFavorites(folder);
    const OldInstallImport::Counts stations = OldInstallImport::importUserStations(folder);
    // Refreshed after both imports, so the update covers the favourites and the stations together.
    FilterManager::instance()->updateModel();
    emit imported(favourites.imported, favourites.skipped, stations.imported, stations.skipped);
    // The wizard closes right after: the summary goes over the main window.
    QWidget* main = m_veil ? m_veil->parentWidget() : parentWidget();
    BrowseDialogForm::showNotice(main, tr("TEXT_SETTINGS_FIRST_IMPORT_DONE_TITEL"),
                                 tr("TEXT_SETTINGS_FIRST_IMPORT_DONE_TEXT")
                                     .arg(favourites.imported)
                                     .arg(favourites.skipped)
                                     .arg(stations.imported)
                                     .arg(stations.skipped),
                                 0);
}

// Applies none of the choices; that happens only in finish().
void ConfigWizard::onOk()
{
    close();
}

void ConfigWizard::placeOverWindow()
{
    // Read before setParent() below, which replaces the parent with the veil.
    QWidget* host = parentWidget();
    if (!host) {
        // Without a main window the wizard is a dialog window of its own.
        WindowShape::makeTopLevel(this, Qt::Dialog);
        WindowShape::applyShape(this, m_background);
        return;
    }
    // Inside the main window, above everything in it: a veil over the window (which grows when
    // it is smaller than the wizard) and the wizard in its middle.
    auto* veil = new DarkenDisplay;
    veil->cover(host->window());
    setParent(veil);
    m_veil = veil;
    // Centres the wizard on the veil: on a 1000 x 600 veil a 400 x 300 wizard goes to (300, 150).
    // It runs again whenever the veil reports being placed, so the wizard stays in the middle when
    // the window changes size.
    const auto centre = [this, veil] {
        move((veil->width() - width()) / 2, (veil->height() - height()) / 2);
    };
    connect(veil, &DarkenDisplay::placed, this, centre);
    veil->makeRoomFor(size());
    centre();
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer would skip the
// stored value and the veil. Esc and the close button come through here as well, so leaving early
// also counts as the first start being done.
bool ConfigWizard::close()
{
    DbCore::instance()->setSysVal("ErsterStart", "nein", true);
    // m_veil is a QPointer: null when the wizard is its own window or when the veil has already
    // been destroyed.
    if (m_veil)
        m_veil->close();
    return QWidget::close();
}

void ConfigWizard::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, m_background);
}

// Returns true when the key was used up; callers pass on everything else. Keypad Enter carries
// KeypadModifier, so that one modifier is masked out, while Ctrl+Enter, for example, is left
// alone.
bool ConfigWizard::handleDialogKey(const QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        slotNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

bool ConfigWizard::event(QEvent* event)
{
    // Enter and Esc belong to the wizard, not to the shortcuts of the window below it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enterOrEsc = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                key->key() == Qt::Key_Escape;
        if (enterOrEsc && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Accepting a ShortcutOverride makes Qt deliver the key as a normal key press instead
            // of triggering a shortcut; the action itself follows in keyPressEvent() or
            // eventFilter().
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ConfigWizard::keyPressEvent(QKeyEvent* event)
{
    if (handleDialogKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Sees the keys of the wizard's buttons before the buttons do. Returning true keeps a handled key
// from them, so Enter on a check box goes forward and does not toggle it.
bool ConfigWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<Button*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The folder button opens its dialog on Enter, as on a click.
        const bool ownEnter = watched == m_folderButton && key->key() != Qt::Key_Escape;
        if (!ownEnter && handleDialogKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ConfigWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keyboard comes to the wizard's first control.
    if (!isAncestorOf(QApplication::focusWidget()))
        focusNextPrevChild(true);
}
