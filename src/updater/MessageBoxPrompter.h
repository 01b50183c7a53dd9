/*
 * Implements the prompter interface with message boxes whose parent widget can be replaced after
 * construction.
 */
#pragma once

#include "updater/UpdaterPrompter.h"

class QWidget;

namespace yq::updater {

// The updater's message boxes.
class MessageBoxPrompter : public UpdaterPrompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text, const QString &title) override;
    void warn(const QString &text, const QString &title) override;
    bool askYesNo(const QString &text, const QString &title) override;

private:
    // Not owned, and must outlive its use here; null gives boxes without a parent.
    QWidget *m_parent;
};

} // namespace yq::updater
