#pragma once

// The stored settings of the sync plan: _Parameter rows 100 (interval in
// minutes), 101 (download step "1"/"0") and 102 (upload step "1"/"0").
// A database without these rows gets them with the dialog's defaults the
// first time they are read, so that saving (which only updates) keeps them.

#include <QString>

namespace yq {

class Database;

inline constexpr int kPlanDefaultInterval = 10;
inline constexpr int kPlanMinimumInterval = 5; // what a plan uses at least
inline constexpr int kPlanDialogMinimum = 2;   // what the dialog offers
inline constexpr int kPlanDialogMaximum = 99999;

struct PlanSettings {
    int interval = kPlanDefaultInterval; // as stored (non-numeric text reads as 0)
    bool download = true;
    bool upload = true;

    // The interval a plan runs with: the stored one, at least 5 minutes.
    int effectiveInterval() const { return interval >= kPlanMinimumInterval ? interval : kPlanMinimumInterval; }
};

// Creates the missing rows of 100 to 102 with the defaults (10, "1", "1").
void EnsurePlanParameters(Database &db);
// Rows 100 to 102, created first when missing.
PlanSettings ReadPlanSettings(Database &db);
// Updates rows 100 to 102.
void WritePlanSettings(Database &db, const PlanSettings &settings);

} // namespace yq
