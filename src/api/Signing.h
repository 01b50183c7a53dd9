#pragma once

// The md5 signature of a marketplace request and the relay fields appended to
// every request body when the relay is on.

#include <QList>
#include <QPair>
#include <QString>

namespace yq {

using ParamList = QList<QPair<QString, QString>>;

// secret + name1 + value1 + name2 + value2 ... + secret, over the UTF-8 bytes,
// MD5, 32 upper-case hex digits. sortedParams must already be in ASCII order
// of the names and must not contain "sign". Pairs with an empty name or an
// empty value are left out, as the gateway leaves them out when it checks the
// signature; the request still carries them (for example "session=").
QString SignParameters(const ParamList &sortedParams, const QString &secret);

// Form-data escape of a value: UTF-8 bytes, every byte other than
// A-Z a-z 0-9 "-" "." "_" "~" written as "%" and two upper-case hex digits.
// Space becomes "%20"; "&", "=", "+", "%", "#" are escaped, so a value can
// never add or change a parameter.
QString FormEscape(const QString &value);

// "&codeid=" + escaped account name (trimmed) + "&qzversion=" + version,
// then "&t=data" when appendDataMarker is set.
QString BuildRelaySuffix(const QString &accountName, const QString &versionText, bool appendDataMarker);

} // namespace yq
