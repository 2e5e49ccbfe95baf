#include <QtTest>
class TestDefaultSkin : public QObject { Q_OBJECT };
QTEST_MAIN(TestDefaultSkin)
#include "tst_defaultskin.moc"
