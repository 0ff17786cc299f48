/*
 * Ties window names to functions that open them, so callers can open a window by name without
 * including its class. The document query dialog also gets a callback that leads back to one of
 * the two lists.
 */
#include "movements/DocumentQueryWindowRegistration.h"

#include "core/WindowRegistry.h"
#include "movements/DocumentQueryDialog.h"
#include "movements/DocumentQueryWindow.h"
#include "movements/DocumentSummaryWindow.h"
#include "movements/GoodsSummaryWindow.h"
#include "movements/MyDocumentsWindow.h"
#include "movements/PartnerTransactionsWindow.h"
#include "platform/ui/WindowLoader.h"

void RegisterDocumentQueryWindows()
{
    RegisterWindow(DocumentQueryDialog::kWindowName, [] {
        WindowLoader::loadModeless(DocumentQueryDialog::kWindowName, [] { return new DocumentQueryDialog; });
    });
    RegisterWindow(DocumentQueryWindow::kWindowName, OpenDocumentQueryWindow);
    RegisterWindow(MyDocumentsWindow::kWindowName, OpenMyDocumentsWindow);
    RegisterDocumentListOpener([](int target) {
        // Target 2 means the user's own documents; any other value falls to the document query
        // window.
        const bool own = target == 2;
        const QString name = QString::fromLatin1(own ? MyDocumentsWindow::kWindowName : DocumentQueryWindow::kWindowName);
        // An open list is refreshed before it is opened or brought forward below; the cast gives
        // null when none is open, and the refresh is skipped.
        if (auto* open = qobject_cast<DocumentListWindow*>(WindowLoader::findOpen(name)))
            open->Refresh();
        if (own)
            OpenMyDocumentsWindow();
        else
            OpenDocumentQueryWindow();
    });
    RegisterWindow(DocumentSummaryWindow::kWindowName, [] {
        WindowLoader::loadModeless(DocumentSummaryWindow::kWindowName, [] { return new DocumentSummaryWindow; });
    });
    // Modal over the partners window that asked for the period.
    RegisterWindow(PartnerTransactionsWindow::kWindowName,
                   [] { WindowLoader::loadModal(new PartnerTransactionsWindow); });
}

void ResetDocumentQueryGlobals()
{
    gDocumentQueryConditions = {};
    gMyDocumentsConditions = {};
    gGoodsSummaryStatement = {};
    gDocumentSummaryPeriod.clear();
    gDocumentSummaryConditions.clear();
}
