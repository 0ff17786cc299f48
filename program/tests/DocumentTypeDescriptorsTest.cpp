/*
 * Holds the table of document types against what the program registers: every type found in the
 * table or behind a review opener must have a descriptor, and its prefix, windows, texts and flags
 * must agree with each other. KnownTypes gathers the type numbers, GapsOfReceiptOrIssue lists what
 * a receipt or issue descriptor lacks, and the first test walks the types with both. That walk
 * needs RegisterAllWindows to have run, because it asks the registry for window names and openers.
 * The second test needs no registration; it compares each descriptor's entry right with the right
 * that the main window's tiles and menus ask for.
 */
#include "stock/DocumentTypes.h"

#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/WindowRegistry.h"
#include "program/AllWindows.h"
#include "shell/NavigationCommands.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

// The types the program knows of: every descriptor and every type some
// subsystem registered a review opener for.
QList<int> KnownTypes()
{
    // A set, because a type with both a descriptor and an opener is met twice and must be walked
    // once.
    QSet<int> types;
    for (const DocumentType& d : DocumentTypes())
        types.insert(d.type);
    // Openers can only be asked for by number, so the range is probed. It starts below zero to
    // catch an opener registered for -1, and a type above 100 is met only through its descriptor.
    for (int type = -1; type <= 100; ++type)
        if (HasReviewOpener(type))
            types.insert(type);
    QList<int> sorted = types.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// What the receipt and issue parts must hold for the shared entry window,
// save and review window to work; empty when complete.
QStringList GapsOfReceiptOrIssue(const DocumentType& d)
{
    QStringList gaps;
    // Notes a gap and goes on, so that one run reports everything a descriptor lacks.
    auto need = [&gaps](bool ok, const char* what) {
        if (!ok)
            gaps << QString::fromUtf8(what);
    };
    const EntryWindowKind& e = d.entry;
    need(!e.label7.isEmpty() && !e.warehouseLabel.isEmpty(), "entry label or warehouse label");
    // Comparing the two truths checks both directions: a partner without a label is a gap, and so
    // is a label without a partner.
    need((e.partner == EntryPartner::None) == e.partnerLabel.isEmpty(), "partner label");
    need((e.partner == EntryPartner::Receiver) == d.receiver, "receiver flag against the header's partner");
    need(!d.receiver || !e.receiverBoxName.isEmpty(), "receiver box name");
    // Together with the next check this leaves two valid shapes: a chosen method has a methodType
    // of 0 or more and an empty d.method, a fixed one has a negative methodType and a text in
    // d.method.
    need(d.chosenMethod == (e.methodType >= 0), "method flag against the listed method type");
    need(d.chosenMethod == d.method.isEmpty(), "a fixed method or a chosen one");
    need(!d.issue || !e.noWarehouseText.isEmpty(), "issue text for a missing warehouse");
    need(e.print != EntryPrint::Template || (!e.templateName.isEmpty() && !e.templateTitle.isEmpty()), "template");
    for (const QString* text : {&d.save.incomplete, &d.save.question, &d.save.headerFailure, &d.save.lineFailureHead,
                                &d.save.success})
        need(!text->isEmpty(), "save text");
    need(!d.review.heading.isEmpty() && !d.review.warehouseLabel.isEmpty() && !d.review.errorText.isEmpty(),
         "review text");
    need(*d.reviewWindow != '\0', "review window");
    need(!d.entryRight.isEmpty(), "entry right");
    // The prefill is optional, but a caption is accepted only on an issue that also has the window
    // text.
    need(d.prefill.caption.isEmpty() || (d.issue && !d.prefill.windowText.isEmpty()), "issue prefill");
    need(d.issue == (d.sign == LineSign::Negative), "issue flag against the line sign");
    return gaps;
}

} // namespace

TEST(DocumentTypeDescriptors, EveryTypeTheProgramRegistersIsCompletelyDescribed)
{
    // The registry outlives a single test, so it is emptied before and after to keep other tests'
    // windows out of this one and the reverse.
    ClearWindowRegistry();
    RegisterAllWindows();
    const QStringList windows = RegisteredWindowNames();
    const QList<int> types = KnownTypes();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_GE(types.size(), 14) << "the descriptors were not read";

    QSet<QString> prefixes;
    QSet<QString> entryWindows;
    for (int type : types) {
        SCOPED_TRACE("document type " + std::to_string(type));
        const DocumentType* d = FindDocumentType(type);
        ASSERT_NE(d, nullptr) << "a review opener without a descriptor";
        EXPECT_EQ(d->type, type);
        EXPECT_EQ(d->prefix.size(), 3);
        EXPECT_FALSE(prefixes.contains(d->prefix)) << "two types draw the same numbers";
        prefixes.insert(d->prefix);
        EXPECT_FALSE(d->sequence.isEmpty());
        EXPECT_FALSE(d->numberTable.isEmpty());

        const QString entry = QString::fromLatin1(d->entryWindow);
        EXPECT_TRUE(windows.contains(entry)) << entry.toStdString() << " is not registered";
        EXPECT_FALSE(entryWindows.contains(entry)) << "two types share an entry window";
        entryWindows.insert(entry);
        const QString review = QString::fromLatin1(d->reviewWindow);
        // An empty review name is allowed here for types that are neither receipt nor issue; for
        // the others GapsOfReceiptOrIssue demands one.
        EXPECT_TRUE(review.isEmpty() || windows.contains(review)) << review.toStdString() << " is not registered";
        EXPECT_TRUE(review.isEmpty() || HasReviewOpener(type)) << "a review window nothing opens";

        // The three lookups must find something for receipts and issues and nothing for any other
        // type.
        EXPECT_EQ(FindEntryWindowKind(type) != nullptr, d->receiptOrIssue);
        EXPECT_EQ(EntrySaveTextsOf(type) != nullptr, d->receiptOrIssue);
        EXPECT_EQ(FindReviewKind(type) != nullptr, d->receiptOrIssue);
        if (d->receiptOrIssue) {
            EXPECT_EQ(GapsOfReceiptOrIssue(*d), QStringList());
            EXPECT_EQ(FindEntryWindowKind(type)->type, type);
            EXPECT_EQ(QString::fromLatin1(FindEntryWindowKind(type)->className), entry);
            EXPECT_EQ(QString::fromLatin1(FindReviewKind(type)->windowName), review);
            EXPECT_EQ(FindReviewKind(type)->issue, d->issue);
        } else {
            EXPECT_TRUE(d->prefill.caption.isEmpty());
            EXPECT_TRUE(d->entryRight.isEmpty());
        }
    }
    ClearWindowRegistry();
}

TEST(DocumentTypeDescriptors, EntryRightIsTheOneTheMainWindowAsksForTheSameWindow)
{
    // Counts the comparisons made, so that the test cannot pass because no command opened an entry
    // window.
    int checked = 0;
    for (const DocumentType& d : DocumentTypes()) {
        if (d.entryRight.isEmpty())
            continue;
        const QString window = QString::fromLatin1(d.entryWindow);
        for (const std::vector<NavigationCommand>* table : {&WarehouseTileCommands(), &WarehouseMenuCommands()})
            for (const NavigationCommand& command : *table)
                if (command.action.opens().contains(window)) {
                    EXPECT_EQ(command.right.toStdString(), d.entryRight.toStdString()) << command.place.toStdString();
                    ++checked;
                }
    }
    EXPECT_GE(checked, 8) << "the main window opens no entry window";
}
