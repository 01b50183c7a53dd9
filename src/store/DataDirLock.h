#pragma once

// One sync at a time per data folder: the desktop program while it is open
// and every yunque-sync run take this lock on the folder, so two of them never
// write the same database and shop at once. The lock is a file in the folder
// (yunque.lock) naming the holder's process id, program and start time; a
// lock whose process has died is taken over.

#include <QDateTime>
#include <QString>

#include <memory>

class QLockFile;

namespace yq {

struct DataDirLockHolder {
    qint64 pid = 0;
    QString program; // the holder's executable name ("yunque", "yunque-sync")
    QString host;
    QDateTime since; // when it took the lock (the lock file's time)
};

class DataDirLock
{
public:
    explicit DataDirLock(const QString &dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock &) = delete;
    DataDirLock &operator=(const DataDirLock &) = delete;

    // Takes the lock without waiting; false when another process holds it
    // (holder() says who) or the file cannot be written (errorText()).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    // Who holds the lock, read when tryLock() failed.
    const DataDirLockHolder &holder() const { return m_holder; }
    // Why the lock could not be taken, for the user: the holder, or the
    // file that could not be written.
    QString refusalText() const;

    QString filePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    DataDirLockHolder m_holder;
    bool m_held = false; // false after tryLock(): another process holds it
};

inline constexpr char kDataDirLockName[] = "yunque.lock";

// "数据文件夹 DIR 正在被 PROGRAM (进程 PID) 使用,自 TIME 起..."
QString DataDirBusyText(const QString &dataDir, const DataDirLockHolder &holder);

} // namespace yq
