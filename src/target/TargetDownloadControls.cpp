// TargetDownload::bindControls: the one member that knows the window's
// controls, kept out of the widget-free chain library (built with the ui part).

#include "target/TargetDownload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

namespace yq {

void TargetDownload::bindControls(QComboBox *accountBox, QCheckBox *simpleSku, QCheckBox *noOuterId)
{
    QPointer<QComboBox> box = accountBox;
    QPointer<QCheckBox> easy = simpleSku;
    QPointer<QCheckBox> noOuter = noOuterId;
    setAccountSource([box] { return box ? box->currentText() : QString(); });
    setSimpleSkuOption([easy] { return easy && easy->isChecked(); });
    setNoOuterIdOption([noOuter] { return noOuter && noOuter->isChecked(); });
}

} // namespace yq
