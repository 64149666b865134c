/*
 * Finds or creates the link data module; parenting it to the application makes later calls find
 * the same one.
 */
#include "core/link/ProgramLink.h"

#include "core/link/LinkoraDataModule.h"

#include <QCoreApplication>

namespace cordavo {

TLinkora* ProgramLink() {
    QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT(app);
    auto* module = app ? app->findChild<TdtmLinkora*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!module) module = new TdtmLinkora(app);
    return module->lkInterface;
}

} // namespace cordavo
