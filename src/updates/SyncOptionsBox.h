#pragma once

// The sync options on "高级选项": "同步前安全检查" with its share of SKUs set
// to 0, "同步记录" with its retention in days and the button opening the
// history window. Each change is saved to the parameter store at once, so the
// next upload, by hand or under the plan, follows it.

class QGroupBox;
class QWidget;

namespace yq {

class Database;
class Prompter;

QWidget *BuildSyncOptionsBox(Database &db, Prompter &prompter, QWidget *parent);

} // namespace yq
