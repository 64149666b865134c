#include "core/link/ProgramLink.h"

#include "core/link/LinkoraDataModule.h"

#include <QCoreApplication>

namespace cordavo {

TLinkora* ProgramLink() {
    // Lives with the application, like every data module.
    if (!dtmLinkora) new TdtmLinkora(QCoreApplication::instance());
    return dtmLinkora->lkInterface;
}

} // namespace cordavo
