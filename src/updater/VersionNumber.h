#pragma once

// Versions compared as numbers, part by part: 2.5.0.10 is newer than 2.5.0.6,
// which a comparison of the texts would get the wrong way round (and would
// then offer 2.5.0.6 as an update to 2.5.0.10).

#include <QString>

#include <array>
#include <optional>

namespace yq::updater {

using VersionNumber = std::array<quint32, 4>;

// "major[.minor[.release[.build]]]", blanks and line breaks around it ignored;
// missing parts are 0. Nothing for any other text.
std::optional<VersionNumber> parseVersion(const QString &text);

} // namespace yq::updater
