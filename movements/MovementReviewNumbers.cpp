#include "movements/MovementReviewNumbers.h"

#include "stock/DocumentTypes.h"
#include "stock/ReviewWindows.h"

QString gAssemblyReviewNo;
QString gTransferReviewNo;
QString gPickupReviewNo;
QString gDamageViewNo;

void RegisterMovementReviewOpeners()
{
    const struct {
        int type;
        const char* window;
        QString* number;
    } openers[] = {
        {DOC_TYPE_ASSEMBLY, "AssemblyReviewWindow", &gAssemblyReviewNo},
        {DOC_TYPE_TRANSFER, "TransferReviewWindow", &gTransferReviewNo},
        {DOC_TYPE_PICKUP, "PickupReviewWindow", &gPickupReviewNo},
        {DOC_TYPE_DAMAGE, "DamageViewWindow", &gDamageViewNo},
    };
    for (const auto& o : openers) {
        const QString window = QString::fromLatin1(o.window);
        QString* number = o.number;
        RegisterReviewOpener(o.type, [window, number](const QString& docNo) {
            return OpenReviewWindow(window, *number, docNo);
        });
    }
}

void ResetMovementReviewNumbers()
{
    gAssemblyReviewNo.clear();
    gTransferReviewNo.clear();
    gPickupReviewNo.clear();
    gDamageViewNo.clear();
}
