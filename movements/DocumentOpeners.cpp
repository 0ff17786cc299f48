/*
 * Links the damage document type to its view window, with gDamageViewNo carrying the document
 * number.
 */
#include "movements/DocumentOpeners.h"

#include "stock/DocumentTypes.h"
#include "stock/ReviewWindows.h"

QString gDamageViewNo;

void RegisterDocumentOpeners()
{
    RegisterReviewOpener(DOC_TYPE_DAMAGE, [](const QString& number) {
        return OpenReviewWindow(QStringLiteral("DamageViewWindow"), gDamageViewNo, number);
    });
}
