// The proxy password typed on the options panel's internet page reaches the keyring once and
// whole: when the panel closes by Esc or by its button, and when the program closes while the
// field still has the focus.

#include "playerfixture.h"

#include "button.h"
#include "keyring.h"
#include "lineedit.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "playerprogram.h"
#include "preferencewidget.h"
#include "proxypassword.h"
#include "settingsinternet.h"
#include "testenv.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace
{
const QString kTyped = "geheim-1234";

// The in-memory keyring, noting every value written.
class CountingStore : public MemorySecretStore
{
public:
    void write(const QString& key, const QString& value, Done done) override
    {
        if (key == QLatin1String(ProxyKeyring::kKey))
            written.append(value);
        MemorySecretStore::write(key, value, std::move(done));
    }

    QStringList written;
};
} // namespace

class TestOptionsPassword : public QObject
{
    Q_OBJECT

    CountingStore m_store;
    std::unique_ptr<PlayerProgram> m_program;
    Player* m_window = nullptr;

    PlayerOptionBrowser* options() const { return m_window->optionBrowser(); }

    // Opens the internet page with the password field focused and types the password into it,
    // counting the writes from there; null when the page did not come.
    SettingsInternet* typePassword()
    {
        options()->setCollapsed(false);
        options()->preferenceWidget()->showPage(27);
        auto* page = qobject_cast<SettingsInternet*>(options()->preferenceWidget()->currentPage());
        if (!page)
            return nullptr;
        if (!page->authCheck()->isChecked())
            page->authCheck()->firePressedEvent();
        page->passwordField()->setFocus();
        if (!QTest::qWaitFor([page] { return page->passwordField()->hasFocus(); }, 5000))
            return nullptr;
        m_store.written.clear();
        page->passwordField()->clear();
        QTest::keyClicks(page->passwordField(), kTyped);
        return page;
    }

private slots:
    void initTestCase()
    {
        SecretStore::setInstance(&m_store);
        PlayerFixture::prepare();
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanupTestCase() { SecretStore::setInstance(nullptr); }

    void closingTheOptionsStoresItOnce_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close button") << false;
    }

    void closingTheOptionsStoresItOnce()
    {
        QFETCH(bool, byEscape);
        SettingsInternet* page = typePassword();
        QVERIFY(page);
        // Typing alone writes nothing.
        QTest::qWait(50);
        QCOMPARE(m_store.written, QStringList());

        if (byEscape)
            m_window->OnKeyEscape();
        else
            options()->optionButton()->firePressedEvent();
        QVERIFY(options()->isCollapsed());
        QTRY_COMPARE(m_store.written, QStringList{kTyped});
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), kTyped);
        QCOMPARE(ProxyPassword::get(), kTyped);
        // Once the panel has slid in, nothing more is written.
        QTRY_VERIFY(!page->isVisible());
        QCOMPARE(m_store.written, QStringList{kTyped});
    }

    // Last: the program ends.
    void closingTheProgramStoresItOnce()
    {
        SettingsInternet* page = typePassword();
        QVERIFY(page);
        QCOMPARE(m_store.written, QStringList());
        QSignalSpy quitting(m_window, &Player::quitting);
        m_window->close();
        QTRY_COMPARE(m_store.written, QStringList{kTyped});
        QVERIFY(page->passwordField()->hasFocus());
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, 15000);
        QCOMPARE(m_store.written, QStringList{kTyped});
    }
};

QL_TEST_WIDGETS_MAIN(TestOptionsPassword)
#include "tst_optionspassword.moc"
