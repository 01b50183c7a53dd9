#include "api/ApiAnswer.h"

#include "api/ApiConfig.h"
#include "api/ApiRequest.h"
#include "store/Diagnostics.h"
#include "store/TextHelpers.h"

namespace yq {

QString ReceiveAnswer(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    apiConfig().lastAnswer += text;
    Diagnostics &diagnostics = Diagnostics::instance();
    if (diagnostics.active())
        diagnostics.append(MaskSession(text));
    return text;
}

bool IsErrorAnswer(const QString &answer)
{
    return answer.contains(QLatin1String("<error_response>"));
}

QString ReadApiError(const QString &answer)
{
    return TextBetween(answer, QStringLiteral("<msg>"), QStringLiteral("</msg>"))
        + QLatin1Char(',')
        + TextBetween(answer, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>"))
        + QLatin1Char(',')
        + TextBetween(answer, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>"));
}

bool IsPlatformSideError(const QString &answer)
{
    return answer.contains(QLatin1String("isp.")) || answer.contains(QLatin1String("Invalid method"))
        || answer.contains(QLatin1String("Limited"));
}

} // namespace yq
