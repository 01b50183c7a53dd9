#pragma once

// The target download's commands on the main window: the download itself,
// "配置目标下载源(我的店铺)" (the URL list window in target mode) and the
// simple SKU option, whose clicks are kept in parameter 6.

#include "target/TargetDownload.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace yq {

class FromDownloadDialog;
class Prompter;

inline constexpr char kTargetConfigCaption[] = "配置目标下载源(我的店铺)";

class TargetCommands : public QObject
{
    Q_OBJECT
public:
    // dialogParent owns the URL list window once it exists.
    TargetCommands(Database &db, Prompter &prompter, ChainHost &host, QWidget *dialogParent, QObject *parent = nullptr);

    TargetDownload &download() { return *m_download; }

    // Opens the URL list window modally in target mode, unless a progress
    // panel is showing. The window is created on first use and kept.
    void configureSource();
    // The URL list window; nullptr before the first configureSource().
    FromDownloadDialog *sourceDialog() const;

    // "_chkEasy" was clicked: "1" when ticked, "0" otherwise, into NM 6.
    // Refused (false) while a progress panel shows: the option steers the
    // requests of the running chain.
    bool simpleSkuClicked(bool ticked);
    // Clicks on the box run simpleSkuClicked; a refused click is undone.
    void bindSimpleSkuBox(QAbstractButton *box);

Q_SIGNALS:
    // The URL list window was created (other features add their wiring).
    void sourceDialogCreated(yq::FromDownloadDialog *dialog);

private:
    Database &m_db;
    Prompter &m_prompter;
    ChainHost &m_host;
    QPointer<QWidget> m_dialogParent;
    TargetDownload *m_download;
    QPointer<FromDownloadDialog> m_dialog;
};

} // namespace yq
