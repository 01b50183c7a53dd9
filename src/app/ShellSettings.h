#pragma once

// Build settings of the shell: the maker's web server and contact details,
// and the start-up delays (tests shorten them).

#include "store/MarketplaceAddresses.h"
#include "store/Settings.h"

namespace yq {

inline constexpr SettingKey kMakerFeedbackMail{"maker/feedback_mail", ""};
// Contact lines of the about window.
inline constexpr SettingKey kMakerContactWeb{"maker/contact_web", ""};
inline constexpr SettingKey kMakerContactMail{"maker/contact_mail", ""};
inline constexpr SettingKey kMakerContactIm{"maker/contact_im", ""};

// Read time-out of the tips page fetch.
inline constexpr SettingKey kTipsTimeoutMs{"maker/tips_timeout_ms", "60000"};
// Delay between the first show of the main window and the tips fetch.
inline constexpr SettingKey kTipsDelayMs{"app/tips_delay_ms", "1000"};
// Delay of the splash window before it creates the main window.
inline constexpr SettingKey kSplashDelayMs{"app/splash_delay_ms", "1000"};

} // namespace yq
