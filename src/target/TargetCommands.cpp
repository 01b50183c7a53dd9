/*
 * Guards the target download's window commands against a running chain: opening the URL list
 * window and changing the simple SKU option are both refused while a progress panel shows. A click
 * on the bound box goes through simpleSkuClicked, which stores it as a parameter or refuses it.
 * The window is built on first use and announced by a signal before it first opens.
 */
#include "target/TargetCommands.h"

#include "source/FromDownloadDialog.h"
#include "store/ParameterKeys.h"
#include "store/Parameters.h"
#include "store/Prompter.h"

#include <QAbstractButton>

namespace yq {

TargetCommands::TargetCommands(Database &db, Prompter &prompter, ChainHost &host, QWidget *dialogParent,
                               QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_prompter(prompter)
    , m_host(host)
    , m_dialogParent(dialogParent)
    , m_download(new TargetDownload(db, host, this))
{
}

FromDownloadDialog *TargetCommands::sourceDialog() const
{
    return m_dialog;
}

void TargetCommands::configureSource()
{
    if (m_host.anyPanelVisible())
        return;
    if (!m_dialog) {
        m_dialog = new FromDownloadDialog(m_db, m_prompter, m_dialogParent);
        Q_EMIT sourceDialogCreated(m_dialog);
    }
    m_dialog->openModal(UrlListMode::Target, QString::fromUtf8(kTargetConfigCaption));
}

bool TargetCommands::simpleSkuClicked(bool ticked)
{
    if (m_host.anyPanelVisible())
        return false;
    try {
        SetParameter(m_db, nm::SimpleSku, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const DbError &e) {
        m_prompter.error(e.text(), QStringLiteral("错误"));
    }
    return true;
}

void TargetCommands::bindSimpleSkuBox(QAbstractButton *box)
{
    connect(box, &QAbstractButton::clicked, this, [this, box](bool ticked) {
        if (!simpleSkuClicked(ticked)) {
            // Signals are blocked so that putting the tick back is not announced to other
            // listeners as a change.
            const QSignalBlocker quiet(box);
            box->setChecked(!ticked);
        }
    });
}

} // namespace yq
