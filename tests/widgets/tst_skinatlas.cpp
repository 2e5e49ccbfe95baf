#include <QtTest>
class TestSkinAtlas : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestSkinAtlas)
#include "tst_skinatlas.moc"
