#pragma once

// The association key mode and the stock update mode in force: what the
// matched list was built with and what the updates write. This object is
// their one owner; the two boxes of the tool bar only show it, and every
// reader (the reload, the upload, the check tools, the custom lists) asks it.
// A change refused by the user or while a chain runs never reaches it.

#include "matching/AssociationKey.h"
#include "matching/MatchQuery.h"

#include <QObject>

namespace yq {

class Database;

class MatchModes : public QObject
{
    Q_OBJECT
public:
    explicit MatchModes(QObject *parent = nullptr);

    KeyMode keyMode() const { return m_keyMode; }
    StockUpdateMode stockMode() const { return m_stockMode; }

    // The stored modes (parameters 9999 and 9998); a value outside the range
    // falls back to the first mode.
    void load(Database &db);
    // The mode in force from now on; the boxes follow through the signals.
    void setKeyMode(KeyMode mode);
    void setStockMode(StockUpdateMode mode);

Q_SIGNALS:
    void keyModeChanged(yq::KeyMode mode);
    void stockModeChanged(yq::StockUpdateMode mode);

private:
    KeyMode m_keyMode = KeyMode::OuterColorSku;
    StockUpdateMode m_stockMode = StockUpdateMode::Full;
};

} // namespace yq
