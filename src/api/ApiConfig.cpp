/*
 * Hands every caller the same record, built on first use.
 */
#include "api/ApiConfig.h"

namespace yq {

ApiConfig &apiConfig()
{
    static ApiConfig config;
    return config;
}

} // namespace yq
