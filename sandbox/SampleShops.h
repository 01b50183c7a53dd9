#pragma once

// The sample shops of the program yunque-sandbox: a supplier and a seller
// whose items match by colour, size and SKU code, so a new user can try the
// whole flow without a marketplace account.

#include <QString>

namespace yq::sandbox {

class Marketplace;

inline constexpr const char *kSupplierNick = "供货商旗舰店";
inline constexpr const char *kSellerNick = "我的小店";
inline constexpr const char *kSamplePassword = "sandbox123";
// The seller's session (scopes "item,usergrade"), fixed so that the printed
// configuration stays valid for every start of the program.
inline constexpr const char *kSampleSellerSession = "6100e2f5c1a8b3d4e5f60718293a4b5c6d7e8f90a1b2";

void addSampleShops(Marketplace &marketplace);
// Puts a vertical tab, "&#11;" and "&nbsp;" into one title of each sample
// shop, sent as the seller typed them (Item::textsAsEntered), as such input
// reaches the real marketplace's answers.
void addDamagedTitles(Marketplace &marketplace);

// The sample shops as they stand: each item with its quantity and the
// quantity of every SKU (colour and size), so a user sees an upload land.
QString sampleState(Marketplace &marketplace);

// The yunque.ini lines that point Yunque at a marketplace on 127.0.0.1:port.
QString sampleConfig(quint16 port);

} // namespace yq::sandbox
