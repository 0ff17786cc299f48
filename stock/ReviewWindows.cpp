/*
 * Maps document types to the openers of their review windows and keeps an open window on its
 * document. For the eight types known here, an opener hands a fixed class name and that window's
 * number global to OpenReviewWindow. The number travels through the global, because the call that
 * opens the window takes the class name alone. Openers registered later go into the same table,
 * and resetting the globals leaves that table as it is.
 */
#include "stock/ReviewWindows.h"

#include <QMap>

#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "shell/core/WindowRegistry.h"
#include "stock/Desk.h"
#include "stock/ReviewWindow.h"

QString gOtherReceiptReviewNo;
QString gOtherIssueReviewNo;
QString gPurchaseReceiptReviewNo;
QString gSalesReturnReviewNo;
QString gSalesIssueReviewNo;
QString gPurchaseReturnReviewNo;
QString gProductionReceiptReviewNo;
QString gMaterialIssueReviewNo;

namespace {

// The closure copies the class name but holds the global by reference, so the global must live as
// long as the table; those passed here have static storage.
ReviewOpener byName(const char* className, QString& numberGlobal)
{
    const QString name = QString::fromLatin1(className);
    return [name, &numberGlobal](const QString& number) { return OpenReviewWindow(name, numberGlobal, number); };
}

// Built on first use, so a registration made during start-up finds the table ready.
QMap<int, ReviewOpener>& openers()
{
    // The receipt and issue types are known here; the types of the
    // subsystems above are added when they register their windows.
    static QMap<int, ReviewOpener> table = {
        {1, byName("OtherReceiptReviewWindow", gOtherReceiptReviewNo)},
        {2, byName("OtherIssueReviewWindow", gOtherIssueReviewNo)},
        {7, byName("PurchaseReceiptReviewWindow", gPurchaseReceiptReviewNo)},
        {8, byName("SalesReturnReviewWindow", gSalesReturnReviewNo)},
        {9, byName("SalesIssueReviewWindow", gSalesIssueReviewNo)},
        {10, byName("PurchaseReturnReviewWindow", gPurchaseReturnReviewNo)},
        {11, byName("ProductionReceiptReviewWindow", gProductionReceiptReviewNo)},
        {12, byName("MaterialIssueReviewWindow", gMaterialIssueReviewNo)},
    };
    return table;
}

} // namespace

void RegisterReviewOpener(int type, ReviewOpener opener)
{
    openers().insert(type, std::move(opener));
}

bool HasReviewOpener(int type)
{
    // An unknown type yields an empty function, so an opener registered empty counts as none too.
    return static_cast<bool>(openers().value(type));
}

bool OpenReviewWindow(const QString& className, QString& numberGlobal, const QString& number)
{
    if (WindowLoader::findOpen(className)) {
        MessageBoxService::show(QStringLiteral("正在查看其它单据,请处理完后再操作!"));
        OpenWindow(className);  // brings the open one forward, still on its document
        return false;
    }
    numberGlobal = number;
    return OpenWindow(className);
}

bool OpenReviewWindowForType(int type, const QString& number)
{
    // A copy, so an opener that changes the table while it runs does not destroy the function
    // being called.
    const ReviewOpener opener = openers().value(type);
    if (!opener)
        return false;
    return opener(number);
}

bool OpenReviewWindowForType(const QString& type, const QString& number)
{
    bool ok = false;
    // " 7 " gives 7; "7a" or an empty text leaves ok false and opens nothing.
    const int value = type.trimmed().toInt(&ok);
    return ok && OpenReviewWindowForType(value, number);
}

void ResetReviewGlobals()
{
    for (QString* number : {&gOtherReceiptReviewNo, &gOtherIssueReviewNo, &gPurchaseReceiptReviewNo,
                            &gSalesReturnReviewNo, &gSalesIssueReviewNo, &gPurchaseReturnReviewNo,
                            &gProductionReceiptReviewNo, &gMaterialIssueReviewNo})
        number->clear();
    gPurchaseReceiptReviewEditable = false;
    gSalesIssueReviewEditable = false;
    gPurchaseReceiptReviewState = 0;
    gSalesIssueReviewState = 0;
    gSalesIssueReviewReceiverKind = 0;
    ResetDeskGlobals();
}
