#pragma once

#include <QPixmap>
#include <QWidget>

class Label;

// The first-start wizard: a frameless skinned window over the main window that greets the
// listener on the first start. This build shows its closing page; closing it (the forward
// answer or the close button) stores that the first start is done.
class ConfigWizard : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigWizard(QWidget* parent);
    ~ConfigWizard() override;

    // The wizard while it is open, else null.
    static ConfigWizard* getInstance();

    // Builds the window at its current size and places it over the parent; leaves it hidden.
    void setupUi();

public Q_SLOTS:
    virtual void onOk();
    bool close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    Label* m_forward = nullptr;
};
