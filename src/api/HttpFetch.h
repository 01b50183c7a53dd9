#pragma once

// The synchronous page fetch the forms use (the application key check reads
// the caller's address with it).

#include "store/Settings.h"

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;

namespace yq {

// Read time-out of HttpGetText (no data for this long ends the transfer).
inline constexpr SettingKey kHttpGetTimeoutMs{"net/http_get_timeout_ms", "3500"};

// An answer's text: in the charset its Content-Type names (GBK, GB2312 and
// GB18030 read as GB18030); without one, UTF-8 when the bytes are well-formed
// UTF-8, else GB18030.
QString DecodeHttpText(const QByteArray &body, const QString &contentType);

// Synchronous GET of url + "?" + query (the "?" is always added), redirects
// followed, read time-out kHttpGetTimeoutMs. Returns the body decoded by
// DecodeHttpText. Never throws: on any error it returns
// "error2:" + error message + "\r\n" + url. The window keeps painting while it
// waits. Creates (and drops) its own client when none is passed.
QString HttpGetText(const QString &url, const QString &query, QNetworkAccessManager *client = nullptr);

} // namespace yq
