#pragma once

#include <vector>

// What a column of a fitted list needs, its texts' widths without the
// cell's padding (`pad`), which every width adds. A column of codes,
// amounts and dates (`whole` > 0) needs the width of its widest text, on
// one line; a column of words wraps and needs no more than `least` (its
// widest piece that must not break), at best `natural` (its widest text on
// one line), and can be made as narrow as `minimum` (a character) only
// when the page holds nothing else.
struct ReportColumnNeed {
    double designed = 0;
    double pad = 0;
    double whole = 0;
    double least = 0;
    double natural = 0;
    double minimum = 0;
};

struct ReportColumnPlan {
    std::vector<double> widths;
    // The font of the whole columns made smaller by this (not below
    // `leastScale`) when even their widest texts leave too little room.
    double wholeScale = 1.0;
    // Even at the least font the whole columns' widest texts leave the
    // words less than their minimum: they are narrower than those texts,
    // which are then cut with a mark.
    bool wholeCut = false;
};

// Shares `total` among the columns, never more: the whole columns first,
// what is left to the columns of words in proportion to their designed
// widths, none beyond its natural width; room still over goes to every
// column in proportion to its designed width. The plan depends on the
// needs alone.
ReportColumnPlan PlanReportColumns(const std::vector<ReportColumnNeed>& needs, double total, double leastScale);
