// The console in place of the progress panels: one line rewritten in place on
// a terminal, plain lines into a file or the journal.

#include "TestMain.h"

#include "sync/ConsoleReporter.h"

#include <QTest>

#include <cstdio>

using namespace yq;

namespace {

// What `steps` write through a console on `terminal`, as text.
QString written(bool terminal, const std::function<void(ConsoleOutput &, ConsoleProgress &)> &steps)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    {
        ConsoleOutput console(out, err, terminal);
        ConsoleProgress panel(console);
        steps(console, panel);
    }
    QByteArray bytes;
    std::rewind(out);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        bytes.append(buffer, qsizetype(n));
    std::fclose(out);
    std::fclose(err);
    return QString::fromUtf8(bytes);
}

void aDownload(ConsoleOutput &console, ConsoleProgress &panel)
{
    panel.showPanel();
    panel.setCaption(QStringLiteral("店铺:我的小店\r\n正在下载中...(0%)"));
    panel.setCaption(QStringLiteral("店铺:我的小店\r\n正在下载中...(50%)"));
    panel.setCaption(QStringLiteral("店铺:我的小店\r\n正在下载中...(50%)"));
    // A long pass's counter: its figures alone change, many times a second.
    panel.setCaption(QStringLiteral("下载完毕,正在刷新并保存数据...1/300"));
    panel.setCaption(QStringLiteral("下载完毕,正在刷新并保存数据...2/300"));
    panel.setCaption(QStringLiteral("下载完毕,正在刷新并保存数据...300/300"));
    panel.hidePanel();
    console.line(QStringLiteral("下载目标店铺宝贝数据完成: 30 行."));
}

} // namespace

class ConsoleOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void progress_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("terminal") << true
                                  << QStringLiteral("\r店铺:我的小店 正在下载中...(0%)\x1b[K"
                                                    "\r店铺:我的小店 正在下载中...(50%)\x1b[K"
                                                    "\r下载完毕,正在刷新并保存数据...1/300\x1b[K"
                                                    "\r下载完毕,正在刷新并保存数据...2/300\x1b[K"
                                                    "\r下载完毕,正在刷新并保存数据...300/300\x1b[K\n"
                                                    "下载目标店铺宝贝数据完成: 30 行.\n");
        // The counter's first and last figures only; each percentage once.
        QTest::newRow("file") << false
                              << QStringLiteral("店铺:我的小店 正在下载中...(0%)\n"
                                                "店铺:我的小店 正在下载中...(50%)\n"
                                                "下载完毕,正在刷新并保存数据...1/300\n"
                                                "下载完毕,正在刷新并保存数据...300/300\n"
                                                "下载目标店铺宝贝数据完成: 30 行.\n");
    }
    void progress()
    {
        QFETCH(bool, terminal);
        QFETCH(QString, expected);
        QCOMPARE(written(terminal, aDownload), expected);
    }
};

YQ_REGISTER_TEST(ConsoleOutputTest)
#include "tst_consoleoutput.moc"
