// The progress panels grow to their texts: no caption, counter or retry line
// is cut, whatever a chain writes into them.

#include "widgets/ProgressPanel.h"

#include "TestMain.h"

#include <QLabel>
#include <QTest>

using namespace yq;

class ProgressPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textsAreNotCut_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("panel 1") << 1;
        QTest::newRow("panel 2") << 2;
    }
    void textsAreNotCut()
    {
        QFETCH(int, number);
        QWidget window;
        window.resize(1280, 800);
        auto *panel = new ProgressPanel(number, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        panel->move(400, 300);
        const QPoint centre = panel->geometry().center();
        panel->showPanel();
        panel->setCaption(QStringLiteral("正在上传最新库存数量到目标店铺...(100%)"));
        panel->setCounters(QStringLiteral("店铺:供货商旗舰店的第二家分店"), QStringLiteral("成功:1234  失败:56"));
        panel->setRetryText(QStringLiteral("网络连接失败,将在 30 秒后重试(第 5 次)...请稍候"));
        QTest::qWait(0);
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->isHidden() || label->text().isEmpty())
                continue;
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY2(panel->contentsRect().contains(label->geometry()), qPrintable(label->text()));
        }
        // It grows about where it was placed.
        QVERIFY((panel->geometry().center() - centre).manhattanLength() <= 2);
        // A shorter text later leaves it as wide (no jitter while percentages change).
        const int width = panel->width();
        panel->setCaption(QStringLiteral("正在处理中..."));
        QCOMPARE(panel->width(), width);
    }
};

YQ_REGISTER_TEST(ProgressPanelTest)
#include "tst_progresspanel.moc"
