#include "configwizard.h"

#include "animpicture.h"
#include "apppaths.h"
#include "button.h"
#include "dbcore.h"
#include "label.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowshape.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace
{
enum Picture { CloseButton = 181, Animation = 334 };
enum FontIndex { LinkFont = 13, StepFont = 14, TitleFont = 45, TextFont = 46 };
constexpr int kPageHeight = 170;

QPointer<ConfigWizard>& current()
{
    static QPointer<ConfigWizard> wizard;
    return wizard;
}
} // namespace

ConfigWizard::ConfigWizard(QWidget* parent) : QWidget(parent)
{
    current() = this;
}

ConfigWizard::~ConfigWizard()
{
    if (current() == this)
        current() = nullptr;
}

ConfigWizard* ConfigWizard::getInstance()
{
    return current();
}

void ConfigWizard::setupUi()
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_background = paintSkinFrame(size(), kPanelFrame);
    if (QWidget* main = parentWidget()) {
        const QPoint origin = main->mapToGlobal(QPoint(0, 0));
        move(origin + QPoint((main->width() - width()) / 2 + 40, (main->height() - height()) / 2));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    auto* title = new Label(TitleFont, tr("TEXT_SETTINGS_FIRST_TITEL"), this);
    title->setFixedSize(title->textWidth(), title->textHeight());
    layout->addWidget(title);

    auto* page = new QWidget(this);
    page->setFixedHeight(kPageHeight);
    auto* text = new Label(
        TextFont, tr("TEXT_SETTINGS_FIRST_MORE_TEXT").replace("##player##", AppPaths::playerName()),
        page);
    text->setWordWrap(true);
    text->setGeometry(QRect(QPoint(0, 11), QPoint(189, 155)));
    auto* picture = new animPicture(page);
    picture->setAnimation(Animation, 120);
    picture->move(205, 11);
    layout->addWidget(page);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(3);
    footer->addWidget(new Label(
        StepFont, tr("TEXT_SETTINGS_FIRST_STEP").replace("%1", "1").replace("%2", "1"), this));
    footer->addStretch();
    m_forward = new Label(LinkFont, tr("TEXT_SETTINGS_FIRST_FORWARD"), this);
    m_forward->setClickable(true);
    m_forward->setHandCursor(true);
    m_forward->setFixedWidth(m_forward->textWidth());
    connect(m_forward, &Label::clicked, this, &ConfigWizard::onOk);
    footer->addWidget(m_forward);
    layout->addLayout(footer);

    auto* closeButton = new Button(CloseButton, this);
    closeButton->move(width() - SkinAtlas::instance()->width(CloseButton) / 5 - 22, 16);
    closeButton->setToolTip(tr("TEXT_POPUP_CLOSE"));
    connect(closeButton, &Button::clicked, this, &ConfigWizard::close);

    // A dialog of the main window: the window system keeps it above the main window.
    WindowShape::makeTopLevel(this, Qt::Dialog);
    WindowShape::applyShape(this, m_background);
}

void ConfigWizard::onOk()
{
    close();
}

bool ConfigWizard::close()
{
    DbCore::instance()->setSysVal("ErsterStart", "nein", true);
    return QWidget::close();
}

void ConfigWizard::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, m_background);
}
