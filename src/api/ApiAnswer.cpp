/*
 * Decodes answers and classifies them as success, error or platform-side error by plain text
 * search, without parsing the XML. ReceiveAnswer appends to the shared lastAnswer, which
 * BuildSignedRequest clears, so the buffer holds what arrived since the last request was built.
 * The remaining functions work only on the text they are given.
 */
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

QString SuccessRoot(const QString &method)
{
    QString root = method.trimmed();
    if (root.startsWith(QLatin1String("taobao.")))
        root = root.mid(7);
    root.replace(QLatin1Char('.'), QLatin1Char('_'));
    return root + QLatin1String("_response");
}

bool IsCompleteSuccess(const QString &answer, const QString &method)
{
    const QString root = SuccessRoot(method);
    const QString open = QLatin1Char('<') + root;
    qsizetype at = answer.indexOf(open);
    // A hit counts only when the name ends there: for root "item_get_response", the tag
    // "<item_get_response_x>" is passed over and the search goes on behind it. An answer cut right
    // after the name yields a null character, which matches neither test.
    while (at >= 0) {
        const qsizetype after = at + open.size();
        const QChar next = after < answer.size() ? answer.at(after) : QChar();
        if (next == QLatin1Char('>') || next.isSpace())
            break;
        at = answer.indexOf(open, after);
    }
    if (at < 0)
        return false;
    const QString close = QLatin1String("</") + root + QLatin1Char('>');
    const qsizetype closeAt = answer.lastIndexOf(close);
    // A missing closing tag gives -1, which is below any valid start, so this one test covers both
    // absence and wrong order.
    if (closeAt < at)
        return false;
    // After the root only blanks and whole comments (the gateway names its
    // server in one: "<!--top010178.et2-->").
    QStringView rest = QStringView(answer).mid(closeAt + close.size()).trimmed();
    while (!rest.isEmpty()) {
        if (!rest.startsWith(QLatin1String("<!--")))
            return false;
        // The search starts behind the four characters of "<!--", so the opening dashes cannot
        // serve as part of the end mark, as they would in "<!-->".
        const qsizetype end = rest.indexOf(QLatin1String("-->"), 4);
        if (end < 0)
            return false;
        rest = rest.mid(end + 3).trimmed();
    }
    return true;
}

QString AnswerHead(const QString &answer)
{
    constexpr qsizetype kHeadLength = 300;
    QString head = answer.left(kHeadLength);
    if (answer.size() > kHeadLength)
        head += QStringLiteral("...");
    return MaskSession(head);
}

QString ReadApiError(const QString &answer)
{
    return TextBetween(answer, QStringLiteral("<msg>"), QStringLiteral("</msg>")) + QLatin1Char(',')
           + TextBetween(answer, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>")) + QLatin1Char(',')
           + TextBetween(answer, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>"));
}

bool IsPlatformSideError(const QString &answer)
{
    return answer.contains(QLatin1String("isp.")) || answer.contains(QLatin1String("Invalid method"))
           || answer.contains(QLatin1String("Limited"));
}

} // namespace yq
