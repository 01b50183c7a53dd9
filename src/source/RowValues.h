#pragma once

// What both row writers (the SKU row writer and the target item row builder)
// need to store an answer's values: the numbers read from the answer's texts,
// the failure that ends the answer at a value that is not one, and the text
// of the statement a failure is reported with.

#include <QString>
#include <QStringView>

#include <utility>

namespace yq {

class Statement;

// A value of the answer that cannot be stored; the answer ends at it.
class RowFailure
{
public:
    explicit RowFailure(QString text)
        : m_text(std::move(text))
    {
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The value's number (surrounding blanks ignored); RowFailure naming the
// value, what it is (`what`) and the item otherwise.
qint64 IntegerOf(QStringView value, const char *what, QStringView numIid);
double MoneyOf(QStringView value, const char *what, QStringView numIid);

// With the values bound when `expanded`; the plain text otherwise (the row
// failed before its values were bound).
QString StatementText(const Statement &st, bool expanded);

} // namespace yq
