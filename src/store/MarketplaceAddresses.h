#pragma once

// Addresses more than one part of the program builds: the maker's web server
// and the marketplace's item pages.

#include "store/Settings.h"

#include <QString>

namespace yq {

// Scheme and host of the maker's web server (help, home page, tips page,
// relay address page).
inline constexpr SettingKey kMakerBaseUrl{"maker/base_url", "http://127.0.0.1"};

// Host of the marketplace's item pages.
inline constexpr SettingKey kItemPageHost{"marketplace/item_page_host", "item.taobao.com"};

// "http://" + item page host + "/item.htm?id=" + the item number.
QString ItemPageAddress(const QString &numIid);

} // namespace yq
