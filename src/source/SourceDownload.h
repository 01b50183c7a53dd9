#pragma once

// "下载源宝贝库存数据": the SKUs of every ticked source URL entry, read with
// taobao.item.skus.get in batches of 20 item numbers on progress panel 1, and
// written into a freshly emptied TB_Source by the SKU row writer. The last
// batch writes the start time into NM 1, applies the entries' replacement
// outer ids and reports completion (or hands over to the sync plan).

#include "api/CallChain.h"
#include "source/ProgressPump.h"
#include "source/SkuRowWriter.h"

#include <QString>

#include <functional>
#include <optional>

namespace yq {

class ShellServices;

class Database;

inline constexpr char kSourceDownloadDone[] = "完成\"下载源宝贝库存数据\",请确认.";
inline constexpr char kNoSourceEntries[] = "没有配置源下载源,请进入<配置源下载源>进行配置勾选";
inline constexpr char kFinalPassCaption[] = "下载完毕,正在刷新并保存数据...";

class SourceDownload : public CallChain
{
    Q_OBJECT
public:
    // What the download needs from the window around it; every hook may be
    // left empty.
    // What the download tells the views and the sync plan, and the one
    // option it reads.
    struct Hooks {
        std::function<bool()> useAlias;          // "下载时不使用别名属性" unticked
        std::function<void()> reloadViews;       // source view (or its totals) and the matched view
        std::function<void()> stopTrayAnimation; // a transport error arrived
        std::function<void()> planContinuation;  // plan mode: continuation rule A
    };

    SourceDownload(Database &db, ChainHost &host, QObject *parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The window's services: panel 1 placed before it shows, the account in
    // use, the quota line after the completion message.
    void setShell(ShellServices *shell) { m_shell = shell; }
    const Hooks &hooks() const { return m_hooks; }
    // Under the sync plan nothing is asked or reported; the plan goes on.
    void setPlanMode(bool on) { m_planMode = on; }
    bool planMode() const { return m_planMode; }

    // _FromDownloadClick. Does nothing while a progress panel is showing.
    void start();

    // The notification area hint of the last pacing tick:
    // "同步计划状态: 执行中...(" + account + ")\r\n" + caption.
    QString trayHint() const { return m_trayHint; }
    // The start time of the running (or last) download, "yyyy/MM/dd hh:mm:ss".
    QString startTime() const { return m_startTime; }
    // SKU rows of this run that could not be stored.
    int unsavedRows() const { return m_unsaved; }
    // Items of answers that could not be read (none of their rows stored).
    int unreadItems() const { return m_unread; }

Q_SIGNALS:
    void trayHintChanged(const QString &hint);
    // The completion step ran (NM 1 written, views reloaded, message shown).
    void completed();

protected:
    ApiRequest buildRequest(const WorkItem &item) override;
    Step handleAnswer(const WorkItem &item, const QString &answer) override;
    QString progressCaption(int percent) const override;
    void captionShown(const QString &caption) override;
    void finish() override;
    void onTransportError() override;

private:
    bool finalPassStep(int n, int count);
    // The figures of this download for the safety check (NM 302 to 304).
    void recordFigures(int stored);

    Database &m_db;
    Hooks m_hooks;
    ShellServices *m_shell = nullptr;
    std::optional<SkuRowWriter> m_writer;
    bool m_planMode = false;
    QString m_startTime;
    QString m_trayHint;
    int m_unsaved = 0;
    int m_unread = 0;
    PassPump m_finalPassPump; // restarted by the final pass
};

} // namespace yq
