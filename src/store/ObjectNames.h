/*
 * Gives named objects one compile-time text each, grouped in a namespace per window, pane or
 * feature, so that the code that names an object and the code that looks it up can share one
 * spelling. The constants are views over string literals: they own nothing and stay valid for the
 * whole run. Texts holding %1 or %2 are patterns rather than names, and numbered() and sided()
 * turn them into finished strings. Qt compares object names exactly, so underscores and letter
 * case count, and the identifier cannot stand in for the text.
 */
#pragma once

// Object names of the windows' controls, for the accessibility tree and the
// tests only: features reach their controls through typed handles, never by
// these names. The texts are fixed (tests, the accessibility tree and saved
// settings rely on them). Each constant is its name without leading
// underscores; the same name may appear in two windows, never twice in one.

#include <QString>

namespace yq::names {

using Name = QLatin1StringView;

// A name whose pattern takes a number or a list's side ("Source", "Object").
inline QString numbered(Name pattern, int number)
{
    // Fills the lowest-numbered placeholder without padding: "_Cancel%1" with 2 gives "_Cancel2",
    // with 12 "_Cancel12". A pattern that has no placeholder comes back unchanged with a Qt
    // warning, so a series built from it would end up with one name for several objects.
    return QString(pattern).arg(number);
}
// Puts a side into a pattern, so that mnuSide and sourceSide give "mnuSource". The result is a
// QString and not a Name, so it cannot be handed on to numbered(); where a number is still to
// come, call arg() on the result.
inline QString sided(Name pattern, Name side)
{
    // Only the lowest-numbered placeholder is replaced. In "act%1Copy%2" the side takes %1 and
    // leaves "actSourceCopy%2", which is why the side has to go in before the number.
    return QString(pattern).arg(side);
}

// Main window: the window, its menus and commands, the source tool bar, the status bar, the
// browser panels and the login browsers in them, the market updates object.
namespace mainWindow {
// This namespace does not hold all the names used in the main window: composition, the pane
// namespaces and progress add more. Check those too before giving a new object here a text,
// because a repeat would make a lookup ambiguous.
inline constexpr Name frmMain{"frmMain"};
inline constexpr Name CentralArea{"CentralArea"};
// The same text as addUrl::Debug. A search has to start from the right window to tell the two
// objects apart.
inline constexpr Name Debug{"_Debug"};
inline constexpr Name actToggleDebug{"actToggleDebug"};
inline constexpr Name TimerShow{"_TimerShow"};
inline constexpr Name MainMenu{"MainMenu"};
inline constexpr Name mnuFile{"mnuFile"};
inline constexpr Name actRunPlan{"actRunPlan"};
inline constexpr Name actPlanSettings{"actPlanSettings"};
inline constexpr Name actAppKey{"actAppKey"};
inline constexpr Name actExit{"actExit"};
inline constexpr Name mnuView{"mnuView"};
inline constexpr Name actShowSourceList{"actShowSourceList"};
inline constexpr Name mnuOperate{"mnuOperate"};
inline constexpr Name actAccountAdmin{"actAccountAdmin"};
inline constexpr Name actSourceConfig{"actSourceConfig"};
inline constexpr Name actFromDownload{"actFromDownload"};
inline constexpr Name actObjectConfig{"actObjectConfig"};
inline constexpr Name actDownloadObject{"actDownloadObject"};
inline constexpr Name actUpload{"actUpload"};
inline constexpr Name mnuTools{"mnuTools"};
// The statistics and key check commands occur in four sets, told apart by their texts:
// actCheckStats here, actCheckStatsTool below, actSourceCheckStats in composition and
// actObjectCheckStats in matchedView. A change to how the command is offered may concern all four.
inline constexpr Name actCheckStats{"actCheckStats"};
inline constexpr Name actKeyCheck{"actKeyCheck"};
inline constexpr Name actCalculator{"actCalculator"};
inline constexpr Name actOptimizeDb{"actOptimizeDb"};
inline constexpr Name actInstallProvider{"actInstallProvider"};
inline constexpr Name mnuHelp{"mnuHelp"};
inline constexpr Name actHelp{"actHelp"};
inline constexpr Name actHome{"actHome"};
inline constexpr Name actFeedback{"actFeedback"};
inline constexpr Name actUpdateOnline{"actUpdateOnline"};
inline constexpr Name actAbout{"actAbout"};
inline constexpr Name SourceToolbar{"_SourceToolbar"};
inline constexpr Name ShowSourcePage{"_ShowSourcePage"};
// Several tool bar names share their stem with a menu command: "_SourceConfig" with
// "actSourceConfig", "_FromDownload" with "actFromDownload". They are separate objects, so finding
// or disabling one by name leaves the other as it was.
inline constexpr Name SourceConfig{"_SourceConfig"};
inline constexpr Name FromDownload{"_FromDownload"};
inline constexpr Name RefreshData_Source{"_RefreshData_Source"};
inline constexpr Name CheckTools{"_CheckTools"};
inline constexpr Name mnuCheckTools{"mnuCheckTools"};
inline constexpr Name actCheckStatsTool{"actCheckStatsTool"};
inline constexpr Name actKeyCheckTool{"actKeyCheckTool"};
inline constexpr Name UpdateOnline{"_UpdateOnline"};
inline constexpr Name lblUniqid{"lblUniqid"};
inline constexpr Name Uniqid{"_Uniqid"};
inline constexpr Name lblUpgradeStock{"lblUpgradeStock"};
inline constexpr Name UpgradeStock{"_UpgradeStock"};
inline constexpr Name IgnoreError{"_IgnoreError"};
// No underscore here, while the StatusBar constants of fromDownload and addUrl hold "_StatusBar".
// The identifier is the same in all three, so the namespace decides which text is meant.
inline constexpr Name StatusBar{"StatusBar"};
inline constexpr Name VersionStatus{"_VersionStatus"};
// This text is also the beginning of the next one. Match the whole name; a prefix or wildcard
// search for "_Status_YQTips" would return the detail object as well.
inline constexpr Name Status_YQTips{"_Status_YQTips"};
inline constexpr Name Status_YQTips_Detail{"_Status_YQTips_Detail"};
inline constexpr Name PanelWebBrowser1{"_PanelWebBrowser1"};
inline constexpr Name rego{"_rego"};
inline constexpr Name lblCloseBrowser{"_lblCloseBrowser"};
inline constexpr Name WebBrowserHost{"_WebBrowserHost"};
inline constexpr Name PanelWebBrowser2{"_PanelWebBrowser2"};
inline constexpr Name HiddenToolbar{"_HiddenToolbar"};
// This text and the next are repeated in the appKey namespace for the dialog's own objects.
// Setting a value through a name therefore needs the owning window as the starting point.
inline constexpr Name AppKey{"_AppKey"};
inline constexpr Name AppSecret{"_AppSecret"};
inline constexpr Name MarketUpdates{"MarketUpdates"};
inline constexpr Name WebBrowserFrame{"_WebBrowserFrame"};
inline constexpr Name WebBrowser{"_WebBrowser"};
} // namespace mainWindow

// What the composition adds to the main window: itself, the login line, the custom lists and
// check tools objects, the source list's check-tool entries.
namespace composition {
inline constexpr Name Composition{"Composition"};
inline constexpr Name LoginStatus{"_LoginStatus"};
inline constexpr Name CustomLists{"CustomLists"};
// Differs from mainWindow::CheckTools only by the underscore: this is "CheckTools", that is
// "_CheckTools". Dropping or adding the underscore in a lookup silently selects the other object.
inline constexpr Name CheckTools{"CheckTools"};
inline constexpr Name mnuSourceCheckTools{"mnuSourceCheckTools"};
inline constexpr Name actSourceCheckStats{"actSourceCheckStats"};
inline constexpr Name actSourceKeyCheck{"actSourceKeyCheck"};
} // namespace composition

// Source pane (panel 1): the source list page, its filter bar, the custom list pages.
namespace sourcePane {
inline constexpr Name PanelSource{"_PanelSource"};
inline constexpr Name SourcePage{"_SourcePage"};
inline constexpr Name tabSourceList{"tabSourceList"};
inline constexpr Name SourcePanelTop{"_SourcePanelTop"};
inline constexpr Name grpSourceOuterId{"grpSourceOuterId"};
inline constexpr Name lblSourceKeyword{"lblSourceKeyword"};
// The custom lists extend this text to "_SourceKeywordPrice" and "_SourceKeywordStock", so only an
// exact match singles out the source list's own object.
inline constexpr Name SourceKeyword{"_SourceKeyword"};
inline constexpr Name SourceSearch{"_SourceSearch"};
inline constexpr Name chkSearch{"chkSearch"};
inline constexpr Name fields{"_fields"};
// The same text is used in fromDownload and checkStats. The list's name alone does not say which
// window it belongs to.
inline constexpr Name RzListView{"_RzListView"};
inline constexpr Name PanelSource_Total{"_PanelSource_Total"};
inline constexpr Name lblSourceUpdate{"_lblSourceUpdate"};
inline constexpr Name tabSourcePrice{"tabSourcePrice"};
inline constexpr Name tabSourceStock{"tabSourceStock"};
// The four numbers are written out as separate constants instead of a %1 pattern, so each one can
// be found by searching the code. None of them may be passed to numbered(), since they have no
// placeholder.
inline constexpr Name chkouterid1{"_chkouterid1"};
inline constexpr Name chkouterid2{"_chkouterid2"};
inline constexpr Name chkouterid3{"_chkouterid3"};
inline constexpr Name chkouterid4{"_chkouterid4"};
} // namespace sourcePane

// Target pane (panel 2): the target tool bar, the matched list page, the formula and advanced pages.
namespace targetPane {
inline constexpr Name ObjectToolbar{"_ObjectToolbar"};
inline constexpr Name AccountAdmin{"_AccountAdmin"};
inline constexpr Name lblUsers{"lblUsers"};
inline constexpr Name users{"_users"};
inline constexpr Name Login{"_Login"};
inline constexpr Name ObjectConfig{"_ObjectConfig"};
inline constexpr Name DownloadGroup{"_DownloadGroup"};
inline constexpr Name Upload{"_Upload"};
// The spelling is part of the fixed text. Changing the string breaks every lookup that uses the
// present spelling, even though the code would still compile.
inline constexpr Name RefeshObject{"_RefeshObject"};
inline constexpr Name listing{"_listing"};
inline constexpr Name delisting{"_delisting"};
inline constexpr Name OtherFunction{"_OtherFunction"};
inline constexpr Name mnuOtherFunction{"mnuOtherFunction"};
inline constexpr Name actShortAuth{"actShortAuth"};
inline constexpr Name actUploadPrice{"actUploadPrice"};
inline constexpr Name tabObjectList{"tabObjectList"};
inline constexpr Name PanelObjectTop{"_PanelObjectTop"};
inline constexpr Name grpObjectFilter{"grpObjectFilter"};
inline constexpr Name cmbShowPrice{"cmbShowPrice"};
inline constexpr Name cmbShowDigit{"cmbShowDigit"};
inline constexpr Name NoShowOnly{"_NoShowOnly"};
inline constexpr Name chkEasy{"_chkEasy"};
inline constexpr Name ShowObjectData{"_ShowObjectData"};
inline constexpr Name PanelObjectSearch{"_PanelObjectSearch"};
inline constexpr Name lblObjectKeyword{"lblObjectKeyword"};
inline constexpr Name ObjectKeyword{"_ObjectKeyword"};
inline constexpr Name ObjectSearch{"_ObjectSearch"};
inline constexpr Name chksearch1{"chksearch1"};
inline constexpr Name fields1{"_fields1"};
// Shared with targetData::RzListViewTo, as are "_ObjectKeyword" and "_PanelObject_Total". The
// downloaded data window reuses these texts for its own objects, so tests must search below the
// intended window.
inline constexpr Name RzListViewTo{"_RzListViewTo"};
inline constexpr Name PanelObject_Total{"_PanelObject_Total"};
inline constexpr Name lblObjectUpdate{"_lblObjectUpdate"};
inline constexpr Name PanelFlow{"_PanelFlow"};
inline constexpr Name tabFormula{"tabFormula"};
// The digit and price groups run in parallel: a check box, a label, two values with a label
// between them, and a group of rounding choices. The digit group has two choices and the price
// group three, so a loop over both cannot use one fixed count.
inline constexpr Name chkDigit{"chkDigit"};
inline constexpr Name lblDigit{"lblDigit"};
inline constexpr Name Digit_MValue{"_Digit_MValue"};
inline constexpr Name lblDigitPlus{"lblDigitPlus"};
inline constexpr Name Digit_SValue{"_Digit_SValue"};
inline constexpr Name grpDigitRound{"grpDigitRound"};
inline constexpr Name chkDigit01{"chkDigit01"};
// The d is lower case here and upper case in "chkDigit01". The two texts therefore cannot be
// produced from one pattern, and a lookup for "chkDigit02" finds nothing.
inline constexpr Name chkdigit02{"chkdigit02"};
inline constexpr Name chkPrice{"chkPrice"};
inline constexpr Name lblPrice{"lblPrice"};
inline constexpr Name Price_MValue{"_Price_MValue"};
inline constexpr Name lblPricePlus{"lblPricePlus"};
inline constexpr Name Price_SValue{"_Price_SValue"};
inline constexpr Name grpPriceRound{"grpPriceRound"};
inline constexpr Name chkPrice01{"chkPrice01"};
inline constexpr Name chkPrice02{"chkPrice02"};
inline constexpr Name chkPrice03{"chkPrice03"};
inline constexpr Name SaveFormula{"_SaveFormula"};
inline constexpr Name tabAdvanced{"tabAdvanced"};
// Only leading underscores are left out of the identifier; the one inside the name stays in both
// forms.
inline constexpr Name chkNoOuter_id{"_chkNoOuter_id"};
inline constexpr Name chkIgore{"_chkIgore"};
inline constexpr Name chkLogin{"chkLogin"};
inline constexpr Name PanelObject{"_PanelObject"};
inline constexpr Name ObjectPage{"_ObjectPage"};
inline constexpr Name tabSkuSync{"tabSkuSync"};
inline constexpr Name tabListing{"tabListing"};
// The three numbered texts are complete names, with the digit as part of each. In this namespace
// no text is a pattern, so the constants can be given to setObjectName() or findChild() directly.
inline constexpr Name chkstock1{"_chkstock1"};
inline constexpr Name chkstock2{"_chkstock2"};
inline constexpr Name chkstock3{"_chkstock3"};
inline constexpr Name chkbig{"_chkbig"};
inline constexpr Name chksmall{"_chksmall"};
inline constexpr Name chkUsePrice{"_chkUsePrice"};
inline constexpr Name chkUseStock{"_chkUseStock"};
inline constexpr Name chkUnStockShow{"_chkUnStockShow"};
} // namespace targetPane

// Matched list's pop-up menu.
namespace matchedView {
inline constexpr Name mnuObjectList{"mnuObjectList"};
inline constexpr Name actObjectSelectAll{"actObjectSelectAll"};
inline constexpr Name actObjectCheckAll{"actObjectCheckAll"};
inline constexpr Name actObjectUncheckAll{"actObjectUncheckAll"};
inline constexpr Name actObjectCheckSelected{"actObjectCheckSelected"};
inline constexpr Name actObjectUncheckSelected{"actObjectUncheckSelected"};
// A name with the prefix mnu here is a menu holding other entries, while act marks a single
// command. The prefix keeps "mnuObjectCopy" clear of the "actObjectCopy" series, which is filled
// in by column number: column 0 gives "actObjectCopy0" and column 12 "actObjectCopy12".
inline constexpr Name mnuObjectCopy{"mnuObjectCopy"};
inline constexpr Name actObjectCopyUrl{"actObjectCopyUrl"};
inline constexpr Name actObjectOpenPage{"actObjectOpenPage"};
inline constexpr Name mnuObjectExport{"mnuObjectExport"};
inline constexpr Name actObjectSaveSelected{"actObjectSaveSelected"};
inline constexpr Name actObjectExportList{"actObjectExportList"};
inline constexpr Name actObjectDelete{"actObjectDelete"};
inline constexpr Name actObjectCheckStats{"actObjectCheckStats"};
inline constexpr Name actObjectKeyCheck{"actObjectKeyCheck"};
inline constexpr Name mnuObjectAdvanced{"mnuObjectAdvanced"};
inline constexpr Name actObjectShowData{"actObjectShowData"};
inline constexpr Name actObjectClearAccount{"actObjectClearAccount"};
// one copy entry per column (numbered from 0)
inline constexpr Name actObjectCopyN{"actObjectCopy%1"};
} // namespace matchedView

// Source list's pop-up menu.
namespace sourceView {
// The menu itself has a leading underscore and its entries do not. The entries also use the prefix
// mnu for plain commands, unlike the matched list's menu, so the prefix alone does not tell a
// submenu from a command.
inline constexpr Name SourcePopupMenu{"_SourcePopupMenu"};
inline constexpr Name mnuSourceSelectAll{"mnuSourceSelectAll"};
inline constexpr Name mnuSourceDelete{"mnuSourceDelete"};
inline constexpr Name mnuSourceCopyText{"mnuSourceCopyText"};
inline constexpr Name mnuSourceCopyUrl{"mnuSourceCopyUrl"};
inline constexpr Name mnuSourceOpenUrl{"mnuSourceOpenUrl"};
inline constexpr Name mnuSourceExport{"mnuSourceExport"};
inline constexpr Name mnuSourceSaveSelected{"mnuSourceSaveSelected"};
inline constexpr Name mnuSourceExportList{"mnuSourceExportList"};
inline constexpr Name mnuSourceClear{"mnuSourceClear"};
// From here the copy entries are named after their columns, where the matched list numbers them.
// Reordering the columns leaves these names valid, but a new column needs a new constant.
inline constexpr Name mnuSourceCopyTitle{"mnuSourceCopyTitle"};
inline constexpr Name mnuSourceCopyOuterId{"mnuSourceCopyOuterId"};
inline constexpr Name mnuSourceCopyColor{"mnuSourceCopyColor"};
inline constexpr Name mnuSourceCopySku{"mnuSourceCopySku"};
inline constexpr Name mnuSourceCopyNum{"mnuSourceCopyNum"};
inline constexpr Name mnuSourceCopyPrice{"mnuSourceCopyPrice"};
inline constexpr Name mnuSourceCopySkuOuterId{"mnuSourceCopySkuOuterId"};
inline constexpr Name mnuSourceCopyNumIid{"mnuSourceCopyNumIid"};
inline constexpr Name mnuSourceCopySkuId{"mnuSourceCopySkuId"};
inline constexpr Name mnuSourceCopyNick{"mnuSourceCopyNick"};
inline constexpr Name mnuSourceCopyOldCode{"mnuSourceCopyOldCode"};
} // namespace sourceView

// Custom price and stock lists: their filter bars, lists, pop-up menu and import entries.
namespace customLists {
inline constexpr Name PanelPriceTop{"_PanelPriceTop"};
inline constexpr Name SourceKeywordPrice{"_SourceKeywordPrice"};
inline constexpr Name RzListViewPrice{"_RzListViewPrice"};
inline constexpr Name PanelStockTop{"_PanelStockTop"};
inline constexpr Name filtertext{"_filtertext"};
inline constexpr Name SourceKeywordStock{"_SourceKeywordStock"};
inline constexpr Name RzListViewStock{"_RzListViewStock"};
inline constexpr Name PopupMenuSourcePrice{"_PopupMenuSourcePrice"};
// Select all, refresh and delete have one name for both custom lists, while export and clear have
// a price and a stock name each. Code that handles a shared entry has to find out by other means
// which list it acts on.
inline constexpr Name mnuCustomSelectAll{"mnuCustomSelectAll"};
inline constexpr Name mnuCustomRefresh{"mnuCustomRefresh"};
inline constexpr Name mnuCustomDelete{"mnuCustomDelete"};
inline constexpr Name mnuPriceExport{"mnuPriceExport"};
inline constexpr Name mnuStockExport{"mnuStockExport"};
inline constexpr Name mnuPriceClear{"mnuPriceClear"};
inline constexpr Name mnuStockClear{"mnuStockClear"};
inline constexpr Name FromFile{"_FromFile"};
inline constexpr Name FromFileMenu{"_FromFileMenu"};
inline constexpr Name FromFileColorSize{"FromFileColorSize"};
inline constexpr Name SKU6{"SKU6"};
inline constexpr Name mnuPriceCopyOuterId{"mnuPriceCopyOuterId"};
inline constexpr Name mnuPriceCopyPrice{"mnuPriceCopyPrice"};
inline constexpr Name mnuStockCopyOuterId{"mnuStockCopyOuterId"};
inline constexpr Name mnuStockCopyColor{"mnuStockCopyColor"};
inline constexpr Name mnuStockCopySku{"mnuStockCopySku"};
inline constexpr Name mnuStockCopySkuOuterId{"mnuStockCopySkuOuterId"};
inline constexpr Name mnuStockCopyOldCode{"mnuStockCopyOldCode"};
inline constexpr Name NEditPrice01{"NEditPrice01"};
inline constexpr Name NEditPrice02{"NEditPrice02"};
inline constexpr Name NEditStock01{"NEditStock01"};
inline constexpr Name NEditStock02{"NEditStock02"};
inline constexpr Name NEditStock03{"NEditStock03"};
inline constexpr Name NEditStock04{"NEditStock04"};
// Number 06 stands before 05 in this list. Lookups go by the text and not by the order of
// declaration, so moving the lines changes nothing, while swapping the digits would exchange two
// objects.
inline constexpr Name NEditStock06{"NEditStock06"};
inline constexpr Name NEditStock05{"NEditStock05"};
inline constexpr Name lblPriceTemplate{"lblPriceTemplate"};
inline constexpr Name PanelSource_Total_Price{"_PanelSource_Total_Price"};
inline constexpr Name lblStockTemplate{"lblStockTemplate"};
inline constexpr Name PanelSource_Total_Stock{"_PanelSource_Total_Stock"};
// The price and stock controls do not follow one naming scheme: "_Import_Price" goes with
// "_ImportStock", and "_hastitle_Price" with "_HasTitle". A stock name cannot be derived from the
// price name by replacing a word, so use the constants.
inline constexpr Name Import_Price{"_Import_Price"};
inline constexpr Name hastitle_Price{"_hastitle_Price"};
inline constexpr Name chkAppend{"_chkAppend"};
inline constexpr Name SourcePriceSearch{"_SourcePriceSearch"};
inline constexpr Name chkShowPriceList{"_chkShowPriceList"};
inline constexpr Name lblPriceKeyword{"lblPriceKeyword"};
inline constexpr Name ImportStock{"_ImportStock"};
inline constexpr Name HasTitle{"_HasTitle"};
inline constexpr Name appendStock{"_appendStock"};
inline constexpr Name btnMergeStock{"btnMergeStock"};
inline constexpr Name btnZeroStock{"btnZeroStock"};
inline constexpr Name SourceStockSearch{"_SourceStockSearch"};
inline constexpr Name chkExists{"_chkExists"};
inline constexpr Name lblStockKeyword{"lblStockKeyword"};
} // namespace customLists

// Source download dialog and its move-to-group dialog.
namespace fromDownload {
// Two dialogs share this namespace, and frmMoveToGroup further down is the second. Start a search
// from the dialog that owns the object, not from whichever of the two is open.
inline constexpr Name frmFromDownload{"frmFromDownload"};
inline constexpr Name MainPanel{"_MainPanel"};
inline constexpr Name SearchURL{"_SearchURL"};
inline constexpr Name GroupAdmin{"_GroupAdmin"};
inline constexpr Name PopupMenu{"_PopupMenu"};
inline constexpr Name OtherFunctions{"_OtherFunctions"};
inline constexpr Name DownloadShopList{"_DownloadShopList"};
inline constexpr Name q{"_q"};
inline constexpr Name OuterIdAdmin{"_OuterIdAdmin"};
inline constexpr Name Select{"_Select"};
inline constexpr Name Group{"_Group"};
inline constexpr Name Keyword{"_Keyword"};
inline constexpr Name Search{"_Search"};
inline constexpr Name chkObjectConfig{"chkObjectConfig"};
inline constexpr Name RzListView{"_RzListView"};
inline constexpr Name UncheckedHint{"_UncheckedHint"};
inline constexpr Name StatusBar{"_StatusBar"};
inline constexpr Name StartDownload{"_StartDownload"};
inline constexpr Name Cancel{"_Cancel"};
// The progress texts differ from the dialog's ordinary ones by the word Process: "_ProcessCancel"
// is one object and "_Cancel" another. A test that presses the wrong one exercises a different
// control.
inline constexpr Name ProcessCaption{"_ProcessCaption"};
inline constexpr Name ProcessCancel{"_ProcessCancel"};
inline constexpr Name frmMoveToGroup{"frmMoveToGroup"};
inline constexpr Name GroupList{"_GroupList"};
inline constexpr Name OK{"_OK"};
} // namespace fromDownload

// Add-URL dialog (shop search, address list, its browser and timer).
namespace addUrl {
// Use this name to reach the dialog first. Its keyword, search, start and cancel objects have the
// same texts as those of the source download dialog, so a search over all open windows may return
// the wrong one.
inline constexpr Name frmFormAddURL{"frmFormAddURL"};
inline constexpr Name SearchPanel{"_SearchPanel"};
inline constexpr Name Type{"_Type"};
inline constexpr Name TaobaoURL{"_TaobaoURL"};
inline constexpr Name Keyword{"_Keyword"};
inline constexpr Name Search{"_Search"};
inline constexpr Name delay{"_delay"};
inline constexpr Name chkhttps{"_chkhttps"};
inline constexpr Name URL{"_URL"};
inline constexpr Name Debug{"_Debug"};
inline constexpr Name check{"_check"};
inline constexpr Name StatusBar{"_StatusBar"};
inline constexpr Name StartDownload{"_StartDownload"};
inline constexpr Name Cancel{"_Cancel"};
inline constexpr Name ProcessCaption{"_ProcessCaption"};
inline constexpr Name ProcessCancel{"_ProcessCancel"};
inline constexpr Name Timer{"_Timer"};
// The main window also has a "_WebBrowser". The two constants are equal strings, and comparing the
// name alone cannot tell which browser was found.
inline constexpr Name WebBrowser{"_WebBrowser"};
} // namespace addUrl

// Account edit dialog (frmAccountModi) and account list window (frmAccountAdmin).
namespace accounts {
// The names of the edit dialog come first, up to Cancel; those of the list window begin at
// frmAccountAdmin. No text occurs twice in this namespace, so a constant points to one of the two
// windows.
inline constexpr Name frmAccountModi{"frmAccountModi"};
inline constexpr Name UserName{"_UserName"};
inline constexpr Name Password{"_Password"};
inline constexpr Name Remark{"_Remark"};
inline constexpr Name OK{"_OK"};
inline constexpr Name Cancel{"_Cancel"};
inline constexpr Name frmAccountAdmin{"frmAccountAdmin"};
inline constexpr Name AddAccount{"_AddAccount"};
inline constexpr Name ModifyAccount{"_ModifyAccount"};
inline constexpr Name DeleteAccount{"_DeleteAccount"};
inline constexpr Name Close{"_Close"};
inline constexpr Name ListView{"_ListView"};
inline constexpr Name PopupMenu{"_PopupMenu"};
inline constexpr Name SelectAll{"_SelectAll"};
// The pop-up entries have names of their own beside "_AddAccount", "_ModifyAccount" and
// "_DeleteAccount". Triggering an entry and pressing the matching control are separate paths for a
// test.
inline constexpr Name PopAdd{"_PopAdd"};
inline constexpr Name PopModify{"_PopModify"};
inline constexpr Name PopDelete{"_PopDelete"};
inline constexpr Name Status{"_Status"};
} // namespace accounts

// App key dialog.
namespace appKey {
inline constexpr Name frmAppKey{"frmAppKey"};
inline constexpr Name AppKey{"_AppKey"};
inline constexpr Name AppSecret{"_AppSecret"};
inline constexpr Name ip{"_ip"};
inline constexpr Name chkAppKey{"_chkAppKey"};
inline constexpr Name grpBuiltinKey{"grpBuiltinKey"};
// Lower case and without an underscore, unlike "_OP1" and "_OP2" in the statistics window. Neither
// spelling matches the other in an exact lookup.
inline constexpr Name op1{"op1"};
inline constexpr Name op2{"op2"};
inline constexpr Name chkTower{"chkTower"};
inline constexpr Name chkRetry{"chkRetry"};
inline constexpr Name OK{"_OK"};
inline constexpr Name Cancel{"_Cancel"};
inline constexpr Name lnkOpenPlatform{"lnkOpenPlatform"};
inline constexpr Name lnkCloud{"lnkCloud"};
} // namespace appKey

// Sync options box of the advanced page.
namespace syncOptions {
// The box sits on the advanced page, so its names share one window with those of targetPane and
// must differ from them. In this namespace each text equals its identifier, with no underscore to
// add.
inline constexpr Name grpSyncOptions{"grpSyncOptions"};
inline constexpr Name chkSyncGuard{"chkSyncGuard"};
inline constexpr Name spnGuardZeroShare{"spnGuardZeroShare"};
inline constexpr Name chkBatchSkuUpdate{"chkBatchSkuUpdate"};
inline constexpr Name chkSyncHistory{"chkSyncHistory"};
inline constexpr Name spnHistoryDays{"spnHistoryDays"};
// This names the button of the box, while syncHistory::SyncHistoryWindow names the window. A test
// that waits for the history to appear has to look for the second.
inline constexpr Name btnSyncHistory{"btnSyncHistory"};
} // namespace syncOptions

// Sync history window.
namespace syncHistory {
inline constexpr Name SyncHistoryWindow{"SyncHistoryWindow"};
inline constexpr Name dtHistoryFrom{"dtHistoryFrom"};
inline constexpr Name dtHistoryTo{"dtHistoryTo"};
inline constexpr Name txtHistoryAccount{"txtHistoryAccount"};
inline constexpr Name txtHistoryId{"txtHistoryId"};
inline constexpr Name cmbHistoryResult{"cmbHistoryResult"};
// The two list names differ in one letter, "lvHistoryRows" and "lvHistoryRuns". Both are valid
// constants, so the compiler cannot catch a mix-up between them.
inline constexpr Name lvHistoryRows{"lvHistoryRows"};
inline constexpr Name lvHistoryRuns{"lvHistoryRuns"};
inline constexpr Name lblHistorySummary{"lblHistorySummary"};
inline constexpr Name btnHistorySearch{"btnHistorySearch"};
inline constexpr Name btnHistoryExport{"btnHistoryExport"};
} // namespace syncHistory

// Sync plan: the plan object and its timer, the tray icon and its menu, the plan buttons.
namespace plan {
inline constexpr Name PopupMenuSync{"_PopupMenuSync"};
inline constexpr Name actCancelPlan{"actCancelPlan"};
// A QTimer is a QObject but not a widget. A search typed to QWidget does not return it, and it
// does not show up among the windows' controls in the accessibility tree.
inline constexpr Name TimerTrayFrames{"_TimerTrayFrames"};
inline constexpr Name RzTrayIcon{"_RzTrayIcon"};
inline constexpr Name SyncPlan{"SyncPlan"};
inline constexpr Name TimerSync{"_TimerSync"};
inline constexpr Name btnSyncConfig{"_btnSyncConfig"};
inline constexpr Name btnSyncRun{"_btnSyncRun"};
} // namespace plan

// Plan status window.
namespace planStatus {
inline constexpr Name PlanStatusWindow{"PlanStatusWindow"};
// The contents have a leading underscore and the window has none, so the window's text cannot be
// found by adding an underscore to its identifier.
inline constexpr Name PlanStatusHint{"_PlanStatusHint"};
inline constexpr Name PlanStatusCancel{"_PlanStatusCancel"};
} // namespace planStatus

// Sync plan settings dialog.
namespace syncConfig {
inline constexpr Name frmSyncConfig{"frmSyncConfig"};
inline constexpr Name Minute{"_Minute"};
inline constexpr Name chkDownloadSource{"_chkDownloadSource"};
inline constexpr Name chkUploadObject{"_chkUploadObject"};
// Both button texts have an underscore here: "_btnCancel". In checkStats and keyCheck the constant
// of the same identifier holds "btnCancel", so a wrong namespace compiles but finds nothing.
inline constexpr Name btnOK{"_btnOK"};
inline constexpr Name btnCancel{"_btnCancel"};
} // namespace syncConfig

// Call chains: the retry timer and each operation's pacing timer.
namespace chain {
inline constexpr Name TimerTry{"_TimerTry"};
inline constexpr Name TimerSale{"_TimerSale"};
// This name and the next have an underscore after Timer; the other timers in the group do not.
// Take the text from the constant instead of joining "_Timer" and an operation's name.
inline constexpr Name Timer_Source{"_Timer_Source"};
inline constexpr Name Timer_Object3{"_Timer_Object3"};
inline constexpr Name TimerListing{"_TimerListing"};
inline constexpr Name TimerDelisting{"_TimerDelisting"};
inline constexpr Name TimerUpdateSKUPrice{"_TimerUpdateSKUPrice"};
inline constexpr Name TimerUpload{"_TimerUpload"};
} // namespace chain

// Check statistics window (frmTotalForm).
namespace checkStats {
inline constexpr Name frmTotalForm{"frmTotalForm"};
inline constexpr Name grpSource{"grpSource"};
inline constexpr Name OP1{"_OP1"};
inline constexpr Name OP2{"_OP2"};
inline constexpr Name grpTotal{"grpTotal"};
inline constexpr Name optotal1{"_optotal1"};
inline constexpr Name optotal2{"_optotal2"};
inline constexpr Name chkOnly{"_chkOnly"};
inline constexpr Name lblHint{"lblHint"};
inline constexpr Name RzListView{"_RzListView"};
inline constexpr Name RzListViewSource{"_RzListViewSource"};
inline constexpr Name RzListViewObject{"_RzListViewObject"};
inline constexpr Name lblSourceHeading{"lblSourceHeading"};
inline constexpr Name lblObjectHeading{"lblObjectHeading"};
inline constexpr Name btnCancel{"btnCancel"};
inline constexpr Name mnuSummary{"mnuSummary"};
inline constexpr Name actCopyCodes{"actCopyCodes"};
inline constexpr Name actExportSummary{"actExportSummary"};
inline constexpr Name actCopyUrls{"actCopyUrls"};
// The sides are not object names but the words put into the three patterns below. Their case
// matters, because "source" would give "mnusource", which no lookup for "mnuSource" matches.
inline constexpr Name sourceSide{"Source"};
inline constexpr Name objectSide{"Object"};
inline constexpr Name mnuSide{"mnu%1"};
// Takes two values, first the side and then the number. Object and 2 give "actObjectCopy%2" and
// then "actObjectCopy2". Calling numbered() first would put the number in the side's place. The
// matched list's entry 2 has the same finished text in its own window.
inline constexpr Name actSideCopyN{"act%1Copy%2"};
inline constexpr Name actSideExport{"act%1Export"};
} // namespace checkStats

// Key check window (frmTotalForm1).
namespace keyCheck {
inline constexpr Name frmTotalForm1{"frmTotalForm1"};
inline constexpr Name lblHeading{"lblHeading"};
// Here the text has an underscore, while mainWindow::lblUniqid is "lblUniqid" without one. The
// identifiers are equal, so qualify the constant with its namespace.
inline constexpr Name lblUniqid{"_lblUniqid"};
inline constexpr Name RzListViewSource{"_RzListViewSource"};
inline constexpr Name RzListViewObject{"_RzListViewObject"};
inline constexpr Name lblSource{"lblSource"};
inline constexpr Name lblObject{"lblObject"};
inline constexpr Name btnCancel{"btnCancel"};
inline constexpr Name sourceSide{"Source"};
inline constexpr Name objectSide{"Object"};
inline constexpr Name mnuSide{"mnu%1"};
// One copy entry per side and no number, unlike the statistics window. One call of sided()
// finishes the name: Source gives "actSourceCopy".
inline constexpr Name actSideCopy{"act%1Copy"};
inline constexpr Name actSideExport{"act%1Export"};
} // namespace keyCheck

// Downloaded target data window (frmTB_Object).
namespace targetData {
inline constexpr Name frmTB_Object{"frmTB_Object"};
inline constexpr Name Toolbar{"_Toolbar"};
inline constexpr Name actClose{"actClose"};
inline constexpr Name actRefresh{"actRefresh"};
inline constexpr Name lblKeyword{"lblKeyword"};
inline constexpr Name ObjectKeyword{"_ObjectKeyword"};
inline constexpr Name btnSearch{"btnSearch"};
inline constexpr Name chkrows200{"_chkrows200"};
inline constexpr Name chkSearch{"chkSearch"};
inline constexpr Name fields{"_fields"};
inline constexpr Name RzListViewTo{"_RzListViewTo"};
inline constexpr Name PanelObject_Total{"_PanelObject_Total"};
// Without a digit, this is a different text from "_lblProcess1" and "_lblProcess2" in progress.
// Running it through numbered() would not produce those, because it has no placeholder.
inline constexpr Name lblProcess{"_lblProcess"};
inline constexpr Name btnCancelLoad{"btnCancelLoad"};
inline constexpr Name TimerLoad{"_TimerLoad"};
inline constexpr Name ObjectPopupMenu{"_ObjectPopupMenu"};
inline constexpr Name actSelectAll{"actSelectAll"};
inline constexpr Name mnuCopyText{"mnuCopyText"};
// The column entries made from actCopyN end in digits, for example "actCopy3", so they cannot
// collide with this fixed name.
inline constexpr Name actCopyUrl{"actCopyUrl"};
inline constexpr Name actDelete{"actDelete"};
inline constexpr Name actSaveSelected{"actSaveSelected"};
inline constexpr Name actExportList{"actExportList"};
inline constexpr Name actOpenPage{"actOpenPage"};
// one copy entry per column
inline constexpr Name actCopyN{"actCopy%1"};
} // namespace targetData

// Floating progress panels: the numbered panels of the main window and the caption frames.
namespace progress {
// A complete name without a number. The numbered panels come from ProcessPanelN, which with 1
// gives "_ProcessPanel1", so this object and the series stay apart.
inline constexpr Name ProcessPanel{"_ProcessPanel"};
inline constexpr Name lblTry{"lblTry"};
inline constexpr Name lblTry2{"lblTry2"};
inline constexpr Name lblProcess1{"_lblProcess1"};
inline constexpr Name lblProcess2{"_lblProcess2"};
// Fill this pattern and the three after it with the same number to name the parts of one panel: 3
// gives "_ProcessPanel3", "_Animator3", "_lblCaption3" and "_Cancel3". Used unfilled, the constant
// would name an object with a literal %1.
inline constexpr Name ProcessPanelN{"_ProcessPanel%1"};
inline constexpr Name AnimatorN{"_Animator%1"};
inline constexpr Name lblCaptionN{"_lblCaption%1"};
inline constexpr Name CancelN{"_Cancel%1"};
} // namespace progress

// About window.
namespace about {
// Names the window; the menu command is mainWindow::actAbout.
inline constexpr Name frmAbout{"frmAbout"};
inline constexpr Name Version{"_Version"};
inline constexpr Name lblHome{"_lblHome"};
inline constexpr Name lblWeb{"_lblWeb"};
inline constexpr Name lblMail{"_lblMail"};
inline constexpr Name lblIM{"_lblIM"};
} // namespace about

// Start-up splash window.
namespace splash {
// The start-up window's text contains Login, but it is distinct from targetPane::Login and
// composition::LoginStatus.
inline constexpr Name frmLoginShow{"frmLoginShow"};
inline constexpr Name lblLoading{"lblLoading"};
} // namespace splash

// Online update window (the updater program).
namespace updater {
// These objects belong to the updater program. An object search works within one process, so the
// main program cannot reach them by name.
inline constexpr Name frmUpdate{"frmUpdate"};
inline constexpr Name Title{"_Title"};
inline constexpr Name MsgCaption{"_MsgCaption"};
inline constexpr Name ProgressBar{"_ProgressBar"};
inline constexpr Name StringGrid{"_StringGrid"};
inline constexpr Name Cancel{"_Cancel"};
} // namespace updater

} // namespace yq::names
