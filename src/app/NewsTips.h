#pragma once

// The news line of the status bar: the maker's tips page, cached in the data
// folder. Each start fetches a fresh copy in the background and shows the
// copy an earlier start left, so the status bar never waits for the network.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace yq {

struct NewsTips {
    QString text; // the first line
    QString hint; // the other lines joined, "<BR>" made a line break
};

NewsTips ParseNewsTips(const QStringList &lines);

// <data folder>/YQTips.txt
QString NewsTipsFilePath();

// nullopt when the file is missing or cannot be read.
std::optional<NewsTips> ReadNewsTipsFile(const QString &path);

// Fetches the tips page and replaces the cached file with its text (in the
// ANSI code page). Touches nothing but the file; a failed fetch leaves the
// old copy. Deletes itself when done.
class NewsTipsFetch : public QObject
{
    Q_OBJECT
public:
    static NewsTipsFetch *start(const QString &url, const QString &path, int timeoutMs, QObject *parent = nullptr);

Q_SIGNALS:
    void finished(bool written);

private:
    NewsTipsFetch(const QString &path, QObject *parent);
    QNetworkAccessManager *m_client;
    QString m_path;
};

} // namespace yq
