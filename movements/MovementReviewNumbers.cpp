/*
 * Connects document types to their review windows through one global number per window. Each
 * registered opener passes its window's name, its global and the requested number to
 * OpenReviewWindow.
 */
#include "movements/MovementReviewNumbers.h"

#include <utility>

#include "stock/DocumentTypes.h"
#include "stock/ReviewWindowRegistration.h"

QString gAssemblyReviewNo;
QString gTransferReviewNo;
QString gPickupReviewNo;
QString gDamageViewNo;

void RegisterMovementReviewOpeners()
{
    const std::pair<int, QString*> openers[] = {
        {DOC_TYPE_ASSEMBLY, &gAssemblyReviewNo},
        {DOC_TYPE_TRANSFER, &gTransferReviewNo},
        {DOC_TYPE_PICKUP, &gPickupReviewNo},
        {DOC_TYPE_DAMAGE, &gDamageViewNo},
    };
    for (const auto& [type, number] : openers) {
        const QString window = QString::fromLatin1(FindDocumentType(type)->reviewWindow);
        // The closure keeps a pointer to the global, not its value. It stays valid after this
        // function returns because the globals live as long as the program.
        RegisterReviewOpener(type, [window, number](const QString& docNo) {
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
