#pragma once

// Reading a marketplace answer: decoding, the answer buffer, the diagnostic
// pane, and the error form "<error_response>" with msg / sub_code / sub_msg.

#include <QByteArray>
#include <QString>

namespace yq {

// The common completion step of every operation: decodes the UTF-8 bytes
// (characters stay Unicode), appends the text to apiConfig().lastAnswer,
// writes it to the diagnostic pane (session key masked) when that is active,
// and returns the text of this answer.
QString ReceiveAnswer(const QByteArray &bytes);

// The answer is a marketplace error ("<error_response>").
bool IsErrorAnswer(const QString &answer);

// msg + "," + sub_code + "," + sub_msg of an error answer; a missing element
// gives an empty piece ("App Call Limited,,").
QString ReadApiError(const QString &answer);

// A platform-side error (worth a retry): "isp." sub-codes, "Invalid method",
// "Limited" (call-rate or traffic limit).
bool IsPlatformSideError(const QString &answer);

} // namespace yq
