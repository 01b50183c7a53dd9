/*
 * Builds the source side of the main window in a single constructor run: a tab widget whose first
 * page stacks filter bar, list and total line, followed by two empty pages. Widgets are created
 * with their start states and no signals are connected here. The pointers are stored twice, in
 * members for the pane's accessors and in m_controls for the source view, so a replaced widget has
 * to be updated in both.
 */
#include "app/SourcePane.h"
#include "store/ObjectNames.h"

#include "app/FrameParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace yq {

using namespace frame;

SourcePane::SourcePane(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(names::sourcePane::PanelSource);
    auto *paneLayout = new QVBoxLayout(this);
    paneLayout->setContentsMargins(0, 0, 0, 0);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(names::sourcePane::SourcePage);
    m_pages->setDocumentMode(true);
    paneLayout->addWidget(m_pages);

    // First page: filter bar, the list, the total line.
    auto *listPage = new QWidget;
    listPage->setObjectName(names::sourcePane::tabSourceList);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);

    m_filterBar = new QWidget(listPage);
    m_filterBar->setObjectName(names::sourcePane::SourcePanelTop);
    auto *top = new QHBoxLayout(m_filterBar);
    top->setContentsMargins(4, 2, 4, 2);
    // The button group makes the four radios exclusive and gives other code one named object to
    // find them by.
    auto *outerFilter = new QButtonGroup(m_filterBar);
    outerFilter->setObjectName(names::sourcePane::grpSourceOuterId);
    const struct {
        QLatin1StringView name;
        const char *caption;
    } radios[] = {{names::sourcePane::chkouterid1, "显示所有"},
                  {names::sourcePane::chkouterid2, "仅显有商家编码"},
                  {names::sourcePane::chkouterid3, "仅显无商家编码"},
                  {names::sourcePane::chkouterid4, "仅显目标店铺没有"}};
    for (const auto &r : radios) {
        QRadioButton *radio = namedRadio(r.name, QString::fromUtf8(r.caption), m_filterBar);
        outerFilter->addButton(radio);
        top->addWidget(radio);
        // "仅显有商家编码" is the filter a start shows.
        if (&r == &radios[1])
            radio->setChecked(true);
        // The row's distance from the start of the array is its index, so the order of the table
        // fixes which slot each filter gets: the second row lands in outerIdFilters[1]. Iterating
        // by reference is essential, since a copy would have an unrelated address.
        m_controls.outerIdFilters[size_t(&r - radios)] = radio;
    }
    top->addSpacing(12);
    top->addWidget(namedLabel(names::sourcePane::lblSourceKeyword, QStringLiteral("关键字:"), m_filterBar));
    auto *keyword = new QLineEdit(m_filterBar);
    keyword->setObjectName(names::sourcePane::SourceKeyword);
    keyword->setAccessibleName(QStringLiteral("关键字"));
    keyword->setMaximumWidth(160);
    top->addWidget(keyword);
    auto *search = new QPushButton(QStringLiteral("搜索"), m_filterBar);
    search->setObjectName(names::sourcePane::SourceSearch);
    top->addWidget(search);
    QCheckBox *fieldOnly = namedCheck(names::sourcePane::chkSearch, QStringLiteral("仅搜索"), m_filterBar);
    top->addWidget(fieldOnly);
    const QStringList fields{QStringLiteral("宝贝名称"),  QStringLiteral("主商家编码"),  QStringLiteral("颜色"),
                             QStringLiteral("SKU(尺码)"), QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"),
                             QStringLiteral("货号")};
    QComboBox *fieldBox = namedCombo(names::sourcePane::fields, fields, QStringLiteral("搜索字段"), m_filterBar);
    // Seven fields make the last index 6, which preselects "货号"; a field appended later would
    // become the preselected one.
    fieldBox->setCurrentIndex(int(fields.size()) - 1);
    fieldBox->setEnabled(false);
    top->addWidget(fieldBox);
    top->addStretch(1);
    m_controls.keyword = keyword;
    m_controls.search = search;
    m_controls.fieldOnly = fieldOnly;
    m_controls.fields = fieldBox;
    listLayout->addWidget(m_filterBar);

    m_list = listView(names::sourcePane::RzListView,
                      {QStringLiteral("宝贝名称"), QStringLiteral("主商家编码"), QStringLiteral("颜色"),
                       QStringLiteral("SKU(尺码)"), QStringLiteral("数量"), QStringLiteral("价格"),
                       QStringLiteral("SKU商家编码"), QStringLiteral("商品数字ID"), QStringLiteral("SKUID"),
                       QStringLiteral("状态"), QStringLiteral("卖家昵称"), QStringLiteral("SKU属性值"),
                       QStringLiteral("货号"), QString()},
                      listPage);
    m_list->setAccessibleName(QStringLiteral("源:宝贝列表"));
    // Columns are addressed by position in the heading list above: 11 is "SKU属性值" and 13 the one
    // with the empty heading. A heading inserted before them shifts both numbers.
    m_list->setColumnHidden(11, true);
    m_list->setColumnHidden(13, true);
    listLayout->addWidget(m_list, 1);

    m_total = totalStrip(names::sourcePane::PanelSource_Total, QStringLiteral("  共 0 项"), listPage);
    m_updateLabel = namedLabel(names::sourcePane::lblSourceUpdate, QString(), m_total);
    // The update label joins the layout that the total strip already carries, so totalStrip() must
    // return a widget with a layout.
    m_total->layout()->addWidget(m_updateLabel);
    listLayout->addWidget(m_total);
    m_pages->addTab(listPage, QStringLiteral(" 源:宝贝列表(对方的店铺)"));
    m_controls.list = m_list;
    m_controls.pages = m_pages;
    m_controls.total = m_total;
    m_controls.updateLabel = m_updateLabel;

    // The imported lists; their pages are filled by the import feature.
    m_pricePage = new QWidget;
    m_pricePage->setObjectName(names::sourcePane::tabSourcePrice);
    // A layout constructed with a widget as parent installs itself there, so the page keeps it
    // without a stored pointer, and code that fills the page can reach it through layout().
    new QVBoxLayout(m_pricePage);
    m_pages->addTab(m_pricePage, QStringLiteral("自宝义商品价格列表"));
    m_stockPage = new QWidget;
    m_stockPage->setObjectName(names::sourcePane::tabSourceStock);
    new QVBoxLayout(m_stockPage);
    m_pages->addTab(m_stockPage, QStringLiteral("自宝义商品库存列表"));
}

} // namespace yq
