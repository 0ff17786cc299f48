#include "platform/report/ReportColumnPlan.h"

#include <algorithm>

namespace {

double weightOf(const ReportColumnNeed& n)
{
    return n.designed > 0 ? n.designed : 1.0;
}

} // namespace

ReportColumnPlan PlanReportColumns(const std::vector<ReportColumnNeed>& needs, double total, double leastScale)
{
    ReportColumnPlan plan;
    plan.widths.assign(needs.size(), 0.0);
    double wholeSum = 0;
    double wordLeast = 0;
    for (const ReportColumnNeed& n : needs) {
        if (n.whole > 0)
            wholeSum += n.whole;
        else
            wordLeast += n.least;
    }
    if (wholeSum > 0 && wholeSum + wordLeast > total)
        plan.wholeScale = std::clamp((total - wordLeast) / wholeSum, leastScale, 1.0);
    double remaining = total;
    std::vector<size_t> open;
    for (size_t i = 0; i < needs.size(); ++i) {
        if (needs[i].whole > 0) {
            plan.widths[i] = needs[i].whole * plan.wholeScale;
            remaining -= plan.widths[i];
        } else {
            open.push_back(i);
        }
    }
    // The columns of words take their share; one whose natural width is less
    // than its share, or whose least width is more, takes that and the
    // others share again what is left.
    while (!open.empty()) {
        double weights = 0;
        for (const size_t i : open)
            weights += weightOf(needs[i]);
        const double room = std::max(0.0, remaining);
        bool settled = false;
        for (auto it = open.begin(); it != open.end(); ++it) {
            const ReportColumnNeed& n = needs[*it];
            const double share = room * weightOf(n) / weights;
            const double least = std::max(n.least, 1.0);
            if (share >= n.natural || share < least) {
                plan.widths[*it] = share >= n.natural ? std::max(n.natural, least) : least;
                remaining -= plan.widths[*it];
                open.erase(it);
                settled = true;
                break;
            }
        }
        if (settled)
            continue;
        for (const size_t i : open) {
            plan.widths[i] = room * weightOf(needs[i]) / weights;
            remaining -= plan.widths[i];
        }
        open.clear();
    }
    if (remaining > 0) {
        double weights = 0;
        for (const ReportColumnNeed& n : needs)
            weights += weightOf(n);
        for (size_t i = 0; i < needs.size(); ++i)
            plan.widths[i] += remaining * weightOf(needs[i]) / weights;
    }
    return plan;
}
