#include "platform/report/ReportColumnPlan.h"

#include <algorithm>

namespace {

double weightOf(const ReportColumnNeed& n)
{
    return n.designed > 0 ? n.designed : 1.0;
}

// Shares `room` among the open columns in proportion to their weights,
// none below its `low` or above its `high` width; the sum of `low` must not
// pass `room`. A column whose share is too small takes its least first,
// which only narrows the others' shares; then one whose share is more than
// it can use takes its most, which only widens them.
double shareBetween(const std::vector<ReportColumnNeed>& needs, std::vector<size_t> open, const std::vector<double>& low,
                    const std::vector<double>& high, double room, std::vector<double>& widths)
{
    const auto settle = [&](bool lower) {
        for (bool again = true; again && !open.empty();) {
            again = false;
            double weights = 0;
            for (const size_t i : open)
                weights += weightOf(needs[i]);
            for (auto it = open.begin(); it != open.end(); ++it) {
                const double share = std::max(0.0, room) * weightOf(needs[*it]) / weights;
                const double bound = lower ? low[*it] : high[*it];
                if (lower ? share < bound : share >= bound) {
                    widths[*it] = bound;
                    room -= bound;
                    open.erase(it);
                    again = true;
                    break;
                }
            }
        }
    };
    settle(true);
    settle(false);
    double weights = 0;
    for (const size_t i : open)
        weights += weightOf(needs[i]);
    const double shared = std::max(0.0, room);
    for (const size_t i : open) {
        widths[i] = shared * weightOf(needs[i]) / weights;
        room -= widths[i];
    }
    return room;
}

} // namespace

ReportColumnPlan PlanReportColumns(const std::vector<ReportColumnNeed>& needs, double total, double leastScale)
{
    ReportColumnPlan plan;
    const size_t count = needs.size();
    plan.widths.assign(count, 0.0);
    total = std::max(0.0, total);
    double wholeText = 0;
    double wholePad = 0;
    double wordLeast = 0;
    double wordMinimum = 0;
    std::vector<size_t> words;
    std::vector<double> low(count, 0.0);
    std::vector<double> least(count, 0.0);
    std::vector<double> high(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const ReportColumnNeed& n = needs[i];
        if (n.whole > 0) {
            wholeText += n.whole;
            wholePad += n.pad;
            continue;
        }
        words.push_back(i);
        least[i] = std::max(n.least, 1.0) + n.pad;
        low[i] = std::min(std::max(n.minimum, 1.0), std::max(n.least, 1.0)) + n.pad;
        high[i] = std::max(n.natural + n.pad, least[i]);
        wordLeast += least[i];
        wordMinimum += low[i];
    }
    // Only the texts of the whole columns grow smaller with their font;
    // their padding stays.
    if (wholeText > 0 && wholeText + wholePad + wordLeast > total)
        plan.wholeScale = std::clamp((total - wholePad - wordLeast) / wholeText, leastScale, 1.0);
    double wholeSum = 0;
    for (size_t i = 0; i < count; ++i) {
        if (needs[i].whole > 0) {
            plan.widths[i] = needs[i].whole * plan.wholeScale + needs[i].pad;
            wholeSum += plan.widths[i];
        }
    }
    // At the least font they still leave the words less than a character
    // each: they give up what the page lacks, and their texts are cut.
    if (wholeSum > 0 && wholeSum + wordMinimum > total + 1e-9) {
        const double factor = std::max(0.0, total - wordMinimum) / wholeSum;
        for (size_t i = 0; i < count; ++i) {
            if (needs[i].whole > 0)
                plan.widths[i] *= factor;
        }
        wholeSum *= factor;
        plan.wholeCut = true;
    }
    const double remaining = total - wholeSum;
    // Less room than the words' least: each gives up a like part of what
    // it has above a character.
    if (wordLeast > remaining) {
        const double part = wordLeast > wordMinimum
                                ? std::clamp((remaining - wordMinimum) / (wordLeast - wordMinimum), 0.0, 1.0)
                                : 0.0;
        const double below = wordMinimum > remaining && wordMinimum > 0 ? std::max(0.0, remaining) / wordMinimum : 1.0;
        for (const size_t i : words)
            low[i] = (low[i] + (least[i] - low[i]) * part) * below;
    } else {
        for (const size_t i : words)
            low[i] = least[i];
    }
    const double over = shareBetween(needs, words, low, high, remaining, plan.widths);
    if (over > 1e-9) {
        double weights = 0;
        for (const ReportColumnNeed& n : needs)
            weights += weightOf(n);
        for (size_t i = 0; i < count; ++i)
            plan.widths[i] += over * weightOf(needs[i]) / weights;
    }
    return plan;
}
