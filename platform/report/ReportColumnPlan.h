#pragma once

#include <vector>

// What a column of a fitted list needs. A column of codes, amounts and
// dates (`whole` > 0) needs the width of its widest text, on one line; a
// column of words wraps and needs no more than `least` (its widest piece
// that must not break), at best `natural` (its widest text on one line).
struct ReportColumnNeed {
    double designed = 0;
    double whole = 0;
    double least = 0;
    double natural = 0;
};

struct ReportColumnPlan {
    std::vector<double> widths;
    // The font of the whole columns made smaller by this (not below
    // `leastScale`) when even their widest texts leave too little room.
    double wholeScale = 1.0;
};

// Shares `total` among the columns: the whole columns first, what is left
// to the columns of words in proportion to their designed widths, none
// beyond its natural width; room still over goes to every column in
// proportion to its designed width.
ReportColumnPlan PlanReportColumns(const std::vector<ReportColumnNeed>& needs, double total, double leastScale);
