// The add-by-search window in its real place: opened from the source URL
// list window of the main window, used for a shop search, closed, and the
// URL list window opened again.

#include "ShopPages.h"
#include "TestMain.h"
#include "WindowFixture.h"

#include "source/AddUrlDialog.h"
#include "source/FromDownloadDialog.h"
#include "source/ItemPageReader.h"
#include "source/SourceViewController.h"

#include <QApplication>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace yq;

namespace {

constexpr int kPageTimeoutMs = 60000;

// Runs `step` on the next modal window that opens, once it is shown and not
// busy (a list window is disabled while it loads its list, and lets events
// run meanwhile: a step started there would wait inside the load).
void onNextModal(QWidget *skip, std::function<void(QDialog *)> step)
{
    QTimer::singleShot(10, qApp, [skip, step] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *main = modal ? modal->findChild<QWidget *>(QStringLiteral("_MainPanel")) : nullptr;
        if (!modal || modal == skip || !modal->isVisible() || (main && !main->isEnabled())) {
            onNextModal(skip, step);
            return;
        }
        step(modal);
    });
}

} // namespace

class AddUrlWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchThenReopenTheListWindow()
    {
        test::WindowFixture f;
        Settings &s = Settings::instance();
        s.overrideValue(kShopDomain, QStringLiteral("127.0.0.1:%1").arg(f.market.port()));
        s.overrideValue(kMallDomain, QStringLiteral("localhost:%1").arg(f.market.port()));
        s.overrideValue(kShopPageDelayMs, QStringLiteral("0"));
        s.overrideValue(kShopPageNextMs, QStringLiteral("0"));
        s.overrideValue(kUrlListLoadDelayMs, QStringLiteral("0"));
        sandbox::Shop &shop = f.market.shop(QStringLiteral("供货商"));
        shop.addItem(QStringLiteral("701"), QStringLiteral("外套"), QStringLiteral("10.00"));
        sandbox::ShopPages::of(f.market).serveShop(shop.nick);
        f.db->exec(QStringLiteral("insert into TB_Groups (GroupName, Tag) values ('默认组', 0)"));
        f.showWindow();

        // The search finds the item; the question to add it is answered No.
        f.prompter.answerNo();
        bool searched = false;
        QDialog *list = nullptr;
        onNextModal(nullptr, [&](QDialog *urlList) {
            list = urlList;
            onNextModal(urlList, [&](QDialog *adder) {
                auto *dialog = qobject_cast<AddUrlDialog *>(adder);
                QVERIFY(dialog);
                dialog->findChild<QLineEdit *>(QStringLiteral("_TaobaoURL"))
                    ->setText(QStringLiteral("http://127.0.0.1:%1").arg(f.market.port()));
                QSignalSpy ended(dialog, &AddUrlDialog::searchEnded);
                dialog->search();
                searched = QTest::qWaitFor([&] { return ended.count() == 1; }, kPageTimeoutMs);
                adder->grab();
                adder->reject();
            });
            urlList->findChild<QPushButton *>(QStringLiteral("_SearchURL"))->click();
            urlList->grab();
            urlList->reject();
        });
        f.window->command(QStringLiteral("_SourceConfig"))->trigger();
        QVERIFY(searched);
        QCOMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("完成搜索,共搜索到 1 个符合条件的商品.是否马上加入下载源?")});

        // Opened again, the list window shows and paints (it crashed here
        // while the search kept a hidden browser view in its window tree).
        bool reopened = false;
        onNextModal(nullptr, [&](QDialog *urlList) {
            QCOMPARE(urlList, list);
            QTest::qWait(200);
            urlList->grab();
            reopened = urlList->isVisible();
            urlList->reject();
        });
        f.window->command(QStringLiteral("_SourceConfig"))->trigger();
        QVERIFY(reopened);
        QVERIFY(list->findChildren<QWebEngineView *>().isEmpty());
    }
};

YQ_REGISTER_TEST(AddUrlWindowsTest)
#include "tst_addurlwindows.moc"
