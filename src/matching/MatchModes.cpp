/*
 * Keeps the two modes in force, fills them from the stored parameters and signals on each set,
 * changed or not.
 */
#include "matching/MatchModes.h"

#include "store/ParameterKeys.h"
#include "store/Parameters.h"

namespace yq {

MatchModes::MatchModes(QObject *parent)
    : QObject(parent)
{
}

void MatchModes::load(Database &db)
{
    const auto stored = [&db](int key, int count) {
        // toInt() yields 0 for empty or non-numeric text, so that case, like a stored "-1" or "2"
        // for the stock mode, ends as mode 0.
        const int mode = GetParameter(db, key).trimmed().toInt();
        return mode < 0 || mode >= count ? 0 : mode;
    };
    setKeyMode(KeyMode(stored(nm::AssociationKey, kKeyModeCount)));
    setStockMode(StockUpdateMode(stored(nm::StockUpdateMode, 2)));
}

void MatchModes::setKeyMode(KeyMode mode)
{
    m_keyMode = mode;
    // Told even when unchanged: the box may show a choice not taken.
    Q_EMIT keyModeChanged(mode);
}

void MatchModes::setStockMode(StockUpdateMode mode)
{
    m_stockMode = mode;
    Q_EMIT stockModeChanged(mode);
}

} // namespace yq
