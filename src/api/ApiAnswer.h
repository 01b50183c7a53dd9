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

// The root element of a method's success answer: the method without
// "taobao.", dots as "_", + "_response" (item_quantity_update_response).
QString SuccessRoot(const QString &method);

// A success answer to `method`: it opens the method's own root and ends with
// that root's closing tag. A proxy's HTML page, another method's answer or an
// answer cut on the way are not.
bool IsCompleteSuccess(const QString &answer, const QString &method);

// The start of an odd answer, for the diagnostic pane.
QString AnswerHead(const QString &answer);

// msg + "," + sub_code + "," + sub_msg of an error answer; a missing element
// gives an empty piece ("App Call Limited,,").
QString ReadApiError(const QString &answer);

// A platform-side error (worth a retry): "isp." sub-codes, "Invalid method",
// "Limited" (call-rate or traffic limit).
bool IsPlatformSideError(const QString &answer);

} // namespace yq
