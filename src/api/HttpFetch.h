#pragma once

// The synchronous page fetch the forms use (the application key check reads
// the caller's address with it).

#include "store/Settings.h"

#include <QString>

class QNetworkAccessManager;

namespace yq {

// Read time-out of HttpGetText (no data for this long ends the transfer).
inline constexpr SettingKey kHttpGetTimeoutMs{"net/http_get_timeout_ms", "3500"};

// Synchronous GET of url + "?" + query (the "?" is always added), redirects
// followed, read time-out kHttpGetTimeoutMs. Returns the body decoded as UTF-8
// (or the charset the answer names). Never throws: on any error it returns
// "error2:" + error message + "\r\n" + url. The window keeps painting while it
// waits. Creates (and drops) its own client when none is passed.
QString HttpGetText(const QString &url, const QString &query, QNetworkAccessManager *client = nullptr);

} // namespace yq
