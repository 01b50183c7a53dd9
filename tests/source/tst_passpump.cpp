// The pump of the long passes on the window's thread: the window's events
// and the pass's caption on clocks of their own.

#include "PassTurns.h"
#include "TestMain.h"

#include "store/CaptionPace.h"

#include <QTest>

using namespace yq;

class TestPassPump : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "c": the pump's call with a caption, "e": events() alone. For each
    // call, what it did: C caption and events, E events only, - nothing.
    void turns_data()
    {
        QTest::addColumn<qint64>("eventsMs");
        QTest::addColumn<qint64>("captionMs");
        QTest::addColumn<bool>("dueAtOnce");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("done");
        const qint64 never = 1000000000;
        QTest::newRow("events between captions") << qint64(0) << never << true << "cccc"
                                                 << "CEEE";
        QTest::newRow("a due caption runs the events") << never << qint64(0) << false << "ccc"
                                                       << "CCC";
        QTest::newRow("nothing due") << never << never << false << "cc"
                                     << "--";
        QTest::newRow("first caption at once") << never << never << true << "cc"
                                               << "C-";
        QTest::newRow("events alone keep the caption due") << qint64(0) << never << true << "eec"
                                                           << "EEC";
    }
    void turns()
    {
        QFETCH(qint64, eventsMs);
        QFETCH(qint64, captionMs);
        QFETCH(bool, dueAtOnce);
        QFETCH(QString, calls);
        QFETCH(QString, done);
        const test::ScopedPassPaces paces(eventsMs, captionMs);
        test::EventTurns turns;
        turns.start();
        PassPump pump(dueAtOnce);
        QString seen;
        for (QChar call : calls) {
            bool captioned = false;
            const int before = turns.turns();
            if (call == QLatin1Char('c'))
                pump([&] { captioned = true; });
            else
                pump.events();
            const bool ran = turns.turns() > before;
            seen += captioned && ran ? QLatin1Char('C')
                    : ran            ? QLatin1Char('E')
                    : captioned      ? QLatin1Char('?')
                                     : QLatin1Char('-');
        }
        turns.stop();
        QCOMPARE(seen, done);
    }
};

YQ_REGISTER_TEST(TestPassPump)
#include "tst_passpump.moc"
