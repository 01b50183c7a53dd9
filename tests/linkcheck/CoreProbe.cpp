// A program built from the widget-free libraries only: the chains, row
// writers, guard, history, plan settings and accounts a program without a
// display runs. The check beside it reads which shared libraries it needs.

#include "accounts/Accounts.h"
#include "accounts/AppKeyConfig.h"
#include "accounts/PasswordCipher.h"
#include "accounts/SecretStore.h"
#include "api/HttpFetch.h"
#include "matching/MatchQuery.h"
#include "plan/PlanSettings.h"
#include "source/SkuRowWriter.h"
#include "source/SourceDownload.h"
#include "source/SourceImport.h"
#include "target/TargetDownload.h"
#include "target/TargetItemRows.h"
#include "updates/MarketUpdates.h"
#include "updates/StockUpload.h"
#include "updates/SyncGuard.h"
#include "updates/SyncHistory.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Taking the addresses makes the linker pull these objects (and what
    // they need) out of the static libraries.
    const void *used[] = {
        reinterpret_cast<const void *>(&yq::SourceDownload::staticMetaObject),
        reinterpret_cast<const void *>(&yq::TargetDownload::staticMetaObject),
        reinterpret_cast<const void *>(&yq::MarketUpdates::staticMetaObject),
        reinterpret_cast<const void *>(&yq::StockUpload::staticMetaObject),
        reinterpret_cast<const void *>(&yq::DeriveSkuColour),
        reinterpret_cast<const void *>(&yq::ParseAliasTable),
        reinterpret_cast<const void *>(&yq::ImportTemplateLine),
        reinterpret_cast<const void *>(&yq::ReadAppKeyRecord),
        reinterpret_cast<const void *>(&yq::EncipherPassword),
        reinterpret_cast<const void *>(&yq::GuardReasons),
        reinterpret_cast<const void *>(&yq::LoadHistory),
        reinterpret_cast<const void *>(&yq::ReadPlanSettings),
        reinterpret_cast<const void *>(&yq::ListAccounts),
        reinterpret_cast<const void *>(&yq::secretStore),
        reinterpret_cast<const void *>(&yq::HttpGetText),
    };
    QTextStream out(stdout);
    out << "core probe:";
    for (const void *part : used)
        out << ' ' << part;
    out << '\n';
    return 0;
}
