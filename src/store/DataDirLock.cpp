/*
 * Guards a data folder with a QLockFile and words the refusal when the lock cannot be had.
 * tryLock() leaves the reason in m_held and m_holder, and refusalText() builds its message from
 * them, so ask for it only after a failed tryLock().
 */
#include "store/DataDirLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace yq {

DataDirLock::DataDirLock(const QString &dataDir)
    : m_path(QDir(dataDir).filePath(QString::fromLatin1(kDataDirLockName)))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // A live holder keeps its lock however long it runs (a sync of many
    // items, a desktop open all day); only a dead one's lock is taken over.
    m_lock->setStaleLockTime(0);
}

// Defined here because deleting through the unique_ptr needs the complete QLockFile, which the
// header only declares.
DataDirLock::~DataDirLock() = default;

bool DataDirLock::tryLock()
{
    // Clears the previous attempt's result, so an old holder is not reported for a new failure.
    m_held = false;
    m_holder = {};
    if (m_lock->tryLock(0))
        return true;
    // Other errors, such as a missing write permission, leave m_held false, and refusalText() then
    // names the lock file instead of a holder.
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_held = true;
        qint64 pid = 0;
        QString host;
        QString program;
        // If the lock file cannot be read, the pid stays 0 and the program empty, and
        // DataDirBusyText() falls back to a general wording.
        if (m_lock->getLockInfo(&pid, &host, &program)) {
            m_holder.pid = pid;
            m_holder.host = host;
            m_holder.program = program;
        }
        m_holder.since = QFileInfo(m_path).lastModified();
    }
    return false;
}

bool DataDirLock::isLocked() const
{
    return m_lock->isLocked();
}

void DataDirLock::unlock()
{
    m_lock->unlock();
}

QString DataDirLock::refusalText() const
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (m_held)
        return DataDirBusyText(dir, m_holder);
    return QStringLiteral("无法在数据文件夹 ") + QDir::toNativeSeparators(dir) + QStringLiteral(" 中创建锁文件 ")
           + QString::fromLatin1(kDataDirLockName) + QLatin1Char('.');
}

QString DataDirBusyText(const QString &dataDir, const DataDirLockHolder &holder)
{
    const QString program = holder.program.isEmpty() ? QStringLiteral("另一个程序") : holder.program;
    QString text = QStringLiteral("数据文件夹 ") + QDir::toNativeSeparators(dataDir) + QStringLiteral(" 正在被 ")
                   + program + QStringLiteral(" (进程 ") + QString::number(holder.pid);
    if (!holder.host.isEmpty())
        text += QStringLiteral(", 主机 ") + holder.host;
    text += QLatin1Char(')');
    if (holder.since.isValid())
        text += QStringLiteral(" 使用, 自 ") + holder.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                + QStringLiteral(" 起");
    else
        text += QStringLiteral(" 使用");
    return text + QStringLiteral(". 请等它结束后再试.");
}

} // namespace yq
