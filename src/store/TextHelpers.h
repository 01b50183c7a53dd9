#pragma once

// Small text operations every form uses: cutting and splitting answers,
// counting, number validation, form URL encoding, a UI-friendly wait,
// flattening a marketplace XML answer into lines, and the 6-bit text encoding
// of stored secrets. (The synchronous page fetch is api/HttpFetch.h, Enter as
// Tab widgets/EnterAsTab.h.)
//
// All of them run on the user-interface thread. SplitTextLimited and PumpWait
// let pending events run while they work; callers guard against re-entry with
// their own busy state.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "store/Settings.h"

namespace yq {

// The text between the first `start` and the first `end` after it. An empty
// start means from the first character, an empty end means to the end of the
// text. Empty when start (non-empty) or end is missing, or when end follows
// start immediately.
QString TextBetween(const QString &text, const QString &start, const QString &end);

// Splits at every separator; the piece after the last one is always added,
// so ‹a,b,› gives ‹a›, ‹b› and an empty piece, and empty text one empty piece.
QStringList SplitText(const QString &text, QChar separator);

// Splits at each occurrence of `separator` (any length); with limit > 0 at most
// `limit` splits are made and the unsplit remainder is the last piece. Lets the
// window process events now and then (at the events' pace of store/CaptionPace.h) while it works.
// An empty separator gives the whole text as one piece.
QStringList SplitTextLimited(const QString &text, const QString &separator, int limit);

// Number of positions where `sub` occurs in `text`; overlapping hits count.
// An empty `sub` counts 0.
int CountOccurrences(const QString &sub, const QString &text);

// 1-based position of the n-th `c` in `text`; 0 when there are fewer (or n < 1).
int NthCharPosition(int n, QChar c, const QString &text);

// Digits with at most one "." that is neither first nor last. When there is a
// ".", the part before it must not start with two "0" (‹00.5› is refused,
// ‹0.5›, ‹10.5›, ‹100.5› pass). No signs, no separators, not empty.
bool IsDecimalText(const QString &text);

// Form encoding over the text's ANSI (GBK/GB18030) bytes: the bytes of
// !$'()*-.0-9@A-Za-z_ are kept, a space becomes "+", every other byte "%XX"
// (upper-case hex).
QString UrlEncodeForm(const QString &text);

// Processes window events until `milliseconds` have passed.
void PumpWait(int milliseconds);

// Flattens a marketplace XML answer into lines, elements in document order:
// "sku" and "item" give a separator line (the name and 54 "-");
// "items_list_get_response", "items", "list" and "skus" give nothing; every
// other element gives "<name>=" + its own text. Malformed XML gives an empty
// list (and the parser's message in *error when asked), never a partial one.
QStringList FlattenResponseXml(const QString &xml, QString *error = nullptr);

// The answer as an XML reader takes it, cleaned of what the marketplace
// really sends and a reader refuses (one such character would lose the whole
// rest of the answer): the blank text some servers put before the XML
// declaration; characters XML does not allow (control characters such as
// 0x0B, U+FFFE/U+FFFF, lone surrogates), raw or as references like "&#11;",
// are dropped; HTML named entities ("&nbsp;", "&eacute;", the HTML 4 set)
// become their characters; any other "&" that starts no valid reference
// stands for itself. CDATA sections and comments keep their "&" and "<".
// The answer itself (no copy) when nothing needs cleaning.
QString XmlAnswerText(const QString &answer);
// The same lines, each ended by "\r\n", ready for SplitTextLimited at the
// separator lines and TextBetween("<name>=", "\r\n").
QString FlattenResponseXmlText(const QString &xml, QString *error = nullptr);
// The separator line written for "sku" / "item" (without line break).
QString FlattenSeparator(const QString &elementName);

// 6-bit text encoding: bytes read as a bit stream, most significant bit first,
// six bits per character of kText6Alphabet; no fill characters. Decoding stops
// at the first character outside the alphabet and drops leftover bits.
// The alphabet is fixed for good: stored passwords depend on it.
inline constexpr char kText6Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
QString EncodeText6(const QByteArray &bytes);
QByteArray DecodeText6(const QString &text);

} // namespace yq
