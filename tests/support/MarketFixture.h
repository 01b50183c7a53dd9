#pragma once

// The local marketplace started on a fresh data folder, a scripted prompter,
// the API pointed at a seller's session, shortened pacing and countdowns,
// and a progress panel that records what it was told. Header-only: only the
// test programs that include it link the sandbox and the API.

#include "api/ApiConfig.h"
#include "api/CallChain.h"
#include "api/HttpComponent.h"
#include "RecordingPanel.h"
#include "ScriptedPrompter.h"
#include "store/Settings.h"

#include "Marketplace.h"
#include "TempDataDir.h"
#include "TestDb.h"

#include <functional>
#include <initializer_list>

namespace yq::test {

// The given pacing keys at zero, the retry countdown ticking at once and a
// short transport time-out; undone by Settings::clearOverrides().
inline void shortenCalls(std::initializer_list<SettingKey> paces)
{
    Settings &s = Settings::instance();
    for (const SettingKey &pace : paces)
        s.overrideValue(pace, QStringLiteral("0"));
    s.overrideValue(kRetryTickMs, QStringLiteral("0"));
    s.overrideValue(kTransportTimeoutMs, QStringLiteral("3000"));
}

struct MarketFixture {
    TempDataDir dataDir;
    sandbox::Marketplace market;
    ScriptedPrompter prompter;

    MarketFixture() { market.start(); }
    ~MarketFixture() { Settings::instance().clearOverrides(); }

    // A fresh API configuration for the marketplace with a session of `seller`.
    void signIn(const QString &seller, bool retryOn = true, const QStringList &scopes = {})
    {
        ApiConfig &c = apiConfig();
        c = ApiConfig();
        c.appKey = market.appKey();
        c.appSecret = market.appSecret();
        c.sessionKey = market.issueSession(seller, scopes);
        c.apiUrl = market.gatewayUrl();
        c.apiBase = market.baseUrl();
        c.retryOn = retryOn;
    }

    // The gateway calls of `method`, in order.
    QList<sandbox::ReceivedRequest> requests(const QString &method) const
    {
        QList<sandbox::ReceivedRequest> out;
        for (const auto &r : market.received())
            if (r.param(QStringLiteral("method")) == method)
                out << r;
        return out;
    }
};

} // namespace yq::test
