/*
 * Ties document types to their review windows and opens the right one for a number. Window classes
 * are registered by name, while a separate table maps a type to an opener that knows the class
 * name and the number global. A request goes from the type to its opener and on to
 * OpenReviewWindow, which sets the global before the window is created, because the constructor
 * copies it. One window per class can be open at a time.
 */
#include "stock/ReviewWindowRegistration.h"

#include <QMap>

#include "core/WindowRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "stock/Desk.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindow.h"

namespace {

// The opener of a type's review window, by the window its descriptor names.
ReviewOpener openerOf(int type, QString& numberGlobal)
{
    // The type must have a descriptor, as the result is dereferenced unchecked. The opener keeps
    // its own copy of the name but a reference to the global, which must outlive it.
    const QString name = QString::fromLatin1(FindDocumentType(type)->reviewWindow);
    return [name, &numberGlobal](const QString& number) { return OpenReviewWindow(name, numberGlobal, number); };
}

// Built on first use, so the descriptors are looked up then and not during static initialisation.
QMap<int, ReviewOpener>& openers()
{
    // The receipt and issue types are known here; the types of the
    // subsystems above are added when they register their windows.
    static QMap<int, ReviewOpener> table = {
        {DOC_TYPE_OTHER_RECEIPT, openerOf(DOC_TYPE_OTHER_RECEIPT, gOtherReceiptReviewNo)},
        {DOC_TYPE_OTHER_ISSUE, openerOf(DOC_TYPE_OTHER_ISSUE, gOtherIssueReviewNo)},
        {DOC_TYPE_PURCHASE_RECEIPT, openerOf(DOC_TYPE_PURCHASE_RECEIPT, gPurchaseReceiptReviewNo)},
        {DOC_TYPE_SALES_RETURN, openerOf(DOC_TYPE_SALES_RETURN, gSalesReturnReviewNo)},
        {DOC_TYPE_SALES_ISSUE, openerOf(DOC_TYPE_SALES_ISSUE, gSalesIssueReviewNo)},
        {DOC_TYPE_PURCHASE_RETURN, openerOf(DOC_TYPE_PURCHASE_RETURN, gPurchaseReturnReviewNo)},
        {DOC_TYPE_PRODUCTION_RECEIPT, openerOf(DOC_TYPE_PRODUCTION_RECEIPT, gProductionReceiptReviewNo)},
        {DOC_TYPE_MATERIAL_ISSUE, openerOf(DOC_TYPE_MATERIAL_ISSUE, gMaterialIssueReviewNo)},
    };
    return table;
}

// W needs a kWindowName and a constructor callable without arguments. Registering creates no
// window; that happens when the loader calls the inner function.
template <typename W>
void registerReview()
{
    RegisterWindow(QString::fromLatin1(W::kWindowName), [] {
        WindowLoader::loadModeless(QString::fromLatin1(W::kWindowName), [] { return new W; });
    });
}

} // namespace

void RegisterReviewWindows()
{
    registerReview<OtherReceiptReviewWindow>();
    registerReview<OtherIssueReviewWindow>();
    registerReview<PurchaseReceiptReviewWindow>();
    registerReview<SalesReturnReviewWindow>();
    registerReview<SalesIssueReviewWindow>();
    registerReview<PurchaseReturnReviewWindow>();
    registerReview<ProductionReceiptReviewWindow>();
    registerReview<MaterialIssueReviewWindow>();
}

// Inserting for a type that already has an opener replaces it.
void RegisterReviewOpener(int type, ReviewOpener opener)
{
    openers().insert(type, std::move(opener));
}

// An unknown type yields an empty opener, which tests false; value() does not add an entry to the
// table.
bool HasReviewOpener(int type)
{
    return static_cast<bool>(openers().value(type));
}

// The open check comes before the global is written, so a refused request leaves the number
// untouched. It returns false even though the open window is brought forward.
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

// Returns false without a message when the type has no opener.
bool OpenReviewWindowForType(int type, const QString& number)
{
    const ReviewOpener opener = openers().value(type);
    if (!opener)
        return false;
    return opener(number);
}

// Accepts the type as text: " 12 " opens type 12, while "" or "12a" fails the conversion and
// returns false.
bool OpenReviewWindowForType(const QString& type, const QString& number)
{
    bool ok = false;
    const int value = type.trimmed().toInt(&ok);
    return ok && OpenReviewWindowForType(value, number);
}

// Windows already open keep their document, since they hold their own copy of the number. A
// receiver kind of 0 means neither employee (1) nor partner (2).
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
