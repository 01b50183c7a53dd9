#pragma once

// The one configuration record every marketplace request reads: application
// key and secret, session, endpoints, selected account, relay options. It lives
// for the whole run and is touched on the user-interface thread only.

#include <QString>

namespace yq {

struct ApiConfig {
    QString appKey;
    QString appSecret;  // used inside the signature only; never sent or shown
    QString sessionKey; // empty until an account is authorized
    QString containerUrl;
    QString apiUrl;  // gateway "/router/rest", or the relay's "/openapi/getdata.aspx"
    QString apiBase; // scheme and host of apiUrl; sent as Referer
    QString accountName;
    QString accountPassword; // enciphered, as stored
    bool relayOn = false;
    bool retryOn = false;
    QString relayAddress;
    QString relaySuffix;
    QString lastAnswer;
    int syncInterval = 5; // minutes
};

// The program's record.
ApiConfig &apiConfig();

} // namespace yq
