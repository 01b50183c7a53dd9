#pragma once

// The main window's menu and tool-bar commands, as the frame builds them and
// the composition connects them to the features. The object names in the
// comments are what the accessibility tree and the tests see.

class QAction;

namespace yq {

struct MainCommands {
    // 文件(&F)
    QAction *runPlan = nullptr;      // actRunPlan
    QAction *planSettings = nullptr; // actPlanSettings
    QAction *appKey = nullptr;       // actAppKey
    // 视图(&V)
    QAction *showSourceList = nullptr; // actShowSourceList
    // 操作(&O)
    QAction *accountAdmin = nullptr;   // actAccountAdmin
    QAction *sourceConfig = nullptr;   // actSourceConfig
    QAction *sourceDownload = nullptr; // actFromDownload
    QAction *targetConfig = nullptr;   // actObjectConfig
    QAction *targetDownload = nullptr; // actDownloadObject
    QAction *upload = nullptr;         // actUpload
    // 工具(&T)
    QAction *checkStats = nullptr; // actCheckStats
    QAction *keyCheck = nullptr;   // actKeyCheck

    // The source tool bar.
    QAction *showSourcePage = nullptr;     // _ShowSourcePage
    QAction *sourceConfigTool = nullptr;   // _SourceConfig
    QAction *sourceDownloadTool = nullptr; // _FromDownload
    QAction *refreshSource = nullptr;      // _RefreshData_Source
    QAction *checkStatsTool = nullptr;     // actCheckStatsTool (menu of _CheckTools)
    QAction *keyCheckTool = nullptr;       // actKeyCheckTool

    // The target tool bar.
    QAction *accountAdminTool = nullptr;   // _AccountAdmin
    QAction *login = nullptr;              // _Login
    QAction *targetConfigTool = nullptr;   // _ObjectConfig
    QAction *targetDownloadTool = nullptr; // _DownloadGroup
    QAction *uploadTool = nullptr;         // _Upload
    QAction *refreshTarget = nullptr;      // _RefeshObject
    QAction *listing = nullptr;            // _listing
    QAction *delisting = nullptr;          // _delisting
    QAction *otherFunction = nullptr;      // _OtherFunction (the price commands' menu)
    QAction *shortAuth = nullptr;          // actShortAuth
    QAction *uploadPrice = nullptr;        // actUploadPrice
};

} // namespace yq
