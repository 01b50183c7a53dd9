#pragma once

// The remaining monthly quota of the account on the relay, shown on the main
// window's panel _PanelFlow.

#include "store/Settings.h"

#include <QString>

#include <functional>

namespace yq {

inline constexpr SettingKey kQuotaReadTimeoutMs{"api/quota_read_timeout_ms", "3000"};

// What GetFlow drives; the window wires it to _PanelFlow and its label.
class QuotaPanel
{
public:
    virtual ~QuotaPanel() = default;
    // Shows the panel with the text and repaints it at once.
    virtual void showText(const QString &text) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void hidePanel() = 0;
};

// A QuotaPanel made of three functions (for the window's lambdas).
class FunctionQuotaPanel : public QuotaPanel
{
public:
    FunctionQuotaPanel(std::function<void(const QString &)> showText, std::function<void(const QString &)> setText,
                       std::function<void()> hide)
        : m_show(std::move(showText))
        , m_set(std::move(setText))
        , m_hide(std::move(hide))
    {
    }
    void showText(const QString &text) override { m_show(text); }
    void setText(const QString &text) override { m_set(text); }
    void hidePanel() override { m_hide(); }

private:
    std::function<void(const QString &)> m_show;
    std::function<void(const QString &)> m_set;
    std::function<void()> m_hide;
};

// Account empty (after trimming) or no relay address: hides the panel.
// Otherwise shows "Loading...", fetches "http://" + relay address +
// "/YunquePDR/getflow.asp?codeid=" + account (fully form-escaped) and waits at
// most kQuotaReadTimeoutMs while the window keeps painting. A body shows
// "当月淘宝API剩余流量:" + body, an empty one "当月淘宝API剩余流量: - "; any error
// sets "当月淘宝API剩余流量: - " and hides the panel.
void GetFlow(QuotaPanel &panel, const QString &accountName);

// The quota page address for an account on a relay.
QString QuotaUrl(const QString &relayAddress, const QString &accountName);

} // namespace yq
